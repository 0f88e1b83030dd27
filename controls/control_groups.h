// How README.md groups the effect's controls (its Controls sections), each group with its
// controls in the host's order. Every control is in exactly one group: the editors' generator
// and the OBS module refuse a list where one is missing.
#pragma once

namespace qvcontrols {

struct ControlGroup {
    const char* title;
    const char* controls[8];  // the rest null
};

inline constexpr ControlGroup kGroups[] = {
    {"The look", {"Palette", "Blur", "Contrast", "Grain", "Gradient", "Volume 3D", "Mix"}},
    {"The reveal", {"Motion Mode", "Motion", "Motion Sens", "Motion Decay"}},
    {"Studio 3D", {"Studio 3D"}},
    {"Debris", {"Debris", "Collide", "Ground", "Material"}},
    {"Edge Smooth and Inertia", {"Edge Smooth", "Inertia"}},
    {"Following the performer", {"Scope", "Mask Source", "Luma Key"}},
    {"Render Scale", {"Render Scale"}},
};

inline constexpr int kGroupCount = static_cast<int>(sizeof kGroups / sizeof kGroups[0]);

}  // namespace qvcontrols
