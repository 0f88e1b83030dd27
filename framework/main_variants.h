// Specialised copies of the main program. The wrapper's switches that are off for the current
// controls, and the controls an effect asks to fold, become compile-time constants in a copy of the
// main text, so a software renderer does not pay for code no pixel runs. The full program draws
// a new key until it has held (shell/build_pacing.h); copies are kept, so a control that flips
// back finds its copy ready. When the cap is reached the least recently used copy makes room.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/paced_copy.h"
#include "shell/shader_program.h"

// What the wrapper does in one frame, as the full program would decide it from its uniforms.
struct MainSwitches {
    bool inertia = true;          // Inertia > 0 (only with the generic inertia compiled in)
    bool studio3D = true;         // Studio_3D > 0.001
    bool reveal = true;           // Motion_Mode > 0.5 and Motion > 0.001
    float inertiaPrefiltered = 0.0f;  // the fxInertiaPre value of the frame
    bool inputGuard = true;       // the input has padding, or does not clamp to its edge
    bool inertiaTaps = false;     // the taps read the two-channel displacement copy (fxInertiaTaps)
};

// A float parameter uniform replaced by its current value. An option folds as the element its
// value selects the way the framework's shaders round it, int( value + 0.5 ): values a host sends
// between elements share the copy of that element (FoldedValue).
struct FoldedUniform {
    std::string name;
    float value = 0.0f;
};

struct MainVariantKey {
    MainSwitches switches;
    std::vector<FoldedUniform> folded;
    std::string Text() const;  // also names the variant in the map
    uint64_t Hash() const;     // of Text(): what a hold of the key counts on
};

// The value a folded uniform enters the key with: options rounded to their element, ranges as they are.
float FoldedValue(float value, bool option);

// The full main text with the key's constants in place of the switches and uniforms it names.
// Parts of the key the text does not contain (a switch compiled to 0 already, a uniform the effect
// lacks) leave it as it is.
std::string SpecialiseMainSource(const std::string& fullSource, const MainVariantKey& key);

class MainProgramVariants {
public:
    // At most this many copies per instance (each a linked program: the memory stays bounded).
    // A new state beyond it takes the place of the copy drawn longest ago. Enough for every
    // palette with and without Volume 3D, Studio 3D and the reveal, each with and without the
    // inertia code (64), with room for the input guard and inertia states around them.
    static constexpr size_t kMaxVariants = 96;

    // The texts the full program was built from; variants start empty.
    void Configure(std::string vertexText, std::string fullFragmentText, bool enabled);
    // The copy for key, or null: then the caller draws with the full program. `held` is how long
    // the key has held, `travelled` how far the host's clock has gone (shell/build_pacing.h). The
    // build starts once the key has held kBuildAfterSeconds and the budget allows (releasing the
    // least recently used copy at the cap); the copy draws from kDrawAfterSeconds on, and from
    // the first frame of its key once it was built earlier. Every request of an existing copy
    // counts as a use.
    ShaderProgram* Find(const MainVariantKey& key, double held, double travelled, BuildBudget& budget);
    void Release();

    bool Enabled() const { return enabled_; }
    size_t Count() const { return variants_.size(); }

private:
    struct Variant {
        std::unique_ptr<PacedCopy> program;
        uint64_t lastUse = 0;
    };
    void EvictLeastRecentlyUsed();

    bool enabled_ = false;
    std::string vertexText_;
    std::string fullFragmentText_;
    std::map<std::string, Variant> variants_;
    uint64_t uses_ = 0;
};
