// One host output as a render thread drives it: its own GL context, its own plug-in host
// (dlopen of the shared plug-in, code 34 ... code 2), and rounds of make an instance, set the
// controls of the round, render frames of a moving disc (changing controls half way),
// query every parameter's display text, destroy the instance. The read-back frames are kept
// so that runs of the same sequence can be compared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/egl_context.h"

namespace qvthreads {

struct SequenceOptions {
    std::string pluginPath;
    int sequence = 0;  // picks the controls of each round; two sequences differ in every round
    int rounds = 6;
    int frames = 40;   // per round
    int width = 64, height = 36;
};

struct SequenceResult {
    std::string error;  // setup or GL failure; empty when the sequence ran
    std::vector<std::vector<uint8_t>> frames;  // RGBA8, bottom row first, in render order
    int failedFrames = 0;
    int displayQueries = 0;
    int displayMismatches = 0;  // display text that is not the "%f" text of the parameter's value
    std::string firstMismatch;
    std::vector<std::string> violations;  // host context-state contract
};

// Runs the sequence on the calling thread, which makes `context` of `gl` current for the run
// and releases it afterwards.
SequenceResult RunSequence(qvhost::HeadlessGL& gl, qvhost::HeadlessGL::ContextId context,
                           const SequenceOptions& options);

// The largest difference of one 8-bit channel between two runs' frames; -1 when the runs have
// different frame counts or sizes.
int LargestDifference(const SequenceResult& a, const SequenceResult& b);

}  // namespace qvthreads
