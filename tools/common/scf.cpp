// Samples-only SCF 2.00 layout shared by chromaprep and fauxtrace.
#include "tools/common/scf.h"

#include <cstring>

namespace Varisift {
namespace Scf {

SamplesOnlyHeader::SamplesOnlyHeader() {
  // Zeroed first, so that the fields not set below, such as the counts and offsets of bases and
  // comments, stay 0.
  std::memset(bytes, 0, sizeof bytes);
  std::memcpy(bytes, ".scf", 4);
  PutBE32(bytes + kOffsetSamplesAt, kHeaderSize);
  std::memcpy(bytes + kOffsetVersion, "2.00", 4);
  PutBE32(bytes + kOffsetSampleSize, 2);
}

void SamplesOnlyHeader::SetSamples(std::uint32_t count) {
  PutBE32(bytes + kOffsetSamples, count);
}

void EncodePoints(const std::uint16_t* a, const std::uint16_t* c, const std::uint16_t* g,
                  const std::uint16_t* t, long first, long count, unsigned char* out) {
  // The traces are indexed from first but out from its own start: with first = 2048, a[2048] goes
  // to out[0]. A count of zero or less writes nothing.
  for (long i = first; i < first + count; ++i, out += kPointSize) {
    PutBE16(out, a[i]);
    PutBE16(out + 2, c[i]);
    PutBE16(out + 4, g[i]);
    PutBE16(out + 6, t[i]);
  }
}

}  // namespace Scf
}  // namespace Varisift
