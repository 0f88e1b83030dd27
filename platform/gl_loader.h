// Loads the OpenGL entry points once per process.
#pragma once

namespace platform {

// Initialises GLEW on the first call (a GL context must be current) and remembers the outcome;
// every later call returns that first outcome.
bool InitGLLoaderOnce();

}  // namespace platform
