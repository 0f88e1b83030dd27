// Which program has loaded the filter, told from the libraries in the process: hosts differ in
// what they pass (ffmpeg's time is in milliseconds, MLT's and GStreamer's in seconds) and in
// what they need when no context can be made.
#pragma once

namespace qvfrei0r {

enum class HostProgram { Unknown, Ffmpeg, Mlt, Gstreamer };

// Read once per process and remembered. MLT and GStreamer are tested before ffmpeg: their
// own modules may bring ffmpeg's libraries into the process too.
HostProgram CallingHostProgram();

// The look-up itself, made afresh: by symbols and library names on Linux
// (host_program.cpp), by DLL names on Windows (host_program_win.cpp).
HostProgram DetectHostProgram();

const char* HostProgramName(HostProgram program);

// Which hosts' libraries were found in the process, and the program they tell (MLT, then
// GStreamer, then ffmpeg).
struct HostLibraries {
    bool mlt = false, gstreamer = false, ffmpeg = false;
};
HostProgram ProgramOf(const HostLibraries& found);

}  // namespace qvfrei0r
