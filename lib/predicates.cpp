/*
 * Decides by name whether a read passes, accepting every name or searching it with an expression
 * compiled once at construction.
 */
#include "lib/predicates.h"

namespace Varisift {

// Pure virtual but still defined, because the derived destructors call it.
StringPredicate::~StringPredicate() {}

StringTrue::~StringTrue() {}

bool StringTrue::operator()(const std::string&) const { return true; }

ReMatcher::ReMatcher(const std::string& expression) {
  // REG_NOSUB suffices because only the fact of a match is used, never its position.
  if (::regcomp(&compiled, expression.c_str(), REG_EXTENDED | REG_NOSUB) != 0)
    throw BadRegexp(expression);
}

ReMatcher::~ReMatcher() { ::regfree(&compiled); }

bool ReMatcher::operator()(const std::string& name) const {
  return ::regexec(&compiled, name.c_str(), 0, nullptr, 0) == 0;
}

BadRegexp::BadRegexp(const std::string& pattern_)
    : pattern(pattern_), message("invalid regular expression: `" + pattern_ + "'") {}

BadRegexp::~BadRegexp() {}

const char* BadRegexp::what() const noexcept { return message.c_str(); }

const char* BadRegexp::Pattern() const noexcept { return pattern.c_str(); }

}  // namespace Varisift
