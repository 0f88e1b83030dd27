// The effect as the frei0r filter sees it, once per process: the plug-in linked into this
// library, attached to a test-host PluginHost through its own plugMain (no state checks, so
// instances may be driven from several threads), and its controls as frei0r describes them.
#pragma once

#include <string>
#include <vector>

#include "host/plugin_host.h"

namespace qvfrei0r {

// One control: an FFGL slider becomes a frei0r double in [0, 1] (the effect's normalised
// value), an option a frei0r string holding one element's name.
struct Control {
    qvhost::ParameterInfo info;
    const char* name = "";         // as the host shows it ("Motion Mode")
    const char* explanation = "";  // README.md's words

    bool IsOption() const { return info.IsOption(); }
    // The effect's value for a frei0r double (clamped to [0, 1]) and back.
    float ValueAt(double normalised) const;
    double Normalised(float value) const;
    // The element called `text` (exact, else ignoring case); -1 when there is none.
    int FindElement(const char* text) const;
    // The element whose value is `value`, else the nearest index; 0 when there are none.
    int ElementOf(float value) const;
};

class FilterPlugin {
public:
    // Attaches and initialises the plug-in and reads its controls. False, with the reason in
    // *error, when the plug-in does not answer or its controls are not the ones documented.
    bool Open(std::string* error);
    void Close();

    qvhost::PluginHost& Host() { return host_; }
    const std::vector<Control>& Controls() const { return controls_; }

private:
    qvhost::PluginHost host_;
    std::vector<Control> controls_;
};

}  // namespace qvfrei0r
