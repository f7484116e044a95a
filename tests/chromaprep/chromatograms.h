// Small chromatograms written by the tests: an ABIF writer and an SCF writer
// (versions 2 and 3, 8-bit or 16-bit samples) with known traces, calls,
// qualities and peaks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chromatest {

struct Trace {
  std::vector<std::uint16_t> channel[4];  // A, C, G, T; equal lengths
  std::string bases;
  std::vector<unsigned char> quality;     // one per base
  std::vector<std::uint32_t> peaks;       // one per base
  std::string callMethod;                 // SPAC 2 / BCAL= comment; "" for none

  int Samples() const { return static_cast<int>(channel[0].size()); }
};

// A trace of `samples` points where base i (call calls[i]) has a triangular
// peak of height `top` at sample 10 * i + 5 in the channel of its letter
// (nothing for other letters), quality 20 + i % 40, peak position 10 * i + 5.
Trace Simple(const std::string& calls, int samples, std::uint16_t top = 1000);

struct AbifOptions {
  std::string order = "ACGT";  // FWO_ 1
  bool prefix128 = false;      // 128 bytes before the ABIF header
  bool withBases = true;       // PBAS 1, PCON 1, PLOC 1
  int data10Shortfall = 0;     // DATA 10 holds this many samples less
};

// The bytes of an ABIF file holding the trace: traces DATA 9..12 in the base
// order, PBAS/PCON/PLOC 1 and SPAC 2 (when callMethod is set), plus a few
// other tags (DATA 1, PBAS 2) that the reader must pass over.
std::string Abif(const Trace& trace, const AbifOptions& options = AbifOptions());

// The bytes of an SCF file (version '2' or '3', sample width 1 or 2 bytes);
// a BCAL= line in the comments when callMethod is set.  basesFirst stores the
// bases block before the samples block.
std::string Scf(const Trace& trace, char version, int width = 2, bool basesFirst = false);

// gzip-compressed bytes (through the gzip program).
std::string Gzip(const std::string& bytes);

}  // namespace chromatest
