// The X display going away (a display unplugged, a remote session dropped, the X server
// ended) under the window: Xlib calls its I/O error handler, which must not return, and by
// default prints a line and exits. This one runs the tool's last words first, so that what
// the run made is finished and kept, then ends the process. libX11 is looked up at run time
// among the libraries already loaded (GLFW's), so nothing here needs X to build or to run
// on another window system.
#pragma once

#include <functional>

namespace qvlive {

// After the window is open: on the display's loss, writes a line to standard error, calls
// `lastWords` (on the thread that found the loss, in the middle of its X call: no X or GL
// there) and ends the process with `exitCode`. False when the window is not on X. An empty
// `lastWords` takes them back (the line and the exit stay).
bool WatchDisplayLoss(std::function<void()> lastWords, int exitCode);

}  // namespace qvlive
