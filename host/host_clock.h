// What a host tells the plug-in before a frame: the time in seconds and the bar phase at a
// tempo in 4/4. qv-render, qv-live and the frei0r filter send the same clock.
#pragma once

namespace qvhost {

struct HostClock {
    double seconds;
    float barPhase;  // fraction of the current bar
};

// The clock at `seconds` with `bpm` beats a minute, four to the bar.
HostClock HostClockAtSeconds(double seconds, float bpm);

}  // namespace qvhost
