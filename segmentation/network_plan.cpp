/*
 * Turns a network graph into a list of render passes, the textures they read and write, and one
 * block of packed weights. The operators are copied into steps, which four rewrites shorten or
 * reorder in place; each step then becomes one draft pass, or two for a global pool, with its
 * shader defines and weight rows. A last walk over the drafts swaps tensor numbers for texture
 * numbers, reusing a texture once its tensor has been read for the last time. The rewrites depend
 * on their order, and on every tensor being made before the steps that read it.
 */
#include "segmentation/network_plan.h"

#include <algorithm>
#include <map>
#include <utility>
#include <tuple>

namespace segmentation {
namespace {

// An operator as it will run: the graph's, possibly rewritten. `graphOp` is the operator whose
// tensor the step's output is (-1 for a tensor of the plan's own).
struct Step {
    // A private copy, so the rewrites can change inputs, output and activation while the graph
    // stays constant.
    GraphOp op;
    // Follows the output tensor through the rewrites: a convolution that absorbs an activation or
    // a sum takes over that operator's index, because it now writes that operator's tensor.
    int graphOp;
    // The gate scales inputs[0] alone. MergeGates also sets it on an Add, whose second term stays
    // unscaled.
    int gate = -1;      // a convolution's input multiplied by this 1 x 1 x C tensor first
    int residual = -1;  // a tensor added to a convolution's activated result
};

bool IsActivation(GraphOpKind kind) {
    return kind == GraphOpKind::Relu || kind == GraphOpKind::HardSwish || kind == GraphOpKind::Logistic;
}

GraphActivation ActivationOf(GraphOpKind kind) {
    switch (kind) {
        case GraphOpKind::Relu: return GraphActivation::Relu;
        case GraphOpKind::HardSwish: return GraphActivation::HardSwish;
        case GraphOpKind::Logistic: return GraphActivation::Logistic;
        default: return GraphActivation::None;
    }
}

// Counts reads, not reading steps: a step that adds a tensor to itself counts twice. The rewrites
// take a count of exactly 1 as proof that a tensor may disappear. Gates and residuals count too,
// or a tensor still needed by a merged step would look unused. Every rewrite changes the counts,
// so callers ask again for each candidate.
std::vector<int> ReaderCounts(const std::vector<Step>& steps, size_t tensorCount) {
    std::vector<int> readers(tensorCount, 0);
    for (const Step& step : steps) {
        for (int input : step.op.inputs)
            if (input >= 0)
                ++readers[input];
        for (int input : {step.gate, step.residual})
            if (input >= 0)
                ++readers[input];
    }
    return readers;
}

bool Reads(const Step& step, int tensor) {
    return step.op.inputs[0] == tensor || step.op.inputs[1] == tensor || step.gate == tensor || step.residual == tensor;
}

// TransposedConvolution is left out, so a transposed convolution never receives a gate or a
// residual from the merges.
bool IsWindowed(GraphOpKind kind) { return kind == GraphOpKind::Convolution || kind == GraphOpKind::Depthwise; }

// A per-channel gate whose product only a convolution or a sum reads runs in that pass: each
// input texel is scaled as it is fetched (zeros stay zeros, so a convolution's padding is
// unchanged).
void MergeGates(std::vector<Step>& steps, const std::vector<GraphTensor>& tensors) {
    for (size_t i = 0; i < steps.size(); ++i) {
        // A copy, because the step is erased below while its inputs are still being handed over.
        const Step gate = steps[i];
        // Only the second operand is taken as a gate, and it must be 1 x 1. A product with an
        // activation of its own stays a separate pass, since the reader would have to activate the
        // input before using it.
        if (gate.op.kind != GraphOpKind::Mul || gate.op.activation != GraphActivation::None ||
            tensors[gate.op.inputs[1]].width != 1 || tensors[gate.op.inputs[1]].height != 1)
            continue;
        const std::vector<int> readers = ReaderCounts(steps, tensors.size());
        if (readers[gate.op.output] != 1)
            continue;
        size_t j = i + 1;
        while (j < steps.size() && !Reads(steps[j], gate.op.output))
            ++j;
        // A step has room for one gate, so a reader that already holds one keeps this product as a
        // separate input.
        if (j == steps.size() || steps[j].gate >= 0)
            continue;
        GraphOp& reader = steps[j].op;
        // A sum gives the same result either way round, so the gated term is moved to inputs[0],
        // the only input a gate scales.
        if (reader.kind == GraphOpKind::Add && reader.inputs[1] == gate.op.output && reader.inputs[0] != gate.op.output)
            std::swap(reader.inputs[0], reader.inputs[1]);
        if (!(IsWindowed(reader.kind) || reader.kind == GraphOpKind::Add) || reader.inputs[0] != gate.op.output ||
            reader.inputs[1] == gate.op.output)
            continue;
        // The reader now takes the ungated picture and the gate directly. Both were made before
        // the product, hence also before the reader, so the order of the steps still holds.
        steps[j].op.inputs[0] = gate.op.inputs[0];
        steps[j].gate = gate.op.inputs[1];
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(i));
        // The erase moved the next step into this place, so the index goes back to visit it. At 0
        // the unsigned index wraps round and the loop's increment brings it back to 0.
        --i;
    }
}

// A sum whose one term only a convolution makes, the other term ready before it, runs in that
// convolution: the term is added to its activated result.
void MergeResiduals(std::vector<Step>& steps, size_t tensorCount, int graphInput) {
    for (size_t j = 0; j < steps.size(); ++j) {
        const Step add = steps[j];
        // A sum that took a gate in MergeGates is kept: a residual is added as it is, and folding
        // the sum would lose the scaling.
        if (add.op.kind != GraphOpKind::Add || add.op.activation != GraphActivation::None || add.gate >= 0)
            continue;
        const std::vector<int> readers = ReaderCounts(steps, tensorCount);
        // Either term may be the convolution's. With a made by step 3 and b by step 4, a fails as
        // the term because b is not ready at step 3; b then succeeds, as a exists before step 4.
        for (int k = 0; k < 2; ++k) {
            const int term = add.op.inputs[k], other = add.op.inputs[1 - k];
            size_t i = 0;
            while (i < j && steps[i].op.output != term)
                ++i;
            if (i == j || readers[term] != 1 || !IsWindowed(steps[i].op.kind) || steps[i].residual >= 0)
                continue;
            // The sum will now be computed at step i rather than j, so the other term must come
            // from a step before i. The graph's input has no step that makes it and is ready from
            // the start.
            bool ready = other == graphInput;
            for (size_t m = 0; m < i && !ready; ++m)
                ready = steps[m].op.output == other;
            if (!ready)
                continue;
            // The convolution writes the sum's tensor directly. Its former output is no longer
            // made, which is harmless because the sum was its only reader.
            steps[i].residual = other;
            steps[i].op.output = add.op.output;
            steps[i].graphOp = add.graphOp;
            steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(j));
            --j;
            break;
        }
    }
}

