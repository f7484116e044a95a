/*
 * Checks the texts that Date makes from a moment, both by pattern and in calendar form. The
 * fixture fixes the time zone to UTC and puts the old one back afterwards, while its helper turns
 * calendar fields into the seconds value a Date is built from. Expected texts can thus be written
 * out by hand or taken from the C library under the same zone. The last test removes the local
 * time to show what remains without it.
 */
#include "lib/date.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_test_util.h"

using libtest::Text;
using Varisift::Date;

namespace {

// Local time is UTC for these tests, so that a moment has known fields.
class DateTest : public testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because setenv may invalidate the pointer getenv returned. The flag
    // keeps an unset TZ apart from an empty one, so that TearDown restores the right state.
    if (const char* tz = std::getenv("TZ")) saved_ = tz, hadTz_ = true;
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the changed TZ now; not every local-time function rereads it by
    // itself.
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  // Takes the year and month as people write them, while tm counts from 1900 and from 0: 2009 and
  // 3 become 109 and 2. timegm reads the fields as UTC, which agrees with the zone set above.
  static std::time_t At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
  }

 private:
  std::string saved_;
  bool hadTz_ = false;
};

}  // namespace

TEST_F(DateTest, FormatLanguage) {
  const Date date(At(2009, 3, 5, 14, 7, 9));
  struct Case {
    std::string pattern, expected;
  };
  // Case separates %M, the month, from %m, the minute. An unknown code is replaced by "00", sign
  // and letter together, so "100%" becomes "100" and "00".
  const std::vector<Case> cases = {
      {"temp%y%M%D%h%m%s", "temp090305140709"},
      {"%D/%M/%y %h:%m:%s", "05/03/09 14:07:09"},
      {"%M/%D/%y %h:%m:%s", "03/05/09 14:07:09"},
      {"%Y/%M/%D %h:%m:%s", "2009/03/05 14:07:09"},
      {" %y%M%D:%h%m%s", " 090305:140709"},
      {"%%D", "%D"},            // the doubled sign is consumed first
      {"100%", "10000"},        // a '%' at the end gives 00
      {"%q", "00"},
      {"%d", "00"},             // codes are case-sensitive
      {"%H%S", "0000"},
      {"no codes", "no codes"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(date.Format(c.pattern.c_str())), c.expected) << c.pattern;
  EXPECT_EQ(Text(date.Format(nullptr)), "");
  const std::string plain(3000, 'p');
  EXPECT_EQ(Text(date.Format(plain.c_str())), plain);
  // The text can outgrow its pattern: 2000 characters of "%Y" give 1000 years of four digits, so
  // the pattern's length is no bound for the result.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "%Y";
  EXPECT_EQ(Text(date.Format(many.c_str())).size(), 4000u);
}

TEST_F(DateTest, YearsAroundTheCentury) {
  const Date y2000(At(2000, 1, 2, 3, 4, 5));
  EXPECT_EQ(Text(y2000.Format("%y %Y")), "00 2000");
  const Date y1999(At(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(Text(y1999.Format("%y %Y %M %D %h %m %s")), "99 1999 12 31 23 59 58");
}

TEST_F(DateTest, ToStringIsTheCalendarTextWithoutLineEnd) {
  EXPECT_EQ(Text(Date(At(2009, 3, 5, 14, 7, 9)).ToString()), "Thu Mar  5 14:07:09 2009");
  // The same text as the C library's, for a spread of moments.
  for (std::time_t t : {std::time_t(0), std::time_t(951782400), std::time_t(1234567890),
                        std::time_t(1767225599), std::time_t(4102444800)}) {
    char expected[64];
    ASSERT_NE(ctime_r(&t, expected), nullptr);
    std::string text(expected);
    text.pop_back();  // its line end
    EXPECT_EQ(Text(Date(t).ToString()), text);
    // ctime's text takes 26 bytes; without the line end and the closing zero, 24 remain.
    EXPECT_EQ(Date(t).ToString().length, 24);
  }
}

TEST_F(DateTest, NowAndItsSecondsValue) {
  // The clock is read on both sides of the construction, so the test holds even when a second
  // passes in between.
  std::time_t before = std::time(nullptr);
  Date now;
  std::time_t after = std::time(nullptr);
  EXPECT_GE(now.time, before);
  EXPECT_LE(now.time, after);
  ASSERT_TRUE(now.local.has_value());
  EXPECT_EQ(Date(now.time).Format("%Y%M%D%h%m%s").length, 14);
}

TEST_F(DateTest, WithoutLocalTimeBothTextsAreEmpty) {
  Date date(At(2009, 3, 5, 14, 7, 9));
  // `time` keeps its value here, so the empty texts show that both methods depend on `local`.
  date.local.reset();
  EXPECT_EQ(Text(date.ToString()), "");
  EXPECT_EQ(Text(date.Format("%Y")), "");
}
