// The graphs generated from the model files at build time hold what the files hold (operator
// counts, shapes and parameter count as read from the files independently of our reader), and
// the CPU reference running them finds the astronaut where she is: the generated weights are the
// model's, not merely consistent between our two runtimes.
#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <string>

#include "segmentation/network_graph.h"
#include "tests/segmentation/network_reference.h"
#include "tests/segmentation/photo_fixture.h"

namespace {

using segmentation::GraphOpKind;
using segmentation::NetworkGraph;

struct GraphCase {
    const char* name;
    const NetworkGraph* graph;
    int height;  // of the input
    int firstStrideRows;  // output rows of the first, stride-2 convolution
};

void PrintTo(const GraphCase& c, std::ostream* os) { *os << c.name; }

class GeneratedGraph : public ::testing::TestWithParam<GraphCase> {};

TEST_P(GeneratedGraph, HoldsTheModelFilesOperators) {
    const NetworkGraph& g = *GetParam().graph;
    // 246 operators in each file, 110 of them DEQUANTIZE (resolved by the reader).
    EXPECT_EQ(g.opCount, 246 - 110);
    std::map<GraphOpKind, int> kinds;
    long parameters = 0;
    for (int i = 0; i < g.opCount; ++i) {
        ++kinds[g.ops[i].kind];
        parameters += g.ops[i].weightCount + g.ops[i].biasCount;
        EXPECT_GE(g.ops[i].modelIndex, i) << "operator " << i;
    }
    EXPECT_EQ(parameters, 106401);
    EXPECT_EQ(parameters, g.weightCount);
    EXPECT_EQ(kinds[GraphOpKind::Convolution], 43);
    EXPECT_EQ(kinds[GraphOpKind::Depthwise], 11);
    EXPECT_EQ(kinds[GraphOpKind::GlobalAveragePool], 10);
    EXPECT_EQ(kinds[GraphOpKind::ResizeBilinear], 3);
    EXPECT_EQ(kinds[GraphOpKind::TransposedConvolution], 1);
    EXPECT_EQ(kinds[GraphOpKind::Add] + kinds[GraphOpKind::Mul] + kinds[GraphOpKind::Relu] +
                  kinds[GraphOpKind::HardSwish] + kinds[GraphOpKind::Logistic],
              136 - 43 - 11 - 10 - 3 - 1);

    const auto& input = g.tensors[g.inputTensor];
    const auto& output = g.tensors[g.outputTensor];
    EXPECT_EQ(input.width, 256);
    EXPECT_EQ(input.height, GetParam().height);
    EXPECT_EQ(input.channels, 3);
    EXPECT_EQ(output.width, 256);
    EXPECT_EQ(output.height, GetParam().height);
    EXPECT_EQ(output.channels, 1);
    // The first convolution: 3 x 3, stride 2, "SAME": no row of zeros above (they go below).
    const auto& first = g.ops[0];
    EXPECT_EQ(first.kind, GraphOpKind::Convolution);
    EXPECT_EQ(first.kernelH, 3);
    EXPECT_EQ(first.strideH, 2);
    EXPECT_EQ(first.padTop, 0);
    EXPECT_EQ(first.padLeft, 0);
    EXPECT_EQ(g.tensors[first.output].height, GetParam().firstStrideRows);
    // The last operators: the transposed convolution, 16 channels to 1, then the sigmoid.
    const auto& transposed = g.ops[g.opCount - 2];
    EXPECT_EQ(transposed.kind, GraphOpKind::TransposedConvolution);
    EXPECT_EQ(g.tensors[transposed.inputs[0]].channels, 16);
    EXPECT_EQ(transposed.weightCount, 2 * 2 * 16);
    EXPECT_EQ(g.ops[g.opCount - 1].kind, GraphOpKind::Logistic);
}

// Where the photo shows her (head, chest) the reference is sure; where it shows the dark
// background, sure of the opposite; about half of the picture is her.
TEST_P(GeneratedGraph, ReferenceFindsTheAstronaut) {
    const NetworkGraph& g = *GetParam().graph;
    const int height = GetParam().height, dy = (256 - height) / 2;
    const auto tensors = segtest::RunReference(g, segtest::ReferenceInput(segtest::Astronaut(), 256, height, 0, dy));
    const std::vector<float>& mask = tensors[static_cast<size_t>(g.outputTensor)];
    auto at = [&](int x, int photoRow) { return mask[static_cast<size_t>(photoRow - dy) * 256 + x]; };
    EXPECT_GT(at(115, 60), 0.9f) << "head";
    EXPECT_GT(at(128, 150), 0.9f) << "chest";
    EXPECT_LT(at(235, 70), 0.1f) << "background, right";
    EXPECT_LT(at(40, 70), 0.1f) << "background, left";
    double keyed = 0;
    for (float p : mask)
        keyed += p > 0.5f;
    keyed /= static_cast<double>(mask.size());
    EXPECT_GT(keyed, 0.35);
    EXPECT_LT(keyed, 0.75);
}

INSTANTIATE_TEST_SUITE_P(Models, GeneratedGraph,
                         ::testing::Values(GraphCase{"Square", &segmentation::kSelfieSegmentationSquare, 256, 128},
                                           GraphCase{"Landscape", &segmentation::kSelfieSegmentationLandscape, 144, 72}),
                         [](const ::testing::TestParamInfo<GraphCase>& param) { return std::string(param.param.name); });

}  // namespace
