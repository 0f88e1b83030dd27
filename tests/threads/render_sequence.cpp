/*
 * Plays one output's whole life in a given GL context and keeps what it drew. RunSequence loads
 * the plug-in once, makes a fresh instance for each round, sets its controls from a table row
 * picked by sequence and round, and feeds it frames of a disc drawn on the CPU. Picture, host time
 * and beat all derive from the frame number, so a second run gets the same input.
 * LargestDifference compares two such runs byte by byte, while display texts are checked during
 * the run itself.
 */
#include "tests/threads/render_sequence.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/gl_textures.h"
#include "host/image.h"
#include "host/plugin_host.h"

namespace qvthreads {
namespace {

// The controls of one round: set after instantiation, and the second row's Material and
// Render_Scale half way through the round.
struct Controls {
    const char* scope;
    float inertia;
    float studio3D;
    const char* material;
    const char* renderScale;
};

constexpr Controls kRounds[] = {
    {"Person", 2.0f, 1.0f, "Water", "Auto"},
    {"Full Frame", 0.0f, 0.0f, "None", "50%"},
    {"Person", 1.0f, 0.5f, "Gas Fire", "75%"},
    {"Person", 0.5f, 0.0f, "Sparks", "Full"},
    {"Full Frame", 2.0f, 1.0f, "Sand Dust", "50%"},
    {"Person", 1.5f, 0.25f, "Digital", "Auto"},
};
constexpr int kRoundCount = static_cast<int>(sizeof kRounds / sizeof kRounds[0]);

// The remainder wraps the table, so round may pass its end, as the half-way change does with round
// + 1. Sequence 1 in round 4 takes row (4 + 3) % 6 = 1.
const Controls& RoundControls(int sequence, int round) {
    // Sequence 1 starts three rows on, so the two sequences never run the same row at once.
    return kRounds[(round + 3 * sequence) % kRoundCount];
}

// A warm disc, opaque inside and transparent around, whose centre swings from side to side
// and bobs: premultiplied, bottom row first, as a host's texture.
qvhost::Image MovingDisc(int width, int height, int frame) {
    qvhost::Image image(width, height, qvhost::Alpha::Premultiplied, qvhost::Origin::BottomLeft);
    const double phase = frame * 0.15;
    const double cx = width * (0.5 + 0.3 * std::sin(phase));
    const double cy = height * (0.5 + 0.15 * std::cos(phase * 1.3));
    const double radius = height * 0.3;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // One pixel of soft edge: at height 36 the radius is 10.8, so cover is 1 up to 10.3
            // from the centre and 0 from 11.3.
            const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            // Falls from 1.0 at the centre to 0.6 at the radius. The colours below are multiplied
            // by cover, as alpha is, which makes them premultiplied.
            const double shade = 0.6 + 0.4 * (1.0 - d / radius);
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(std::lround(255.0 * cover * std::clamp(shade, 0.0, 1.0)));
            p[1] = static_cast<uint8_t>(std::lround(160.0 * cover * std::clamp(shade, 0.0, 1.0)));
            p[2] = static_cast<uint8_t>(std::lround(60.0 * cover));
            p[3] = static_cast<uint8_t>(std::lround(255.0 * cover));
        }
    }
    return image;
}

// What the plug-in must show for a value: printf's "%f", cut to 16 characters.
std::string ExpectedDisplay(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return std::string(text).substr(0, 16);
}

bool Apply(qvhost::PluginInstance& instance, const Controls& c, std::string* error) {
    return instance.SetParameter("Scope", std::string(c.scope), error) &&
           instance.SetParameter("Inertia", c.inertia, error) &&
           instance.SetParameter("Studio_3D", c.studio3D, error) &&
           instance.SetParameter("Material", std::string(c.material), error) &&
           instance.SetParameter("Render_Scale", std::string(c.renderScale), error);
}

