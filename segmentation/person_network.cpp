/*
 * Runs a planned network graph as a chain of fragment passes that ends in the caller's mask
 * texture. InitGL has Init plan the graph, upload the weights, allocate the activation textures
 * and compile one program per distinct shader text; if any of that fails, Release undoes the part
 * already made. Run and RunTimedByKind share RunPasses, which checks its arguments, attaches the
 * mask to a framebuffer of its own and hands each pass to Draw in plan order. The passes depend on
 * each other only through the plan's texture indices, so order matters: a pass reads what earlier
 * ones wrote.
 */
#include "segmentation/person_network.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "gl/binding_guards.h"
#include "gl/pass_runner.h"
#include "gl/render_target.h"
#include "gl/texture_units.h"
#include "segmentation/network_plan.h"
#include "shaders/glsl_join.h"
#include "shaders/pass_shaders.h"
#include "shaders/segmentation_shaders.h"
#include "shell/fullscreen_quad.h"
#include "shell/log.h"
#include "shell/shader_program.h"

namespace segmentation {
namespace {

// A pass may have all five samplers bound at once (input, second, gate, residual and weights), so
// no two of these units may be equal.
constexpr GLuint kInputUnit = 0;
constexpr GLuint kSecondUnit = 1;
constexpr GLuint kWeightUnit = 2;
constexpr GLuint kGateUnit = 3;
constexpr GLuint kResidualUnit = 4;

// The joined text lives in these namespace-scope constants, so the data() pointers MainOf returns
// stay valid for the whole program.
constexpr auto kConvolutionFS = JoinGlsl(kSegmentWindowTerms, kSegmentConvolutionMain);
constexpr auto kDepthwiseFS = JoinGlsl(kSegmentWindowTerms, kSegmentDepthwiseMain);

// Both pool kinds share one main; only the defines of the pass can tell them apart in the final
// text.
const char* MainOf(PassKind kind) {
    switch (kind) {
        case PassKind::Input: return kSegmentInputMain;
        case PassKind::Convolution: return kConvolutionFS.data();
        case PassKind::Depthwise: return kDepthwiseFS.data();
        case PassKind::PoolRows:
        case PassKind::PoolMean: return kSegmentPoolMain;
        case PassKind::Elementwise: return kSegmentElementwiseMain;
        case PassKind::Resize: return kSegmentResizeMain;
        case PassKind::Transposed: return kSegmentTransposedMain;
    }
    return "";
}

// Draw asks this twice, once to bind the weight texture and once to set weightRow, so a new kind
// with weights has to be added here for both to happen.
bool ReadsWeights(PassKind kind) {
    return kind == PassKind::Convolution || kind == PassKind::Depthwise || kind == PassKind::Transposed;
}

const NetworkGraph& GraphOf(NetworkModel model) {
    return model == NetworkModel::Square ? kSelfieSegmentationSquare : kSelfieSegmentationLandscape;
}

}  // namespace

struct PersonNetwork::Impl {
    NetworkModel model;
    // Refers to one of the generated constant graphs and copies nothing, so sizes can be asked for
    // before InitGL.
    const NetworkGraph& graph;
    ActivationPrecision precision;
    bool keepEveryTensor = false;
    int failAfter = -1;  // resources InitGL may make before one fails (-1: never)
    int made = 0;

    NetworkPlan plan;
    // Parallel to plan.textures: index i here is the plan texture i that a pass names in its
    // inputs and output.
    std::vector<RenderTarget> textures;
    std::vector<std::unique_ptr<ShaderProgram>> programs;
    // One entry per plan pass, holding an index into programs; several passes may hold the same
    // index.
    std::vector<size_t> passProgram;
    GLuint weightTexture = 0;
    // Has a colour attachment only while RunPasses is at work; the caller's mask is attached at
    // the start and detached at the end.
    GLuint maskFramebuffer = 0;
    FullscreenQuad quad;
    // Set by InitGL only after the whole of Init has succeeded and cleared by Release, so
    // RunPasses can rely on every resource once it is true.
    bool ready = false;

    Impl(NetworkModel m, ActivationPrecision p) : model(m), graph(GraphOf(m)), precision(p) {}

    // Whether the next resource may be made (false once the test budget is spent).
    bool MayMake() {
        // With failAfter 2 the quad and the weight texture are made and the first activation
        // texture fails; with 0 the quad already does. The count covers one unit per texture,
        // framebuffer and distinct program, not per pass.
        if (failAfter >= 0 && made >= failAfter)
            return false;
        ++made;
        return true;
    }

