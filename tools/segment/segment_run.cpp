/*
 * Runs one picture through the person network on a headless GL context and writes masks as 16-bit
 * PGM. SegmentPicture checks the size before creating any context, uploads the picture, runs the
 * network into a float target and reads that back into a top-row-first mask. WritePgm16 is
 * independent of GL and expects its values in that same row order.
 */
#include "tools/segment/segment_run.h"

#define GLEW_NO_GLU
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "gl/render_target.h"
#include "host/egl_context.h"
#include "host/gl_textures.h"

namespace qvsegment {

bool SegmentPicture(const qvhost::Image& picture, segmentation::NetworkModel model, std::vector<float>* mask,
                    std::string* error) {
    segmentation::PersonNetwork network(model);
    const int width = network.InputWidth(), height = network.InputHeight();
    if (picture.width != width || picture.height != height) {
        *error = "the picture is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                 "; this model takes " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    qvhost::HeadlessGL gl;
    // A negative result means there is no context; the message is already in `error`.
    if (gl.CreateAndMakeCurrent(error) < 0)
        return false;
    bool ok = false;
    {
        // The inner block ends the texture and the target while `gl` still holds the context.
        qvhost::InputTexture source = qvhost::InputTexture::Create(picture);
        RenderTarget target;
        if (!source.Valid() || !target.Create(width, height, GL_RGBA32F) || !network.InitGL()) {
            *error = "cannot set up the network on this GL context";
        } else if (!network.Run({source.Name(), 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, target.texture)) {
            *error = "the network's run failed";
        } else {
            std::vector<float> texels(static_cast<size_t>(width) * height * 4);
            glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // One channel of four is kept, the red one. With a height of 144, texture row 0 goes
            // to mask row 143 and row 143 to mask row 0.
            mask->assign(static_cast<size_t>(width) * height, 0.0f);
            for (int y = 0; y < height; ++y)  // the texture's bottom row is the picture's last
                for (int x = 0; x < width; ++x)
                    (*mask)[static_cast<size_t>(height - 1 - y) * width + x] = texels[(static_cast<size_t>(y) * width + x) * 4];
            ok = true;
        }
        // Reached on the failure paths too. `network` was declared before `gl` and so outlives the
        // context, which is why its GL objects are released here by hand.
        network.DeInitGL();
        target.Release();
    }
    return ok;
}

bool WritePgm16(const std::string& path, int width, int height, const std::vector<float>& values, std::string* error) {
    std::vector<unsigned char> bytes;
    bytes.reserve(values.size() * 2);
    for (float v : values) {
        // NaN and both infinities become 0, since rounding them to an integer has no defined
        // result. A value of 0.5 gives 32767.5, rounded to 32768 and stored as bytes 0x80, 0x00.
        const float clamped = std::isfinite(v) ? std::min(std::max(v, 0.0f), 1.0f) : 0.0f;
        const unsigned level = static_cast<unsigned>(std::lround(clamped * 65535.0f));
        bytes.push_back(static_cast<unsigned char>(level >> 8));
        bytes.push_back(static_cast<unsigned char>(level & 0xff));
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fprintf(file, "P5\n%d %d\n65535\n", width, height) > 0 &&
                    std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a failed write. It
    // also flushes the buffer, so a full disk may show up only here.
    if (std::fclose(file) != 0 || !ok) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace qvsegment
