#include "bench/scenario_input.h"

#include <algorithm>

#include "host/sample_picture.h"

namespace qvbench {

std::vector<qvhost::InputTexture> ScenarioInputs(const Options& o, Size size) {
    std::vector<qvhost::InputTexture> inputs;
    const qvhost::Image picture = qvhost::MakeSamplePicture(size.width, size.height);
    inputs.push_back(qvhost::InputTexture::Create(picture));
    if (o.debris) {
        const int shift = std::max(1, size.width / 50);
        qvhost::Image moved(size.width, size.height, picture.alpha, picture.origin);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const uint8_t* from = picture.At(std::clamp(x - shift, 0, size.width - 1), y);
                std::copy(from, from + 4, moved.At(x, y));
            }
        inputs.push_back(qvhost::InputTexture::Create(moved));
    }
    for (const qvhost::InputTexture& input : inputs)
        if (!input.Valid())
            return {};
    return inputs;
}

}  // namespace qvbench
