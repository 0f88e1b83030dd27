#include "tools/live/live_session.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

#include "host/gl_state_contract.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "host/png_io.h"
#include "tools/live/control_panel.h"
#include "tools/live/live_source.h"
#include "tools/live/live_view.h"
#include "tools/live/live_window.h"
#include "tools/live/panel_view.h"
#include "tools/render/pending_output.h"

namespace qvhost {
namespace {

using Clock = std::chrono::steady_clock;

// How long the loop waits for a camera's frame before it looks at the window again.
constexpr double kFrameWaitSeconds = 0.05;
// An input silent this long is said so on standard error.
constexpr double kQuietSeconds = 2.0;

double MsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The readout's figures move smoothly: each frame counts a fifth.
void Smooth(double* figure, double ms) { *figure = *figure > 0 ? 0.8 * *figure + 0.2 * ms : ms; }

// Where `s` saves the shown frame: the working directory, named by the time.
std::string SaveName() {
    const std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "qv-live-%Y%m%d-%H%M%S.png", std::localtime(&now));
    return name;
}

class Session {
public:
    Session(const LiveOptions& options, const LiveCallbacks& callbacks) : opt_(options), cb_(callbacks) {}
    RenderStatus Run(std::string* error);

private:
    void Log(const std::string& line) const {
        if (cb_.log) cb_.log(line);
    }
    bool Cancelled() const { return cb_.cancel && *cb_.cancel != 0; }
    RenderStatus PrepareOutputs(std::string* error);
    RenderStatus Drive(PluginHost& host, std::string* error);
    RenderStatus Loop(PluginInstance& instance, ControlPanel& panel, std::string* error);
    RenderStatus Finish(std::string* error);
    void DrawWindow(ControlPanel& panel);
    // The input ended or failed after `rendered` frames: the window says so; a scripted run
    // (--frames) ends with *error, an interactive one may try again.
    void InputStopped(long rendered, std::string* error);
    // The stopped input opened again (false with a message only when GL fails).
    bool TryInputAgain(Image* picture, InputTexture* input, std::string* error);

