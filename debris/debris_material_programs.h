// Copies of the debris draw program with one material's look fixed at compile time. The full
// program takes the shape family and the look values as uniforms; a software renderer then
// pays for every family's code, and every branch a value switches off, at every piece it
// visits. The copies are built on the driver's own threads, all of them from the first debris
// frame on; the full program draws a material until its copy is ready. Where the driver
// cannot build programs in the background, the full program always draws.
#pragma once

#include <array>
#include <string>

#include "debris/debris_materials.h"
#include "shell/background_program.h"
#include "shell/shader_program.h"

// The full draw text with the material's shape family and look uniforms made constants.
std::string SpecialiseDebrisDraw(const std::string& fullText, const DebrisMaterial& material);
// The preset a material is (its index in kDebrisMaterials), or -1 for any other values.
int DebrisPresetIndex(const DebrisMaterial& material);

class DebrisMaterialPrograms {
public:
    void Configure(bool enabled, std::string vertexText, std::string fullText);
    // The built copy for a preset, or null (not built yet, or not one of the presets); the
    // first request starts every build.
    ShaderProgram* Find(const DebrisMaterial& material);
    void Release();
    bool Enabled() const { return enabled_; }

private:
    void Begin(int preset);

    std::array<BackgroundProgram, kDebrisMaterialCount> copies_;
    std::string vertexText_;
    std::string fullText_;
    bool enabled_ = false;
    bool started_ = false;
};
