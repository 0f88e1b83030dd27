// The OS layer on this system: the wall clock counts nanoseconds since the Unix epoch, the
// monotonic clock never goes back, and environment queries tell set (even empty) from unset.
// The Windows build of the same layer is checked by qv-winhost under Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/os.h"

namespace {

TEST(OsServices, WallClockIsUnixEpochNanoseconds) {
    const long long before = static_cast<long long>(std::time(nullptr));
    const long long seconds = platform::WallClockNanoseconds() / 1000000000LL;
    const long long after = static_cast<long long>(std::time(nullptr));
    EXPECT_GE(seconds, before - 1);
    EXPECT_LE(seconds, after + 1);
}

TEST(OsServices, MonotonicClockNeverGoesBack) {
    int64_t previous = platform::MonotonicNanoseconds();
    for (int i = 0; i < 10000; ++i) {
        const int64_t now = platform::MonotonicNanoseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(OsServices, EnvironmentHasTellsSetFromUnset) {
    const struct {
        const char* value;  // null: unset
        bool expected;
    } cases[] = {{nullptr, false}, {"", true}, {"1", true}};
    for (const auto& c : cases) {
        if (c.value) {
            setenv("QV_OS_TEST_VARIABLE", c.value, 1);
        } else {
            unsetenv("QV_OS_TEST_VARIABLE");
        }
        EXPECT_EQ(platform::EnvironmentHas("QV_OS_TEST_VARIABLE"), c.expected) << (c.value ? c.value : "(unset)");
    }
    unsetenv("QV_OS_TEST_VARIABLE");
}

}  // namespace
