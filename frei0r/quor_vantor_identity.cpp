// quor_vantor: the Quor Vantor effect as a frei0r filter.
#include "frei0r/filter_identity.h"

namespace qvfrei0r {

const FilterIdentity& ThisFilter() {
    static const FilterIdentity identity{
        "Quor Vantor", "Quor Vantor",
        "Thermal-camera false colour that can follow a keyed performer (input alpha is the key)",
        qvcontrols::kControlTexts, qvcontrols::kControlCount};
    return identity;
}

}  // namespace qvfrei0r
