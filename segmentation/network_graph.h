// A segmentation network as data: the activations' shapes, the operators in the order they run
// and their weights, generated at build time from a TFLite model file (cmake/tflite_to_cpp.py).
// Weight tensors (float16 in the file) are float32 here; the operators that only dequantise
// them are gone, as is every constant the operators read (resize sizes, reduction axes).
#pragma once

namespace segmentation {

enum class GraphOpKind {
    Convolution,         // KxK, any stride, weights [out][kh][kw][in], bias [out]
    Depthwise,           // KxK, multiplier 1, weights [kh][kw][channel], bias [channel]
    GlobalAveragePool,   // H x W x C to 1 x 1 x C (AVERAGE_POOL_2D over the whole picture, MEAN)
    Add,                 // a + b, same shape
    Mul,                 // a * b, b of the same shape or 1 x 1 x C (a per-channel gate)
    Relu,
    HardSwish,
    Logistic,
    ResizeBilinear,      // to the output's size, half-pixel centres or aligned corners
    TransposedConvolution,  // KxK transposed, stride S, weights [out][kh][kw][in], bias [out]
};

// The activation an operator applies to its own result (TFLite's fused activation).
enum class GraphActivation { None, Relu, Relu6, HardSwish, Logistic };

struct GraphTensor {
    int height;
    int width;
    int channels;
};

struct GraphOp {
    GraphOpKind kind;
    int modelIndex;    // the operator's index in the model file
    int inputs[2];     // activation tensors read (-1 where none)
    int output;        // the activation tensor written
    int kernelH, kernelW;
    int strideH, strideW;
    int padTop, padLeft;  // rows and columns of zeros before the picture (after: what is left)
    GraphActivation activation;
    int alignCorners;  // ResizeBilinear
    int halfPixel;     // ResizeBilinear
    int weightOffset, weightCount;  // into NetworkGraph::weights (0, 0 where none)
    int biasOffset, biasCount;
};

struct NetworkGraph {
    const char* name;
    const GraphTensor* tensors;
    int tensorCount;
    const GraphOp* ops;
    int opCount;
    const float* weights;
    int weightCount;
    int inputTensor;   // H x W x 3, RGB in [0, 1], row 0 at the top
    int outputTensor;  // H x W x 1, row 0 at the top
};

extern const NetworkGraph kSelfieSegmentationSquare;
extern const NetworkGraph kSelfieSegmentationLandscape;

}  // namespace segmentation
