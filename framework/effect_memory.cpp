// Effect memory of FXBase for effects that opt in: the echo history of past input frames, the
// pre-pass drawn smaller than the render, and the state passes that persist between frames.
#include <algorithm>
#include <array>

#include "framework/fx_base.h"
#include "framework/memory_geometry.h"

namespace {

using memory_geometry::Size;

// Sampler units have to stay distinct because the main pass can bind all of these textures at
// once. It also uses unit 0 for the input and 6 for the reveal, and the four echo names take 9 to
// 12.
constexpr GLuint kMaskUnit = 1;
constexpr GLuint kMotionUnit = 3;
constexpr GLuint kPreUnit = 4;
constexpr GLuint kPhysicsUnit = 5;
constexpr GLuint kStateUnit = 8;
constexpr GLuint kFirstEchoUnit = 9;
constexpr double kEchoPauseSeconds = 1.5;   // a longer gap refills the history
constexpr double kStatePauseSeconds = 1.0;  // a longer gap clears the memory
// Keeps a zero or tiny Delay from capturing on each frame at 60 fps: 0.0167 s is below the
// minimum, so a capture falls on every second frame.
constexpr double kMinDelaySeconds = 0.02;

// Texture inputs of one pass, some of them optional.
class PassInputs {
public:
    // A ninth input would be dropped without a sign. The fullest user, the state stage, adds at
    // most six.
    void Add(GLuint unit, GLuint texture, const char* sampler) {
        if (count_ < inputs_.size())
            inputs_[count_++] = PassInput{unit, texture, sampler};
    }
    // The pointer refers to this object's own array, so the PassInputs must outlive the RunPass
    // call that reads it.
    const PassInput* Data() const { return inputs_.data(); }
    size_t Count() const { return count_; }

private:
    std::array<PassInput, 8> inputs_{};
    size_t count_ = 0;
};

}  // namespace

// The effect's Delay control, looked up on each call, wins over the fixed echoDelay_. A control
// value of 0.01 comes back as 0.02; the minimum is applied to the control only.
double FXBase::EchoInterval() const {
    if (const ffglqs::Param* delay = FindParam("Delay")) {
        const double value = delay->GetValue();
        return value > kMinDelaySeconds ? value : kMinDelaySeconds;
    }
    return echoDelay_;
}

// Keeps the echo slots as a ring of past inputs, with echoWriteIndex_ at the oldest one, the next
// to be overwritten. It needs memoryClock_ advanced first, and it runs after the stabiliser so
// that the history holds the same picture the main pass reads.
void FXBase::RunHistStage(FrameState& frame) {
    if (historyFrames_ <= 0 || !echoProgram_.IsReady())
        return;
    const int slots = historyFrames_;
    // Sized from the host viewport and not from the render size, so a change of render scale alone
    // does not throw the history away.
    const Size size = memory_geometry::MemoryTargetSize(frame.hostViewport.width, frame.hostViewport.height, echoScale_);

    bool reset = false;
    // Testing slot 0 is enough, since a partly built set is recorded with size zero and fails the
    // size comparison.
    if (size != Size{echoWidth_, echoHeight_} || !echoSlots_[0].Exists()) {
        for (RenderTarget& slot : echoSlots_)
            slot.Release();
        int created = 0;
        while (created < slots && echoSlots_[created].Create(size.width, size.height, GL_RGBA8))
            ++created;
        // Creation is all or nothing. After a failure the zero size stops the capture below, keeps
        // BindMemoryTextures from binding the slots, and makes the next frame release the
        // leftovers and try again.
        echoWidth_ = created == slots ? size.width : 0;
        echoHeight_ = created == slots ? size.height : 0;
        reset = true;
    }

    const double now = memoryClock_.Now();
    double elapsed = 1e9;
    // A negative time means nothing has been captured since the start or the last ReleaseMemory.
    if (lastEchoTime_ < 0.0) {
        reset = true;
    } else {
        elapsed = now - lastEchoTime_;
        if (elapsed < 0.0 || elapsed > kEchoPauseSeconds)
            reset = true;  // the clock went back, or a pause
    }
    const double delay = EchoInterval();
    if (echoWidth_ == 0)
        return;
    // lastEchoTime_ stays untouched here, so the wait adds up over frames. With a delay of 0.06 s
    // at 60 fps the capture comes on the fourth frame, at about 0.067 s, and the next wait counts
    // from there.
    if (!reset && elapsed < delay)
        return;

    // Copies the current input into one slot and stamps it with this frame's time, from which
    // BindMemoryTextures works out the ages.
    const auto capture = [&](int slot) {
        RunPass(echoProgram_, echoSlots_[slot], quad_, frame.hostViewport, {{0, frame.currentInput, "inputTexture"}},
                [&](ShaderProgram& program) {
                    glUniform2f(program.UniformLocation("maxUV"), frame.input.maxUV[0], frame.input.maxUV[1]);
                });
        echoCaptureTime_[slot] = now;
    };
    if (reset) {
        // Every slot shows the current frame; the newest is the last one.
        for (int slot = 0; slot < slots; ++slot)
            capture(slot);
        // With index 0, the slot before it in the ring is the last one, which is what the reader
        // takes as newest.
        echoWriteIndex_ = 0;
    } else {
        capture(echoWriteIndex_);
        echoWriteIndex_ = (echoWriteIndex_ + 1) % slots;
    }
    lastEchoTime_ = now;
}

