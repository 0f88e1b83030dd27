#include "tools/frei0r/host_program.h"

#include <dlfcn.h>

namespace qvfrei0r {
namespace {

bool Loaded(const char* symbol) { return dlsym(RTLD_DEFAULT, symbol) != nullptr; }

HostProgram Detect() {
    if (Loaded("mlt_factory_init")) return HostProgram::Mlt;
    if (Loaded("gst_init")) return HostProgram::Gstreamer;
    if (Loaded("avfilter_version")) return HostProgram::Ffmpeg;
    return HostProgram::Unknown;
}

}  // namespace

HostProgram CallingHostProgram() {
    static const HostProgram program = Detect();
    return program;
}

}  // namespace qvfrei0r
