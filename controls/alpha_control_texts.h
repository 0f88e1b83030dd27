// Quor Alpha's controls as hosts list them: the names the FFGL host shows (in its order) and
// the explanation of each, word for word the "What it does" column of docs/quor-alpha.md's
// Controls table. The frei0r filter, the editors' description files and the OBS module take
// them from here, as they take Quor Vantor's from control_texts.h.
#pragma once

#include "controls/control_groups.h"
#include "controls/control_texts.h"

namespace qvcontrols {

inline constexpr ControlText kAlphaControlTexts[] = {
    {"Output",
     "\"Cut Out\": the picture premultiplied by the key, the people opaque and the rest transparent (the input's alpha times the key). \"Matte\": the key, white people on black, opaque. \"Check\": the picture opaque, what is keyed tinted green and outlined, the rest darkened, for setting up."},
    {"Threshold",
     "The network's certainty at the middle of the key's edge: higher keys less."},
    {"Softness",
     "How wide the key's edge is, in certainty around the threshold."},
    {"Grow",
     "Grows (positive) or shrinks (negative) the key, in pixels of a 1080-line picture, so a setting looks the same at any size."},
    {"Steadiness",
     "Smoothing over time: 0 keys every frame anew, 100 % keeps nine tenths of the previous key each frame."},
    {"Framing",
     "\"Follow\" searches the picture in square tiles until someone is found, then follows the people with a square crop around them (a tile is still searched every third frame, so someone who walks in is found within a tenth of a second). \"Whole Picture\" runs the landscape network over the whole frame every frame, with no following."},
    {"Invert",
     "Keys everything but the people."},
};

inline constexpr int kAlphaControlCount = static_cast<int>(sizeof kAlphaControlTexts / sizeof kAlphaControlTexts[0]);

// How the docs group them.
inline constexpr ControlGroup kAlphaGroups[] = {
    {"The key", {"Output", "Threshold", "Softness", "Grow", "Invert"}},
    {"Following the people", {"Steadiness", "Framing"}},
};

inline constexpr int kAlphaGroupCount = static_cast<int>(sizeof kAlphaGroups / sizeof kAlphaGroups[0]);

}  // namespace qvcontrols
