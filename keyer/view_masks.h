// Where the keyer's view masks come from: the person network, or (in tests) any pass that writes
// a probability into the mask texture the same way.
#pragma once

#include <memory>

#include "segmentation/person_network.h"

namespace keyer {

class ViewMaskSource {
public:
    virtual ~ViewMaskSource() = default;
    // Makes the GL resources of that model in the current context on its first call; false
    // when they cannot be made.
    virtual bool Prepare(segmentation::NetworkModel model) = 0;
    // Writes the probability of `crop` of `source` into the red channel of `mask` (256 x 256 for
    // the square model, 256 x 144 for the landscape one), as PersonNetwork::Run does.
    virtual bool Run(segmentation::NetworkModel model, const segmentation::NetworkSource& source,
                     const segmentation::NetworkCrop& crop, GLuint mask) = 0;
    virtual void Release() = 0;
};

// The person network, each model made when first asked for.
std::unique_ptr<ViewMaskSource> MakeNetworkMasks();

}  // namespace keyer
