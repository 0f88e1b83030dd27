/*
 * Builds the fragment texts of the main, pre and state programs by editing strings. Each Compose
 * function copies the effect text, renames its main so the appended main text can supply the entry
 * point, and lets Assemble join the parts. The define block comes first because the later parts
 * rely on its macros and globals, and GLSL needs declarations ahead of their use. Only the
 * library, effect and main text go through SafeMathRewrite.
 */
#include "framework/shader_composition.h"

#include "shaders/common_library.h"
#include "shaders/effect_mains.h"
#include "shaders/safe_math.h"

namespace {

struct SafeName {
    const char* builtin;
    const char* safe;
};

// Every replacement starts with "fx" and a capital letter, so no later name can match inside an
// earlier replacement.
constexpr SafeName kSafeNames[] = {
    {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"},
    {"pow", "fxPow"},               {"atan", "fxAtan"},           {"log2", "fxLog2"},
    {"log", "fxLog"},
};

// Characters that make a preceding name part of a longer identifier or a member access.
bool ContinuesName(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

// A hit counts when nothing before it continues a name and only spaces or tabs separate it from
// the bracket. Finding log inside log2(x) is therefore rejected, because a 2 follows it.
bool IsCallAt(const std::string& text, size_t pos, size_t nameLength) {
    if (pos > 0 && ContinuesName(text[pos - 1])) return false;
    size_t next = pos + nameLength;
    while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
    return next < text.size() && text[next] == '(';
}

// After a replacement the search resumes behind the inserted text, so that text is not scanned
// again for the same name; a rejected hit moves on by one character.
void RewriteCalls(std::string& text, const std::string& name, const std::string& replacement) {
    size_t pos = text.find(name);
    while (pos != std::string::npos) {
        if (IsCallAt(text, pos, name.size())) {
            text.replace(pos, name.size(), replacement);
            pos = text.find(name, pos + replacement.size());
        } else {
            pos = text.find(name, pos + 1);
        }
    }
}

// Text without a match stays unchanged and the caller is not told.
void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
    size_t pos = text.find(from);
    if (pos != std::string::npos) text.replace(pos, from.size(), to);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Resuming behind the replacement keeps the loop finite even if to contains from; from must
    // not be empty, since an empty string matches at every position.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

const char* Switch(bool on) { return on ? "1" : "0"; }

// Shared by the main, pre and state programs: the safe-math text goes in unrewritten, ahead of the
// rewritten library, effect and main.
std::string Assemble(const std::string& defineBlock, const std::string& effectPart, const char* mainText) {
    return defineBlock + kSafeMathGLSL + SafeMathRewrite(kCommonGLSL + effectPart + mainText);
}

std::string VariantDefineBlock(const char* variantSwitch) {
    return std::string("#define ") + variantSwitch + " 1\nvec2 fxUV;\nvec2 fxUV0;\n" +
           "uniform sampler2D revealField;\n";
}

}  // namespace

std::string SafeMathRewrite(const std::string& text) {
    std::string result = text;
    for (const SafeName& name : kSafeNames) RewriteCalls(result, name.builtin, name.safe);
    return result;
}

// The search is case-sensitive and also matches inside longer names, so an effect with a uniform
// called inertiaGain counts too.
bool UsesBodyPhysics(const std::string& effectText) {
    return effectText.find("bodyVel") != std::string::npos || effectText.find("inertia") != std::string::npos;
}

std::string BuildMainDefineBlock(const EffectShaderFlags& flags) {
    // SpecialiseMainSource looks for several of these lines character by character, newline
    // included, to turn a 1 into 0 or a uniform into a constant. A change of spacing or type here
    // has to be made there as well, or the replacement finds nothing. The input guard starts as 1
    // in every text and becomes 0 only in a specialised copy.
    return std::string("#define FX_GENERIC_INERTIA ") + Switch(flags.genericInertia) +
           "\n#define FX_MAKE_3D " + Switch(flags.make3D) +
           "\n#define FX_MOTION_REVEAL " + Switch(flags.motionReveal) +
           "\n#define FX_BRAND " + Switch(flags.brand) +
           "\n#define FX_INPUT_GUARD 1"
           "\nvec2 fxUV;\nvec2 fxUV0;\n"
           "uniform sampler2D revealField;\nuniform sampler2D inertiaField;\nuniform float fxInertiaPre;\n"
           "uniform sampler2D inertiaReach;\nuniform float fxInertiaReach;\n"
           "uniform sampler2D inertiaTaps;\nuniform float fxInertiaTaps;\n";
}

std::string ComposeMainSource(const std::string& effectText, const EffectShaderFlags& flags) {
    std::string effect = effectText;
    // The match is exact, so the effect has to spell its entry point with this spacing and empty
    // brackets to be renamed.
    ReplaceFirst(effect, "void main()", "void fxMainQuor()");
    // Everything the effect reads through i_uv follows the inertia displacement.
    ReplaceAll(effect, "i_uv", "fxUV");
    return Assemble(BuildMainDefineBlock(flags), effect, kWrapperMainGLSL);
}

std::string ComposePreSource(const std::string& effectText) {
    std::string effect = effectText;
    ReplaceFirst(effect, "void main()", "void fxUnusedMainQuor()");
    return Assemble(VariantDefineBlock("FX_PRE"), effect, kPreMainGLSL);
}

std::string ComposeStateSource(const std::string& effectText) {
    std::string effect = effectText;
    ReplaceFirst(effect, "void main()", "void fxUnusedMainQuor()");
    return Assemble(VariantDefineBlock("FX_STATE"), effect, kStateMainGLSL);
}
