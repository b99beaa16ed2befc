/*
 * Turns the single value a TField holds into text, a 32- or 64-bit integer, a double or a
 * date-time, according to its kind. An Integer value is int_ times 10^scale_. Any conversion that
 * cannot be made raises EConvertError quoting the value.
 */
#include "scripts/Field.h"

#include <cmath>
#include <cstdio>

#include "platform/Exception.h"
#include "platform/Text.h"

namespace {

// Multiplies by 10 n times; an n of zero or below gives 1.
int64_t Pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

std::string TField::AsString() const {
  switch (kind_) {
    case Kind::Null:
      return {};
    case Kind::Text:
    case Kind::Blob:
      return text_;
    case Kind::Integer: {
      if (scale_ >= 0) return std::to_string(int_ * Pow10(scale_));
      const int64_t p = Pow10(-scale_);
      // The magnitude is negated in unsigned arithmetic so that INT64_MIN has one too; the sign is
      // written separately.
      const uint64_t magnitude = int_ < 0 ? 0 - static_cast<uint64_t>(int_) : static_cast<uint64_t>(int_);
      std::string frac = std::to_string(magnitude % static_cast<uint64_t>(p));
      // Left-pads the fraction to -scale_ digits: 5 with scale_ -2 gives fraction "5", padded to
      // "05", text "0.05"; -1234 with scale_ -3 gives "-1.234".
      frac.insert(0, static_cast<size_t>(-scale_) - frac.size(), '0');
      return (int_ < 0 ? "-" : "") + std::to_string(magnitude / static_cast<uint64_t>(p)) + "." + frac;
    }
    case Kind::Float: {
      char buf[64];
      // %.15g keeps up to 15 significant digits and drops trailing zeros, so 2.5 prints as "2.5".
      std::snprintf(buf, sizeof buf, "%.15g", float_);
      return buf;
    }
    case Kind::DateTime: {
      const auto p = date_.Decode();
      char buf[40];
      // A time of exactly midnight prints as the date alone.
      if (p.hour == 0 && p.minute == 0 && p.second == 0)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
      else
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour,
                      p.minute, p.second);
      return buf;
    }
  }
  return {};
}

int64_t TField::AsInt64() const {
  switch (kind_) {
    case Kind::Null:
      return 0;
    case Kind::Integer:
      // Integer division truncates toward zero: 1999 with scale_ -3 gives 1, and -1999 gives -1.
      return scale_ >= 0 ? int_ * Pow10(scale_) : int_ / Pow10(-scale_);
    case Kind::Float:
      // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
      return static_cast<int64_t>(std::llround(float_));
    case Kind::Text:
    case Kind::Blob:
      if (auto v = text::TryStrToInt64(text_)) return *v;
      break;
    case Kind::DateTime:
      break;
  }
  // Reached for DateTime values and for text that TryStrToInt64 rejects.
  throw EConvertError("'" + AsString() + "' is not a valid integer value");
}

int32_t TField::AsInteger() const {
  // Text goes straight to StrToInt rather than through the 64-bit parse and range check below.
  if (kind_ == Kind::Text || kind_ == Kind::Blob) return text::StrToInt(text_);
  const int64_t v = AsInt64();
  if (v < INT32_MIN || v > INT32_MAX)
    throw EConvertError("'" + AsString() + "' is not a valid integer value");
  return static_cast<int32_t>(v);
}

double TField::AsFloat() const {
  switch (kind_) {
    case Kind::Null:
      return 0;
    case Kind::Integer:
      // 1234 with scale_ -2 gives about 12.34.
      return static_cast<double>(int_) * std::pow(10.0, scale_);
    case Kind::Float:
      return float_;
    case Kind::DateTime:
      return date_.Days();
    default:
      try {
        const std::string trimmed = text::Trim(text_);
        size_t used = 0;
        // stod throws when there is no number at all; the used count also rejects trailing
        // characters such as "1.5x". Both cases end in the same EConvertError.
        const double v = std::stod(trimmed, &used);
        if (used == trimmed.size()) return v;
      } catch (const std::exception&) {
      }
      throw EConvertError("'" + text_ + "' is not a valid floating point value");
  }
}

::DateTime TField::AsDateTime() const {
  if (kind_ == Kind::DateTime) return date_;
  if (kind_ == Kind::Null) return {};
  throw EConvertError("'" + AsString() + "' is not a valid date and time");
}
