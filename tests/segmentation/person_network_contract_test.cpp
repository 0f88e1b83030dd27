// The person network as a guest in someone else's GL context: a run puts back the caller's
// framebuffers, viewport, program, textures and the rest of the host state; a GL resource that
// fails at any point of InitGL leaves no GL object behind and the network not ready; bad
// arguments are refused without touching the mask or leaving a GL error; a run allocates
// nothing; several networks in one context, and one initialised again, agree.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gl/pass_runner.h"
#include "gl/render_target.h"
#include "segmentation/person_network.h"
#include "tests/gl/gl_fixture.h"

namespace {

using segmentation::NetworkCrop;
using segmentation::NetworkModel;
using segmentation::NetworkSource;
using segmentation::PersonNetwork;

// A small grey picture: what the network makes of it does not matter here.
qvhost::InputTexture GreyPicture() {
    qvhost::Image picture(64, 48, qvhost::Alpha::Straight, qvhost::Origin::TopLeft);
    for (size_t i = 0; i < picture.rgba.size(); ++i)
        picture.rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : 90 + i % 7);
    return qvhost::InputTexture::Create(picture);
}

class PersonNetworkContract : public qvtest::GLTest, public ::testing::WithParamInterface<NetworkModel> {};

TEST_P(PersonNetworkContract, RunRestoresTheHostState) {
    PersonNetwork network(GetParam());
    ASSERT_TRUE(network.InitGL());
    ExpectHostState("InitGL");
    qvhost::InputTexture source = GreyPicture();
    RenderTarget mask;
    ASSERT_TRUE(mask.Create(network.InputWidth(), network.InputHeight(), GL_RGBA16F));
    qvhost::HostFramebuffer host = qvhost::HostFramebuffer::Create(40, 30);
    ASSERT_TRUE(host.Valid());
    qvtesthost::HostBindings bindings;
    bindings.drawFramebuffer = bindings.readFramebuffer = static_cast<int>(host.Framebuffer());
    bindings.viewport[0] = 3;
    bindings.viewport[1] = 5;
    bindings.viewport[2] = 31;
    bindings.viewport[3] = 17;
    qvtesthost::RestoreDefaultState(bindings);

    const int before = qvtest::LiveGLObjects();
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(network.Run({source.Name(), 1.0f, 1.0f}, {0.1f, 0.0f, 0.9f, 1.0f}, mask.texture));
        ExpectHostState("run " + std::to_string(frame), bindings);
    }
    EXPECT_EQ(qvtest::LiveGLObjects(), before) << "a run made or deleted GL objects";
    qvtesthost::RestoreDefaultState({});
    mask.Release();
    source.Destroy();
    host.Destroy();
    network.DeInitGL();
}

