/*
 * Claims a file name for a recording by creating the file, counting upwards until the system
 * accepts a name nobody holds.
 */
#include "media/take_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qvmedia {
namespace fs = std::filesystem;

std::string ClaimNewFile(const std::string& wanted, std::string* error) {
    const fs::path target(wanted);
    if (target.filename().empty()) {
        *error = "cannot write \"" + wanted + "\": not a file name";
        return "";
    }
    std::error_code ec;
    // A bare file name has no parent and goes to the current directory; ec then stays clear. A
    // directory that already exists is no error either.
    if (!target.parent_path().empty()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
        *error = "cannot write " + wanted + ": cannot create " + target.parent_path().string() + ": " + ec.message();
        return "";
    }
    for (int n = 1; n <= kMaxTakeNumber; ++n) {
        // The number goes before the extension: take.mp4 is followed by take-2.mp4, then
        // take-3.mp4.
        const fs::path name =
            n == 1 ? target
                   : target.parent_path() / (target.stem().string() + "-" + std::to_string(n) + target.extension().string());
        // O_EXCL: the name is ours only if no file, or link, had it.
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return name.string();
        }
        // Only a taken name is worth another number; a failure such as a missing permission ends
        // the search with its own message.
        if (errno != EEXIST) {
            *error = "cannot write " + name.string() + ": " + std::strerror(errno);
            return "";
        }
    }
    *error = "cannot write " + wanted + ": it and " + std::to_string(kMaxTakeNumber - 1) + " numbered names exist";
    return "";
}

}  // namespace qvmedia
