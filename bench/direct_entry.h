// plugMain of the plug-in the test host has loaded, looked up again so that timed frames
// skip the test host's per-call state checks (a real host does not make them).
#pragma once

#include <string>

#include "host/gl_textures.h"
#include "platform/ffgl.h"

namespace qvbench {

class DirectEntry {
public:
    DirectEntry() = default;
    ~DirectEntry();
    DirectEntry(const DirectEntry&) = delete;
    DirectEntry& operator=(const DirectEntry&) = delete;

    // `path` must already be loaded.
    bool Open(const std::string& path);
    // The host's clock for frame `n` at `fps` frames per second, 120 bpm: set time (code 20)
    // and beat info (code 38), as a host sends them before each frame.
    void FeedClock(FFInstanceID id, int n, double fps = 60.0) const;
    // A host frame: host framebuffer bound for drawing and reading, viewport = its size,
    // code 17 with one input texture.
    bool Frame(FFInstanceID id, const qvhost::InputTexture& input, const qvhost::HostFramebuffer& target) const;

private:
    void* handle_ = nullptr;
    FFPlugMainFunc plugMain_ = nullptr;
};

}  // namespace qvbench
