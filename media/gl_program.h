// One small GL program from a vertex and a fragment text, for the tools' own drawing (the
// layer blend, qv-live's view): compile, link, and say which program failed and why.
#pragma once

#include <string>

#include "platform/ffgl.h"

namespace qvmedia {

// The linked program, or 0 with *error ("<label> shader: <log>" or "<label> program does not
// link"); nothing is left behind on failure. Needs a current GL context.
FFGLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const std::string& label,
                      std::string* error);

}  // namespace qvmedia
