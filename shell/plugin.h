// The quick-start plug-in: parameters as objects, one generated main program, the frame clock.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ffgl_plugin.h"
#include "shell/frame_clock.h"
#include "shell/fullscreen_quad.h"
#include "shell/param.h"
#include "shell/shader_program.h"

namespace ffglqs {

class Plugin : public CFFGLPlugin {
public:
    Plugin();
    ~Plugin() override;

    FFUInt32 InitGL(const FFGLViewportStruct* viewport) override;
    FFUInt32 DeInitGL() override;
    // "%f" of the value, cut to 16 characters; valid until the next display query on the
    // calling thread. Null for text parameters and bad indices.
    char* GetParameterDisplay(FFUInt32 index) override;
    FFUInt32 SetFloatParameter(FFUInt32 index, float value) override;
    FFUInt32 SetTextParameter(FFUInt32 index, const char* value) override;
    float GetFloatParameter(FFUInt32 index) override;
    char* GetTextParameter(FFUInt32 index) override;
    FFUInt32 ProcessOpenGL(ProcessOpenGLStruct* frame) override;
    void SetSampleRate(FFUInt32 sampleRate) override;

    virtual bool OnInitGL() { return true; }
    virtual void OnBeforeRender() {}
    virtual FFUInt32 Render(ProcessOpenGLStruct* frame) = 0;
    virtual void OnDeInitGL() {}

    // Registers a parameter at the next host index.
    void AddParam(std::shared_ptr<Param> param);
    void AddParam(std::shared_ptr<ParamOption> param);

    void SetFragmentShader(std::string text) { fragmentShader_ = std::move(text); }
    const std::string& GetFragmentShader() const { return fragmentShader_; }
    void Include(int snippetId);

    // Header, input declarations, one uniform declaration per parameter, included snippets, text.
    std::string BuildFragmentSource(const std::string& fragmentText) const;
    void SendParamUniforms(ShaderProgram& program) const;
    void SendStandardUniforms(ShaderProgram& program) const;
    void UpdateClock();

    const std::vector<std::shared_ptr<Param>>& GetParams() const { return params_; }
    const FrameClock& GetClock() const { return clock_; }
    const ShaderProgram& GetMainShader() const { return mainShader_; }

protected:
    ShaderProgram mainShader_;
    FullscreenQuad quad_;
    std::string fragmentHeader_;
    std::string vertexShader_;

private:
    std::vector<std::shared_ptr<Param>> params_;
    std::vector<std::shared_ptr<ParamTrigger>> triggers_;  // reset to 0 after every frame
    std::string fragmentShader_;
    std::set<int> includes_;
    FrameClock clock_;
};

}  // namespace ffglqs