// A 1 x 1 convolution after a bilinear resize runs before it, on the smaller picture: both are
// linear per pixel and the resize's weights sum to one, so the result is the same.
void MoveConvolutionsBeforeResizes(std::vector<Step>& steps, std::vector<GraphTensor>& tensors, int graphOutput) {
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        // Copies are needed here, as both places in the list are overwritten at the end of the
        // loop body.
        const GraphOp resize = steps[i].op;
        // The resized tensor disappears in the exchange, so it must not be the graph's output, and
        // the resize must not apply an activation between the two linear operations.
        if (resize.kind != GraphOpKind::ResizeBilinear || resize.activation != GraphActivation::None ||
            resize.output == graphOutput)
            continue;
        const std::vector<int> readers = ReaderCounts(steps, tensors.size());
        if (readers[resize.output] != 1)
            continue;
        size_t j = i + 1;
        while (j < steps.size() && !Reads(steps[j], resize.output))
            ++j;
        if (j == steps.size())
            continue;
        const GraphOp conv = steps[j].op;
        if (conv.kind != GraphOpKind::Convolution || conv.kernelH != 1 || conv.kernelW != 1 || conv.strideH != 1 ||
            conv.strideW != 1 || conv.inputs[0] != resize.output)
            continue;
        const GraphTensor small = tensors[resize.inputs[0]];
        const int moved = static_cast<int>(tensors.size());
        // The convolution's result at the small size is a tensor the graph does not have, so it is
        // appended after the graph's own. With a resize from 32 x 32 to 64 x 64, the convolution
        // then covers 1024 pixels instead of 4096.
        tensors.push_back({small.height, small.width, tensors[conv.output].channels});
        Step early{conv, -1};
        early.op.inputs[0] = resize.inputs[0];
        early.op.output = moved;
        early.op.activation = GraphActivation::None;
        // The resize now makes the convolution's output tensor and so carries its operator index.
        // It also takes the activation, which is not linear and would give another result if
        // applied before interpolating.
        Step late{resize, steps[j].graphOp};
        late.op.inputs[0] = moved;
        late.op.output = conv.output;
        late.op.activation = conv.activation;
        steps[i] = early;
        steps[j] = late;
    }
}

