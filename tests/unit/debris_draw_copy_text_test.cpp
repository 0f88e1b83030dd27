// The text of a material's copy of the debris draw program: the shape family and the look
// values it takes as uniforms become constants that read back as the preset's own floats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "debris/debris_material_programs.h"
#include "shaders/debris_draw.h"

namespace {

// The number after "name = " in text.
float ConstantIn(const std::string& text, const std::string& name) {
    const size_t at = text.find(name + " = ");
    EXPECT_NE(at, std::string::npos) << name;
    return at == std::string::npos ? -1.0f : std::strtof(text.c_str() + at + name.size() + 3, nullptr);
}

TEST(DebrisDrawCopyText, EveryPresetBecomesConstants) {
    const std::string full = kDebrisDrawFS;
    for (const DebrisMaterial& material : kDebrisMaterials) {
        const std::string copy = SpecialiseDebrisDraw(full, material);
        EXPECT_EQ(copy.find("uniform int mShape"), std::string::npos);
        EXPECT_EQ(copy.find("uniform float mStretch"), std::string::npos);
        EXPECT_NE(copy.find("const int mShape = " + std::to_string(material.mShape) + ";"), std::string::npos);
        EXPECT_EQ(ConstantIn(copy, "mStretch"), material.mStretch);
        EXPECT_EQ(ConstantIn(copy, "mAdditive"), material.mAdditive);
        EXPECT_EQ(ConstantIn(copy, "mQuant"), material.mQuant);
    }
}

}  // namespace
