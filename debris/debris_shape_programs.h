// Copies of the debris draw program with the shape family fixed at compile time. The full
// program picks the shape with a uniform; a software renderer then pays for every family's
// code at every piece it visits. The copies are built on the driver's own threads, starting
// with the first debris frame; the full program draws a family until its copy is ready.
// Where the driver cannot build programs in the background, the full program always draws.
#pragma once

#include <array>
#include <string>

#include "shell/shader_program.h"

// The full draw text with `uniform int mShape;` replaced by a constant.
std::string SpecialiseDebrisDraw(const std::string& fullText, int shape);

class DebrisShapePrograms {
public:
    static constexpr int kShapes = 9;  // families 0..8; other values draw with the full program

    void Configure(bool enabled, std::string vertexText, std::string fullText);
    // The built copy for shape, or null; the first request starts every build.
    ShaderProgram* Find(int shape);
    void Release();
    bool Enabled() const { return enabled_; }

private:
    void Begin(int shape);

    struct Copy {
        ShaderProgram program;
        ShaderProgram::CompileState state = ShaderProgram::CompileState::Empty;
    };
    std::array<Copy, kShapes> copies_;
    std::string vertexText_;
    std::string fullText_;
    bool enabled_ = false;
    bool started_ = false;
};
