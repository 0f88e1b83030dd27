// The keyer's programs, built together at GL initialisation.
#pragma once

#include "keyer/keyer_settings.h"
#include "shell/shader_program.h"

namespace keyer {

struct KeyerPrograms {
    ShaderProgram merge;
    ShaderProgram grow;
    ShaderProgram shrink;
    ShaderProgram moments;
    ShaderProgram boxMean;
    ShaderProgram coefficients;
    ShaderProgram reduceBlocks;
    ShaderProgram reduceFinal;
    ShaderProgram outputs[3];  // by KeyerOutput

    bool Compile();  // all or nothing
    void Release();
    ShaderProgram& Output(KeyerOutput output) { return outputs[static_cast<int>(output)]; }
};

// `text` with `defines` (whole lines) placed after its #version line.
std::string WithDefines(const char* text, const char* defines);

}  // namespace keyer
