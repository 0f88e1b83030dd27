// The frei0r host's time made into seconds: the unit from the calling program (ffmpeg's
// milliseconds, MLT's and GStreamer's seconds) or, for a program that cannot be told, from the
// steps, where one odd step never flips a settled unit and seeks never count; a restart exactly when the time goes
// back or jumps (not at a slow frame rate); a redraw when an editor draws the same time again;
// and the filter's own count of frames where the time cannot be real or stands still.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "frei0r/host_time.h"

namespace {

using qvfrei0r::HostProgram;

// Another picture than the previous call's, or the same one again.
enum Picture { kNew, kSame };

struct Step {
    double given;
    Picture picture;
    double seconds;
    const char* expect;  // "", "restart", "redraw" or "counted"
};

struct TimeCase {
    const char* name;
    HostProgram program;
    std::vector<Step> steps;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kNoPts = -9.223372036854776e18;  // ffmpeg's missing timestamp, as some widths get it

TEST(HostTime, ReadsTheUnitTheJumpsTheRedrawsAndTheTimesThatCannotBeReal) {
    const HostProgram ffmpeg = HostProgram::Ffmpeg, mlt = HostProgram::Mlt, gst = HostProgram::Gstreamer,
                      unknown = HostProgram::Unknown;
    const TimeCase cases[] = {
        // The unit.
        {"ffmpeg at 25 fps", ffmpeg, {{0, kNew, 0, ""}, {40, kNew, 0.04, ""}, {80, kNew, 0.08, ""}}},
        {"MLT at 25 fps", mlt, {{0, kNew, 0, ""}, {0.04, kNew, 0.04, ""}, {0.08, kNew, 0.08, ""}}},
        {"ffmpeg at 1 fps", ffmpeg, {{0, kNew, 0, ""}, {1000, kNew, 1, ""}, {2000, kNew, 2, ""}, {3000, kNew, 3, ""}}},
        {"MLT at 1 fps", mlt, {{0, kNew, 0, ""}, {1, kNew, 1, ""}, {2, kNew, 2, ""}, {3, kNew, 3, ""}}},
        {"GStreamer at 1 fps", gst, {{0, kNew, 0, ""}, {1, kNew, 1, ""}, {2, kNew, 2, ""}}},
        {"ffmpeg at 0.5 fps", ffmpeg, {{0, kNew, 0, ""}, {2000, kNew, 2, ""}, {4000, kNew, 4, ""}, {6000, kNew, 6, ""}}},
        {"MLT at 0.5 fps", mlt, {{0, kNew, 0, ""}, {2, kNew, 2, ""}, {4, kNew, 4, ""}, {6, kNew, 6, ""}}},
        {"ffmpeg, variable frame rate with a step under a millisecond", ffmpeg,
         {{0, kNew, 0, ""}, {40, kNew, 0.04, ""}, {40.5, kNew, 0.0405, ""}, {80, kNew, 0.08, ""}, {120, kNew, 0.12, ""}}},
        {"unknown program in milliseconds", unknown,
         {{0, kNew, 0, ""}, {40, kNew, 0.04, ""}, {80, kNew, 0.08, ""}, {120, kNew, 0.12, ""}}},
        {"unknown program in seconds", unknown, {{0, kNew, 0, ""}, {0.04, kNew, 0.04, ""}, {0.08, kNew, 0.08, ""}}},
        {"unknown program in milliseconds: one sub-millisecond step leaves the unit", unknown,
         {{0, kNew, 0, ""}, {40, kNew, 0.04, ""}, {80, kNew, 0.08, ""}, {80.5, kNew, 0.0805, ""}, {120, kNew, 0.12, ""},
          {160, kNew, 0.16, ""}}},
        {"unknown program: a wrong first guess is put right by the next step", unknown,
         {{0, kNew, 0, ""}, {12, kNew, 0.012, ""}, {12.04, kNew, 12.04, "restart"}, {12.08, kNew, 12.08, ""}}},
        {"unknown program in seconds, scrubbed: seeks never change the unit", unknown,
         {{0, kNew, 0, ""}, {0.04, kNew, 0.04, ""}, {0.08, kNew, 0.08, ""}, {0.12, kNew, 0.12, ""},
          {3, kNew, 3, "restart"}, {7.5, kNew, 7.5, "restart"}, {12, kNew, 12, "restart"}, {12.04, kNew, 12.04, ""},
          {12.08, kNew, 12.08, ""}}},
        {"unknown program in milliseconds, scrubbed: seeks never change the unit", unknown,
         {{0, kNew, 0, ""}, {40, kNew, 0.04, ""}, {80, kNew, 0.08, ""}, {80000, kNew, 80, "restart"},
          {3000000, kNew, 3000, "restart"}, {9000000, kNew, 9000, "restart"}, {9000040, kNew, 9000.04, ""}}},
        {"unknown program in milliseconds from past 0: one restart at the second frame", unknown,
         {{1000, kNew, 1000.0, ""}, {1040, kNew, 1.04, "restart"}, {1080, kNew, 1.08, ""}}},
        // Seeks.
        {"seconds, seeking back", mlt,
         {{2.0, kNew, 2.0, ""}, {2.04, kNew, 2.04, ""}, {0.5, kNew, 0.5, "restart"}, {0.54, kNew, 0.54, ""}}},
        {"seconds, seeking ahead", mlt,
         {{0, kNew, 0, ""}, {0.04, kNew, 0.04, ""}, {30.0, kNew, 30.0, "restart"}, {30.04, kNew, 30.04, ""}}},
        {"milliseconds, seeking ahead", ffmpeg,
         {{0, kNew, 0, ""}, {40, kNew, 0.04, ""}, {9000, kNew, 9.0, "restart"}, {9040, kNew, 9.04, ""}}},
        {"0.5 fps, seeking ahead", mlt, {{0, kNew, 0, ""}, {2, kNew, 2, ""}, {10, kNew, 10, "restart"}}},
        {"a first step over ten seconds is a seek", mlt, {{0, kNew, 0, ""}, {20, kNew, 20, "restart"}}},
        {"MLT, parallel: a share of the frames", mlt, {{0.04, kNew, 0.04, ""}, {0.08, kNew, 0.08, ""}, {0.2, kNew, 0.2, ""}}},
        // Redraws.
        {"an editor paused on a frame", mlt,
         {{0.5, kNew, 0.5, ""}, {0.54, kNew, 0.54, ""}, {0.54, kSame, 0.54, "redraw"}, {0.54, kSame, 0.54, "redraw"},
          {0.58, kNew, 0.58, ""}}},
        {"an editor paused, a filter before this one changed", mlt,
         {{0.5, kNew, 0.5, ""}, {0.5, kNew, 0.5, "redraw"}, {0.5, kNew, 0.5, "redraw"}, {0.54, kNew, 0.54, ""}}},
        {"unknown program: the same frame again", unknown,
         {{0, kNew, 0, ""}, {0.04, kNew, 0.04, ""}, {0.04, kSame, 0.04, "redraw"}, {0.04, kSame, 0.04, "redraw"}}},
        // Times that cannot be real, and clocks that stand still.
        {"ffmpeg's missing time from the first frame: 25 fps counted", ffmpeg,
         {{kNoPts, kNew, 0, "counted"}, {kNoPts, kNew, 0.04, "counted"}, {kNoPts, kSame, 0.08, "counted"},
          {kNoPts, kNew, 0.12, "counted"}}},
        {"ffmpeg's missing time after real frames: their rate counted on", ffmpeg,
         {{0, kNew, 0, ""}, {100, kNew, 0.1, ""}, {kNoPts, kNew, 0.2, "counted"}, {kNoPts, kNew, 0.3, "counted"},
          {400, kNew, 0.4, ""}}},
        {"NaN and infinity", unknown,
         {{kNaN, kNew, 0, "counted"}, {0.04, kNew, 0.04, ""}, {kNaN, kNew, 0.08, "counted"}, {kInf, kNew, 0.12, "counted"},
          {0.16, kNew, 0.16, ""}}},
        {"beyond 10^12 seconds either way", mlt,
         {{0, kNew, 0, ""}, {0.04, kNew, 0.04, ""}, {2e12, kNew, 0.08, "counted"}, {-2e12, kNew, 0.12, "counted"}}},
        {"ffmpeg: the same time with new pictures stands still", ffmpeg,
         {{0, kNew, 0, ""}, {40, kNew, 0.04, ""}, {40, kNew, 0.08, "counted"}, {40, kSame, 0.12, "counted"},
          {160, kNew, 0.16, ""}}},
        {"GStreamer: the same time with new pictures stands still", gst,
         {{0, kNew, 0, ""}, {0, kNew, 0.04, "counted"}, {0, kNew, 0.08, "counted"}}},
        {"unknown program: new pictures at one time twice in a row stand still", unknown,
         {{0, kNew, 0, ""}, {0.04, kNew, 0.04, ""}, {0.04, kNew, 0.04, "redraw"}, {0.04, kNew, 0.08, "counted"},
          {0.04, kNew, 0.12, "counted"}}},
    };
    for (const TimeCase& c : cases) {
        qvfrei0r::HostTime time(c.program);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const qvfrei0r::HostTime::Reading r = time.Next(s.given, s.picture == kSame);
            EXPECT_NEAR(r.seconds, s.seconds, 1e-12) << c.name << ", call " << i;
            EXPECT_EQ(r.restart, std::strcmp(s.expect, "restart") == 0) << c.name << ", call " << i;
            EXPECT_EQ(r.redraw, std::strcmp(s.expect, "redraw") == 0) << c.name << ", call " << i;
            EXPECT_EQ(r.substituted, std::strcmp(s.expect, "counted") == 0) << c.name << ", call " << i;
        }
    }
}

// The count's times are the ones a renderer sends at that rate (n / 25, to the last bit): the
// grain follows the time exactly.
TEST(HostTime, CountsFramesExactlyAsARendererTimesThem) {
    qvfrei0r::HostTime time(HostProgram::Ffmpeg);
    for (int n = 0; n < 50; ++n) EXPECT_EQ(time.Next(kNoPts, false).seconds, n / 25.0) << "frame " << n;
}

// ffmpeg's milliseconds carry its time base's rounding (timestamp x time base x 1000): the
// frames still get a renderer's times, to the last bit.
TEST(HostTime, FfmpegsTimeBaseRoundingIsGone) {
    qvfrei0r::HostTime time(HostProgram::Ffmpeg);
    const double timeBase = 1.0 / 100000;
    for (int n = 0; n < 50; ++n) {
        const double given = (n * 4000) * timeBase * 1000;
        EXPECT_EQ(time.Next(given, false).seconds, n / 25.0) << "frame " << n << ", given " << given;
    }
}

}  // namespace
