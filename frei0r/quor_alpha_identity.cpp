// quor_alpha: the Quor Alpha person keyer as a frei0r filter.
#include "controls/alpha_control_texts.h"
#include "frei0r/filter_identity.h"

namespace qvfrei0r {

const FilterIdentity& ThisFilter() {
    static const FilterIdentity identity{
        "Quor Alpha", "Quor Vantor",
        "Keys the people in the picture into its alpha (a person network; put Quor Vantor after it with Scope Person)",
        qvcontrols::kAlphaControlTexts, qvcontrols::kAlphaControlCount};
    return identity;
}

}  // namespace qvfrei0r
