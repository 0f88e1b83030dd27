// The FFGL plug-ins the OBS module offers as filters: the filter's id and name, the plug-in's
// file (beside the module) and what its controls are called and grouped by in README.md.
// One filter's code drives any of them.
#pragma once

#include "controls/alpha_control_texts.h"
#include "controls/control_groups.h"
#include "controls/control_texts.h"

namespace qvobs {

struct FilterKind {
    const char* id;       // OBS's id: scene collections name the filter by it
    const char* name;     // as OBS lists it
    const char* library;  // the plug-in's file name, beside the module
    // The docs' groups and explanations of the plug-in's controls; null when it has none
    // here (its controls are then listed flat, by the plug-in's own names).
    const qvcontrols::ControlGroup* groups;
    int groupCount;
    const qvcontrols::ControlText* texts;
    int textCount;
};

inline constexpr FilterKind kQuorVantorFilter = {
    "quor_vantor_filter", "Quor Vantor", "QuorVantor.so",
    qvcontrols::kGroups, qvcontrols::kGroupCount, qvcontrols::kControlTexts, qvcontrols::kControlCount};
inline constexpr FilterKind kQuorAlphaFilter = {
    "quor_alpha_filter", "Quor Alpha", "QuorAlpha.so",
    qvcontrols::kAlphaGroups, qvcontrols::kAlphaGroupCount, qvcontrols::kAlphaControlTexts, qvcontrols::kAlphaControlCount};

}  // namespace qvobs
