// The one include for OpenGL: GLEW provides every entry point beyond OpenGL 1.1.
#pragma once

#include <GL/glew.h>
