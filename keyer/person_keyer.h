// The person keyer: each frame the network runs on one view of the picture (a search tile, the
// crop that follows the people, or the whole picture), the views are merged into a key over the
// picture and smoothed over time, the key's box goes back to the framing frames later, and the
// key's edges are put on the picture's own edges (a guided filter on its luminance, fitted at the
// key's size and applied at full size) before one of the outputs is drawn.
#pragma once

#include <memory>

#include "gl/pass_runner.h"
#include "gl/render_target.h"
#include "keyer/framing.h"
#include "keyer/keyer_programs.h"
#include "keyer/keyer_settings.h"
#include "keyer/keyer_timing.h"
#include "keyer/person_box_reader.h"
#include "keyer/view_masks.h"
#include "shell/fullscreen_quad.h"

namespace keyer {

// The picture of one frame: a GL_TEXTURE_2D of premultiplied RGBA whose visible part is
// [0, maxU] x [0, maxV], and the viewport of the framebuffer the output is drawn into.
struct KeyerFrame {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
    float maxU = 1.0f;
    float maxV = 1.0f;
    Viewport hostViewport;
};

class PersonKeyer {
public:
    // The key's longer side at most, in texels.
    static constexpr int kKeyLongSide = 480;
    // The search tiles, the follow crop and the whole picture each keep their last mask.
    static constexpr int kFollowSlot = 3;
    static constexpr int kWholeSlot = 4;
    static constexpr int kSlots = 5;
    // A search tile's say against the follow crop's where both see a place.
    static constexpr float kTileTrust = 0.35f;

    explicit PersonKeyer(std::unique_ptr<ViewMaskSource> masks);
    ~PersonKeyer();
    PersonKeyer(const PersonKeyer&) = delete;
    PersonKeyer& operator=(const PersonKeyer&) = delete;

    // Programs and quad in the current context, and the square network; false (nothing left)
    // when a program or the quad fails.
    bool InitGL();
    // Everything of the current context, the view masks' source's too.
    void DeInitGL();
    // Draws the output into the bound framebuffer over frame.hostViewport. False when a GL
    // resource is missing: nothing was drawn and the caller shows the picture some other way.
    // Targets are made at the first frame of a size; a steady frame allocates nothing.
    bool Render(const KeyerFrame& frame, const KeyerSettings& settings);

    // Another source of view masks (tests); the old one's GL resources are released.
    void ReplaceMaskSource(std::unique_ptr<ViewMaskSource> masks);

    const Framer& GetFramer() const { return framer_; }
    // The key's size for a picture: its longer side at most kKeyLongSide, the picture's aspect.
    static void KeySize(int width, int height, int* keyWidth, int* keyHeight);

private:
    // The network the slot's view runs: the whole picture's follows the picture's shape.
    segmentation::NetworkModel ModelOf(int slot) const;
    bool EnsureTargets(int width, int height, const Viewport& hostViewport);
    void ReleaseTargets();
    bool RunView(const KeyerFrame& frame, const ViewChoice& view);
    void Merge(const KeyerSettings& settings, const Viewport& hostViewport);
    void ReduceBox(const Viewport& hostViewport);
    const RenderTarget& Grow(const KeyerSettings& settings, const Viewport& hostViewport);
    void FitEdges(const KeyerFrame& frame, const RenderTarget& key);
    void BoxMean(TextureUnitSet& textures, const RenderTarget& from, const RenderTarget& into, int radius,
                 const Viewport& hostViewport);
    void DrawOutput(const KeyerFrame& frame, const KeyerSettings& settings);

    std::unique_ptr<ViewMaskSource> masks_;
    KeyerPrograms programs_;
    FullscreenQuad quad_;
    bool glReady_ = false;

    int width_ = 0;
    int height_ = 0;
    RenderTarget views_[kSlots];
    CropRect viewCrops_[kSlots];
    bool viewRun_[kSlots] = {};
    bool wholeLandscape_ = true;
    TargetPair key_;
    RenderTarget grown_[2];
    RenderTarget moments_;
    RenderTarget scratch_;
    RenderTarget means_;
    RenderTarget coefficients_;  // half floats: what the full-size output reads, filtered
    RenderTarget blocks_;
    RenderTarget box_;
    bool keyFresh_ = true;

    PersonBoxReader boxReader_;
    Framer framer_;
    KeyerStageTimer timer_;
};

}  // namespace keyer
