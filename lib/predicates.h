// Read-name predicates: the filter that decides, for the name of a read,
// whether the read takes part in the analysis.
#pragma once

#include <regex.h>

#include <exception>
#include <string>

namespace Varisift {

class StringPredicate {
 public:
  virtual ~StringPredicate() = 0;
  virtual bool operator()(const std::string& name) const = 0;
};

// Lets every name through.
class StringTrue : public StringPredicate {
 public:
  ~StringTrue() override;
  bool operator()(const std::string& name) const override;
};

// Lets through the names in which a POSIX extended regular expression finds a
// match anywhere (case-sensitive; anchor with ^ and $ to cover the whole name).
class ReMatcher : public StringPredicate {
 public:
  // Compiles the expression; throws BadRegexp when it does not compile (the
  // matcher is then never made, so nothing of the rejected expression is
  // released).
  explicit ReMatcher(const std::string& expression);
  ~ReMatcher() override;  // releases the compiled expression
  ReMatcher(const ReMatcher&) = delete;
  ReMatcher& operator=(const ReMatcher&) = delete;

  bool operator()(const std::string& name) const override;

 private:
  regex_t compiled;
};

// An expression that does not compile.
class BadRegexp : public std::exception {
 public:
  explicit BadRegexp(const std::string& pattern);
  ~BadRegexp() override;
  // "invalid regular expression: `" pattern "'"; valid while the object lives.
  const char* what() const noexcept override;
  virtual const char* Pattern() const noexcept;  // the expression alone

 private:
  std::string pattern;
  std::string message;
};

}  // namespace Varisift
