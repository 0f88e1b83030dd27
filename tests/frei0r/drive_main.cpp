// qv-frei0r-drive: a frei0r host that drives the filter as MLT does, built for Linux and for
// Windows: scripts/test-windows.sh runs it under Wine on quor_vantor.dll and quor_alpha.dll and
// on Linux on quor_vantor.so and quor_alpha.so, and compares the frames of the two. Each filter
// has its table of cases (its own controls), picked by the name the filter reports. In every case a throwaway instance is
// made and updated at time 0 first (MLT does so to learn the filter), then the real one; before
// each frame every control is set by index (sliders as doubles, options as strings), then
// f0r_update gets the time in seconds. On the way, on both systems, it checks that
//   - a seek back starts afresh: the frame after it equals a fresh instance's at that time;
//   - two instances on two threads at once give the frames of the same runs on one thread;
//   - an instance made on a thread that has ended draws on another thread as before;
//   - the caller's own GL context (on Windows with its device context) is current again after
//     every call.
//   qv-frei0r-drive --filter PATH --out DIR        the cases; frames as DIR/<case>-<n>.pam
//   qv-frei0r-drive --filter PATH --no-context     f0r_construct must return null (exit 0)
//   qv-frei0r-drive compare DIR_A DIR_B TOLERANCE [NAME]  every case's frames, largest difference
//                                                  (NAME: the filter's, "Quor Vantor" unless given)
// Exit 1 on any failed check or difference over TOLERANCE, 2 on bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "testhost/animated_sample.h"
#include "testhost/pam_io.h"
#include "tests/threads/start_together.h"
#include "frei0r/frei0r_library.h"

#if defined(_WIN32)
#include "host/wgl_context.h"
#include "platform/windows_api.h"
#else
#include <EGL/egl.h>

#include "host/egl_context.h"
#endif

namespace {

constexpr int kWidth = 80, kHeight = 60;
constexpr double kFps = 25.0;

// A control by its frei0r index: a slider's double, or an option's element name.
struct Setting {
    int index;
    double number;
    const char* text;  // null for a slider
};

struct Case {
    const char* name;
    std::vector<Setting> settings;  // from the first frame on
    std::vector<double> times;      // seconds, one frame each
    int changeAt;                   // from this frame on `later` applies too (-1: never)
    std::vector<Setting> later;
};

// Frame times at 25 fps.
std::vector<double> Frames(std::initializer_list<int> numbers) {
    std::vector<double> times;
    for (int n : numbers) times.push_back(n / kFps);
    return times;
}

const std::vector<Case>& VantorCases() {
    static const std::vector<Case> cases = {
        {"defaults", {}, Frames({0, 1, 2, 3, 4, 5}), -1, {}},
        // Every history the effect keeps: the reveal, the lag, the body in 3D, the debris.
        {"person",
         {{18, 0, "Person"}, {7, 0, "Motion"}, {11, 1.0, nullptr}, {15, 0, "Sparks"}, {12, 1.0, nullptr},
          {17, 0.75, nullptr}, {0, 0, "Thermal"}},
         Frames({0, 1, 2, 3, 4, 5, 6, 7}), -1, {}},
        // The look changes while it runs, as keyframes in an editor change it.
        {"look",
         {{0, 0, "Night"}, {1, 0.5, nullptr}, {2, 0.8, nullptr}, {5, 1.0, nullptr}, {6, 0.7, nullptr},
          {21, 0, "50%"}},
         Frames({0, 1, 2, 3, 4, 5}), 3, {{0, 0, "Infra"}, {3, 0.0, nullptr}, {21, 0, "Full"}}},
        // A seek back to frame 1 after frame 4: the frame there must be a fresh instance's.
        {"seek", {{18, 0, "Person"}, {15, 0, "Gas Fire"}, {12, 1.0, nullptr}, {17, 1.0, nullptr}},
         Frames({0, 1, 2, 3, 4, 1, 2}), -1, {}},
    };
    return cases;
}

// Quor Alpha's, in the same roles (Drive relies on the order: defaults, two runs with histories,
// the seek). Its controls: 0 Output, 1 Threshold, 2 Softness, 3 Grow, 4 Steadiness, 5 Framing,
// 6 Invert.
const std::vector<Case>& AlphaCases() {
    static const std::vector<Case> cases = {
        {"alpha-defaults", {}, Frames({0, 1, 2, 3, 4, 5}), -1, {}},
        // The key smoothed over time and grown, as a matte.
        {"alpha-matte", {{0, 0, "Matte"}, {3, 0.7, nullptr}, {4, 1.0, nullptr}, {2, 0.6, nullptr}},
         Frames({0, 1, 2, 3, 4, 5, 6, 7}), -1, {}},
        // The controls change while it runs, as keyframes in an editor change them.
        {"alpha-look", {{0, 0, "Check"}, {1, 0.3, nullptr}}, Frames({0, 1, 2, 3, 4, 5}), 3,
         {{0, 0, "Cut Out"}, {6, 1.0, nullptr}, {5, 0, "Whole Picture"}}},
        // A seek back to frame 1 after frame 4; a low threshold and a wide edge, so that the
        // smoothed key shows its history on the sample.
        {"alpha-seek", {{0, 0, "Check"}, {1, 0.1, nullptr}, {2, 1.0, nullptr}, {4, 1.0, nullptr}},
         Frames({0, 1, 2, 3, 4, 1, 2}), -1, {}},
    };
    return cases;
}

// The table of the filter being driven or compared.
const std::vector<Case>* gCases = &VantorCases();

const std::vector<Case>& Cases() { return *gCases; }

bool PickCases(const std::string& filterName) {
    if (filterName == "Quor Vantor") gCases = &VantorCases();
    else if (filterName == "Quor Alpha") gCases = &AlphaCases();
    else return false;
    return true;
}

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok) ++failures;
}

