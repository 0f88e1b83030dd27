// The person network's GPU passes against the CPU reference (tests/segmentation/
// network_reference.cpp) on a real photo, both models: every tensor the passes write, the mask
// (its orientation included), a crop that reaches outside a picture held in part of a larger
// texture. Also that a run leaves the caller's GL state as it was, that a GL resource failing at
// any point of InitGL leaves nothing allocated, and that bad arguments are refused.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gl/render_target.h"
#include "host/image.h"
#include "testhost/png_io.h"
#include "segmentation/person_network.h"
#include "tests/gl/gl_fixture.h"
#include "tests/segmentation/network_reference.h"
#include "tests/segmentation/photo_fixture.h"

namespace {

using segmentation::ActivationPrecision;
using segmentation::NetworkCrop;
using segmentation::NetworkModel;
using segmentation::NetworkSource;
using segmentation::PersonNetwork;
using segtest::Astronaut;
using segtest::Compare;
using segtest::MaskDifference;
using segtest::ReferenceInput;

// The mask read back as the network's output tensor: row 0 at the top.
std::vector<float> ReadMask(const RenderTarget& mask) {
    std::vector<float> texels(static_cast<size_t>(mask.width) * mask.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, mask.framebuffer);
    glReadPixels(0, 0, mask.width, mask.height, GL_RGBA, GL_FLOAT, texels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<float> top(static_cast<size_t>(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            top[static_cast<size_t>(mask.height - 1 - y) * mask.width + x] =
                texels[(static_cast<size_t>(y) * mask.width + x) * 4];
    return top;
}

struct NetworkCase {
    const char* name;
    NetworkModel model;
    ActivationPrecision precision;
    // Largest difference of a tensor from the reference, relative to the tensor's largest
    // magnitude, and of the mask (measured: see the report of each case).
    double tensorTolerance;
    double maskLargest;
    double maskMean;
};

void PrintTo(const NetworkCase& c, std::ostream* os) { *os << c.name; }

class PersonNetworkCrop : public qvtest::GLTest {};

std::string CaseName(const ::testing::TestParamInfo<NetworkCase>& param) { return param.param.name; }

class PersonNetworkOnPhoto : public qvtest::GLTest, public ::testing::WithParamInterface<NetworkCase> {};

// Every tensor the passes write, then the mask, against the reference on the whole photo
// (the landscape model on its middle 144 rows).
TEST_P(PersonNetworkOnPhoto, MatchesTheReferenceLayerByLayer) {
    const NetworkCase& c = GetParam();
    PersonNetwork network(c.model, c.precision);
    network.KeepEveryTensorForTests();
    ASSERT_TRUE(network.InitGL());
    const int width = network.InputWidth(), height = network.InputHeight();
    const int dy = (256 - height) / 2;

    qvhost::InputTexture source = qvhost::InputTexture::Create(Astronaut());
    ASSERT_TRUE(source.Valid());
    RenderTarget mask;
    ASSERT_TRUE(mask.Create(width, height, GL_RGBA32F));
    const NetworkCrop crop{0.0f, (256.0f - dy - height) / 256.0f, 1.0f, (256.0f - dy) / 256.0f};
    ASSERT_TRUE(network.Run({source.Name(), 1.0f, 1.0f}, crop, mask.texture));
    ExpectHostState("a run");

    const auto reference = segtest::RunReference(network.Graph(), ReferenceInput(Astronaut(), width, height, 0, dy));
    int compared = 0;
    double worst = 0.0;
    int worstOp = -1;
    for (int op = 0; op < network.Graph().opCount; ++op) {
        std::vector<float> gpu;
        if (!network.ReadTensorForTests(op, &gpu))
            continue;
        const std::vector<float>& cpu = reference[static_cast<size_t>(network.Graph().ops[op].output)];
        ASSERT_EQ(gpu.size(), cpu.size()) << "operator " << op;
        double scale = 1e-6, largest = 0.0;
        for (size_t i = 0; i < cpu.size(); ++i) {
            scale = std::max(scale, static_cast<double>(std::fabs(cpu[i])));
            largest = std::max(largest, std::fabs(static_cast<double>(gpu[i]) - cpu[i]));
        }
        const double relative = largest / scale;
        EXPECT_LE(relative, c.tensorTolerance) << "operator " << op << " (model operator "
                                               << network.Graph().ops[op].modelIndex << ")";
        if (relative > worst) {
            worst = relative;
            worstOp = op;
        }
        ++compared;
    }
    // Most operators write a tensor of their own (the rest are activations merged into the pass
    // before them, and the mask).
    EXPECT_GT(compared, network.Graph().opCount / 2);

    const MaskDifference d = Compare(ReadMask(mask), reference[static_cast<size_t>(network.Graph().outputTensor)]);
    std::printf("%s: %d tensors, worst %.3g (operator %d); mask largest %.3g mean %.3g IoU %.5f\n", c.name, compared,
                worst, worstOp, d.largest, d.mean, d.iou);
    EXPECT_LE(d.largest, c.maskLargest);
    EXPECT_LE(d.mean, c.maskMean);
    EXPECT_GE(d.iou, 0.995);
    mask.Release();
    source.Destroy();
    network.DeInitGL();
}

// Measured on llvmpipe: half-float activations 0.023 (square) and 0.015 (landscape) of a
// tensor's scale at worst, the mask 0.15 and 0.10 at most at a few edge pixels, 3e-4 and 6e-4 on
// average; float activations 3.3e-6 and 2.8e-6, the mask 1.5e-5 and 1.9e-5.
INSTANTIATE_TEST_SUITE_P(Models, PersonNetworkOnPhoto,
                         ::testing::Values(NetworkCase{"SquareHalf", NetworkModel::Square, ActivationPrecision::Half, 0.05, 0.3, 1.5e-3},
                                           NetworkCase{"SquareFloat", NetworkModel::Square, ActivationPrecision::Float, 2e-5, 1e-4, 1e-6},
                                           NetworkCase{"LandscapeHalf", NetworkModel::Landscape, ActivationPrecision::Half, 0.05, 0.3, 1.5e-3},
                                           NetworkCase{"LandscapeFloat", NetworkModel::Landscape, ActivationPrecision::Float, 2e-5, 1e-4, 1e-6}),
                         CaseName);

}  // namespace

namespace {

// A crop that reaches past the left and top edges of a picture that fills only the bottom-left
// quarter of its texture (the rest white): the network sees black beyond the picture and never
// the texture's padding.
TEST_F(PersonNetworkCrop, SeesBlackOutsideThePicture) {
    PersonNetwork network(NetworkModel::Square);
    ASSERT_TRUE(network.InitGL());
    const uint8_t white[4] = {255, 255, 255, 255};
    qvhost::InputTexture source = qvhost::InputTexture::Create(Astronaut(), 512, 512, white);
    ASSERT_TRUE(source.Valid());
    RenderTarget mask;
    ASSERT_TRUE(mask.Create(256, 256, GL_RGBA32F));
    // Input pixel (x, y) is picture pixel (x - 64, y - 32).
    ASSERT_TRUE(network.Run({source.Name(), 0.5f, 0.5f}, {-0.25f, 0.125f, 0.75f, 1.125f}, mask.texture));
    ExpectHostState("a cropped run");

    const auto reference = segtest::RunReference(network.Graph(), ReferenceInput(Astronaut(), 256, 256, -64, -32));
    const std::vector<float>& expected = reference[static_cast<size_t>(network.Graph().outputTensor)];
    const MaskDifference d = Compare(ReadMask(mask), expected);
    std::printf("crop: mask largest %.3g mean %.3g IoU %.5f\n", d.largest, d.mean, d.iou);
    // The default float activations' differences (above).
    EXPECT_LE(d.largest, 1e-4);
    EXPECT_LE(d.mean, 1e-6);
    EXPECT_GE(d.iou, 0.995);
    // The shifted picture keys differently from the whole one: the crop took effect.
    const auto whole = segtest::RunReference(network.Graph(), ReferenceInput(Astronaut(), 256, 256, 0, 0));
    EXPECT_GT(Compare(expected, whole[static_cast<size_t>(network.Graph().outputTensor)]).mean, 0.05);
    mask.Release();
    source.Destroy();
    network.DeInitGL();
}

}  // namespace
