#include "tools/live/live_session.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include "testhost/gl_state_contract.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "testhost/png_io.h"
#include "tools/live/control_panel.h"
#include "tools/live/display_loss.h"
#include "tools/live/live_source.h"
#include "tools/live/live_view.h"
#include "tools/live/live_window.h"
#include "tools/live/panel_view.h"
#include "media/layer_chain.h"
#include "media/pending_output.h"
#include "media/take_name.h"

namespace qvlive {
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
    // The last words go before the members they use (the window, closed last, may still find
    // the display gone).
    ~Session() {
        WatchDisplayLoss(nullptr, ExitCode(RenderStatus::Failed));
        if (!recording_) DropUnusedTake();  // a run that ended before its recorder started
    }
    RenderStatus Run(std::string* error);

private:
    void Log(const std::string& line) const {
        if (cb_.log) cb_.log(line);
    }
    bool Cancelled() const { return cb_.cancel && *cb_.cancel != 0; }
    RenderStatus PrepareOutputs(std::string* error);
    // Removes the take's file when nothing was recorded into it and it is this run's own (or,
    // with --overwrite, once the recorder had opened it: the earlier file is gone then anyway).
    void DropUnusedTake(bool recorderOpened = false);
    RenderStatus Drive(PluginHost& host, PluginHost* keyHost, std::string* error);
    RenderStatus Loop(PluginInstance* keyer, PluginInstance& instance, std::string* error);
    // The k key before frame `frame`: the keyer's list with a "Check" entry switched to it and back.
    void ToggleCheckView(long frame);
    // However the run ended (`status`, with *error): the snapshot and screenshot of the last
    // frame made and the recording so far, finished. Touches neither X nor GL, so that it can
    // run when the display is gone. Returns the run's status.
    RenderStatus Finish(RenderStatus status, std::string* error);
    // The X display was lost: the input stopped and the outputs finished (no X, no GL).
    void LastWords();
    void DrawWindow();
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
    bool takeClaimed_ = false;  // the take's file was made by this run (not an earlier one replaced)
    bool recording_ = false;  // the recorder runs
    long recorded_ = 0;       // frames written to it
    bool ran_ = false;  // the window loop started
    bool finished_ = false;
    // Copies of the last output and the last window drawn, kept when a snapshot, a recording or
    // a screenshot is asked for: the outputs are finished from them, even without a display.
    Image lastOutput_, lastWindow_;
    std::vector<ControlRamp> ramps_, keyRamps_;
    // The panel's sections, the keyer's (when there is one) first; they live in Drive.
    std::vector<PanelSection> sections_;
    ControlPanel* keyPanel_ = nullptr;
    LayerChain chain_;
    LiveReadout readout_;
    bool checker_ = true;
    std::vector<std::string> ownViolations_;
    bool retry_ = false;      // the panel's "try again" button, pressed
    std::string inputEnded_;  // a scripted run's input stopped before its frames: why
};

RenderStatus Session::PrepareOutputs(std::string* error) {
    if (!opt_.record.empty() && !ChooseVideoCodec(opt_.record, VideoCodec::Auto, false, &codec_, error))
        return RenderStatus::BadRequest;
    if ((!opt_.snapshot.empty() && !snapshot_.Prepare(opt_.snapshot, error)) ||
        (!opt_.screenshot.empty() && !screenshot_.Prepare(opt_.screenshot, error)))
        return RenderStatus::OutputUnwritable;
    if (opt_.record.empty()) return RenderStatus::Ok;
    // A take is never lost to the next one: unless told to replace it, an earlier file keeps
    // its name and this take gets a numbered one of its own.
    std::string take = opt_.record;
    if (!opt_.overwriteTake) {
        take = ClaimNewFile(opt_.record, error);
        if (take.empty()) return RenderStatus::OutputUnwritable;
        takeClaimed_ = true;
        if (take != opt_.record) Log(opt_.record + " exists and is kept: this take is recorded as " + take);
    }
    if (!record_.Prepare(take, error, PendingFile::Placement::InPlace)) {
        DropUnusedTake();
        return RenderStatus::OutputUnwritable;
    }
    return RenderStatus::Ok;
}

void Session::DropUnusedTake(bool recorderOpened) {
    if (recorded_ > 0 || !(takeClaimed_ || (recorderOpened && opt_.overwriteTake))) return;
    const std::string name = record_.FinalPath().empty() ? opt_.record : record_.FinalPath();
    std::remove(name.c_str());
    takeClaimed_ = false;
}

