/*
 * Attaches the linked-in plug-in to a host object and turns its parameters into the controls the
 * frei0r side shows. Open checks the parameters against the filter's identity by count, order and
 * name, so one index means the same control on both sides. The Control methods translate between
 * the host's 0 to 1 numbers or element names and the effect's own values.
 */
#include "frei0r/filter_plugin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "frei0r/filter_identity.h"

// The plug-in's own entry points, linked into this library and hidden from its users.
extern "C" {
FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
void FF_CALL SetLogCallback(FFLogCallback callback);
}

namespace qvfrei0r {
namespace {

// The casts to unsigned char are needed because std::tolower is undefined for negative char
// values.
bool SameIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Turns "Motion_Mode" into "Motion Mode", the form the identity's texts use.
std::string Shown(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

}  // namespace

// With min 2 and max 10, 0.25 gives 2 + 0.25 * 8 = 4; an input of 1.5 is clamped and gives 10.
float Control::ValueAt(double normalised) const {
    const double v = std::clamp(normalised, 0.0, 1.0);
    return static_cast<float>(info.min + v * (info.max - info.min));
}

// Inverse of ValueAt: 4 in a range of 2 to 10 gives 0.25. An empty or reversed range gives 0
// instead of dividing by it.
double Control::Normalised(float value) const {
    const double span = static_cast<double>(info.max) - info.min;
    return span > 0.0 ? std::clamp((value - info.min) / span, 0.0, 1.0) : 0.0;
}

// Every name is tried exactly before case is ignored, so with "Auto" and "AUTO" both present each
// can still be chosen.
int Control::FindElement(const char* text) const {
    if (text == nullptr) return -1;
    for (size_t e = 0; e < info.elementNames.size(); ++e)
        if (info.elementNames[e] == text) return static_cast<int>(e);
    for (size_t e = 0; e < info.elementNames.size(); ++e)
        if (SameIgnoringCase(info.elementNames[e], text)) return static_cast<int>(e);
    return -1;
}

// With values 0, 10 and 20, 10 gives element 1. Without an exact match the value is taken as an
// index: 2.6 with three names rounds to 3 and is clamped to 2.
int Control::ElementOf(float value) const {
    for (size_t e = 0; e < info.elementValues.size(); ++e)
        if (info.elementValues[e] == value) return static_cast<int>(e);
    const int last = static_cast<int>(info.elementNames.size()) - 1;
    return last < 0 ? 0 : std::clamp(static_cast<int>(std::lround(value)), 0, last);
}

bool FilterPlugin::Open(std::string* error) {
    // No checks, not even around initialising: a host may have its own context current on
    // this thread, and a check would read it (and put right what it did not like).
    host_.SetStateChecks(false);
    if (!host_.Attach(plugMain, SetLogCallback, error)) return false;
    const std::vector<qvhost::ParameterInfo> infos = host_.Parameters();
    // Must precede the loop, which indexes both lists with the same i.
    if (static_cast<int>(infos.size()) != ThisFilter().controlCount) {
        *error = "the effect has " + std::to_string(infos.size()) + " controls, the filter describes " +
                 std::to_string(ThisFilter().controlCount);
        Close();
        return false;
    }
    controls_.clear();
    for (int i = 0; i < ThisFilter().controlCount; ++i) {
        if (Shown(infos[i].name) != ThisFilter().controls[i].name) {
            *error = "control " + std::to_string(i) + " is \"" + Shown(infos[i].name) + "\", the filter describes \"" +
                     ThisFilter().controls[i].name + "\"";
            Close();
            return false;
        }
        Control c;
        c.info = infos[i];
        // Both texts are pointers into the identity's table, not copies, so that table must
        // outlive the controls.
        c.name = ThisFilter().controls[i].name;
        c.explanation = ThisFilter().controls[i].explanation;
        controls_.push_back(c);
    }
    return true;
}

// Instances read Controls() through their reference to this object, so they must be gone before
// this is called.
void FilterPlugin::Close() {
    controls_.clear();
    host_.Unload();
}

}  // namespace qvfrei0r
