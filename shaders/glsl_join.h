// Joins shader text constants at compile time, for a piece of GLSL that several programs
// share: JoinGlsl(kHead, kShared, kMain).data() is one null-terminated program text.
#pragma once

#include <array>
#include <cstddef>

template <std::size_t... N>
constexpr std::array<char, (N + ...) - sizeof...(N) + 1> JoinGlsl(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> text{};
    std::size_t at = 0;
    for (const char* part : {static_cast<const char*>(parts)...})
        for (std::size_t i = 0; part[i] != '\0'; ++i)
            text[at++] = part[i];
    text[at] = '\0';
    return text;
}
