// Expected files of a synthetic read, built independently of the program: the
// traces by placing each letter's peak shape into zeroed arrays, the files by
// laying out their fields one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/testkit.h"

namespace fauxexpect {

inline const std::vector<int>& Shape() {
  static const std::vector<int> shape = {32, 128, 320, 464, 576, 624, 640,
                                         624, 576, 464, 320, 128, 32};
  return shape;
}

// The four traces A, C, G, T of an upper-case letter text.
inline std::vector<std::vector<int>> Traces(const std::string& letters) {
  const size_t samples = 12 * letters.size() + 12;
  std::vector<std::vector<int>> traces(4, std::vector<int>(samples, 0));
  for (size_t k = 0; k < letters.size(); ++k) {
    const std::string::size_type c = std::string("ACGT").find(letters[k]);
    if (c == std::string::npos) continue;
    for (size_t j = 0; j < Shape().size(); ++j) traces[c][12 * k + 6 + j] = Shape()[j];
  }
  return traces;
}

inline void BE16(std::string& s, unsigned v) {
  s += static_cast<char>((v >> 8) & 0xFF);
  s += static_cast<char>(v & 0xFF);
}
inline void BE32(std::string& s, unsigned long v) {
  BE16(s, (v >> 16) & 0xFFFF);
  BE16(s, v & 0xFFFF);
}

inline std::string Scf(const std::string& letters) {
  const auto traces = Traces(letters);
  const unsigned long n = traces[0].size();
  std::string s = ".scf";
  BE32(s, n);    // samples
  BE32(s, 128);  // samples offset
  for (int i = 0; i < 6; ++i) BE32(s, 0);  // bases, clips, bases offset, comments
  s += "2.00";
  BE32(s, 2);    // sample size
  s.resize(128, '\0');
  for (unsigned long i = 0; i < n; ++i)
    for (int c = 0; c < 4; ++c) BE16(s, traces[c][i]);
  return s;
}

inline std::string Abif(const std::string& letters) {
  const auto traces = Traces(letters);
  const unsigned long n = traces[0].size();
  std::string s = "ABIF";
  BE16(s, 0);                 // version
  s += std::string(4, '\0');  // directory entry: no name
  BE32(s, 0);
  BE16(s, 0);
  BE16(s, 28);
  BE32(s, 6);
  BE32(s, 0);
  BE32(s, 128);
  BE32(s, 0);
  s += std::string(94, '\xFF');
  auto entry = [&](const char* name, unsigned long number, unsigned type, unsigned size,
                   unsigned long elements, unsigned long dataSize, const std::string& data) {
    s += name;
    BE32(s, number);
    BE16(s, type);
    BE16(s, size);
    BE32(s, elements);
    BE32(s, dataSize);
    s += data;
    BE32(s, 0);
  };
  entry("FWO_", 1, 2, 1, 4, 4, "ACGT");
  entry("LANE", 1, 4, 2, 1, 2, std::string("\0\x50\0\0", 4));
  for (unsigned long i = 0; i < 4; ++i) {
    std::string where;
    BE32(where, 296 + 2 * n * i);
    entry("DATA", 9 + i, 4, 2, n, 2 * n, where);
  }
  for (int c = 0; c < 4; ++c)
    for (unsigned long i = 0; i < n; ++i) BE16(s, traces[c][i]);
  return s;
}

// The PHD file with its TIME line masked as MaskTime leaves it.
inline std::string Phd(const std::string& readName, const std::string& chromatName,
                       const std::string& letters, const std::string& quality) {
  std::string s = "BEGIN_SEQUENCE " + readName + "\n\nBEGIN_COMMENT\nCHROMAT_FILE: " + chromatName +
                  "\nABI_THUMBPRINT: 0\nPHRED_VERSION: fauxTrace\nCALL_METHOD: fauxTrace\n"
                  "QUALITY_LEVELS: 99\nTIME: <time>\nTRACE_ARRAY_MIN_INDEX: 0\n"
                  "TRACE_ARRAY_MAX_INDEX: " +
                  std::to_string(12 * letters.size() + 11) +
                  "\nCHEM: unknown\nDYE: unknown\nEND_COMMENT\n\nBEGIN_DNA\n";
  for (size_t k = 0; k < letters.size(); ++k)
    s += std::string(1, letters[k]) + " " + quality + " " + std::to_string(12 * k + 12) + "\n";
  return s + "END_DNA\nEND_SEQUENCE\n";
}

inline std::string Poly(const std::string& readName, const std::string& letters) {
  std::string s = readName + " 1 1 1 1 1\n";
  for (size_t k = 0; k < letters.size(); ++k) {
    std::string amps = "0 0 0 0";
    const std::string::size_type c = std::string("ACGT").find(letters[k]);
    if (c != std::string::npos) amps.replace(2 * c, 1, "60000");
    s += std::string(1, letters[k]) + " " + std::to_string(12 * k + 12) +
         " 300000 1 N  -1  -1 -1 " + amps + "\n";
  }
  return s;
}

// Replaces the time stamp of a PHD file by "<time>", after checking that it
// has the calendar form "Thu Mar  5 14:07:09 2009".
inline std::string MaskTime(const std::string& phd) {
  return testkit::Mask(phd, {"TIME: [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                             "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n"},
                       "TIME: <time>\n");
}

}  // namespace fauxexpect
