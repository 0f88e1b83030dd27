// The segmentation network on the CPU in plain float, from the same generated graph the GPU
// passes run: the reference the passes are checked against, operator by operator.
#pragma once

#include <vector>

#include "segmentation/network_graph.h"

namespace segtest {

// Every tensor of the graph (H x W x C floats, row 0 at the top) after a run on `rgb`, the
// input tensor's H x W x 3 values in [0, 1], top row first.
std::vector<std::vector<float>> RunReference(const segmentation::NetworkGraph& graph, const std::vector<float>& rgb);

}  // namespace segtest
