// qv-bench: speed figures of the built Quor Vantor plug-in on Mesa's software rasteriser
// (llvmpipe, headless EGL). A plain program, not a test: every figure is a ratio or a
// median measured in this one run, never compared with a fixed time.
//
//   qv-bench [--quick] [--frames N] [--cpu-frames M] [--plugin path/QuorVantor.so]
//
// For each size (1920x1080 and 3840x2160; --quick: 1920x1080 only) one GL context renders,
// in interleaved rounds so that drift hits all three alike (the order rotates each round):
//   plug-in  the plug-in's default frame (every parameter at its default, the built-in
//            sample picture at the output size as input), called through plugMain exactly
//            as a host calls it: host framebuffer bound, viewport set, code 17 with one
//            input texture; glFinish after the frame so the GPU work is inside the time;
//   copy     a bare full-screen texture copy (one texture fetch per pixel) at that size;
//   thermal  a one-pass thermal shader without the framework: the same 17-tap blur (centre
//            weight 2, eight directions at r and r/2 with weights 1 and 1.5, total 22),
//            luma, contrast, grain, vertical gradient, the "Crowd Heat" palette lookup and
//            a premultiplied output, at the default parameter values.
// N timed frames of each (default 9) after a warm-up; medians are reported, and the
// plug-in's median as ratios to the other two.
//
// Then the program runs itself again as a child process with GALLIUM_NOOP=1 set before the
// EGL display opens (Mesa's no-op driver: the GL front end runs, the driver does no work)
// and measures the plug-in's CPU time per host frame (set time, beat info and process frame;
// the calling thread's CPU clock, and the process CPU clock and the wall clock for
// comparison) over M frames (default 120, timed in blocks of 10, median of the blocks). Around
// those steady frames it counts the live GL objects (glIsTexture, glIsFramebuffer,
// glIsRenderbuffer, glIsBuffer, glIsVertexArray, glIsSampler, glIsProgram, glIsShader,
// glIsQuery over names 1..4096 or more) and the names the GL handed out (a name is
// generated and deleted before and after; where the driver never reuses names the gap
// between the two counts every object created in between, even if it was deleted again).
// Both must be 0; the program exits with status 1 when they are not. The same counts are
// taken around the timed frames of the normal run as a cross-check.
//
// Per-call checks of the host state contract are not inside the timed frames: plugMain is
// called directly. One contract-checked frame per size follows the timed rounds and its
// violations are reported.
#include <GL/glew.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/egl_context.h"
#include "host/gl_textures.h"
#include "host/plugin_host.h"
#include "host/sample_picture.h"

namespace {

// ---------------------------------------------------------------------------------------
// Options

struct Options {
    bool quick = false;
    int frames = 9;       // timed frames per measurement and size (GPU run)
    int cpuFrames = 120;  // steady frames in the no-op run
    std::string plugin = QV_PLUGIN_PATH;
    bool noopChild = false;  // internal: this process is the GALLIUM_NOOP child
};

struct Size {
    int width;
    int height;
};

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: qv-bench [--quick] [--frames N] [--cpu-frames M] [--plugin path/QuorVantor.so]\n"
                 "  --quick       1920x1080 only (default: 1920x1080 and 3840x2160)\n"
                 "  --frames N    timed frames of each measurement per size, default 9\n"
                 "  --cpu-frames  steady frames of the CPU / GL object run (GALLIUM_NOOP=1), default 120\n"
                 "                (rounded up to a multiple of 10)\n"
                 "  --plugin      the plug-in to measure (default: the one built in this tree)\n");
}

bool ParseArgs(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto number = [&](int* value, int minimum) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qv-bench: %s needs a value\n", arg.c_str());
                return false;
            }
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || v < minimum || v > 100000) {
                std::fprintf(stderr, "qv-bench: %s wants a whole number >= %d\n", arg.c_str(), minimum);
                return false;
            }
            *value = static_cast<int>(v);
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            std::exit(0);
        } else if (arg == "--quick") {
            o->quick = true;
        } else if (arg == "--frames") {
            if (!number(&o->frames, 1)) return false;
        } else if (arg == "--cpu-frames") {
            if (!number(&o->cpuFrames, 1)) return false;
        } else if (arg == "--plugin") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "qv-bench: --plugin needs a value\n");
                return false;
            }
            o->plugin = argv[++i];
        } else if (arg == "--noop-child") {
            o->noopChild = true;
        } else {
            std::fprintf(stderr, "qv-bench: unknown argument \"%s\"\n", arg.c_str());
            return false;
        }
    }
    return true;
}

