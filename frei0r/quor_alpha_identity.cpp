// quor_alpha: Quor Alpha, the person keyer, as a frei0r filter.
#include "controls/alpha_control_texts.h"
#include "frei0r/filter_identity.h"

namespace qvfrei0r {

const FilterIdentity& ThisFilter() {
    static const FilterIdentity identity{
        "Quor Alpha", "Quor Vantor",
        "Keys the people in the picture into its alpha (person network: MediaPipe Selfie Segmentation, Apache-2.0)",
        qvcontrols::kAlphaControlTexts, qvcontrols::kAlphaControlCount};
    return identity;
}

}  // namespace qvfrei0r
