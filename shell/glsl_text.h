// Small edits of shader texts for specialised copies of a program.
#pragma once

#include <string>

// The shortest GLSL float literal that reads back as the same float ("2.0", "0.349999994").
std::string GlslFloatLiteral(float value);

// Replaces the first occurrence of from in text with to; a text without it stays as it is.
void ReplaceFirst(std::string& text, const std::string& from, const std::string& to);