// The program's own GL context, current on the main thread while the filter is called there,
// as an editor's preview has one: the filter must leave it current.
class CallerGl {
public:
    bool Make(std::string* error) {
#if defined(_WIN32)
        return gl_.Create(error) && gl_.MakeCurrent(error);
#else
        id_ = gl_.CreateAndMakeCurrent(error);
        return id_ >= 0;
#endif
    }
    bool StillCurrent() const {
#if defined(_WIN32)
        return wglGetCurrentContext() == gl_.Handle() && wglGetCurrentDC() == gl_.Dc();
#else
        return eglGetCurrentContext() == gl_.NativeContext(id_);
#endif
    }

private:
#if defined(_WIN32)
    qvhost::WglContext gl_;
#else
    qvhost::HeadlessGL gl_;
    qvhost::HeadlessGL::ContextId id_ = -1;
#endif
};

using Frame = std::vector<uint8_t>;

class Driver {
public:
    Driver(const qvfrei0r::Frei0rApi& api, const CallerGl* caller) : api_(api), caller_(caller) {}

    // Checks after every call that the caller's context is still current (when there is one).
    void After(const char* call) {
        if (caller_ != nullptr && !caller_->StillCurrent() && !callerLost_) {
            callerLost_ = true;
            Check(false, std::string("the caller's GL context is current after ") + call);
        }
    }
    bool CallerKept() const { return !callerLost_; }

    f0r_instance_t Construct() {
        f0r_instance_t instance = api_.construct(kWidth, kHeight);
        After("f0r_construct");
        return instance;
    }
    void Destruct(f0r_instance_t instance) {
        api_.destruct(instance);
        After("f0r_destruct");
    }

    // Every control by index, as MLT sets them before each frame: the case's value where it has
    // one, else the value the instance reported when it was made.
    void SetAll(f0r_instance_t instance, const Case& c, int frame, const std::vector<double>& numbers,
                const std::vector<std::string>& texts) {
        for (size_t i = 0; i < numbers.size(); ++i) {
            double number = numbers[i];
            std::string text = texts[i];
            auto apply = [&](const std::vector<Setting>& settings) {
                for (const Setting& s : settings) {
                    if (s.index != static_cast<int>(i)) continue;
                    number = s.number;
                    if (s.text) text = s.text;
                }
            };
            apply(c.settings);
            if (c.changeAt >= 0 && frame >= c.changeAt) apply(c.later);
            if (isString_[i]) {
                const char* value = text.c_str();
                api_.set(instance, &value, static_cast<int>(i));
            } else {
                api_.set(instance, &number, static_cast<int>(i));
            }
            After("f0r_set_param_value");
        }
    }

    // What the instance holds now, per control.
    void Read(f0r_instance_t instance, std::vector<double>* numbers, std::vector<std::string>* texts) {
        for (size_t i = 0; i < isString_.size(); ++i) {
            double number = 0;
            const char* text = nullptr;
            if (isString_[i]) api_.get(instance, &text, static_cast<int>(i));
            else api_.get(instance, &number, static_cast<int>(i));
            numbers->push_back(number);
            texts->push_back(text ? text : "");
        }
    }

