// Layout of the samples-only SCF 2.00 chromatogram that both preparation tools
// write, and the writer of such a file.
//
// A samples-only file is a 128-byte header followed by `samples` sample points
// of 8 bytes each: the values of A, C, G and T, each 16-bit big-endian.  It has
// no bases and no comments; the chromatogram reader of chromaprep reads it back
// with its traces and without base calls.
//
// Use:
//   // through any buffered writer with WriteBytes(const char*, int), such as
//   // Varisift::FileWriter (open it first, close it afterwards):
//   Varisift::Scf::WriteSamplesOnly(writer, a, c, g, t, count);
//
//   // or build the bytes yourself:
//   Varisift::Scf::SamplesOnlyHeader header;   // the template, samples 0
//   header.SetSamples(count);                  // header.bytes: 128 bytes
//   Varisift::Scf::EncodePoints(a, c, g, t, first, n, out);  // 8 * n bytes
//
// The header template (32-bit big-endian numbers):
//   0 magic ".scf"   4 samples   8 samples offset 128   12..35 zero (bases,
//   clips, bases offset, comments size and offset)   36 version "2.00"
//   40 sample size 2   44 code set 0   48 private size 0   52 private offset 0
//   56..127 spare, zero.
#pragma once

#include <cstdint>

namespace Varisift {
namespace Scf {

enum : int {
  kHeaderSize = 128,      // bytes of an SCF header
  kPointSize = 8,         // bytes of one 16-bit sample point (A, C, G, T)
  kOffsetSamples = 4,     // header field: number of sample points
  kOffsetSamplesAt = 8,   // header field: file offset of the samples
  kOffsetBases = 12,      // header field: number of bases
  kOffsetBasesAt = 24,    // header field: file offset of the bases
  kOffsetCommentsSize = 28,
  kOffsetCommentsAt = 32,
  kOffsetVersion = 36,    // four characters, e.g. "2.00" or "3.00"
  kOffsetSampleSize = 40  // 1 for 8-bit samples, 2 for 16-bit samples
};

// Stores v big-endian in the four bytes at p.
inline void PutBE32(unsigned char* p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// Stores v big-endian in the two bytes at p.
inline void PutBE16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v >> 8);
  p[1] = static_cast<unsigned char>(v);
}

// The 128-byte header of a samples-only SCF 2.00 file.
struct SamplesOnlyHeader {
  unsigned char bytes[kHeaderSize];

  SamplesOnlyHeader();                  // the template above, samples 0
  void SetSamples(std::uint32_t count);  // the samples field
};

// Writes the sample points first .. first + count - 1 of the four traces as
// 8-byte points (A, C, G, T, each 16-bit big-endian) to out, which holds at
// least 8 * count bytes.
void EncodePoints(const std::uint16_t* a, const std::uint16_t* c, const std::uint16_t* g,
                  const std::uint16_t* t, long first, long count, unsigned char* out);

// Writes a whole samples-only SCF 2.00 file (header, then count points)
// through writer.WriteBytes(const char*, int), with header's samples field set
// to count.  The points are encoded in chunks, so the cost is one block copy
// per chunk, never a call per value.
template <class Writer>
void WriteSamplesOnly(Writer& writer, SamplesOnlyHeader& header, const std::uint16_t* a,
                      const std::uint16_t* c, const std::uint16_t* g, const std::uint16_t* t,
                      long count) {
  header.SetSamples(count < 0 ? 0u : static_cast<std::uint32_t>(count));
  writer.WriteBytes(reinterpret_cast<const char*>(header.bytes), kHeaderSize);
  enum : long { kChunk = 2048 };
  unsigned char chunk[kChunk * kPointSize];
  for (long first = 0; first < count; first += kChunk) {
    const long n = count - first < kChunk ? count - first : kChunk;
    EncodePoints(a, c, g, t, first, n, chunk);
    writer.WriteBytes(reinterpret_cast<const char*>(chunk), static_cast<int>(n * kPointSize));
  }
}

// The same with the template header.
template <class Writer>
void WriteSamplesOnly(Writer& writer, const std::uint16_t* a, const std::uint16_t* c,
                      const std::uint16_t* g, const std::uint16_t* t, long count) {
  SamplesOnlyHeader header;
  WriteSamplesOnly(writer, header, a, c, g, t, count);
}

}  // namespace Scf
}  // namespace Varisift