    bool Init();
    void Release();
    bool UploadWeights();
    bool RunPasses(const NetworkSource& source, const NetworkCrop& crop, GLuint outputMask,
                   const std::function<void(const PlanPass&)>& afterPass);
    void Draw(const PlanPass& pass, ShaderProgram& program, const RenderTarget& target, TextureUnitSet& units,
              const Viewport& hostViewport, const NetworkSource& source, const NetworkCrop& crop);
};

bool PersonNetwork::Impl::UploadWeights() {
    if (!MayMake())
        return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The size is checked against the driver's limit before a texture name is generated, so this
    // refusal leaves nothing to delete.
    if (plan.weightWidth > maxSize || plan.weightRows > maxSize)
        return false;
    glGenTextures(1, &weightTexture);
    if (weightTexture == 0)
        return false;
    // Pixel unpack state left by the host, such as a row length or a bound unpack buffer, would
    // change how glTexImage2D reads the weight pointer.
    ffglex::ScopedDefaultPixelUnpack unpack;
    ffglex::ScopedTextureBinding bind(weightTexture);
    // Weights are 32-bit floats whatever the activation precision; that choice only affects the
    // activation textures.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, plan.weightWidth, plan.weightRows, 0, GL_RGBA, GL_FLOAT,
                 plan.weightTexels.data());
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete, and filtering between texels would blend unrelated weights.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return glGetError() == GL_NO_ERROR;
}

// Returns at the first failure and leaves what it has made in place; InitGL then calls Release.
// The plan comes first because the weight size, the texture shapes and the shader texts are all
// taken from it.
bool PersonNetwork::Impl::Init() {
    made = 0;
    std::string error;
    if (!PlanNetwork(graph, keepEveryTensor, &plan, &error)) {
        LogMessage("person network: " + error);
        return false;
    }
    if (!MayMake() || !quad.Create())
        return false;
    if (!UploadWeights())
        return false;
    // The format of ordinary activations. Textures the plan marks as wide stay at 32 bits even
    // when half floats were asked for.
    const GLint format = precision == ActivationPrecision::Half ? GL_RGBA16F : GL_RGBA32F;
    textures.resize(plan.textures.size());
    for (size_t i = 0; i < plan.textures.size(); ++i) {
        const PlanTexture& shape = plan.textures[i];
        if (!MayMake() || !textures[i].Create(shape.width, shape.height, shape.wide ? GL_RGBA32F : format))
            return false;
    }
    if (!MayMake())
        return false;
    glGenFramebuffers(1, &maskFramebuffer);
    if (maskFramebuffer == 0)
        return false;
    {
        // Bound once here, so that the framebuffer object exists before the first run.
        ffglex::ScopedFramebufferBinding bind(maskFramebuffer);
    }

    // One program per distinct text: passes of the same kind and shapes share it.
    std::map<std::string, size_t> byText;
    passProgram.clear();
    for (const PlanPass& pass : plan.passes) {
        // GLSL wants #version ahead of everything else, and the defines must precede the common
        // text and the main that use them. weightRow is a uniform and not part of the text, so
        // passes that differ only in their weight row share a program.
        const std::string text = std::string(kSegmentationVersion) + pass.defines + kSegmentationCommon + MainOf(pass.kind);
        auto found = byText.find(text);
        if (found == byText.end()) {
            // Reached only for a text not seen before, so a shared program costs one unit of the
            // test budget however many passes use it.
            if (!MayMake())
                return false;
            auto program = std::make_unique<ShaderProgram>();
            if (!program->Compile(kQuadVS, "", text))
                return false;
            programs.push_back(std::move(program));
            found = byText.emplace(text, programs.size() - 1).first;
        }
        passProgram.push_back(found->second);
    }
    return true;
}

// Works on a half-built state too: GL names still 0 are skipped and vectors not yet filled are
// simply empty. Names are set back to 0, so a second call deletes nothing twice and InitGL can
// build again. The plan is kept, so PassCount still answers afterwards.
void PersonNetwork::Impl::Release() {
    for (auto& program : programs)
        program->Release();
    programs.clear();
    passProgram.clear();
    for (RenderTarget& target : textures)
        target.Release();
    textures.clear();
    if (weightTexture != 0)
        glDeleteTextures(1, &weightTexture);
    weightTexture = 0;
    if (maskFramebuffer != 0)
        glDeleteFramebuffers(1, &maskFramebuffer);
    maskFramebuffer = 0;
    quad.Release();
    ready = false;
}

