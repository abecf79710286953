// The date moves on from the start day as the clock runs past midnight, over
// month ends, leap days and the new year; the page and the window count the
// time of day from their start day the same way.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/backend_internal.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

constexpr int64_t DayMs = 24LL * 3600 * 1000;

struct DateCase {
  plat::CalendarDate start;
  int days;
  plat::CalendarDate expected;
};

const DateCase DateCases[] = {
    {{2026, 1, 5}, 0, {2026, 1, 5}},   {{2026, 1, 31}, 1, {2026, 2, 1}},  {{2024, 2, 28}, 1, {2024, 2, 29}},
    {{2023, 2, 28}, 1, {2023, 3, 1}},  {{2100, 2, 28}, 1, {2100, 3, 1}},  {{2000, 2, 28}, 1, {2000, 2, 29}},
    {{2026, 12, 31}, 1, {2027, 1, 1}}, {{2026, 1, 5}, 365, {2027, 1, 5}}, {{2027, 12, 1}, 366, {2028, 12, 1}},
    {{2028, 3, 1}, 366, {2029, 3, 2}},
};

TEST(CalendarTest, TheDateFollowsTheClockPastMidnight) {
  for (const DateCase& c : DateCases) {
    plat::HeadlessConfig config;
    config.date = c.start;
    config.start_ms = c.days * DayMs + 9 * 3600 * 1000;
    plat::UseHeadlessBackend(config);
    const plat::CalendarDate d = plat::GetDate();
    EXPECT_EQ(d.year, c.expected.year) << c.days;
    EXPECT_EQ(d.month, c.expected.month) << c.days;
    EXPECT_EQ(d.day, c.expected.day) << c.days;
  }
}

TEST(CalendarTest, TheTimeOfDayCountsFromTheStartDay) {
  const plat::CalendarDate start = {2024, 2, 28};
  EXPECT_EQ(plat::MsSinceStartDay(start, {{2024, 2, 28}, 5}), 5);
  EXPECT_EQ(plat::MsSinceStartDay(start, {{2024, 3, 1}, 5}), 2 * DayMs + 5);
  EXPECT_EQ(plat::MsSinceStartDay({2026, 12, 31}, {{2027, 1, 1}, 0}), DayMs);
}

}  // namespace