// Runs before the state and main passes because both can sample its result as preTex.
void FXBase::RunPreStage(FrameState& frame) {
    if (!preEnabled_ || !preProgram_.IsReady())
        return;
    const Size size = memory_geometry::PreTargetSize(frame.renderWidth, frame.renderHeight, preScale_, preMaxPixels_,
                                                     Size{preFixedWidth_, preFixedHeight_});
    if (size != Size{preWidth_, preHeight_} || !preTarget_.Exists()) {
        preTarget_.Release();
        // If creation fails, the zero size stays behind: later stages leave preTex out, and the
        // next frame tries again.
        preWidth_ = preHeight_ = 0;
        // A fixed size asks for exact values: full floats.
        if (!preTarget_.Create(size.width, size.height, preFixedWidth_ > 0 ? GL_RGBA32F : GL_RGBA16F))
            return;
        preWidth_ = size.width;
        preHeight_ = size.height;
    }

    PassInputs inputs;
    inputs.Add(0, frame.currentInput, "inputTexture");
    inputs.Add(kMaskUnit, analysis_.fieldHist.Current().texture, "maskField");
    if (hasMotionControls_)
        inputs.Add(kMotionUnit, analysis_.motionHist.Current().texture, "motionField");
    inputs.Add(kPhysicsUnit, analysis_.CurrentPhysics().texture, "physField");
    RunPass(preProgram_, preTarget_, quad_, frame.hostViewport, inputs.Data(), inputs.Count(),
            [&](ShaderProgram& program) {
                SendStandardUniforms(program);
                SendParamUniforms(program);
                // This is the size of the main render, not of the smaller target, so pixel
                // distances mean the same as in the main pass. preTexel carries the target's own
                // step: for a 480 wide target under a 1920 wide render it spans four render
                // pixels.
                glUniform2f(program.UniformLocation("resolution"), static_cast<float>(frame.renderWidth),
                            static_cast<float>(frame.renderHeight));
                glUniform2f(program.UniformLocation("maxUV"), frame.input.maxUV[0], frame.input.maxUV[1]);
                glUniform2f(program.UniformLocation("fieldTexel"), frame.fieldTexel[0], frame.fieldTexel[1]);
                glUniform1f(program.UniformLocation("beatClock"), beatClock_);
                glUniform2f(program.UniformLocation("preTexel"), 1.0f / static_cast<float>(preWidth_),
                            1.0f / static_cast<float>(preHeight_));
            });
}

// Feeds the effect's own earlier output back to it: each iteration reads the current target,
// writes the other one and flips. It comes after the pre-pass, which it may read, and before the
// main pass, which shows the newest state.
void FXBase::RunStateStage(FrameState& frame) {
    if (!stateEnabled_ || !stateProgram_.IsReady())
        return;
    const Size size = memory_geometry::MemoryTargetSize(frame.hostViewport.width, frame.hostViewport.height, stateScale_);
    bool recreated = false;
    if (size != Size{stateWidth_, stateHeight_} || !stateTargets_.targets[0].Exists()) {
        stateTargets_.Release();  // the index stays: after a reset both targets are black
        stateWidth_ = stateHeight_ = 0;
        if (stateTargets_.Create(size.width, size.height, GL_RGBA16F)) {
            stateWidth_ = size.width;
            stateHeight_ = size.height;
            recreated = true;
        }
    }

    const double now = memoryClock_.Now();
    const double elapsed = now - lastStateTime_;
    // New textures count as a reset too, since their contents are undefined until cleared.
    const bool reset = lastStateTime_ < 0.0 || elapsed < 0.0 || elapsed > kStatePauseSeconds || recreated;
    if (!reset) {
        stateDtValue_ = memory_geometry::StateStep(elapsed);
    } else {
        // The measured gap is no usable step here: with the -1 marker and a clock at 5 s it would
        // read as 6 s.
        stateDtValue_ = memory_geometry::kResetStateStep;
        // Both targets are cleared, so the first read is black whichever one the index points at.
        if (stateWidth_ > 0)
            for (const RenderTarget& target : stateTargets_.targets)
                ClearTarget(target, frame.hostViewport);
    }
    // Stamped even when the targets are missing, so that elapsed keeps measuring from the previous
    // run of this stage.
    lastStateTime_ = now;
    if (stateWidth_ == 0)
        return;

    // The pre-pass may be enabled and still have no target this frame, so its texture and texel
    // size are sent only when it exists.
    const bool withPre = preEnabled_ && preTarget_.Exists() && preWidth_ > 0;
    for (int iteration = 0; iteration < stateIterations_; ++iteration) {
        // Rebuilt in each iteration because the flip changes which texture is the current state.
        PassInputs inputs;
        inputs.Add(0, frame.currentInput, "inputTexture");
        inputs.Add(kMaskUnit, analysis_.fieldHist.Current().texture, "maskField");
        inputs.Add(kStateUnit, stateTargets_.Current().texture, "stateTex");
        if (hasMotionControls_)
            inputs.Add(kMotionUnit, analysis_.motionHist.Current().texture, "motionField");
        inputs.Add(kPhysicsUnit, analysis_.CurrentPhysics().texture, "physField");
        if (withPre)
            inputs.Add(kPreUnit, preTarget_.texture, "preTex");
        // Drawing goes to the other target because sampling a texture while rendering into it is
        // undefined in OpenGL.
        RunPass(stateProgram_, stateTargets_.Other(), quad_, frame.hostViewport, inputs.Data(), inputs.Count(),
                [&](ShaderProgram& program) {
                    glUniform1i(program.UniformLocation("stateIter"), iteration);
                    SendStandardUniforms(program);
                    SendParamUniforms(program);
                    glUniform2f(program.UniformLocation("resolution"), static_cast<float>(frame.hostViewport.width),
                                static_cast<float>(frame.hostViewport.height));
                    glUniform2f(program.UniformLocation("maxUV"), frame.input.maxUV[0], frame.input.maxUV[1]);
                    glUniform2f(program.UniformLocation("fieldTexel"), frame.fieldTexel[0], frame.fieldTexel[1]);
                    glUniform1f(program.UniformLocation("beatClock"), beatClock_);
                    glUniform2f(program.UniformLocation("stateTexel"), 1.0f / static_cast<float>(stateWidth_),
                                1.0f / static_cast<float>(stateHeight_));
                    // Each iteration gets the whole frame step, not a share of it; stateIter tells
                    // the iterations apart.
                    glUniform1f(program.UniformLocation("stateDt"), stateDtValue_);
                    if (withPre)
                        glUniform2f(program.UniformLocation("preTexel"), 1.0f / static_cast<float>(preWidth_),
                                    1.0f / static_cast<float>(preHeight_));
                });
        // Makes the target just written the current one, for the next iteration, the main pass and
        // the next frame.
        stateTargets_.Flip();
    }
}

