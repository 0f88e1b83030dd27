// The filter's controls as the editors' description files present them: the filter's own list
// (names, kinds, ranges, defaults, elements, README.md's explanations) joined with
// editor_extras.h (groups, looks). Building it checks the two against each other, so a renamed,
// added or removed control stops the generator instead of leaving an editor behind.
#pragma once

#include <string>
#include <vector>

#include "frei0r/filter_plugin.h"
#include "tools/editors/editor_extras.h"

namespace qveditors {

struct EditorControl {
    int index = 0;              // the frei0r parameter index: both editors name parameters by it
    std::string name;           // "Motion Decay"
    std::string identifier;     // for QML ids: "motionDecay"
    std::string explanation;    // README.md's words, or the editors' own tip (editor_extras.h)
    std::string unit;           // sliders: shown after the value ("px"), empty when unitless
    bool option = false;
    std::vector<std::string> elements;  // options: the element names, in order
    int defaultElement = 0;
    double min = 0, max = 1;    // sliders: the range shown, in the control's own units (-40 to 40)
    std::string defaultShown;   // sliders: the default in those units ("3")
    std::string defaultValue;   // sliders: the default as a frei0r value in [0, 1] ("0.25")
    int decimals = 2;           // sliders: the precision shown
    int group = 0;              // index into the filter's groups
};

struct EditorLook {
    std::string name;
    // One value per control, in the host's order: sliders as frei0r values, options as names.
    std::vector<std::string> values;
};

struct EditorModel {
    const EditorFilter* filter = nullptr;  // the names, groups and words of editor_extras.h
    std::vector<EditorControl> controls;
    std::vector<EditorLook> looks;
};

// Whether group `group`'s title says no more than its one control's name ("Studio 3D" over the
// slider "Studio 3D"): the panel then shows no heading for it.
bool GroupNamedAfterItsControl(const EditorFilter& filter, int group);

// `text` broken into lines of at most `columns` characters at spaces ('\n' between them).
std::string Wrapped(const std::string& text, int columns);

// The extras of the filter frei0r calls `filterName`; null when editor_extras.h has none.
const EditorFilter* FindEditorFilter(const std::string& filterName);

// Builds the model from the filter's controls; false with the reason when the filter and its
// entry in editor_extras.h disagree.
bool BuildEditorModel(const EditorFilter& filter, const std::vector<qvfrei0r::Control>& filterControls,
                      EditorModel* model, std::string* error);

// The shortest decimal text that a frei0r host turns back into exactly the control's value
// `value` (in the control's units) when it reads it as a value in [0, 1].
std::string Frei0rValueText(const qvfrei0r::Control& control, float value);
// A number as the description files print it ("%g" without exponent, C locale).
std::string NumberText(double value);

}  // namespace qveditors
