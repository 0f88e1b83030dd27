/*
 * Calls the plug-in's entry point directly for the timed frames: Open finds it, then FeedClock and
 * Frame send the host's calls through it, so Open must have succeeded first.
 */
#include "bench/direct_entry.h"

#include <dlfcn.h>

#include <cmath>

namespace qvbench {

DirectEntry::~DirectEntry() {
    if (handle_) dlclose(handle_);
}

bool DirectEntry::Open(const std::string& path) {
    // RTLD_NOLOAD yields a handle just for a library that is already loaded, and null otherwise.
    // The handle holds a reference of its own, which the destructor gives back.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (handle_) plugMain_ = reinterpret_cast<FFPlugMainFunc>(dlsym(handle_, "plugMain"));
    return plugMain_ != nullptr;
}

void DirectEntry::FeedClock(FFInstanceID id, int n, double fps) const {
    double seconds = n / fps;
    // Two beats a second, four to a bar: at 60 fps, frame 60 gives bar phase 0.5 and frame 120
    // gives 0 again.
    const double bars = seconds * 120.0 / 60.0 / 4.0;
    SetBeatinfoStruct beat{120.0f, static_cast<float>(bars - std::floor(bars))};
    FFMixed arg;
    arg.PointerValue = &seconds;
    plugMain_(FF_SET_TIME, arg, id);
    arg.PointerValue = &beat;
    plugMain_(FF_SET_BEAT_INFO, arg, id);
}

bool DirectEntry::Frame(FFInstanceID id, const qvhost::InputTexture& input,
                        const qvhost::HostFramebuffer& target) const {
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

}  // namespace qvbench
