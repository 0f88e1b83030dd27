// The thermal-camera false-colour effect: four palettes, blur, contrast, grain, gradient,
// 3D volume and mix, on top of the framework's common controls.
#pragma once

#include "framework/fx_base.h"

class IMAG_Vantor : public FXBase {
public:
    IMAG_Vantor();
    ~IMAG_Vantor() override;
};