// The no-op run times blocks of this many frames.
constexpr int kCpuBlock = 10;
int CpuBlocks(const Options& o) { return (o.cpuFrames + kCpuBlock - 1) / kCpuBlock; }
int CpuFrames(const Options& o) { return CpuBlocks(o) * kCpuBlock; }

std::vector<Size> Sizes(const Options& o) {
    if (o.quick) return {{1920, 1080}};
    return {{1920, 1080}, {3840, 2160}};
}

// ---------------------------------------------------------------------------------------
// Clocks and statistics

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double Minimum(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// ---------------------------------------------------------------------------------------
// The bench's own passes: a full-screen quad (two triangles, as the plug-in draws it) with
// a texture copy or the one-pass thermal shader.

constexpr const char kBenchQuadVS[] = R"GLSL(#version 410 core
void main()
{
    const vec2 corners[6] = vec2[6]( vec2( 0.0, 0.0 ), vec2( 1.0, 0.0 ), vec2( 1.0, 1.0 ),
                                     vec2( 0.0, 0.0 ), vec2( 1.0, 1.0 ), vec2( 0.0, 1.0 ) );
    gl_Position = vec4( corners[gl_VertexID] * 2.0 - 1.0, 0.0, 1.0 );
}
)GLSL";

// One texture fetch per pixel, same sampling path as the effect's source reads.
constexpr const char kBenchCopyFS[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 resolution;
out vec4 fragColor;
void main()
{
    fragColor = texture( inputTexture, gl_FragCoord.xy / resolution * maxUV );
}
)GLSL";

// The thermal look in one pass at the default values (Blur 3, Contrast 0.5, Grain 0.2,
// Gradient 0.4, "Crowd Heat", Mix 1, no relief): 17 source reads.
constexpr const char kBenchThermalFS[] = R"GLSL(#version 410 core
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 resolution;
uniform float time;
uniform float Blur;
uniform float Contrast;
uniform float Grain;
uniform float Gradient;
out vec4 fragColor;

const vec3 HEATC[16] = vec3[16](
    vec3( 0.037, 0.001, 0.037 ), vec3( 0.084, 0.001, 0.078 ), vec3( 0.110, 0.001, 0.094 ),
    vec3( 0.125, 0.003, 0.103 ), vec3( 0.063, 0.055, 0.083 ), vec3( 0.051, 0.063, 0.078 ),
    vec3( 0.051, 0.063, 0.078 ), vec3( 0.079, 0.047, 0.090 ), vec3( 0.218, 0.009, 0.117 ),
    vec3( 0.359, 0.002, 0.097 ), vec3( 0.391, 0.002, 0.100 ), vec3( 0.459, 0.003, 0.112 ),
    vec3( 0.515, 0.005, 0.131 ), vec3( 0.619, 0.027, 0.136 ), vec3( 0.725, 0.100, 0.116 ),
    vec3( 0.867, 0.380, 0.176 ) );

vec4 srcPM( vec2 p ) { return texture( inputTexture, clamp( p, 0.0, 1.0 ) * maxUV ); }
vec3 straight( vec4 c ) { return c.a > 1e-4 ? c.rgb / c.a : vec3( 0.0 ); }
float luma( vec3 c ) { return dot( c, vec3( 0.299, 0.587, 0.114 ) ); }

float hash21( vec2 p )
{
    vec3 q = fract( p.xyx * 0.1031 );
    q = q + dot( q, q.yzx + 33.33 );
    return fract( ( q.x + q.y ) * q.z );
}

// centre (weight 2) plus eight directions at r (weight 1) and r/2 (weight 1.5): total 22
vec3 blurR( vec2 uv, float r, vec3 centre )
{
    vec3 c = centre * 2.0;
    float w = 2.0;
    for( int i = 0; i < 8; i++ )
    {
        float an = float( i ) * 0.785398 + 0.39;
        vec2 d = vec2( cos( an ), sin( an ) ) / resolution;
        c += straight( srcPM( uv + d * r ) ) + straight( srcPM( uv + d * r * 0.5 ) ) * 1.5;
        w += 2.5;
    }
    return c / w;
}

vec3 HEATC_at( float x )
{
    x = clamp( x, 0.0, 1.0 ) * 15.0;
    int i = int( min( floor( x ), 14.0 ) );
    return mix( HEATC[i], HEATC[i + 1], x - float( i ) );
}

