/*
 * Computes four synthetic traces from a sequence and builds the ABIF header that goes before such
 * samples. The constructor maps each letter to a channel once, and Value then derives a sample
 * from its index alone, so Fill can produce a trace in pieces and in any order without storing it.
 * Only capital letters get a channel, which is why raw text has to pass through LettersOf first.
 */
#include "tools/fauxtrace/synthetic_trace.h"

#include <cctype>
#include <cstring>

#include "tools/common/scf.h"

namespace Varisift {

const std::uint16_t SyntheticTrace::kShape[SyntheticTrace::kShapeSize] = {
    32, 128, 320, 464, 576, 624, 640, 624, 576, 464, 320, 128, 32};

const long SyntheticTrace::kMaxSamples;
const long SyntheticTrace::kMaxLetters;

namespace {
// Differs from channels 0 to 3, so a letter such as N keeps its slot but raises no peak.
const char kNoChannel = 4;
}

SyntheticTrace::SyntheticTrace(const std::string& letters) : letters_(letters) {
  channels_.resize(letters_.size());
  for (std::string::size_type k = 0; k < letters_.size(); ++k) {
    int c = ChannelOf(letters_[k]);
    channels_[k] = static_cast<char>(c < 0 ? kNoChannel : c);
  }
}

std::string SyntheticTrace::LettersOf(const char* text, long length) {
  std::string letters;
  letters.reserve(static_cast<std::string::size_type>(length > 0 ? length : 0));
  for (long i = 0; i < length; ++i) {
    // Converted because isalpha is undefined for negative values other than EOF.
    unsigned char ch = static_cast<unsigned char>(text[i]);
    // isalpha in the C locale: the 52 ASCII letters only.
    if (std::isalpha(ch)) letters.push_back(static_cast<char>(std::toupper(ch)));
  }
  return letters;
}

int SyntheticTrace::ChannelOf(char letter) {
  switch (letter) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return -1;
  }
}

std::uint16_t SyntheticTrace::Value(int c, long s) const {
  // Has to precede the division, which truncates toward zero: one sample before the start would
  // give k = 0 and o = -1, outside kShape.
  if (s < kShapeStart) return 0;
  const long k = (s - kShapeStart) / kSpacing;
  const long o = (s - kShapeStart) % kSpacing;
  const long n = Letters();
  const char want = static_cast<char>(c);
  // The current letter takes precedence where two shapes meet: in AA both candidates are 32, and
  // they are not added. Past the last letter, k = n falls through to its closing sample.
  if (k < n && channels_[static_cast<std::string::size_type>(k)] == want) return kShape[o];
  // The last sample of the previous letter's shape, where this letter has none.
  if (o == 0 && k >= 1 && k - 1 < n &&
      channels_[static_cast<std::string::size_type>(k - 1)] == want)
    return kShape[kShapeSize - 1];
  return 0;
}

void SyntheticTrace::Fill(int c, long first, long count, std::uint16_t* out) const {
  for (long i = 0; i < count; ++i) out[i] = Value(c, first + i);
}

namespace Abif {

namespace {

// One directory entry: tag name, number, element type, element size, number of
// elements, data size, data offset (or the data itself), data handle 0.
void PutEntry(unsigned char* p, const char* name, std::uint32_t number, std::uint16_t type,
              std::uint16_t elementSize, std::uint32_t elements, std::uint32_t dataSize,
              const unsigned char* data) {
  std::memcpy(p, name, 4);
  Scf::PutBE32(p + 4, number);
  Scf::PutBE16(p + 8, type);
  Scf::PutBE16(p + 10, elementSize);
  Scf::PutBE32(p + 12, elements);
  Scf::PutBE32(p + 16, dataSize);
  // Copied as is, so the caller supplies either the value itself or an offset already in
  // big-endian order.
  std::memcpy(p + 20, data, 4);
  Scf::PutBE32(p + 24, 0);
}

void PutDataEntry(unsigned char* p, std::uint32_t number, std::uint32_t samples,
                  std::uint32_t offset) {
  unsigned char where[4];
  Scf::PutBE32(where, offset);
  PutEntry(p, "DATA", number, 4, 2, samples, 2 * samples, where);
}

}  // namespace

void EncodeHeader(long samples, unsigned char* out) {
  const std::uint32_t n = static_cast<std::uint32_t>(samples);
  std::memset(out, 0, kDataStart);
  std::memcpy(out, "ABIF", 4);
  Scf::PutBE16(out + 4, 0);  // version
  // The directory's own entry: no name, number 0, type 0, entries of 28
  // bytes, 6 of them, no data size, directory at offset 128, handle 0.
  Scf::PutBE16(out + 14, 0);
  Scf::PutBE16(out + 16, kEntrySize);
  Scf::PutBE32(out + 18, kEntries);
  Scf::PutBE32(out + 22, 0);
  Scf::PutBE32(out + 26, kHeaderSize);
  Scf::PutBE32(out + 30, 0);
  std::memset(out + 34, 0xFF, kHeaderSize - 34);

  unsigned char* entry = out + kHeaderSize;
  const unsigned char order[4] = {'A', 'C', 'G', 'T'};
  PutEntry(entry, "FWO_", 1, 2, 1, 4, 4, order);
  entry += kEntrySize;
  // One 16-bit element, 80 in big-endian order; the last two bytes only pad the field.
  const unsigned char lane[4] = {0, 80, 0, 0};
  PutEntry(entry, "LANE", 1, 4, 2, 1, 2, lane);
  entry += kEntrySize;
  // The traces lie one after another in the order given by FWO_, not interleaved: with n = 1000
  // they start 0, 2000, 4000 and 6000 bytes after kDataStart.
  for (std::uint32_t i = 0; i < 4; ++i, entry += kEntrySize)
    PutDataEntry(entry, 9 + i, n, kDataStart + 2 * n * i);
}

}  // namespace Abif
}  // namespace Varisift
