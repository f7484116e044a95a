// Chromaprep::TraceReader: one chromatogram read into memory.
//
// Reads SCF files (versions 1 to 3, 8-bit or 16-bit samples), ABIF files (also
// behind a 128-byte prefix) and either kind compressed with gzip, which is
// decompressed by the gunzip program into a temporary file first.  It keeps the
// four analysed traces, the called bases with their quality bytes and peak
// positions, and the name of the base-calling method.
//
// Every count and offset taken from the file is checked against the file's size
// before anything is read or allocated, and every peak position must lie inside
// the samples; a file that fails a check is not a readable chromatogram.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/file_reader.h"
#include "lib/str.h"
#include "lib/vector.h"

namespace Chromaprep {

class TraceReader : public Varisift::FileReader {
 public:
  // Outcome of the last Read.
  enum Status_t { Ok = 0, NoSuchFile = 1, Unreadable = 2 };

  int samples = 0;                 // sample points of each trace
  std::vector<std::uint16_t> traceA, traceC, traceG, traceT;
  int baseCount = 0;               // called bases
  std::vector<char> bases;         // as stored in the file
  std::vector<char> quality;       // one byte per base
  std::vector<int> peaks;          // baseCount + 1 entries, the last = samples
  Varisift::Str directory;         // put before every name given to Read
  Varisift::Str tempName;          // stem of the decompression's temporary file
  Varisift::Str callMethod;        // base-calling method named in the file
  int status = Ok;

  TraceReader();
  ~TraceReader();
  TraceReader(const TraceReader&) = delete;
  TraceReader& operator=(const TraceReader&) = delete;

  // directory := dir with a '/' appended unless it ends in one.
  void SetDirectory(const Varisift::Str& dir);

  // Reads the chromatogram directory + name; a name ending in ".gz" loses that
  // ending in the caller's string.  A missing name is tried with ".gz" too.
  bool Read(Varisift::Str& name);
  using Varisift::FileReader::Read;  // the byte reads of the base stay visible

  // Gives out[0..3] new arrays (released with delete[] by the caller) holding
  // traces A, C, G and T; *count := samples.
  void CopyTraces(std::uint16_t* out[4], int* count) const;
  // Copies trace A, C, G or T (index 0 to 3) into dst, which holds `samples`
  // values; any other index does nothing.
  void GetTrace(std::uint16_t* dst, unsigned index) const;
  void GetTraces(std::uint16_t* dst[4]) const;

  // False without bases.  Otherwise bases and peaks are filled (baseCount bytes
  // and baseCount + 1 positions) and, when some quality byte read as a signed
  // byte is 10 or more, quality too, with the result true; else false and
  // quality is left unchanged.
  bool GetBaseCalls(Varisift::Str& bases, Varisift::Str& quality,
                    Varisift::Vector<long>& peaks) const;

  // The two format readers; false when the file is not a readable trace of
  // that format.  base: offset of the ABIF header (0, or 128 behind a prefix).
  bool ReadScf();
  bool ReadAbif(int base);

 private:
  long long fileSize_ = 0;  // size of the file being read

  void Forget();                                      // back to no data
  bool ReadFile(const Varisift::Str& path);           // steps 4 and 5 of Read
  bool Fits(long long offset, long long bytes) const;  // inside the file
  bool ReadBytesAt(long long offset, void* dst, long long n);
  bool ReadTrace16At(long long offset, std::vector<std::uint16_t>& dst, int n);
  bool PeaksInsideSamples() const;
  bool BasesArePrintable() const;
  void FindScfCallMethod(long long offset, long long size);
};

}  // namespace Chromaprep
