// Operating-system services the plug-in needs. Everything platform-specific lives in os.cpp.
#pragma once

#include <cstdint>

namespace platform {

// Handle of the OpenGL context current on this thread (null when none); unique per live context.
void* CurrentGLContext();

// True when a GLX context is current (only possible on X11 desktops).
bool GLXContextCurrent();

// Writes text to the debugger's output channel, where the platform has one.
void DebuggerOutput(const char* text);

// Nanoseconds since 1970-01-01 UTC on the system wall clock (may jump when the clock is set).
int64_t WallClockNanoseconds();

// Nanoseconds of a monotonic clock with an arbitrary origin.
int64_t MonotonicNanoseconds();
// Tests drive the monotonic clock through this; null gives the real clock back.
void OverrideMonotonicClock(int64_t (*source)());

// True when the environment variable exists, whatever its value (also empty).
bool EnvironmentHas(const char* name);

}  // namespace platform
