// How a NetworkGraph runs as fragment passes: which passes, in which order, the defines of
// each, the textures they read and write, and the weights packed into one float texture. Plain
// data worked out on the CPU; the GL objects are the network's (person_network.cpp).
#pragma once

#include <string>
#include <vector>

#include "segmentation/network_graph.h"

namespace segmentation {

enum class PassKind { Input, Convolution, Depthwise, PoolRows, PoolMean, Elementwise, Resize, Transposed };
constexpr int kPassKindCount = 8;
const char* PassKindName(PassKind kind);

// A texture of the plan: an activation atlas (W * slices) x H, or the row sums of a pool.
struct PlanTexture {
    int width = 0;
    int height = 0;
    bool wide = false;  // always 32-bit float (the row sums of a pool)
};

// What a pass reads: its input, a second term (element by element), a gate on its input and a
// residual added to its result (convolutions).
constexpr int kPassInputs = 4;

struct PlanPass {
    PassKind kind = PassKind::Input;
    std::string defines;  // "#define ...\n" lines
    int inputs[kPassInputs] = {-1, -1, -1, -1};  // plan textures read
    int output = -1;           // plan texture written (-1: the caller's mask)
    int weightRow = 0;
    int graphOp = -1;          // the operator whose tensor this pass finishes (-1: none, or the input)
};

struct NetworkPlan {
    std::vector<PlanTexture> textures;
    std::vector<PlanPass> passes;
    // The plan texture holding each graph tensor after the run, -1 where the passes never
    // write it whole (an activation merged into the pass before it, a resize moved after the
    // convolution that followed it). Valid only when every tensor keeps its own texture.
    std::vector<int> tensorTexture;
    // The weight texture: RGBA texels, weightWidth x weightRows.
    std::vector<float> weightTexels;
    int weightWidth = 0;
    int weightRows = 0;
};

// Slices of four channels a tensor takes.
inline int Slices(int channels) { return (channels + 3) / 4; }

// Every tensor in a texture of its own when `keepEveryTensor` (a test reads any of them);
// otherwise textures are shared between tensors whose lives do not overlap. False (with a
// reason) for a graph the passes cannot run.
bool PlanNetwork(const NetworkGraph& graph, bool keepEveryTensor, NetworkPlan* plan, std::string* error);

}  // namespace segmentation
