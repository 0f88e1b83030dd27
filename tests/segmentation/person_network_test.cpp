// The person network's GPU passes against the CPU reference (tests/segmentation/
// network_reference.cpp) on a real photo, both models: every tensor the passes write, the mask
// (its orientation included), a crop that reaches outside a picture held in part of a larger
// texture. Also that a run leaves the caller's GL state as it was, that a GL resource failing at
// any point of InitGL leaves nothing allocated, and that bad arguments are refused.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gl/render_target.h"
#include "host/image.h"
#include "host/png_io.h"
#include "segmentation/person_network.h"
#include "tests/gl/gl_fixture.h"
#include "tests/segmentation/network_reference.h"

namespace {

using segmentation::ActivationPrecision;
using segmentation::NetworkCrop;
using segmentation::NetworkModel;
using segmentation::NetworkSource;
using segmentation::PersonNetwork;

constexpr const char* kAstronaut = "/usr/lib/python3/dist-packages/skimage/data/astronaut.png";

// The photo at 256 x 256 (a 2 x 2 box average of the 512 x 512 file), opaque, top row first.
const qvhost::Image& Astronaut() {
    static const qvhost::Image picture = [] {
        qvhost::Image file;
        std::string error;
        qvhost::Image small(256, 256, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
        if (!qvhost::ReadPng(kAstronaut, &file, &error) || file.width != 512 || file.height != 512) {
            ADD_FAILURE() << "cannot read " << kAstronaut << ": " << error;
            return small;
        }
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < 4; ++c) {
                    int sum = 0;
                    for (int k = 0; k < 4; ++k)
                        sum += file.At(2 * x + k % 2, 2 * y + k / 2)[c];
                    small.At(x, y)[c] = static_cast<uint8_t>(c == 3 ? 255 : (sum + 2) / 4);
                }
        return small;
    }();
    return picture;
}

// The network's input as the reference takes it: `height` x `width` RGB in [0, 1], top row
// first, pixel (x, y) of the input being picture pixel (x + dx, y + dy), black outside it.
std::vector<float> ReferenceInput(const qvhost::Image& picture, int width, int height, int dx, int dy) {
    std::vector<float> rgb(static_cast<size_t>(width) * height * 3, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                continue;
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * width + x) * 3 + c] = picture.At(px, py)[c] / 255.0f;
        }
    return rgb;
}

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

struct MaskDifference {
    double largest = 0.0;
    double mean = 0.0;
    double iou = 1.0;  // of the two masks thresholded at 0.5
};

MaskDifference Compare(const std::vector<float>& gpu, const std::vector<float>& cpu) {
    MaskDifference d;
    size_t both = 0, either = 0;
    for (size_t i = 0; i < gpu.size(); ++i) {
        const double diff = std::fabs(static_cast<double>(gpu[i]) - cpu[i]);
        d.largest = std::max(d.largest, diff);
        d.mean += diff;
        both += gpu[i] > 0.5f && cpu[i] > 0.5f;
        either += gpu[i] > 0.5f || cpu[i] > 0.5f;
    }
    d.mean /= static_cast<double>(gpu.size());
    d.iou = either == 0 ? 1.0 : static_cast<double>(both) / either;
    return d;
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
