/*
 * Converts between calendar parts and the millisecond count. The date arithmetic counts days from
 * 1970-01-01 on the proleptic Gregorian calendar, and kDayZero shifts that count so day zero falls
 * on 1899-12-30. Decode and the rounding helpers use floor division, so moments before day zero
 * still get the right calendar day.
 */
#include "platform/DateTime.h"

#include <chrono>
#include <ctime>

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Rounds toward minus infinity, unlike the / operator: FloorDiv(-1, 86400000) is -1 rather than 0.
// So one millisecond before day zero decodes as 1899-12-29 23:59:59.999.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day is the last day of the year; January and
  // February belong to the year before.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant shifts the count so 1970-01-01 is zero: for 1970-01-01, era 4 gives 584388 and
  // doe gives 135080, and their sum is exactly 719468.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Evaluates to -25569, so subtracting it turns days since 1970 into days since day zero.
const int64_t kDayZero = DaysFromCivil(1899, 12, 30);

}  // namespace

bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return std::nullopt;
  const int64_t days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kDayZero;
  return FromMilliseconds(days * kMsPerDay + ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond);
}

DateTime::Parts DateTime::Decode() const {
  Parts p;
  const int64_t days = FloorDiv(ms_, kMsPerDay);
  int64_t rest = ms_ - days * kMsPerDay;
  CivilFromDays(days + kDayZero, p.year, p.month, p.day);
  // Floor division leaves rest in [0, kMsPerDay), so every time part comes out non-negative even
  // for dates before day zero.
  p.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  p.second = static_cast<int>(rest % 60);
  rest /= 60;
  p.minute = static_cast<int>(rest % 60);
  p.hour = static_cast<int>(rest / 60);
  return p;
}

DateTime DateTime::DateOnly() const { return FromMilliseconds(FloorDiv(ms_, kMsPerDay) * kMsPerDay); }

int64_t DateTime::Minutes() const { return FloorDiv(ms_, 60000); }

DateTime DateTime::Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&secs, &local);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // A leap second's tm_sec of 60 is lowered to 59 because FromParts rejects 60 and its result is
  // dereferenced here.
  return *FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                    local.tm_sec < 60 ? local.tm_sec : 59, ms);
}
