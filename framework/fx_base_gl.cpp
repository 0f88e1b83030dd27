// GL initialisation and release of FXBase's own programs and targets.
#include <cstdlib>
#include <cstring>

#include "framework/fx_base.h"
#include "shaders/memory_shaders.h"
#include "shaders/pass_shaders.h"

bool FXBase::OnInitGL() {
    // The main program is already linked. The framework's programs follow in a fixed order,
    // stopping at the first failure: the analysis passes first, then the effect's memory
    // programs, then the physics, stabiliser and inertia passes.
    if (!analysisPrograms_.CompileFieldPrograms(hasMotionControls_))
        return false;
    if (stateEnabled_ && !stateProgram_.Compile(vertexShader_, "", BuildFragmentSource(stateSource_)))
        return false;
    if (preEnabled_ && !preProgram_.Compile(vertexShader_, "", BuildFragmentSource(preSource_)))
        return false;
    if (historyFrames_ > 0 && !echoProgram_.Compile(kQuadVS, "", kEchoCopyFS))
        return false;
    if (!analysisPrograms_.CompileBodyPrograms(genericInertia_))
        return false;
    // Specialised main programs are only built where the driver offers parallel shader compile,
    // and even there a step at a time, once a key has held (shell/build_pacing.h): Mesa builds
    // on the calling thread all the same. FX_FULL_MAIN=1 keeps the full program (comparisons,
    // diagnosis).
    const char* fullMain = std::getenv("FX_FULL_MAIN");
    const bool specialise = ShaderProgram::DriverCompilesInParallel() && !(fullMain && std::strcmp(fullMain, "1") == 0);
    mainVariants_.Configure(vertexShader_, BuildFragmentSource(GetFragmentShader()), specialise);
    // Programs the first use of a control would need (Motion Mode "Motion", debris) are built
    // now rather than in that frame; a failure only leaves that feature off, as it would then.
    if (revealAllowed_)
        reveal_.CompileProgram();
    debris_.PreparePrograms();
    debris_.SetBuildPacing(&buildBudget_, &programDistance_);
    const char* physicsTaps = std::getenv("FX_PHYSICS_TAPS");
    inertiaTapsCopy_ = genericInertia_ && InertiaTapsUnitAvailable() &&
                       !(physicsTaps && std::strcmp(physicsTaps, "1") == 0);
    return true;
}

void FXBase::OnDeInitGL() {
    mainVariants_.Release();
    lastMainProgram_ = 0;
    lastMainPair_ = false;
    mainHold_.Forget();
    analysis_.Release();
    analysisPrograms_.Release();
    stabiliser_.Release();
    reveal_.Release();
    preProgram_.Release();
    stateProgram_.Release();
    blitProgram_.Release();
    blitFailed_ = false;
    ReleasePoolTarget(scaledTarget_);
    ReleaseMemory();
    PerfReleaseQueries(perf_);
    debris_.Release();
}
