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
#include "shell/frame_clock.h"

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
// The plug-in stays open while a host holds an f0r_init or any instance lives: one host part
// closing its filter (MLT reads every filter's description through an instance of its own,
// then calls f0r_deinit) must not close the effect under the instances still drawing.
std::mutex gLifeMutex;
std::atomic<bool> gOpen{false};
int gInits = 0;      // f0r_init calls not yet matched by f0r_deinit
int gInstances = 0;  // instances made and not yet destroyed
// f0r_construct calls wait for each other: instances are made one at a time, whichever
// threads a host makes them on.
std::mutex gConstructMutex;

// With gLifeMutex held.
void CloseWhenUnused() {
    if (gInits > 0 || gInstances > 0 || !gOpen) return;
    gPlugin.Close();
    gOpen = false;
}

qvfrei0r::FilterInstance* AsInstance(f0r_instance_t instance) { return static_cast<qvfrei0r::FilterInstance*>(instance); }

void Complain(const std::string& line) {
    std::fprintf(stderr, "%s (frei0r): %s\n", qvfrei0r::ThisFilter().name, line.c_str());
    // Windows editors have no console to show stderr.
    try {
        platform::DebuggerOutput((std::string(qvfrei0r::ThisFilter().name) + " (frei0r): " + line + "\n").c_str());
    } catch (...) {
    }
}

// An instance, else one that passes frames through where the host needs one, else null (the
// reason said once on stderr).
f0r_instance_t Construct(unsigned int width, unsigned int height) {
    std::string error;
    std::unique_ptr<qvfrei0r::FilterInstance> instance = qvfrei0r::FilterInstance::Create(gPlugin, width, height, &error);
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
}

}  // namespace

extern "C" {

QV_FREI0R_EXPORT int f0r_init() {
    std::lock_guard<std::mutex> life(gLifeMutex);
    if (gOpen) {
        ++gInits;
        return 1;
    }
    try {
        // The effect's frame clock follows the host time (the clip's), not the wall clock.
        FollowHostTimeInProcess();
        std::string error;
        gOpen = gPlugin.Open(&error);
        if (!gOpen) Complain("cannot start the effect: " + error);
    } catch (...) {
        gOpen = false;
    }
    if (gOpen) ++gInits;
    return gOpen ? 1 : 0;
}

QV_FREI0R_EXPORT void f0r_deinit() {
    std::lock_guard<std::mutex> life(gLifeMutex);
    if (gInits > 0) --gInits;
    CloseWhenUnused();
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
    std::unique_lock<std::mutex> life(gLifeMutex);
    if (!gOpen) {
        Complain("not initialised (f0r_init failed)");
        return nullptr;
    }
    // Counted before the plug-in is let go of, so that no f0r_deinit closes it meanwhile.
    ++gInstances;
    life.unlock();
    f0r_instance_t made = nullptr;
    try {
        std::lock_guard<std::mutex> lock(gConstructMutex);
        made = Construct(width, height);
    } catch (...) {
        Complain("out of memory making an instance");
    }
    if (made == nullptr) {
        life.lock();
        --gInstances;
        CloseWhenUnused();
    }
    return made;
}

QV_FREI0R_EXPORT void f0r_destruct(f0r_instance_t instance) {
    if (instance == nullptr) return;
    try {
        delete AsInstance(instance);
    } catch (...) {
    }
    std::lock_guard<std::mutex> life(gLifeMutex);
    if (gInstances > 0) --gInstances;
    CloseWhenUnused();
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
