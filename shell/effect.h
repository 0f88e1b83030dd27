// A quick-start plug-in with one input: the fragment program samples inputTexture at i_uv.
#pragma once

#include "shell/plugin.h"

namespace ffglqs {

class Effect : public Plugin {
public:
    explicit Effect(bool supportTopLeftTextureOrientation = false);

    // Draws the main program over the bound framebuffer with input 0 on unit 0.
    FFUInt32 Render(ProcessOpenGLStruct* frame) override;
};

}  // namespace ffglqs
