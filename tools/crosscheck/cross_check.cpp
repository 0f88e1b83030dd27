/*
 * Turns the answers and frames of a plug-in into results that two builds can compare. One part
 * gathers the answers to fixed queries as text, the other drives an instance through a short fixed
 * run and hands back its last frame, and a pixel comparison judges two such frames. Both runs make
 * their own instance from the caller's host and de-instantiate it before they report success. The
 * demo clock has to be set before the first frame, since it reaches the plug-in through the
 * process environment.
 */
#include "tools/crosscheck/cross_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "testhost/gl_census.h"
#include "host/gl_textures.h"
#include "testhost/sample_picture.h"

namespace qvcrosscheck {

using namespace qvtesthost;

namespace {

std::string Format(const char* format, double a, double b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// A null pointer gives the bare word null, so it stays distinct from an empty text, which gives a
// pair of quotes.
std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

}  // namespace

const std::vector<CrossCheckCase>& CrossCheckCases() {
    static const std::vector<CrossCheckCase> cases = {
        {"default", {}},
        {"palette-thermal", {{"Palette", "Thermal"}}},
        {"studio3d-on", {{"Studio_3D", "1"}}},
        {"render-scale-50", {{"Render_Scale", "50%"}}},
    };
    return cases;
}

void UseDemoClock() {
#if defined(_WIN32)
    _putenv("FX_DEMO_CLOCK=1");
#else
    setenv("FX_DEMO_CLOCK", "1", 1);
#endif
}

bool IdentityReport(PluginHost& host, std::string* report, std::string* error) {
    std::string r;
    const PluginInfoStruct* info = host.Info();
    const PluginExtendedInfoStruct* extended = host.ExtendedInfo();
    if (info == nullptr || extended == nullptr) {
        if (error) *error = "no info record (code 0) or extended info (code 13)";
        return false;
    }
    r += "id \"" + host.Id() + "\"\nname \"" + host.Name() + "\"\n";
    r += "api " + std::to_string(info->APIMajorVersion) + "." + std::to_string(info->APIMinorVersion) + "\n";
    r += "type " + std::to_string(info->PluginType) + "\n";
    r += "version " + std::to_string(extended->PluginMajorVersion) + "." +
         std::to_string(extended->PluginMinorVersion) + "\n";
    r += "description " + Quoted(extended->Description) + "\nabout " + Quoted(extended->About) + "\n";
    r += "extended data size " + std::to_string(extended->FreeFrameExtendedDataSize) + "\n";
    // The answers are recorded as they come and not judged here; a difference shows only when two
    // reports are compared.
    for (FFUInt32 cap : {5u, 10u, 11u, 16u, 99u})
        r += "capability " + std::to_string(cap) + " -> " + std::to_string(host.Capability(cap)) + "\n";

    std::unique_ptr<PluginInstance> instance = host.Instantiate(64, 36, error);
    if (!instance) return false;
    for (FFUInt32 input : {0u, 1u}) {
        r += "input " + std::to_string(input) + " status " +
             std::to_string(host.CallValue(FF_GET_IN_PARAMETER_STATUS, input, instance->Id()).UIntValue) + "\n";
    }
    const std::vector<ParameterInfo> params = host.Parameters(instance->Id());
    r += "parameters " + std::to_string(params.size()) + "\n";
    for (const ParameterInfo& p : params) {
        r += p.Describe();
        for (float v : p.elementValues) r += Format(" %g", v);
        r += " | shows \"" + instance->DisplayText(p.index) + "\"\n";
    }
    // Asks for the index equal to the count, one past the last parameter when indices start at 0,
    // so the report also covers an out-of-range query.
    r += "parameter " + std::to_string(params.size()) + " name \"" + host.ParameterName(static_cast<FFUInt32>(params.size())) +
         "\"\n";
    if (!instance->Deinstantiate()) {
        if (error) *error = "de-instantiate (code 19) failed";
        return false;
    }
    *report = r;
    return true;
}

bool RunCrossCheckCase(PluginHost& host, const CrossCheckCase& c, CaseResult* result, std::string* error) {
    // Counted before the instance exists, as the baseline for objectsLeft.
    const int before = CountLiveGLObjects();
    std::unique_ptr<PluginInstance> instance = host.Instantiate(kCrossCheckWidth, kCrossCheckHeight, error);
    if (!instance) return false;
    bool ok = instance->SetHostInfo("qv-crosscheck", "1.0") && instance->SetSampleRate(48000);
    {
        // The input and the target live in this inner scope, so they are gone before the instance
        // ends and the objects are counted again.
        InputTexture input = InputTexture::Create(MakeSamplePicture(kCrossCheckWidth, kCrossCheckHeight));
        HostFramebuffer target = HostFramebuffer::Create(kCrossCheckWidth, kCrossCheckHeight);
        if (!input.Valid() || !target.Valid()) {
            if (error) *error = "cannot create the input texture or the host framebuffer";
            ok = false;
        }
        const float bpm = 120.0f;
        // Frame 0 runs with the default settings and the remaining frames with those of the case.
        // The first failed call clears ok and ends the loop.
        for (int frame = 0; ok && frame < kCrossCheckFrames; ++frame) {
            // The setting arrives between frames, as a host sends a changed control.
            for (size_t i = 0; frame == 1 && ok && i < c.params.size(); ++i)
                ok = instance->SetParameterFromText(c.params[i].first, c.params[i].second, error);
            const double seconds = frame / 30.0;
            // Four beats to a bar: at 120 bpm, frame 3 is at 0.1 s, which is 0.2 beats or 0.05
            // bars. Only the fraction is sent, as the position within the bar.
            const double bars = seconds * bpm / 60.0 / 4.0;
            ok = ok && instance->SetTime(seconds) &&
                 instance->SetBeatInfo(bpm, static_cast<float>(bars - std::floor(bars)));
            if (ok && !instance->ProcessFrame(input, target)) {
                if (error) *error = "process frame (code 17) failed at frame " + std::to_string(frame);
                ok = false;
            }
        }
        if (ok) result->frame = target.ReadImage();
    }
    // De-instantiates even after a failed frame, so the count below is still meaningful; an
    // earlier failure keeps its own reason in *error.
    if (!instance->Deinstantiate() && ok) {
        if (error) *error = "de-instantiate (code 19) failed";
        ok = false;
    }
    result->objectsLeft = CountLiveGLObjects() - before;
    return ok;
}

int CompareFrames(const Image& a, const Image& b, int tolerance, size_t* over) {
    if (over) *over = 0;
    // Differing alpha kinds also give -1. The count in `over` is then 0, so a caller must test the
    // result as well.
    if (a.width != b.width || a.height != b.height || a.alpha != b.alpha || a.rgba.size() != b.rgba.size()) return -1;
    // Brings b to the row order of a, so that equal indices mean the same pixel.
    const Image bSame = Converted(b, a.alpha, a.origin);
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) {
        const int d = std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(bSame.rgba[i]));
        worst = d > worst ? d : worst;
        // With a tolerance of 1, differences of 0, 1 and 3 give a count of 1 and a worst of 3.
        if (over && d > tolerance) ++*over;
    }
    return worst;
}

}  // namespace qvcrosscheck
