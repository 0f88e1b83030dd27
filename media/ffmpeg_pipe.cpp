/*
 * Runs ffprobe and ffmpeg as child processes and passes raw frames through pipes.
 * FfmpegReader::Open probes the input first, because the decoder's output carries no header: the
 * probed size is what lets Next cut the byte stream into pictures. FfmpegWriter goes the other
 * way, with Open, then Write per frame, then Finish or Abort; its codec should already be resolved
 * by ChooseVideoCodec. Failures leave a message in *error, and the child's exit status is
 * collected before its error output is used in that message.
 */
#include "media/ffmpeg_pipe.h"

#include <errno.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace qvmedia {
namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lower case, without the dot: "out.MP4" gives "mp4". A dot that belongs to a directory does not
// count, so "/a.b/clip" gives an empty string.
std::string Extension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lower(path.substr(dot + 1));
}

// Exactly three conversions must succeed: a fourth means text after the fraction, as in "30/1x".
// Zero terms are refused, so ffprobe's "0/0" for an unknown rate fails here and the caller can try
// another field. *rate changes only on success.
bool ParseRational(const std::string& text, FrameRate* rate) {
    int num = 0, den = 0;
    char slash = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &num, &slash, &den, &extra) == 3 && slash == '/' && num > 0 && den > 0) {
        rate->num = num;
        rate->den = den;
        return true;
    }
    return false;
}

// Matches at the start of the name, so "yuva" covers "yuva420p" and "yuva444p10le" alike.
bool PixelFormatHasAlpha(const std::string& f) {
    static const char* const kPrefixes[] = {"yuva", "gbrap", "ya8", "ya16", "rgba", "bgra", "argb", "abgr", "pal8"};
    for (const char* p : kPrefixes)
        if (f.rfind(p, 0) == 0) return true;
    return false;
}

// ffmpeg has no end-of-options marker: a path that starts with '-' gets a "./".
std::string SafePath(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }

// Reads errno, so it has to follow the failing call before anything else can change it.
std::string AccessError(const std::string& path) {
    return std::strerror(errno) + std::string(" (") + path + ")";
}

}  // namespace

std::string FrameRate::Text() const {
    return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
}

// Fractions are taken as written. Decimals go through three cases: whole numbers get denominator
// 1, rates near n * 1000/1001 get that exact fraction, and the rest are kept to thousandths, so
// 12.5 becomes 12500/1000.
bool ParseFrameRate(const std::string& text, FrameRate* rate) {
    if (ParseRational(text, rate)) return true;
    char* end = nullptr;
    const double fps = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(fps) || !(fps > 0) || fps > 100000) return false;
    if (std::fabs(fps - std::round(fps)) < 1e-9) {
        *rate = {static_cast<int>(std::lround(fps)), 1};
    } else if (std::fabs(fps - std::round(fps * 1.001) / 1.001) < 1e-3) {
        *rate = {static_cast<int>(std::lround(fps * 1.001)) * 1000, 1001};  // 29.97 -> 30000/1001
    } else {
        *rate = {static_cast<int>(std::lround(fps * 1000)), 1000};
    }
    // A rate such as 0.0001 rounds to a numerator of 0 and is refused here.
    return rate->num > 0;
}

// An empty QV_FFMPEG counts as unset. "/opt/ff/ffmpeg" pairs with "/opt/ff/ffprobe", while a bare
// program name leaves ffprobe to be found on its own.
FfmpegTools FfmpegTools::Find(const std::string& explicitPath) {
    FfmpegTools tools;
    std::string path = explicitPath;
    if (path.empty()) {
        const char* env = std::getenv("QV_FFMPEG");
        if (env && *env) path = env;
    }
    if (path.empty()) return tools;
    tools.ffmpeg = path;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) tools.ffprobe = path.substr(0, slash + 1) + "ffprobe";
    return tools;
}

std::string FfmpegMissingMessage(const FfmpegTools& tools) {
    return "ffmpeg is needed for video and image-sequence files but \"" + tools.ffmpeg + "\" (with \"" +
           tools.ffprobe +
           "\") cannot be run: install it (apt-get install ffmpeg, or scripts/install-deps.sh) or name it with "
           "--ffmpeg PATH or QV_FFMPEG";
}

