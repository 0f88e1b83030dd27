/*
 * Runs an effect from parameter registration to the drawn frame. AddParam appends to a list whose
 * positions are the host's indices; InitGL generates and compiles the main program from that list,
 * the included snippets and the fragment text. Parameters, snippets and text must therefore be set
 * before InitGL, as later additions do not rebuild the program. ProcessOpenGL then advances the
 * clock, sends the uniforms and hands over to the subclass's Render. Declaring and sending
 * uniforms use the same walk over the list, which keeps names and types in step.
 */
#include "shell/plugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gl.h"
#include "platform/os.h"
#include "shaders/quickstart.h"
#include "shell/param_uniforms.h"
#include "shell/snippet_registry.h"

namespace ffglqs {
namespace {

// The display text of the last query on this thread, for every instance: hosts copy it
// straight away, and a host that queries from two threads must never get the other thread's
// text. 16 characters and a terminator that is never written over.
thread_local char g_displayText[17];

// Callers downcast to ParamText on this test alone, so a parameter with either type must really be
// a ParamText.
bool IsTextParam(const Param& param) {
    return param.GetType() == FF_TYPE_TEXT || param.GetType() == FF_TYPE_FILE;
}

// Makes no program current when a frame leaves, also by an exception.
struct ProgramUnbinder {
    ~ProgramUnbinder() { glUseProgram(0); }
};

}  // namespace

void HsvToRgb(float hue, float saturation, float value, float& r, float& g, float& b) {
    // Hue wraps around (1.0 is 0.0); a non-finite hue cannot pick a sector.
    hue = std::isfinite(hue) ? hue - std::floor(hue) : 0.0f;
    if (hue >= 1.0f)
        hue = 0.0f;  // rounding of tiny negative hues
    // Six sectors of the colour circle, with f the position inside one. Hue 0.25 at full
    // saturation and value gives h = 1.5, sector 1, f = 0.5, so q = 0.5, p = 0 and the colour is
    // (0.5, 1, 0).
    const float h = hue * 6.0f;
    const float sector = std::floor(h);
    const float f = h - sector;
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (static_cast<int>(sector)) {
    case 0: r = value; g = t; b = p; break;
    case 1: r = q; g = value; b = p; break;
    case 2: r = p; g = value; b = t; break;
    case 3: r = p; g = q; b = value; break;
    case 4: r = t; g = p; b = value; break;
    default: r = value; g = p; b = q; break;
    }
}

Plugin::Plugin() : fragmentHeader_(kStandardFragmentHeader), vertexShader_(kEffectVS) {
    clock_.startStamp = platform::MonotonicNanoseconds();
}

Plugin::~Plugin() = default;

void Plugin::AddParam(std::shared_ptr<Param> param) {
    // The host index is the position the parameter is about to take in params_, so entries must
    // never be removed or reordered.
    const auto index = static_cast<FFUInt32>(params_.size());
    if (IsTextParam(*param)) {
        const auto* text = static_cast<const ParamText*>(param.get());
        SetTextParamInfo(index, param->GetName(), param->GetType(), text->GetText());
    } else {
        const float value = param->GetValue();
        SetParamInfo(index, param->GetName(), param->GetType(), value);
        // The table clamps standard defaults into 0..1; the host must see the real default.
        if (value < 0.0f || value > 1.0f)
            OverrideParamDefault(index, value);
        if (const auto* range = dynamic_cast<const ParamRange*>(param.get()))
            SetParamRange(index, range->GetRange().min, range->GetRange().max);
        // The trigger is shared by both lists; params_ serves the host, triggers_ the reset after
        // each frame.
        if (auto trigger = std::dynamic_pointer_cast<ParamTrigger>(param))
            triggers_.push_back(std::move(trigger));
    }
    params_.push_back(std::move(param));
}

void Plugin::AddParam(std::shared_ptr<ParamOption> param) {
    const auto index = static_cast<FFUInt32>(params_.size());
    const auto& elements = param->GetElements();
    SetOptionParamInfo(index, param->GetName(), static_cast<FFUInt32>(elements.size()), param->GetValue());
    // The host is given the position i as the element's value, not Element::value, because
    // ParamOption::SetValue expects an index.
    for (size_t i = 0; i < elements.size(); ++i)
        SetParamElementInfo(index, static_cast<FFUInt32>(i), elements[i].name, static_cast<float>(i));
    params_.push_back(std::move(param));
}

void Plugin::Include(int snippetId) {
    if (!includes_.insert(snippetId).second)
        return;
    // Dependencies are added as listed and not followed further, and a later Include of one of
    // them returns early, so the registry's list has to be complete.
    for (int dependency : SnippetRegistry::Instance().Dependencies(snippetId))
        includes_.insert(dependency);
}

std::string Plugin::BuildFragmentSource(const std::string& fragmentText) const {
    std::string source = fragmentHeader_;
    ForEachParamUniform(params_, [&](UniformShape shape, size_t i) {
        const std::string& name = params_[i]->GetName();
        switch (shape) {
        case UniformShape::Vec3Colour: source += "uniform vec3 " + name + ";\n"; break;
        case UniformShape::Vec4Hsba: source += "uniform vec4 " + name + ";\n"; break;
        case UniformShape::Bool: source += "uniform bool " + name + ";\n"; break;
        case UniformShape::Float: source += "uniform float " + name + ";\n"; break;
        }
    });
    // The set yields ascending ids, each once. GLSL needs a function declared before its use, so a
    // snippet that calls another needs the higher id.
    for (int id : includes_)
        source += SnippetRegistry::Instance().Text(id);
    source += fragmentText;
    return source;
}

void Plugin::SendParamUniforms(ShaderProgram& program) const {
    ForEachParamUniform(params_, [&](UniformShape shape, size_t i) {
        // A group goes by the name of its first parameter, as in BuildFragmentSource. The
        // glUniform calls act on the current program, so this one must be in use already; they
        // ignore location -1.
        const GLint location = program.UniformLocation(params_[i]->GetName());
        switch (shape) {
        case UniformShape::Vec3Colour:
            glUniform3f(location, params_[i]->GetValue(), params_[i + 1]->GetValue(), params_[i + 2]->GetValue());
            break;
        case UniformShape::Vec4Hsba: {
            float r, g, b;
            HsvToRgb(params_[i]->GetValue(), params_[i + 1]->GetValue(), params_[i + 2]->GetValue(), r, g, b);
            glUniform4f(location, r, g, b, params_[i + 3]->GetValue());
            break;
        }
        case UniformShape::Bool:
            glUniform1i(location, params_[i]->GetValue() != 0.0f);
            break;
        case UniformShape::Float:
            glUniform1f(location, params_[i]->GetValue());
            break;
        }
    });
}

void Plugin::SendStandardUniforms(ShaderProgram& program) const {
    glUniform1f(program.UniformLocation("time"), clock_.time);
    glUniform1f(program.UniformLocation("deltaTime"), clock_.deltaTime);
    glUniform1i(program.UniformLocation("frame"), clock_.frame);
    const FFGLViewportStruct& viewport = GetViewport();
    glUniform2f(program.UniformLocation("resolution"), static_cast<float>(viewport.width),
                static_cast<float>(viewport.height));
    glUniform1f(program.UniformLocation("bpm"), GetBpm());
    glUniform1f(program.UniformLocation("phase"), GetBarPhase());
    // Programs that declare it (the shared library does) get the grain phase worked out in double.
    glUniform1f(program.UniformLocation("fxGrainPhase"), clock_.grainPhase);
}

void Plugin::UpdateClock() {
    clock_.Advance(DemoClockEnabled(), GetHostTime(), platform::MonotonicNanoseconds());
}

FFUInt32 Plugin::InitGL(const FFGLViewportStruct* viewport) {
    if (!viewport)
        return FF_FAIL;
    const std::string fragmentSource = BuildFragmentSource(fragmentShader_);
    if (!mainShader_.Compile(vertexShader_, "", fragmentSource)) {
        // Every failure path cleans up through DeInitGL, so OnDeInitGL can run without OnInitGL
        // having run or succeeded, and overrides must cope with that.
        DeInitGL();
        return FF_FAIL;
    }
    if (!quad_.Create()) {
        DeInitGL();
        return FF_FAIL;
    }
    if (!OnInitGL()) {
        DeInitGL();
        return FF_FAIL;
    }
    // Stored only after success, so OnInitGL cannot yet read this viewport through GetViewport.
    StoreViewport(*viewport);
    return FF_SUCCESS;
}

FFUInt32 Plugin::DeInitGL() {
    // The main program and quad are released first; OnDeInitGL must not draw with them.
    mainShader_.Release();
    quad_.Release();
    OnDeInitGL();
    return FF_SUCCESS;
}

char* Plugin::GetParameterDisplay(FFUInt32 index) {
    if (index >= params_.size() || IsTextParam(*params_[index]))
        return nullptr;
    // The longest finite float takes 47 characters with its sign, which fits. 12345678848 prints
    // as 18 characters and is cut to "12345678848.0000".
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%f", static_cast<double>(params_[index]->GetValue()));
    constexpr size_t kCharacters = sizeof g_displayText - 1;
    std::memset(g_displayText, 0, sizeof g_displayText);
    std::memcpy(g_displayText, formatted, std::min(kCharacters, std::strlen(formatted)));
    return g_displayText;
}

FFUInt32 Plugin::SetFloatParameter(FFUInt32 index, float value) {
    if (index >= params_.size())
        return FF_FAIL;
    params_[index]->SetValue(value);
    return FF_SUCCESS;
}

FFUInt32 Plugin::SetTextParameter(FFUInt32 index, const char* value) {
    if (index >= params_.size() || !IsTextParam(*params_[index]))
        return FF_FAIL;
    static_cast<ParamText*>(params_[index].get())->SetText(value ? value : "");
    return FF_SUCCESS;
}

float Plugin::GetFloatParameter(FFUInt32 index) {
    return index < params_.size() ? params_[index]->GetValue() : 0.0f;
}

char* Plugin::GetTextParameter(FFUInt32 index) {
    if (index >= params_.size() || !IsTextParam(*params_[index]))
        return nullptr;
    // The pointer leads into the parameter's own string and is valid only until its text is next
    // set.
    return const_cast<char*>(static_cast<ParamText*>(params_[index].get())->GetText().c_str());
}

void Plugin::SetSampleRate(FFUInt32 sampleRate) {
    CFFGLPlugin::SetSampleRate(sampleRate);  // no FFT parameters to retune
}

FFUInt32 Plugin::ProcessOpenGL(ProcessOpenGLStruct* frame) {
    if (!frame || !mainShader_.IsReady())
        return FF_FAIL;
    if (!IsConnected()) {
        Connect();
        SetConnected(true);
    }
    // Must precede SendStandardUniforms, which reads the time and frame advanced here.
    UpdateClock();
    // Declared before the program is bound, so every exit below unbinds, whatever program Render
    // leaves current.
    ProgramUnbinder unbindOnExit;
    glUseProgram(mainShader_.Program());
    SendStandardUniforms(mainShader_);
    SendParamUniforms(mainShader_);
    // The main program is still current here, so an override can add its own uniforms.
    OnBeforeRender();
    const FFUInt32 result = Render(frame);
    // Reset only after Render, so that a trigger's uniform is true for the frame that consumed it.
    for (const auto& trigger : triggers_)
        trigger->Reset();
    return result;
}

}  // namespace ffglqs
