/*
 * Joins a filter's own control list with its entry in the extras table into one checked model,
 * from which the Kdenlive and Shotcut texts are then written. FindEditorFilter picks the entry by
 * name, and BuildEditorModel checks groups, units and tips against the controls before it fills in
 * controls and then looks. The first mismatch stops it with a reason in the error string. Slider
 * values exist in two forms: the control's own units for display, and text between 0 and 1 for the
 * host. The number and wrapping helpers are shared with the code that writes the files.
 */
#include "tools/editors/editor_controls.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tools/editors/editor_extras.h"

namespace qveditors {
namespace {

// Fixed-point text with `decimals` places, trailing zeros dropped.
std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Zeros are stripped only after a decimal point, so "10" printed with no decimals stays "10",
    // while "3.0" becomes "3." and then "3".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0000001 at six decimals prints "-0.000000", which the stripping
    // leaves as "-0".
    if (s == "-0") s = "0";
    return s;
}

// "Motion Decay" -> "motionDecay", "Volume 3D" -> "volume3D".
std::string Identifier(const std::string& name) {
    std::string id;
    bool upper = false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            // Separators ahead of the first kept character ask for no capital, so the identifier
            // still starts in lower case.
            upper = !id.empty();
            continue;
        }
        id += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                    : (id.empty() ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c);
        upper = false;
    }
    return id;
}

// An empty part between two separators is kept, but a separator at the very end adds none, and
// empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

