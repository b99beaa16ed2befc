// Conversions of a column value to the forms the callers read.

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "scripts/Field.h"

namespace {

// SetInteger takes a value and a decimal scale: 1250 at -2 reads 12.50, and 7 at 2 reads 700. A
// negative value keeps its sign even when the integer part is 0, as in -0.05.
TEST(Field, TextOfEachKind) {
  const auto integer = [](int64_t v, int scale) {
    TField f("N");
    f.SetInteger(v, scale);
    return f.AsString();
  };
  EXPECT_EQ(integer(1250, -2), "12.50");
  EXPECT_EQ(integer(-5, -2), "-0.05");
  EXPECT_EQ(integer(-1250, -2), "-12.50");
  EXPECT_EQ(integer(7, 0), "7");
  EXPECT_EQ(integer(7, 2), "700");

  TField d("D");
  d.SetDateTime(*DateTime::FromParts(2026, 12, 7));
  // A date reads day/month/year, and a date at midnight shows no time.
  EXPECT_EQ(d.AsString(), "07/12/2026");
  d.SetDateTime(*DateTime::FromParts(2026, 12, 7, 23, 5, 10));
  EXPECT_EQ(d.AsString(), "07/12/2026 23:05:10");

  TField n("X");
  EXPECT_TRUE(n.IsNull());
  EXPECT_EQ(n.AsString(), "");
  EXPECT_EQ(n.AsInteger(), 0);
}

// AsInteger accepts a leading space and drops decimals, so 12.99 reads 12. It raises EConvertError
// for text that is not a number, a value beyond 32 bits or a date. AsInt64 reads the 2^40 value
// but also refuses a date.
TEST(Field, IntegerReading) {
  TField f("CT");
  f.SetText(" 42");
  EXPECT_EQ(f.AsInteger(), 42);
  f.SetText("4x");
  try {
    f.AsInteger();
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'4x' is not a valid integer value");
  }
  f.SetInteger(1299, -2);
  EXPECT_EQ(f.AsInteger(), 12);  // decimals dropped
  f.SetInteger(int64_t{1} << 40);
  EXPECT_THROW(f.AsInteger(), EConvertError);
  EXPECT_EQ(f.AsInt64(), int64_t{1} << 40);
  f.SetDateTime(DateTime());
  EXPECT_THROW(f.AsInt64(), EConvertError);
}

}  // namespace