// Every parameter's display text against its value, read by code 9 right before.
void CheckDisplayTexts(qvhost::PluginInstance& instance, FFUInt32 count, SequenceResult& result) {
    for (FFUInt32 i = 0; i < count; ++i) {
        const float value = instance.GetParameter(i);
        const std::string text = instance.DisplayText(i);
        ++result.displayQueries;
        if (text != ExpectedDisplay(value)) {
            // Only the first mismatch finds 0 here and is described; later ones are just counted.
            if (result.displayMismatches++ == 0)
                result.firstMismatch = "parameter " + std::to_string(i) + " at " + ExpectedDisplay(value) +
                                       " showed \"" + text + "\"";
        }
    }
}

}  // namespace

SequenceResult RunSequence(qvhost::HeadlessGL& gl, qvhost::HeadlessGL::ContextId context,
                           const SequenceOptions& options) {
    SequenceResult result;
    std::string error;
    if (!gl.MakeCurrent(context, &error)) {
        result.error = error;
        return result;
    }
    {
        // This block ends the host's life before the release below, so that unloading happens with
        // the context still current.
        qvhost::PluginHost host;
        if (!host.Load(options.pluginPath, &error)) {
            result.error = error;
            gl.ReleaseCurrent();
            return result;
        }
        const FFUInt32 count = host.ParameterCount();
        qvhost::InputTexture input = qvhost::InputTexture::Create(MovingDisc(options.width, options.height, 0));
        qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(options.width, options.height);
        for (int round = 0; round < options.rounds && result.error.empty(); ++round) {
            std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(options.width, options.height, &error);
            if (!instance || !Apply(*instance, RoundControls(options.sequence, round), &error)) {
                result.error = "round " + std::to_string(round) + ": " + error;
                break;
            }
            CheckDisplayTexts(*instance, count, result);
            // Frame numbers run on across rounds, so disc and clock don't jump when the instance
            // is replaced: round 2 of 40 frames starts at frame 80, 2.67 s.
            const int frame0 = round * options.frames;
            for (int f = 0; f < options.frames; ++f) {
                // Before frame 20 of 40 the live instance takes Material and Render_Scale from the
                // next row; its other three controls stay. On failure the break leaves only the
                // frame loop, and the error then ends the round loop.
                if (f == options.frames / 2) {
                    const Controls& next = RoundControls(options.sequence, round + 1);
                    if (!instance->SetParameter("Material", std::string(next.material), &error) ||
                        !instance->SetParameter("Render_Scale", std::string(next.renderScale), &error)) {
                        result.error = "round " + std::to_string(round) + ": " + error;
                        break;
                    }
                }
                input.Upload(MovingDisc(options.width, options.height, frame0 + f));
                instance->SetTime((frame0 + f) / 30.0);
                // At 120 beats a minute a bar of four lasts 2 s, or 60 frames at 30 a second, so
                // the phase is 0.5 at frame 30 and wraps to 0 at frame 60.
                instance->SetBeatInfo(120.0f, static_cast<float>(std::fmod((frame0 + f) / 60.0, 1.0)));
                target.Clear(0, 0, 0, 0);
                if (!instance->ProcessFrame(input, target))
                    ++result.failedFrames;
                // Failed frames are read back too, so frame k of one run still lines up with frame
                // k of the other.
                result.frames.push_back(target.ReadRGBA8());
                CheckDisplayTexts(*instance, count, result);
            }
            instance->Deinstantiate();
        }
        result.violations = host.Violations();
        target.Destroy();
        input.Destroy();
    }  // unloads: code 2, dlclose
    gl.ReleaseCurrent();
    return result;
}

int LargestDifference(const SequenceResult& a, const SequenceResult& b) {
    // Two empty runs match in count and give 0, so a caller must check separately that frames were
    // drawn.
    if (a.frames.size() != b.frames.size())
        return -1;
    int largest = 0;
    for (size_t f = 0; f < a.frames.size(); ++f) {
        if (a.frames[f].size() != b.frames[f].size())
            return -1;
        for (size_t i = 0; i < a.frames[f].size(); ++i)
            largest = std::max(largest, std::abs(int(a.frames[f][i]) - int(b.frames[f][i])));
    }
    return largest;
}

}  // namespace qvthreads
