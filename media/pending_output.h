// Outputs written under a temporary name beside their final place and moved there only when
// complete, so an interrupted or failed render never leaves a half-written file under the
// name the user asked for. Whatever is not committed is removed by the destructor.
#pragma once

#include <string>

namespace qvmedia {

// One file. The temporary name keeps the extension (ffmpeg picks the container by it).
// Written in place instead (a live take, which the user must have whatever happens), the file
// has its own name from the start and is kept however the run ends.
class PendingFile {
public:
    enum class Placement { Aside, InPlace };

    PendingFile() = default;
    ~PendingFile() { Discard(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the parent directories and the (empty) temporary file, which proves the place
    // is writable (in place: checks that the directory, and the file if it is there, are
    // writable, creating nothing). False with a message otherwise.
    bool Prepare(const std::string& finalPath, std::string* error, Placement placement = Placement::Aside);
    // Where to write: the temporary name, or the final one in place. Empty when not prepared.
    const std::string& TempPath() const { return temp_; }
    const std::string& FinalPath() const { return final_; }
    bool Commit(std::string* error);  // rename over the final name (in place: nothing to do)
    void Discard();                   // removes the temporary file (in place: keeps the file)

private:
    std::string final_, temp_;
    bool inPlace_ = false;
};

// A directory of numbered frames (frame_0000.png, ...): written into a hidden directory
// inside it and moved up file by file at the end.
class PendingFrameDir {
public:
    PendingFrameDir() = default;
    ~PendingFrameDir() { Discard(); }
    PendingFrameDir(const PendingFrameDir&) = delete;
    PendingFrameDir& operator=(const PendingFrameDir&) = delete;

    bool Prepare(const std::string& dir, std::string* error);
    std::string TempFramePath(long frame) const;
    static std::string FrameName(long frame);  // "frame_0000.png"
    bool Commit(long frames, std::string* error);
    void Discard();

private:
    std::string dir_, temp_;
};

}  // namespace qvmedia
