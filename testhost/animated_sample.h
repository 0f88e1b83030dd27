// The built-in sample performer, moving: from 0 to 2 s the figure walks sideways from the
// left part of the picture to the centre (legs swing, arms counter-swing, a slight step
// bob), from 2 to 3 s it stands and swings the raised arm, and from 3 s on it stands
// completely still in exactly the pose and place of MakeSamplePicture. Optionally the alpha
// at the silhouette flickers from frame to frame as a poor key does.
#pragma once

#include "host/image.h"

namespace qvtesthost {

using namespace qvhost;

struct AnimatedSampleOptions {
    bool flickerAlpha = false;
};

// Seconds from which the performer stands completely still (identical pixels for every later frame).
constexpr double kAnimatedSampleStillFrom = 3.0;

// The keyed performer of MakeSamplePicture, moving: a pure function of (size, frame, fps, options).
// Straight alpha, top-left origin, like MakeSamplePicture. From kAnimatedSampleStillFrom on,
// without flicker, every frame equals MakeSamplePicture(width, height). With flickerAlpha the
// alpha of pixels within 2 px of the silhouette changes from frame to frame (a hash of pixel
// and frame); deeper inside the figure stays opaque and farther outside stays transparent.
// Negative frames show frame 0; a non-positive or non-finite fps counts as 30.
Image MakeAnimatedSample(int width, int height, int frame, double fps = 30.0,
                         const AnimatedSampleOptions& options = {});

}  // namespace qvtesthost
