// LeadingDecimal against strtod on the same characters: the values must be
// the same bit for bit, since the loaded amplitudes feed the scores.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "lib/str.h"

namespace {

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(LeadingDecimal, ReadsOnlyTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"1400", 1400.0},           {"-2.5e", -2.5},      {".5e1", 5.0},         {"5.", 5.0},
      {"5.e3 x", 5000.0},         {"+3", 3.0},          {"12abc", 12.0},       {"2E+1", 20.0},
      {"0x10", 0.0},              {"inf", 0.0},         {"nan", 0.0},          {"", 0.0},
      {".", 0.0},                 {"-", 0.0},           {"e5", 0.0},           {"1e", 1.0},
      {"1e+", 1.0},               {"7 8", 7.0},         {"0.1", 0.1},          {"123.456\t9", 123.456},
      {"0.0000000000000000000001", 1e-22}, {"000.000", 0.0}, {"0.00000000000000000000001", 1e-23},
      {"123456789012345", 123456789012345.0}, {"1234567890123456789012", 1234567890123456789012.0},
      {"1e400", HUGE_VAL},        {"-0", -0.0},         {"0001.2500", 1.25},   {"3.14159265358979", 3.14159265358979},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(Varisift::LeadingDecimal(c.text)), Bits(c.expected)) << c.text;
  }
  EXPECT_EQ(Varisift::LeadingDecimal(nullptr), 0.0);
}

TEST(LeadingInt, StopsRightAfterTheDigits) {
  const struct {
    const char* text;
    int value;
    int used;
  } cases[] = {{"  -42x", -42, 5}, {"7 8", 7, 1}, {"+", 0, 1}, {"abc", 0, 0}, {"99999999999 1", 2147483647, 9}};
  for (const auto& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(Varisift::LeadingInt(c.text, end), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
  }
}

// Random numbers of every length around the exact fast range (up to 15
// significant digits, up to 22 after the point) and beyond it.
TEST(LeadingDecimal, SameBitsAsStrtodOnRandomNumbers) {
  std::mt19937_64 random(20261221);
  // Zeros come a third of the time, so that leading and trailing runs of
  // them are common.
  auto digit = [&random] { return random() % 3 == 0 ? '0' : static_cast<char>('0' + random() % 10); };
  for (int trial = 0; trial < 200000; ++trial) {
    std::string text;
    const int sign = static_cast<int>(random() % 3);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const int whole = static_cast<int>(random() % 19);
    for (int i = 0; i < whole; ++i) text += digit();
    if (random() % 2) {
      text += '.';
      const int fraction = static_cast<int>(random() % 26);
      for (int i = 0; i < fraction; ++i) text += digit();
    }
    if (random() % 8 == 0) text += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
    char* stop = nullptr;
    const double expected = std::strtod(text.c_str(), &stop);
    const long used = stop - text.c_str();
    text += " 17";  // what follows in the line never counts
    const char* end = nullptr;
    ASSERT_EQ(Bits(Varisift::LeadingDecimal(text.c_str(), end)), Bits(expected)) << text;
    // Where a number was read, the reading stops right after it.
    if (used > 0) {
      ASSERT_EQ(end - text.c_str(), used) << text;
    }
  }
}

// WordDecimal on words as base callers write them ("1934.000000",
// "0.102367", "-1.000000", "7") and on the random forms of the test above,
// each ended by white space, by the end of the text or by further word
// characters: the same bits as strtod on the number's characters, and the
// reading stops right after them.
TEST(WordDecimal, SameBitsAsStrtod) {
  std::mt19937_64 random(20261226);
  auto digits = [&random](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  const char* const endings[] = {"", " 17", "\t", "x", "e5", ".5"};
  for (int trial = 0; trial < 200000; ++trial) {
    std::string number;
    switch (trial % 4) {
      case 0:  // a whole number with a zero fraction, or none
        number = (random() % 4 == 0 ? "-" : "") + digits(1 + static_cast<int>(random() % 17));
        if (random() % 4 != 0) number += "." + std::string(random() % 9, '0');
        break;
      case 1:  // six decimals, as amplitudes and ratios are written
        number = (random() % 8 == 0 ? "-" : "") + digits(1 + static_cast<int>(random() % 8)) + "." + digits(6);
        break;
      case 2:  // leading zeros and a fraction of zeros with a digit after them
        number = std::string(random() % 4, '0') + digits(1 + static_cast<int>(random() % 15)) + "." +
                 std::string(random() % 6, '0') + digits(static_cast<int>(random() % 3));
        break;
      default:  // any form: sign, point and exponent in every place
        number = (random() % 3 == 0 ? "+" : "") + digits(static_cast<int>(random() % 19));
        if (random() % 2) number += "." + digits(static_cast<int>(random() % 26));
        if (random() % 8 == 0) number += "e" + std::to_string(static_cast<int>(random() % 40) - 20);
        break;
    }
    const std::string text = number + endings[random() % (sizeof endings / sizeof endings[0])];
    if (text.empty() || text[0] == ' ' || text[0] == '\t') continue;  // a word starts with no white space
    char* stop = nullptr;
    const double expected = std::strtod(text.c_str(), &stop);
    const char* end = nullptr;
    const double value = Varisift::WordDecimal(text.c_str(), end);
    ASSERT_EQ(Bits(value), Bits(Varisift::LeadingDecimal(text.c_str()))) << text;
    // strtod would also read the hexadecimal, "inf" and "nan" forms, which
    // the generator never makes.
    ASSERT_EQ(Bits(value), Bits(expected)) << text;
    if (stop > text.c_str()) {
      ASSERT_EQ(end, stop) << text;
    }
  }
}

}  // namespace
