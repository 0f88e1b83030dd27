/*
 * Turns numbers into GLSL source text and patches shader sources in place.
 */
#include "shell/glsl_text.h"

#include <cstdio>

std::string GlslFloatLiteral(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string literal = text;
    // GLSL reads a bare "2" as an int, so it becomes "2.0"; "1e+10" already passes.
    if (literal.find_first_of(".eE") == std::string::npos)
        literal += ".0";
    return literal;
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
    const size_t pos = text.find(from);
    if (pos != std::string::npos)
        text.replace(pos, from.size(), to);
}
