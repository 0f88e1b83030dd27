// The built-in test picture, made in code: a keyed performer (head, hair, torso with a
// striped shirt, raised right arm, legs in trousers, shoes) over full transparency, with
// lit shading and fabric texture so luminance varies inside the figure and a soft
// antialiased alpha edge of about 1.5 px. Deterministic for a given size.
#pragma once

#include "host/image.h"

namespace qvtesthost {

using namespace qvhost;

// Straight alpha, top-left origin (the file convention). The figure is centred and spans
// about 86 % of the height; everything outside it has alpha 0.
Image MakeSamplePicture(int width = 640, int height = 360);

}  // namespace qvtesthost
