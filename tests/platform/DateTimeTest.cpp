/*
 * Checks the day-count date type: building it from parts, decoding it back, the day count it
 * stores, rejecting impossible calendar parts, and truncating to whole minutes. FromParts gives an
 * empty optional-like result for impossible parts, so each test checks it before dereferencing.
 */
#include <gtest/gtest.h>

#include "platform/DateTime.h"

TEST(DateTime, DayZeroAndKnownDays) {
  EXPECT_EQ(DateTime().Decode().year, 1899);
  auto t = DateTime::FromParts(2026, 12, 7, 23, 5, 10, 999);
  ASSERT_TRUE(t);
  // 46363 days after 1899-12-30, as the day count of that date.
  EXPECT_EQ(static_cast<int64_t>(t->Days()), 46363);
  auto p = t->Decode();
  EXPECT_EQ(p.year, 2026);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 7);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 5);
  EXPECT_EQ(p.second, 10);
  EXPECT_EQ(p.millisecond, 999);
  EXPECT_EQ(t->DateOnly(), *DateTime::FromParts(2026, 12, 7));
  // A date before day zero must still decode to the same hour and day of month, so a negative day
  // count must not shift the time of day.
  auto before = DateTime::FromParts(1850, 3, 1, 6);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->Decode().hour, 6);
  EXPECT_EQ(before->Decode().day, 1);
}

TEST(DateTime, RejectsImpossibleDates) {
  EXPECT_FALSE(DateTime::FromParts(2025, 2, 29));
  EXPECT_TRUE(DateTime::FromParts(2024, 2, 29));
  // A century year is a leap year only when it divides by 400.
  EXPECT_FALSE(DateTime::FromParts(1900, 2, 29));
  EXPECT_TRUE(DateTime::FromParts(2000, 2, 29));
  EXPECT_FALSE(DateTime::FromParts(2026, 4, 31));
  EXPECT_FALSE(DateTime::FromParts(2026, 0, 1));
  EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 24));
  EXPECT_FALSE(DateTime::FromParts(2026, 1, 1, 0, 60));
}

TEST(DateTime, MinutesDropSeconds) {
  auto a = *DateTime::FromParts(2026, 3, 15, 10, 15, 59, 999);
  auto b = *DateTime::FromParts(2026, 3, 15, 10, 15, 0);
  auto c = *DateTime::FromParts(2026, 3, 15, 10, 16, 0);
  EXPECT_EQ(a.Minutes(), b.Minutes());
  EXPECT_NE(a.Minutes(), c.Minutes());
}
