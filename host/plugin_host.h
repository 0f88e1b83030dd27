// An FFGL 2 host: loads the shared library (dlopen with RTLD_NOW | RTLD_LOCAL on Linux,
// LoadLibrary on Windows), finds plugMain and SetLogCallback, and drives the plug-in with the
// calls and records an FFGL host uses. Around EVERY call into plugMain it runs the call checks
// installed for the process (InstallCallChecks) and keeps what they find: the test host
// installs its GL context-state contract (testhost/gl_state_contract.h), so tests assert that
// Violations() is empty; the filters that ship install none.
//
//     qvhost::PluginHost host;
//     host.Load(QV_PLUGIN_PATH, &error);            // also initialises (code 34)
//     auto instance = host.Instantiate(64, 36, &error);   // code 18
//     instance->SetParameter("Palette", "Thermal");
//     instance->SetTime(0.0);
//     instance->ProcessFrame(input, target);       // binds target, sets viewport, code 17
//     instance->Deinstantiate();                   // code 19
//     EXPECT_TRUE(host.Violations().empty()) << host.ViolationReport();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/plugin_parameters.h"
#include "platform/ffgl.h"

namespace qvhost {

class InputTexture;
class HostFramebuffer;
class PluginInstance;

// Human-readable name of a function code, e.g. "code 17 (process frame)".
std::string FunctionCodeName(FFUInt32 code);

// Checks run before and after every call into a plug-in, and what they found so far.
class CallChecks {
public:
    virtual ~CallChecks() = default;
    virtual void Before() = 0;
    virtual void After(const std::string& what) = 0;  // `what`: the call, e.g. "code 17 (process frame)"
    virtual const std::vector<std::string>& Violations() const = 0;
    virtual void ClearViolations() = 0;
    virtual std::string Report() const = 0;  // all violations, one per line
};
using CallChecksFactory = std::unique_ptr<CallChecks> (*)();

// Every PluginHost made afterwards gets its own checks from `factory` (nullptr: none).
void InstallCallChecks(CallChecksFactory factory);

class PluginHost {
public:
    PluginHost();
    ~PluginHost();  // Unload()
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // dlopen + dlsym, installs a log callback (prints to stderr) and, unless told not to,
    // initialises the plug-in (code 34).
    bool Load(const std::string& path, std::string* error, bool initialise = true);
    // The same for a plug-in linked into the calling module: its entry points as they are.
    bool Attach(FFPlugMainFunc plugMain, FFSetLogCallbackFunc setLogCallback, std::string* error,
                bool initialise = true);
    // Deinitialises (code 2, which drops a prototype any query made) and dlcloses. Instances must be gone first.
    void Unload();
    bool Loaded() const { return plugMain_ != nullptr; }
    const std::string& Path() const { return path_; }

    // Raw entry point: exactly one plugMain call, checked. Use for bad input.
    FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr);
    FFMixed CallValue(FFUInt32 code, FFUInt32 value, FFInstanceID instance = nullptr);
    FFMixed CallPointer(FFUInt32 code, const void* pointer, FFInstanceID instance = nullptr);
    void SetLogCallback(FFLogCallback callback);  // the export; nullptr is allowed

    bool Initialise();    // code 34
    bool Deinitialise();  // code 2

    // Code 0: the info record, or null. Id() / Name() trim the fixed-size fields.
    const PluginInfoStruct* Info();
    std::string Id();
    std::string Name();
    const PluginExtendedInfoStruct* ExtendedInfo();  // code 13
    FFUInt32 Capability(FFUInt32 capability);        // code 10

    // Parameter definitions (prototype queries; display names only when `instance` given).
    FFUInt32 ParameterCount();  // code 4 (0 on failure)
    std::string ParameterName(FFUInt32 index);  // code 5 ("" for null)
    std::vector<ParameterInfo> Parameters(FFInstanceID instance = nullptr);
    // Index of the parameter called `name` (codes 4 and 5). Exact match first, then ignoring
    // case and treating spaces and underscores alike. -1 when there is none.
    int FindParameter(const std::string& name);

    // Code 18 with the viewport (0, 0, width, height). Null on failure (reason in *error).
    std::unique_ptr<PluginInstance> Instantiate(int width, int height, std::string* error = nullptr);

    // Whether every call is wrapped in the installed checks (on by default). A
    // host that only drives the plug-in turns it off: the check costs time, and with it off
    // calls on different instances share no state of this object and may come from several
    // threads at once.
    void SetStateChecks(bool on) { stateChecks_ = on; }

    // Violations the checks found after calls so far (each names the call and the state).
    const std::vector<std::string>& Violations() const;
    void ClearViolations();
    std::string ViolationReport() const;

private:
    void* library_ = nullptr;
    FFPlugMainFunc plugMain_ = nullptr;
    FFSetLogCallbackFunc setLogCallback_ = nullptr;
    bool initialised_ = false;
    bool stateChecks_ = true;
    std::string path_;
    std::unique_ptr<CallChecks> checks_;
};

// One instance made by PluginHost::Instantiate. The host must outlive it; the destructor
// de-instantiates (code 19) if that has not been done, so destroy it while its GL context
// is current.
class PluginInstance {
public:
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    FFInstanceID Id() const { return id_; }
    PluginHost& Host() const { return *host_; }
    bool Alive() const { return id_ != nullptr; }

    bool SetTime(double seconds);                               // code 20
    bool SetBeatInfo(float bpm, float barPhase);                // code 38
    bool SetHostInfo(const char* name, const char* version);    // code 39
    bool SetSampleRate(FFUInt32 rate);                          // code 40
    bool Resize(int width, int height);                         // code 23, viewport (0, 0, w, h)

    bool SetParameter(FFUInt32 index, float value);             // code 8
    float GetParameter(FFUInt32 index);                         // code 9 (NaN on failure)
    std::string DisplayText(FFUInt32 index);                    // code 7
    std::string DisplayName(FFUInt32 index);                    // code 51

    // By name (FindParameter). For option parameters `element` is an element name (codes
    // 31 and 35); the value sent is the element's value (code 36) or its index.
    bool SetParameter(const std::string& name, float value, std::string* error = nullptr);
    bool SetParameter(const std::string& name, const std::string& element, std::string* error = nullptr);
    // "Name=value" style: `text` is an element name (option parameters) or a number.
    bool SetParameterFromText(const std::string& name, const std::string& text, std::string* error = nullptr);
    float GetParameter(const std::string& name);                // NaN when unknown

    // A host frame: binds `target` as draw and read framebuffer, sets the viewport to its
    // size, then code 17 with one input texture and HostFBO = target. True on FF_SUCCESS.
    bool ProcessFrame(const InputTexture& input, const HostFramebuffer& target);
    // Code 17 as is, for unusual records (no binding done here); returns the raw answer.
    FFUInt32 ProcessFrame(const FFGLTextureStruct* input, FFGLuint hostFbo);

    bool Deinstantiate();  // code 19; true on FF_SUCCESS

private:
    friend class PluginHost;
    PluginInstance(PluginHost* host, FFInstanceID id) : host_(host), id_(id) {}
    FFMixed Call(FFUInt32 code, FFMixed input) { return host_->Call(code, input, id_); }

    PluginHost* host_;
    FFInstanceID id_;
};

}  // namespace qvhost