// An activation whose input only it reads runs in the pass that makes that input.
void MergeActivations(std::vector<Step>& steps, size_t tensorCount, int graphOutput) {
    for (size_t i = 0; i < steps.size(); ++i) {
        GraphOp& maker = steps[i].op;
        // A step holds one activation, so a maker that already has one is passed over. A
        // standalone activation does not absorb a second one, and the graph's output keeps its own
        // pass.
        if (maker.activation != GraphActivation::None || IsActivation(maker.kind) || maker.output == graphOutput)
            continue;
        const std::vector<int> readers = ReaderCounts(steps, tensorCount);
        if (readers[maker.output] != 1)
            continue;
        for (size_t j = i + 1; j < steps.size(); ++j) {
            const GraphOp& next = steps[j].op;
            if (!Reads(steps[j], maker.output))
                continue;
            // The first reader found is the only one. If it is not an activation nothing is
            // merged, and the search ends either way. The reference to the maker survives the
            // erase because the erased step lies behind it.
            if (IsActivation(next.kind)) {
                maker.activation = ActivationOf(next.kind);
                maker.output = next.output;
                steps[i].graphOp = steps[j].graphOp;
                steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(j));
            }
            break;
        }
    }
}

// Each define ends its own line, so the results can be joined in any number by plain
// concatenation.
std::string Define(const char* name, int value) { return "#define " + std::string(name) + " " + std::to_string(value) + "\n"; }
std::string Define(const char* name) { return "#define " + std::string(name) + "\n"; }

std::string ActivationDefine(GraphActivation activation) {
    switch (activation) {
        case GraphActivation::Relu: return Define("ACT_RELU");
        case GraphActivation::Relu6: return Define("ACT_RELU6");
        case GraphActivation::HardSwish: return Define("ACT_HARD_SWISH");
        case GraphActivation::Logistic: return Define("ACT_LOGISTIC");
        case GraphActivation::None: break;
    }
    return "";
}

std::string WindowDefines(const GraphOp& op, const GraphTensor& input) {
    return Define("KH", op.kernelH) + Define("KW", op.kernelW) + Define("SH", op.strideH) + Define("SW", op.strideW) +
           Define("PAD_T", op.padTop) + Define("PAD_L", op.padLeft) + Define("IN_W", input.width) +
           Define("IN_H", input.height) + Define("IN_SLICES", Slices(input.channels));
}

// Packs the weights of a convolution (or a transposed one: the same layout) as rows of the
// weight texture, one per output slice: per tap and input slice four texels (output channel
// j of the slice holds its weights of the slice's four input channels), then the bias.
void PackConvolution(const NetworkGraph& graph, const GraphOp& op, int inChannels, int outChannels,
                     std::vector<std::vector<float>>& rows) {
    const int inSlices = Slices(inChannels);
    const int taps = op.kernelH * op.kernelW;
    for (int slice = 0; slice < Slices(outChannels); ++slice) {
        // With a 3 x 3 kernel and 8 input channels a row has 9 * 2 * 4 + 1 = 73 texels, or 292
        // floats. It starts as zeros, so the unused lanes of a last, partly filled slice
        // contribute nothing.
        std::vector<float> row(static_cast<size_t>(taps * inSlices * 4 + 1) * 4, 0.0f);
        for (int tap = 0; tap < taps; ++tap)
            for (int s = 0; s < inSlices; ++s)
                for (int j = 0; j < 4; ++j)
                    for (int c = 0; c < 4; ++c) {
                        const int out = slice * 4 + j;
                        const int in = s * 4 + c;
                        if (out >= outChannels || in >= inChannels)
                            continue;
                        // For that kernel and 6 output channels, output 5, tap 2, input 6 gives
                        // slice 1, j 1, s 1, c 2: float ((2 * 2 + 1) * 4 + 1) * 4 + 2 = 86 of row
                        // 1, read from weight (5 * 9 + 2) * 8 + 6 = 382.
                        row[static_cast<size_t>(((tap * inSlices + s) * 4 + j) * 4 + c)] =
                            graph.weights[op.weightOffset + (out * taps + tap) * inChannels + in];
                    }
        const size_t bias = static_cast<size_t>(taps * inSlices * 4) * 4;
        for (int j = 0; j < 4 && slice * 4 + j < outChannels; ++j)
            row[bias + static_cast<size_t>(j)] = graph.weights[op.biasOffset + slice * 4 + j];
        rows.push_back(std::move(row));
    }
}

