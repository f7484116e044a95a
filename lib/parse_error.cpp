// Varisift::ParseError: composing the message.
#include "lib/parse_error.h"

namespace Varisift {

ParseError::ParseError(const std::string& message_, const std::string& where_, long line_)
    : where(where_), line(line_), message(message_) {
  // Empty parts are skipped, so without a source or line the text is the message alone.
  if (!where.empty()) composed_ += "in " + where;
  if (line != 0) composed_ += "line " + std::to_string(line);
  if (!where.empty() || line != 0) composed_ += ": ";
  composed_ += message;
}

ParseError::~ParseError() = default;

// Points into composed_, so later changes to the public fields do not show here.
const char* ParseError::what() const noexcept { return composed_.c_str(); }

}  // namespace Varisift
