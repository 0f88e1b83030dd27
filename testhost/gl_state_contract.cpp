/*
 * Compares the current GL context with a fixed default state and puts that state back on request.
 * GlStateContract drives it: Before() drains old errors and captures the framebuffer bindings and
 * viewport, After() runs CheckContract against that capture and calls RestoreDefaultState if the
 * check found anything. The check and the repair walk the same target and capability tables, so an
 * entry added to a table is both reported and reset, while the blend, depth, cull and mask values
 * are spelled out separately in each and must be kept in step by hand. Without a current context
 * the GL entry points return before issuing a GL call.
 */
#include "testhost/gl_state_contract.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <cstdio>

#if defined(_WIN32)
#include "platform/windows_api.h"
#else
#include "host/egl_context.h"
#endif

namespace qvtesthost {
namespace {

struct Named {
    GLenum value;
    const char* name;
};

// Texture targets with their binding queries, as core OpenGL 4.1 knows them.
constexpr struct {
    // The binding is what glGetIntegerv is asked, the target is what glBindTexture needs to clear
    // it. Both must name the same kind of texture, or the repair would unbind the wrong target.
    GLenum binding;
    GLenum target;
    const char* name;
} kTextureTargets[] = {
    {GL_TEXTURE_BINDING_1D, GL_TEXTURE_1D, "GL_TEXTURE_1D"},
    {GL_TEXTURE_BINDING_2D, GL_TEXTURE_2D, "GL_TEXTURE_2D"},
    {GL_TEXTURE_BINDING_3D, GL_TEXTURE_3D, "GL_TEXTURE_3D"},
    {GL_TEXTURE_BINDING_1D_ARRAY, GL_TEXTURE_1D_ARRAY, "GL_TEXTURE_1D_ARRAY"},
    {GL_TEXTURE_BINDING_2D_ARRAY, GL_TEXTURE_2D_ARRAY, "GL_TEXTURE_2D_ARRAY"},
    {GL_TEXTURE_BINDING_RECTANGLE, GL_TEXTURE_RECTANGLE, "GL_TEXTURE_RECTANGLE"},
    {GL_TEXTURE_BINDING_CUBE_MAP, GL_TEXTURE_CUBE_MAP, "GL_TEXTURE_CUBE_MAP"},
    {GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, "GL_TEXTURE_CUBE_MAP_ARRAY"},
    {GL_TEXTURE_BINDING_BUFFER, GL_TEXTURE_BUFFER, "GL_TEXTURE_BUFFER"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE, GL_TEXTURE_2D_MULTISAMPLE, "GL_TEXTURE_2D_MULTISAMPLE"},
    {GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_2D_MULTISAMPLE_ARRAY, "GL_TEXTURE_2D_MULTISAMPLE_ARRAY"},
};

// Same pairing as the texture table, but these bindings are not per texture unit, so one pass over
// the table is enough.
constexpr struct {
    GLenum binding;
    GLenum target;
    const char* name;
} kBufferTargets[] = {
    {GL_ARRAY_BUFFER_BINDING, GL_ARRAY_BUFFER, "GL_ARRAY_BUFFER"},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER, "GL_ELEMENT_ARRAY_BUFFER"},
    {GL_UNIFORM_BUFFER_BINDING, GL_UNIFORM_BUFFER, "GL_UNIFORM_BUFFER"},
    {GL_PIXEL_PACK_BUFFER_BINDING, GL_PIXEL_PACK_BUFFER, "GL_PIXEL_PACK_BUFFER"},
    {GL_PIXEL_UNPACK_BUFFER_BINDING, GL_PIXEL_UNPACK_BUFFER, "GL_PIXEL_UNPACK_BUFFER"},
    {GL_DRAW_INDIRECT_BUFFER_BINDING, GL_DRAW_INDIRECT_BUFFER, "GL_DRAW_INDIRECT_BUFFER"},
    {GL_COPY_WRITE_BUFFER_BINDING, GL_COPY_WRITE_BUFFER, "GL_COPY_WRITE_BUFFER"},
};

// Expected to be disabled after a call; RestoreDefaultState disables every entry, so a capability
// whose default is enabled does not belong here.
constexpr Named kCapabilities[] = {
    {GL_BLEND, "GL_BLEND"},
    {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
    {GL_CULL_FACE, "GL_CULL_FACE"},
    {GL_SCISSOR_TEST, "GL_SCISSOR_TEST"},
    {GL_STENCIL_TEST, "GL_STENCIL_TEST"},
};

// Serves only the wording of messages. A value left out is still compared correctly and merely
// shows up as hex.
constexpr Named kEnumNames[] = {
    {GL_ZERO, "GL_ZERO"},
    {GL_ONE, "GL_ONE"},
    {GL_SRC_COLOR, "GL_SRC_COLOR"},
    {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
    {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "GL_DST_ALPHA"},
    {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "GL_DST_COLOR"},
    {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
    {GL_FUNC_ADD, "GL_FUNC_ADD"},
    {GL_FUNC_SUBTRACT, "GL_FUNC_SUBTRACT"},
    {GL_FUNC_REVERSE_SUBTRACT, "GL_FUNC_REVERSE_SUBTRACT"},
    {GL_MIN, "GL_MIN"},
    {GL_MAX, "GL_MAX"},
    {GL_NEVER, "GL_NEVER"},
    {GL_LESS, "GL_LESS"},
    {GL_EQUAL, "GL_EQUAL"},
    {GL_LEQUAL, "GL_LEQUAL"},
    {GL_GREATER, "GL_GREATER"},
    {GL_NOTEQUAL, "GL_NOTEQUAL"},
    {GL_GEQUAL, "GL_GEQUAL"},
    {GL_ALWAYS, "GL_ALWAYS"},
    {GL_FRONT, "GL_FRONT"},
    {GL_BACK, "GL_BACK"},
    {GL_FRONT_AND_BACK, "GL_FRONT_AND_BACK"},
    {GL_CW, "GL_CW"},
    {GL_CCW, "GL_CCW"},
};

// The first match in the table wins. A blend factor that is not listed, such as
// GL_SRC_ALPHA_SATURATE, comes out as "0x0308".
std::string EnumName(GLint value) {
    for (const Named& n : kEnumNames) {
        if (static_cast<GLint>(n.value) == value) return n.name;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(value));
    return buf;
}

// A failed query leaves v at 0, which the binding checks read as "nothing bound". CheckContract
// still notices, because the GL error is picked up by its last drain.
GLint GetInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// GL may hold more than one error flag and glGetError clears one per call, so a single call would
// leave the rest to be blamed on later code.
std::vector<unsigned> DrainErrors() {
    std::vector<unsigned> errors;
    for (int i = 0; i < 64; ++i) {  // bounded: a lost context may answer forever
        const GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        errors.push_back(e);
    }
    return errors;
}

// Guards the public functions that touch GL, since GL calls without a current context have no
// defined result.
bool ContextCurrent() {
#if defined(_WIN32)
    return wglGetCurrentContext() != nullptr;
#else
    return qvhost::CurrentContextKey() != nullptr;
#endif
}

// The fallback of 16 keeps the unit scan going when the limit cannot be read.
GLint MaxTextureUnits() {
    GLint n = GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    return n > 0 ? n : 16;
}

// The fallback of 1 still covers draw buffer 0, the one the colour mask loop starts with.
GLint MaxDrawBuffers() {
    GLint n = GetInt(GL_MAX_DRAW_BUFFERS);
    return n > 0 ? n : 1;
}

}  // namespace

// Codes outside the list keep their number, so 0x0507 becomes "GL error 0x0507".
std::string GlErrorName(unsigned error) {
    switch (error) {
        case GL_NO_ERROR: return "GL_NO_ERROR";
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
        default: {
            char buf[32];
            std::snprintf(buf, sizeof buf, "GL error 0x%04X", error);
            return buf;
        }
    }
}

// Without a context the result is all zeros, the same as the default framebuffer with an empty
// viewport; callers cannot tell the two apart from the return value.
HostBindings CaptureHostBindings() {
    HostBindings b;
    if (!ContextCurrent()) return b;
    b.drawFramebuffer = GetInt(GL_DRAW_FRAMEBUFFER_BINDING);
    b.readFramebuffer = GetInt(GL_READ_FRAMEBUFFER_BINDING);
    glGetIntegerv(GL_VIEWPORT, b.viewport);
    return b;
}

std::vector<std::string> CheckContract(const HostBindings& expected, const std::string& what) {
    std::vector<std::string> out;
    if (!ContextCurrent()) return out;
    auto add = [&](const std::string& text) { out.push_back(what + ": " + text); };

    // Errors first, so that the queries below cannot hide or add any.
    for (unsigned e : DrainErrors()) add("glGetError() = " + GlErrorName(e));

    if (GLint program = GetInt(GL_CURRENT_PROGRAM); program != 0)
        add("program " + std::to_string(program) + " left current (expected none)");

    // Read before the unit scan, which changes it. The enum values are consecutive, so the
    // difference to GL_TEXTURE0 is the unit number: GL_TEXTURE3 is reported as 3.
    const GLint active = GetInt(GL_ACTIVE_TEXTURE);
    if (active != GL_TEXTURE0)
        add("active texture unit is GL_TEXTURE" + std::to_string(active - GL_TEXTURE0) + " (expected GL_TEXTURE0)");

    const GLint units = MaxTextureUnits();
    for (GLint unit = 0; unit < units; ++unit) {
        // Texture and sampler binding queries answer for the active unit only, so each unit has to
        // be selected in turn.
        glActiveTexture(GL_TEXTURE0 + unit);
        for (const auto& t : kTextureTargets) {
            if (GLint tex = GetInt(t.binding); tex != 0)
                add("texture " + std::to_string(tex) + " left bound to " + t.name + " on unit " + std::to_string(unit));
        }
        if (GLint sampler = GetInt(GL_SAMPLER_BINDING); sampler != 0)
            add("sampler " + std::to_string(sampler) + " left bound on unit " + std::to_string(unit));
    }
    // Puts back the unit the call left active, even a wrong one: the check reports, and only
    // RestoreDefaultState repairs.
    glActiveTexture(static_cast<GLenum>(active));

    if (GLint vao = GetInt(GL_VERTEX_ARRAY_BINDING); vao != 0)
        add("vertex array " + std::to_string(vao) + " left bound");
    // The element array binding is part of the bound vertex array. If one was left bound, the
    // buffer reported here is the one attached to it.
    for (const auto& b : kBufferTargets) {
        if (GLint buffer = GetInt(b.binding); buffer != 0)
            add("buffer " + std::to_string(buffer) + " left bound to " + b.name);
    }

    const GLint draw = GetInt(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLint read = GetInt(GL_READ_FRAMEBUFFER_BINDING);
    // Compared with the captured value and not with 0, because the host may be drawing into a
    // framebuffer of its own.
    if (draw != expected.drawFramebuffer)
        add("draw framebuffer is " + std::to_string(draw) + " (host had " + std::to_string(expected.drawFramebuffer) + ")");
    if (read != expected.readFramebuffer)
        add("read framebuffer is " + std::to_string(read) + " (host had " + std::to_string(expected.readFramebuffer) + ")");
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    if (vp[0] != expected.viewport[0] || vp[1] != expected.viewport[1] || vp[2] != expected.viewport[2] ||
        vp[3] != expected.viewport[3]) {
        char buf[160];
        // Eight numbers of up to 11 characters and about 40 characters of text need less than 130
        // bytes, so the line is not cut.
        std::snprintf(buf, sizeof buf, "viewport is (%d, %d, %d, %d) (host had (%d, %d, %d, %d))", vp[0], vp[1], vp[2],
                      vp[3], expected.viewport[0], expected.viewport[1], expected.viewport[2], expected.viewport[3]);
        add(buf);
    }

    for (const Named& cap : kCapabilities) {
        if (glIsEnabled(cap.value)) add(std::string(cap.name) + " left enabled");
    }
    const GLint drawBuffers = MaxDrawBuffers();
    // Blending is switched per draw buffer, and the plain glIsEnabled(GL_BLEND) above answers for
    // buffer 0, hence the start at 1.
    for (GLint i = 1; i < drawBuffers; ++i) {
        if (glIsEnabledi(GL_BLEND, static_cast<GLuint>(i)))
            add("GL_BLEND left enabled for draw buffer " + std::to_string(i));
    }

    // Each expected value is the GL default and must match what RestoreDefaultState sets;
    // otherwise a repaired context would be reported again after the next call.
    const struct {
        GLenum query;
        GLint expected;
        const char* name;
    } functions[] = {
        {GL_BLEND_SRC_RGB, GL_ONE, "blend source RGB factor"},
        {GL_BLEND_SRC_ALPHA, GL_ONE, "blend source alpha factor"},
        {GL_BLEND_DST_RGB, GL_ZERO, "blend destination RGB factor"},
        {GL_BLEND_DST_ALPHA, GL_ZERO, "blend destination alpha factor"},
        {GL_BLEND_EQUATION_RGB, GL_FUNC_ADD, "blend equation RGB"},
        {GL_BLEND_EQUATION_ALPHA, GL_FUNC_ADD, "blend equation alpha"},
        {GL_DEPTH_FUNC, GL_LESS, "depth func"},
        {GL_CULL_FACE_MODE, GL_BACK, "cull face mode"},
        {GL_FRONT_FACE, GL_CCW, "front face"},
    };
    for (const auto& f : functions) {
        if (GLint v = GetInt(f.query); v != f.expected)
            add(std::string(f.name) + " is " + EnumName(v) + " (expected " + EnumName(f.expected) + ")");
    }

    // Starts as true so that a failed query does not pass for a mask left false. The colour masks
    // below do the same.
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    if (!depthMask) add("depth write mask left false");
    for (GLint i = 0; i < drawBuffers; ++i) {
        GLboolean m[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleani_v(GL_COLOR_WRITEMASK, static_cast<GLuint>(i), m);
        if (!m[0] || !m[1] || !m[2] || !m[3]) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "colour write mask of draw buffer %d is (%d, %d, %d, %d) (expected all true)", i,
                          m[0] ? 1 : 0, m[1] ? 1 : 0, m[2] ? 1 : 0, m[3] ? 1 : 0);
            add(buf);
        }
    }

    // The checker's own queries must not have failed either.
    for (unsigned e : DrainErrors()) add("glGetError() after the state queries = " + GlErrorName(e));
    return out;
}

// Takes everything from the tables and from bindings, not from what the check found, so it can be
// called without a check before it.
void RestoreDefaultState(const HostBindings& bindings) {
    if (!ContextCurrent()) return;
    glUseProgram(0);
    const GLint units = MaxTextureUnits();
    for (GLint unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        for (const auto& t : kTextureTargets) {
            // Binds only where something is bound. A target the context does not know reads as 0
            // and is skipped.
            if (GetInt(t.binding) != 0) glBindTexture(t.target, 0);
        }
        // Takes the unit as an index, so unlike glBindTexture it does not depend on the active
        // unit.
        glBindSampler(static_cast<GLuint>(unit), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    // Must come before the buffer loop: with a vertex array still bound, clearing
    // GL_ELEMENT_ARRAY_BUFFER would detach the index buffer from that object instead of only
    // resetting the context.
    glBindVertexArray(0);
    for (const auto& b : kBufferTargets) {
        if (GetInt(b.binding) != 0) glBindBuffer(b.target, 0);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bindings.drawFramebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bindings.readFramebuffer));
    glViewport(bindings.viewport[0], bindings.viewport[1], bindings.viewport[2], bindings.viewport[3]);
    // The non-indexed glDisable, like glBlendFunc, glBlendEquation and glColorMask below, acts on
    // all draw buffers, so no loop over them is needed.
    for (const Named& cap : kCapabilities) glDisable(cap.value);
    glBlendFunc(GL_ONE, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Drops errors raised by the repair itself, which would otherwise be recorded as pending by
    // the next Before().
    DrainErrors();
}

// Without a context active_ stays false and the matching After() returns nothing.
void GlStateContract::Before() {
    active_ = ContextCurrent();
    if (!active_) return;
    // Drained before the call under test, so that whatever After() drains was raised since then.
    pendingErrors_ = DrainErrors();
    before_ = CaptureHostBindings();
}

std::vector<std::string> GlStateContract::After(const std::string& what) {
    std::vector<std::string> found;
    // Also covers After() without Before() and a call that lost the context; there is nothing
    // valid to compare in these cases.
    if (!active_ || !ContextCurrent()) {
        active_ = false;
        return found;
    }
    for (unsigned e : pendingErrors_)
        found.push_back("before " + what + ": GL error already pending: " + GlErrorName(e));
    pendingErrors_.clear();
    std::vector<std::string> now = CheckContract(before_, what);
    found.insert(found.end(), now.begin(), now.end());
    // Looks at now and not at found: errors pending from before were already drained and leave no
    // state to repair.
    if (!now.empty()) RestoreDefaultState(before_);
    violations_.insert(violations_.end(), found.begin(), found.end());
    // Each Before() serves one After(); a second After() in a row reports nothing.
    active_ = false;
    return found;
}

std::string GlStateContract::Report() const {
    std::string text;
    for (const std::string& v : violations_) text += v + "\n";
    return text;
}

}  // namespace qvtesthost