void main()
{
    vec2 uv = gl_FragCoord.xy / resolution;
    vec4 s4 = srcPM( uv );
    float a = s4.a;
    float y = luma( blurR( uv, Blur, straight( s4 ) ) );
    float v = clamp( ( y - 0.5 ) * ( 1.0 + 2.0 * Contrast ) + 0.5, 0.0, 1.0 )
            + ( hash21( gl_FragCoord.xy + fract( time * 13.7 ) * 97.0 ) - 0.5 ) * 0.1 * Grain
            + ( uv.y - 0.5 ) * Gradient * 0.4;
    vec3 col = clamp( HEATC_at( v ), 0.0, 1.0 );
    fragColor = clamp( vec4( col * a, a ), 0.0, 1.0 );
}
)GLSL";

GLuint CompileShader(GLenum type, const char* text, std::string* error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[4096] = {0};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        *error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint BuildProgram(const char* fragment, std::string* error) {
    GLuint vs = CompileShader(GL_VERTEX_SHADER, kBenchQuadVS, error);
    if (vs == 0) return 0;
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[4096] = {0};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        *error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

class BenchPasses {
public:
    ~BenchPasses() {
        if (copy_) glDeleteProgram(copy_);
        if (thermal_) glDeleteProgram(thermal_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
    }
    bool Create(std::string* error) {
        copy_ = BuildProgram(kBenchCopyFS, error);
        if (copy_ == 0) return false;
        thermal_ = BuildProgram(kBenchThermalFS, error);
        if (thermal_ == 0) return false;
        glGenVertexArrays(1, &vao_);
        return vao_ != 0;
    }
    // Both draw into the bound framebuffer over the whole viewport and leave the context
    // as the host state contract wants it (no program, no vertex array, no texture bound).
    void Copy(const qvhost::InputTexture& input, int width, int height) const {
        Draw(copy_, input, width, height, 0.0f);
    }
    void Thermal(const qvhost::InputTexture& input, int width, int height, float time) const {
        Draw(thermal_, input, width, height, time);
    }

private:
    void Draw(GLuint program, const qvhost::InputTexture& input, int width, int height, float time) const {
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, input.Name());
        glUniform1i(glGetUniformLocation(program, "inputTexture"), 0);
        glUniform2f(glGetUniformLocation(program, "maxUV"),
                    static_cast<float>(input.Width()) / static_cast<float>(input.HardwareWidth()),
                    static_cast<float>(input.Height()) / static_cast<float>(input.HardwareHeight()));
        glUniform2f(glGetUniformLocation(program, "resolution"), static_cast<float>(width),
                    static_cast<float>(height));
        glUniform1f(glGetUniformLocation(program, "time"), time);
        glUniform1f(glGetUniformLocation(program, "Blur"), 3.0f);
        glUniform1f(glGetUniformLocation(program, "Contrast"), 0.5f);
        glUniform1f(glGetUniformLocation(program, "Grain"), 0.2f);
        glUniform1f(glGetUniformLocation(program, "Gradient"), 0.4f);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
    }

    GLuint copy_ = 0, thermal_ = 0, vao_ = 0;
};

// ---------------------------------------------------------------------------------------
// GL object census

struct ObjectKind {
    const char* name;
    GLboolean (*isName)(GLuint);
    GLuint (*probe)();  // generates a name and deletes it again; returns the name. Null when
                        // another kind's probe covers the same name space.
};

const std::vector<ObjectKind>& ObjectKinds() {
    static const std::vector<ObjectKind> kinds = {
        {"texture", [](GLuint n) { return glIsTexture(n); },
         []() { GLuint n = 0; glGenTextures(1, &n); glDeleteTextures(1, &n); return n; }},
        {"framebuffer", [](GLuint n) { return glIsFramebuffer(n); },
         []() { GLuint n = 0; glGenFramebuffers(1, &n); glDeleteFramebuffers(1, &n); return n; }},
        {"renderbuffer", [](GLuint n) { return glIsRenderbuffer(n); },
         []() { GLuint n = 0; glGenRenderbuffers(1, &n); glDeleteRenderbuffers(1, &n); return n; }},
        {"buffer", [](GLuint n) { return glIsBuffer(n); },
         []() { GLuint n = 0; glGenBuffers(1, &n); glDeleteBuffers(1, &n); return n; }},
        {"vertex array", [](GLuint n) { return glIsVertexArray(n); },
         []() { GLuint n = 0; glGenVertexArrays(1, &n); glDeleteVertexArrays(1, &n); return n; }},
        {"sampler", [](GLuint n) { return glIsSampler(n); },
         []() { GLuint n = 0; glGenSamplers(1, &n); glDeleteSamplers(1, &n); return n; }},
        // Programs and shaders share one name space: one probe covers both.
        {"program", [](GLuint n) { return glIsProgram(n); },
         []() { GLuint n = glCreateProgram(); glDeleteProgram(n); return n; }},
        {"shader", [](GLuint n) { return glIsShader(n); }, nullptr},
        {"query", [](GLuint n) { return glIsQuery(n); },
         []() { GLuint n = 0; glGenQueries(1, &n); glDeleteQueries(1, &n); return n; }},
    };
    return kinds;
}

struct Census {
    std::vector<int> live;       // per kind: names 1..limit for which glIs* answers true
    std::vector<GLuint> probe;   // per kind: the name the GL hands out next
};

Census TakeCensus(GLuint limit) {
    Census c;
    for (const ObjectKind& k : ObjectKinds()) {
        int n = 0;
        for (GLuint name = 1; name <= limit; ++name) n += k.isName(name) == GL_TRUE;
        c.live.push_back(n);
    }
    for (const ObjectKind& k : ObjectKinds()) c.probe.push_back(k.probe ? k.probe() : 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    return c;
}

// For each kind: true when consecutive probes give consecutive names, i.e. the GL hands out
// fresh names (no reuse of deleted ones) and the probe gap counts every name issued in between.
std::vector<bool> FreshNames() {
    std::vector<bool> fresh;
    for (const ObjectKind& k : ObjectKinds()) {
        if (!k.probe) {
            fresh.push_back(false);
            continue;
        }
        const GLuint a = k.probe();
        const GLuint b = k.probe();
        const GLuint c = k.probe();
        fresh.push_back(a != 0 && b == a + 1 && c == b + 1);
    }
    return fresh;
}

GLuint CensusLimit(const Census& c) {
    GLuint highest = 0;
    for (GLuint p : c.probe) highest = std::max(highest, p);
    return std::max<GLuint>(4096, highest + 256);
}

struct CensusResult {
    int liveDelta = 0;     // sum over kinds of live(after) - live(before)
    int namesIssued = -1;  // names handed out in between (fresh-name kinds), -1 = unknown
    std::string detail;    // kinds that changed
};

CensusResult Compare(const Census& before, const Census& after, const std::vector<bool>& fresh) {
    CensusResult r;
    int issued = 0;
    bool anyFresh = false;
    for (size_t i = 0; i < ObjectKinds().size(); ++i) {
        const int d = after.live[i] - before.live[i];
        r.liveDelta += d;
        int gap = 0;
        if (fresh[i]) {
            anyFresh = true;
            gap = static_cast<int>(after.probe[i]) - static_cast<int>(before.probe[i]) - 1;
            issued += gap;
        }
        if (d != 0 || gap != 0) {
            std::ostringstream s;
            s << (r.detail.empty() ? "" : ", ") << ObjectKinds()[i].name << " live " << (d >= 0 ? "+" : "") << d;
            if (fresh[i]) {
                s << " issued " << gap;
                // A kind without its own probe shares the preceding kind's name space.
                const bool shared = i + 1 < ObjectKinds().size() && !ObjectKinds()[i + 1].probe;
                if (shared) s << " (with " << ObjectKinds()[i + 1].name << "s)";
            }
            r.detail += s.str();
        }
    }
    r.namesIssued = anyFresh ? issued : -1;
    return r;
}

// Self-test of the census: one texture made and bound must show up once, and be gone after
// deletion.
bool CensusWorks() {
    const GLuint limit = 4096;
    auto textures = [&]() {
        int n = 0;
        for (GLuint name = 1; name <= limit; ++name) n += glIsTexture(name) == GL_TRUE;
        return n;
    };
    const int before = textures();
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glBindTexture(GL_TEXTURE_2D, 0);
    const int with = textures();
    glDeleteTextures(1, &t);
    const int after = textures();
    return with == before + 1 && after == before;
}

// ---------------------------------------------------------------------------------------
// Driving the plug-in

// plugMain of the loaded plug-in, looked up again so that timed frames skip the test host's
// per-call state checks (a real host does not make them).
class DirectEntry {
public:
    ~DirectEntry() {
        if (handle_) dlclose(handle_);
    }
    bool Open(const std::string& path) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (handle_) plugMain_ = reinterpret_cast<FFPlugMainFunc>(dlsym(handle_, "plugMain"));
        return plugMain_ != nullptr;
    }
    // The host's clock for frame `n` at 60 frames per second, 120 bpm: set time (code 20)
    // and beat info (code 38), as a host sends them before each frame.
    void FeedClock(FFInstanceID id, int n) const {
        double seconds = n / 60.0;
        const double bars = seconds * 120.0 / 60.0 / 4.0;
        SetBeatinfoStruct beat{120.0f, static_cast<float>(bars - std::floor(bars))};
        FFMixed arg;
        arg.PointerValue = &seconds;
        plugMain_(FF_SET_TIME, arg, id);
        arg.PointerValue = &beat;
        plugMain_(FF_SET_BEAT_INFO, arg, id);
    }
    // A host frame: host framebuffer bound for drawing and reading, viewport = its size,
    // code 17 with one input texture.
    bool Frame(FFInstanceID id, const qvhost::InputTexture& input, const qvhost::HostFramebuffer& target) const {
        target.BindForFrame();
        FFGLTextureStruct record = input.Record();
        FFGLTextureStruct* textures[1] = {&record};
        ProcessOpenGLStruct frame{};
        frame.numInputTextures = 1;
        frame.inputTextures = textures;
        frame.HostFBO = target.Framebuffer();
        FFMixed arg;
        arg.PointerValue = &frame;
        return plugMain_(FF_PROCESS_OPENGL, arg, id).UIntValue == FF_SUCCESS;
    }

private:
    void* handle_ = nullptr;
    FFPlugMainFunc plugMain_ = nullptr;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "qv-bench: %s\n", message.c_str());
    return 2;
}

// ---------------------------------------------------------------------------------------
// GPU run: interleaved plug-in / copy / thermal frames

struct GpuFigures {
    Size size{};
    std::vector<double> plugin, copy, thermal;  // seconds per frame
    size_t contractViolations = 0;
    double coverage = 0;  // fraction of output pixels with alpha > 0
    CensusResult census;
};

bool RunGpuSize(const Options& opt, qvhost::PluginHost& host, const DirectEntry& entry, const BenchPasses& passes,
                Size size, GpuFigures* out) {
    out->size = size;
    std::string error;
    std::fprintf(stderr, "qv-bench: %dx%d: preparing input\n", size.width, size.height);
    qvhost::InputTexture input = qvhost::InputTexture::Create(qvhost::MakeSamplePicture(size.width, size.height));
    qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(size.width, size.height);
    if (!input.Valid() || !target.Valid()) return Fail("cannot create the input texture or host framebuffer"), false;

    std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(size.width, size.height, &error);
    if (!instance) return Fail("instantiate failed: " + error), false;
    instance->SetHostInfo("qv-bench", "1.0");
    instance->SetSampleRate(48000);

    int clock = 0;
    auto pluginFrame = [&]() {
        entry.FeedClock(instance->Id(), clock++);
        const double t0 = Seconds(CLOCK_MONOTONIC);
        const bool ok = entry.Frame(instance->Id(), input, target);
        glFinish();
        return ok ? Seconds(CLOCK_MONOTONIC) - t0 : -1.0;
    };
    auto copyFrame = [&]() {
        const double t0 = Seconds(CLOCK_MONOTONIC);
        target.BindForFrame();
        passes.Copy(input, size.width, size.height);
        glFinish();
        return Seconds(CLOCK_MONOTONIC) - t0;
    };
    auto thermalFrame = [&]() {
        const double t0 = Seconds(CLOCK_MONOTONIC);
        target.BindForFrame();
        passes.Thermal(input, size.width, size.height, static_cast<float>(clock / 60.0));
        glFinish();
        return Seconds(CLOCK_MONOTONIC) - t0;
    };

    // Warm-up: the plug-in makes its targets on the first frames and its temporal passes
    // need a few frames; the driver compiles shader variants at first draw.
    std::fprintf(stderr, "qv-bench: %dx%d: warm-up\n", size.width, size.height);
    for (int i = 0; i < 3; ++i) {
        if (pluginFrame() < 0) return Fail("process frame (code 17) failed during warm-up"), false;
    }
    for (int i = 0; i < 2; ++i) {
        copyFrame();
        thermalFrame();
    }

    const std::vector<bool> fresh = FreshNames();
    const Census before = TakeCensus(4096);
    std::fprintf(stderr, "qv-bench: %dx%d: %d interleaved rounds\n", size.width, size.height, opt.frames);
    for (int round = 0; round < opt.frames; ++round) {
        for (int k = 0; k < 3; ++k) {
            switch ((round + k) % 3) {
                case 0: {
                    const double t = pluginFrame();
                    if (t < 0) return Fail("process frame (code 17) failed"), false;
                    out->plugin.push_back(t);
                    break;
                }
                case 1: out->copy.push_back(copyFrame()); break;
                default: out->thermal.push_back(thermalFrame()); break;
            }
        }
    }
    const Census after = TakeCensus(CensusLimit(before));
    out->census = Compare(before, after, fresh);

    // One contract-checked frame, then a look at the output.
    const size_t violationsBefore = host.Violations().size();
    instance->SetTime(clock / 60.0);
    instance->SetBeatInfo(120.0f, 0.5f);
    if (!instance->ProcessFrame(input, target)) return Fail("contract-checked frame failed"), false;
    out->contractViolations = host.Violations().size() - violationsBefore;
    const std::vector<uint8_t> pixels = target.ReadRGBA8();
    size_t covered = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) covered += pixels[i] != 0;
    out->coverage = pixels.empty() ? 0.0 : static_cast<double>(covered) / static_cast<double>(pixels.size() / 4);

    // Host objects go while the instance still lives (deleting the bound framebuffer
    // rebinds framebuffer 0), then the instance.
    target.Destroy();
    input.Destroy();
    instance->Deinstantiate();
    return true;
}

