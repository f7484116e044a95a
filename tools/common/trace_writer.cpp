/*
 * Writes four traces as one samples-only file, opening, filling and closing the inherited stream
 * within a single call.
 */
#include "tools/common/trace_writer.h"

namespace Chromaprep {

TraceWriter::TraceWriter() = default;

TraceWriter::~TraceWriter() {
  if (stream.is_open()) Close();
}

bool TraceWriter::WriteScf(Varisift::Str& name, const std::uint16_t* a, const std::uint16_t* c,
                           const std::uint16_t* g, const std::uint16_t* t, int count) {
  // The ending stays even when opening fails, so a retry needs a fresh name.
  name.Append(".scf");
  if (!Open(name)) return false;
  Varisift::Scf::WriteSamplesOnly(*this, header, a, c, g, t, count);
  Close();
  return !Failed();
}

}  // namespace Chromaprep
