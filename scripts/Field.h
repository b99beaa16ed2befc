#pragma once
// One column of the current row of a query or table, as the data-access
// components hand it out: its name and its value, copied out of the row so
// that it stays valid after the cursor moves.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/DateTime.h"

class TField {
 public:
  enum class Kind { Null, Text, Integer, Float, DateTime, Blob };

  TField() = default;
  explicit TField(std::string name) : name_(std::move(name)) {}

  const std::string& FieldName() const { return name_; }
  Kind DataKind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }

  // Text form of the value: text and blob bytes as stored; integers in
  // decimal (a scaled integer with its decimals, "." as separator); date-time
  // values as dd/mm/yyyy, with hh:nn:ss when the time is not midnight. NULL
  // gives the empty text.
  std::string AsString() const;
  // Integer value; text is converted with the integer rules and raises
  // EConvertError "'%s' is not a valid integer value"; NULL gives 0.
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsFloat() const;
  // Date-time value; NULL gives the zero date. Raises EConvertError for other kinds.
  ::DateTime AsDateTime() const;

  void SetNull() { kind_ = Kind::Null; }
  void SetText(std::string bytes) { kind_ = Kind::Text, text_ = std::move(bytes); }
  void SetBlob(std::string bytes) { kind_ = Kind::Blob, text_ = std::move(bytes); }
  // `value` scaled by 10^scale (scale <= 0, as the database stores NUMERIC).
  void SetInteger(int64_t value, int scale = 0) { kind_ = Kind::Integer, int_ = value, scale_ = scale; }
  void SetFloat(double value) { kind_ = Kind::Float, float_ = value; }
  void SetDateTime(::DateTime value) { kind_ = Kind::DateTime, date_ = value; }

 private:
  std::string name_;
  Kind kind_ = Kind::Null;
  std::string text_;
  int64_t int_ = 0;
  int scale_ = 0;
  double float_ = 0;
  ::DateTime date_;
};
