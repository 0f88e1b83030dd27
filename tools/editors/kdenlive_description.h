// Kdenlive's description of the filter: an effect file for its effects folder, in the form of
// the frei0r files Kdenlive ships (/usr/share/kdenlive/effects/frei0r_*.xml).
#pragma once

#include <string>

#include "tools/editors/editor_controls.h"

namespace qveditors {

// frei0r_quor_vantor.xml: every control in the host's order, parameters named by index,
// sliders keyframable ("animated") and shown in their own units through `factor`, options as
// lists of their element names.
std::string KdenliveEffectXml(const EditorModel& model);

}  // namespace qveditors