RenderStatus Session::Run(std::string* error) {
    if (opt_.key && !std::filesystem::exists(opt_.keyPlugin))
        return (*error = "no keyer at " + opt_.keyPlugin +
                         ": build Quor Alpha (the QuorAlpha target) or name one with --key-plugin PATH",
                RenderStatus::Failed);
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
    WatchDisplayLoss([this] { LastWords(); }, ExitCode(RenderStatus::Failed));
    if (!view_.Create(error)) return RenderStatus::Failed;
    const bool keyed = opt_.key;
    PluginHost keyHost;
    if (keyed) {
        if (!keyHost.Load(opt_.keyPlugin, error)) return (*error = "keyer " + opt_.keyPlugin + ": " + *error, RenderStatus::Failed);
        Log("keyer: " + opt_.keyPlugin + " (ID \"" + keyHost.Id() + "\", name \"" + keyHost.Name() + "\")");
    }
    PluginHost host;
    if (!host.Load(opt_.plugin, error)) return RenderStatus::Failed;
    Log("plug-in: " + opt_.plugin + " (ID \"" + host.Id() + "\", name \"" + host.Name() + "\")");
    status = Drive(host, keyed ? &keyHost : nullptr, error);
    host.Unload();
    keyHost.Unload();
    const size_t violations = host.Violations().size() + keyHost.Violations().size();
    if (status == RenderStatus::Ok && violations > 0)
        return (*error = "context-state contract violations (" + std::to_string(violations) + "):\n" +
                         keyHost.ViolationReport() + host.ViolationReport(),
                RenderStatus::Failed);
    if (status == RenderStatus::Ok && !ownViolations_.empty())
        return (*error = "qv-live's own drawing left the context changed: " + ownViolations_.front(), RenderStatus::Failed);
    if (status == RenderStatus::Ok) Log("context-state contract: no violations");
    return status;
}

RenderStatus Session::Drive(PluginHost& host, PluginHost* keyHost, std::string* error) {
    // The keyer first, as a host makes the instances of a layer's effects in their order.
    std::unique_ptr<PluginInstance> keyer;
    if (keyHost) {
        keyer = keyHost->Instantiate(readout_.width, readout_.height, error);
        if (!keyer) return (*error = "keyer: " + *error, RenderStatus::Failed);
        keyer->SetHostInfo("qv-live", "1.0");
        keyer->SetSampleRate(48000);
    }
    std::unique_ptr<PluginInstance> instance = host.Instantiate(readout_.width, readout_.height, error);
    if (!instance) {
        if (keyer) keyer->Deinstantiate();
        return RenderStatus::Failed;
    }
    instance->SetHostInfo("qv-live", "1.0");
    instance->SetSampleRate(48000);
    RenderStatus status = RenderStatus::Ok;
    const long total = opt_.frames > 0 ? opt_.frames : -1;
    std::vector<ParameterInfo> keyInfos;
    if (keyer) {
        keyInfos = keyHost->Parameters(keyer->Id());
        if (!ApplyParamSettings(*keyer, keyInfos, opt_.keyParams, total, "a live view", &keyRamps_, error, "--key-param"))
            status = RenderStatus::BadRequest;
    }
    const std::vector<ParameterInfo> infos = host.Parameters(instance->Id());
    if (status == RenderStatus::Ok && !ApplyParamSettings(*instance, infos, opt_.params, total, "a live view", &ramps_, error))
        status = RenderStatus::BadRequest;
    std::unique_ptr<ControlPanel> keyPanel;
    if (keyer) {
        keyPanel = std::make_unique<ControlPanel>(*keyer, keyInfos);
        keyPanel_ = keyPanel.get();
        sections_.push_back({keyHost->Name(), keyPanel.get()});
    }
    ControlPanel panel(*instance, infos);
    sections_.push_back({host.Name(), &panel});
    for (const PanelSection& section : sections_) {
        std::string names;
        for (const Control& c : section.panel->Controls()) names += (names.empty() ? "" : ", ") + c.Label();
        Log("panel: " + section.title + ": " + names);
    }
    for (const ParamSetting& p : opt_.panelParams) {
        if (status == RenderStatus::Ok && !panel.SetByHand(p.name, p.from, error)) {
            *error = "--panel-param " + p.name + "=" + p.from + ": " + *error;
            status = RenderStatus::BadRequest;
        }
    }
    if (status == RenderStatus::Ok) status = Loop(keyer.get(), *instance, error);
    source_.Close();
    status = Finish(status, error);
    if (status == RenderStatus::Ok && !inputEnded_.empty()) {
        *error = inputEnded_;
        status = RenderStatus::InputUnreadable;
    }
    target_.Destroy();
    chain_.Destroy();
    sections_.clear();
    keyPanel_ = nullptr;
    if (!instance->Deinstantiate() && status == RenderStatus::Ok)
        return (*error = "de-instantiate (code 19) failed", RenderStatus::Failed);
    if (keyer && !keyer->Deinstantiate() && status == RenderStatus::Ok)
        return (*error = "the keyer's de-instantiate (code 19) failed", RenderStatus::Failed);
    return status;
}

