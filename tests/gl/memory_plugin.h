// The memory test plug-ins (tests/plugin) loaded through the test host, with their extra
// exports, and frames of solid colours whose first pixel carries what the effect shows.
#pragma once

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "tests/gl/gl_fixture.h"
#include "tests/plugin/memory_effect_hooks.h"

namespace qvtest {

enum class MemoryPlugin { WithDelay, WithoutDelay };

inline const char* MemoryPluginPath(MemoryPlugin plugin) {
    return plugin == MemoryPlugin::WithDelay ? QV_MEMORY_PLUGIN_PATH : QV_MEMORY_ND_PLUGIN_PATH;
}

// Solid input colour number k: opaque and different for k = 0 .. 9.
inline std::array<uint8_t, 4> SolidColour(int k) {
    return {static_cast<uint8_t>(30 + 21 * k), static_cast<uint8_t>(220 - 17 * k), static_cast<uint8_t>(60 + 9 * k), 255};
}

inline float FloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline uint32_t BitsOfFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class MemoryPluginTest : public GLTest {
protected:
    void TearDown() override {
        if (host_.Loaded()) {
            if (overrideClock_)
                overrideClock_(nullptr);
            EXPECT_TRUE(host_.Violations().empty()) << host_.ViolationReport();
        }
        target_.Destroy();
        GLTest::TearDown();
    }

    // Loads the plug-in; effects made from now on use `config`.
    void Load(MemoryPlugin plugin, const QvMemoryEffectConfig& config = {}) {
        std::string error;
        ASSERT_TRUE(host_.Load(MemoryPluginPath(plugin), &error)) << error;
        void* library = dlopen(MemoryPluginPath(plugin), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        configure_ = reinterpret_cast<QvConfigureFunc>(dlsym(library, kQvConfigureSymbol));
        overrideClock_ = reinterpret_cast<QvOverrideClockFunc>(dlsym(library, kQvOverrideClockSymbol));
        dlclose(library);  // the host still holds it
        ASSERT_NE(configure_, nullptr);
        ASSERT_NE(overrideClock_, nullptr);
        configure_(&config);
    }

    std::unique_ptr<qvhost::PluginInstance> Instantiate(int width, int height) {
        std::string error;
        auto instance = host_.Instantiate(width, height, &error);
        EXPECT_NE(instance, nullptr) << error;
        return instance;
    }

    // One host frame at `time` with a solid input of colour k (picture width x height inside
    // a texture of the hardware size, 0 = the same) drawn into a host framebuffer of the
    // picture's size; returns the first pixel.
    std::array<uint8_t, 4> Frame(qvhost::PluginInstance& instance, double time, int colour, Show show, int width,
                                 int height, int hardwareWidth = 0, int hardwareHeight = 0) {
        EXPECT_TRUE(instance.SetParameter("Show", static_cast<float>(show)));
        EXPECT_TRUE(instance.SetTime(time));
        qvhost::Image picture(width, height, qvhost::Alpha::Premultiplied, qvhost::Origin::BottomLeft);
        const auto rgba = SolidColour(colour);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                std::memcpy(picture.At(x, y), rgba.data(), 4);
        auto input = qvhost::InputTexture::Create(picture, hardwareWidth, hardwareHeight);
        if (!target_.Valid() || target_.Width() != width || target_.Height() != height)
            target_ = qvhost::HostFramebuffer::Create(width, height);
        EXPECT_TRUE(instance.ProcessFrame(input, target_));
        const std::vector<uint8_t> pixel = qvhost::ReadPixelsRGBA8(0, 0, 1, 1);
        std::array<uint8_t, 4> result{};
        if (pixel.size() == 4)
            std::memcpy(result.data(), pixel.data(), 4);
        return result;
    }

    // The first pixel as the 32-bit value the effect wrote into it.
    static uint32_t Value(const std::array<uint8_t, 4>& p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }

    qvhost::PluginHost host_;
    QvConfigureFunc configure_ = nullptr;
    QvOverrideClockFunc overrideClock_ = nullptr;
    qvhost::HostFramebuffer target_;
};

}  // namespace qvtest
