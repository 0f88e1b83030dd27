// Turns an effect's fragment text (an ordinary `void main()` reading i_uv) into the fragment texts of
// its main, pre and state programs. Pure string work: nothing here touches GL.
#pragma once

#include <string>

// The compile-time switches of the main program's wrapper.
struct EffectShaderFlags {
    bool genericInertia = false;  // the effect does not drive body physics itself
    bool make3D = false;          // Studio_3D exists
    bool motionReveal = false;    // the Motion_* controls were added by the framework
    bool brand = false;           // built with the brand kit
};

// Redirects calls of smoothstep, normalize, sqrt, pow, atan, log2 and log to their fx* safe forms.
// Only whole-name calls are rewritten: `v.pow(`, `mypow(`, `_pow(` and a name separated from its
// "(" by a line break are left alone.
std::string SafeMathRewrite(const std::string& text);

// An effect that mentions "bodyVel" or "inertia" (even in a comment) handles the body motion itself,
// so the wrapper's generic inertia stays off.
bool UsesBodyPhysics(const std::string& effectText);

// "#define FX_..." lines for the four switches plus the globals the wrapper needs.
std::string BuildMainDefineBlock(const EffectShaderFlags& flags);

// Effect's main renamed to fxMainQuor, i_uv read through the displaced fxUV, wrapper main appended.
std::string ComposeMainSource(const std::string& effectText, const EffectShaderFlags& flags);

// Variants that run the effect's fxPre / fxState instead of its main; i_uv is left as it is.
std::string ComposePreSource(const std::string& effectText);
std::string ComposeStateSource(const std::string& effectText);
