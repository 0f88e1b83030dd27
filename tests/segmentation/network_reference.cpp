/*
 * Runs a network graph on the CPU in plain float loops, one operator after another. RunReference
 * keeps one value array per graph tensor, lets each operator read its inputs through a View, and
 * stores the finished result under the operator's output index for later operators to read.
 * Convolution, Transposed and Resize fill a result array the caller has already sized, while
 * pooling, the two-input operators and the standalone activations are worked out in RunReference
 * itself. Values lie row by row with the channels of a texel side by side, and weights and biases
 * come from one shared array through per-operator offsets.
 */
#include "tests/segmentation/network_reference.h"

#include <algorithm>
#include <cmath>

namespace segtest {
namespace {

using segmentation::GraphActivation;
using segmentation::GraphOp;
using segmentation::GraphOpKind;
using segmentation::GraphTensor;
using segmentation::NetworkGraph;

// HardSwish is 0 up to x = -3 and x itself from 3 on; between them x = 1 gives 1 * 4 / 6, about
// 0.667.
float Activate(float x, GraphActivation activation) {
    switch (activation) {
        case GraphActivation::Relu: return std::max(x, 0.0f);
        case GraphActivation::Relu6: return std::min(std::max(x, 0.0f), 6.0f);
        case GraphActivation::HardSwish: return x * std::min(std::max(x + 3.0f, 0.0f), 6.0f) / 6.0f;
        case GraphActivation::Logistic: return 1.0f / (1.0f + std::exp(-x));
        case GraphActivation::None: break;
    }
    return x;
}

// Holds references, so the shape and the values must outlive it. At checks no bounds: with width
// 256 and 3 channels, (y 1, x 2, c 0) is index (256 + 2) * 3 = 774.
struct View {
    const GraphTensor& shape;
    const std::vector<float>& values;
    float At(int y, int x, int c) const {
        return values[(static_cast<size_t>(y) * shape.width + x) * shape.channels + c];
    }
};

// Serves both kinds, which differ in weight order: depthwise weights run tap then channel, with
// output channel o reading input channel o alone; ordinary ones run output channel, tap, input
// channel.
void Convolution(const NetworkGraph& g, const GraphOp& op, View in, const GraphTensor& out, std::vector<float>& result) {
    const bool depthwise = op.kind == GraphOpKind::Depthwise;
    const float* w = g.weights + op.weightOffset;
    for (int oy = 0; oy < out.height; ++oy)
        for (int ox = 0; ox < out.width; ++ox)
            for (int o = 0; o < out.channels; ++o) {
                float sum = g.weights[op.biasOffset + o];
                for (int ky = 0; ky < op.kernelH; ++ky)
                    for (int kx = 0; kx < op.kernelW; ++kx) {
                        const int iy = oy * op.strideH - op.padTop + ky;
                        const int ix = ox * op.strideW - op.padLeft + kx;
                        // Taps outside the input count as zeros, and the sum is not rescaled.
                        // Padding below and to the right therefore needs no field: with 256 rows,
                        // kernel 3, stride 2 and padTop 0, output row 127 reads rows 254 and 255
                        // and skips 256.
                        if (iy < 0 || iy >= in.shape.height || ix < 0 || ix >= in.shape.width)
                            continue;
                        const int tap = ky * op.kernelW + kx;
                        if (depthwise) {
                            sum += in.At(iy, ix, o) * w[tap * out.channels + o];
                        } else {
                            const float* row = w + (o * op.kernelH * op.kernelW + tap) * in.shape.channels;
                            for (int i = 0; i < in.shape.channels; ++i)
                                sum += in.At(iy, ix, i) * row[i];
                        }
                    }
                result[(static_cast<size_t>(oy) * out.width + ox) * out.channels + o] = Activate(sum, op.activation);
            }
}

// Kernel = stride: output (y, x) sees input (y / S, x / S) through the weights of (y % S, x % S).
void Transposed(const NetworkGraph& g, const GraphOp& op, View in, const GraphTensor& out, std::vector<float>& result) {
    const float* w = g.weights + op.weightOffset;
    for (int oy = 0; oy < out.height; ++oy)
        for (int ox = 0; ox < out.width; ++ox)
            for (int o = 0; o < out.channels; ++o) {
                // With a 2 x 2 kernel and stride, output (y 5, x 2) takes tap 1 * 2 + 0 = 2 and
                // reads input (2, 1).
                const int tap = (oy % op.strideH) * op.kernelW + ox % op.strideW;
                const float* row = w + (o * op.kernelH * op.kernelW + tap) * in.shape.channels;
                float sum = g.weights[op.biasOffset + o];
                for (int i = 0; i < in.shape.channels; ++i)
                    sum += in.At(oy / op.strideH, ox / op.strideW, i) * row[i];
                result[(static_cast<size_t>(oy) * out.width + ox) * out.channels + o] = Activate(sum, op.activation);
            }
}

// TFLite's bilinear resize: source position per output texel, lower index clamped at 0, upper
// at the last texel.
void Resize(const GraphOp& op, View in, const GraphTensor& out, std::vector<float>& result) {
    auto axis = [&](int o, int inSize, int outSize, int* lo, int* hi, float* f) {
        float scale = static_cast<float>(inSize) / outSize;
        // The outSize test avoids dividing by zero for a single output texel.
        if (op.alignCorners && outSize > 1)
            scale = static_cast<float>(inSize - 1) / (outSize - 1);
        // From 2 texels to 4 with half pixels, output 1 sits at 0.25 and blends texels 0 and 1 by
        // 0.75 and 0.25. Output 0 sits at -0.25: both indices become 0, so the weights 1.25 and
        // -0.25 hit the same texel and still add up to 1.
        const float p = op.halfPixel ? (o + 0.5f) * scale - 0.5f : o * scale;
        const float base = std::floor(p);
        *lo = std::max(static_cast<int>(base), 0);
        *hi = std::min(static_cast<int>(std::ceil(p)), inSize - 1);
        *f = p - static_cast<float>(*lo);
    };
    for (int oy = 0; oy < out.height; ++oy)
        for (int ox = 0; ox < out.width; ++ox) {
            int y0, y1, x0, x1;
            float fy, fx;
            axis(oy, in.shape.height, out.height, &y0, &y1, &fy);
            axis(ox, in.shape.width, out.width, &x0, &x1, &fx);
            for (int c = 0; c < out.channels; ++c) {
                const float top = in.At(y0, x0, c) * (1 - fx) + in.At(y0, x1, c) * fx;
                const float bottom = in.At(y1, x0, c) * (1 - fx) + in.At(y1, x1, c) * fx;
                result[(static_cast<size_t>(oy) * out.width + ox) * out.channels + c] =
                    Activate(top * (1 - fy) + bottom * fy, op.activation);
            }
        }
}

}  // namespace

// Operators must be listed so that inputs are computed before they are read, and rgb must have the
// input tensor's full size; neither is checked. All tensors are returned, so a caller can look at
// intermediate ones too.
std::vector<std::vector<float>> RunReference(const NetworkGraph& g, const std::vector<float>& rgb) {
    // Sized once and never grown, so the references held by Views stay valid.
    std::vector<std::vector<float>> tensors(static_cast<size_t>(g.tensorCount));
    tensors[static_cast<size_t>(g.inputTensor)] = rgb;
    for (int i = 0; i < g.opCount; ++i) {
        const GraphOp& op = g.ops[i];
        const GraphTensor& out = g.tensors[op.output];
        std::vector<float> result(static_cast<size_t>(out.height) * out.width * out.channels, 0.0f);
        const View a{g.tensors[op.inputs[0]], tensors[static_cast<size_t>(op.inputs[0])]};
        switch (op.kind) {
            case GraphOpKind::Convolution:
            case GraphOpKind::Depthwise: Convolution(g, op, a, out, result); break;
            case GraphOpKind::TransposedConvolution: Transposed(g, op, a, out, result); break;
            case GraphOpKind::ResizeBilinear: Resize(op, a, out, result); break;
            case GraphOpKind::GlobalAveragePool:
                for (int c = 0; c < out.channels; ++c) {
                    // Summed in double so that rounding does not build up over a large map.
                    double sum = 0.0;
                    for (int y = 0; y < a.shape.height; ++y)
                        for (int x = 0; x < a.shape.width; ++x)
                            sum += a.At(y, x, c);
                    result[static_cast<size_t>(c)] =
                        Activate(static_cast<float>(sum / (a.shape.height * a.shape.width)), op.activation);
                }
                break;
            case GraphOpKind::Add:
            case GraphOpKind::Mul: {
                const View b{g.tensors[op.inputs[1]], tensors[static_cast<size_t>(op.inputs[1])]};
                // A 1 x 1 second input is spread over the whole picture, one value per channel.
                // The first input is not spread, so it must have the output's size.
                const bool gate = b.shape.height == 1 && b.shape.width == 1;
                for (int y = 0; y < out.height; ++y)
                    for (int x = 0; x < out.width; ++x)
                        for (int c = 0; c < out.channels; ++c) {
                            const float second = gate ? b.At(0, 0, c) : b.At(y, x, c);
                            const float v = op.kind == GraphOpKind::Add ? a.At(y, x, c) + second : a.At(y, x, c) * second;
                            result[(static_cast<size_t>(y) * out.width + x) * out.channels + c] = Activate(v, op.activation);
                        }
                break;
            }
            case GraphOpKind::Relu:
            case GraphOpKind::HardSwish:
            case GraphOpKind::Logistic: {
                // Here the operator kind itself names the function; op.activation is not applied.
                const GraphActivation act = op.kind == GraphOpKind::Relu        ? GraphActivation::Relu
                                            : op.kind == GraphOpKind::HardSwish ? GraphActivation::HardSwish
                                                                                : GraphActivation::Logistic;
                for (size_t k = 0; k < result.size(); ++k)
                    result[k] = Activate(a.values[k], act);
                break;
            }
        }
        tensors[static_cast<size_t>(op.output)] = std::move(result);
    }
    return tensors;
}

}  // namespace segtest
