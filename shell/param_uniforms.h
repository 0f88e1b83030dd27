// How the parameter list maps onto uniforms: colour triples become a vec3, hue/saturation/
// brightness/alpha quadruples a vec4, booleans and events a bool, buffers nothing, the rest a float.
#pragma once

#include <memory>
#include <vector>

#include "shell/param.h"

namespace ffglqs {

enum class UniformShape { Vec3Colour, Vec4Hsba, Bool, Float };

// Calls visit(shape, firstIndex) once per uniform, in host index order.
template <typename Visitor>
void ForEachParamUniform(const std::vector<std::shared_ptr<Param>>& params, Visitor&& visit) {
    const size_t count = params.size();
    auto typeAt = [&](size_t i) { return params[i]->GetType(); };
    for (size_t i = 0; i < count;) {
        if (i + 2 < count && typeAt(i) == FF_TYPE_RED && typeAt(i + 1) == FF_TYPE_GREEN &&
            typeAt(i + 2) == FF_TYPE_BLUE) {
            visit(UniformShape::Vec3Colour, i);
            i += 3;
        } else if (i + 3 < count && typeAt(i) == FF_TYPE_HUE && typeAt(i + 1) == FF_TYPE_SATURATION &&
                   typeAt(i + 2) == FF_TYPE_BRIGHTNESS && typeAt(i + 3) == FF_TYPE_ALPHA) {
            visit(UniformShape::Vec4Hsba, i);
            i += 4;
        } else {
            const FFUInt32 type = typeAt(i);
            if (type == FF_TYPE_BOOLEAN || type == FF_TYPE_EVENT)
                visit(UniformShape::Bool, i);
            else if (type != FF_TYPE_BUFFER)
                visit(UniformShape::Float, i);
            i += 1;
        }
    }
}

// Standard HSV to RGB with hue in 0..1; a hue of exactly 1 is taken as 0.
void HsvToRgb(float hue, float saturation, float value, float& r, float& g, float& b);

}  // namespace ffglqs
