#include "tools/frei0r/host_program.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace qvfrei0r {
namespace {

bool Loaded(const char* symbol) { return dlsym(RTLD_DEFAULT, symbol) != nullptr; }

// The libraries in the process by file name, also those loaded with RTLD_LOCAL (a plug-in
// host's own modules), whose symbols the global lookup above does not see.
struct Libraries {
    bool mlt = false, gstreamer = false, avfilter = false;
};

int NoteLibrary(dl_phdr_info* info, size_t, void* data) {
    const char* path = info->dlpi_name;
    if (path == nullptr || *path == '\0') return 0;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    Libraries& found = *static_cast<Libraries*>(data);
    found.mlt |= std::strncmp(name, "libmlt-", 7) == 0 || std::strncmp(name, "libmlt.so", 9) == 0;
    found.gstreamer |= std::strncmp(name, "libgstreamer-1.0.so", 19) == 0;
    found.avfilter |= std::strncmp(name, "libavfilter.so", 14) == 0;
    return 0;
}

HostProgram Detect() {
    if (Loaded("mlt_factory_init")) return HostProgram::Mlt;
    if (Loaded("gst_init")) return HostProgram::Gstreamer;
    if (Loaded("avfilter_version")) return HostProgram::Ffmpeg;
    Libraries found;
    dl_iterate_phdr(NoteLibrary, &found);
    if (found.mlt) return HostProgram::Mlt;
    if (found.gstreamer) return HostProgram::Gstreamer;
    if (found.avfilter) return HostProgram::Ffmpeg;
    return HostProgram::Unknown;
}

}  // namespace

HostProgram CallingHostProgram() {
    static const HostProgram program = Detect();
    return program;
}

}  // namespace qvfrei0r
