// The hosts' names, the same on every system (host_program.cpp and host_program_win.cpp tell
// which one it is).
#include "tools/frei0r/host_program.h"

namespace qvfrei0r {

const char* HostProgramName(HostProgram program) {
    switch (program) {
        case HostProgram::Ffmpeg: return "ffmpeg";
        case HostProgram::Mlt: return "MLT";
        case HostProgram::Gstreamer: return "GStreamer";
        case HostProgram::Unknown: break;
    }
    return "an unknown host";
}

}  // namespace qvfrei0r
