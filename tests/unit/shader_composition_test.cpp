/*
 * Checks the GLSL text that the composition functions build from an effect's source, by comparing
 * strings, so no GL context is needed. The first part tests the building blocks: the rewrite of
 * math calls to their fx forms, the search for body physics names and the block of defines. The
 * later parts compose whole programs, with the effect framed by two comment markers so that its
 * part can be cut out again and compared exactly. The wrapper main is also run through a small
 * preprocessor, to see which code each switch lets in and in what order the steps stand.
 */
#include "framework/shader_composition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "shaders/common_library.h"
#include "shaders/effect_mains.h"
#include "shaders/safe_math.h"

namespace {

// A text shorter than the prefix simply compares unequal, since compare clamps the length and
// position 0 is valid for an empty text too.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The size test has to come first: for a shorter text the unsigned subtraction would wrap and
// compare would throw out_of_range.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++count;
    return count;
}

// The effect's part of a composed text, found between two comment markers put around it.
constexpr const char kEffectBegin[] = "\n// effect begins\n";
// Neither marker holds a name that the composition replaces, so both come through it unchanged.
constexpr const char kEffectEnd[] = "\n// effect ends\n";

std::string Framed(const std::string& effect) { return kEffectBegin + effect + kEffectEnd; }

// Returns the text strictly between the markers, whose line breaks belong to the markers and not
// to the result. If one is gone or they are swapped, the returned words match no expected text, so
// the comparison fails with a readable reason instead of substr throwing.
std::string EffectPartOf(const std::string& composed) {
    size_t begin = composed.find(kEffectBegin);
    size_t end = composed.find(kEffectEnd);
    if (begin == std::string::npos || end == std::string::npos || end < begin) return "<markers lost>";
    begin += std::strlen(kEffectBegin);
    return composed.substr(begin, end - begin);
}

