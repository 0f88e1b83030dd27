// The instance base every FFGL plug-in instance derives from: host state plus the virtual
// operations the dispatcher calls.
#pragma once

#include <string>

#include "platform/ffgl.h"
#include "platform/ffgl_parameter_table.h"

// Joins the parameter table it inherits to the state the host pushes into an instance. A derived
// effect must implement the pure virtual calls for GL setup, parameters and rendering; the
// remaining virtuals have defaults that store a value, answer a query or do nothing. An override
// of a storing call such as SetTime or SetBeatInfo has to call the base version, or the matching
// getter keeps returning the old value, because the fields are private.
class CFFGLPlugin : public CFFGLPluginManager {
public:
    CFFGLPlugin() = default;
    ~CFFGLPlugin() override = default;
    // Instances are handled by pointer, as the factory returns them, so copying is ruled out
    // rather than defined for derived classes.
    CFFGLPlugin(const CFFGLPlugin&) = delete;
    CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;

    virtual FFUInt32 InitGL(const FFGLViewportStruct* viewport) = 0;
    virtual FFUInt32 DeInitGL() = 0;
    virtual char* GetParameterDisplay(FFUInt32 index) = 0;
    virtual FFUInt32 SetFloatParameter(FFUInt32 index, float value) = 0;
    virtual FFUInt32 SetTextParameter(FFUInt32 index, const char* value) = 0;
    virtual float GetFloatParameter(FFUInt32 index) = 0;
    virtual char* GetTextParameter(FFUInt32 index) = 0;
    virtual FFUInt32 ProcessOpenGL(ProcessOpenGLStruct* frame) = 0;
    virtual FFUInt32 SetTime(double time);
    virtual void SetBeatInfo(float bpm, float barPhase);
    virtual void SetHostInfo(const char* name, const char* version);
    virtual void SetSampleRate(FFUInt32 sampleRate);
    virtual void RefreshParamEvents() {}
    virtual FFUInt32 GetInputStatus(FFUInt32 inputIndex);
    // Null means that the instance offers no short name, so a caller has to test the result before
    // using it as text.
    virtual const char* GetShortName() { return nullptr; }
    // The default Connect and Disconnect are empty and leave connected_ alone; that flag changes
    // only through SetConnected.
    virtual void Connect() {}
    virtual void Disconnect() {}
    virtual void Resize(const FFGLViewportStruct& viewport);

    void SetMinInputs(FFUInt32 count) { minInputs_ = count; }
    // This limit also decides which indices GetInputStatus accepts, so it has to be set before
    // inputs are queried.
    void SetMaxInputs(FFUInt32 count) { maxInputs_ = count; }
    FFUInt32 GetMinInputs() const { return minInputs_; }
    FFUInt32 GetMaxInputs() const { return maxInputs_; }
    void SetTopLeftOrientationSupported(bool supported) { topLeftSupported_ = supported; }
    bool IsTopLeftOrientationSupported() const { return topLeftSupported_; }

    const FFGLViewportStruct& GetViewport() const { return viewport_; }
    double GetHostTime() const { return hostTime_; }
    float GetBpm() const { return bpm_; }
    float GetBarPhase() const { return barPhase_; }
    const std::string& GetHostName() const { return hostName_; }
    const std::string& GetHostVersion() const { return hostVersion_; }
    FFUInt32 GetSampleRate() const { return sampleRate_; }
    bool IsConnected() const { return connected_; }
    void SetConnected(bool connected) { connected_ = connected; }

protected:
    // Lets a derived class record the viewport without a virtual call, for instance from InitGL or
    // inside its own Resize override.
    void StoreViewport(const FFGLViewportStruct& viewport) { viewport_ = viewport; }

private:
    // All zero until Resize or StoreViewport runs, so code that divides by the width or height has
    // to allow for zero.
    FFGLViewportStruct viewport_{0, 0, 0, 0};
    double hostTime_ = 0.0;
    // Stands in until the first SetBeatInfo, so that tempo-based code has a non-zero rate even if
    // the host sends no beat information.
    float bpm_ = 120.0f;
    float barPhase_ = 0.0f;
    std::string hostName_;
    std::string hostVersion_;
    FFUInt32 sampleRate_ = 0;
    bool connected_ = false;
    FFUInt32 minInputs_ = 0;
    // With the initial 0, GetInputStatus returns FF_FAIL for every index.
    FFUInt32 maxInputs_ = 0;
    bool topLeftSupported_ = false;
};