    const LiveOptions& opt_;
    const LiveCallbacks& cb_;
    LiveSource source_;
    LiveWindow window_;
    LiveView view_;
    HostFramebuffer target_;
    PendingFile snapshot_, screenshot_, record_;
    VideoCodec codec_ = VideoCodec::H264;
    FfmpegWriter writer_;
    std::vector<ControlRamp> ramps_;
    LiveReadout readout_;
    bool checker_ = true;
    std::vector<std::string> ownViolations_;
    Image screenshotImage_;
    bool retry_ = false;      // the panel's "try again" button, pressed
    std::string inputEnded_;  // a scripted run's input stopped before its frames: why
};

RenderStatus Session::PrepareOutputs(std::string* error) {
    if (!opt_.record.empty() && !ChooseVideoCodec(opt_.record, VideoCodec::Auto, false, &codec_, error))
        return RenderStatus::BadRequest;
    if ((!opt_.snapshot.empty() && !snapshot_.Prepare(opt_.snapshot, error)) ||
        (!opt_.screenshot.empty() && !screenshot_.Prepare(opt_.screenshot, error)) ||
        (!opt_.record.empty() && !record_.Prepare(opt_.record, error)))
        return RenderStatus::OutputUnwritable;
    return RenderStatus::Ok;
}

RenderStatus Session::Run(std::string* error) {
    RenderStatus status = source_.Open(opt_, cb_.cancel, error);
    if (status != RenderStatus::Ok) return status;
    status = PrepareOutputs(error);
    if (status != RenderStatus::Ok) return status;
    readout_.source = source_.Describe();
    readout_.width = opt_.width > 0 ? opt_.width : source_.Width();
    readout_.height = opt_.height > 0 ? opt_.height : source_.Height();
    checker_ = opt_.checker;
    Log("input " + readout_.source);

    if (!window_.Open(opt_.windowWidth, opt_.windowHeight, "qv-live", error)) return RenderStatus::Failed;
    if (!view_.Create(error)) return RenderStatus::Failed;
    PluginHost host;
    if (!host.Load(opt_.plugin, error)) return RenderStatus::Failed;
    Log("plug-in: " + opt_.plugin + " (ID \"" + host.Id() + "\", name \"" + host.Name() + "\")");
    status = Drive(host, error);
    host.Unload();
    if (status == RenderStatus::Ok && !host.Violations().empty())
        return (*error = "context-state contract violations (" + std::to_string(host.Violations().size()) + "):\n" +
                         host.ViolationReport(),
                RenderStatus::Failed);
    if (status == RenderStatus::Ok && !ownViolations_.empty())
        return (*error = "qv-live's own drawing left the context changed: " + ownViolations_.front(), RenderStatus::Failed);
    if (status == RenderStatus::Ok) Log("context-state contract: no violations");
    return status;
}

RenderStatus Session::Drive(PluginHost& host, std::string* error) {
    std::unique_ptr<PluginInstance> instance = host.Instantiate(readout_.width, readout_.height, error);
    if (!instance) return RenderStatus::Failed;
    instance->SetHostInfo("qv-live", "1.0");
    instance->SetSampleRate(48000);
    RenderStatus status = RenderStatus::Ok;
    const std::vector<ParameterInfo> infos = host.Parameters(instance->Id());
    if (!ApplyParamSettings(*instance, infos, opt_.params, opt_.frames > 0 ? opt_.frames : -1, "a live view", &ramps_,
                            error))
        status = RenderStatus::BadRequest;
    ControlPanel panel(*instance, infos);
    for (const ParamSetting& p : opt_.panelParams) {
        if (status == RenderStatus::Ok && !panel.SetByHand(p.name, p.from, error)) {
            *error = "--panel-param " + p.name + "=" + p.from + ": " + *error;
            status = RenderStatus::BadRequest;
        }
    }
    if (status == RenderStatus::Ok) status = Loop(*instance, panel, error);
    source_.Close();
    if (status == RenderStatus::Ok) status = Finish(error);
    else writer_.Abort();
    if (status == RenderStatus::Ok && !inputEnded_.empty()) {
        *error = inputEnded_;
        status = RenderStatus::InputUnreadable;
    }
    target_.Destroy();
    if (!instance->Deinstantiate() && status == RenderStatus::Ok)
        return (*error = "de-instantiate (code 19) failed", RenderStatus::Failed);
    return status;
}

void Session::DrawWindow(ControlPanel& panel) {
    int w = 0, h = 0;
    window_.FramebufferSize(&w, &h);
    const ViewRect area{0, 0, std::max(0, w - kPanelWidth), h};
    view_.Draw(target_.ColorTexture(), FitInside(area, target_.Width(), target_.Height()), w, h, checker_);
    const Clock::time_point start = Clock::now();
    window_.BeginPanel();
    DrawPanel(panel, readout_, &checker_, &retry_, static_cast<float>(w - kPanelWidth), static_cast<float>(h));
    const Clock::time_point built = Clock::now();
    window_.EndPanel();
    Smooth(&readout_.panelMs, MsBetween(start, built));
    Smooth(&readout_.panelDrawMs, MsBetween(built, Clock::now()));
    // The window's drawing shares the plug-in's context: it must hand it back as it found it.
    const std::vector<std::string> found = CheckContract(CaptureHostBindings(), "qv-live's window drawing");
    if (!found.empty()) {
        ownViolations_.insert(ownViolations_.end(), found.begin(), found.end());
        RestoreDefaultState(CaptureHostBindings());
    }
}

RenderStatus Session::Loop(PluginInstance& instance, ControlPanel& panel, std::string* error) {
    Image picture(source_.Width(), source_.Height(), Alpha::Straight, Origin::TopLeft);
    InputTexture input = InputTexture::Create(picture);
    target_ = HostFramebuffer::Create(readout_.width, readout_.height);
    if (!input.Valid() || !target_.Valid())
        return (*error = "cannot create the input texture or the host framebuffer", RenderStatus::Failed);
    const FrameRate rate = opt_.rateGiven ? opt_.rate : source_.Rate();
    writer_.SetStopFlag(cb_.cancel);
    if (!opt_.record.empty() && !writer_.Open(opt_.tools, record_.TempPath(), readout_.width, readout_.height, rate, codec_, error))
        return writer_.LastError() == FfmpegError::Missing ? RenderStatus::FfmpegMissing : RenderStatus::OutputUnwritable;

    long rendered = 0;
    double liveSeconds = 0;  // real time played, pauses left out
    bool paused = false;
    bool saidQuiet = false;  // the input's silence has been logged
    Clock::time_point last = Clock::now(), lastPicture = last;
    while (!window_.ShouldClose()) {
        if (Cancelled()) return (*error = "interrupted: no output written", RenderStatus::Interrupted);
        bool quit = false;
        // Paused or stopped, the window waits for input instead of drawing the same picture at full speed.
        for (LiveKey key : window_.Poll(paused || !readout_.stopped.empty() ? 0.05 : 0.0)) {
            switch (key) {
                case LiveKey::Quit: quit = true; break;
                case LiveKey::Pause: paused = !paused; break;
                case LiveKey::Fullscreen: window_.ToggleFullscreen(); break;
                case LiveKey::Reset: panel.ResetAll(); break;
                case LiveKey::Retry: retry_ = true; break;
                case LiveKey::Save: {
                    const std::string name = SaveName();
                    std::string why;
                    readout_.message = WritePng(name, target_.ReadImage(), &why) ? "saved " + name : "not saved: " + why;
                    Log(readout_.message);
                    break;
                }
            }
        }
        if (quit) break;
        if (retry_ && !readout_.stopped.empty() && !TryInputAgain(&picture, &input, error)) return RenderStatus::Failed;
        retry_ = false;
        const bool playing = !paused && readout_.stopped.empty();
        const bool needPicture = playing || rendered == 0;
        // A camera's frame is waited for only briefly: keys, the close button and Ctrl-C are
        // answered meanwhile.
        if (needPicture && !source_.Ready(kFrameWaitSeconds)) {
            readout_.waitingSeconds = MsBetween(lastPicture, Clock::now()) / 1000.0;
            if (readout_.waitingSeconds >= kQuietSeconds && !saidQuiet) {
                Log("no frame from the input for " + std::to_string(static_cast<int>(kQuietSeconds)) +
                    " s: waiting for it (q or Ctrl-C ends)");
                saidQuiet = true;
            }
            DrawWindow(panel);
            window_.Present();
            continue;
        }
        // Paused or stopped, the picture is made again only when a control moved.
        if (panel.TakeChanged() || needPicture) {
            const Clock::time_point start = Clock::now();
            // Made again while paused: at the time of the frame shown.
            const long frame = !playing && rendered > 0 ? rendered - 1 : rendered;
            const double seconds = opt_.rateGiven ? rate.Seconds(frame) : liveSeconds;
            if (needPicture) {
                const long sampleFrame = opt_.rateGiven ? rendered : static_cast<long>(std::floor(seconds * rate.Fps()));
                bool changed = false;
                const RenderStatus got = source_.Next(sampleFrame, &picture, &changed, error);
                if (got != RenderStatus::Ok) {
                    if (Cancelled()) return RenderStatus::Interrupted;
                    if (rendered == 0) return got;  // nothing played: the input is unreadable
                    InputStopped(rendered, error);
                    if (opt_.frames > 0) break;  // a scripted run ends here, its outputs kept
                    continue;
                }
                if (changed && !input.Upload(picture)) return (*error = "cannot upload an input frame", RenderStatus::Failed);
                lastPicture = Clock::now();
                readout_.waitingSeconds = 0;
                saidQuiet = false;
            }
            const HostClock clock = HostClockAtSeconds(seconds, opt_.bpm);
            instance.SetTime(clock.seconds);
            instance.SetBeatInfo(opt_.bpm, clock.barPhase);
            for (const ControlRamp& c : ramps_) {
                instance.SetParameter(c.index, c.At(frame, opt_.frames));
                panel.Follow(c.index, c.At(frame, opt_.frames));
            }
            if (!instance.ProcessFrame(input, target_))
                return (*error = "process frame (code 17) failed at frame " + std::to_string(frame), RenderStatus::Failed);
            glFinish();  // the plug-in's share includes its GPU work
            Smooth(&readout_.pluginMs, MsBetween(start, Clock::now()));
            if (playing) {
                if (!opt_.record.empty() && !writer_.Write(target_.ReadImage(), error))
                    return Cancelled() ? RenderStatus::Interrupted : RenderStatus::OutputUnwritable;
                ++rendered;
            }
        }
        readout_.frame = rendered;
        readout_.paused = paused;
        if (cb_.stageTimes) readout_.haveStages = cb_.stageTimes(&readout_.stages);
        DrawWindow(panel);
        window_.Present();
        const Clock::time_point now = Clock::now();
        const double ms = MsBetween(last, now);
        last = now;
        Smooth(&readout_.frameMs, ms);
        if (playing) liveSeconds += ms / 1000.0;
        if (opt_.frames > 0 && rendered >= opt_.frames) break;
    }
    if (!screenshot_.TempPath().empty()) {
        DrawWindow(panel);
        screenshotImage_ = window_.ReadWindow();
    }
    return RenderStatus::Ok;
}

void Session::InputStopped(long rendered, std::string* error) {
    readout_.stopped = *error + " (after " + std::to_string(rendered) + " frames)";
    Log("input stopped: " + readout_.stopped);
    if (opt_.frames > 0) inputEnded_ = *error + ": the run ends after " + std::to_string(rendered) + " of " +
                                       std::to_string(opt_.frames) + " frames, its outputs kept";
    else readout_.stopped += "; what was recorded is kept: c tries again, q ends";
    error->clear();
}

bool Session::TryInputAgain(Image* picture, InputTexture* input, std::string* error) {
    std::string why;
    if (source_.Reopen(&why) != RenderStatus::Ok) {
        readout_.message = "still stopped: " + why;
        Log(readout_.message);
        return true;
    }
    if (source_.Width() != picture->width || source_.Height() != picture->height) {
        *picture = Image(source_.Width(), source_.Height(), Alpha::Straight, Origin::TopLeft);
        *input = InputTexture::Create(*picture);
        if (!input->Valid()) return (*error = "cannot create the input texture", false);
    }
    readout_.source = source_.Describe();
    readout_.stopped.clear();
    readout_.message = "the input plays again";
    Log(readout_.message + ": " + readout_.source);
    return true;
}

RenderStatus Session::Finish(std::string* error) {
    if (!opt_.record.empty() && !writer_.Finish(error)) return RenderStatus::OutputUnwritable;
    if (!snapshot_.TempPath().empty() && !WritePng(snapshot_.TempPath(), target_.ReadImage(), error))
        return RenderStatus::OutputUnwritable;
    if (!screenshot_.TempPath().empty() && !WritePng(screenshot_.TempPath(), screenshotImage_, error))
        return RenderStatus::OutputUnwritable;
    if (Cancelled()) return (*error = "interrupted: no output written", RenderStatus::Interrupted);
    for (PendingFile* f : {&snapshot_, &screenshot_, &record_}) {
        if (f->TempPath().empty()) continue;
        if (!f->Commit(error)) return RenderStatus::OutputUnwritable;
        Log("wrote " + f->FinalPath());
    }
    return RenderStatus::Ok;
}

}  // namespace

RenderStatus RunLive(const LiveOptions& options, const LiveCallbacks& callbacks, std::string* error) {
    error->clear();
    Session session(options, callbacks);
    return session.Run(error);
}

}  // namespace qvhost
