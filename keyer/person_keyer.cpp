/*
 * Runs the keyer's passes for a frame and owns the textures they hand to each other. One view gets
 * a fresh mask per frame while the other slots keep older ones, and the merge weighs them together
 * with the previous key. The box of the merged key goes out through boxReader_ and reaches framer_
 * in a later Render, where it can steer the choice of view. InitGL must have succeeded before
 * Render does anything, and a new picture size rebuilds the textures and starts the key's history
 * afresh.
 */
#include "keyer/person_keyer.h"

#include <algorithm>
#include <cmath>

namespace keyer {
namespace {

// This one value both sizes blocks_ and is handed to the reduction shader, so the two stay in
// agreement.
constexpr int kReduceBlock = 16;
constexpr float kEdgeRamp = 0.2f;
// The guided filter's regularisation: how much luminance contrast an edge needs to move the key.
constexpr float kGuidedEpsilon = 2e-3f;


// A tile's number is its slot, so tile numbers must stay below kFollowSlot or a tile would
// overwrite the follow crop's mask.
int SlotOf(const ViewChoice& view) {
    switch (view.kind) {
    case ViewKind::Follow: return PersonKeyer::kFollowSlot;
    case ViewKind::Whole: return PersonKeyer::kWholeSlot;
    case ViewKind::Tile: break;
    }
    return static_cast<int>(view.tile);
}

}  // namespace

PersonKeyer::PersonKeyer(std::unique_ptr<ViewMaskSource> masks) : masks_(std::move(masks)) {}

PersonKeyer::~PersonKeyer() = default;

// Tiles and the follow crop run the square network; the whole picture's choice hangs on
// wholeLandscape_, which EnsureTargets must set before it sizes the mask textures by this answer.
segmentation::NetworkModel PersonKeyer::ModelOf(int slot) const {
    return slot == kWholeSlot && wholeLandscape_ ? segmentation::NetworkModel::Landscape
                                                 : segmentation::NetworkModel::Square;
}

// A 1920 x 1080 picture gets scale 0.25 and a 480 x 270 key, while one already within the limit
// keeps its size. The lower bound of 1 matters for extreme shapes: 10000 x 1 would otherwise round
// to a height of 0.
void PersonKeyer::KeySize(int width, int height, int* keyWidth, int* keyHeight) {
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    const double scale = std::min(1.0, static_cast<double>(kKeyLongSide) / std::max(w, h));
    *keyWidth = std::max(1, static_cast<int>(std::lround(w * scale)));
    *keyHeight = std::max(1, static_cast<int>(std::lround(h * scale)));
}

bool PersonKeyer::InitGL() {
    if (glReady_)
        return true;
    if (!masks_ || !programs_.Compile() || !quad_.Create() || !boxReader_.Create()) {
        // Whatever was built before the failing step is released, so a later InitGL starts from
        // nothing.
        DeInitGL();
        return false;
    }
    glReady_ = true;
    // The network of the default framing is built now, while the host initialises, rather than
    // in the first frame; one that cannot be built fails that frame, which shows the picture.
    masks_->Prepare(segmentation::NetworkModel::Square);
    return true;
}

// Also called on a half-built keyer by InitGL, and with masks_ possibly null, hence the check.
void PersonKeyer::DeInitGL() {
    ReleaseTargets();
    programs_.Release();
    quad_.Release();
    boxReader_.Release();
    timer_.Release();
    if (masks_)
        masks_->Release();
    glReady_ = false;
}

void PersonKeyer::ReplaceMaskSource(std::unique_ptr<ViewMaskSource> masks) {
    if (masks_)
        masks_->Release();
    masks_ = std::move(masks);
    // The mask textures still hold the old source's results; with the flags cleared, Merge gives
    // each a trust of 0 until its view has run again.
    for (bool& run : viewRun_)
        run = false;
}

void PersonKeyer::ReleaseTargets() {
    for (RenderTarget& view : views_)
        view.Release();
    key_.Release();
    grown_[0].Release();
    grown_[1].Release();
    moments_.Release();
    scratch_.Release();
    means_.Release();
    coefficients_.Release();
    blocks_.Release();
    box_.Release();
    // Render admits only positive sizes, so a stored size of 0 makes the next EnsureTargets
    // rebuild.
    width_ = height_ = 0;
    for (bool& run : viewRun_)
        run = false;
}

bool PersonKeyer::EnsureTargets(int width, int height, const Viewport& hostViewport) {
    // box_ is the last target created, so its existence stands for the whole set.
    if (width == width_ && height == height_ && box_.Exists())
        return true;
    ReleaseTargets();
    int kw = 0, kh = 0;
    KeySize(width, height, &kw, &kh);
    wholeLandscape_ = WholePictureView(width, height).landscapeModel;
    bool ok = true;
    for (int slot = 0; slot < kSlots; ++slot)
        ok = ok && views_[slot].Create(256, ModelOf(slot) == segmentation::NetworkModel::Square ? 256 : 144, GL_R16F);
    // The block counts round up so that a partial block at the border is still covered: a 480 x
    // 270 key needs 30 x 17 blocks. Once one creation fails, the && skips the rest.
    ok = ok && key_.Create(kw, kh, GL_R16F) && grown_[0].Create(kw, kh, GL_R16F) && grown_[1].Create(kw, kh, GL_R16F) &&
         moments_.Create(kw, kh, GL_RGBA32F) && scratch_.Create(kw, kh, GL_RGBA32F) && means_.Create(kw, kh, GL_RGBA32F) &&
         coefficients_.Create(kw, kh, GL_RGBA16F) &&
         blocks_.Create((kw + kReduceBlock - 1) / kReduceBlock, (kh + kReduceBlock - 1) / kReduceBlock, GL_RGBA32F) &&
         box_.Create(1, 1, GL_RGBA32F);
    if (!ok) {
        ReleaseTargets();
        return false;
    }
    // A new texture's content is undefined, and the first merge binds one of this pair as the
    // previous key.
    ClearTarget(key_.targets[0], hostViewport);
    ClearTarget(key_.targets[1], hostViewport);
    width_ = width;
    height_ = height;
    keyFresh_ = true;
    // Boxes still on their way belong to the old size.
    boxReader_.Release();
    return boxReader_.Create();
}

// The order of the steps matters: the framer needs its size and any landed boxes before it picks a
// view, and each pass reads what the one before it wrote.
bool PersonKeyer::Render(const KeyerFrame& frame, const KeyerSettings& settings) {
    if (!glReady_ || frame.texture == 0 || frame.width <= 0 || frame.height <= 0)
        return false;
    if (!EnsureTargets(frame.width, frame.height, frame.hostViewport))
        return false;
    framer_.Configure(frame.width, frame.height, settings.framing);
    PersonBox box;
    // More than one copy may have landed since the last frame; draining them oldest first leaves
    // the framer with the newest.
    while (boxReader_.Poll(&box))
        framer_.OnBox(box);

    timer_.BeginFrame();
    timer_.Begin(kNetworkStage);
    const ViewChoice view = framer_.Next();
    if (!RunView(frame, view)) {
        // The network stage's query is still open here, and EndFrame closes it before the early
        // return.
        timer_.EndFrame();
        return false;
    }
    timer_.Begin(kMergeStage);
    Merge(settings, frame.hostViewport);
    timer_.Begin(kBoxStage);
    // The box is taken from the key before Grow, so the grow control does not change what the
    // framing sees.
    ReduceBox(frame.hostViewport);
    timer_.Begin(kEdgesStage);
    FitEdges(frame, Grow(settings, frame.hostViewport));
    timer_.Begin(kOutputStage);
    DrawOutput(frame, settings);
    timer_.EndFrame();
    return true;
}

bool PersonKeyer::RunView(const KeyerFrame& frame, const ViewChoice& view) {
    const int slot = SlotOf(view);
    const segmentation::NetworkModel model = ModelOf(slot);
    if (!masks_ || !masks_->Prepare(model))
        return false;
    const segmentation::NetworkSource source{frame.texture, frame.maxU, frame.maxV};
    const segmentation::NetworkCrop crop{view.crop.u0, view.crop.v0, view.crop.u1, view.crop.v1};
    if (!masks_->Run(model, source, crop, views_[slot].texture))
        return false;
    // The crop is stored only once the mask is written, as Merge uses the pair to place the mask
    // in the picture.
    viewCrops_[slot] = view.crop;
    viewRun_[slot] = true;
    return true;
}

// The shader takes four views whatever the framing. For the whole picture all four inputs are that
// slot and only the first has weight; otherwise the first three are the tiles and the fourth is
// the follow crop. A view that has not run since the last reset gets a trust of 0.
void PersonKeyer::Merge(const KeyerSettings& settings, const Viewport& hostViewport) {
    int slots[4];
    float trust[4] = {};
    float crops[16] = {};
    const bool whole = settings.framing == Framing::WholePicture;
    for (int i = 0; i < 4; ++i) {
        if (whole) {
            slots[i] = kWholeSlot;
            trust[i] = (i == 0 && viewRun_[kWholeSlot]) ? 1.0f : 0.0f;
        } else if (i < 3) {
            slots[i] = i;
            // The framer may use fewer than three tiles, and slots beyond its count must not
            // contribute.
            trust[i] = (static_cast<size_t>(i) < framer_.Tiles().count && viewRun_[i]) ? kTileTrust : 0.0f;
        } else {
            slots[i] = kFollowSlot;
            trust[i] = (framer_.Following() && viewRun_[kFollowSlot]) ? 1.0f : 0.0f;
        }
        const CropRect& c = viewCrops_[slots[i]];
        crops[i * 4 + 0] = c.u0;
        crops[i * 4 + 1] = c.v0;
        crops[i * 4 + 2] = c.u1;
        crops[i * 4 + 3] = c.v1;
    }
    // A fresh key has no past worth keeping, so its share is 0 whatever the steadiness; afterwards
    // a steadiness of 0.5 keeps 0.45 of the previous key.
    const float keep = keyFresh_ ? 0.0f : KeepShare(settings.steadiness);
    keyFresh_ = false;
    // The pass reads Current and writes Other, because a texture cannot be sampled while it is
    // being rendered to. The Flip afterwards makes the result the key that ReduceBox and Grow pick
    // up.
    RunPass(programs_.merge, key_.Other(), quad_, hostViewport,
            {{0, views_[slots[0]].texture, "view0"},
             {1, views_[slots[1]].texture, "view1"},
             {2, views_[slots[2]].texture, "view2"},
             {3, views_[slots[3]].texture, "view3"},
             {4, key_.Current().texture, "previous"}},
            [&](ShaderProgram& program) {
                glUniform4fv(program.UniformLocation("crops"), 4, crops);
                glUniform1fv(program.UniformLocation("trust"), 4, trust);
                program.SetUniform("edgeRamp", kEdgeRamp);
                program.SetUniform("keep", keep);
            });
    key_.Flip();
}

// Two passes bring the key down to one texel: first a texel per 16 x 16 block, then those block
// results, read one by one, into box_. Capture only starts the copy, so the box is not available
// in this frame.
void PersonKeyer::ReduceBox(const Viewport& hostViewport) {
    const RenderTarget& key = key_.Current();
    RunPass(programs_.reduceBlocks, blocks_, quad_, hostViewport, {{0, key.texture, "field"}},
            [&](ShaderProgram& program) {
                glUniform2i(program.UniformLocation("fieldSize"), key.width, key.height);
                glUniform1i(program.UniformLocation("block"), kReduceBlock);
            });
    RunPass(programs_.reduceFinal, box_, quad_, hostViewport, {{0, blocks_.texture, "field"}},
            [&](ShaderProgram& program) {
                glUniform2i(program.UniformLocation("fieldSize"), blocks_.width, blocks_.height);
                glUniform1i(program.UniformLocation("block"), 1);
            });
    boxReader_.Capture(box_);
}

// Returns the key itself for a radius of 0, which costs no pass, and otherwise grown_[1]. The work
// is split into a horizontal and a vertical pass, so the cost rises with the radius rather than
// its square.
const RenderTarget& PersonKeyer::Grow(const KeyerSettings& settings, const Viewport& hostViewport) {
    const RenderTarget& key = key_.Current();
    const int radius = GrowRadius(settings.growPixels, key.height);
    if (radius == 0)
        return key;
    ShaderProgram& program = radius > 0 ? programs_.grow : programs_.shrink;
    // The cap bites on tall keys: 100 pixels on a 480-texel key come to 44 and are held to 32,
    // while on 270 texels they come to 25.
    const int steps = std::min(std::abs(radius), 32);
    RunPass(program, grown_[0], quad_, hostViewport, {{0, key.texture, "field"}}, [&](ShaderProgram& p) {
        glUniform2i(p.UniformLocation("direction"), 1, 0);
        glUniform1i(p.UniformLocation("radius"), steps);
    });
    RunPass(program, grown_[1], quad_, hostViewport, {{0, grown_[0].texture, "field"}}, [&](ShaderProgram& p) {
        glUniform2i(p.UniformLocation("direction"), 0, 1);
        glUniform1i(p.UniformLocation("radius"), steps);
    });
    return grown_[1];
}

// Averages along rows into scratch_, then along columns into the target. Neither end may be
// scratch_ itself, or a pass would read the texture it writes.
void PersonKeyer::BoxMean(TextureUnitSet& textures, const RenderTarget& from, const RenderTarget& into, int radius,
                          const Viewport& hostViewport) {
    RunPass(textures, programs_.boxMean, scratch_, quad_, hostViewport, {{0, from.texture, "field"}},
            [&](ShaderProgram& p) {
                glUniform2i(p.UniformLocation("direction"), 1, 0);
                glUniform1i(p.UniformLocation("radius"), radius);
            });
    RunPass(textures, programs_.boxMean, into, quad_, hostViewport, {{0, scratch_.texture, "field"}},
            [&](ShaderProgram& p) {
                glUniform2i(p.UniformLocation("direction"), 0, 1);
                glUniform1i(p.UniformLocation("radius"), radius);
            });
}

// Fits the guided filter in four steps: moments of picture and key, their box means, coefficients
// from those means, and the box means of the coefficients. DrawOutput reads the last result.
void PersonKeyer::FitEdges(const KeyerFrame& frame, const RenderTarget& key) {
    const Viewport& hostViewport = frame.hostViewport;
    // The window scales with the key, so it covers a similar part of the picture at any size: 270
    // / 68 rounds to 4 texels.
    const int radius = std::max(1, static_cast<int>(std::lround(key.height / 68.0)));
    TextureUnitSet textures;
    RunPass(textures, programs_.moments, moments_, quad_, hostViewport,
            {{0, frame.texture, "picture"}, {1, key.texture, "key"}}, [&](ShaderProgram& p) {
                p.SetUniform("maxUV", frame.maxU, frame.maxV);
                p.SetUniform("tapUV", 0.25f / static_cast<float>(key.width), 0.25f / static_cast<float>(key.height));
            });
    BoxMean(textures, moments_, means_, radius, hostViewport);
    // The moments are no longer needed once means_ is filled, so their texture is reused for the
    // unsmoothed coefficients.
    RunPass(textures, programs_.coefficients, moments_, quad_, hostViewport, {{0, means_.texture, "means"}},
            [&](ShaderProgram& p) { p.SetUniform("epsilon", kGuidedEpsilon); });
    BoxMean(textures, moments_, coefficients_, radius, hostViewport);
}

// Binds no target of its own: the draw goes into the framebuffer bound at this point, over the
// host's viewport.
void PersonKeyer::DrawOutput(const KeyerFrame& frame, const KeyerSettings& settings) {
    ShaderProgram& program = programs_.Output(settings.output);
    TextureUnitSet textures;
    {
        ffglex::ScopedShaderBinding shader(program.Program());
        textures.Bind(program, 0, frame.texture, "picture");
        textures.Bind(program, 1, coefficients_.texture, "coefficients");
        program.SetUniform("maxUV", frame.maxU, frame.maxV);
        // std::clamp lets NaN through, so non-finite controls fall back to the defaults of
        // KeyerSettings first.
        program.SetUniform("threshold", std::isfinite(settings.threshold) ? std::clamp(settings.threshold, 0.0f, 1.0f) : 0.5f);
        program.SetUniform("softness", std::isfinite(settings.softness) ? std::clamp(settings.softness, 0.0f, 1.0f) : 0.2f);
        program.SetUniform("invert", settings.invert ? 1.0f : 0.0f);
        frame.hostViewport.Apply();
        quad_.Draw();
    }
}

}  // namespace keyer
