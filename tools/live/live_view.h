// Draws the plug-in's output into the window: scaled to fit a rectangle with its aspect kept,
// over a checkerboard (so that alpha shows) or black. One textured quad per frame; the
// context is left in the default state the plug-in expects.
#pragma once

#include <string>

#include "platform/ffgl.h"

namespace qvlive {

struct ViewRect {
    int x = 0, y = 0, width = 0, height = 0;  // window pixels, origin bottom left
};

// The largest rectangle of the picture's aspect inside `area`, centred.
ViewRect FitInside(const ViewRect& area, int pictureWidth, int pictureHeight);

class LiveView {
public:
    LiveView() = default;
    ~LiveView();
    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

    bool Create(std::string* error);
    // Clears the window (`windowWidth` x `windowHeight`, framebuffer 0) and draws `texture` into `rect`.
    void Draw(FFGLuint texture, const ViewRect& rect, int windowWidth, int windowHeight, bool checker) const;

private:
    FFGLuint program_ = 0, vao_ = 0;
    int rectLocation_ = -1, checkerLocation_ = -1, outputLocation_ = -1;
};

}  // namespace qvlive
