/*
 * Supplies view masks from two person networks, one per model, behind the ViewMaskSource
 * interface. Prepare initialises a network on demand, and Run refuses a model that is not ready
 * instead of building it, so Prepare has to come first. Release shuts down both, after which
 * Prepare can be asked again.
 */
#include <memory>

#include "keyer/view_masks.h"

namespace keyer {
namespace {

class NetworkMasks : public ViewMaskSource {
public:
    bool Prepare(segmentation::NetworkModel model) override {
        segmentation::PersonNetwork& network = For(model);
        return network.Ready() || network.InitGL();
    }
    bool Run(segmentation::NetworkModel model, const segmentation::NetworkSource& source,
             const segmentation::NetworkCrop& crop, GLuint mask) override {
        segmentation::PersonNetwork& network = For(model);
        return network.Ready() && network.Run(source, crop, mask);
    }
    void Release() override {
        square_.DeInitGL();
        landscape_.DeInitGL();
    }

private:
    segmentation::PersonNetwork& For(segmentation::NetworkModel model) {
        // Whatever is not Square falls to the landscape network, so a further model would need its
        // own branch here.
        return model == segmentation::NetworkModel::Square ? square_ : landscape_;
    }
    segmentation::PersonNetwork square_{segmentation::NetworkModel::Square};
    segmentation::PersonNetwork landscape_{segmentation::NetworkModel::Landscape};
};

}  // namespace

std::unique_ptr<ViewMaskSource> MakeNetworkMasks() {
    return std::make_unique<NetworkMasks>();
}

}  // namespace keyer
