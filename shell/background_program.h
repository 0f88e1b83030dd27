// A program the driver builds on its own threads while frames go on: Begin hands the texts over
// once, Built() looks whether it is done. A build that fails stays failed (no retry every frame).
#pragma once

#include <string>

#include "shell/shader_program.h"

class BackgroundProgram {
public:
    // Starts the build; does nothing once started (or failed).
    void Begin(const std::string& vertexText, const std::string& fragmentText) {
        if (state_ == ShaderProgram::CompileState::Empty)
            state_ = program_.BeginCompile(vertexText, "", fragmentText);
    }
    // The linked program, or null while it builds, before Begin, or after a failure.
    ShaderProgram* Built() {
        if (state_ == ShaderProgram::CompileState::Pending)
            state_ = program_.PollCompile();
        return state_ == ShaderProgram::CompileState::Ready ? &program_ : nullptr;
    }
    bool Started() const { return state_ != ShaderProgram::CompileState::Empty; }
    void Release() {
        program_.Release();
        state_ = ShaderProgram::CompileState::Empty;
    }

private:
    ShaderProgram program_;
    ShaderProgram::CompileState state_ = ShaderProgram::CompileState::Empty;
};
