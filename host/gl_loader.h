// The GL entry points, loaded through GLEW with a context current: the one loader of the EGL
// and WGL contexts (and of qv-live's window). glewInit fills process-wide pointers, the same
// for every context (libglvnd on Linux; one driver per process on Windows).
#pragma once

#include <string>

namespace qvhost {

// Loads the entry points now (glewExperimental: core profiles hide the extension string GLEW
// reads), accepting Debian's GLX-built GLEW's "no GLX display" answer when no GLX context is
// current (under EGL it has loaded everything by then), and clears the GL errors GLEW leaves.
// False, with the reason, when glewInit fails or leaves core entry points unloaded.
bool LoadGlFunctions(std::string* error);

// The same once per process: the first successful call loads, later ones return at once, and
// no thread loads while another has loaded and draws. A failed attempt is tried again by the
// next call.
bool LoadGlFunctionsOnce(std::string* error);

}  // namespace qvhost