// Looks after each '%' for optional digits and then 'd': "img%04d.png" matches, "100%.png" does
// not.
bool IsSequencePattern(const std::string& path) {
    for (size_t i = path.find('%'); i != std::string::npos; i = path.find('%', i + 1)) {
        size_t j = i + 1;
        while (j < path.size() && std::isdigit(static_cast<unsigned char>(path[j]))) ++j;
        if (j < path.size() && path[j] == 'd') return true;
    }
    return false;
}

// `kind` starts as Input and changes just for a failed launch or for success, so the parsing
// failures below need not set it. *info is written at the very end, and a failed probe leaves it
// as it was.
bool ProbeVideo(const FfmpegTools& tools, const std::string& path, const FrameRate* sequenceRate, bool countFrames,
                VideoInfo* info, std::string* error, FfmpegError* kind, const std::string& inputFormat) {
    FfmpegError dummy;
    if (!kind) kind = &dummy;
    *kind = FfmpegError::Input;
    const bool live = !inputFormat.empty();
    // A sequence pattern is not itself the name of a file, and a live source may not be one
    // either, so neither can be tested with access().
    if (!live && !IsSequencePattern(path) && access(path.c_str(), R_OK) != 0) {
        *error = "cannot read input " + path + ": " + AccessError(path);
        return false;
    }
    std::vector<std::string> argv = {tools.ffprobe, "-v", "error"};
    if (live) argv.insert(argv.end(), {"-f", inputFormat});
    else if (sequenceRate && IsSequencePattern(path)) argv.insert(argv.end(), {"-framerate", sequenceRate->Text()});
    // Counting packets reads the file without decoding it; counting frames decodes the whole
    // stream. A live input has no end to count up to.
    if (!live) argv.push_back(countFrames ? "-count_frames" : "-count_packets");
    argv.insert(argv.end(), {"-select_streams", "v:0", "-show_entries",
                             "stream=width,height,r_frame_rate,avg_frame_rate,nb_frames,nb_read_frames,nb_read_packets,"
                             "codec_name,pix_fmt:stream_tags=alpha_mode",
                             "-of", "default=noprint_wrappers=1", SafePath(path)});
    Subprocess probe;
    bool notFound = false;
    if (!probe.Start(argv, Subprocess::Pipe::FromChild, error, &notFound)) {
        if (notFound) {
            *kind = FfmpegError::Missing;
            *error = FfmpegMissingMessage(tools);
        } else {
            *kind = FfmpegError::Failed;
        }
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // The last block is normally short: ReadExactly then returns false with its length in `got`,
    // so the bytes are appended before the loop ends.
    while (true) {
        const bool full = probe.ReadExactly(buffer, sizeof buffer, &got);
        text.append(buffer, got);
        if (!full) break;
    }
    const int status = probe.CloseAndWait();
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    // Each line is key=value, split at the first '=' so that a value may hold another one.
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // ffprobe can exit with status 0 for a file that has no video stream; the absent width is what
    // reveals it.
    if (status != 0 || fields.count("width") == 0) {
        const std::string why = probe.ErrorTail();
        *error = "cannot read input " + path + ": " + (why.empty() ? std::string("no video stream") : why);
        return false;
    }
    VideoInfo result;
    result.width = std::atoi(fields["width"].c_str());
    result.height = std::atoi(fields["height"].c_str());
    result.codec = fields["codec_name"];
    // Falls back from the stream's base rate to its average, then to the caller's sequence rate,
    // then to the default of 30.
    if (!ParseRational(fields["r_frame_rate"], &result.rate) && !ParseRational(fields["avg_frame_rate"], &result.rate))
        result.rate = sequenceRate ? *sequenceRate : FrameRate{};
    // In order of preference: frames actually decoded, the container's own count, packets read. An
    // absent field is empty and "N/A" does not start with a digit, so both are passed over; if
    // none is left, frames stays -1.
    for (const char* key : {"nb_read_frames", "nb_frames", "nb_read_packets"}) {
        const std::string& v = fields[key];
        if (!live && !v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) {
            result.frames = std::atol(v.c_str());
            break;
        }
    }
    // VP9 keeps its alpha outside the main picture, so the pixel format can look opaque while the
    // alpha_mode tag says otherwise.
    result.alpha = PixelFormatHasAlpha(fields["pix_fmt"]) || fields["TAG:alpha_mode"] == "1";
    // atoi gives 0 for text that is not a number, which is refused here. The upper bound also
    // limits what the reader allocates per frame: 16384 x 16384 x 4 bytes is 1 GiB.
    if (result.width <= 0 || result.height <= 0 || result.width > 16384 || result.height > 16384) {
        *error = "cannot read input " + path + ": no usable picture size";
        return false;
    }
    *info = result;
    *kind = FfmpegError::None;
    return true;
}

// ---------------------------------------------------------------------------------------

bool FfmpegReader::Open(const FfmpegTools& tools, const std::string& path, const FrameRate& sequenceRate,
                        std::string* error, const std::string& inputFormat) {
    // The arguments are kept so that Restart can build the same command again without a new probe.
    tools_ = tools;
    path_ = path;
    format_ = inputFormat;
    sequenceRate_ = sequenceRate;
    if (!ProbeVideo(tools, path, &sequenceRate, false, &info_, error, &lastError_, inputFormat)) return false;
    return StartDecoder(error);
}

// Needs an earlier successful Open, since it relies on the stored paths and on the size in info_.
// The old decoder is stopped before process_ is used again.
bool FfmpegReader::Restart(std::string* error) {
    Close();
    return StartDecoder(error);
}

// ffmpeg applies options to the file that follows them, so the decoder choice, -re, -f and
// -framerate must come before -i; those after it describe the raw output.
bool FfmpegReader::StartDecoder(std::string* error) {
    std::vector<std::string> argv = {tools_.ffmpeg, "-v", "error", "-nostdin"};
    // ffmpeg's own VP9 decoder drops the alpha plane; libvpx keeps it.
    if (info_.codec == "vp9" && info_.alpha) argv.insert(argv.end(), {"-c:v", "libvpx-vp9"});
    if (realTime_) argv.push_back("-re");
    if (!format_.empty()) argv.insert(argv.end(), {"-f", format_});
    else if (IsSequencePattern(path_)) argv.insert(argv.end(), {"-framerate", sequenceRate_.Text()});
    // Maps the first video stream, the one ProbeVideo selected. Passthrough keeps ffmpeg from
    // repeating or dropping frames to even out the timing. A live source name is handed over
    // unchanged, as a "./" in front would alter it.
    argv.insert(argv.end(), {"-i", format_.empty() ? SafePath(path_) : path_, "-map", "0:v:0", "-fps_mode", "passthrough",
                             "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
    bool notFound = false;
    if (!process_.Start(argv, Subprocess::Pipe::FromChild, error, &notFound)) {
        lastError_ = notFound ? FfmpegError::Missing : FfmpegError::Failed;
        if (notFound) *error = FfmpegMissingMessage(tools_);
        return false;
    }
    return true;
}

// Clearing *error first is what lets a caller tell a clean end from a failure, since both return
// false. A 1920 x 1080 frame is one read of 8,294,400 bytes, and *frame is replaced only when all
// of them arrive.
bool FfmpegReader::Next(Image* frame, std::string* error) {
    error->clear();
    if (!process_.Running()) return false;
    Image image(info_.width, info_.height, Alpha::Straight, Origin::TopLeft);
    size_t got = 0;
    if (process_.ReadExactly(image.rgba.data(), image.rgba.size(), &got)) {
        *frame = std::move(image);
        return true;
    }
    const int status = process_.CloseAndWait();
    // Leftover bytes mean the stream broke off inside a picture, which is an error even if ffmpeg
    // exits with status 0.
    if (status != 0 || got != 0) {
        lastError_ = FfmpegError::Input;
        const std::string why = process_.ErrorTail();
        *error = "cannot read input " + path_ + ": " +
                 (why.empty() ? "ffmpeg stopped (status " + std::to_string(status) + ")" : why);
    }
    return false;
}

// Does nothing when no decoder is running, so it may follow a Next that already reached the end.
void FfmpegReader::Close() {
    if (process_.Running()) process_.Terminate(500);
}

// ---------------------------------------------------------------------------------------

bool ParseVideoCodec(const std::string& text, VideoCodec* codec) {
    const std::string t = Lower(text);
    if (t == "auto") *codec = VideoCodec::Auto;
    else if (t == "h264" || t == "x264" || t == "avc") *codec = VideoCodec::H264;
    else if (t == "prores" || t == "prores4444") *codec = VideoCodec::ProRes4444;
    else if (t == "vp9") *codec = VideoCodec::Vp9;
    else return false;
    return true;
}

// Auto counts as having no alpha, so it must be resolved before this answer means anything.
bool CodecKeepsAlpha(VideoCodec codec) { return codec == VideoCodec::ProRes4444 || codec == VideoCodec::Vp9; }

// Checks the extension, resolves Auto, then tests alpha and container. With Auto and alpha,
// "a.mov" gives ProRes 4444, while "a.mp4" falls to H.264 and is refused by the alpha test.
// *chosen is set only on success.
bool ChooseVideoCodec(const std::string& path, VideoCodec requested, bool alpha, VideoCodec* chosen,
                      std::string* error) {
    const std::string ext = Extension(path);
    static const char* const kKnown[] = {"mp4", "m4v", "mov", "mkv", "webm", "avi"};
    if (std::find(std::begin(kKnown), std::end(kKnown), ext) == std::end(kKnown)) {
        *error = "unknown output type \"" + path + "\": use .png (last frame), .mp4, .mov, .mkv, .webm or .avi";
        return false;
    }
    VideoCodec codec = requested;
    if (codec == VideoCodec::Auto) {
        if (ext == "webm") codec = VideoCodec::Vp9;
        else if (alpha && (ext == "mov" || ext == "mkv")) codec = VideoCodec::ProRes4444;
        else codec = VideoCodec::H264;
    }
    // Auto is gone by now, so H.264 is the one codec that can fail here, as the message says.
    if (alpha && !CodecKeepsAlpha(codec)) {
        *error = "H.264 has no alpha: write a .mov (ProRes 4444), a .webm (VP9) or a PNG sequence (--frames-dir)";
        return false;
    }
    const bool fits = (codec == VideoCodec::Vp9 && (ext == "webm" || ext == "mkv")) ||
                      (codec == VideoCodec::ProRes4444 && (ext == "mov" || ext == "mkv")) ||
                      (codec == VideoCodec::H264 && ext != "webm");
    if (!fits) {
        *error = "the chosen codec does not fit a ." + ext + " file";
        return false;
    }
    *chosen = codec;
    return true;
}

bool FfmpegWriter::Open(const FfmpegTools& tools, const std::string& path, int width, int height,
                        const FrameRate& rate, VideoCodec codec, std::string* error) {
    path_ = path;
    codec_ = codec;
    width_ = width;
    height_ = height;
    const bool keepAlpha = CodecKeepsAlpha(codec);
    // Raw video has no header, so pixel format, size and rate must be spelled out ahead of -i and
    // must match the bytes Write sends. -y replaces an existing file without asking.
    std::vector<std::string> argv = {tools.ffmpeg, "-v", "error", "-nostdin", "-y", "-f", "rawvideo", "-pix_fmt",
                                     keepAlpha ? "rgba" : "rgb24", "-s",
                                     std::to_string(width) + "x" + std::to_string(height), "-framerate", rate.Text(),
                                     "-i", "-"};
    const std::string ext = Extension(path);
    const bool quickTime = ext == "mp4" || ext == "m4v" || ext == "mov";
    switch (codec) {
        case VideoCodec::ProRes4444:
            argv.insert(argv.end(), {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le",
                                     "-alpha_bits", "16", "-vendor", "apl0"});
            break;
        case VideoCodec::Vp9:
            // A bitrate of 0 makes -crf a constant-quality setting instead of a limit on top of a
            // target bitrate.
            argv.insert(argv.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuva420p", "-crf", "24", "-b:v", "0"});
            if (crashSafe_) argv.insert(argv.end(), {"-lag-in-frames", "0"});
            break;
        // Auto would also end up here and be encoded as H.264.
        default:
            // 4:2:0 needs even sizes; odd ones keep every pixel at 4:4:4.
            argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "medium", "-crf", "16", "-pix_fmt",
                                     (width % 2 == 0 && height % 2 == 0) ? "yuv420p" : "yuv444p"});
            // +faststart moves the index to the front once the file is complete, which a killed
            // ffmpeg never reaches; crash-safe files use the fragment flags below instead.
            if (crashSafe_) argv.insert(argv.end(), {"-tune", "zerolatency"});
            else if (quickTime) argv.insert(argv.end(), {"-movflags", "+faststart"});
            break;
    }
    if (crashSafe_) {
        // What the muxer has written decodes on its own: it starts at a keyframe, and the
        // encoder holds no frames back.
        argv.insert(argv.end(), {"-force_key_frames", "expr:gte(t,n_forced)", "-flush_packets", "1"});
        // Both limits are one second, in different units: -frag_duration counts microseconds,
        // -cluster_time_limit milliseconds. That matches the keyframes forced at 0, 1, 2 seconds
        // and so on. An .avi gets just the keyframes and the flushing.
        if (quickTime)
            argv.insert(argv.end(), {"-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-frag_duration",
                                     "1000000"});
        else if (ext == "mkv" || ext == "webm")
            argv.insert(argv.end(), {"-cluster_time_limit", "1000"});
    }
    argv.insert(argv.end(), {"-r", rate.Text(), SafePath(path)});
    bool notFound = false;
    if (!process_.Start(argv, Subprocess::Pipe::ToChild, error, &notFound)) {
        lastError_ = notFound ? FfmpegError::Missing : FfmpegError::Failed;
        if (notFound) *error = FfmpegMissingMessage(tools);
        return false;
    }
    // Holds one packed row for Write; the RGB path fills three bytes per pixel of it.
    row_.resize(static_cast<size_t>(width) * 4);
    return true;
}

bool FfmpegWriter::Write(const Image& frame, std::string* error) {
    // The pipe carries no frame boundaries, so a picture of another size would shift all those
    // after it.
    if (frame.width != width_ || frame.height != height_) {
        *error = "frame size changed while writing " + path_;
        lastError_ = FfmpegError::Failed;
        return false;
    }
    const bool keepAlpha = CodecKeepsAlpha(codec_);
    // Straight alpha for the alpha codecs; premultiplied colour (over black) otherwise.
    const Image converted = Converted(frame, keepAlpha ? Alpha::Straight : Alpha::Premultiplied, Origin::TopLeft);
    bool ok = true;
    if (keepAlpha) {
        ok = process_.WriteAll(converted.rgba.data(), converted.rgba.size());
    } else {
        // Packs RGBA to RGB row by row: pixel 2 moves from byte 8 of the source to byte 6 of row_.
        // The loop ends at the first failed write.
        for (int y = 0; y < height_ && ok; ++y) {
            const uint8_t* src = converted.At(0, y);
            for (int x = 0; x < width_; ++x) std::memcpy(&row_[x * 3], src + x * 4, 3);
            ok = process_.WriteAll(row_.data(), static_cast<size_t>(width_) * 3);
        }
    }
    // A failed write usually means ffmpeg has quit, so its exit status and last error output
    // explain more than the pipe error would.
    if (!ok) {
        const int status = process_.CloseAndWait();
        lastError_ = FfmpegError::Output;
        const std::string why = process_.ErrorTail();
        *error = "cannot write " + path_ + ": " + (why.empty() ? "ffmpeg stopped (status " + std::to_string(status) + ")" : why);
    }
    return ok;
}

// Closing the pipe is how ffmpeg learns that the input is over; it then encodes what it still
// holds and completes the file. The file is therefore not finished until this returns true.
bool FfmpegWriter::Finish(std::string* error) {
    if (!process_.Running()) {
        // Keeps an Output error recorded by an earlier Write, which has already waited for the
        // process.
        if (lastError_ == FfmpegError::None) lastError_ = FfmpegError::Failed;
        *error = "cannot write " + path_ + ": ffmpeg is not running";
        return false;
    }
    const int status = process_.CloseAndWait();
    if (status != 0) {
        lastError_ = FfmpegError::Output;
        const std::string why = process_.ErrorTail();
        *error = "cannot write " + path_ + ": " + (why.empty() ? "ffmpeg failed (status " + std::to_string(status) + ")" : why);
        return false;
    }
    return true;
}

// The signal goes before the pipe is closed: closing first would look like a normal end of input,
// and ffmpeg would start finishing the file. The wait then collects the ended process.
void FfmpegWriter::Abort() {
    if (process_.Running()) {
        process_.Kill(SIGTERM);
        process_.CloseAndWait();
    }
}

}  // namespace qvmedia