int RunGpu(const Options& opt, std::vector<GpuFigures>* figures, std::string* renderer) {
    std::string error;
    qvhost::HeadlessGL gl;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context: " + error);
    *renderer = gl.Describe();
    std::fprintf(stderr, "qv-bench: context: %s\n", renderer->c_str());

    qvhost::PluginHost host;
    if (!host.Load(opt.plugin, &error)) return Fail(error);
    DirectEntry entry;
    if (!entry.Open(opt.plugin)) return Fail("plugMain not found in " + opt.plugin);
    int status = 0;
    {
        BenchPasses passes;
        if (!passes.Create(&error)) return Fail("bench shaders: " + error);
        for (Size size : Sizes(opt)) {
            GpuFigures f;
            if (!RunGpuSize(opt, host, entry, passes, size, &f)) {
                status = 2;
                break;
            }
            figures->push_back(f);
        }
    }
    if (!host.Violations().empty()) std::fprintf(stderr, "%s\n", host.ViolationReport().c_str());
    return status;
}

// ---------------------------------------------------------------------------------------
// No-op driver run (child process): CPU time per frame and the GL object census

struct NoopFigures {
    Size size{};
    double threadCpu = 0, processCpu = 0, wall = 0;  // median seconds per frame
    CensusResult census;
    bool driverNoop = false;  // a clear did not reach memory: the driver really is the no-op one
    bool censusWorks = false;
};

