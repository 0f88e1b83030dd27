/*
 * Drives a plug-in through a long run as a host would: three instances interleaved over two GL
 * contexts, with changing viewport sizes and seeded random controls, while failed frames,
 * non-finite pixels, GL objects and memory are tallied. RunSoak sets up textures, framebuffers and
 * instances, runs warm-up frames and then the measured ones, tears down and returns a SoakReport;
 * Passed and Describe only read that report. GL work goes to whichever context is current, so the
 * owner's is made current first, and counting objects changes it. Growth is judged between a
 * checkpoint early in the run and its end.
 */
#include "tests/soak/soak.h"

#define GLEW_NO_GLU
#include <GL/glew.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "testhost/animated_sample.h"
#include "host/egl_context.h"
#include "testhost/gl_census.h"
#include "host/gl_textures.h"
#include "host/image.h"
#include "host/plugin_host.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro under AddressSanitizer, while Clang answers through __has_feature, hence the
// two branches. The sanitizer replaces malloc, so glibc's own heap figures would not describe the
// program's allocations, and Passed leaves the heap check out.
#define QV_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SOAK_ASAN 1
#endif
#endif

namespace qvsoak {
namespace {

using qvhost::HeadlessGL;

// The first two fields of statm count pages: total size, read only to get past it, then the
// resident set. Both stay 0 if the file cannot be read, and so does the result.
long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    // With 4096-byte pages the factor is 4, so 1000 resident pages give 4000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Bytes the C heap has handed out and not had back (arenas and large mappings), without
// what the allocator keeps in reserve: resident memory swings by tens of MiB as the
// allocator returns and takes back pages, this does not.
long HeapInUseKiB() {
    // The fields of mallinfo2 are size_t; those of the older mallinfo are int and wrap on large
    // heaps.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

// The host's picture of one frame: the animated sample, looping its moving first three
// seconds so the analysis keeps seeing motion for the whole run.
qvhost::Image SamplePicture(int width, int height, int frame) {
    // Frame 90 shows picture 0 again; at the 30 frames a second that hostFrame reports as time,
    // that is the three seconds.
    return qvhost::ToGlLayout(qvtesthost::MakeAnimatedSample(width, height, frame % 90));
}

// One input texture per context, allocated at the largest size; the visible picture is the
// current viewport size in its bottom-left corner (a padded host texture whenever smaller).
struct ContextInput {
    GLuint texture = 0;
    int width = 0, height = 0;

    bool Create(int w, int h) {
        width = w;
        height = h;
        // Zeros give the texels outside the first small picture a defined value; a null pointer
        // would leave them undefined.
        std::vector<uint8_t> clear(static_cast<size_t>(w) * h * 4, 0);
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
        // The texture has level 0 only, and GL's default minification filter wants mipmaps,
        // without which the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture != 0 && glGetError() == GL_NO_ERROR;
    }
    // Replaces only the picture's rectangle at the origin, so a smaller picture stays surrounded
    // by what larger ones left there. The picture must fit the size given to Create, and the
    // context that made the texture must be current.
    void Upload(const qvhost::Image& picture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // RGBA8 rows are a multiple of 4 bytes at any width, so this alignment reads odd widths
        // such as 7 without row padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Needs the owning context current; the name goes back to 0, so a second call does nothing.
    void Destroy() {
        if (texture != 0)
            glDeleteTextures(1, &texture);
        texture = 0;
    }
};

// One plug-in instance with the framebuffer it draws into, both belonging to the same context.
// floatTarget also decides whether hostFrame reads the pixels back.
struct Lane {
    int context = 0;  // index into contexts
    std::unique_ptr<qvhost::PluginInstance> instance;
    qvhost::HostFramebuffer target;
    bool floatTarget = false;
};

struct Size {
    int width, height;
};

}  // namespace

// Returns at the first check that fails, so *why, which may be null, names one reason even when
// several apply. Set-up comes first because after a failed set-up the other figures were not
// gathered.
bool SoakReport::Passed(std::string* why) const {
    auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    if (setupFailed)
        return fail("set-up failed: " + setupError);
    if (stateViolations > 0)
        return fail(std::to_string(stateViolations) + " host state violations, first: " + firstViolation);
    if (failedFrames > 0)
        return fail(std::to_string(failedFrames) + " frames returned FF_FAIL");
    if (nanPixels > 0)
        return fail(std::to_string(nanPixels) + " NaN or infinite pixels");
    // Programs are taken out because they may still be added late; the remainder must match
    // exactly. With 120 objects of which 20 are programs at the checkpoint, 123 of which 23 at the
    // end passes (100 both times), and 123 of which 22 fails.
    if (objectsEnd - programsEnd != objectsCheckpoint - programsCheckpoint)
        return fail("GL objects other than programs not flat: " +
                    std::to_string(objectsCheckpoint - programsCheckpoint) + " at frame " +
                    std::to_string(checkpointFrame) + ", " + std::to_string(objectsEnd - programsEnd) + " at the end");
    // A control state first met after the checkpoint may add programs, up to an allowance per
    // instance; a falling count fails too.
    if (programsEnd < programsCheckpoint || programsEnd - programsCheckpoint > kProgramsPerInstance * instances)
        return fail("programs went from " + std::to_string(programsCheckpoint) + " at frame " +
                    std::to_string(checkpointFrame) + " to " + std::to_string(programsEnd) + " at the end");
    // Negative counts fail as well: they mean that objects which existed before the instances are
    // gone.
    if (objectsLeftAfterTeardown != 0)
        return fail(std::to_string(objectsLeftAfterTeardown) + " GL objects left after teardown");
#ifndef QV_SOAK_ASAN
    // Only a checkpoint well into the run says anything about growth. The analysis fields
    // follow the viewport's aspect, so the two points may differ by a few MiB of texture
    // storage without anything growing.
    if (checkpointFrame >= 1000 && heapEndKiB - heapCheckpointKiB > 16 * 1024)
        return fail("heap in use grew by " + std::to_string(heapEndKiB - heapCheckpointKiB) + " KiB after frame " +
                    std::to_string(checkpointFrame));
#endif
    return true;
}

std::string SoakReport::Describe() const {
    char text[1024];
    // The arguments must follow the format's order; checkpointFrame is passed four times, once for
    // each line that names the frame. Text beyond the buffer is cut off, not overrun.
    std::snprintf(text, sizeof text,
                  "soak: %d frames x 3 instances (2 contexts) in %.1f s\n"
                  "  host state violations: %d\n"
                  "  failed frames: %d\n"
                  "  NaN/inf pixels: %ld\n"
                  "  GL objects alive (both contexts): start %d, frame %d: %d, end %d; left after teardown: %d\n"
                  "  of them programs and shaders: frame %d: %d, end %d\n"
                  "  resident memory: start %ld KiB, frame %d: %ld KiB, end %ld KiB\n"
                  "  heap in use: start %ld KiB, frame %d: %ld KiB, end %ld KiB\n",
                  framesRun, seconds, stateViolations, failedFrames, nanPixels, objectsStart, checkpointFrame,
                  objectsCheckpoint, objectsEnd, objectsLeftAfterTeardown, checkpointFrame, programsCheckpoint,
                  programsEnd, rssStartKiB, checkpointFrame,
                  rssCheckpointKiB, rssEndKiB, heapStartKiB, checkpointFrame, heapCheckpointKiB, heapEndKiB);
    return text;
}

SoakReport RunSoak(const SoakOptions& options) {
    SoakReport report;
    const auto started = std::chrono::steady_clock::now();
    // Kept until exit: the GL driver stays loaded, so a leak check at exit still knows which
    // library allocated what (tests/sanitizers/lsan.supp).
    static HeadlessGL* kept = new HeadlessGL;
    HeadlessGL& gl = *kept;
    std::string error;
    // Marks the report and returns a copy of it, so that a failing step can leave RunSoak in one
    // statement.
    auto setupFail = [&](const std::string& why) {
        report.setupFailed = true;
        report.setupError = why;
        return report;
    };
    // At least four frames per period, so that phase * 4 / period below reaches all four render
    // scales; a period of 3 would give only 0, 1 and 2.
    const int period = std::max(4, options.viewportEvery);
    const HeadlessGL::ContextId contexts[2] = {gl.CreateContext(&error), gl.CreateContext(&error)};
    if (contexts[0] < 0 || contexts[1] < 0)
        return setupFail(error);
    // Declared before the lanes, so an early return destroys their instances first, while the host
    // still exists.
    qvhost::PluginHost host;
    if (!gl.MakeCurrent(contexts[0], &error) || !host.Load(options.pluginPath, &error))
        return setupFail(error);

    // Parameters and their random ranges.
    const std::vector<qvhost::ParameterInfo> params = host.Parameters();
    // A negative index means the control is not listed. It then matches no parameter in hostFrame,
    // and is an error only when cycledControls asks for it.
    const int renderScale = host.FindParameter("Render_Scale");
    const int material = host.FindParameter("Material");
    if (params.empty())
        return setupFail("the plug-in lists no parameters");
    if (options.cycledControls && (renderScale < 0 || material < 0))
        return setupFail("the plug-in does not list Render_Scale and Material");

    ContextInput inputs[2];
    int baseline[2] = {0, 0};
    Lane lanes[3];
    const int laneContext[3] = {0, 1, 0};  // interleaved: A, B, A
    for (int c = 0; c < 2; ++c) {
        if (!gl.MakeCurrent(contexts[c], &error))
            return setupFail(error);
        if (!inputs[c].Create(options.width, options.height))
            return setupFail("input texture");
    }
    for (int l = 0; l < 3; ++l) {
        Lane& lane = lanes[l];
        lane.context = laneContext[l];
        lane.floatTarget = l != 2;  // one 8-bit host, two float hosts that show NaN
        gl.MakeCurrent(contexts[lane.context], &error);
        lane.target = qvhost::HostFramebuffer::Create(options.width, options.height, lane.floatTarget ? GL_RGBA16F : 0);
        if (!lane.target.Valid())
            return setupFail("host framebuffer");
    }
    // Taken once the input textures and host framebuffers exist but before any instance does, so
    // the difference after teardown belongs to the plug-in. Creating host objects later than this
    // would count as a leak.
    for (int c = 0; c < 2; ++c) {
        gl.MakeCurrent(contexts[c], &error);
        baseline[c] = qvtesthost::CountLiveGLObjects();
    }
    for (Lane& lane : lanes) {
        gl.MakeCurrent(contexts[lane.context], &error);
        lane.instance = host.Instantiate(options.width, options.height, &error);
        if (!lane.instance)
            return setupFail(error);
    }

    // For 640x360 these are 640x360, 480x270, 321x179, 16x16, 640x121 and 7x5: odd sizes, tiny
    // ones and a different aspect. Each must fit the textures and framebuffers, which are
    // allocated at the options' size. The first entry is used by the sweep and by frame 0.
    const Size sizes[] = {{options.width, options.height},
                          {options.width * 3 / 4, options.height * 3 / 4},
                          {options.width / 2 + 1, options.height / 2 - 1},
                          {16, 16},
                          {options.width, options.height / 3 + 1},
                          {7, 5}};
    // All random choices draw from this one generator in a fixed order, so the same seed and
    // parameter list repeat the run; an added draw shifts everything after it.
    std::mt19937 rng(options.seed);
    // Sums over both contexts and leaves the second one current, so callers must make their own
    // current again before further GL work.
    auto countObjects = [&](bool programsOnly = false) {
        int total = 0;
        for (int c = 0; c < 2; ++c) {
            gl.MakeCurrent(contexts[c], &error);
            total += programsOnly ? qvtesthost::CountLiveGLPrograms() : qvtesthost::CountLiveGLObjects();
        }
        return total;
    };
    report.instances = static_cast<int>(sizeof lanes / sizeof lanes[0]);
    // -1 stands for no checkpoint yet; the main loop sets it once.
    report.checkpointFrame = -1;
    Size viewport = sizes[0];
    const int materialCount = material >= 0 ? static_cast<int>(params[material].elementNames.size()) : 1;
    std::vector<float> pixels;
    // Option values the next frames use instead of random ones (NaN: random), by parameter index.
    std::vector<float> forcedOptions(params.size(), std::nanf(""));

    // One host frame on every lane: upload the picture, random controls (Render_Scale and
    // Material as given), the host's time and beat, then code 17 and the pixel check.
    auto hostFrame = [&](int frame, Size size, bool resize, float scaleValue, float materialValue) {
        // Made once per frame and uploaded to both contexts, so the lanes see the same picture.
        const qvhost::Image picture = SamplePicture(size.width, size.height, frame);
        for (int c = 0; c < 2; ++c) {
            gl.MakeCurrent(contexts[c], &error);
            inputs[c].Upload(picture);
        }
        for (Lane& lane : lanes) {
            gl.MakeCurrent(contexts[lane.context], &error);
            qvhost::PluginInstance& instance = *lane.instance;
            for (const qvhost::ParameterInfo& p : params) {
                // The cycled controls come first, then a forced option, then a random value. An
                // option takes an element's index: a draw of 7 among 3 names gives 1. A list
                // without names counts as one element, which avoids a modulo by zero.
                float value;
                if (static_cast<int>(p.index) == renderScale)
                    value = scaleValue;
                else if (static_cast<int>(p.index) == material)
                    value = materialValue;
                else if (p.IsOption() && !std::isnan(forcedOptions[p.index]))
                    value = forcedOptions[p.index];
                else if (p.IsOption())
                    value = static_cast<float>(rng() % std::max<size_t>(1, p.elementNames.size()));
                else
                    value = std::uniform_real_distribution<float>(p.min, p.max)(rng);
                instance.SetParameter(p.index, value);
            }
            if (resize)
                instance.Resize(size.width, size.height);
            instance.SetTime(frame / 30.0);
            // The tempo is 120 to 159, drawn anew each time; the bar phase wraps every 15 frames,
            // so frame 20 gives 0.33.
            instance.SetBeatInfo(120.0f + static_cast<float>(rng() % 40), std::fmod(frame / 15.0f, 1.0f));

            glBindFramebuffer(GL_FRAMEBUFFER, lane.target.Framebuffer());
            glViewport(0, 0, size.width, size.height);
            // Gives the visible size and the allocated size separately, so the plug-in can tell
            // the picture from the padding around it. The texture must be the one of the lane's
            // own context.
            const FFGLTextureStruct record{static_cast<FFUInt32>(size.width), static_cast<FFUInt32>(size.height),
                                           static_cast<FFUInt32>(options.width), static_cast<FFUInt32>(options.height),
                                           inputs[lane.context].texture};
            // A failed frame is counted and the run goes on, so the report shows how often it
            // happened.
            if (instance.ProcessFrame(&record, lane.target.Framebuffer()) != FF_SUCCESS)
                ++report.failedFrames;
            if (lane.floatTarget) {
                // Reads from the framebuffer bound above, so this must come before the unbinding
                // below. An 8-bit target cannot hold NaN or infinity, which is why only float
                // lanes are read.
                pixels = qvhost::ReadPixelsFloat(0, 0, size.width, size.height);
                // Steps by pixel, four floats at a time, so a pixel with several bad channels
                // counts once.
                for (size_t i = 0; i < pixels.size(); i += 4) {
                    if (!std::isfinite(pixels[i]) || !std::isfinite(pixels[i + 1]) || !std::isfinite(pixels[i + 2]) ||
                        !std::isfinite(pixels[i + 3]))
                        ++report.nanPixels;
                }
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, 0, 0);
        }
    };

    // Warm-up, not counted: every viewport size at every render scale once, so that the
    // driver has built what it builds once per new state before anything is measured.
    for (const Size& size : sizes) {
        // The instances are resized only on the first scale of each size. A failed frame or bad
        // pixel here does enter the report, although framesRun leaves these frames out.
        for (int scale = 0; scale < 4; ++scale)
            hostFrame(0, size, scale == 0, static_cast<float>(scale), static_cast<float>(scale % std::max(1, materialCount)));
    }
    // Then every combination of the other option controls once: the plug-in builds a specialised
    // program the first time it meets a control state, and these are the states random controls
    // reach (continuous controls are never exactly 0 here).
    std::vector<size_t> swept;
    for (const qvhost::ParameterInfo& p : params)
        if (p.IsOption() && static_cast<int>(p.index) != renderScale && static_cast<int>(p.index) != material)
            swept.push_back(p.index);
    // Reads the combination number as digits, one per swept option with its element count as the
    // base. With counts 2 and 3, combination 4 sets elements 0 and 2. The number of frames is the
    // product of the counts, so another option multiplies the warm-up.
    for (size_t combination = 0;; ++combination) {
        size_t rest = combination;
        for (size_t index : swept) {
            const size_t count = std::max<size_t>(1, params[index].elementNames.size());
            forcedOptions[index] = static_cast<float>(rest % count);
            rest /= count;
        }
        // Something left over after the last digit means all combinations are done: with counts 2
        // and 3, combination 6 leaves 1. With no swept options, one frame runs and combination 1
        // ends the loop.
        if (rest > 0)
            break;
        // The first call resizes, because the loop above ended at the smallest viewport.
        hostFrame(0, sizes[0], combination == 0, 0.0f, 0.0f);
    }
    // The final, wrapped combination leaves element 0 in each swept option; without this reset
    // they would stay there for the whole measured run.
    std::fill(forcedOptions.begin(), forcedOptions.end(), std::nanf(""));

    for (int frame = 0; frame < options.frames; ++frame) {
        const int phase = frame % period;
        // A viewport size holds for a whole period, and the same size may be drawn twice running.
        if (phase == 0)
            viewport = sizes[frame == 0 ? 0 : rng() % (sizeof sizes / sizeof sizes[0])];
        // Splits the period into four stretches: with a period of 10, phases 0-2 give 0, 3-4 give
        // 1, 5-7 give 2 and 8-9 give 3. Multiplying before the integer division matters, since
        // phase / period is 0.
        const float scaleValue = static_cast<float>(phase * 4 / period);
        // The same split over the materials: three of them in a period of 10 change at phases 4
        // and 7. A period shorter than the material count skips some.
        const float materialValue = static_cast<float>(phase * std::max(1, materialCount) / period);
        hostFrame(frame, viewport, phase == 0, scaleValue, materialValue);
        report.framesRun = frame + 1;
        if (frame == 0) {
            report.objectsStart = countObjects();
            report.rssStartKiB = ResidentKiB();
            report.heapStartKiB = HeapInUseKiB();
        }
        const bool periodEnd = phase == period - 1;
        // The first period end at or after a tenth of the run, so at least one full cycle of
        // scales lies behind it. With 20000 frames and a period of 120 that is frame 2040, late
        // enough for the heap check in Passed, which wants 1000.
        if (periodEnd && report.checkpointFrame < 0 && frame + 1 >= options.frames / 10) {
            report.checkpointFrame = frame + 1;
            report.objectsCheckpoint = countObjects();
            report.programsCheckpoint = countObjects(true);
            report.rssCheckpointKiB = ResidentKiB();
            report.heapCheckpointKiB = HeapInUseKiB();
        }
        if (options.verbose && periodEnd)
            std::printf("frame %d: %d GL objects, %ld KiB resident, %ld KiB heap in use, %zu violations\n", frame + 1,
                        countObjects(), ResidentKiB(), HeapInUseKiB(), host.Violations().size());
    }
    // Counted while the instances are still alive, as at the checkpoint; after teardown the two
    // figures would not compare.
    report.objectsEnd = countObjects();
    report.programsEnd = countObjects(true);
    report.rssEndKiB = ResidentKiB();
    report.heapEndKiB = HeapInUseKiB();
    if (report.checkpointFrame < 0) {  // a run shorter than one period: compare with the start
        report.checkpointFrame = 1;
        report.objectsCheckpoint = report.objectsStart;
        report.rssCheckpointKiB = report.rssStartKiB;
        report.heapCheckpointKiB = report.heapStartKiB;
    }

    for (Lane& lane : lanes) {
        gl.MakeCurrent(contexts[lane.context], &error);
        // The instance's own context must be current here, since GL names are released in
        // whichever context is current.
        lane.instance->Deinstantiate();
        lane.instance.reset();
    }
    for (int c = 0; c < 2; ++c) {
        gl.MakeCurrent(contexts[c], &error);
        // Must run before the targets and input textures are destroyed below, because the baseline
        // includes them.
        report.objectsLeftAfterTeardown += qvtesthost::CountLiveGLObjects() - baseline[c];
    }
    // Read after Deinstantiate, so violations during teardown are included, and before the host
    // unloads the plug-in.
    report.stateViolations = static_cast<int>(host.Violations().size());
    if (!host.Violations().empty())
        report.firstViolation = host.Violations().front();
    for (Lane& lane : lanes) {
        gl.MakeCurrent(contexts[lane.context], &error);
        lane.target.Destroy();
    }
    for (int c = 0; c < 2; ++c) {
        gl.MakeCurrent(contexts[c], &error);
        inputs[c].Destroy();
    }
    gl.MakeCurrent(contexts[0], &error);
    host.Unload();
    gl.ReleaseCurrent();
    // Covers set-up, warm-up and teardown as well as the measured frames.
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

}  // namespace qvsoak
