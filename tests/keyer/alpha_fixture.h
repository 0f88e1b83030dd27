// Quor Alpha linked into the test program and driven through its own plugMain by the test host,
// which checks the host's GL state after every call; its view masks can come from a synthetic
// scene instead of the network.
#pragma once

#include <memory>

#include "keyer/alpha_plugin.h"
#include "tests/gl/gl_fixture.h"
#include "tests/keyer/synthetic_people.h"

extern "C" {
FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
void FF_CALL SetLogCallback(FFLogCallback callback);
}

namespace qvtest {

class AlphaTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        std::string error;
        ASSERT_TRUE(host_.Attach(plugMain, SetLogCallback, &error)) << error;
    }
    void TearDown() override {
        EXPECT_TRUE(host_.Violations().empty()) << host_.ViolationReport();
        GLTest::TearDown();
    }

    std::unique_ptr<qvhost::PluginInstance> Instantiate(int width, int height) {
        std::string error;
        auto instance = host_.Instantiate(width, height, &error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }
    // An instance whose masks come from `scene`.
    std::unique_ptr<qvhost::PluginInstance> InstantiateWith(SyntheticScene* scene, int width, int height) {
        auto instance = Instantiate(width, height);
        if (instance) {
            scene->aspect = static_cast<float>(width) / static_cast<float>(height);
            Plugin(*instance)->ReplaceMaskSource(std::make_unique<SyntheticPeople>(scene));
        }
        return instance;
    }
    static QuorAlphaPlugin* Plugin(const qvhost::PluginInstance& instance) {
        return dynamic_cast<QuorAlphaPlugin*>(static_cast<CFFGLPlugin*>(instance.Id()));
    }

    qvhost::PluginHost host_;
};

// A flat opaque picture of one grey (straight alpha `alpha`).
inline qvhost::Image FlatPicture(int width, int height, uint8_t grey, uint8_t alpha = 255) {
    qvhost::Image image(width, height, qvhost::Alpha::Straight, qvhost::Origin::BottomLeft);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.At(x, y);
            p[0] = grey;
            p[1] = grey;
            p[2] = grey;
            p[3] = alpha;
        }
    return image;
}

// RGBA floats of pixel (x, y), bottom row first.
inline const float* PixelAt(const std::vector<float>& pixels, int width, int x, int y) {
    return &pixels[(static_cast<size_t>(y) * width + x) * 4];
}

}  // namespace qvtest
