/*
 * Runs name filters through the StringPredicate interface, so calls go by virtual dispatch.
 * StringTrue passes whatever name it gets, while ReMatcher passes a name if its expression matches
 * somewhere in it. An expression that does not compile must fail in the constructor with
 * BadRegexp.
 */
#include "lib/predicates.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using Varisift::BadRegexp;
using Varisift::ReMatcher;
using Varisift::StringPredicate;
using Varisift::StringTrue;

TEST(Predicates, StringTrueAcceptsEveryName) {
  std::unique_ptr<StringPredicate> filter(new StringTrue);
  EXPECT_TRUE((*filter)(""));
  EXPECT_TRUE((*filter)("any.read.name"));
}

TEST(Predicates, ReMatcherFindsAMatchAnywhere) {
  struct Case {
    std::string expression, name;
    bool passes;
  };
  // The expression need not cover the whole name unless anchored: "(AB){2}" passes "zABABz", where
  // the two copies touch, and fails "ABzAB", where they are apart.
  const std::vector<Case> cases = {
      {"^ABC", "ABC123", true},   {"^ABC", "xABC", false},
      {"ABC", "xxABCxx", true},   {"ABC", "AB_C", false},
      {"abc", "ABC", false},      {"abc", "xabc", true},       // case-sensitive
      {"x|y", "aya", true},       {"x|y", "abc", false},       // extended alternation
      {"^A.+C$", "ABBC", true},   {"^A.+C$", "ABBCD", false},
      {"(AB){2}", "zABABz", true}, {"(AB){2}", "ABzAB", false},
      {"", "", true},
  };
  for (const Case& c : cases) {
    std::unique_ptr<StringPredicate> filter(new ReMatcher(c.expression));
    EXPECT_EQ((*filter)(c.name), c.passes) << c.expression << " on " << c.name;
  }
}

TEST(Predicates, ExpressionThatDoesNotCompileThrowsBadRegexp) {
  for (const std::string bad : {"(AB", "a{2", "[z-a]", "*x"}) {
    try {
      ReMatcher matcher(bad);
      // Some C libraries accept a leading '*'; only reject what this one rejects.
      if (bad == "*x") continue;
      ADD_FAILURE() << bad << " compiled";
    } catch (const BadRegexp& error) {
      EXPECT_STREQ(error.Pattern(), bad.c_str());
      EXPECT_EQ(std::string(error.what()), "invalid regular expression: `" + bad + "'");
      // Reading what() through the base class must give the same text, so a handler for
      // std::exception loses nothing.
      const std::exception& base = error;
      EXPECT_STREQ(base.what(), error.what());
    }
  }
}
