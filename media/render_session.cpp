/*
 * Renders a sample, a PNG or a clip through a plug-in, with an optional keyer ahead of it, and
 * writes a video, numbered frames, a contact sheet or the last frame. RunRender hands the request
 * to a Session, whose Run settles input size and length, reserves the outputs and finds or loads
 * the plug-ins. Render then makes the instances and sets the controls, and RenderFrames runs the
 * frame loop. Results stay under temporary names until all of them are written, so an early return
 * drops them with the Session. The cancel flag is polled on the way and ends the run as
 * Interrupted.
 */
#include "media/render_session.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>

#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "media/layer_chain.h"
#include "media/pending_output.h"
#include "host/plugin_host.h"
#include "testhost/png_io.h"
#include "testhost/sample_picture.h"

namespace qvmedia {
namespace {

constexpr const char* kInterrupted = "interrupted: no output written";

// Smallest power of two not below v: 640 gives 1024, 512 stays 512, and 0 or less gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

// What a float host framebuffer received over the render: the 8-bit pictures clamp every value
// to 0..1, so the range and the values that are not finite are reported beside them.
struct ValueRange {
    // Starting from the infinities lets the first finite value set both ends. With no finite value
    // at all the text reads inf to -inf.
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    long notFinite = 0;

    void Add(const std::vector<float>& values) {
        for (float v : values) {
            if (!std::isfinite(v)) {
                ++notFinite;
                continue;
            }
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    std::string Text() const {
        char line[160];
        std::snprintf(line, sizeof line, "host framebuffer (RGBA16F) values: %g to %g, %ld not finite", low, high,
                      notFinite);
        return line;
    }
};

// Everything that is thrown away unless the render completes.
struct Outputs {
    PendingFile lastFrame, video, sheet;
    PendingFrameDir frames;
};

// One render, from the request to the committed outputs. It holds references to the request and
// the callbacks, so both must outlive it. Each step fills fields that later ones read: OpenInput
// sets the sizes, rate_ and total_, PrepareOutputs sets codec_ and out_, and Render sets the
// ramps. The counters are not reset, so a Session serves a single Run.
class Session {
public:
    Session(const RenderRequest& request, const RenderCallbacks& callbacks) : req_(request), cb_(callbacks) {}

    RenderStatus Run(std::string* error);

private:
    void Log(const std::string& line) const {
        if (cb_.log) cb_.log(line);
    }
    // The flag is read through a pointer, so it can change during the run; with no pointer the
    // render cannot be cancelled.
    bool Cancelled() const { return cb_.cancel && *cb_.cancel != 0; }
    RenderStatus Fail(RenderStatus status, const std::string& message, std::string* error) const {
        *error = message;
        return status;
    }
    RenderStatus OpenInput(std::string* error);
    RenderStatus PrepareOutputs(std::string* error);
    RenderStatus Render(PluginHost& host, PluginHost* keyHost, std::string* error);
    RenderStatus RenderFrames(PluginInstance* keyer, PluginInstance& instance, std::string* error);
    // The controls as the plug-in answers them, those set by `option` (--param, --key-param) marked.
    void LogParameters(const std::string& title, PluginInstance& instance, const std::vector<ParameterInfo>& infos,
                       const std::vector<ParamSetting>& given, const std::string& option) const;
    bool NextFrame(long frame, Image* picture, RenderStatus* status, std::string* error);

    const RenderRequest& req_;
    const RenderCallbacks& cb_;

    Image still_;
    FfmpegReader reader_;
    FrameRate rate_;
    long total_ = -1;  // frames to render; -1 when the clip does not say
    // The input pair is the size of the picture read in; the other pair is the size of the
    // viewport and of the written pictures.
    int inputWidth_ = 0, inputHeight_ = 0, width_ = 0, height_ = 0;
    VideoCodec codec_ = VideoCodec::H264;
    Outputs out_;
    std::vector<ControlRamp> controls_, keyControls_;
    // Frames that went through the chain. Progress, the contact sheet and the frame directory's
    // Commit go by this count, since total_ may be -1.
    long rendered_ = 0;
};

// Settles size, rate and length before a plug-in is loaded. Samples and PNG files take their
// length from the request, while a clip brings its own and the request can cap it.
RenderStatus Session::OpenInput(std::string* error) {
    rate_ = req_.rate;
    const RenderStatus picture = OpenPictureInput(req_.input, req_.inputPath, req_.width, req_.height, &still_,
                                                  &inputWidth_, &inputHeight_, error);
    if (picture != RenderStatus::Ok) return picture;
    switch (req_.input) {
        case InputKind::AnimatedSample:
        case InputKind::StillSample:
        case InputKind::PngFile:
            break;
        case InputKind::Clip: {
            if (!reader_.Open(req_.tools, req_.inputPath, req_.rate, error))
                return reader_.LastError() == FfmpegError::Missing ? RenderStatus::FfmpegMissing
                                                                   : RenderStatus::InputUnreadable;
            const VideoInfo& info = reader_.Info();
            inputWidth_ = info.width;
            inputHeight_ = info.height;
            // A sequence pattern keeps the requested rate. Another clip brings its own, which then
            // drives both the host clock and the written video.
            if (!IsSequencePattern(req_.inputPath)) rate_ = info.rate;
            total_ = info.frames;
            // The request can only shorten a clip: 500 asked of 300 frames leaves 300, and 100
            // gives 100. With an unknown length (-1) the request becomes the limit.
            if (req_.frames > 0 && (total_ < 0 || req_.frames < total_)) total_ = req_.frames;
            Log("input " + req_.inputPath + ": " + std::to_string(info.width) + "x" + std::to_string(info.height) +
                " " + info.codec + (info.alpha ? " with alpha" : "") + ", " + rate_.Text() + " fps, " +
                (info.frames >= 0 ? std::to_string(info.frames) + " frames" : std::string("length unknown")));
            break;
        }
    }
    if (req_.input != InputKind::Clip) {
        if (req_.frames <= 0) return Fail(RenderStatus::BadRequest, "the number of frames must be at least 1", error);
        total_ = req_.frames;
    }
    // An unknown length is -1 and passes here; if such a clip turns out to be empty, RenderFrames
    // reports it at frame 0.
    if (total_ == 0) return Fail(RenderStatus::InputUnreadable, "cannot read input " + req_.inputPath + ": no frames", error);
    // Each side falls back by itself, so a request for a width alone keeps the input's height, not
    // its proportions.
    width_ = req_.width > 0 ? req_.width : inputWidth_;
    height_ = req_.height > 0 ? req_.height : inputHeight_;
    return RenderStatus::Ok;
}

RenderStatus Session::PrepareOutputs(std::string* error) {
    if (req_.lastFramePng.empty() && req_.video.empty() && req_.framesDir.empty() && req_.contactSheet.empty())
        return Fail(RenderStatus::BadRequest, "nothing to write: name an output", error);
    // The codec is chosen before the places are reserved, so a request it refuses ends the run
    // with no output file created.
    if (!req_.video.empty() && !ChooseVideoCodec(req_.video, req_.codec, req_.alpha, &codec_, error))
        return RenderStatus::BadRequest;
    // An output without a name skips its Prepare and keeps an empty TempPath, which the commit
    // loop relies on. The first failure stops the row, and places already reserved are dropped
    // with out_.
    if ((!req_.lastFramePng.empty() && !out_.lastFrame.Prepare(req_.lastFramePng, error)) ||
        (!req_.video.empty() && !out_.video.Prepare(req_.video, error)) ||
        (!req_.contactSheet.empty() && !out_.sheet.Prepare(req_.contactSheet, error)) ||
        (!req_.framesDir.empty() && !out_.frames.Prepare(req_.framesDir, error)))
        return RenderStatus::OutputUnwritable;
    return RenderStatus::Ok;
}

// Fetches the picture for one frame. False with status still Ok means that the clip has ended;
// otherwise status holds the failure.
bool Session::NextFrame(long frame, Image* picture, RenderStatus* status, std::string* error) {
    switch (req_.input) {
        case InputKind::AnimatedSample:
            *picture = MakeAnimatedSample(inputWidth_, inputHeight_, static_cast<int>(frame), rate_.Fps(), req_.sample);
            return true;
        case InputKind::StillSample:
        case InputKind::PngFile:
            // Later frames leave *picture alone, so the caller must pass the same Image again or
            // do without its content.
            if (frame == 0) *picture = still_;
            return true;
        case InputKind::Clip:
            if (reader_.Next(picture, error)) return true;
            // The reader shares the stop flag, so cancelling is tested first; otherwise a stopped
            // read could pass for bad input or for the end of the clip.
            if (Cancelled()) *status = Fail(RenderStatus::Interrupted, kInterrupted, error);
            else if (!error->empty()) *status = RenderStatus::InputUnreadable;
            return false;
    }
    return false;
}

// Runs the steps in order and unloads only the hosts it loaded itself. When the caller supplies
// the plug-in host, no context is created here and no contract check is made.
RenderStatus Session::Run(std::string* error) {
    const bool keyed = !req_.keyer.empty();
    // Tested before the input is opened, so a missing keyer is reported early. The caller's keyer
    // host counts only together with its plug-in host; alone it is ignored, and the keyer is
    // loaded from its path.
    if (keyed && !(cb_.host && cb_.keyHost) && !std::filesystem::exists(req_.keyer))
        return Fail(RenderStatus::Failed,
                    "no keyer at " + req_.keyer + ": build Quor Alpha (the QuorAlpha target) or name one with --key-plugin PATH",
                    error);
    RenderStatus status = OpenInput(error);
    if (status != RenderStatus::Ok) return status;
    status = PrepareOutputs(error);
    if (status != RenderStatus::Ok) return status;

    if (cb_.host && (!keyed || cb_.keyHost)) return Render(*cb_.host, keyed ? cb_.keyHost : nullptr, error);
    // Declared before the two hosts and so destroyed after them: the context object outlasts the
    // plug-ins on each return path.
    HeadlessGL gl;
    if (!cb_.host) {
        if (gl.CreateAndMakeCurrent(error) < 0) return Fail(RenderStatus::Failed, "no OpenGL context: " + *error, error);
        Log("context: " + gl.Describe());
    }
    PluginHost ownHost, keyHost;
    PluginHost& host = cb_.host ? *cb_.host : ownHost;
    if (keyed) {
        if (!keyHost.Load(req_.keyer, error)) return Fail(RenderStatus::Failed, "keyer " + req_.keyer + ": " + *error, error);
        Log("keyer: " + req_.keyer + " (ID \"" + keyHost.Id() + "\", name \"" + keyHost.Name() + "\")");
    }
    if (!cb_.host) {
        if (!host.Load(req_.plugin, error)) return RenderStatus::Failed;
        Log("plug-in: " + req_.plugin + " (ID \"" + host.Id() + "\", name \"" + host.Name() + "\")");
    }
    status = Render(host, keyed ? &keyHost : nullptr, error);
    keyHost.Unload();
    if (cb_.host) return status;
    host.Unload();
    std::string violations;
    size_t count = 0;
    for (PluginHost* checked : {&keyHost, &host}) {
        count += checked->Violations().size();
        if (!checked->Violations().empty()) violations += checked->ViolationReport();
    }
    // Violations turn only an otherwise good run into a failure; an earlier error keeps its own
    // status and message.
    if (status == RenderStatus::Ok && count > 0)
        return Fail(RenderStatus::Failed, "context-state contract violations (" + std::to_string(count) + "):\n" + violations,
                    error);
    if (status == RenderStatus::Ok) Log("context-state contract: no violations");
    return status;
}

void Session::LogParameters(const std::string& title, PluginInstance& instance, const std::vector<ParameterInfo>& infos,
                            const std::vector<ParamSetting>& given, const std::string& option) const {
    Log(title);
    for (const ParameterInfo& p : infos) {
        const float value = instance.GetParameter(p.index);
        std::string shown;
        // An option shows the name of the element whose value equals the answer exactly. Without a
        // match, and for other controls, the plug-in's display text is used.
        if (p.IsOption())
            for (size_t e = 0; e < p.elementValues.size() && e < p.elementNames.size(); ++e)
                if (p.elementValues[e] == value) shown = p.elementNames[e];
        if (shown.empty()) shown = instance.DisplayText(p.index);
        std::string mark;
        // Settings are matched by parameter index, not by comparing names here. If a control is
        // given twice, the mark of the last setting stays.
        for (const ParamSetting& setting : given)
            if (instance.Host().FindParameter(setting.name) == static_cast<int>(p.index))
                mark = setting.ramp ? "  [ramp]" : "  [" + option + "]";
        char line[160];
        // The bracketed text is a temporary that lives until the whole snprintf statement ends, so
        // its c_str holds. A line longer than 159 characters is cut.
        std::snprintf(line, sizeof line, "  %-16s = %-10g %-14s%s", p.name.c_str(), value,
                      shown.empty() ? "" : ("(" + shown + ")").c_str(), mark.c_str());
        Log(line);
    }
}

// Makes the instances, applies the controls, runs the frames and takes the instances down. Once
// both instances exist, failures travel through status instead of returning, so that the two
// Deinstantiate calls at the end are reached.
RenderStatus Session::Render(PluginHost& host, PluginHost* keyHost, std::string* error) {
    // The keyer first, as a host makes the instances of a layer's effects in their order.
    std::unique_ptr<PluginInstance> keyer;
    if (keyHost) {
        keyer = keyHost->Instantiate(width_, height_, error);
        if (!keyer) return Fail(RenderStatus::Failed, "keyer: " + *error, error);
        keyer->SetHostInfo("qv-render", "1.0");
        keyer->SetSampleRate(48000);
    }
    std::unique_ptr<PluginInstance> instance = host.Instantiate(width_, height_, error);
    if (!instance) {
        // The keyer already exists at this point, and this return bypasses the teardown below.
        if (keyer) keyer->Deinstantiate();
        return RenderStatus::Failed;
    }
    instance->SetHostInfo("qv-render", "1.0");
    instance->SetSampleRate(48000);
    RenderStatus status = RenderStatus::Ok;

    // Controls: fixed ones now, ramps per frame.
    std::vector<ParameterInfo> keyInfos;
    if (keyer) {
        keyInfos = keyHost->Parameters(keyer->Id());
        if (!ApplyParamSettings(*keyer, keyInfos, req_.keyParams, total_, req_.inputPath, &keyControls_, error,
                                "--key-param"))
            status = RenderStatus::BadRequest;
    }
    const std::vector<ParameterInfo> infos = host.Parameters(instance->Id());
    // Skipped after a bad keyer setting, so that setting's message stays in *error.
    if (status == RenderStatus::Ok &&
        !ApplyParamSettings(*instance, infos, req_.params, total_, req_.inputPath, &controls_, error))
        status = RenderStatus::BadRequest;
    if (status == RenderStatus::Ok) {
        // Ramps take their value for frame 0 before the log is written, so the listing shows where
        // they start.
        for (const ControlRamp& c : keyControls_) keyer->SetParameter(c.index, c.At(0, total_));
        for (const ControlRamp& c : controls_) instance->SetParameter(c.index, c.At(0, total_));
        if (keyer) LogParameters("keyer parameters:", *keyer, keyInfos, req_.keyParams, "--key-param");
        LogParameters("parameters:", *instance, infos, req_.params, "--param");
        status = RenderFrames(keyer.get(), *instance, error);
    }
    // Deinstantiate stands first in the condition, so it runs whatever status is. Its failure is
    // reported only if nothing failed earlier.
    if (!instance->Deinstantiate() && status == RenderStatus::Ok)
        status = Fail(RenderStatus::Failed, "de-instantiate (code 19) failed", error);
    if (keyer && !keyer->Deinstantiate() && status == RenderStatus::Ok)
        status = Fail(RenderStatus::Failed, "the keyer's de-instantiate (code 19) failed", error);
    return status;
}

// Sets up textures, writer and contact sheet, loops over the frames, and finishes all files before
// renaming the first. Errors inside the loop leave by status and break, so closing the reader and
// aborting the writer happen in one place.
RenderStatus Session::RenderFrames(PluginInstance* keyer, PluginInstance& instance, std::string* error) {
    // Only the allocation grows, not the picture: a 640x360 input then sits in a 1024x512 texture,
    // and a plug-in has to go by the visible size.
    const int hw = req_.powerOfTwo ? NextPowerOfTwo(inputWidth_) : inputWidth_;
    const int hh = req_.powerOfTwo ? NextPowerOfTwo(inputHeight_) : inputHeight_;
    Image picture(inputWidth_, inputHeight_, Alpha::Straight, Origin::TopLeft);
    const bool halfFloat = req_.hostFormat == HostFormat::Rgba16F;
    const unsigned format = halfFloat ? GL_RGBA16F : GL_RGBA8;
    // The picture serves only to set up the texture here; frame 0 uploads the real content.
    InputTexture input = InputTexture::Create(picture, hw, hh, nullptr, format);
    HostFramebuffer target = HostFramebuffer::Create(width_, height_, format);
    ValueRange range;
    if (!input.Valid() || !target.Valid())
        return Fail(RenderStatus::Failed, "cannot create the input texture or the host framebuffer", error);
    LayerChain chain;
    if (!chain.Create(width_, height_, format, keyer != nullptr, req_.overInput, error)) return RenderStatus::Failed;
    Log("input " + std::to_string(inputWidth_) + "x" + std::to_string(inputHeight_) + " (allocated " +
        std::to_string(hw) + "x" + std::to_string(hh) + ") -> output " + std::to_string(width_) + "x" +
        std::to_string(height_) + ", " + (total_ >= 0 ? std::to_string(total_) : std::string("all")) +
        " frame(s) at " + rate_.Text() + " fps" + (halfFloat ? ", host textures RGBA16F" : "") +
        (keyer ? ", keyed" : "") + (req_.overInput ? ", over the input" : ""));

    FfmpegWriter writer;
    writer.SetStopFlag(cb_.cancel);
    reader_.SetStopFlag(cb_.cancel);
    if (!req_.video.empty() &&
        !writer.Open(req_.tools, out_.video.TempPath(), width_, height_, rate_, codec_, error))
        return writer.LastError() == FfmpegError::Missing ? RenderStatus::FfmpegMissing : RenderStatus::OutputUnwritable;
    std::unique_ptr<ContactSheet> sheet;
    if (!req_.contactSheet.empty()) sheet = std::make_unique<ContactSheet>(req_.sheet, total_);
    // When only the last frame is wanted, the read back is left out of the loop and done once
    // after it.
    const bool everyFrame = !req_.video.empty() || !req_.framesDir.empty() || sheet;

    RenderStatus status = RenderStatus::Ok;
    Image result;
    // With total_ at -1 the loop runs until NextFrame reports the end of the clip.
    for (long frame = 0; total_ < 0 || frame < total_; ++frame) {
        if (Cancelled()) {
            status = Fail(RenderStatus::Interrupted, kInterrupted, error);
            break;
        }
        const bool first = frame == 0;
        if (!NextFrame(frame, &picture, &status, error)) {
            // An end at frame 0 means that the clip held no frames, which is an error; a later end
            // is a normal finish.
            if (status == RenderStatus::Ok && first)
                status = Fail(RenderStatus::InputUnreadable, "cannot read input " + req_.inputPath + ": no frames", error);
            break;  // end of the clip, or the error in status
        }
        // A still is uploaded on the first frame only and stays in the texture; moving inputs are
        // uploaded each time.
        if ((first || req_.input == InputKind::AnimatedSample || req_.input == InputKind::Clip) && !input.Upload(picture)) {
            status = Fail(RenderStatus::Failed, "cannot upload frame " + std::to_string(frame), error);
            break;
        }
        // Keyer and effect get the same time and bar phase. Both come from the frame number, not
        // from a running clock, so the speed of the render does not affect them.
        const HostClock clock = HostClockAt(frame, rate_, req_.bpm);
        const double seconds = clock.seconds;
        if (keyer) {
            keyer->SetTime(seconds);
            keyer->SetBeatInfo(req_.bpm, clock.barPhase);
            for (const ControlRamp& c : keyControls_) keyer->SetParameter(c.index, c.At(frame, total_));
        }
        instance.SetTime(seconds);
        instance.SetBeatInfo(req_.bpm, clock.barPhase);
        for (const ControlRamp& c : controls_) instance.SetParameter(c.index, c.At(frame, total_));
        std::string failed;
        if (!chain.Process(keyer, instance, input, target, &failed)) {
            status = Fail(RenderStatus::Failed, failed + " at frame " + std::to_string(frame), error);
            break;
        }
        ++rendered_;
        if (halfFloat) range.Add(target.ReadFloat());
        if (everyFrame) {
            result = target.ReadImage();
            if (!req_.video.empty() && !writer.Write(result, error)) {
                // A stop can also make the write fail, so a cancelled run is reported as such and
                // not as an unwritable output.
                status = Cancelled() ? Fail(RenderStatus::Interrupted, kInterrupted, error) : RenderStatus::OutputUnwritable;
                break;
            }
            if (!req_.framesDir.empty() && !WritePng(out_.frames.TempFramePath(frame), result, error)) {
                status = RenderStatus::OutputUnwritable;
                break;
            }
            if (sheet) sheet->Add(frame, seconds, result);
        }
        if (cb_.progress) cb_.progress(rendered_, total_);
    }
    // This and the Abort below are also reached when the input is no clip or no video was asked
    // for, so both must accept an object that was never opened.
    reader_.Close();
    // Catches a stop that came after the loop's last check, before the files are finished.
    if (status == RenderStatus::Ok && Cancelled()) status = Fail(RenderStatus::Interrupted, kInterrupted, error);
    if (status != RenderStatus::Ok) {
        writer.Abort();
        return status;
    }

    // The video has to be complete before it gets its final name, so the writer is finished here
    // and not left to its destructor.
    if (!req_.video.empty() && !writer.Finish(error)) return RenderStatus::OutputUnwritable;
    if (halfFloat) Log(range.Text());
    // Nothing was read back in the loop; the target still holds the last frame drawn.
    if (!everyFrame) result = target.ReadImage();
    if (!req_.lastFramePng.empty() && !WritePng(out_.lastFrame.TempPath(), result, error)) return RenderStatus::OutputUnwritable;
    if (sheet && !WritePng(out_.sheet.TempPath(), sheet->Compose(rendered_), error)) return RenderStatus::OutputUnwritable;
    // The last point where a cancel leaves the final names untouched; after it the renames are no
    // longer interrupted by the flag.
    if (Cancelled()) return Fail(RenderStatus::Interrupted, kInterrupted, error);

    // Everything is complete: move it under the final names.
    for (PendingFile* f : {&out_.lastFrame, &out_.video, &out_.sheet}) {
        // An output that was not asked for was never prepared and has no temporary name.
        if (f->TempPath().empty()) continue;
        if (!f->Commit(error)) return RenderStatus::OutputUnwritable;
        Log("wrote " + f->FinalPath());
    }
    if (!req_.framesDir.empty()) {
        // Goes by rendered_ and not total_, because a clip can end early or have no known length.
        if (!out_.frames.Commit(rendered_, error)) return RenderStatus::OutputUnwritable;
        Log("wrote " + std::to_string(rendered_) + " frames into " + req_.framesDir);
    }
    return RenderStatus::Ok;
}

}  // namespace

// Settles the size of samples and PNG files. A clip returns Ok with both sizes untouched, and the
// caller takes them from its own reader.
RenderStatus OpenPictureInput(InputKind kind, const std::string& path, int width, int height, Image* still,
                              int* inputWidth, int* inputHeight, std::string* error) {
    switch (kind) {
        case InputKind::AnimatedSample:
        case InputKind::StillSample:
            *inputWidth = width > 0 ? width : 640;
            *inputHeight = height > 0 ? height : 360;
            // Only the still sample is drawn now; NextFrame makes the animated one frame by frame.
            if (kind == InputKind::StillSample) *still = MakeSamplePicture(*inputWidth, *inputHeight);
            break;
        case InputKind::PngFile:
            if (!ReadPng(path, still, error)) {
                *error = "cannot read input " + path + ": " + *error;
                return RenderStatus::InputUnreadable;
            }
            *inputWidth = still->width;
            *inputHeight = still->height;
            break;
        case InputKind::Clip:
            break;
    }
    return RenderStatus::Ok;
}

HostClock HostClockAt(long frame, const FrameRate& rate, float bpm) { return HostClockAtSeconds(rate.Seconds(frame), bpm); }

RenderStatus RunRender(const RenderRequest& request, const RenderCallbacks& callbacks, std::string* error) {
    // NextFrame tells a read error from the end of a clip by whether *error is empty, so an old
    // message left here would turn a normal end into a failure.
    error->clear();
    Session session(request, callbacks);
    return session.Run(error);
}

}  // namespace qvmedia
