/*
 * Keeps specialised copies of the main program in a map keyed by the text form of a key. Find
 * turns the key into that text, looks up or creates the variant, stamps its use and passes the
 * request to its PacedCopy, with a callback that produces the specialised fragment text. Configure
 * has to come first: until it enables the object, Find returns null and the caller stays on the
 * full program.
 */
#include "framework/main_variants.h"

#include <cmath>

#include "shell/glsl_text.h"

std::string MainVariantKey::Text() const {
    std::string text = std::string("inertia ") + (switches.inertia ? "1" : "0") + " studio " +
                       (switches.studio3D ? "1" : "0") + " reveal " + (switches.reveal ? "1" : "0") +
                       " pre " + GlslFloatLiteral(switches.inertiaPrefiltered) + " taps " +
                       (switches.inertiaTaps ? "1" : "0") + " guard " +
                       (switches.inputGuard ? "1" : "0");
    // Folded uniforms are written in list order, so the same values listed in another order give a
    // different key and a separate copy.
    for (const FoldedUniform& uniform : folded)
        text += " " + uniform.name + "=" + GlslFloatLiteral(uniform.value);
    return text;
}

uint64_t MainVariantKey::Hash() const {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // The cast keeps bytes from 128 up from being sign-extended, which would flip the upper bits
    // of the hash.
    for (const char c : Text())
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// For an option, 1.7 becomes trunc(2.2) = 2, while -0.7 becomes trunc(-0.2) = -0, which the added
// zero turns into +0.
float FoldedValue(float value, bool option) {
    // As GLSL's int( value + 0.5 ): truncation toward zero (an option value is never below -1).
    return option ? std::trunc(value + 0.5f) + 0.0f : value;  // + 0: no key of its own for -0
}

std::string SpecialiseMainSource(const std::string& fullSource, const MainVariantKey& key) {
    std::string text = fullSource;
    const MainSwitches& s = key.switches;
    // With inertia off only the define changes and both inertia uniforms stay declared as they
    // are; with it on they become constants instead.
    if (!s.inertia)
        ReplaceFirst(text, "#define FX_GENERIC_INERTIA 1\n", "#define FX_GENERIC_INERTIA 0\n");
    else {
        ReplaceFirst(text, "uniform float fxInertiaPre;\n",
                    "const float fxInertiaPre = " + GlslFloatLiteral(s.inertiaPrefiltered) + ";\n");
        ReplaceFirst(text, "uniform float fxInertiaTaps;\n",
                    std::string("const float fxInertiaTaps = ") + (s.inertiaTaps ? "1.0" : "0.0") + ";\n");
    }
    if (!s.studio3D)
        ReplaceFirst(text, "#define FX_MAKE_3D 1\n", "#define FX_MAKE_3D 0\n");
    if (!s.reveal)
        ReplaceFirst(text, "#define FX_MOTION_REVEAL 1\n", "#define FX_MOTION_REVEAL 0\n");
    if (!s.inputGuard)
        ReplaceFirst(text, "#define FX_INPUT_GUARD 1\n", "#define FX_INPUT_GUARD 0\n");
    for (const FoldedUniform& uniform : key.folded)
        ReplaceFirst(text, "uniform float " + uniform.name + ";\n",
                    "const float " + uniform.name + " = " + GlslFloatLiteral(uniform.value) + ";\n");
    return text;
}

void MainProgramVariants::Configure(std::string vertexText, std::string fullFragmentText, bool enabled) {
    // The existing copies were built from the previous texts, so they go before the texts are
    // replaced.
    Release();
    vertexText_ = std::move(vertexText);
    fullFragmentText_ = std::move(fullFragmentText);
    enabled_ = enabled;
}

ShaderProgram* MainProgramVariants::Find(const MainVariantKey& key, double held, double travelled,
                                         BuildBudget& budget) {
    if (!enabled_)
        return nullptr;
    const std::string name = key.Text();
    auto found = variants_.find(name);
    if (found == variants_.end()) {
        // Asked before evicting or inserting, so a key that may not start yet neither costs
        // another copy its place nor leaves an entry behind.
        if (!PacedCopy::MayStart(held, budget))
            return nullptr;
        // Evicting before the insert keeps the map within the cap, and the new entry, whose
        // lastUse is still 0, cannot be picked as the oldest.
        if (variants_.size() >= kMaxVariants)
            EvictLeastRecentlyUsed();
        found = variants_.emplace(name, Variant{std::make_unique<PacedCopy>(), 0}).first;
    }
    found->second.lastUse = ++uses_;
    // A copy that fails to build stays failed (until evicted); the full program draws that state.
    return found->second.program->Request(held, travelled, budget, vertexText_,
                                          [&] { return SpecialiseMainSource(fullFragmentText_, key); });
}

void MainProgramVariants::EvictLeastRecentlyUsed() {
    auto oldest = variants_.begin();
    for (auto it = variants_.begin(); it != variants_.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    if (oldest == variants_.end())
        return;
    oldest->second.program->Release();  // the cache deletes the GL program with its last user
    variants_.erase(oldest);
}

void MainProgramVariants::Release() {
    for (auto& entry : variants_)
        entry.second.program->Release();
    variants_.clear();
}
