// Varisift::ParseError: a syntax error in structured text.
//
// Names the source (a file path or a label; may be empty), the line (0 when no
// line applies) and what is wrong.  what() gives "in " and the source when
// there is one, then "line " and the number when it is not 0, then ": " when
// either was given, then the message -- the source runs straight into "line"
// ("in x.rcline 12: bad keyword").  The text is composed when the error is
// made and stays valid for as long as the object exists.
#pragma once

#include <exception>
#include <string>

namespace Varisift {

class ParseError : public std::exception {
 public:
  std::string where;    // source of the error, may be empty
  long line;            // line number in it, 0 when none applies
  std::string message;  // what is wrong

  // Note the order: message first.
  ParseError(const std::string& message, const std::string& where, long line);
  ~ParseError() override;

  const char* what() const noexcept override;

 private:
  std::string composed_;
};

}  // namespace Varisift
