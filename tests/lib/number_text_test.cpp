/*
 * Checks the text that Str makes of int and double values, first through the static conversions
 * and then through the members that store or append it. Doubles are compared with a table of exact
 * texts, then with a sweep over nearly the whole exponent range that checks only the letters used
 * and the length. The last test looks at capacity as well as text, because Set, assignment and
 * Append treat the buffer differently.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "lib_test_util.h"

#include "lib/str.h"

using Varisift::Str;

using libtest::Text;

namespace {

// The conversion hands over an array that the caller must free with delete[], so the text is
// copied before the release.
std::string DoubleText(double v) {
  char* text = Str::DoubleToChars(v);
  std::string result(text);
  delete[] text;
  return result;
}

std::string IntText(int v) {
  char* text = Str::IntToChars(v);
  std::string result(text);
  delete[] text;
  return result;
}

}  // namespace

// INT_MIN is the case to watch: its positive counterpart does not fit in an int, so a conversion
// that merely negates the value would overflow.
TEST(NumberText, Integers) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"},
               {42, "42"},
               {-7, "-7"},
               {2147483647, "2147483647"},
               {INT_MIN, "-2147483648"},
               {1000000, "1000000"}};
  for (const auto& c : cases) EXPECT_EQ(IntText(c.value), c.text) << c.value;
}

// Values are rounded to 15 significant digits and lose their trailing zeros, so 0.1 + 0.2 gives
// "0.3" and 9.999999999999998 gives "10". Plain notation covers 0.000001 up to 1e15; in the table
// 1e16 and 1e-7 already take an exponent. That form keeps its point even with no digits after it,
// as in "1.e+16", and has at least two exponent digits. Negative zero loses its sign.
TEST(NumberText, DoubleReferenceTable) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-5.0, "-5"},
      {-2.5, "-2.5"},
      {10.0, "10"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {2.0 / 3.0, "0.666666666666667"},
      {1.0 / 7.0, "0.142857142857143"},
      {17.25, "17.25"},
      {526.5810470990555, "526.581047099056"},
      {9.999999999999998, "10"},
      {1e10, "10000000000"},
      {1e15, "1000000000000000"},
      {1e16, "1.e+16"},
      {1.5e20, "1.5e+20"},
      {1.2345678901234567e16, "1.23456789012346e+16"},
      {6.02214076e23, "6.02214076e+23"},
      {0.00001, "0.00001"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {4.762423552371755e-5, "0.0000476242355237175"},
      {1e-7, "1.e-07"},
      {2.5e-10, "2.5e-10"},
      {1e-100, "1.e-100"},
      {-0.001, "-0.001"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleText(c.value), c.text) << c.value;
}

// A scaling step that rounds to exactly 10 must not yield a digit ':'.
TEST(NumberText, ScaledValueRoundingToTen) {
  EXPECT_EQ(DoubleText(std::nextafter(0.1, 0.0)), "0.1");
  // Rounding up to ten has to carry into the exponent: 9.99...e-12 becomes 1.e-11.
  EXPECT_EQ(DoubleText(9.9999999999999994e-12), "1.e-11");
  EXPECT_EQ(DoubleText(-std::nextafter(0.1, 0.0)), "-0.1");
  // No text of a wide sweep of values holds anything but the expected letters.
  for (int exp10 = -320; exp10 <= 308; ++exp10) {
    for (double mantissa : {1.0, 9.999999999999998, 5.5, 9.99999999999999}) {
      double v = mantissa * std::pow(10.0, exp10);
      for (double w : {v, std::nextafter(v, 0.0), std::nextafter(v, HUGE_VAL)}) {
        // The largest mantissas overflow to infinity at 1e308 and are skipped, but the neighbour
        // towards zero is then the largest finite double and is still checked.
        if (!std::isfinite(w)) continue;
        std::string text = DoubleText(w);
        EXPECT_EQ(text.find_first_not_of("0123456789.e+-"), std::string::npos) << w << " " << text;
        // The longest plain form, "0.00000" and 15 digits, takes 22 letters; a sign would make it
        // 23.
        EXPECT_LE(text.size(), 23u);
      }
    }
  }
}

// Infinity keeps its sign, NaN does not. Doubles below about 2.2e-308 have fewer significant bits:
// near 1e-310 neighbours are about 4.9e-324 apart, so 15 digits show the stored value,
// 9.99999999999997e-311, and not the decimal that was written.
TEST(NumberText, NonFiniteAndTinyValues) {
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(DoubleText(-std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(DoubleText(HUGE_VAL), "inf");
  EXPECT_EQ(DoubleText(-HUGE_VAL), "-inf");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::max()), "1.79769313486232e+308");
  EXPECT_EQ(DoubleText(1e-300), "1.e-300");
  // Below 1e-308 the power of ten would overflow; the text still carries the
  // value's leading digits and its exponent.
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::denorm_min()), "4.94065645841246e-324");
  EXPECT_EQ(DoubleText(-std::numeric_limits<double>::denorm_min()), "-4.94065645841246e-324");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::min()), "2.2250738585072e-308");
  EXPECT_EQ(DoubleText(1e-310), "9.99999999999997e-311");
  EXPECT_EQ(DoubleText(1.5e-309), "1.5e-309");
}

TEST(NumberText, MembersFollowTheirBufferRules) {
  Str big(99);
  // Set reuses a buffer that is large enough, so the capacity stays 100, whereas the assignment
  // below shrinks it to 3, one more than the text's length.
  big.Set(12);
  EXPECT_EQ(Text(big), "12");
  EXPECT_EQ(big.capacity, 100);

  Str exact(99);
  exact = 12;
  EXPECT_EQ(Text(exact), "12");
  EXPECT_EQ(exact.capacity, 3);

  Str x("x");
  x.Append(-7);
  EXPECT_EQ(Text(x), "x-7");
  // Append leaves spare room: "x-7" would fit in 4.
  EXPECT_EQ(x.capacity, 6);

  Str d;
  d.Set(0.25);
  EXPECT_EQ(Text(d), "0.25");
  EXPECT_EQ(d.capacity, 5);
  // Append puts no separator between the texts, so "0.25" and "1.e+16" run together.
  d.Append(1e16);
  EXPECT_EQ(Text(d), "0.251.e+16");

  Str m;
  m.Set(INT_MIN);
  EXPECT_EQ(Text(m), "-2147483648");
}
