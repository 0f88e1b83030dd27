// Shotcut's filter folder for the filter (share/shotcut/qml/filters/quor_vantor/), in the form of
// the frei0r filters Shotcut ships: meta.qml, which lists it, and ui.qml, its panel.
#pragma once

#include <string>

#include "tools/editors/editor_controls.h"

namespace qveditors {

// meta.qml: the name, search keywords, the MLT service and the keyframable sliders. No
// objectName: with one, a filter in a project Shotcut did not make shows with no panel.
std::string ShotcutMetaQml(const EditorModel& model);

// ui.qml: the controls grouped as README.md groups them, options in combo boxes, sliders in the
// controls' own units with keyframe buttons, and the preset box holding README.md's looks.
// Properties are addressed by index.
std::string ShotcutUiQml(const EditorModel& model);

}  // namespace qveditors
