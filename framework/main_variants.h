// Specialised copies of the main program. The wrapper's switches that are off for the current
// controls, and the controls an effect asks to fold, become compile-time constants in a copy of the
// main text, so a software renderer does not pay for code no pixel runs. The full program draws
// every frame until the copy for the current controls is built; copies are kept, so a control that
// flips back finds its copy ready.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/background_program.h"
#include "shell/shader_program.h"

// What the wrapper does in one frame, as the full program would decide it from its uniforms.
struct MainSwitches {
    bool inertia = true;          // Inertia > 0 (only with the generic inertia compiled in)
    bool studio3D = true;         // Studio_3D > 0.001
    bool reveal = true;           // Motion_Mode > 0.5 and Motion > 0.001
    float inertiaPrefiltered = 0.0f;  // the fxInertiaPre value of the frame
    bool inputGuard = true;       // the input has padding, or does not clamp to its edge
};

// A float parameter uniform replaced by its current value.
struct FoldedUniform {
    std::string name;
    float value = 0.0f;
};

struct MainVariantKey {
    MainSwitches switches;
    std::vector<FoldedUniform> folded;
    std::string Text() const;  // also names the variant in the map
};

// The full main text with the key's constants in place of the switches and uniforms it names.
// Parts of the key the text does not contain (a switch compiled to 0 already, a uniform the effect
// lacks) leave it as it is.
std::string SpecialiseMainSource(const std::string& fullSource, const MainVariantKey& key);

class MainProgramVariants {
public:
    // At most this many copies per instance; later new states draw with the full program.
    static constexpr size_t kMaxVariants = 12;

    // The texts the full program was built from; variants start empty.
    void Configure(std::string vertexText, std::string fullFragmentText, bool enabled);
    // A built copy for key, or null: then the caller draws with the full program. The first
    // request starts the build, later ones look whether the driver has finished.
    ShaderProgram* Find(const MainVariantKey& key);
    void Release();

    bool Enabled() const { return enabled_; }
    size_t Count() const { return variants_.size(); }

private:

    bool enabled_ = false;
    std::string vertexText_;
    std::string fullFragmentText_;
    std::map<std::string, std::unique_ptr<BackgroundProgram>> variants_;
};
