// A program the driver builds on its own threads while frames go on: Begin hands the texts over
// once, Built() looks whether it is done, Finish() waits for it. A build that fails stays failed
// (no retry every frame).
#pragma once

#include <string>

#include "shell/shader_program.h"

class BackgroundProgram {
public:
    // Starts the build; does nothing once started (or failed).
    void Begin(const std::string& vertexText, const std::string& fragmentText) {
        if (state_ == ShaderProgram::CompileState::Empty)
            state_ = program_.BeginCompile(vertexText, "", fragmentText);
        linkStarted_ = true;
    }
    // The same in two steps, for a caller that spreads the build over frames: the stages now,
    // the link at Link().
    void BeginStages(const std::string& vertexText, const std::string& fragmentText) {
        if (state_ != ShaderProgram::CompileState::Empty)
            return;
        state_ = program_.BeginStages(vertexText, "", fragmentText);
        linkStarted_ = state_ != ShaderProgram::CompileState::Pending;
    }
    bool NeedsLink() const { return state_ == ShaderProgram::CompileState::Pending && !linkStarted_; }
    void Link() {
        if (!NeedsLink())
            return;
        linkStarted_ = true;
        state_ = program_.BeginLink();
    }
    // The linked program, or null while it builds (or waits for Link), before Begin, or after a
    // failure.
    ShaderProgram* Built() {
        if (state_ == ShaderProgram::CompileState::Pending && linkStarted_)
            state_ = program_.PollCompile();
        return state_ == ShaderProgram::CompileState::Ready ? &program_ : nullptr;
    }
    // The linked program, waiting for the driver if it is still building; null before Begin or
    // after a failure.
    ShaderProgram* Finish() {
        if (state_ == ShaderProgram::CompileState::Pending)
            state_ = program_.WaitCompile();
        linkStarted_ = true;
        return state_ == ShaderProgram::CompileState::Ready ? &program_ : nullptr;
    }
    bool Started() const { return state_ != ShaderProgram::CompileState::Empty; }
    void Release() {
        program_.Release();
        state_ = ShaderProgram::CompileState::Empty;
        linkStarted_ = false;
    }

private:
    ShaderProgram program_;
    ShaderProgram::CompileState state_ = ShaderProgram::CompileState::Empty;
    bool linkStarted_ = false;
};
