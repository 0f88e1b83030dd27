// Copies of the debris draw program with one material's look fixed at compile time. The full
// program takes the shape family and the look values as uniforms; a software renderer then
// pays for every family's code, and every branch a value switches off, at every piece it
// visits. A material's copy is built once the material has held, and draws from then on
// (shell/build_pacing.h, the same rules as the main copies); the full program draws a material until then. Where the driver offers
// no parallel shader compile, the full program always draws.
#pragma once

#include <array>
#include <string>

#include "debris/debris_materials.h"
#include "shell/paced_copy.h"
#include "shell/shader_program.h"

// The full draw text with the material's shape family and look uniforms made constants.
std::string SpecialiseDebrisDraw(const std::string& fullText, const DebrisMaterial& material);
// The preset a material is (its index in kDebrisMaterials), or -1 for any other values.
int DebrisPresetIndex(const DebrisMaterial& material);

class DebrisMaterialPrograms {
public:
    void Configure(bool enabled, std::string vertexText, std::string fullText);
    // The copy for a preset, or null (not one of the presets, or not ready by the rules: the
    // material has held `held` seconds, the clock has travelled `travelled`). The build starts at
    // kBuildAfterSeconds when the budget allows, the copy draws from kDrawAfterSeconds on, and
    // from the material's first frame once it was built earlier.
    ShaderProgram* Find(const DebrisMaterial& material, double held, double travelled, BuildBudget& budget);
    void Release();
    bool Enabled() const { return enabled_; }

private:
    std::array<PacedCopy, kDebrisMaterialCount> copies_;
    std::string vertexText_;
    std::string fullText_;
    bool enabled_ = false;
};
