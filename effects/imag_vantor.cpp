#include "effects/imag_vantor.h"

#include "effects/imag_vantor_shader.h"

using ffglqs::ParamOption;
using ffglqs::ParamRange;

IMAG_Vantor::IMAG_Vantor() {
    AddParam(ParamOption::Create("Palette", {{"Crowd Heat"}, {"Thermal"}, {"Infra"}, {"Night"}}, 0));
    AddParam(ParamRange::Create("Blur", 3.0f, {0.0f, 12.0f}));
    AddParam(ParamRange::Create("Contrast", 0.5f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Grain", 0.2f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Gradient", 0.4f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Volume_3D", 0.0f, {0.0f, 1.0f}));
    AddParam(ParamRange::Create("Mix", 1.0f, {0.0f, 1.0f}));
    // The palette picks one of four colour paths and Volume_3D 0 skips the relief and its five
    // field reads; a specialised main program runs only the path in use.
    FoldIntoMainVariants({"Palette", "Volume_3D"});
    SetupEffect(kVantorEffectGLSL, 1, 5, 2);
}

IMAG_Vantor::~IMAG_Vantor() = default;
