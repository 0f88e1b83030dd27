// The plug-in scenarios a run measures and their inputs. By default three: "moving" (the
// headline: the animated sample walking, every control at its default), "still" (the sample
// picture standing still, defaults) and "person" (the walking sample with Scope "Person").
// With --debris two: the debris frame and the same frame without debris, on the sample picture
// moved sideways every other frame.
#pragma once

#include <cstddef>
#include <vector>

#include "bench/bench_options.h"
#include "host/gl_textures.h"

namespace qvhost {
class PluginInstance;
}

namespace qvbench {

enum class Motion { Still, Walk, Shifted };

struct Scenario {
    const char* name;
    Motion motion;
    bool person;  // Scope "Person"
    bool debris;  // Material "Gas Fire", Debris 1
};

std::vector<Scenario> Scenarios(const Options& o);

// The instance's controls for `s`; everything else stays at its default.
bool ConfigureScenario(const Scenario& s, qvhost::PluginInstance& instance);

// The input frames of one kind of motion at one size.
class ScenarioInput {
public:
    // Still: the sample picture. Walk: ten consecutive frames of the animated sample's walk at
    // 10 frames per second (the figure moves 1.5 % of the width per frame), played forward and
    // back so the motion never jumps. Shifted: the picture and a copy moved 2 % of the width,
    // alternating. Valid() false on failure.
    static ScenarioInput Create(Motion motion, Size size);
    bool Valid() const { return !textures_.empty(); }
    // The input of frame n (any n >= 0).
    const qvhost::InputTexture& Frame(int n) const { return textures_[order_[static_cast<size_t>(n) % order_.size()]]; }
    void Clear() { textures_.clear(); order_.clear(); }

private:
    std::vector<qvhost::InputTexture> textures_;
    std::vector<size_t> order_;
};

}  // namespace qvbench