// Keeps only the lines a GLSL preprocessor would compile for the given switch values
// (enough for the flat, single-level #if blocks of the wrapper main).
std::string Preprocess(const std::string& text, const EffectShaderFlags& flags) {
    std::istringstream in(text);
    std::string line, out;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (line.rfind("#if ", 0) == 0) {
            // The rest of the line must equal the switch name exactly. A name not listed here
            // counts as off, so its block is dropped.
            std::string name = line.substr(4);
            bool on = (name == "FX_GENERIC_INERTIA" && flags.genericInertia) ||
                      (name == "FX_MAKE_3D" && flags.make3D) ||
                      (name == "FX_MOTION_REVEAL" && flags.motionReveal) || (name == "FX_BRAND" && flags.brand);
            skipping = !on;
        } else if (line.rfind("#endif", 0) == 0) {
            // One flag is enough because blocks do not nest; with nested ones the inner #endif
            // would already end the skipping of the outer block. The directive lines themselves
            // never reach the output.
            skipping = false;
        } else if (!skipping) {
            out += line + "\n";
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Safe-math rewrite

struct RewriteCase {
    // Printed when the case fails, since the input alone does not tell which rule it stands for.
    const char* what;
    std::string input;
    std::string expected;
};

class SafeMathRewriteTest : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(SafeMathRewriteTest, RewritesOnlyWholeNameCalls) {
    EXPECT_EQ(SafeMathRewrite(GetParam().input), GetParam().expected) << GetParam().what;
}

// Each case sits on an edge of the rule: the name must not follow a letter, digit, underscore or
// dot, and an opening parenthesis must come next, with only blanks or tabs between. In
// "inversesqrt(x)" the sqrt follows an e and stays; in "log2(x)" the name log is followed by 2, so
// only log2 matches and the result is fxLog2. Comments are not treated apart, so a call in one is
// rewritten as well.
INSTANTIATE_TEST_SUITE_P(
    SafeMath, SafeMathRewriteTest,
    ::testing::Values(
        RewriteCase{"blank before the parenthesis stays", "y = pow (x, 2.0);", "y = fxPow (x, 2.0);"},
        RewriteCase{"tab before the parenthesis stays", "y = pow\t(x, 2.0);", "y = fxPow\t(x, 2.0);"},
        RewriteCase{"several blanks and tabs", "pow \t \t(x, y)", "fxPow \t \t(x, y)"},
        RewriteCase{"line break before the parenthesis", "y = pow\n(x, 2.0);", "y = pow\n(x, 2.0);"},
        RewriteCase{"blank then line break", "y = pow \n(x, 2.0);", "y = pow \n(x, 2.0);"},
        RewriteCase{"member access", "y = v.pow(x);", "y = v.pow(x);"},
        RewriteCase{"longer identifier", "y = mypow(x);", "y = mypow(x);"},
        RewriteCase{"underscore before", "y = _pow(x);", "y = _pow(x);"},
        RewriteCase{"digit before", "y = f2sqrt(x);", "y = f2sqrt(x);"},
        RewriteCase{"inversesqrt is a built-in of its own", "y = inversesqrt(x);", "y = inversesqrt(x);"},
        RewriteCase{"name continues after", "y = pow2(x) + powpow(x);", "y = pow2(x) + powpow(x);"},
        RewriteCase{"not a call", "float pow = 1.0; pow = pow * 2.0;", "float pow = 1.0; pow = pow * 2.0;"},
        RewriteCase{"case-sensitive", "y = Pow(x) + SQRT(x);", "y = Pow(x) + SQRT(x);"},
        RewriteCase{"log2 is not taken again by log", "y = log2(x);", "y = fxLog2(x);"},
        RewriteCase{"log", "y = log(x) - log2(x);", "y = fxLog(x) - fxLog2(x);"},
        RewriteCase{"call inside a comment", "// use pow(x, 2.0) here", "// use fxPow(x, 2.0) here"},
        RewriteCase{"name at the start of the text", "sqrt(x)", "fxSqrt(x)"},
        RewriteCase{"name at the end of the text", "x = sqrt", "x = sqrt"},
        RewriteCase{"name then blanks at the end of the text", "x = sqrt  ", "x = sqrt  "},
        RewriteCase{"after a line break", "a;\nsqrt(x)", "a;\nfxSqrt(x)"},
        RewriteCase{"nested calls", "sqrt(sqrt(x))", "fxSqrt(fxSqrt(x))"},
        RewriteCase{"every name",
                    "smoothstep(a,b,x) normalize(v) sqrt(x) pow(x,y) atan(y,x) log2(x) log(x)",
                    "fxSmoothstep(a,b,x) fxNormalize(v) fxSqrt(x) fxPow(x,y) fxAtan(y,x) fxLog2(x) fxLog(x)"},
        RewriteCase{"operators and brackets before", "(pow(a,b))*-atan(y)+1.0-log(x)",
                    "(fxPow(a,b))*-fxAtan(y)+1.0-fxLog(x)"},
        RewriteCase{"already safe forms stay", "fxPow(x, y) + fxSmoothstep(a, b, x)",
                    "fxPow(x, y) + fxSmoothstep(a, b, x)"},
        RewriteCase{"empty text", "", ""}));

// A second pass finds nothing because the new names start with fx and a capital letter: fxPow
// holds Pow, which the case-sensitive search for pow does not match. Text that was already
// rewritten can therefore go through again unharmed.
TEST(SafeMathRewrite, IsIdempotent) {
    const std::string once = SafeMathRewrite("a = pow(sqrt(x), 2.0) * smoothstep(0.0, 1.0, log(y));");
    EXPECT_EQ(SafeMathRewrite(once), once);
}

// ---------------------------------------------------------------------------------------------
// Body physics test

struct PhysicsCase {
    std::string text;
    bool expected;
};

class UsesBodyPhysicsTest : public ::testing::TestWithParam<PhysicsCase> {};

// The answer comes from a case-sensitive search of the raw text, so a name inside a longer
// identifier or a comment is enough. "// no inertia here" gives true although the effect uses
// nothing of the kind, while "Inertia" and "BodyVel" give false.
TEST_P(UsesBodyPhysicsTest, LooksForTheNamesAnywhere) {
    EXPECT_EQ(UsesBodyPhysics(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Composition, UsesBodyPhysicsTest,
    ::testing::Values(PhysicsCase{"void main() { vec2 v = bodyVel(i_uv); }", true},
                      PhysicsCase{"vec2 d = inertiaP(p);", true},
                      PhysicsCase{"// no inertia here\nvoid main() {}", true},
                      PhysicsCase{"float x = Inertia;", false},
                      PhysicsCase{"vec2 v = BodyVel(p);", false},
                      PhysicsCase{"void main() { fragColor = vec4(1.0); }", false},
                      PhysicsCase{"", false}));

// ---------------------------------------------------------------------------------------------
// Define blocks

struct DefineCase {
    // The flags are given in the order of the #define lines: inertia, 3D, reveal, brand. So
    // {false, true, false, true} expects the values 0, 1, 0, 1.
    EffectShaderFlags flags;
    std::string switches;
};

class MainDefineBlockTest : public ::testing::TestWithParam<DefineCase> {};

TEST_P(MainDefineBlockTest, CarriesTheSwitchesAndWrapperGlobals) {
    // The input guard is on in every full program; specialised copies turn it off.
    const std::string expected = GetParam().switches +
                                 "\n#define FX_INPUT_GUARD 1"
                                 "\nvec2 fxUV;\nvec2 fxUV0;\n"
                                 "uniform sampler2D revealField;\nuniform sampler2D inertiaField;\n"
                                 "uniform float fxInertiaPre;\n"
                                 "uniform sampler2D inertiaReach;\nuniform float fxInertiaReach;\n"
                                 "uniform sampler2D inertiaTaps;\nuniform float fxInertiaTaps;\n";
    // Whole-text equality also pins the line breaks: the switches end without one, and the block
    // ends with one so that the next text starts on its own line. A switch that is off is still
    // defined, as 0, and so #if always finds a value.
    EXPECT_EQ(BuildMainDefineBlock(GetParam().flags), expected);
    // The block must open the program, since the preprocessor reads from top to bottom and an #if
    // above the defines would not see them.
    EXPECT_TRUE(StartsWith(ComposeMainSource("void main() {}", GetParam().flags), expected));
}

INSTANTIATE_TEST_SUITE_P(
    Composition, MainDefineBlockTest,
    ::testing::Values(
        DefineCase{{false, false, false, false},
                   "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n#define FX_BRAND 0"},
        DefineCase{{true, true, true, false},
                   "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n#define FX_BRAND 0"},
        DefineCase{{false, true, false, true},
                   "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n#define FX_BRAND 1"},
        DefineCase{{true, false, true, true},
                   "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1\n#define FX_BRAND 1"}));

// ---------------------------------------------------------------------------------------------
// Main program text

struct MainEffectCase {
    const char* what;
    std::string effect;
    std::string expected;  // the effect's part of the composed text
};

class MainEffectTextTest : public ::testing::TestWithParam<MainEffectCase> {};

// The effect's main has to give up its name because the wrapper brings its own main and calls the
// effect from there. Reads of i_uv go to the global fxUV, which lets the wrapper shift the
// coordinate before that call.
TEST_P(MainEffectTextTest, RenamesMainAndReadsThroughFxUV) {
    const std::string composed = ComposeMainSource(Framed(GetParam().effect), EffectShaderFlags{});
    EXPECT_EQ(EffectPartOf(composed), GetParam().expected) << GetParam().what;
}

// Both replacements are plain text searches. i_uv is replaced even inside a longer name, so pi_uv
// turns into pfxUV, at its declaration and its uses alike. The rename takes only the first exact
// "void main()"; with another spelling the effect keeps its main.
INSTANTIATE_TEST_SUITE_P(
    Composition, MainEffectTextTest,
    ::testing::Values(
        MainEffectCase{"main renamed, i_uv replaced",
                       "void main() { fragColor = texture(inputTexture, i_uv); }",
                       "void fxMainQuor() { fragColor = texture(inputTexture, fxUV); }"},
        MainEffectCase{"i_uv inside a longer identifier", "float pi_uv = 1.0;", "float pfxUV = 1.0;"},
        MainEffectCase{"adjacent occurrences", "vec2 a = i_uvi_uv;", "vec2 a = fxUVfxUV;"},
        MainEffectCase{"only the first main", "void main() {}\nvoid main() {}", "void fxMainQuor() {}\nvoid main() {}"},
        MainEffectCase{"no exact main keeps its own", "void main(void) {}", "void main(void) {}"},
        MainEffectCase{"blank before the parenthesis is not exact", "void main () {}", "void main () {}"},
        MainEffectCase{"rename and rewrite together",
                       "void main() { fragColor = vec4(pow (i_uv.x, 2.0)); }",
                       "void fxMainQuor() { fragColor = vec4(fxPow (fxUV.x, 2.0)); }"}));

// Walks through the composed text by offsets: each part must start exactly where the one before it
// ends, so a gap, a swapped part or an extra line between them makes the test fail.
TEST(Composition, MainTextIsDefinesSafeMathLibraryEffectWrapper) {
    const EffectShaderFlags flags{true, true, true, false};
    const std::string composed = ComposeMainSource(Framed("void main() { fragColor = vec4(1.0); }"), flags);
    const std::string defines = BuildMainDefineBlock(flags);
    const std::string safeMath = kSafeMathGLSL;
    const std::string library = SafeMathRewrite(kCommonGLSL);
    const std::string wrapper = SafeMathRewrite(kWrapperMainGLSL);

    // Fatal, because the offsets below are counted from the end of this block and would mean
    // nothing without it.
    ASSERT_TRUE(StartsWith(composed, defines));
    // The safe-math text goes in verbatim: rewriting it would make its functions call themselves.
    EXPECT_EQ(composed.compare(defines.size(), safeMath.size(), safeMath), 0);
    const size_t libraryAt = defines.size() + safeMath.size();
    EXPECT_EQ(composed.compare(libraryAt, library.size(), library), 0);
    const size_t effectAt = composed.find(kEffectBegin);
    EXPECT_EQ(effectAt, libraryAt + library.size());
    // Nothing may stand between the effect and the wrapper, nor after the wrapper.
    EXPECT_TRUE(EndsWith(composed, std::string(kEffectEnd) + wrapper));
    // One main in the whole text shows that the effect's was renamed and that the library has
    // none; a second one would not compile.
    EXPECT_EQ(CountOf(composed, "void main()"), 1u);
    EXPECT_EQ(CountOf(composed, "void fxMainQuor()"), 1u);
}

TEST(Composition, EverythingAfterTheSafeMathTextIsRewritten) {
    const EffectShaderFlags flags{true, true, true, true};
    const std::string composed = ComposeMainSource("void main() { fragColor = vec4(sqrt(i_uv.x)); }", flags);
    // The defines and the safe-math text are cut off first, as the latter has to keep its plain
    // built-in calls and would fail the check below.
    const std::string body = composed.substr(BuildMainDefineBlock(flags).size() + std::strlen(kSafeMathGLSL));
    // Uses that a rewrite of rewritten text changes nothing: had the library, the effect or the
    // wrapper been left out, its plain calls would be replaced now and the two texts would differ.
    EXPECT_EQ(SafeMathRewrite(body), body);
    EXPECT_NE(body.find("fxSqrt(fxUV.x)"), std::string::npos);
    // The wrapper's own calls go through the safe forms too.
    EXPECT_NE(body.find("fxSqrt( float( k ) / 8.0 )"), std::string::npos);
    EXPECT_NE(body.find("fxSmoothstep( 0.0015, 0.005, dl )"), std::string::npos);
    // The wrapper reads the undisplaced coordinate.
    EXPECT_NE(body.find("texture( revealField, i_uv )"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Wrapper main

TEST(Composition, WrapperUsesEachSwitchedFeatureOnlyUnderItsSwitch) {
    // One flag set alone, with the names that have to appear under it.
    struct Feature {
        EffectShaderFlags onlyThis;
        std::vector<std::string> names;
    };
    const std::vector<Feature> features = {
        {{true, false, false, false}, {"Inertia", "inertiaField", "fxInertiaPre", "inertiaD(", "2.39996"}},
        {{false, true, false, false}, {"Studio_3D", "make3DPM("}},
        {{false, false, true, false}, {"Motion_Mode", "Motion >", "revealField", "srcPM("}},
        {{false, false, false, true}, {"brandScreen("}},
    };
    const std::string none = Preprocess(kWrapperMainGLSL, EffectShaderFlags{});
    EXPECT_NE(none.find("fxMainQuor();"), std::string::npos);
    // Each name is checked both ways. Missing when all switches are off shows that it is inside a
    // block; present with its own switch alone shows that the block does not depend on a second
    // one. The raw wrapper text is searched, before any rewrite of math calls.
    for (const Feature& feature : features) {
        const std::string on = Preprocess(kWrapperMainGLSL, feature.onlyThis);
        for (const std::string& name : feature.names) {
            EXPECT_EQ(none.find(name), std::string::npos) << name << " is used without its switch";
            EXPECT_NE(on.find(name), std::string::npos) << name << " is missing under its switch";
        }
    }
}

// The order carries meaning: fxUV must be set before fxMainQuor() runs, because the effect reads
// its coordinate from there, and the mix takes the fragColor that the effect has written. The
// steps come from different blocks, so all switches are on.
TEST(Composition, WrapperStepsRunInOrder) {
    const std::string all = Preprocess(kWrapperMainGLSL, EffectShaderFlags{true, true, true, true});
    const std::vector<std::string> steps = {
        "fxUV0 = i_uv;", "fxUV = i_uv - Dm * Inertia * maxUV;", "fxMainQuor();", "make3DPM(",
        "mix( srcPM( uv0 ), fragColor", "brandScreen(",
    };
    size_t previous = 0;
    for (const std::string& step : steps) {
        // Searching from the previous hit is what checks the order; a step that stands only
        // earlier in the text is not found.
        const size_t at = all.find(step, previous);
        // Fatal, as going on from npos would make all later steps fail too and hide which one was
        // missing.
        ASSERT_NE(at, std::string::npos) << step;
        previous = at;
    }
    EXPECT_EQ(CountOf(all, "void main()"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Pre and state program texts

struct VariantCase {
    // The compose function is held as a pointer, so one test body serves both the pre and the
    // state program.
    const char* what;
    std::string (*compose)(const std::string&);
    std::string defines;
    std::string main;
};

class VariantSourceTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantSourceTest, WrapsTheEffectWithoutTheMainProgramsExtras) {
    const VariantCase& variant = GetParam();
    // The three functions each try one rule: main must be renamed while its i_uv stays, the pow in
    // fxPre must become fxPow, and pi_uv in fxState must stay whole, unlike in the main program.
    const std::string effect =
        "void main() { fragColor = texture(inputTexture, i_uv); }\n"
        "vec4 fxPre(vec2 p) { return vec4(pow(p.x, 2.0)); }\n"
        "vec4 fxState(vec2 p) { float pi_uv = 1.0; return vec4(pi_uv); }";
    const std::string composed = variant.compose(Framed(effect));

    ASSERT_TRUE(StartsWith(composed, variant.defines)) << variant.what;
    EXPECT_EQ(composed.compare(variant.defines.size(), std::strlen(kSafeMathGLSL), kSafeMathGLSL), 0);
    EXPECT_TRUE(EndsWith(composed, std::string(kEffectEnd) + variant.main)) << variant.what;
    // Here i_uv is kept, since these programs hand i_uv / maxUV straight to fxPre or fxState as an
    // argument. The effect's main is never called, but it still has to be renamed to leave the
    // name free for the short main at the end.
    EXPECT_EQ(EffectPartOf(composed),
              "void fxUnusedMainQuor() { fragColor = texture(inputTexture, i_uv); }\n"
              "vec4 fxPre(vec2 p) { return vec4(fxPow(p.x, 2.0)); }\n"
              "vec4 fxState(vec2 p) { float pi_uv = 1.0; return vec4(pi_uv); }");

    // No inertia or main-program switches are added on top of what the library itself carries.
    const std::string library = std::string(kSafeMathGLSL) + kCommonGLSL;
    // The counts are compared with those of the library instead of zero, because the library may
    // mention a name itself. "fxUV =" looks for an assignment: the global is declared in these
    // programs, but composing must not add code that sets it.
    for (const char* name : {"inertiaField", "fxInertiaPre", "FX_GENERIC_INERTIA", "FX_MAKE_3D",
                             "FX_MOTION_REVEAL", "FX_BRAND", "fxUV ="}) {
        EXPECT_EQ(CountOf(composed, name), CountOf(library, name)) << variant.what << ": " << name;
    }
}

// The two programs differ in their define, the function called and the lower limit. A result of
// -3.0 passes through the pre program unchanged but becomes 0.0 in the state program; both stop at
// 65000.0.
INSTANTIATE_TEST_SUITE_P(
    Composition, VariantSourceTest,
    ::testing::Values(
        VariantCase{"pre", &ComposePreSource,
                    "#define FX_PRE 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n",
                    "\nvoid main() { fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), "
                    "vec4( 65000.0 ) ); }\n"},
        VariantCase{"state", &ComposeStateSource,
                    "#define FX_STATE 1\nvec2 fxUV;\nvec2 fxUV0;\nuniform sampler2D revealField;\n",
                    "\nvoid main() { fragColor = clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), "
                    "vec4( 65000.0 ) ); }\n"}));

}  // namespace
