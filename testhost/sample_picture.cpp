/*
 * Draws the figure model in its rest pose, centred, into a new picture.
 */
#include "testhost/sample_picture.h"

#include <algorithm>

#include "testhost/figure_model.h"

namespace qvtesthost {

Image MakeSamplePicture(int width, int height) {
    // Sizes below 1 are raised, so 0 x -5 gives 1 x 1.
    Image image(std::max(width, 1), std::max(height, 1), Alpha::Straight, Origin::TopLeft);
    figure::Rasterise(figure::RestPose(), figure::CentredPlacement(image.width, image.height), &image);
    return image;
}

}  // namespace qvtesthost