// Rows of the main pass for the memory: echo slots newest first with their ages, the newest
// state and the pre-pass, each only when it exists.
void FXBase::BindMemoryTextures(ShaderProgram& program, TextureUnitSet& textures) {
    if (historyFrames_ > 0 && echoWidth_ > 0) {
        static const char* const kEchoNames[kEchoSlots] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
        const int slots = historyFrames_;
        const double now = memoryClock_.Now();
        float age[kEchoSlots];
        // With 3 slots and write index 1, the names get slots 0, 2, 1 and 1 again. The second
        // modulo is needed because % keeps the sign in C++: -1 % 3 is -1, and adding 3 turns it
        // into slot 2.
        for (int i = 0; i < kEchoSlots; ++i) {
            // Fewer slots than names: the older names repeat the oldest slot.
            const int slot = ((echoWriteIndex_ - 1 - std::min(i, slots - 1)) % slots + slots) % slots;
            textures.Bind(program, kFirstEchoUnit + static_cast<GLuint>(i), echoSlots_[slot].texture, kEchoNames[i]);
            const double seconds = now - echoCaptureTime_[slot];
            // A capture time ahead of the clock gives age 0 and not a negative age.
            age[i] = seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
        }
        glUniform4f(program.UniformLocation("echoAge"), age[0], age[1], age[2], age[3]);
        // The real number of slots, by which a shader can tell repeated older names from separate
        // captures.
        glUniform1i(program.UniformLocation("echoCount"), slots);
    }
    if (stateEnabled_ && stateWidth_ > 0 && stateTargets_.Exists()) {
        textures.Bind(program, kStateUnit, stateTargets_.Current().texture, "stateTex");
        glUniform2f(program.UniformLocation("stateTexel"), 1.0f / static_cast<float>(stateWidth_),
                    1.0f / static_cast<float>(stateHeight_));
        glUniform1f(program.UniformLocation("stateDt"), stateDtValue_);
    }
    if (preEnabled_ && preWidth_ > 0 && preTarget_.Exists()) {
        textures.Bind(program, kPreUnit, preTarget_.texture, "preTex");
        glUniform2f(program.UniformLocation("preTexel"), 1.0f / static_cast<float>(preWidth_),
                    1.0f / static_cast<float>(preHeight_));
    }
}

// Needs the GL context current, as it deletes GL objects. The zero sizes make the stages create
// their targets again, and the negative times make them start from a reset, not from a gap
// measured across the release.
void FXBase::ReleaseMemory() {
    echoProgram_.Release();
    for (RenderTarget& slot : echoSlots_)
        slot.Release();
    preTarget_.Release();
    stateTargets_.Release();
    echoWidth_ = echoHeight_ = 0;
    preWidth_ = preHeight_ = 0;
    stateWidth_ = stateHeight_ = 0;
    echoWriteIndex_ = 0;
    lastEchoTime_ = -1.0;
    lastStateTime_ = -1.0;
}
