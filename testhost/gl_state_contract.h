// The host context-state contract (shared/plugin-interface.md, "What hosts check after
// every call"): a host hands the plug-in its context in the default state and expects it
// back in that state after every call. Usable on its own around any code that touches GL:
//
//     GlStateContract contract;
//     contract.Before();                 // remembers framebuffer bindings and viewport
//     ...call the plug-in or the core library...
//     contract.After("code 17 (process frame)");
//     EXPECT_TRUE(contract.Violations().empty()) << contract.Report();
#pragma once

#include <string>
#include <vector>

namespace qvtesthost {

// The part of the host's state a call must leave exactly as it found it.
struct HostBindings {
    int drawFramebuffer = 0;
    int readFramebuffer = 0;
    int viewport[4] = {0, 0, 0, 0};
};

// Reads the framebuffer bindings and the viewport of the current context.
HostBindings CaptureHostBindings();

// Checks the current context against the contract and returns one human-readable line per
// violation, each starting with `what` (the call that was made). Checked: no program
// current; active texture unit GL_TEXTURE0; no texture bound on any target on any of the
// GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS units; no sampler bound on any unit; no array,
// element-array, uniform, pixel-pack or pixel-unpack buffer bound; no vertex array bound;
// draw/read framebuffer and viewport equal to `expected`; blend, depth test, cull face,
// scissor test and stencil test disabled; blend func ONE/ZERO and equation FUNC_ADD for
// colour and alpha, depth func LESS, cull face BACK, front face CCW; depth mask and every
// colour write mask true; glGetError() == GL_NO_ERROR (every pending error is drained and
// reported). The active texture unit is restored after the scan.
// Does nothing and returns no violation when no GL context is current.
std::vector<std::string> CheckContract(const HostBindings& expected, const std::string& what);

// Puts the current context back into the default state the contract asks for, with the
// given framebuffer bindings and viewport, so that one fault is reported once (at the call
// that made it) and not again after every later call.
void RestoreDefaultState(const HostBindings& bindings);

// Before/After pair that keeps the violations it found. After() checks, records and then
// repairs the state (RestoreDefaultState) when it found anything.
class GlStateContract {
public:
    // Captures the host bindings. Pending GL errors are drained and recorded as a violation
    // "before <what>" by the next After(), so an error is never blamed on the wrong call.
    void Before();
    // Checks against what Before() captured; returns the new violations (also kept).
    std::vector<std::string> After(const std::string& what);

    const std::vector<std::string>& Violations() const { return violations_; }
    void ClearViolations() { violations_.clear(); }
    std::string Report() const;  // all violations, one per line

private:
    HostBindings before_;
    std::vector<unsigned> pendingErrors_;
    bool active_ = false;
    std::vector<std::string> violations_;
};

// "GL_INVALID_ENUM" etc. for a glGetError() code.
std::string GlErrorName(unsigned error);

}  // namespace qvtesthost