void PersonNetwork::Impl::Draw(const PlanPass& pass, ShaderProgram& program, const RenderTarget& target,
                               TextureUnitSet& units, const Viewport& hostViewport, const NetworkSource& source,
                               const NetworkCrop& crop) {
    // Room for the four tensor inputs a pass can have plus the weight texture.
    PassInput inputs[kPassInputs + 1];
    size_t count = 0;
    if (pass.kind == PassKind::Input) {
        inputs[count++] = {kInputUnit, source.texture, "source"};
    } else {
        // Every kind but Input must have a valid inputs[0], since it is used as an index without a
        // test; the other three slots are optional and -1 leaves them unbound.
        inputs[count++] = {kInputUnit, textures[static_cast<size_t>(pass.inputs[0])].texture, "inputTensor"};
        if (pass.inputs[1] >= 0)
            inputs[count++] = {kSecondUnit, textures[static_cast<size_t>(pass.inputs[1])].texture, "secondTensor"};
        if (pass.inputs[2] >= 0)
            inputs[count++] = {kGateUnit, textures[static_cast<size_t>(pass.inputs[2])].texture, "gateTensor"};
        if (pass.inputs[3] >= 0)
            inputs[count++] = {kResidualUnit, textures[static_cast<size_t>(pass.inputs[3])].texture, "residualTensor"};
    }
    if (ReadsWeights(pass.kind))
        inputs[count++] = {kWeightUnit, weightTexture, "weights"};
    const RenderTarget* targets[] = {&target};
    RunPassIntoEach(
        units, program, targets, 1, quad, hostViewport, inputs, count,
        [&](ShaderProgram& p) {
            // Only the first stage looks at the caller's picture, so the crop and the visible
            // fraction are set for the Input kind alone; later passes work on plan textures.
            if (pass.kind == PassKind::Input) {
                glUniform4f(p.UniformLocation("crop"), crop.u0, crop.v0, crop.u1, crop.v1);
                glUniform2f(p.UniformLocation("visibleFraction"), source.maxU, source.maxV);
            }
            if (ReadsWeights(pass.kind))
                glUniform1i(p.UniformLocation("weightRow"), pass.weightRow);
        },
        [](ShaderProgram&, size_t) {});
}

PersonNetwork::PersonNetwork(NetworkModel model) : PersonNetwork(model, ActivationPrecision::Float) {}

PersonNetwork::PersonNetwork(NetworkModel model, ActivationPrecision precision)
    : impl_(std::make_unique<Impl>(model, precision)) {}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
PersonNetwork::~PersonNetwork() = default;

NetworkModel PersonNetwork::Model() const { return impl_->model; }
int PersonNetwork::InputWidth() const { return impl_->graph.tensors[impl_->graph.inputTensor].width; }
int PersonNetwork::InputHeight() const { return impl_->graph.tensors[impl_->graph.inputTensor].height; }
const NetworkGraph& PersonNetwork::Graph() const { return impl_->graph; }
int PersonNetwork::PassCount() const { return static_cast<int>(impl_->plan.passes.size()); }
// Read when Init makes the plan, so it has no effect on a network that is already ready until
// DeInitGL and a new InitGL.
void PersonNetwork::KeepEveryTensorForTests() { impl_->keepEveryTensor = true; }
void PersonNetwork::FailResourceAfterForTests(int count) { impl_->failAfter = count; }
bool PersonNetwork::Ready() const { return impl_->ready; }

// Calling it again on a ready network returns true at once and rebuilds nothing.
bool PersonNetwork::InitGL() {
    if (impl_->ready)
        return true;
    if (!impl_->Init()) {
        impl_->Release();
        return false;
    }
    impl_->ready = true;
    return true;
}

void PersonNetwork::DeInitGL() { impl_->Release(); }

bool PersonNetwork::Run(const NetworkSource& source, const NetworkCrop& crop, GLuint outputMask) {
    return impl_->RunPasses(source, crop, outputMask, nullptr);
}

bool PersonNetwork::RunTimedByKind(const NetworkSource& source, const NetworkCrop& crop, GLuint outputMask,
                                   std::vector<KindTime>* times) {
    times->clear();
    // One entry per kind, in enum order, because the callback below uses the kind's value as its
    // index. When the run is refused the entries are still there, with zero seconds and zero
    // passes.
    for (int k = 0; k < kPassKindCount; ++k)
        times->push_back({PassKindName(static_cast<PassKind>(k)), 0.0, 0});
    // Waits for work queued earlier, which would otherwise be charged to the first pass.
    glFinish();
    auto last = std::chrono::steady_clock::now();
    return impl_->RunPasses(source, crop, outputMask, [&](const PlanPass& pass) {
        // GL calls return before the GPU has done the work; without this wait the clock would
        // measure little more than the submission.
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        KindTime& t = (*times)[static_cast<size_t>(pass.kind)];
        t.seconds += std::chrono::duration<double>(now - last).count();
        ++t.passes;
        last = now;
    });
}