int RunNoopChild(const Options& opt) {
    std::string error;
    qvhost::HeadlessGL gl;
    if (gl.CreateAndMakeCurrent(&error) < 0) return Fail("no OpenGL context (no-op run): " + error);
    qvhost::PluginHost host;
    if (!host.Load(opt.plugin, &error)) return Fail(error);
    DirectEntry entry;
    if (!entry.Open(opt.plugin)) return Fail("plugMain not found in " + opt.plugin);

    const bool censusWorks = CensusWorks();
    for (Size size : Sizes(opt)) {
        NoopFigures f;
        f.size = size;
        f.censusWorks = censusWorks;
        qvhost::InputTexture input = qvhost::InputTexture::Create(qvhost::MakeSamplePicture(size.width, size.height));
        qvhost::HostFramebuffer target = qvhost::HostFramebuffer::Create(size.width, size.height);
        if (!input.Valid() || !target.Valid()) return Fail("cannot create the input texture or host framebuffer");
        {
            target.Clear(1.0f, 0.0f, 0.0f, 1.0f);
            const std::vector<uint8_t> px = target.ReadRGBA8();
            f.driverNoop = !(px.size() >= 4 && px[0] == 255 && px[1] == 0 && px[2] == 0 && px[3] == 255);
        }
        std::unique_ptr<qvhost::PluginInstance> instance = host.Instantiate(size.width, size.height, &error);
        if (!instance) return Fail("instantiate failed (no-op run): " + error);
        instance->SetHostInfo("qv-bench", "1.0");
        instance->SetSampleRate(48000);

        int clock = 0;
        for (int i = 0; i < 10; ++i) {
            entry.FeedClock(instance->Id(), clock++);
            if (!entry.Frame(instance->Id(), input, target)) return Fail("process frame failed (no-op run)");
        }
        const std::vector<bool> fresh = FreshNames();
        const Census before = TakeCensus(4096);
        // A frame costs microseconds here, about as much as reading a CPU clock: time blocks
        // of kCpuBlock frames and take the median of the block means.
        std::vector<double> threadCpu, processCpu, wall;
        for (int block = 0; block < CpuBlocks(opt); ++block) {
            const double c0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
            const double p0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            const double w0 = Seconds(CLOCK_MONOTONIC);
            bool ok = true;
            for (int i = 0; i < kCpuBlock; ++i) {
                entry.FeedClock(instance->Id(), clock++);
                ok = entry.Frame(instance->Id(), input, target) && ok;
            }
            const double w1 = Seconds(CLOCK_MONOTONIC);
            const double p1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
            const double c1 = Seconds(CLOCK_THREAD_CPUTIME_ID);
            if (!ok) return Fail("process frame failed (no-op run)");
            threadCpu.push_back((c1 - c0) / kCpuBlock);
            processCpu.push_back((p1 - p0) / kCpuBlock);
            wall.push_back((w1 - w0) / kCpuBlock);
        }
        const Census after = TakeCensus(CensusLimit(before));
        f.census = Compare(before, after, fresh);
        f.threadCpu = Median(threadCpu);
        f.processCpu = Median(processCpu);
        f.wall = Median(wall);

        // One line per size for the parent.
        std::printf("noop-result %d %d %.9f %.9f %.9f %d %d %d %d |%s\n", size.width, size.height, f.threadCpu,
                    f.processCpu, f.wall, f.census.liveDelta, f.census.namesIssued, f.driverNoop ? 1 : 0,
                    f.censusWorks ? 1 : 0, f.census.detail.c_str());
        std::fflush(stdout);

        target.Destroy();
        input.Destroy();
        instance->Deinstantiate();
    }
    if (!host.Violations().empty()) std::fprintf(stderr, "%s\n", host.ViolationReport().c_str());
    return 0;
}

