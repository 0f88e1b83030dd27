/*
 * Recognises a preset by its bytes, writes its look into the draw shader's text as constants and
 * hands out the program built from it. Find turns the material into a preset index, and that index
 * picks both the slot and the values to fix. Configure has to come first, as it stores the texts
 * and the switch that Find relies on.
 */
#include "debris/debris_material_programs.h"

#include <cstring>
#include <utility>

#include "shell/glsl_text.h"

namespace {

const char kShapeUniform[] = "uniform int mShape;";
const char kLookUniforms[] = "uniform float mStretch, mAdditive, mQuant;";

}  // namespace

// Every field must match bit for bit, so a preset with one altered value gives -1; the struct has
// no padding that could differ.
int DebrisPresetIndex(const DebrisMaterial& material) {
    for (int i = 0; i < kDebrisMaterialCount; ++i)
        if (std::memcmp(&kDebrisMaterials[static_cast<size_t>(i)], &material, sizeof material) == 0)
            return i;
    return -1;
}

std::string SpecialiseDebrisDraw(const std::string& fullText, const DebrisMaterial& material) {
    std::string text = fullText;
    ReplaceFirst(text, kShapeUniform, "const int mShape = " + std::to_string(material.mShape) + ";");
    ReplaceFirst(text, kLookUniforms,
                 "const float mStretch = " + GlslFloatLiteral(material.mStretch) + ", mAdditive = " +
                     GlslFloatLiteral(material.mAdditive) + ", mQuant = " + GlslFloatLiteral(material.mQuant) + ";");
    return text;
}

void DebrisMaterialPrograms::Configure(bool enabled, std::string vertexText, std::string fullText) {
    // Copies made from the previous texts are dropped before the texts change.
    Release();
    enabled_ = enabled;
    vertexText_ = std::move(vertexText);
    fullText_ = std::move(fullText);
}

ShaderProgram* DebrisMaterialPrograms::Find(const DebrisMaterial& material, double held, double travelled,
                                            BuildBudget& budget) {
    const int preset = DebrisPresetIndex(material);
    if (!enabled_ || preset < 0)
        return nullptr;
    // A copy that fails to build stays failed; the full program draws that material for good.
    const size_t index = static_cast<size_t>(preset);
    return copies_[index].Request(held, travelled, budget, vertexText_,
                                  [&] { return SpecialiseDebrisDraw(fullText_, kDebrisMaterials[index]); });
}

void DebrisMaterialPrograms::Release() {
    for (PacedCopy& copy : copies_)
        copy.Release();
}
