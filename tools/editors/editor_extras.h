// What the editors' description files need beyond a filter's own control list (names, kinds,
// ranges, defaults, elements and explanations come from the filter itself): how the docs group
// the controls, the looks to start from, and the words the editors list the effect by, for each
// filter of the family (kEditorFilters, at the end). Everything editor-specific lives here, so
// that a changed control touches one place.
#pragma once

#include "controls/alpha_control_texts.h"
#include "controls/control_groups.h"

namespace qveditors {

// README.md's Controls sections (shared with the OBS module).
using qvcontrols::ControlGroup;
using qvcontrols::kGroups;

// The unit an editor shows after a slider's value (README.md's "Kind and range" column), for
// the sliders that have one.
struct ControlUnit {
    const char* control;
    const char* unit;
};

inline constexpr ControlUnit kUnits[] = {
    {"Blur", "px"},  // the radius in render pixels
};

// The editors' tooltips where README.md's words do not stand on their own there (they point at
// a picture in the README, or name an element an editor user cannot look up).
struct ControlTip {
    const char* control;
    const char* tip;
};

inline constexpr ControlTip kTips[] = {
    {"Material",
     "What the pieces are made of: ten kinds, from fragments, solid blocks and paper leaves to water, "
     "thick liquid, fire, light, sparks, sand and digital blocks. \"None\" switches debris off, \"Auto\" "
     "is \"Gas Fire\"."},
    {"Mask Source",
     "With Scope \"Person\": where the effect finds the performer. \"Alpha (QuorAlpha)\": in the clip's "
     "transparency, the opaque parts being the performer and the transparent ones the background (a clip "
     "with a transparent background, or a keyer such as Chroma Key before this effect). \"Luma Key\": in "
     "the bright parts, for a lit performer on a dark stage."},
};

// Kdenlive shows a tooltip as one line however long: its tips are broken into lines of at most
// this many characters.
inline constexpr int kTipColumns = 64;

// README.md's "Looks to start from": the controls set on top of the defaults, sliders in the
// units the editors show ("Blur=10"), options by element name.
struct Look {
    const char* name;
    const char* settings;  // "Name=value;Name=value"
};

inline constexpr Look kLooks[] = {
    {"Thermal camera", "Palette=Thermal;Blur=10;Contrast=0.6;Grain=0.3;Gradient=0.3"},
    {"Night vision", "Palette=Night;Blur=1;Contrast=0.8;Grain=0.6;Gradient=0"},
    {"Molten relief", "Palette=Infra;Volume 3D=1;Contrast=0.7;Blur=2;Grain=0"},
    {"Ghost", "Palette=Night;Motion Mode=Motion;Scope=Person"},
    {"Burning performer", "Palette=Infra;Scope=Person;Material=Gas Fire;Debris=1;Inertia=2"},
    {"Sculpture", "Palette=Thermal;Scope=Person;Studio 3D=1;Volume 3D=0.6;Inertia=2"},
};

inline constexpr const char* kEffectName = "Quor Vantor";
inline constexpr const char* kService = "frei0r.quor_vantor";
inline constexpr const char* kAuthor = "Quor Vantor";
inline constexpr const char* kDescription =
    "Thermal-camera false colour (four palettes, blur, contrast, grain, 3D relief) that can follow "
    "a keyed performer: the look only where they move, a picture that lags and swings with the "
    "body, a lit 3D sculpture, pieces flying off their outline. The input's alpha is the "
    "performer's key.";

// Kdenlive: the group of its effect list (kdenliveeffectscategory.rc) the effect joins; its
// colour looks (Color Effect's "heat" among them) are there.
inline constexpr const char* kKdenliveCategory = "Stylize";

// Shotcut: the words its filter search finds the effect by.
inline constexpr const char* kShotcutKeywords = "thermal heat infrared false colour false color performer dancer keyed";

// Quor Alpha: the docs' groups (docs/quor-alpha.md), no units, tips or looks of its own.
using qvcontrols::kAlphaGroups;
inline constexpr ControlUnit kAlphaUnits[] = {
    {"Grow", "px"},  // in pixels of a 1080-line picture
};
inline constexpr const char* kAlphaDescription =
    "Keys the people in the picture into its alpha with a person network, no green screen needed: "
    "the people stay, the background turns transparent. Put Quor Vantor after it with Scope "
    "\"Person\" for a thermal performer, and the clip on a track above another.";

// One filter of the family as the editors see it: the filter's frei0r name (what
// qvfrei0r::ThisFilter() says) picks it.
struct EditorFilter {
    const char* filterName;   // frei0r's name, "Quor Vantor"
    const char* folder;       // the files' names: kdenlive/frei0r_<folder>.xml, shotcut/<folder>/
    const char* service;      // MLT's
    const char* author;
    const char* description;
    const ControlGroup* groups;
    int groupCount;
    const ControlUnit* units;
    int unitCount;
    const ControlTip* tips;
    int tipCount;
    const Look* looks;
    int lookCount;
    const char* kdenliveCategory;  // the group of Kdenlive's effect list it joins
    const char* shotcutKeywords;   // the words Shotcut's filter search finds it by
};

template <typename T, int N>
constexpr int CountOf(const T (&)[N]) { return N; }

inline constexpr EditorFilter kEditorFilters[] = {
    {kEffectName, "quor_vantor", kService, kAuthor, kDescription, kGroups, CountOf(kGroups), kUnits, CountOf(kUnits),
     kTips, CountOf(kTips), kLooks, CountOf(kLooks), kKdenliveCategory, kShotcutKeywords},
    {"Quor Alpha", "quor_alpha", "frei0r.quor_alpha", kAuthor, kAlphaDescription, kAlphaGroups, CountOf(kAlphaGroups),
     kAlphaUnits, CountOf(kAlphaUnits), nullptr, 0, nullptr, 0, "Alpha, Mask and Keying",
     "key keyer keying person people background remove background matte mask alpha cut out segmentation"},
};

}  // namespace qveditors
