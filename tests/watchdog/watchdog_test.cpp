// The watchdog's rule and where it looks for the crash notice.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "editor/watchdog/watchdog.h"

namespace {

TEST(Watchdog, FiresOnlyWhenTheStampIsStrictlyOlderThanFiveSeconds) {
    struct Case {
        double age;
        bool stale;
    };
    const Case cases[] = {{0.0, false}, {4.999, false}, {5.0, false}, {5.001, true}, {60.0, true},
                          // A clock stepped back makes the stamp look young: no firing.
                          {-30.0, false}};
    const double now = 1'800'000'000.25;
    for (const Case& c : cases)
        EXPECT_EQ(tovani::heartbeat_is_stale(now, now - c.age), c.stale) << "age " << c.age;
}

TEST(Watchdog, WallClockIsSecondsSinceTheEpochWithFractions) {
    using namespace std::chrono;
    const double expected = duration<double>(system_clock::now().time_since_epoch()).count();
    const double a = tovani::wall_clock_seconds();
    EXPECT_NEAR(a, expected, 1.0);
    EXPECT_LE(a, tovani::wall_clock_seconds());
}

TEST(Watchdog, LooksForTheNoticeBesideTheRunningExecutable) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(tovani::stall_notice_path(), (self.parent_path() / "stall_notice").string());
}

}  // namespace
