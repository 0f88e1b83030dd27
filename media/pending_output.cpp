/*
 * Reserves an output place before the work starts and gives the result its final name only on
 * Commit. Prepare creates a partial file or directory, the caller writes there, Commit renames,
 * and Discard removes what was not committed; an empty temp_ means nothing is pending. Partial
 * names carry the process id, so two processes with the same goal do not share one. For an
 * in-place file, Commit and Discard only forget the path.
 */
#include "media/pending_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qvmedia {
namespace fs = std::filesystem;

namespace {

bool MakeParent(const fs::path& path, std::string* error) {
    std::error_code ec;
    const fs::path parent = path.parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        *error = "cannot write " + path.string() + ": cannot create " + parent.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

// A second Prepare drops what the first left pending. The names are set only after the checks have
// passed, so TempPath stays empty after a failure.
bool PendingFile::Prepare(const std::string& finalPath, std::string* error, Placement placement) {
    Discard();
    const fs::path target(finalPath);
    if (target.filename().empty()) {
        *error = "cannot write \"" + finalPath + "\": not a file name";
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        *error = "cannot write " + finalPath + ": it is a directory";
        return false;
    }
    if (!MakeParent(target, error)) return false;
    if (placement == Placement::InPlace) {
        // A bare file name has an empty parent path, so "." stands for the current directory in
        // the access check.
        const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        if (access(parent.c_str(), W_OK | X_OK) != 0 || (fs::exists(target, ec) && access(target.c_str(), W_OK) != 0)) {
            *error = "cannot write " + finalPath + ": " + std::strerror(errno);
            return false;
        }
        final_ = temp_ = finalPath;
        inPlace_ = true;
        return true;
    }
    inPlace_ = false;
    // For out/clip.mp4 in process 1234 this gives out/.clip.qv-partial-1234.mp4. Staying in the
    // target's directory lets Commit use a plain rename instead of a copy.
    const fs::path temp = target.parent_path() / ("." + target.stem().string() + ".qv-partial-" +
                                                  std::to_string(getpid()) + target.extension().string());
    std::ofstream probe(temp, std::ios::binary | std::ios::trunc);
    if (!probe) {
        *error = "cannot write " + finalPath + ": the directory is not writable";
        return false;
    }
    probe.close();
    final_ = finalPath;
    temp_ = temp.string();
    return true;
}

bool PendingFile::Commit(std::string* error) {
    if (inPlace_) return (temp_.clear(), true);
    std::error_code ec;
    fs::rename(temp_, final_, ec);
    // temp_ stays set after a failed rename, so Discard still removes the partial file.
    if (ec) {
        *error = "cannot write " + final_ + ": " + ec.message();
        return false;
    }
    temp_.clear();
    return true;
}

void PendingFile::Discard() {
    if (temp_.empty()) return;
    if (inPlace_) return temp_.clear();
    std::error_code ec;
    fs::remove(temp_, ec);
    temp_.clear();
}

bool PendingFrameDir::Prepare(const std::string& dir, std::string* error) {
    Discard();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        *error = "cannot write frames into " + dir + ": cannot create the directory";
        return false;
    }
    const fs::path temp = fs::path(dir) / (".qv-partial-" + std::to_string(getpid()));
    fs::create_directory(temp, ec);
    if (ec || access(temp.c_str(), W_OK) != 0) {
        *error = "cannot write frames into " + dir + ": the directory is not writable";
        return false;
    }
    dir_ = dir;
    temp_ = temp.string();
    return true;
}

std::string PendingFrameDir::FrameName(long frame) {
    char name[32];
    // Four digits are a minimum: frame 7 gives frame_0007.png, frame 12345 gives frame_12345.png.
    std::snprintf(name, sizeof name, "frame_%04ld.png", frame);
    return name;
}

std::string PendingFrameDir::TempFramePath(long frame) const { return (fs::path(temp_) / FrameName(frame)).string(); }

bool PendingFrameDir::Commit(long frames, std::string* error) {
    // Frames must exist under the numbers 0 to frames - 1 without gaps, as a missing one fails its
    // rename and ends the loop.
    for (long i = 0; i < frames; ++i) {
        std::error_code ec;
        fs::rename(TempFramePath(i), fs::path(dir_) / FrameName(i), ec);
        if (ec) {
            *error = "cannot write " + (fs::path(dir_) / FrameName(i)).string() + ": " + ec.message();
            return false;
        }
    }
    Discard();
    return true;
}

void PendingFrameDir::Discard() {
    if (temp_.empty()) return;
    std::error_code ec;
    fs::remove_all(temp_, ec);
    temp_.clear();
}

}  // namespace qvmedia
