// GL initialisation and release of FXBase's own programs and targets.
#include "framework/fx_base.h"

bool FXBase::OnInitGL() {
    // The main program is already linked. The framework's programs follow in a fixed order,
    // stopping at the first failure: the analysis passes first, then the effect's memory
    // programs, then the physics, stabiliser and inertia passes.
    if (stateEnabled_ && !stateProgram_.Compile(vertexShader_, "", BuildFragmentSource(stateSource_)))
        return false;
    if (preEnabled_ && !preProgram_.Compile(vertexShader_, "", BuildFragmentSource(preSource_)))
        return false;
    return true;
}

void FXBase::OnDeInitGL() {
    analysis_.Release();
    preProgram_.Release();
    stateProgram_.Release();
    blitProgram_.Release();
    blitFailed_ = false;
    ReleasePoolTarget(scaledTarget_);
    debris_.Release();
}