// Runs this program again with GALLIUM_NOOP=1 and collects its result lines.
int RunNoop(const Options& opt, std::vector<NoopFigures>* figures) {
    int fds[2];
    if (pipe(fds) != 0) return Fail(std::string("pipe: ") + std::strerror(errno));
    std::vector<std::string> args = {"qv-bench", "--noop-child", "--cpu-frames", std::to_string(opt.cpuFrames),
                                     "--plugin", opt.plugin};
    if (opt.quick) args.push_back("--quick");
    const pid_t pid = fork();
    if (pid < 0) return Fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        setenv("GALLIUM_NOOP", "1", 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        std::fprintf(stderr, "qv-bench: exec of the no-op run failed: %s\n", std::strerror(errno));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(fds[0]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        NoopFigures f;
        int noop = 0, works = 0;
        char detail[1024] = {0};
        if (std::sscanf(line.c_str(), "noop-result %d %d %lf %lf %lf %d %d %d %d |%1023[^\n]", &f.size.width,
                        &f.size.height, &f.threadCpu, &f.processCpu, &f.wall, &f.census.liveDelta,
                        &f.census.namesIssued, &noop, &works, detail) >= 9) {
            f.driverNoop = noop != 0;
            f.censusWorks = works != 0;
            f.census.detail = detail;
            figures->push_back(f);
        }
    }
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return Fail("the no-op run failed");
    if (figures->size() != Sizes(opt).size()) return Fail("the no-op run gave no figures");
    return 0;
}

// ---------------------------------------------------------------------------------------
// Report

std::string SizeText(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

std::string IssuedText(int issued) { return issued < 0 ? "n/a" : std::to_string(issued); }

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, &opt)) {
        Usage(stderr);
        return 2;
    }
    if (opt.noopChild) return RunNoopChild(opt);

    for (const char* name : {"FX_PERF", "FX_PASS_TIMES", "FX_DEMO_CLOCK", "GALLIUM_NOOP"}) {
        if (std::getenv(name)) std::fprintf(stderr, "qv-bench: warning: %s is set; figures may be skewed\n", name);
    }

    std::string command;
    for (int i = 0; i < argc; ++i) command += (i ? " " : "") + std::string(argv[i]);

    const double start = Seconds(CLOCK_MONOTONIC);
    std::vector<GpuFigures> gpu;
    std::string renderer;
    if (int status = RunGpu(opt, &gpu, &renderer); status != 0) return status;
    std::fprintf(stderr, "qv-bench: CPU run with GALLIUM_NOOP=1 (%d frames per size)\n", CpuFrames(opt));
    std::vector<NoopFigures> noop;
    if (int status = RunNoop(opt, &noop); status != 0) return status;
    const double total = Seconds(CLOCK_MONOTONIC) - start;

    bool objectsOk = true;
    std::printf("\nqv-bench  command: %s\n", command.c_str());
    std::printf("context: %s\nplug-in: %s\n", renderer.c_str(), opt.plugin.c_str());
    std::printf("input: built-in sample picture at the output size; all parameters at their defaults\n\n");

    std::printf("GPU time per frame (wall clock, glFinish after each frame), median of %d interleaved frames\n",
                opt.frames);
    std::printf("%-10s %16s %16s %16s %13s %16s %9s\n", "size", "plug-in ms", "copy ms", "thermal ms",
                "plug-in/copy", "plug-in/thermal", "contract");
    auto cell = [](const std::vector<double>& v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f (%.1f)", Median(v) * 1e3, Minimum(v) * 1e3);
        return std::string(text);
    };
    for (const GpuFigures& f : gpu) {
        const double p = Median(f.plugin), c = Median(f.copy), t = Median(f.thermal);
        std::printf("%-10s %16s %16s %16s %12.1fx %15.2fx %9s\n", SizeText(f.size).c_str(), cell(f.plugin).c_str(),
                    cell(f.copy).c_str(), cell(f.thermal).c_str(), p / c, p / t,
                    f.contractViolations == 0 ? "ok" : "VIOLATED");
    }
    std::printf("(ms cells: median (minimum); ratios from the medians)\n");

    std::printf("\nCPU time per plug-in frame (codes 20, 38, 17) with GALLIUM_NOOP=1 (driver does no work),\n"
                "median of %d blocks of %d frames\n",
                CpuBlocks(opt), kCpuBlock);
    std::printf("%-10s %14s %15s %9s %15s %13s\n", "size", "thread cpu us", "process cpu us", "wall us",
                "GL objects +/-", "names issued");
    for (const NoopFigures& f : noop) {
        std::printf("%-10s %14.1f %15.1f %9.1f %15d %13s\n", SizeText(f.size).c_str(), f.threadCpu * 1e6,
                    f.processCpu * 1e6, f.wall * 1e6, f.census.liveDelta, IssuedText(f.census.namesIssued).c_str());
        if (!f.driverNoop) std::printf("  note: GALLIUM_NOOP=1 had no effect (a clear reached memory); CPU figures include rendering\n");
        if (!f.censusWorks) std::printf("  note: glIs* census failed its self-test under GALLIUM_NOOP; see the GPU run counts below\n");
        if (f.census.liveDelta != 0 || f.census.namesIssued > 0) {
            objectsOk = false;
            std::printf("  objects changed over %d steady frames: %s\n", CpuFrames(opt), f.census.detail.c_str());
        }
    }
    std::printf("\nGL objects over the %d timed GPU-run plug-in frames (cross-check):", opt.frames);
    for (const GpuFigures& f : gpu) {
        std::printf("  %s %+d live, %s issued", SizeText(f.size).c_str(), f.census.liveDelta,
                    IssuedText(f.census.namesIssued).c_str());
        // The bench's own draws create nothing, so any change is the plug-in's.
        if (f.census.liveDelta != 0 || f.census.namesIssued > 0) {
            objectsOk = false;
            std::printf(" (%s)", f.census.detail.c_str());
        }
    }
    std::printf("\n");
    for (const GpuFigures& f : gpu) {
        if (f.coverage <= 0.0) std::printf("warning: %s output is fully transparent\n", SizeText(f.size).c_str());
        if (f.contractViolations) std::printf("warning: %s: %zu host contract violation(s) on the checked frame\n",
                                              SizeText(f.size).c_str(), f.contractViolations);
    }
    std::printf("total run time %.0f s; result: %s\n", total,
                objectsOk ? "no GL objects created per steady frame" : "FAIL: GL objects created per steady frame");
    return objectsOk ? 0 : 1;
}
