// What makes one frei0r filter of this layer the filter it is: the names it gives the host and
// the texts of its controls. Each filter's library links one identity unit (quor_vantor_identity.cpp
// for quor_vantor) beside the FFGL plug-in it embeds; the rest of frei0r/ serves them all.
#pragma once

#include "controls/control_texts.h"

namespace qvfrei0r {

struct FilterIdentity {
    const char* name;         // f0r_plugin_info_t::name, what editors list
    const char* author;
    const char* explanation;  // f0r_plugin_info_t::explanation
    const qvcontrols::ControlText* controls;  // the embedded plug-in's controls, in its order
    int controlCount;
};

// Defined by the filter's identity unit.
const FilterIdentity& ThisFilter();

}  // namespace qvfrei0r