// A depthwise convolution: a row per slice, a texel per tap (its four channels), then the bias.
void PackDepthwise(const NetworkGraph& graph, const GraphOp& op, int channels, std::vector<std::vector<float>>& rows) {
    const int taps = op.kernelH * op.kernelW;
    for (int slice = 0; slice < Slices(channels); ++slice) {
        std::vector<float> row(static_cast<size_t>(taps + 1) * 4, 0.0f);
        // The channel runs fastest in the model's depthwise weights, unlike in a convolution's.
        // With 6 channels, tap 4 of channel 5 is weight 4 * 6 + 5 = 29 and lands in row 1 at float
        // 4 * 4 + 1 = 17.
        for (int c = 0; c < 4 && slice * 4 + c < channels; ++c) {
            for (int tap = 0; tap < taps; ++tap)
                row[static_cast<size_t>(tap * 4 + c)] = graph.weights[op.weightOffset + tap * channels + slice * 4 + c];
            row[static_cast<size_t>(taps * 4 + c)] = graph.weights[op.biasOffset + slice * 4 + c];
        }
        rows.push_back(std::move(row));
    }
}

}  // namespace

const char* PassKindName(PassKind kind) {
    switch (kind) {
        case PassKind::Input: return "input";
        case PassKind::Convolution: return "conv";
        case PassKind::Depthwise: return "depthwise";
        case PassKind::PoolRows: return "pool-rows";
        case PassKind::PoolMean: return "pool-mean";
        case PassKind::Elementwise: return "elementwise";
        case PassKind::Resize: return "resize";
        case PassKind::Transposed: return "transposed";
    }
    return "?";
}

