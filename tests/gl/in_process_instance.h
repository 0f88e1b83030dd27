// One instance of the registered effect, created and called in this process through the plug-in's
// own dispatcher exactly as a host calls plugMain, with its FXBase at hand for reading state back.
#pragma once

#include <string>

#include "framework/fx_base.h"
#include "host/gl_textures.h"
#include "platform/ffgl_dispatch.h"

namespace qvtest {

// One instance of the registered effect, called as a host calls it.
class InProcessInstance {
public:
    InProcessInstance(int width, int height) {
        FFGLViewportStruct viewport{0, 0, FFGLuint(width), FFGLuint(height)};
        handle_ = Call(FF_INSTANTIATE_GL, &viewport, nullptr).PointerValue;
        effect_ = dynamic_cast<FXBase*>(static_cast<ffglqs::Plugin*>(handle_));
    }
    ~InProcessInstance() {
        if (handle_)
            Call(FF_DEINSTANTIATE_GL, nullptr, handle_);
    }
    FXBase* Effect() const { return effect_; }

    void Set(const std::string& name, float value) { effect_->FindParam(name)->SetValue(value); }
    void SetTime(double seconds) {
        FFMixed input;
        input.PointerValue = &seconds;
        DispatchPlugMain(FF_SET_TIME, input, handle_);
    }
    void Resize(int width, int height) {
        FFGLViewportStruct viewport{0, 0, FFGLuint(width), FFGLuint(height)};
        Call(FF_RESIZE, &viewport, handle_);
    }
    // A frame into `target` with the GL viewport (0, 0, viewportWidth, viewportHeight), which may
    // be larger than the target: what lies outside is clipped and costs nothing.
    bool Frame(GLuint texture, int width, int height, const qvhost::HostFramebuffer& target, int viewportWidth = 0,
               int viewportHeight = 0) {
        FFGLTextureStruct record{FFUInt32(width), FFUInt32(height), FFUInt32(width), FFUInt32(height), texture};
        FFGLTextureStruct* inputs[1] = {&record};
        ProcessOpenGLStruct frame{1, inputs, target.Framebuffer()};
        target.BindForFrame();
        if (viewportWidth > 0)
            glViewport(0, 0, viewportWidth, viewportHeight);
        const bool ok = Call(FF_PROCESS_OPENGL, &frame, handle_).UIntValue == FF_SUCCESS;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 0, 0);
        return ok;
    }

private:
    static FFMixed Call(FFUInt32 code, void* pointer, void* handle) {
        FFMixed input;
        input.PointerValue = pointer;
        return DispatchPlugMain(code, input, handle);
    }
    void* handle_ = nullptr;
    FXBase* effect_ = nullptr;
};

}  // namespace qvtest
