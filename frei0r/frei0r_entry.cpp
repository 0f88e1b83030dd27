// The frei0r 1.2 entry points of quor_vantor.so. f0r_init attaches the effect linked into this
// library once; every instance then drives it through plugMain from its own GL context. No
// exception crosses into the host: a failed construct is a null instance and one line on
// stderr, anything else thrown inside a call leaves the call without effect.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os.h"
#include "frei0r/filter_identity.h"
#include "frei0r/filter_instance.h"
#include "frei0r/filter_plugin.h"
#include "frei0r/host_program.h"

// A C header without C++ guards.
extern "C" {
#include <frei0r.h>
}

// Everything else in the library is hidden (frei0r.map; on Windows nothing else is exported).
#if defined(_WIN32)
#define QV_FREI0R_EXPORT __declspec(dllexport)
#else
#define QV_FREI0R_EXPORT __attribute__((visibility("default")))
#endif

namespace {

qvfrei0r::FilterPlugin gPlugin;
bool gOpen = false;
// Instances are made one at a time: the first one loads the GL entry points (once per
// process), which must not happen while another thread already draws.
std::mutex gConstructMutex;

qvfrei0r::FilterInstance* AsInstance(f0r_instance_t instance) { return static_cast<qvfrei0r::FilterInstance*>(instance); }

void Complain(const std::string& line) {
    std::fprintf(stderr, "Quor Vantor (frei0r): %s\n", line.c_str());
    // Windows editors have no console to show stderr.
    try {
        platform::DebuggerOutput(("Quor Vantor (frei0r): " + line + "\n").c_str());
    } catch (...) {
    }
}

}  // namespace

extern "C" {

QV_FREI0R_EXPORT int f0r_init() {
    if (gOpen) return 1;
    try {
        // The effect's frame clock follows the host time (the clip's), not the wall clock.
#if defined(_WIN32)
        if (std::getenv("FX_DEMO_CLOCK") == nullptr) _putenv_s("FX_DEMO_CLOCK", "1");
#else
        setenv("FX_DEMO_CLOCK", "1", 0);
#endif
        std::string error;
        gOpen = gPlugin.Open(&error);
        if (!gOpen) Complain("cannot start the effect: " + error);
    } catch (...) {
        gOpen = false;
    }
    return gOpen ? 1 : 0;
}

QV_FREI0R_EXPORT void f0r_deinit() {
    if (gOpen) gPlugin.Close();
    gOpen = false;
}

QV_FREI0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    if (info == nullptr) return;
    info->name = qvfrei0r::ThisFilter().name;
    info->author = qvfrei0r::ThisFilter().author;
    info->plugin_type = F0R_PLUGIN_TYPE_FILTER;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = QV_VERSION_MAJOR;
    info->minor_version = QV_VERSION_MINOR;
    info->num_params = gOpen ? static_cast<int>(gPlugin.Controls().size()) : 0;
    info->explanation = qvfrei0r::ThisFilter().explanation;
}

QV_FREI0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int index) {
    if (info == nullptr || !gOpen || index < 0 || index >= static_cast<int>(gPlugin.Controls().size())) return;
    const qvfrei0r::Control& c = gPlugin.Controls()[index];
    info->name = c.name;
    info->type = c.IsOption() ? F0R_PARAM_STRING : F0R_PARAM_DOUBLE;
    info->explanation = c.explanation;
}

QV_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    if (!gOpen) {
        Complain("not initialised (f0r_init failed)");
        return nullptr;
    }
    try {
        std::lock_guard<std::mutex> lock(gConstructMutex);
        std::string error;
        std::unique_ptr<qvfrei0r::FilterInstance> instance =
            qvfrei0r::FilterInstance::Create(gPlugin, width, height, &error);
        if (instance) return instance.release();
        // MLT lists a filter, and keeps it in a project, only when an instance can be made
        // (it reads the description through one); GStreamer caches a filter without one as
        // missing until its registry is rebuilt. There the instance passes frames through and
        // one line per process says so. Everywhere else (ffmpeg) no instance is the failure
        // the host reports.
        const qvfrei0r::HostProgram host = qvfrei0r::CallingHostProgram();
        if (host == qvfrei0r::HostProgram::Mlt || host == qvfrei0r::HostProgram::Gstreamer) {
            instance = qvfrei0r::FilterInstance::PassingThrough(gPlugin, width, height);
            if (instance) {
                static std::atomic<bool> told{false};
                if (!told.exchange(true))
                    Complain(error + "; frames pass through unchanged (" +
                             (host == qvfrei0r::HostProgram::Mlt ? "the effect and its settings stay in the project"
                                                                  : "the element stays registered") +
                             ")");
                return instance.release();
            }
        }
        Complain(error);
        return nullptr;
    } catch (...) {
        Complain("out of memory making an instance");
        return nullptr;
    }
}

QV_FREI0R_EXPORT void f0r_destruct(f0r_instance_t instance) {
    try {
        delete AsInstance(instance);
    } catch (...) {
    }
}

QV_FREI0R_EXPORT void f0r_set_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    if (instance == nullptr) return;
    try {
        AsInstance(instance)->SetControl(index, param);
    } catch (...) {
    }
}

QV_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t instance, f0r_param_t param, int index) {
    if (instance == nullptr) return;
    AsInstance(instance)->GetControl(index, param);
}

QV_FREI0R_EXPORT void f0r_update(f0r_instance_t instance, double time, const uint32_t* inframe,
                                                       uint32_t* outframe) {
    if (instance == nullptr) return;
    try {
        AsInstance(instance)->Update(time, inframe, outframe);
    } catch (...) {
    }
}

QV_FREI0R_EXPORT void f0r_update2(f0r_instance_t instance, double time, const uint32_t* inframe1,
                                                        const uint32_t*, const uint32_t*, uint32_t* outframe) {
    f0r_update(instance, time, inframe1, outframe);
}

}  // extern "C"
