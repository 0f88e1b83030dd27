// The control texts live in controls/, shared with the editors' generator and the OBS module.
#pragma once

#include "controls/control_texts.h"

namespace qvfrei0r {

using qvcontrols::ControlText;
using qvcontrols::kControlCount;
using qvcontrols::kControlTexts;

}  // namespace qvfrei0r
