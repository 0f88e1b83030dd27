// The frei0r host's time made into seconds: the unit read from the steps (ffmpeg's
// milliseconds, everyone else's seconds) and a restart asked for exactly when the time goes
// back or jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/frei0r/host_time.h"

namespace {

struct Step {
    double given;
    double seconds;
    bool restart;
};

struct TimeCase {
    const char* name;
    std::vector<Step> steps;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(HostTime, ReadsTheUnitAndTheJumps) {
    const TimeCase cases[] = {
        {"ffmpeg at 25 fps (milliseconds)", {{0, 0, false}, {40, 0.04, false}, {80, 0.08, false}, {120, 0.12, false}}},
        {"MLT at 25 fps (seconds)", {{0, 0, false}, {0.04, 0.04, false}, {0.08, 0.08, false}}},
        {"MLT, parallel: a share of the frames", {{0.04, 0.04, false}, {0.08, 0.08, false}, {0.2, 0.2, false}}},
        {"seconds, seeking back", {{2.0, 2.0, false}, {2.04, 2.04, false}, {0.5, 0.5, true}, {0.54, 0.54, false}}},
        {"seconds, seeking ahead", {{0, 0, false}, {0.04, 0.04, false}, {30.0, 30.0, true}, {30.04, 30.04, false}}},
        {"milliseconds, seeking ahead", {{0, 0, false}, {40, 0.04, false}, {9000, 9.0, true}, {9040, 9.04, false}}},
        {"milliseconds, seeking back", {{0, 0, false}, {40, 0.04, false}, {1000, 1.0, false}, {1040, 1.04, false},
                                        {40, 0.04, true}}},
        // Until the second call the unit is open and the time counts as seconds: a clip that
        // starts past 0 in milliseconds restarts once, at its second frame.
        {"milliseconds from past 0", {{1000, 1000.0, false}, {1040, 1.04, true}, {1080, 1.08, false}}},
        {"a seek in seconds before any frame step, then frames",
         {{0, 0, false}, {12, 0.012, false}, {12.04, 12.04, true}, {12.08, 12.08, false}}},
        {"the same time again (a still editor)", {{0.5, 0.5, false}, {0.5, 0.5, false}, {0.54, 0.54, false}}},
        {"NaN and infinity count as no time", {{kNaN, 0, false}, {0.04, 0.04, false}, {kNaN, 0.04, false},
                                               {std::numeric_limits<double>::infinity(), 0.04, false}, {0.08, 0.08, false}}},
    };
    for (const TimeCase& c : cases) {
        qvfrei0r::HostTime time;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const qvfrei0r::HostTime::Reading r = time.Next(c.steps[i].given);
            EXPECT_NEAR(r.seconds, c.steps[i].seconds, 1e-12) << c.name << ", call " << i;
            EXPECT_EQ(r.restart, c.steps[i].restart) << c.name << ", call " << i;
        }
    }
}

}  // namespace
