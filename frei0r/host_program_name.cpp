// What is the same on every system: the hosts' names, which host the libraries found tell
// (host_program.cpp and host_program_win.cpp find them), and the answer kept for the process.
#include "frei0r/host_program.h"

namespace qvfrei0r {

HostProgram CallingHostProgram() {
    static const HostProgram program = DetectHostProgram();
    return program;
}

const char* HostProgramName(HostProgram program) {
    switch (program) {
        case HostProgram::Ffmpeg: return "ffmpeg";
        case HostProgram::Mlt: return "MLT";
        case HostProgram::Gstreamer: return "GStreamer";
        case HostProgram::Unknown: break;
    }
    return "an unknown host";
}

HostProgram ProgramOf(const HostLibraries& found) {
    if (found.mlt) return HostProgram::Mlt;
    if (found.gstreamer) return HostProgram::Gstreamer;
    if (found.ffmpeg) return HostProgram::Ffmpeg;
    return HostProgram::Unknown;
}

}  // namespace qvfrei0r
