#pragma once
// Local date and time without a time zone, as file dates and FTP listings
// give them. Held as milliseconds since 30 December 1899 00:00, the day zero
// of the "days with a fraction" convention: DateTime() is that moment, and
// values compare, subtract and round naturally.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>

class DateTime {
 public:
  struct Parts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
  };

  constexpr DateTime() = default;
  static constexpr DateTime FromMilliseconds(int64_t ms) {
    DateTime t;
    t.ms_ = ms;
    return t;
  }
  // nullopt unless the parts form a real date (years 1 to 9999) and time.
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, int millisecond = 0);
  // The clock of this machine, local time.
  static DateTime Now();

  Parts Decode() const;
  constexpr int64_t Milliseconds() const { return ms_; }
  double Days() const { return static_cast<double>(ms_) / 86400000.0; }
  DateTime DateOnly() const;  // the same day at 00:00
  // Whole minutes since day zero (seconds dropped, not rounded): two values
  // in the same minute give the same number.
  int64_t Minutes() const;

  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  auto operator<=>(const DateTime&) const = default;

 private:
  int64_t ms_ = 0;
};

// Where "now" comes from; code that depends on the day takes one, so tests
// can fix the day.
using LocalClock = std::function<DateTime()>;
