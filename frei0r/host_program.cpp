#include "frei0r/host_program.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace qvfrei0r {
namespace {

bool Loaded(const char* symbol) { return dlsym(RTLD_DEFAULT, symbol) != nullptr; }

// The libraries in the process by file name, also those loaded with RTLD_LOCAL (a plug-in
// host's own modules), whose symbols the global lookup above does not see.

int NoteLibrary(dl_phdr_info* info, size_t, void* data) {
    const char* path = info->dlpi_name;
    if (path == nullptr || *path == '\0') return 0;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    HostLibraries& found = *static_cast<HostLibraries*>(data);
    found.mlt |= std::strncmp(name, "libmlt-", 7) == 0 || std::strncmp(name, "libmlt.so", 9) == 0;
    found.gstreamer |= std::strncmp(name, "libgstreamer-1.0.so", 19) == 0;
    found.ffmpeg |= std::strncmp(name, "libavfilter.so", 14) == 0;
    return 0;
}

}  // namespace

HostProgram DetectHostProgram() {
    if (Loaded("mlt_factory_init")) return HostProgram::Mlt;
    if (Loaded("gst_init")) return HostProgram::Gstreamer;
    if (Loaded("avfilter_version")) return HostProgram::Ffmpeg;
    HostLibraries found;
    dl_iterate_phdr(NoteLibrary, &found);
    return ProgramOf(found);
}

}  // namespace qvfrei0r