void Session::ToggleCheckView(long frame) {
    if (!keyPanel_) {
        readout_.message = "k: no keyer on this layer (--key)";
        return;
    }
    bool on = false;
    std::string list;
    if (!keyPanel_->ToggleEntry("Check", &on, &list)) readout_.message = "k: the keyer has no Check view";
    else readout_.message = std::string("keyer's check view ") + (on ? "on" : "off") + " (" + list + ")";
    Log(readout_.message + " from frame " + std::to_string(frame));
}

void Session::DrawWindow() {
    int w = 0, h = 0;
    window_.FramebufferSize(&w, &h);
    const ViewRect area{0, 0, std::max(0, w - kPanelWidth), h};
    view_.Draw(target_.ColorTexture(), FitInside(area, target_.Width(), target_.Height()), w, h, checker_);
    const Clock::time_point start = Clock::now();
    window_.BeginPanel();
    DrawPanel(sections_, readout_, &checker_, &retry_, keyPanel_ != nullptr, static_cast<float>(w - kPanelWidth),
              static_cast<float>(h));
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
    if (!screenshot_.TempPath().empty()) lastWindow_ = window_.ReadWindow();
}

RenderStatus Session::Loop(PluginInstance* keyer, PluginInstance& instance, std::string* error) {
    Image picture(source_.Width(), source_.Height(), Alpha::Straight, Origin::TopLeft);
    InputTexture input = InputTexture::Create(picture);
    target_ = HostFramebuffer::Create(readout_.width, readout_.height);
    if (!input.Valid() || !target_.Valid())
        return (*error = "cannot create the input texture or the host framebuffer", RenderStatus::Failed);
    if (!chain_.Create(readout_.width, readout_.height, 0, keyer != nullptr, opt_.overInput, error))
        return RenderStatus::Failed;
    const FrameRate rate = opt_.rateGiven ? opt_.rate : source_.Rate();
    // No stop flag on the recorder: a frame begun is written whole, and the take finished.
    writer_.SetCrashSafe(true);
    if (!opt_.record.empty()) {
        if (!writer_.Open(opt_.tools, record_.TempPath(), readout_.width, readout_.height, rate, codec_, error))
            return writer_.LastError() == FfmpegError::Missing ? RenderStatus::FfmpegMissing : RenderStatus::OutputUnwritable;
        recording_ = true;
        Log("recording " + record_.FinalPath() + " (playable up to about its last second at any moment)");
    }
    const bool keepOutput = !opt_.snapshot.empty() || recording_;
    ran_ = true;

    long rendered = 0;
    double liveSeconds = 0;  // real time played, pauses left out
    bool paused = false;
    bool saidQuiet = false;  // the input's silence has been logged
    Clock::time_point last = Clock::now(), lastPicture = last;
    while (!window_.ShouldClose()) {
        if (Cancelled()) break;
        bool quit = false;
        // Paused or stopped, the window waits for input instead of drawing the same picture at full speed.
        for (LiveKey key : window_.Poll(paused || !readout_.stopped.empty() ? 0.05 : 0.0)) {
            switch (key) {
                case LiveKey::Quit: quit = true; break;
                case LiveKey::Pause: paused = !paused; break;
                case LiveKey::Fullscreen: window_.ToggleFullscreen(); break;
                case LiveKey::Reset:
                    for (const PanelSection& section : sections_) section.panel->ResetAll();
                    break;
                case LiveKey::CheckView: ToggleCheckView(rendered); break;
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
            DrawWindow();
            window_.Present();
            continue;
        }
        // Paused or stopped, the picture is made again only when a control moved.
        bool moved = false;  // every panel's change taken, none left for the next frame
        for (const PanelSection& section : sections_) moved = section.panel->TakeChanged() || moved;
        if (moved || needPicture) {
            const Clock::time_point start = Clock::now();
            // Made again while paused: at the time of the frame shown.
            const long frame = !playing && rendered > 0 ? rendered - 1 : rendered;
            const double seconds = opt_.rateGiven ? rate.Seconds(frame) : liveSeconds;
            if (needPicture) {
                const long sampleFrame = opt_.rateGiven ? rendered : static_cast<long>(std::floor(seconds * rate.Fps()));
                bool changed = false;
                const RenderStatus got = source_.Next(sampleFrame, &picture, &changed, error);
                if (got != RenderStatus::Ok) {
                    if (Cancelled()) break;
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
            if (keyer) {
                keyer->SetTime(clock.seconds);
                keyer->SetBeatInfo(opt_.bpm, clock.barPhase);
                for (const ControlRamp& c : keyRamps_) {
                    keyer->SetParameter(c.index, c.At(frame, opt_.frames));
                    keyPanel_->Follow(c.index, c.At(frame, opt_.frames));
                }
            }
            instance.SetTime(clock.seconds);
            instance.SetBeatInfo(opt_.bpm, clock.barPhase);
            for (const ControlRamp& c : ramps_) {
                instance.SetParameter(c.index, c.At(frame, opt_.frames));
                sections_.back().panel->Follow(c.index, c.At(frame, opt_.frames));
            }
            std::string failed;
            if (!chain_.Process(keyer, instance, input, target_, &failed))
                return (*error = failed + " at frame " + std::to_string(frame), RenderStatus::Failed);
            glFinish();  // the plug-in's share includes its GPU work
            Smooth(&readout_.pluginMs, MsBetween(start, Clock::now()));
            if (keepOutput) lastOutput_ = target_.ReadImage();
            if (playing) {
                if (recording_) {
                    if (!writer_.Write(lastOutput_, error)) {
                        recording_ = false;  // the recorder has gone: what it wrote stays
                        return RenderStatus::OutputUnwritable;
                    }
                    ++recorded_;
                }
                ++rendered;
            }
        }
        readout_.frame = rendered;
        readout_.paused = paused;
        if (cb_.stageTimes) readout_.haveStages = cb_.stageTimes(&readout_.stages);
        DrawWindow();
        window_.Present();
        const Clock::time_point now = Clock::now();
        const double ms = MsBetween(last, now);
        last = now;
        Smooth(&readout_.frameMs, ms);
        if (playing) liveSeconds += ms / 1000.0;
        if (opt_.frames > 0 && rendered >= opt_.frames) break;
    }
    // The screenshot shows the readout as the run ends.
    if (!screenshot_.TempPath().empty()) DrawWindow();
    if (Cancelled()) return (*error = "interrupted", RenderStatus::Interrupted);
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

RenderStatus Session::Finish(RenderStatus status, std::string* error) {
    if (finished_) return status;
    finished_ = true;
    std::string failed;  // the first output that could not be written
    std::vector<std::string> kept;
    // The pictures first: they are quick, and a second Ctrl-C, which ends the run at once,
    // comes while the recorder finishes.
    for (auto [file, image] : {std::pair{&snapshot_, &lastOutput_}, std::pair{&screenshot_, &lastWindow_}}) {
        if (file->TempPath().empty() || image->rgba.empty()) continue;  // no frame was made
        std::string why;
        if (WritePng(file->TempPath(), *image, &why) && file->Commit(&why)) kept.push_back(file->FinalPath());
        else if (failed.empty()) failed = why;
    }
    if (recording_) {
        recording_ = false;
        const std::string name = record_.FinalPath();
        if (recorded_ == 0) {  // nothing to keep
            writer_.Abort();
            DropUnusedTake(true);
        } else {
            const std::string frames = " (" + std::to_string(recorded_) + " frames)";
            Log("finishing the recording " + name + frames);
            std::string why;
            if (writer_.Finish(&why)) kept.push_back(name + frames);
            else if (failed.empty()) failed = why;
        }
    } else {
        DropUnusedTake();  // claimed, but the recorder never started or wrote nothing
    }
    std::string list;
    for (const std::string& k : kept) list += (list.empty() ? "" : ", ") + k;
    if (status == RenderStatus::Ok) {
        for (const std::string& k : kept) Log("wrote " + k);
        if (!failed.empty()) return (*error = failed, RenderStatus::OutputUnwritable);
        return RenderStatus::Ok;
    }
    if (!ran_) return status;  // ended before it played: nothing was asked to be kept yet
    *error += list.empty() ? "; nothing was made to keep" : "; kept " + list;
    if (!failed.empty()) *error += "; not written: " + failed;
    return status;
}

void Session::LastWords() {
    source_.Close();
    std::string error = "the display was lost";
    Finish(RenderStatus::Failed, &error);
    Log("qv-live: " + error);
}

}  // namespace

RenderStatus RunLive(const LiveOptions& options, const LiveCallbacks& callbacks, std::string* error) {
    error->clear();
    Session session(options, callbacks);
    return session.Run(error);
}

}  // namespace qvlive
