/*
 * Turns the Material option's float into a preset index and decides whether debris runs.
 */
#include "debris/debris_materials.h"

#include <algorithm>

#include "gl/frame_geometry.h"

int SelectDebrisMaterial(float materialValue, int autoMaterial) {
    const int value = frame_geometry::RoundHalfAway(materialValue);
    if (value == kMaterialNone)
        return -1;
    // Option values 2 to 11 map to presets 0 to 9; 15 clamps to 9.
    const int index = value == kMaterialAuto ? autoMaterial : value - 2;
    return std::clamp(index, 0, kDebrisMaterialCount - 1);
}

bool DebrisWanted(float materialValue, float amount) {
    return frame_geometry::RoundHalfAway(materialValue) != kMaterialNone && amount > 0.001f;
}
