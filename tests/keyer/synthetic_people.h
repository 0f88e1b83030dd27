// A view mask source the test controls: "people" are ellipses or boxes in picture uv with a
// probability each, drawn for whatever crop the keyer asks for exactly as the network would
// draw its answer (texel (x, y) of the mask covers the same part of the crop as of the input).
// It records every view it was asked for, and can be told to fail.
#pragma once

#include <GL/glew.h>

#include <vector>

#include "gl/binding_guards.h"
#include "keyer/view_masks.h"
#include "shaders/pass_shaders.h"
#include "shell/fullscreen_quad.h"
#include "shell/shader_program.h"

namespace qvtest {

struct SyntheticPerson {
    float cx, cy, rx, ry;    // centre and half sizes in picture uv
    float probability = 1.0f;
    bool box = false;        // a box instead of an ellipse
};

struct RecordedView {
    segmentation::NetworkModel model;
    segmentation::NetworkCrop crop;
};

struct SyntheticScene {
    std::vector<SyntheticPerson> people;
    // The mask is evaluated at the centres of blocks this big (picture uv across, the same
    // number of picture pixels up): a coarse mask, as a low-resolution network gives.
    float blockU = 0.0f;
    float aspect = 1.0f;  // picture width / height, for the blocks
    bool failPrepare = false;
    bool failRun = false;
    std::vector<RecordedView> views;
};

class SyntheticPeople : public keyer::ViewMaskSource {
public:
    // The scene stays the test's: it is read at every run.
    explicit SyntheticPeople(SyntheticScene* scene) : scene_(scene) {}

    bool Prepare(segmentation::NetworkModel) override {
        if (scene_->failPrepare)
            return false;
        if (framebuffer_ != 0)
            return true;
        if (!program_.Compile(kQuadVS, "", kPeopleFS) || !quad_.Create()) {
            Release();
            return false;
        }
        glGenFramebuffers(1, &framebuffer_);
        return framebuffer_ != 0;
    }

    bool Run(segmentation::NetworkModel model, const segmentation::NetworkSource&,
             const segmentation::NetworkCrop& crop, GLuint mask) override {
        if (scene_->failRun || framebuffer_ == 0)
            return false;
        scene_->views.push_back({model, crop});
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        {
            ffglex::ScopedFramebufferBinding bind(framebuffer_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mask, 0);
            ffglex::ScopedShaderBinding shader(program_.Program());
            glViewport(0, 0, 256, model == segmentation::NetworkModel::Square ? 256 : 144);
            float people[16] = {};
            float probability[4] = {};
            float boxes[4] = {};
            const size_t count = std::min<size_t>(scene_->people.size(), 4);
            for (size_t i = 0; i < count; ++i) {
                const SyntheticPerson& p = scene_->people[i];
                people[i * 4 + 0] = p.cx;
                people[i * 4 + 1] = p.cy;
                people[i * 4 + 2] = p.rx;
                people[i * 4 + 3] = p.ry;
                probability[i] = p.probability;
                boxes[i] = p.box ? 1.0f : 0.0f;
            }
            glUniform4f(program_.UniformLocation("crop"), crop.u0, crop.v0, crop.u1, crop.v1);
            glUniform4fv(program_.UniformLocation("people"), 4, people);
            glUniform1fv(program_.UniformLocation("probability"), 4, probability);
            glUniform1fv(program_.UniformLocation("boxes"), 4, boxes);
            glUniform1i(program_.UniformLocation("count"), static_cast<GLint>(count));
            glUniform2f(program_.UniformLocation("block"), scene_->blockU, scene_->blockU * scene_->aspect);
            quad_.Draw();
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        }
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        return true;
    }

    void Release() override {
        program_.Release();
        quad_.Release();
        if (framebuffer_ != 0)
            glDeleteFramebuffers(1, &framebuffer_);
        framebuffer_ = 0;
    }

private:
    static constexpr const char kPeopleFS[] = R"GLSL(#version 410 core
uniform vec4 crop;
uniform vec4 people[4];
uniform float probability[4];
uniform float boxes[4];
uniform int count;
uniform vec2 block;
in vec2 uv;
out vec4 fragColor;
void main()
{
    vec2 p = mix( crop.xy, crop.zw, uv );
    if( block.x > 0.0 )
        p = ( floor( p / block ) + 0.5 ) * block;
    float result = 0.0;
    for( int i = 0; i < count; ++i )
    {
        vec2 d = abs( p - people[i].xy ) / people[i].zw;
        bool inside = boxes[i] > 0.5 ? max( d.x, d.y ) <= 1.0 : dot( d, d ) <= 1.0;
        if( inside )
            result = max( result, probability[i] );
    }
    fragColor = vec4( result, 0.0, 0.0, 1.0 );
}
)GLSL";

    SyntheticScene* scene_;
    ShaderProgram program_;
    FullscreenQuad quad_;
    GLuint framebuffer_ = 0;
};

}  // namespace qvtest
