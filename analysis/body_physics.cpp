/*
 * Steps the body physics on the GPU and derives from the new state what the main pass needs for
 * the inertia. RunPhysicsPasses reads the current mask field, so the mask passes come first, and
 * it ends by flipping the shared index. The low-pass and the reach passes read CurrentPhysics and
 * therefore belong after it. The reach chain goes from displacement to tile maximum, marked tiles,
 * two draw commands and finally the indirect buffer.
 */
#include "analysis/body_physics.h"

#include <cmath>

#include "gl/binding_guards.h"
#include "shaders/physics_shaders.h"

void RunPhysicsPasses(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame, float inertia,
                      bool writeTaps) {
    const GLuint field = fields.fieldHist.Current().texture;
    // Must precede the physics step, which samples both textures written here. Both passes read
    // the state at physIndex.
    RunPass(programs.physicsSignal, fields.signalOutputs.Target(), frame.quad, frame.hostViewport,
            {{0, field, "fieldTex"},
             {1, fields.physTexPair[fields.physIndex].texture, "physTex"},
             {2, fields.physVTexPair[fields.physIndex].texture, "physVTex"}},
            [](ShaderProgram&) {});

    // The step draws into the other entry, since a texture must not be sampled while it is being
    // drawn into.
    const int next = 1 - fields.physIndex;
    // Falls back to the two-output set when the copy was never created.
    const bool taps = writeTaps && fields.inertiaTaps.Exists();
    RunPass(programs.physics, (taps ? fields.physicsTapsOutputs : fields.physicsOutputs)[next].Target(), frame.quad,
            frame.hostViewport,
            {{0, field, "fieldTex"},
             {1, fields.physTexPair[fields.physIndex].texture, "physTex"},
             {2, fields.physVTexPair[fields.physIndex].texture, "physVTex"},
             {3, fields.physSignal.texture, "signalTex"},
             {4, fields.physSpread.texture, "spreadTex"}},
            [&](ShaderProgram& p) {
                p.SetUniform("fieldTexel", frame.fieldTexel[0], frame.fieldTexel[1]);
                p.SetUniform("dt", fields.analysisDt);
                p.SetUniform("warm", WarmUniform(fields.physWarm));
                p.SetUniform("inertia", inertia);
            });
    // Flipped only after the draw, as the bindings above use the old index.
    fields.physIndex = next;
    CountDown(fields.physWarm);
}

void RunInertiaLowPass(ShaderProgram& program, AnalysisFields& fields, const AnalysisFrame& frame, float aspYX) {
    RunPass(program, fields.inertiaTarget, frame.quad, frame.hostViewport,
            {{0, fields.CurrentPhysics().texture, "physTex"}},
            [&](ShaderProgram& p) { p.SetUniform("aspYX", aspYX); });
}

// For a 480 x 270 field at aspect 0.5625 both reaches are 11.8 texels; with 8-texel tiles that is
// 2 tiles rounded up, plus 1, so radius 3 on both axes.
bool InertiaReachTiles(int fieldWidth, int fieldHeight, double aspectYX, int radius[2]) {
    const double reach[2] = {0.04 * aspectYX * fieldWidth + 1.0, 0.04 * fieldHeight + 1.0};
    for (int axis = 0; axis < 2; ++axis) {
        // Negated to reject NaN as well, and done before the cast, because converting an
        // out-of-range double to int is undefined.
        if (!(reach[axis] >= 0.0 && reach[axis] <= kMaxInertiaReachTiles * kInertiaTileTexels))
            return false;
        radius[axis] = static_cast<int>(std::ceil(reach[axis] / kInertiaTileTexels)) + 1;
        // The added tile can still pass the limit: a reach of 128 texels gives 16 + 1 = 17. On
        // false, radius may be partly written.
        if (radius[axis] > kMaxInertiaReachTiles)
            return false;
    }
    return true;
}

void RunInertiaReach(AnalysisPrograms& programs, AnalysisFields& fields, const AnalysisFrame& frame,
                     const int radius[2]) {
    RunPass(programs.inertiaTileMax, fields.inertiaTileMax, frame.quad, frame.hostViewport,
            {{0, fields.CurrentPhysics().texture, "physTex"}}, [](ShaderProgram&) {});
    RunPass(programs.inertiaReach, fields.inertiaReach, frame.quad, frame.hostViewport,
            {{0, fields.inertiaTileMax.texture, "tileMax"}},
            [&](ShaderProgram& p) { glUniform2i(p.UniformLocation("radius"), radius[0], radius[1]); });
    RunPass(programs.reachCommands, fields.reachCommands, frame.quad, frame.hostViewport,
            {{0, fields.inertiaReach.texture, "reachTex"}}, [](ShaderProgram&) {});
    // Copied on the GPU into the buffer the main pass draws from: no frame waits for a read.
    ffglex::ScopedFramebufferBinding read(fields.reachCommands.framebuffer);
    // With a pack buffer bound, the null pointer below is byte offset 0 in that buffer. Two texels
    // of four 32-bit integers fill exactly the 32 bytes allocated for the commands.
    ffglex::ScopedPixelPackBuffer pack(fields.reachCommandBuffer);
    glReadPixels(0, 0, 2, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, nullptr);
}
