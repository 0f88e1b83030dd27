// qv-frei0r-glx-host: a host that draws with OpenGL through GLX on the thread that runs the
// filter (a player, an MLT consumer in GPU mode). With the host's GLX context current on a
// window, on a pbuffer, and with draw and read on two pbuffers, every filter call
// (f0r_construct, f0r_set_param_value, f0r_update, f0r_destruct) must return with the same
// display, context, draw and read drawables current, the host's own GL state as it left it, no
// X error, and the host still drawing (a clear read back). And the filter's frames must equal,
// byte for byte, those of a run with no context current. The GLX runs come first, so the
// filter also loads its GL entry points beside a GLX context. Needs an X server with GLX
// (glx_host_test.sh starts one). Exit 1 on any failure.
//   qv-frei0r-glx-host [--filter PATH]
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testhost/animated_sample.h"
#include "frei0r/frei0r_library.h"

namespace {

using Frames = std::vector<std::vector<uint8_t>>;

constexpr int kWidth = 64, kHeight = 48, kFrames = 4;
constexpr int kPalette = 0, kGrain = 3;

int gXErrors = 0;
int CountXError(Display*, XErrorEvent* event) {
    ++gXErrors;
    std::fprintf(stderr, "X error: request %d.%d, error %d\n", event->request_code, event->minor_code,
                 event->error_code);
    return 0;
}

int gFailures = 0;
void Fail(const std::string& what) {
    ++gFailures;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
}

// What the host made current, and the colour its read drawable shows when it is not the draw one.
struct HostBinding {
    const char* name;
    Display* display;
    GLXDrawable draw, read;
    GLXContext context;
    uint8_t readColour[3];
};

uint8_t Channel(int step, int k) { return static_cast<uint8_t>((step * 53 + k * 97 + 11) % 256); }

// The host clears to a colour of its own for `step` and reads one pixel back: the colour itself
// when it reads what it draws, else the read drawable's own.
void CheckHostDraws(const HostBinding& host, int step, const std::string& when) {
    const uint8_t colour[3] = {Channel(step, 0), Channel(step, 1), Channel(step, 2)};
    glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    uint8_t pixel[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    const uint8_t* expected = host.draw == host.read ? colour : host.readColour;
    if (std::memcmp(pixel, expected, 3) != 0 || glGetError() != GL_NO_ERROR) {
        char line[160];
        std::snprintf(line, sizeof line, "%s, %s: the host read %d %d %d, expected %d %d %d", host.name, when.c_str(),
                      pixel[0], pixel[1], pixel[2], expected[0], expected[1], expected[2]);
        Fail(line);
    }
}

// After a filter call: the host's binding current again, its clear colour (state of its own
// context) as it set it before the call, no X error, and it draws.
void CheckHostIntact(const HostBinding& host, int step, const std::string& when) {
    XSync(host.display, False);
    const struct {
        bool holds;
        const char* otherwise;
    } checks[] = {
        {glXGetCurrentContext() == host.context, "another GLX context current"},
        {glXGetCurrentDisplay() == host.display, "another display current"},
        {glXGetCurrentDrawable() == host.draw, "another draw drawable"},
        {glXGetCurrentReadDrawable() == host.read, "another read drawable"},
        {gXErrors == 0, "X errors"},
    };
    for (const auto& check : checks)
        if (!check.holds) Fail(std::string(host.name) + ", " + when + ": " + check.otherwise);
    gXErrors = 0;
    if (glXGetCurrentContext() != host.context) return;
    float clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const int prior = step - 1;
    if (prior >= 0 && (clear[0] != Channel(prior, 0) / 255.0f || clear[2] != Channel(prior, 2) / 255.0f))
        Fail(std::string(host.name) + ", " + when + ": the host's clear colour changed");
    CheckHostDraws(host, step, when);
}

// One run of the filter: made, two controls set, kFrames frames of the moving sample, destroyed.
// With a host binding, the host is checked after every call.
Frames RunFilter(const qvfrei0r::Frei0rApi& api, const HostBinding* host) {
    Frames frames;
    int step = 0;
    auto check = [&](const std::string& when) {
        if (host) CheckHostIntact(*host, ++step, when);
    };
    if (host) CheckHostDraws(*host, step, "before the filter");
    f0r_instance_t instance = api.construct(kWidth, kHeight);
    check("after f0r_construct");
    if (instance == nullptr) {
        Fail(std::string(host ? host->name : "no context") + ": f0r_construct returned null");
        return frames;
    }
    const char* palette = "Thermal";
    api.set(instance, &palette, kPalette);
    check("after f0r_set_param_value");
    double grain = 0.6;
    api.set(instance, &grain, kGrain);
    for (int n = 0; n < kFrames; ++n) {
        const qvhost::Image in = qvtesthost::MakeAnimatedSample(kWidth, kHeight, n, 25.0);
        std::vector<uint8_t> out(in.rgba.size());
        api.update(instance, n / 25.0, reinterpret_cast<const uint32_t*>(in.rgba.data()),
                   reinterpret_cast<uint32_t*>(out.data()));
        check("after f0r_update of frame " + std::to_string(n));
        frames.push_back(std::move(out));
    }
    api.destruct(instance);
    check("after f0r_destruct");
    return frames;
}

GLXFBConfig ChooseConfig(Display* display) {
    const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT | GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                              GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    GLXFBConfig config = count > 0 ? configs[0] : nullptr;
    if (configs) XFree(configs);
    return config;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path = QV_FREI0R_PATH;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--filter") path = argv[i + 1];

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "qv-frei0r-glx-host: cannot open the X display (DISPLAY=%s)\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 2;
    }
    XSetErrorHandler(CountXError);
    const GLXFBConfig config = ChooseConfig(display);
    GLXContext context = config ? glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "qv-frei0r-glx-host: no GLX context on this display\n");
        return 2;
    }
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    XSetWindowAttributes windowAttributes = {};
    const Window root = RootWindow(display, visual->screen);
    windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    const Window window = XCreateWindow(display, root, 0, 0, 32, 32, 0, visual->depth, InputOutput, visual->visual,
                                        CWColormap, &windowAttributes);
    XMapWindow(display, window);
    XFree(visual);
    const GLXWindow glxWindow = glXCreateWindow(display, config, window, nullptr);
    const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
    const GLXPbuffer pbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
    const GLXPbuffer readPbuffer = glXCreatePbuffer(display, config, pbufferAttributes);
    // The read pbuffer's own colour, painted once with it as the draw drawable.
    HostBinding hosts[] = {
        {"GLX window", display, glxWindow, glxWindow, context, {}},
        {"GLX pbuffer", display, pbuffer, pbuffer, context, {}},
        {"GLX draw and read pbuffers apart", display, pbuffer, readPbuffer, context, {40, 200, 120}},
    };
    if (!glXMakeContextCurrent(display, readPbuffer, readPbuffer, context)) {
        std::fprintf(stderr, "qv-frei0r-glx-host: cannot make the GLX context current\n");
        return 2;
    }
    glClearColor(40 / 255.0f, 200 / 255.0f, 120 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    std::printf("host: GLX, OpenGL %s on %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    std::string error;
    const qvfrei0r::Frei0rApi api = qvfrei0r::LoadFrei0r(path, &error);
    if (!api.ready) {
        std::fprintf(stderr, "qv-frei0r-glx-host: %s\n", error.c_str());
        return 2;
    }

    std::vector<Frames> withGlx;
    for (const HostBinding& host : hosts) {
        if (!glXMakeContextCurrent(display, host.draw, host.read, context)) {
            Fail(std::string(host.name) + ": the host cannot make its context current");
            continue;
        }
        withGlx.push_back(RunFilter(api, &host));
        std::printf("%s: %zu frames, %d failures so far\n", host.name, withGlx.back().size(), gFailures);
    }
    glXMakeContextCurrent(display, None, None, nullptr);
    const Frames reference = RunFilter(api, nullptr);
    if (static_cast<int>(reference.size()) != kFrames) Fail("the run without a context made no frames");
    for (size_t h = 0; h < withGlx.size(); ++h) {
        if (withGlx[h] != reference)
            Fail(std::string(hosts[h].name) + ": frames differ from the run without a context");
    }
    std::printf("no context: %zu frames; %s\n", reference.size(), gFailures ? "FAILED" : "all equal, host intact");

    glXDestroyPbuffer(display, readPbuffer);
    glXDestroyPbuffer(display, pbuffer);
    glXDestroyWindow(display, glxWindow);
    XDestroyWindow(display, window);
    XFreeColormap(display, windowAttributes.colormap);
    glXDestroyContext(display, context);
    XCloseDisplay(display);
    return gFailures == 0 ? 0 : 1;
}
