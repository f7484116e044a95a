// The four dye traces of a synthetic read, and the minimal ABIF layout that
// fauxtrace writes them in.
//
// Every letter k of the read (upper case, letters only) that is A, C, G or T is
// one clean peak in its own channel: the 13-sample shape below placed at the
// samples 12k + 6 .. 12k + 18, so that its top lies at sample 12k + 12.  Other
// letters leave every channel at 0.  A read of n letters has 12n + 12 samples.
// Where the shapes of two neighbouring letters of the same channel meet (the
// last sample of one is the first of the next) the later letter's value stands
// there; the shapes are put in place, never added.
//
// The samples are computed on demand, a block at a time, so that writing a long
// read needs no arrays of the whole trace.
#pragma once

#include <cstdint>
#include <string>

namespace Varisift {

class SyntheticTrace {
 public:
  enum : int {
    kSpacing = 12,      // samples from one letter's peak to the next
    kShapeSize = 13,    // samples of one peak
    kShapeStart = 6,    // first sample of letter 0's peak
    kChannels = 4       // A, C, G, T
  };
  // The largest sample count whose ABIF file still has 32-bit signed offsets
  // (the last trace ends at 296 + 8 * samples), and the letters that give it.
  static const long kMaxSamples = 268435400L;
  static const long kMaxLetters = kMaxSamples / kSpacing - 1;

  // The peak shape, indexed 0 .. 12.
  static const std::uint16_t kShape[kShapeSize];

  // letters: upper-case letters, as LettersOf gives them.
  explicit SyntheticTrace(const std::string& letters);

  // The letters of a sequence text: each character upper-cased, letters only.
  static std::string LettersOf(const char* text, long length);

  long Letters() const { return static_cast<long>(letters_.size()); }
  long Samples() const { return kSpacing * Letters() + kSpacing; }
  // Sample of letter k's peak top.
  static long PeakPosition(long k) { return kSpacing * k + kSpacing; }
  const std::string& LetterText() const { return letters_; }

  // Channel 0 .. 3 (A, C, G, T) of a letter, -1 for any other letter.
  static int ChannelOf(char letter);

  // The value of channel c at sample s (0 <= s < Samples()).
  std::uint16_t Value(int c, long s) const;

  // out[i] = Value(c, first + i) for i < count.
  void Fill(int c, long first, long count, std::uint16_t* out) const;

 private:
  std::string letters_;
  std::string channels_;  // per letter: its channel 0 .. 3, or 4 for none
};

// The ABIF file of a synthetic trace: a 128-byte header, six directory
// entries (FWO_ "ACGT", LANE 80, DATA 9 to 12) and the four traces A, C, G, T
// one after another, every number big-endian.
namespace Abif {

enum : int {
  kHeaderSize = 128,
  kEntrySize = 28,
  kEntries = 6,
  kDataStart = kHeaderSize + kEntries * kEntrySize  // 296: trace A
};

// Fills out (kDataStart bytes) with the header and the directory of a file
// whose four traces hold `samples` values each.
void EncodeHeader(long samples, unsigned char* out);

}  // namespace Abif
}  // namespace Varisift
