/*
 * Turns the bench's options into a list of scenarios, sets an instance's controls for one of them,
 * and builds the pictures it is fed. An input keeps each distinct picture once as a texture,
 * beside a play order of indices, so a long run cycles through a few textures made up front.
 */
#include "bench/scenario_input.h"

#include <algorithm>
#include <string>

#include "testhost/animated_sample.h"
#include "host/plugin_host.h"
#include "testhost/sample_picture.h"

namespace qvbench {
namespace {

// Frames of the walk at 10 fps: the walk takes 20 of them; these ten lie inside it.
constexpr double kWalkFps = 10.0;
constexpr int kWalkFirst = 4;
constexpr int kWalkFrames = 10;

}  // namespace

// The position in this list is the scene index by which the per-stage run labels its figures, so
// parent and child must get the same list from their options.
std::vector<Scenario> Scenarios(const Options& o) {
    if (o.debris)
        return {{"debris", Motion::Shifted, true, true}, {"no debris", Motion::Shifted, true, false}};
    return {{"moving", Motion::Walk, false, false}, {"still", Motion::Still, false, false},
            {"person", Motion::Walk, true, false}};
}

bool ConfigureScenario(const Scenario& s, qvhost::PluginInstance& instance) {
    if (s.person && !instance.SetParameter("Scope", std::string("Person")))
        return false;
    return !s.debris ||
           (instance.SetParameter("Material", std::string("Gas Fire")) && instance.SetParameter("Debris", 1.0f));
}

ScenarioInput ScenarioInput::Create(Motion motion, Size size) {
    ScenarioInput in;
    if (motion == Motion::Walk) {
        for (int i = 0; i < kWalkFrames; ++i)
            in.textures_.push_back(qvhost::InputTexture::Create(
                qvtesthost::MakeAnimatedSample(size.width, size.height, kWalkFirst + i, kWalkFps)));
        for (size_t i = 0; i < kWalkFrames; ++i) in.order_.push_back(i);
        // Plays 8 down to 1 after 0 to 9, an 18-entry loop. Leaving out 9 and 0 here keeps either
        // turning point from showing twice running: frame 17 is picture 1, frame 18 picture 0
        // again.
        for (size_t i = kWalkFrames - 2; i > 0; --i) in.order_.push_back(i);
    } else {
        const qvhost::Image picture = qvtesthost::MakeSamplePicture(size.width, size.height);
        in.textures_.push_back(qvhost::InputTexture::Create(picture));
        in.order_.push_back(0);
        if (motion == Motion::Shifted) {
            // 1920 wide gives 38 pixels; below 50 the division gives 0, and the minimum of 1 keeps
            // the two pictures different.
            const int shift = std::max(1, size.width / 50);
            qvhost::Image moved(size.width, size.height, picture.alpha, picture.origin);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    // Columns left of the shift repeat column 0: with a shift of 38, x = 10 reads
                    // column 0 and x = 40 reads column 2.
                    const uint8_t* from = picture.At(std::clamp(x - shift, 0, size.width - 1), y);
                    std::copy(from, from + 4, moved.At(x, y));
                }
            in.textures_.push_back(qvhost::InputTexture::Create(moved));
            in.order_.push_back(1);
        }
    }
    for (const qvhost::InputTexture& texture : in.textures_)
        if (!texture.Valid()) in.Clear();
    return in;
}

}  // namespace qvbench
