// Video and image-sequence files in and out through the ffmpeg command-line tool, frames
// passing as raw RGBA8 on a pipe, so every format ffmpeg reads or writes works. Frames in
// memory use the file convention: straight alpha, top row first.
#pragma once

#include <string>
#include <vector>

#include "host/image.h"
#include "media/subprocess.h"

namespace qvmedia {

using namespace qvhost;

// A frame rate as the exact fraction containers use (30000/1001 for 29.97).
struct FrameRate {
    int num = 30;
    int den = 1;
    double Fps() const { return den > 0 ? static_cast<double>(num) / den : 0.0; }
    double Seconds(long frame) const { return num > 0 ? static_cast<double>(frame) * den / num : 0.0; }
    std::string Text() const;  // "30" or "30000/1001"
};
// "25", "29.97", "30000/1001"; false for anything not positive and finite.
bool ParseFrameRate(const std::string& text, FrameRate* rate);

// Where the ffmpeg and ffprobe programs are: `explicitPath` when given, else the
// environment variable QV_FFMPEG, else "ffmpeg" from PATH. ffprobe is taken from the same
// directory as an ffmpeg named with a directory, else from PATH.
struct FfmpegTools {
    std::string ffmpeg = "ffmpeg";
    std::string ffprobe = "ffprobe";
    static FfmpegTools Find(const std::string& explicitPath = "");
};

// The text shown when the ffmpeg tools cannot be started.
std::string FfmpegMissingMessage(const FfmpegTools& tools);

// An input path ffmpeg treats as a numbered image sequence (contains a %d-style pattern).
bool IsSequencePattern(const std::string& path);

struct VideoInfo {
    int width = 0, height = 0;
    FrameRate rate;
    long frames = -1;  // -1 when the container does not tell
    std::string codec;
    bool alpha = false;  // the stream carries alpha (pixel format or VP9 alpha side data)
};

enum class FfmpegError { None, Missing, Input, Output, Failed };

// Reads a clip's frames. For an image sequence, `sequenceRate` is its frame rate. A named
// `inputFormat` (ffmpeg's -f: "v4l2" for a camera, "lavfi" for a generated source) reads a
// live stream: `path` is then the device or the source, not a file, and has no length.
class FfmpegReader {
public:
    bool Open(const FfmpegTools& tools, const std::string& path, const FrameRate& sequenceRate, std::string* error,
              const std::string& inputFormat = "");
    // Starts reading from the first frame again (a clip played in a loop).
    bool Restart(std::string* error);
    // Before Open: the input is read no faster than its own rate (ffmpeg -re), as a camera
    // gives it, for a generated source standing in for one.
    void SetRealTime(bool realTime) { realTime_ = realTime; }
    const VideoInfo& Info() const { return info_; }
    FfmpegError LastError() const { return lastError_; }
    // Next frame (straight alpha, top-left origin); false at the end or on error (then
    // *error is set; it stays empty at a clean end).
    bool Next(Image* frame, std::string* error);
    void Close();  // stops the decoder if frames are left
    // Reads interrupted by a signal give up once *stop is non-zero.
    void SetStopFlag(const volatile std::sig_atomic_t* stop) { process_.SetStopFlag(stop); }
    // Signals the decoder (its process group); safe while another thread is in Next, whose
    // read ends when the decoder does.
    void Signal(int signal) { process_.Kill(signal); }

private:
    bool StartDecoder(std::string* error);

    Subprocess process_;
    VideoInfo info_;
    FfmpegError lastError_ = FfmpegError::None;
    FfmpegTools tools_;
    std::string path_, format_;
    FrameRate sequenceRate_;
    bool realTime_ = false;
};

enum class VideoCodec { Auto, H264, ProRes4444, Vp9 };
bool ParseVideoCodec(const std::string& text, VideoCodec* codec);  // h264, prores, prores4444, vp9
// The codec used for `path` (by extension) when `codec` is Auto; `alpha` asks for a codec
// that keeps alpha. False with a message when the container cannot take it.
bool ChooseVideoCodec(const std::string& path, VideoCodec requested, bool alpha, VideoCodec* chosen,
                      std::string* error);
bool CodecKeepsAlpha(VideoCodec codec);

// Encodes frames into `path` (the container follows its extension). H.264 gets the
// premultiplied colour, i.e. the picture over black; the alpha codecs get straight RGBA.
class FfmpegWriter {
public:
    // Before Open: the file is written so that it plays up to about its last second at any
    // moment, even if ffmpeg is killed (a live take): a keyframe every second and no encoder
    // look-ahead, Matroska clusters and MP4/MOV fragments of at most a second, each written out
    // when complete. Other containers (.avi) are written as usual.
    void SetCrashSafe(bool crashSafe) { crashSafe_ = crashSafe; }
    bool Open(const FfmpegTools& tools, const std::string& path, int width, int height, const FrameRate& rate,
              VideoCodec codec, std::string* error);
    FfmpegError LastError() const { return lastError_; }
    // `frame` in any convention, width x height.
    bool Write(const Image& frame, std::string* error);
    // Ends the stream and waits for ffmpeg; false when it failed.
    bool Finish(std::string* error);
    // Stops ffmpeg without finishing the file.
    void Abort();
    // Writes interrupted by a signal give up once *stop is non-zero.
    void SetStopFlag(const volatile std::sig_atomic_t* stop) { process_.SetStopFlag(stop); }

private:
    Subprocess process_;
    VideoCodec codec_ = VideoCodec::H264;
    bool crashSafe_ = false;
    int width_ = 0, height_ = 0;
    std::string path_;
    FfmpegError lastError_ = FfmpegError::None;
    std::vector<uint8_t> row_;
};

// ffprobe on a file: size, rate, codec, alpha and the frame count (counting packets when
// the container does not say). Used by the reader and by tests on written files. With an
// `inputFormat` (see FfmpegReader) nothing is counted and the length stays unknown.
bool ProbeVideo(const FfmpegTools& tools, const std::string& path, const FrameRate* sequenceRate, bool countFrames,
                VideoInfo* info, std::string* error, FfmpegError* kind = nullptr, const std::string& inputFormat = "");

}  // namespace qvmedia