    bool Learn() {
        f0r_plugin_info_t info{};
        api_.pluginInfo(&info);
        if (info.num_params <= 0) return false;
        for (int i = 0; i < info.num_params; ++i) {
            f0r_param_info_t p{};
            api_.paramInfo(&p, i);
            isString_.push_back(p.type == F0R_PARAM_STRING);
        }
        return true;
    }

    // The frame of `time` in seconds: the sample performer at that frame number.
    Frame Update(f0r_instance_t instance, double time) {
        const qvhost::Image in =
            qvtesthost::MakeAnimatedSample(kWidth, kHeight, static_cast<int>(std::lround(time * kFps)), kFps);
        Frame out(in.rgba.size());
        api_.update(instance, time, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                    reinterpret_cast<uint32_t*>(out.data()));
        After("f0r_update");
        return out;
    }

    // MLT's throwaway instance: made, every control set, one frame at time 0, gone.
    bool Throwaway(const Case& c) {
        f0r_instance_t instance = Construct();
        if (instance == nullptr) return false;
        std::vector<double> numbers;
        std::vector<std::string> texts;
        Read(instance, &numbers, &texts);
        SetAll(instance, c, 0, numbers, texts);
        Update(instance, 0.0);
        Destruct(instance);
        return true;
    }

    // Frames [from, times.size()) of case `c` on `instance`, controls set before each.
    std::vector<Frame> Run(f0r_instance_t instance, const Case& c, size_t from = 0) {
        std::vector<double> numbers;
        std::vector<std::string> texts;
        Read(instance, &numbers, &texts);
        std::vector<Frame> frames;
        for (size_t n = from; n < c.times.size(); ++n) {
            SetAll(instance, c, static_cast<int>(n), numbers, texts);
            frames.push_back(Update(instance, c.times[n]));
        }
        return frames;
    }

    // The whole case as MLT plays it; empty when an instance cannot be made.
    std::vector<Frame> Play(const Case& c) {
        if (!Throwaway(c)) return {};
        f0r_instance_t instance = Construct();
        if (instance == nullptr) return {};
        std::vector<Frame> frames = Run(instance, c);
        Destruct(instance);
        return frames;
    }

private:
    const qvfrei0r::Frei0rApi& api_;
    const CallerGl* caller_;
    std::vector<bool> isString_;
    bool callerLost_ = false;
};

std::string FramePath(const std::string& dir, const Case& c, size_t n) {
    return dir + "/" + c.name + "-" + std::to_string(n) + ".pam";
}