int FindControl(const std::vector<qvfrei0r::Control>& controls, const std::string& name) {
    for (size_t i = 0; i < controls.size(); ++i)
        if (name == controls[i].name) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Six decimals hide float noise: 0.3 held as a float widens to 0.300000012 and still prints "0.3".
std::string NumberText(double value) { return Fixed(value, 6); }

const EditorFilter* FindEditorFilter(const std::string& filterName) {
    for (const EditorFilter& f : kEditorFilters)
        if (filterName == f.filterName) return &f;
    return nullptr;
}

bool GroupNamedAfterItsControl(const EditorFilter& filter, int group) {
    const ControlGroup& g = filter.groups[group];
    // The control list ends at the first null, so a null second entry means exactly one control.
    return g.controls[0] != nullptr && g.controls[1] == nullptr && std::strcmp(g.controls[0], g.title) == 0;
}

std::string Wrapped(const std::string& text, int columns) {
    std::string out, line;
    for (const std::string& word : Split(text, ' ')) {
        if (word.empty()) continue;
        // The 1 counts the joining space: at 10 columns, "aaaa bbbb" (9) fits and adding "cc" (12)
        // starts a new line. A word longer than the limit stays whole on its own line. Lengths are
        // in bytes.
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
            out += (out.empty() ? "" : "\n") + line;
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
    return out;
}

std::string Frei0rValueText(const qvfrei0r::Control& control, float value) {
    const double exact = control.Normalised(value);
    // Tries ever more decimals until the text, read back through the control, equals the value
    // exactly; the comparison is made in the control's units, not on the normalised number. If
    // twelve decimals do not suffice, 17 are written.
    for (int decimals = 0; decimals <= 12; ++decimals) {
        const std::string text = Fixed(exact, decimals);
        if (control.ValueAt(std::strtod(text.c_str(), nullptr)) == value) return text;
    }
    return Fixed(exact, 17);
}

bool BuildEditorModel(const EditorFilter& filter, const std::vector<qvfrei0r::Control>& filterControls,
                      EditorModel* model, std::string* error) {
    // The model keeps a pointer to the entry, so the entry must outlive it. After a failure the
    // model may be partly filled and must not be used.
    model->filter = &filter;
    model->controls.clear();
    model->looks.clear();
    const ControlGroup* groups = filter.groups;
    const std::vector<ControlUnit> units(filter.units, filter.units + filter.unitCount);
    // An entry without tips has a null pointer and count 0, which gives an empty list.
    const std::vector<ControlTip> tips(filter.tips, filter.tips + filter.tipCount);
    std::vector<int> groupOf(filterControls.size(), -1);
    for (int g = 0; g < filter.groupCount; ++g) {
        for (const char* name : groups[g].controls) {
            if (name == nullptr) break;
            const int i = FindControl(filterControls, name);
            if (i < 0) {
                *error = std::string("group \"") + groups[g].title + "\" names \"" + name + "\", which the filter lacks";
                return false;
            }
            // Also catches a name listed twice within the same group.
            if (groupOf[i] >= 0) {
                *error = std::string("\"") + name + "\" is in two groups";
                return false;
            }
            groupOf[i] = static_cast<int>(g);
        }
    }
    for (const ControlUnit& u : units) {
        const int i = FindControl(filterControls, u.control);
        if (i < 0 || filterControls[i].IsOption()) {
            *error = std::string("the unit \"") + u.unit + "\" is for \"" + u.control + "\", which is no slider of the filter";
            return false;
        }
    }
    for (const ControlTip& t : tips) {
        if (FindControl(filterControls, t.control) < 0) {
            *error = std::string("a tip is for \"") + t.control + "\", which the filter lacks";
            return false;
        }
    }
    for (size_t i = 0; i < filterControls.size(); ++i) {
        const qvfrei0r::Control& f = filterControls[i];
        if (groupOf[i] < 0) {
            *error = std::string("\"") + f.name + "\" is in no group of " + filter.filterName + " in editor_extras.h";
            return false;
        }
        EditorControl c;
        c.index = static_cast<int>(i);
        c.name = f.name;
        c.identifier = Identifier(f.name);
        c.explanation = f.explanation;
        // A tip replaces the filter's own explanation; the names were already checked above.
        for (const ControlTip& t : tips)
            if (c.name == t.control) c.explanation = t.tip;
        for (const ControlUnit& u : units)
            if (c.name == u.control) c.unit = u.unit;
        c.option = f.IsOption();
        c.group = groupOf[i];
        if (c.option) {
            c.elements = f.info.elementNames;
            c.defaultElement = f.ElementOf(f.info.defaultValue);
            // Looks and both description writers index the elements by the default, so an empty
            // list cannot go through.
            if (c.elements.empty()) {
                *error = std::string("option \"") + f.name + "\" has no elements";
                return false;
            }
        } else {
            c.min = f.info.min;
            c.max = f.info.max;
            // Kdenlive shows a value as value x factor + offset: the range must run upwards.
            if (!(c.max > c.min)) {
                *error = std::string("slider \"") + f.name + "\" has the range " + NumberText(c.min) + " to " +
                         NumberText(c.max) + "; the editors' files need one running upwards";
                return false;
            }
            // A range of -40 to 40 spans 80 and gets one decimal; 0 to 1 gets two.
            c.decimals = c.max - c.min >= 10 ? 1 : 2;
            c.defaultShown = NumberText(f.info.defaultValue);
            c.defaultValue = Frei0rValueText(f, f.info.defaultValue);
        }
        // Added in the filter's order with none skipped, so an index into the filter's list also
        // fits the model's controls and each look's values.
        model->controls.push_back(c);
    }
    for (int k = 0; k < filter.lookCount; ++k) {
        const Look& look = filter.looks[k];
        EditorLook l;
        l.name = look.name;
        // Each look starts as a full set of defaults, and its settings then overwrite single
        // entries.
        for (const EditorControl& c : model->controls)
            l.values.push_back(c.option ? c.elements[c.defaultElement] : c.defaultValue);
        for (const std::string& setting : Split(look.settings, ';')) {
            const size_t equals = setting.find('=');
            // A part without "=" counts as an unknown control, so the value is cut out below only
            // when the sign was found.
            const int i = equals == std::string::npos ? -1 : FindControl(filterControls, setting.substr(0, equals));
            if (i < 0) {
                *error = "look \"" + l.name + "\": \"" + setting + "\" names no control of the filter";
                return false;
            }
            const std::string value = setting.substr(equals + 1);
            const qvfrei0r::Control& f = filterControls[i];
            if (f.IsOption()) {
                const int e = f.FindElement(value.c_str());
                // The spelling must equal the element name exactly, because this text goes into
                // the look as it stands.
                if (e < 0 || f.info.elementNames[e] != value) {
                    *error = "look \"" + l.name + "\": " + f.name + " has no element \"" + value + "\"";
                    return false;
                }
                l.values[i] = value;
            } else {
                char* end = nullptr;
                const double shown = std::strtod(value.c_str(), &end);
                // Rejects empty text, trailing characters such as "10px", and numbers outside the
                // slider's range in its own units.
                if (end == value.c_str() || *end != '\0' || shown < f.info.min || shown > f.info.max) {
                    *error = "look \"" + l.name + "\": " + f.name + " " + value + " is outside " +
                             NumberText(f.info.min) + " to " + NumberText(f.info.max);
                    return false;
                }
                // Looks are written in slider units, but the host takes 0 to 1, so the value is
                // converted like the defaults.
                l.values[i] = Frei0rValueText(f, static_cast<float>(shown));
            }
        }
        model->looks.push_back(l);
    }
    return true;
}

}  // namespace qveditors
