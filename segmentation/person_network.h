// The person segmentation network (MediaPipe Selfie Segmentation) as OpenGL 4.1 core fragment
// passes: a square or landscape crop of a picture in, the probability that each pixel of the crop
// shows a person out. The graph, shapes and weights are constants generated at build time from
// the model files in third_party/; InitGL builds every program and texture, so Run allocates
// nothing and reads nothing back.
#pragma once

#include <memory>
#include <vector>

#include "platform/gl.h"
#include "segmentation/network_graph.h"

namespace segmentation {

enum class NetworkModel {
    Square,     // 256 x 256 input (selfie_segmentation.tflite)
    Landscape,  // 256 wide x 144 high input (selfie_segmentation_landscape.tflite)
};

// The picture the crop is taken from: a GL_TEXTURE_2D holding premultiplied RGBA whose visible
// part is [0, maxU] x [0, maxV] of the texture (a host texture may be allocated larger).
struct NetworkSource {
    GLuint texture = 0;
    float maxU = 1.0f;
    float maxV = 1.0f;
};

// The region the network looks at, in uv of the visible picture (origin bottom left). It may
// reach outside [0, 1]: the network sees black there. The region is stretched over the model's
// input, so a caller keeps its aspect equal to the model's to see people undistorted.
struct NetworkCrop {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

// The activations' texture format: RGBA32F (the default) or RGBA16F. Measured on llvmpipe, both
// take the same time; float activations give the float reference's mask to 2e-5, half-float
// ones differ from it by up to 0.2 at a few edge pixels (IoU 0.9997). A GPU whose memory is the
// bottleneck may prefer half floats.
enum class ActivationPrecision { Half, Float };

class PersonNetwork {
public:
    explicit PersonNetwork(NetworkModel model);  // float activations
    PersonNetwork(NetworkModel model, ActivationPrecision precision);
    ~PersonNetwork();
    PersonNetwork(const PersonNetwork&) = delete;
    PersonNetwork& operator=(const PersonNetwork&) = delete;

    NetworkModel Model() const;
    int InputWidth() const;   // 256
    int InputHeight() const;  // 256 or 144

    // Compiles the pass programs, uploads the weights and allocates the activations in the
    // current context. False (and nothing left allocated) when a resource fails.
    bool InitGL();
    void DeInitGL();
    bool Ready() const;

    // Runs the network on `crop` of `source` and writes the person probability, in [0, 1],
    // into the red channel of `outputMask`: a GL_TEXTURE_2D of InputWidth() x InputHeight() with
    // a colour-renderable format (GL_R16F or GL_RGBA16F). Texel (x, y) of the output covers the
    // same part of the crop as texel (x, y) of the network's input, row 0 at the bottom, like
    // every texture of ours. Restores the caller's framebuffers, viewport, program and textures.
    bool Run(const NetworkSource& source, const NetworkCrop& crop, GLuint outputMask);

    // One run with glFinish after every pass, for the benchmark: the wall-clock time the passes
    // of each kind took (the finishes make the whole slower than Run). False where Run is.
    struct KindTime {
        const char* kind;
        double seconds;
        int passes;
    };
    bool RunTimedByKind(const NetworkSource& source, const NetworkCrop& crop, GLuint outputMask,
                        std::vector<KindTime>* times);

    // The graph the passes run (generated from the model file).
    const NetworkGraph& Graph() const;
    // Number of fragment passes a run draws.
    int PassCount() const;

    // For tests, before InitGL: every tensor keeps a texture of its own, so that ReadTensor can
    // read any of them after a run.
    void KeepEveryTensorForTests();
    // For tests, before InitGL: the GL resource after the first `count` fails, as a driver's
    // would.
    void FailResourceAfterForTests(int count);
    // For tests, after a run: the output tensor of graph operator `graphOp` (H x W x C floats,
    // row 0 at the top), read back. False where no pass writes it whole (an activation merged into
    // the pass before it; the graph's output, which is the mask) or tensors are not kept.
    bool ReadTensorForTests(int graphOp, std::vector<float>* values) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace segmentation
