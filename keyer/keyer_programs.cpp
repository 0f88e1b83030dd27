/*
 * Builds the keyer's shader programs from shared sources, with the same vertex shader for each.
 * Programs that differ by a switch, such as grow and shrink, come from one fragment source with a
 * different #define put in by WithDefines. Compile leaves either the full set or nothing, since a
 * failure hands over to Release.
 */
#include "keyer/keyer_programs.h"

#include <string>

#include "shaders/keyer_shaders.h"
#include "shaders/pass_shaders.h"

namespace keyer {

std::string WithDefines(const char* text, const char* defines) {
    std::string source = text;
    // GLSL wants #version ahead of other code, so the defines go in behind the first line break; a
    // text without one gets them at its end.
    const size_t lineEnd = source.find('\n');
    source.insert(lineEnd == std::string::npos ? source.size() : lineEnd + 1, defines);
    return source;
}

bool KeyerPrograms::Compile() {
    const bool ok = merge.Compile(kQuadVS, "", kKeyerMergeFS) && grow.Compile(kQuadVS, "", kKeyerGrowFS) &&
                    shrink.Compile(kQuadVS, "", WithDefines(kKeyerGrowFS, "#define KEYER_SHRINK\n")) &&
                    moments.Compile(kQuadVS, "", kKeyerMomentsFS) && boxMean.Compile(kQuadVS, "", kKeyerBoxMeanFS) &&
                    coefficients.Compile(kQuadVS, "", kKeyerCoefficientsFS) &&
                    reduceBlocks.Compile(kQuadVS, "", WithDefines(kKeyerBoxReduceFS, "#define KEYER_REDUCE_BLOCKS\n")) &&
                    reduceFinal.Compile(kQuadVS, "", kKeyerBoxReduceFS) &&
                    outputs[0].Compile(kQuadVS, "", WithDefines(kKeyerOutputFS, "#define KEYER_OUTPUT_CUT_OUT\n")) &&
                    outputs[1].Compile(kQuadVS, "", WithDefines(kKeyerOutputFS, "#define KEYER_OUTPUT_MATTE\n")) &&
                    outputs[2].Compile(kQuadVS, "", WithDefines(kKeyerOutputFS, "#define KEYER_OUTPUT_CHECK\n"));
    if (!ok)
        Release();
    return ok;
}

void KeyerPrograms::Release() {
    for (ShaderProgram* program : {&merge, &grow, &shrink, &moments, &boxMean, &coefficients, &reduceBlocks,
                                   &reduceFinal, &outputs[0], &outputs[1], &outputs[2]})
        program->Release();
}

}  // namespace keyer