// What a mask reads back as, bottom row first.
std::vector<float> MaskTexels(const RenderTarget& mask) {
    std::vector<float> texels(static_cast<size_t>(mask.width) * mask.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, mask.framebuffer);
    glReadPixels(0, 0, mask.width, mask.height, GL_RGBA, GL_FLOAT, texels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return texels;
}

// Two networks of the same model in one context (they share programs, not textures), and one
// initialised a second time after DeInitGL, give the same mask as one network alone.
TEST_P(PersonNetworkContract, SeveralNetworksAndReinitialisationAgree) {
    qvhost::InputTexture source = GreyPicture();
    PersonNetwork first(GetParam()), second(GetParam());
    ASSERT_TRUE(first.InitGL());
    RenderTarget masks[3];
    for (RenderTarget& mask : masks)
        ASSERT_TRUE(mask.Create(first.InputWidth(), first.InputHeight(), GL_RGBA32F));
    const NetworkCrop crop{-0.1f, 0.2f, 0.7f, 1.1f};
    ASSERT_TRUE(first.Run({source.Name(), 1.0f, 1.0f}, crop, masks[0].texture));
    ASSERT_TRUE(second.InitGL());
    ASSERT_TRUE(second.Run({source.Name(), 1.0f, 1.0f}, crop, masks[1].texture));
    first.DeInitGL();
    ASSERT_TRUE(first.InitGL());
    ASSERT_TRUE(first.Run({source.Name(), 1.0f, 1.0f}, crop, masks[2].texture));
    ExpectHostState("two networks, one initialised twice");
    const std::vector<float> alone = MaskTexels(masks[0]);
    EXPECT_EQ(MaskTexels(masks[1]), alone) << "a second network";
    EXPECT_EQ(MaskTexels(masks[2]), alone) << "the network initialised again";
    for (RenderTarget& mask : masks)
        mask.Release();
    source.Destroy();
    first.DeInitGL();
    second.DeInitGL();
}

// Each resource of InitGL in turn (the first, the second, the fourth, ... until InitGL gets
// through) fails as a driver's would.
TEST_P(PersonNetworkContract, FailedInitLeavesNothing) {
    const int before = qvtest::LiveGLObjects();
    bool succeeded = false;
    int attempts = 0;
    for (int count = 0; !succeeded && count < 1 << 12; count = count == 0 ? 1 : count * 2) {
        PersonNetwork network(GetParam());
        network.FailResourceAfterForTests(count);
        succeeded = network.InitGL();
        ExpectHostState("InitGL failing after " + std::to_string(count) + " resources");
        if (!succeeded) {
            EXPECT_FALSE(network.Ready());
            EXPECT_EQ(qvtest::LiveGLObjects(), before) << "after " << count << " resources";
            qvhost::InputTexture source = GreyPicture();
            EXPECT_FALSE(network.Run({source.Name(), 1.0f, 1.0f}, {}, source.Name()));
            ++attempts;
        }
        network.DeInitGL();
        EXPECT_EQ(qvtest::LiveGLObjects(), before) << "after DeInitGL, " << count << " resources";
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GE(attempts, 5);
}

INSTANTIATE_TEST_SUITE_P(Models, PersonNetworkContract, ::testing::Values(NetworkModel::Square, NetworkModel::Landscape),
                         [](const ::testing::TestParamInfo<NetworkModel>& model) {
                             return std::string(model.param == NetworkModel::Square ? "Square" : "Landscape");
                         });

struct BadRun {
    const char* what;
    NetworkSource source;  // texture 1: the picture; 0 and others as they are
    NetworkCrop crop;
    int mask;  // 1: the mask; 0 and others as they are
};

void PrintTo(const BadRun& c, std::ostream* os) { *os << c.what; }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PersonNetworkRefuses : public qvtest::GLTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(PersonNetworkRefuses, BadArguments) {
    const BadRun& c = GetParam();
    PersonNetwork network(NetworkModel::Landscape);
    ASSERT_TRUE(network.InitGL());
    qvhost::InputTexture picture = GreyPicture();
    RenderTarget mask;
    ASSERT_TRUE(mask.Create(network.InputWidth(), network.InputHeight(), GL_RGBA16F));
    ClearTarget(mask, Viewport{}, {0.25f, 0.25f, 0.25f, 0.25f});
    NetworkSource source = c.source;
    if (source.texture == 1)
        source.texture = picture.Name();
    const GLuint maskName = c.mask == 1 ? mask.texture : static_cast<GLuint>(c.mask);

    EXPECT_FALSE(network.Run(source, c.crop, maskName)) << c.what;
    ExpectHostState(c.what);
    // The mask is untouched.
    std::vector<float> texel(4);
    glBindFramebuffer(GL_FRAMEBUFFER, mask.framebuffer);
    glReadPixels(7, 7, 1, 1, GL_RGBA, GL_FLOAT, texel.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_FLOAT_EQ(texel[0], 0.25f) << c.what;
    mask.Release();
    picture.Destroy();
    network.DeInitGL();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PersonNetworkRefuses,
    ::testing::Values(BadRun{"no source", {0, 1.0f, 1.0f}, {}, 1},
                      BadRun{"a source that is no texture", {987654, 1.0f, 1.0f}, {}, 1},
                      BadRun{"no mask", {1, 1.0f, 1.0f}, {}, 0},
                      BadRun{"a mask that is no texture", {1, 1.0f, 1.0f}, {}, 987654},
                      BadRun{"maxU zero", {1, 0.0f, 1.0f}, {}, 1},
                      BadRun{"maxV beyond the texture", {1, 1.0f, 1.5f}, {}, 1},
                      BadRun{"maxU not a number", {1, kNaN, 1.0f}, {}, 1},
                      BadRun{"a crop edge not a number", {1, 1.0f, 1.0f}, {kNaN, 0.0f, 1.0f, 1.0f}, 1},
                      BadRun{"an infinite crop", {1, 1.0f, 1.0f}, {0.0f, -kInf, 1.0f, 1.0f}, 1},
                      BadRun{"a crop of no width", {1, 1.0f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}, 1}),
    [](const ::testing::TestParamInfo<BadRun>& run) {
        std::string name;
        for (const char* p = run.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

class PersonNetworkBeforeInit : public qvtest::GLTest {};

TEST_F(PersonNetworkBeforeInit, RunIsRefused) {
    PersonNetwork network(NetworkModel::Square);
    qvhost::InputTexture picture = GreyPicture();
    EXPECT_FALSE(network.Run({picture.Name(), 1.0f, 1.0f}, {}, picture.Name()));
    ExpectHostState("a run before InitGL");
    picture.Destroy();
}

}  // namespace
