// Host bars elapsed, fractional, from the host's bar phase: a drop of the phase by more than
// half a bar is a wrap; smaller backward steps (a host re-positioning within a bar) are not.
#pragma once

struct BarClock {
    float barCount = 0.0f;
    float lastBarPhase = 0.0f;

    // Returns beatClock = bars counted + phase.
    float Advance(float phase) {
        if (phase < lastBarPhase - 0.5f)
            barCount += 1.0f;
        lastBarPhase = phase;
        return barCount + phase;
    }
};
