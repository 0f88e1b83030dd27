#include "debris/debris_shape_programs.h"

#include <utility>

namespace {

const char kShapeUniform[] = "uniform int mShape;";

}  // namespace

std::string SpecialiseDebrisDraw(const std::string& fullText, int shape) {
    std::string text = fullText;
    const size_t at = text.find(kShapeUniform);
    if (at != std::string::npos)
        text.replace(at, sizeof kShapeUniform - 1, "const int mShape = " + std::to_string(shape) + ";");
    return text;
}

void DebrisShapePrograms::Configure(bool enabled, std::string vertexText, std::string fullText) {
    Release();
    enabled_ = enabled;
    vertexText_ = std::move(vertexText);
    fullText_ = std::move(fullText);
}

ShaderProgram* DebrisShapePrograms::Find(int shape) {
    if (!enabled_ || shape < 0 || shape >= kShapes)
        return nullptr;
    // All copies start together, the requested one first: every GL object of the debris
    // exists from its first frame on, and a later change of material finds its copy built.
    if (!started_) {
        started_ = true;
        Begin(shape);
        for (int other = 0; other < kShapes; ++other)
            Begin(other);
    }
    Copy& copy = copies_[static_cast<size_t>(shape)];
    if (copy.state == ShaderProgram::CompileState::Pending)
        copy.state = copy.program.PollCompile();
    // A copy that fails to build stays failed; the full program draws that family for good.
    return copy.state == ShaderProgram::CompileState::Ready ? &copy.program : nullptr;
}

void DebrisShapePrograms::Begin(int shape) {
    Copy& copy = copies_[static_cast<size_t>(shape)];
    if (copy.state == ShaderProgram::CompileState::Empty)
        copy.state = copy.program.BeginCompile(vertexText_, "", SpecialiseDebrisDraw(fullText_, shape));
}

void DebrisShapePrograms::Release() {
    started_ = false;
    for (Copy& copy : copies_) {
        copy.program.Release();
        copy.state = ShaderProgram::CompileState::Empty;
    }
}
