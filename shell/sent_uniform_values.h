// The values last sent to the plain uniforms of one linked program, by location. A program's
// uniform values are state of the program itself, shared by every instance that draws with it
// (the program cache hands one program to all of them), so this record lives with the program's
// cache entry, never with an instance: whoever sent a value, the next sender sees it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gl.h"

class SentUniformValues {
public:
    // True when the uniform at `location` may not hold (x, y) yet; the value is then recorded as
    // sent, so the caller must send it. Locations beyond kTracked are never recorded (always sent).
    bool NeedsSending(GLint location, uint32_t x, uint32_t y) {
        if (location < 0)
            return false;
        if (location >= kTracked)
            return true;
        const size_t at = static_cast<size_t>(location);
        if (at >= held_.size())
            held_.resize(at + 1);
        Held& held = held_[at];
        if (held.known && held.value[0] == x && held.value[1] == y)
            return false;
        held = Held{{x, y}, true};
        return true;
    }
    void Forget() { held_.clear(); }

private:
    static constexpr GLint kTracked = 4096;
    struct Held {
        std::array<uint32_t, 2> value{};
        bool known = false;
    };
    std::vector<Held> held_;
};