// Every refusal happens before the first pass is drawn, so a false result means no pass has
// written to the mask.
bool PersonNetwork::Impl::RunPasses(const NetworkSource& source, const NetworkCrop& crop, GLuint outputMask,
                                    const std::function<void(const PlanPass&)>& afterPass) {
    Impl& n = *this;
    // glIsTexture is false for 0 and for a name that was never bound or has been deleted.
    if (!n.ready || glIsTexture(source.texture) == GL_FALSE || glIsTexture(outputMask) == GL_FALSE)
        return false;
    const float values[] = {source.maxU, source.maxV, crop.u0, crop.v0, crop.u1, crop.v1};
    // Has to come before the range tests: comparisons with NaN are false, so a NaN maxU would pass
    // both maxU <= 0 and maxU > 1.
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    // Equal edges give a crop without area. Reversed edges, such as u0 above u1, are let through,
    // as is a crop reaching outside [0, 1].
    if (source.maxU <= 0.0f || source.maxU > 1.0f || source.maxV <= 0.0f || source.maxV > 1.0f || crop.u0 == crop.u1 ||
        crop.v0 == crop.v1)
        return false;

    Viewport hostViewport;
    // GL writes four integers from this address, so x must be the first of four consecutive
    // integer members in Viewport.
    glGetIntegerv(GL_VIEWPORT, &hostViewport.x);
    {
        ffglex::ScopedFramebufferBinding bind(n.maskFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, outputMask, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Detached on this path too, so a refused texture does not stay attached to our
            // framebuffer.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            return false;
        }
    }
    // Lets the final pass draw through the same path as the others. It only borrows
    // maskFramebuffer, which Release deletes.
    RenderTarget mask;
    mask.width = graph.tensors[graph.outputTensor].width;
    mask.height = graph.tensors[graph.outputTensor].height;
    mask.framebuffer = n.maskFramebuffer;
    {
        TextureUnitSet units;
        for (size_t i = 0; i < n.plan.passes.size(); ++i) {
            const PlanPass& pass = n.plan.passes[i];
            // An output of -1 means the caller's mask; any other value indexes the activation
            // textures.
            const RenderTarget& target = pass.output >= 0 ? n.textures[static_cast<size_t>(pass.output)] : mask;
            n.Draw(pass, *n.programs[n.passProgram[i]], target, units, hostViewport, source, crop);
            // Run passes nullptr, which makes an empty function, so ordinary runs skip this.
            if (afterPass)
                afterPass(pass);
        }
    }
    // The caller's texture is not kept attached: it may be deleted or resized after the run.
    ffglex::ScopedFramebufferBinding bind(n.maskFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    return true;
}

// Tensors must have been kept: with shared textures a later pass may have overwritten the one
// asked for.
bool PersonNetwork::ReadTensorForTests(int graphOp, std::vector<float>* values) const {
    const Impl& n = *impl_;
    if (!n.ready || !n.keepEveryTensor || graphOp < 0 || graphOp >= n.graph.opCount)
        return false;
    const int tensor = n.graph.ops[graphOp].output;
    const int texture = n.plan.tensorTexture[static_cast<size_t>(tensor)];
    if (texture < 0)
        return false;
    const GraphTensor& shape = n.graph.tensors[tensor];
    const RenderTarget& target = n.textures[static_cast<size_t>(texture)];
    std::vector<float> texels(static_cast<size_t>(target.width) * target.height * 4);
    {
        ffglex::ScopedFramebufferBinding bind(target.framebuffer);
        // With a pixel pack buffer bound, glReadPixels would take the pointer as an offset into
        // that buffer instead of writing to texels.
        ffglex::ScopedPixelPackBuffer pack(0);
        glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_FLOAT, texels.data());
    }
    values->assign(static_cast<size_t>(shape.height) * shape.width * shape.channels, 0.0f);
    for (int y = 0; y < shape.height; ++y)
        for (int x = 0; x < shape.width; ++x)
            for (int c = 0; c < shape.channels; ++c) {
                // Slices of four channels lie side by side, each shape.width texels wide. For a
                // tensor 128 wide with 16 channels the atlas is 512 wide; y 2, x 5, c 6 is slice
                // 1, component 2, so texel 2 * 512 + 128 + 5 = 1157 and float 1157 * 4 + 2 = 4630.
                // It goes to values[(2 * 128 + 5) * 16 + 6], which is 4182.
                const size_t texel = (static_cast<size_t>(y) * target.width + (c / 4) * shape.width + x) * 4 + c % 4;
                (*values)[(static_cast<size_t>(y) * shape.width + x) * shape.channels + c] = texels[texel];
            }
    return true;
}

}  // namespace segmentation
