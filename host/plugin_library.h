// An FFGL plug-in driven inside the calling host's own GL context, as an application that
// draws with OpenGL itself uses one (the OBS module): no context of its own and no checks of
// the context's state (the caller sets the default state before a call and puts its own back
// after it). Loading and the calls only; it makes no GL call itself, and nothing here touches
// GL until the caller's first plugMain call.
//
//     qvhost::PluginLibrary plugin;
//     plugin.Load(path, &error);                       // dlopen, code 34
//     FFInstanceID id = plugin.Instantiate(w, h);       // code 18, in the caller's context
//     plugin.SetParameter(id, index, value);            // code 8
//     plugin.ProcessFrame(id, input, hostFbo);          // code 17
//     plugin.Deinstantiate(id);                         // code 19
#pragma once

#include <string>
#include <vector>

#include "host/plugin_parameters.h"
#include "platform/ffgl.h"

namespace qvhost {

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();  // Unload()
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Opens the library, finds plugMain and SetLogCallback, passes `log` (may be null) and
    // initialises (code 34). False with the reason in *error.
    bool Load(const std::string& path, FFLogCallback log, std::string* error);
    // Deinitialises (code 2) and closes the library. Instances must be gone first.
    void Unload();
    bool Loaded() const { return plugMain_ != nullptr; }

    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr) const;
    std::string Name() const;  // code 0, trimmed; "" when it does not answer
    std::vector<ParameterInfo> Parameters(FFInstanceID instance = nullptr) const;

    // Code 18 with the viewport (0, 0, width, height); null on failure or a size of 0.
    FFInstanceID Instantiate(int width, int height) const;
    bool Resize(FFInstanceID instance, int width, int height) const;        // code 23
    bool SetTime(FFInstanceID instance, double seconds) const;              // code 20
    bool SetParameter(FFInstanceID instance, FFUInt32 index, float value) const;  // code 8
    // Code 17 with one input texture and `hostFbo` as the host's framebuffer (bound by the caller).
    bool ProcessFrame(FFInstanceID instance, const FFGLTextureStruct& input, FFGLuint hostFbo) const;
    bool Deinstantiate(FFInstanceID instance) const;                         // code 19

private:
    void* library_ = nullptr;
    FFPlugMainFunc plugMain_ = nullptr;
};

}  // namespace qvhost
