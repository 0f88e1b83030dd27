// Whether OBS's graphics can drive the plug-ins: OpenGL (not Direct3D) at version 4.1 or
// later, with the GL entry points loaded. Asked on the graphics thread; the answer is found
// once per process, and the reason for a no is logged once.
#pragma once

namespace qvobs {

bool GraphicsSupportsPlugins();

}  // namespace qvobs
