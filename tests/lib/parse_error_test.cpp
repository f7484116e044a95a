/*
 * Checks that ParseError joins message, source and line into one what() text, that this text stays
 * at one address while the exception lives, and that a copy carries its own.
 */
#include "lib/parse_error.h"

#include <string>

#include <gtest/gtest.h>

using Varisift::ParseError;

TEST(ParseError, ComposesSourceLineAndMessage) {
  // A line of 0 leaves the line part out, but -3 is still printed, so zero alone means "no line".
  const struct {
    const char* where;
    long line;
    const char* text;
  } cases[] = {
      {"x.rc", 12, "in x.rcline 12: bad keyword"},
      {"", 7, "line 7: bad keyword"},
      {"proj.ace", 0, "in proj.ace: bad keyword"},
      {"", 0, "bad keyword"},
      {"", -3, "line -3: bad keyword"},
  };
  for (const auto& c : cases) {
    ParseError e("bad keyword", c.where, c.line);
    EXPECT_STREQ(e.what(), c.text);
    EXPECT_EQ(e.message, "bad keyword");
    EXPECT_EQ(e.where, c.where);
    EXPECT_EQ(e.line, c.line);
  }
}

TEST(ParseError, TextStaysValidAndCopiesCompose) {
  ParseError e("expecting `AS' line", "a.ace", 1);
  const char* first = e.what();
  std::string filler(1000, 'z');  // further allocations
  EXPECT_EQ(first, e.what());
  EXPECT_STREQ(first, "in a.aceline 1: expecting `AS' line");

  try {
    throw e;
  } catch (const std::exception& caught) {
    EXPECT_STREQ(caught.what(), "in a.aceline 1: expecting `AS' line");
    // Throwing e copies it, so a different address shows that the copy does not point into the
    // original.
    EXPECT_NE(caught.what(), first);
  }
}
