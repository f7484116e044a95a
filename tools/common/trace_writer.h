// Chromaprep::TraceWriter: writes samples-only SCF 2.00 chromatograms (the
// four traces, no bases, no comments) through the library's buffered writer.
//
// Use:
//   Chromaprep::TraceWriter writer;
//   Varisift::Str name("chromat_dir/s1");
//   if (!writer.WriteScf(name, a, c, g, t, count)) { ...report name... }
//   // name is now "chromat_dir/s1.scf"
// The layout itself is in tools/common/scf.h, for writers that hold their own
// Varisift::FileWriter.
#pragma once

#include <cstdint>

#include "lib/file_writer.h"
#include "lib/str.h"
#include "tools/common/scf.h"

namespace Chromaprep {

class TraceWriter : public Varisift::FileWriter {
 public:
  Varisift::Scf::SamplesOnlyHeader header;  // the template; samples set per write

  TraceWriter();
  ~TraceWriter() override;

  // Appends ".scf" to name (in the caller's string) and writes that file:
  // the header, then count sample points of traces a, c, g, t.  False when the
  // file could not be opened or written completely.
  bool WriteScf(Varisift::Str& name, const std::uint16_t* a, const std::uint16_t* c,
                const std::uint16_t* g, const std::uint16_t* t, int count);
};

}  // namespace Chromaprep