// The plan is emptied first, so a failure leaves an empty one; error is written only on failure.
// Indices and offsets in the graph are used as they stand and must be consistent.
bool PlanNetwork(const NetworkGraph& graph, bool keepEveryTensor, NetworkPlan* plan, std::string* error) {
    *plan = NetworkPlan{};
    std::vector<GraphTensor> tensors(graph.tensors, graph.tensors + graph.tensorCount);
    std::vector<Step> steps;
    for (int i = 0; i < graph.opCount; ++i)
        steps.push_back({graph.ops[i], i});
    if (tensors[graph.outputTensor].channels != 1) {
        *error = "the output has more than one channel";
        return false;
    }
    // This must run before gates and residuals exist, because it rebuilds steps without them.
    // Activations are folded before residuals, so that a sum finds the convolution itself as the
    // maker of its activated term. Gates precede residuals so that MergeResiduals can see which
    // sums hold one.
    MoveConvolutionsBeforeResizes(steps, tensors, graph.outputTensor);
    MergeActivations(steps, tensors.size(), graph.outputTensor);
    MergeGates(steps, tensors);
    MergeResiduals(steps, tensors.size(), graph.inputTensor);

    // The passes, with plan tensors as their inputs and outputs (textures come after).
    struct Draft {
        PlanPass pass;
        int inputs[kPassInputs];  // tensors (or, for the mean of a pool, -2 - the row-sum texture)
        int output;     // tensor, or -2 - row-sum texture
    };
    std::vector<Draft> drafts;
    std::vector<std::vector<float>> weightRows;
    std::vector<PlanTexture> rowSums;
    auto outputDefines = [&](int tensor) {
        const GraphTensor& t = tensors[tensor];
        return Define("OUT_W", t.width) + Define("OUT_H", t.height) +
               (tensor == graph.outputTensor ? Define("WRITE_MASK") : std::string());
    };
    {
        Draft input{};
        input.pass.kind = PassKind::Input;
        input.pass.defines = outputDefines(graph.inputTensor);
        std::fill(std::begin(input.inputs), std::end(input.inputs), -1);
        input.output = graph.inputTensor;
        drafts.push_back(input);
    }
    // Input slots have fixed roles: 0 and 1 are the operands, 2 the gate, 3 the residual, with -1
    // for an absent one.
    for (const Step& step : steps) {
        const GraphOp& op = step.op;
        const GraphTensor& in = tensors[op.inputs[0]];
        const GraphTensor& out = tensors[op.output];
        Draft draft{};
        draft.pass.graphOp = step.graphOp;
        draft.pass.defines = outputDefines(op.output) + ActivationDefine(op.activation);
        draft.inputs[0] = op.inputs[0];
        draft.inputs[1] = op.inputs[1];
        draft.inputs[2] = step.gate;
        draft.inputs[3] = step.residual;
        draft.output = op.output;
        if (step.gate >= 0)
            draft.pass.defines += Define("GATE_INPUT");
        if (step.residual >= 0)
            draft.pass.defines += Define("RESIDUAL");
        switch (op.kind) {
            case GraphOpKind::Convolution:
            case GraphOpKind::TransposedConvolution:
                draft.pass.kind = op.kind == GraphOpKind::Convolution ? PassKind::Convolution : PassKind::Transposed;
                draft.pass.defines += WindowDefines(op, in);
                // The first row is noted before packing appends one row per output slice: a
                // convolution with 16 output channels at row 0 fills rows 0 to 3, and the next
                // starts at row 4.
                draft.pass.weightRow = static_cast<int>(weightRows.size());
                PackConvolution(graph, op, in.channels, out.channels, weightRows);
                break;
            case GraphOpKind::Depthwise:
                draft.pass.kind = PassKind::Depthwise;
                draft.pass.defines += WindowDefines(op, in);
                draft.pass.weightRow = static_cast<int>(weightRows.size());
                PackDepthwise(graph, op, in.channels, weightRows);
                break;
            case GraphOpKind::GlobalAveragePool: {
                // Pooling takes two passes: one reduces each picture row to a single column per
                // slice, the next averages those rows. Row-sum texture 1 is written as -2 - 1 =
                // -3, which cannot be mistaken for a tensor or for the -1 of an empty slot.
                const int sums = static_cast<int>(rowSums.size());
                rowSums.push_back({Slices(in.channels), in.height, true});
                Draft rows{};
                rows.pass.kind = PassKind::PoolRows;
                rows.pass.defines = Define("OUT_W", Slices(in.channels)) + Define("OUT_H", in.height) + Define("ROWS_STAGE") +
                                    Define("IN_W", in.width);
                std::fill(std::begin(rows.inputs), std::end(rows.inputs), -1);
                rows.inputs[0] = op.inputs[0];
                rows.output = -2 - sums;
                drafts.push_back(rows);
                draft.pass.kind = PassKind::PoolMean;
                draft.pass.defines += Define("IN_W", in.width) + Define("IN_H", in.height);
                draft.inputs[0] = -2 - sums;
                break;
            }
            case GraphOpKind::Add:
            case GraphOpKind::Mul: {
                draft.pass.kind = PassKind::Elementwise;
                draft.pass.defines += Define(op.kind == GraphOpKind::Add ? "OP_ADD" : "OP_MUL");
                const GraphTensor& second = tensors[op.inputs[1]];
                // The define is set only when the second operand is 1 x 1 and the first is not;
                // two 1 x 1 operands already match texel for texel.
                if (second.width == 1 && second.height == 1 && (in.width != 1 || in.height != 1))
                    draft.pass.defines += Define("GATE");
                break;
            }
            case GraphOpKind::Relu:
            case GraphOpKind::HardSwish:
            case GraphOpKind::Logistic:
                draft.pass.kind = PassKind::Elementwise;
                // Assigned rather than appended: here the activation is the operator's kind, not a
                // fused one. No gate or residual define is lost, as the merges never give either
                // to such a step.
                draft.pass.defines = outputDefines(op.output) + ActivationDefine(ActivationOf(op.kind));
                break;
            case GraphOpKind::ResizeBilinear:
                draft.pass.kind = PassKind::Resize;
                draft.pass.defines += Define("IN_W", in.width) + Define("IN_H", in.height) +
                                      (op.alignCorners ? Define("ALIGN") : std::string()) +
                                      (op.halfPixel ? Define("HALF_PIXEL") : std::string());
                break;
        }
        drafts.push_back(draft);
    }

    // Textures: one per tensor, or shared between tensors whose lives do not overlap.
    std::vector<int> lastRead(tensors.size(), -1);
    for (size_t p = 0; p < drafts.size(); ++p)
        for (int input : drafts[p].inputs)
            if (input >= 0)
                lastRead[static_cast<size_t>(input)] = static_cast<int>(p);
    // Stays -1 for tensors that a rewrite removed and for the graph's output, which gets no
    // texture here.
    plan->tensorTexture.assign(static_cast<size_t>(graph.tensorCount), -1);
    std::vector<int> textureOf(tensors.size(), -1);
    std::vector<int> rowSumTexture(rowSums.size(), -1);
    std::multimap<std::tuple<int, int, bool>, int> free;
    // Only an exact match in size and kind is reused, so row sums and tensors never share. With
    // keepEveryTensor nothing is reused, and each tensor's texture still holds its contents after
    // the last pass.
    auto take = [&](const PlanTexture& shape) {
        const auto key = std::make_tuple(shape.width, shape.height, shape.wide);
        const auto found = keepEveryTensor ? free.end() : free.find(key);
        if (found != free.end()) {
            const int texture = found->second;
            free.erase(found);
            return texture;
        }
        plan->textures.push_back(shape);
        return static_cast<int>(plan->textures.size()) - 1;
    };
    for (size_t p = 0; p < drafts.size(); ++p) {
        Draft& draft = drafts[p];
        // Inputs are resolved first, then the output is taken, and only then are the inputs
        // released. Releasing earlier could hand a pass one of its own inputs as the texture to
        // write.
        for (int k = 0; k < kPassInputs; ++k) {
            const int input = draft.inputs[k];
            draft.pass.inputs[k] = input >= 0 ? textureOf[static_cast<size_t>(input)]
                                   : input <= -2 ? rowSumTexture[static_cast<size_t>(-2 - input)] : -1;
        }
        if (draft.output <= -2) {
            const size_t sums = static_cast<size_t>(-2 - draft.output);
            rowSumTexture[sums] = take(rowSums[sums]);
            draft.pass.output = rowSumTexture[sums];
        } else if (draft.output == graph.outputTensor) {
            draft.pass.output = -1;
        } else {
            const GraphTensor& t = tensors[static_cast<size_t>(draft.output)];
            // The slices share one texture by multiplying its width: 128 x 128 with 16 channels
            // needs 512 x 128 texels.
            const int texture = take({t.width * Slices(t.channels), t.height, false});
            textureOf[static_cast<size_t>(draft.output)] = texture;
            draft.pass.output = texture;
            if (draft.output < graph.tensorCount)
                plan->tensorTexture[static_cast<size_t>(draft.output)] = texture;
        }
        // What this pass read for the last time is free for the passes after it.
        if (draft.pass.kind == PassKind::PoolMean && draft.pass.inputs[0] >= 0)
            free.emplace(std::make_tuple(plan->textures[draft.pass.inputs[0]].width,
                                         plan->textures[draft.pass.inputs[0]].height, true),
                         draft.pass.inputs[0]);
        // A tensor read through two slots is released at its first slot only. Listed twice as
        // free, it would later be given to two tensors at once.
        for (int k = 0; k < kPassInputs; ++k) {
            const int input = draft.inputs[k];
            if (input >= 0 && lastRead[static_cast<size_t>(input)] == static_cast<int>(p) &&
                std::find(draft.inputs, draft.inputs + k, input) == draft.inputs + k) {
                const PlanTexture& shape = plan->textures[static_cast<size_t>(textureOf[static_cast<size_t>(input)])];
                free.emplace(std::make_tuple(shape.width, shape.height, shape.wide), textureOf[static_cast<size_t>(input)]);
            }
        }
        plan->passes.push_back(draft.pass);
    }

    // Width and row count are at least 1, so a network without weights still yields a block that
    // is not empty.
    size_t width = 1;
    for (const auto& row : weightRows)
        width = std::max(width, row.size() / 4);
    plan->weightWidth = static_cast<int>(width);
    plan->weightRows = std::max<int>(1, static_cast<int>(weightRows.size()));
    plan->weightTexels.assign(width * static_cast<size_t>(plan->weightRows) * 4, 0.0f);
    // Shorter rows are padded with zeros at their end, so a bias stays directly behind its own
    // row's weights. With rows of 73 and 10 texels the width is 73, row 1 starts at float 292 and
    // its bias is texel 9.
    for (size_t r = 0; r < weightRows.size(); ++r)
        std::copy(weightRows[r].begin(), weightRows[r].end(), plan->weightTexels.begin() + static_cast<std::ptrdiff_t>(r * width * 4));
    return true;
}

}  // namespace segmentation