bool Save(const std::string& dir, const Case& c, const std::vector<Frame>& frames) {
    for (size_t n = 0; n < frames.size(); ++n) {
        qvhost::Image image(kWidth, kHeight, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
        image.rgba = frames[n];
        std::string error;
        if (!qvtesthost::WritePam(FramePath(dir, c, n), image, &error)) {
            std::fprintf(stderr, "qv-frei0r-drive: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

int Drive(const qvfrei0r::Frei0rApi& api, const std::string& out) {
    CallerGl caller;
    std::string error;
    if (!caller.Make(&error)) {
        std::fprintf(stderr, "qv-frei0r-drive: no GL context of its own: %s\n", error.c_str());
        return 1;
    }
    Driver driver(api, &caller);
    if (!driver.Learn()) {
        std::fprintf(stderr, "qv-frei0r-drive: the filter lists no controls\n");
        return 1;
    }

    // Every case as MLT plays it, on this thread, with the caller's context current.
    std::vector<std::vector<Frame>> played;
    for (const Case& c : Cases()) {
        played.push_back(driver.Play(c));
        const bool complete = played.back().size() == c.times.size();
        Check(complete, std::string(c.name) + ": " + std::to_string(played.back().size()) + " of " +
                            std::to_string(c.times.size()) + " frames");
        if (complete && !Save(out, c, played.back())) return 1;
    }
    Check(driver.CallerKept(), "the caller's GL context stays current through every call");

    // The seek: frame 5 (time 1/25 s after 4/25 s) against a fresh instance's first frame there.
    const Case& seek = Cases()[3];
    {
        f0r_instance_t fresh = driver.Construct();
        const std::vector<Frame> frames = fresh ? driver.Run(fresh, seek, 5) : std::vector<Frame>{};
        if (fresh) driver.Destruct(fresh);
        Check(frames.size() == 2 && played[3].size() == 7 && frames[0] == played[3][5] && frames[1] == played[3][6],
              "seek: the frames after a seek back are a fresh instance's");
        Check(played[3].size() == 7 && played[3][5] != played[3][1],
              "seek: the history before the seek shows (frame 1 in order differs from after the seek)");
    }

    // Two instances on two threads at once, no caller context there: the frames of one thread.
    {
        std::vector<Frame> together[2];
        const Case* twoCases[2] = {&Cases()[1], &Cases()[2]};
        const std::vector<Frame>* alone[2] = {&played[1], &played[2]};
        qvthreads::RunTwoTogether([&](int s) {
            Driver own(api, nullptr);
            own.Learn();
            together[s] = own.Play(*twoCases[s]);
        });
        for (int s = 0; s < 2; ++s)
            Check(!together[s].empty() && together[s] == *alone[s],
                  std::string("two threads: ") + twoCases[s]->name + " as on one thread");
    }

    // An instance made on a thread that has ended, drawn here, destroyed on a third thread.
    {
        f0r_instance_t instance = nullptr;
        std::thread maker([&] {
            Driver own(api, nullptr);
            own.Learn();
            instance = own.Construct();
        });
        maker.join();
        std::vector<Frame> frames;
        if (instance != nullptr) frames = driver.Run(instance, Cases()[0]);
        std::thread([&] {
            if (instance != nullptr) api.destruct(instance);
        }).join();
        Check(!frames.empty() && frames == played[0], "made on a thread that has ended: draws on another as before");
    }
    Check(driver.CallerKept(), "the caller's GL context stays current after the thread cases");
    return failures == 0 ? 0 : 1;
}

int Compare(const std::string& a, const std::string& b, int tolerance) {
    bool ok = true;
    for (const Case& c : Cases()) {
        int largest = 0;
        long over = 0, differing = 0;
        bool complete = true;
        for (size_t n = 0; n < c.times.size(); ++n) {
            qvhost::Image x, y;
            std::string error;
            if (!qvtesthost::ReadPam(FramePath(a, c, n), &x, &error) || !qvtesthost::ReadPam(FramePath(b, c, n), &y, &error) ||
                x.rgba.size() != y.rgba.size()) {
                std::printf("%s frame %zu: %s\n", c.name, n, error.empty() ? "sizes differ" : error.c_str());
                complete = false;
                continue;
            }
            for (size_t i = 0; i < x.rgba.size(); ++i) {
                const int d = std::abs(int(x.rgba[i]) - int(y.rgba[i]));
                largest = std::max(largest, d);
                differing += d > 0;
                over += d > tolerance;
            }
        }
        std::printf("%s %s: %zu frames, largest difference %d, %ld values differ, %ld over %d\n",
                    complete && largest <= tolerance ? "ok  " : "FAIL", c.name, c.times.size(), largest, differing,
                    over, tolerance);
        ok &= complete && largest <= tolerance;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 1024);
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "compare") {
        if (!PickCases(argc == 6 ? argv[5] : "Quor Vantor")) {
            std::fprintf(stderr, "qv-frei0r-drive: no cases for a filter named \"%s\"\n", argv[5]);
            return 2;
        }
        return Compare(argv[2], argv[3], std::atoi(argv[4]));
    }
    std::string filter, out;
    bool noContext = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--filter" && i + 1 < argc) filter = argv[++i];
        else if (arg == "--out" && i + 1 < argc) out = argv[++i];
        else if (arg == "--no-context") noContext = true;
        else filter.clear(), i = argc;
    }
    if (filter.empty() || (out.empty() && !noContext)) {
        std::fprintf(stderr,
                     "usage: qv-frei0r-drive --filter PATH --out DIR\n"
                     "       qv-frei0r-drive --filter PATH --no-context\n"
                     "       qv-frei0r-drive compare DIR_A DIR_B TOLERANCE [NAME]\n");
        return 2;
    }
    std::string error;
    const qvfrei0r::Frei0rApi api = qvfrei0r::LoadFrei0r(filter, &error);
    if (!api.ready) {
        std::fprintf(stderr, "qv-frei0r-drive: %s\n", error.c_str());
        return 1;
    }
    if (noContext) {
        f0r_instance_t instance = api.construct(kWidth, kHeight);
        Check(instance == nullptr, "f0r_construct without an OpenGL 4.1 context returns null");
        if (instance != nullptr) api.destruct(instance);
        return failures == 0 ? 0 : 1;
    }
    f0r_plugin_info_t info{};
    api.pluginInfo(&info);
    if (!PickCases(info.name != nullptr ? info.name : "")) {
        std::fprintf(stderr, "qv-frei0r-drive: no cases for a filter named \"%s\"\n", info.name ? info.name : "");
        return 1;
    }
    const int result = Drive(api, out);
    std::printf("%s\n", result == 0 ? "passed" : "FAILED");
    return result;
}
