/*
 * Saves, resets and puts back the OpenGL state that OBS and a plug-in would otherwise disturb for
 * each other. The calls go Capture, EnterPluginState, the plug-in's work, Restore, with the same
 * context current throughout. Capture fills the members and Restore writes them back, while
 * EnterPluginState is static and reads none of them. State that these functions do not name stays
 * as the plug-in leaves it, so a new item belongs in Capture and Restore alike.
 */
#include "obs/gl_state_keeper.h"

namespace qvobs {
namespace {

// Index t means the same target here and in kBindingQueries: Capture reads by one table and
// Restore binds by the other, so both must keep one order.
constexpr GLenum kTargets[GlStateKeeper::kTextureTargets] = {GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_3D,
                                                             GL_TEXTURE_2D_ARRAY, GL_TEXTURE_RECTANGLE};
constexpr GLenum kBindingQueries[GlStateKeeper::kTextureTargets] = {
    GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_BINDING_3D, GL_TEXTURE_BINDING_2D_ARRAY,
    GL_TEXTURE_BINDING_RECTANGLE};

// The value stays 0, the name of no object, if GL reports an error and writes nothing.
GLint Integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

void Set(GLenum capability, GLboolean on) {
    if (on) glEnable(capability);
    else glDisable(capability);
}

}  // namespace

void GlStateKeeper::Capture() {
    program_ = Integer(GL_CURRENT_PROGRAM);
    drawFramebuffer_ = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
    readFramebuffer_ = Integer(GL_READ_FRAMEBUFFER_BINDING);
    renderbuffer_ = Integer(GL_RENDERBUFFER_BINDING);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    // Read before the loop below, which moves the active unit.
    activeTexture_ = Integer(GL_ACTIVE_TEXTURE);
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (int t = 0; t < kTextureTargets; ++t) textures_[unit][t] = Integer(kBindingQueries[t]);
        // This query answers for the active unit, like the texture bindings above.
        samplers_[unit] = Integer(GL_SAMPLER_BINDING);
    }
    // Puts the unit back, so Capture leaves the state as it found it.
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    vertexArray_ = Integer(GL_VERTEX_ARRAY_BINDING);
    arrayBuffer_ = Integer(GL_ARRAY_BUFFER_BINDING);
    // Comes from the vertex array bound now, which holds this binding itself.
    elementBuffer_ = Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING);
    uniformBuffer_ = Integer(GL_UNIFORM_BUFFER_BINDING);
    packBuffer_ = Integer(GL_PIXEL_PACK_BUFFER_BINDING);
    unpackBuffer_ = Integer(GL_PIXEL_UNPACK_BUFFER_BINDING);
    copyReadBuffer_ = Integer(GL_COPY_READ_BUFFER_BINDING);
    copyWriteBuffer_ = Integer(GL_COPY_WRITE_BUFFER_BINDING);
    blend_ = glIsEnabled(GL_BLEND);
    depthTest_ = glIsEnabled(GL_DEPTH_TEST);
    cullFace_ = glIsEnabled(GL_CULL_FACE);
    scissorTest_ = glIsEnabled(GL_SCISSOR_TEST);
    stencilTest_ = glIsEnabled(GL_STENCIL_TEST);
    framebufferSrgb_ = glIsEnabled(GL_FRAMEBUFFER_SRGB);
    // Colour and alpha can have different factors and equations, so both halves are kept.
    blendSrcRgb_ = Integer(GL_BLEND_SRC_RGB);
    blendDstRgb_ = Integer(GL_BLEND_DST_RGB);
    blendSrcAlpha_ = Integer(GL_BLEND_SRC_ALPHA);
    blendDstAlpha_ = Integer(GL_BLEND_DST_ALPHA);
    blendEquationRgb_ = Integer(GL_BLEND_EQUATION_RGB);
    blendEquationAlpha_ = Integer(GL_BLEND_EQUATION_ALPHA);
    depthFunc_ = Integer(GL_DEPTH_FUNC);
    cullFaceMode_ = Integer(GL_CULL_FACE_MODE);
    frontFace_ = Integer(GL_FRONT_FACE);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask_);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask_);
    unpackAlignment_ = Integer(GL_UNPACK_ALIGNMENT);
    packAlignment_ = Integer(GL_PACK_ALIGNMENT);
    unpackRowLength_ = Integer(GL_UNPACK_ROW_LENGTH);
}

// Framebuffers and the viewport are not set here: the caller binds its own before drawing, and
// Restore brings OBS's back.
void GlStateKeeper::EnterPluginState() {
    glUseProgram(0);
    // Counts down so that the last unit made active is unit 0, GL's default.
    for (int unit = kTextureUnits - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (GLenum target : kTargets) glBindTexture(target, 0);
        // A sampler object overrides the texture's own filter and wrap settings, so one left bound
        // would change how the plug-in reads.
        glBindSampler(static_cast<GLuint>(unit), 0);
    }
    // Unit 0 is active now.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Array 0 must be bound first: this call would otherwise strip the element buffer from OBS's
    // vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // With a buffer bound here, the pointer given to a texture upload is taken as an offset into
    // it.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);  // the plug-in's bytes go into the texture as they are
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Rows start on multiples of 4 bytes: a row of 3 RGB pixels is 9 bytes and takes 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlStateKeeper::Restore() const {
    glUseProgram(static_cast<GLuint>(program_));
    // Draw and read are bound apart because GL_FRAMEBUFFER would set both to one name.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer_));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    for (int unit = 0; unit < kTextureUnits; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (int t = 0; t < kTextureTargets; ++t) glBindTexture(kTargets[t], static_cast<GLuint>(textures_[unit][t]));
        glBindSampler(static_cast<GLuint>(unit), static_cast<GLuint>(samplers_[unit]));
    }
    // Set after the loop, which ends on unit 15.
    glActiveTexture(static_cast<GLenum>(activeTexture_));
    // The element buffer belongs to the vertex array: bind the array first.
    glBindVertexArray(static_cast<GLuint>(vertexArray_));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer_));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer_));
    glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(uniformBuffer_));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer_));
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
    glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(copyReadBuffer_));
    glBindBuffer(GL_COPY_WRITE_BUFFER, static_cast<GLuint>(copyWriteBuffer_));
    Set(GL_BLEND, blend_);
    Set(GL_DEPTH_TEST, depthTest_);
    Set(GL_CULL_FACE, cullFace_);
    Set(GL_SCISSOR_TEST, scissorTest_);
    Set(GL_STENCIL_TEST, stencilTest_);
    Set(GL_FRAMEBUFFER_SRGB, framebufferSrgb_);
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb_), static_cast<GLenum>(blendDstRgb_),
                        static_cast<GLenum>(blendSrcAlpha_), static_cast<GLenum>(blendDstAlpha_));
    glBlendEquationSeparate(static_cast<GLenum>(blendEquationRgb_), static_cast<GLenum>(blendEquationAlpha_));
    glDepthFunc(static_cast<GLenum>(depthFunc_));
    glCullFace(static_cast<GLenum>(cullFaceMode_));
    glFrontFace(static_cast<GLenum>(frontFace_));
    glColorMask(colorMask_[0], colorMask_[1], colorMask_[2], colorMask_[3]);
    glDepthMask(depthMask_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment_);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength_);
}

}  // namespace qvobs
