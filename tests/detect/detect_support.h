// In-memory contigs and reads for the detection tests: a consensus, reads
// placed on it with their per-base arrays sized, and the fields the loader
// would fill set directly by the test.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "input/parameters.h"
#include "lib/str.h"
#include "model/contig.h"
#include "model/sequence.h"

namespace detect_test {

// n bases drawn from A, C, G, T by a fixed generator: the same text for the
// same seed on every platform.
inline std::string RandomBases(long n, unsigned seed) {
  std::string s;
  unsigned x = seed;
  for (long i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s += "ACGT"[(x >> 16) & 3];
  }
  return s;
}

struct MiniContig {
  Varisift::Parameters settings;
  Varisift::Contig contig;

  explicit MiniContig(const std::string& consensus) : contig(&settings) {
    contig.consensus.SetName("c1", 0, false);
    contig.SetConsensus(consensus);
  }

  // A read over the columns start .. start + padded length - 1, clipped to
  // all its bases, valid, with every quality 40 and every amplitude 0.
  Varisift::Sequence* AddRead(const std::string& name, const std::string& padded, long start = 0,
                              bool complemented = false) {
    std::unique_ptr<Varisift::Sequence> holder(new Varisift::Sequence(&settings));
    Varisift::Sequence* read = holder.get();
    read->SetName(Varisift::Str(name.c_str()), start, complemented, nullptr);
    read->readIndex = static_cast<long>(contig.readNames.names.size());
    contig.readNames.names.push_back(name);
    Varisift::Str text(padded.c_str());
    read->SetPaddedSequence(text);
    read->AllocateBaseArrays();
    read->contig = &contig;
    read->clipStart = 1;
    read->clipEnd = read->unpaddedLength;
    read->firstColumn = std::max(start, 0L);
    read->endColumn = std::min(start + read->paddedLength, contig.paddedLength);
    for (long u = 1; u <= read->unpaddedLength; ++u) {
      read->qualities[static_cast<size_t>(u)] = 40;
      read->secondaryCalls[u] = 'N';
    }
    for (long i = 0; i <= read->unpaddedLength + 1; ++i)
      read->peakPositions[static_cast<size_t>(i)] = i == read->unpaddedLength + 1 ? 2147483647 : 12 * i;
    contig.PushBack(holder);
    return read;
  }
};

}  // namespace detect_test
