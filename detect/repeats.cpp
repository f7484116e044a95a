// Tandem-repeat finders.  FindMicrosatellites scores every position for a
// match with the base one unit further on (forward) and one unit back
// (backward); positions where both running scores are positive form the
// repeat.  FindRepeats counts exact consecutive copies of a unit.
#include "detect/repeats.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <iterator>

#include "model/text_sequence.h"

namespace Varisift {

namespace {

// Minimum run score for a microsatellite of unit length 1..6.
const int kThreshold[6] = {7, 9, 11, 12, 14, 17};

// Padded index of every unpadded base 1..n (entry n + 1: the padded length).
std::vector<long> BaseIndices(const TextSequence& sequence) {
  const long n = sequence.unpaddedLength;
  std::vector<long> index(static_cast<size_t>(n) + 2, sequence.paddedLength);
  for (long i = 0; i < sequence.paddedLength; ++i) {
    const long v = sequence.paddedToUnpadded[i];
    if (v > 0) index[v] = i;
  }
  return index;
}

// Zeroes every maximal stretch of positive values within lo..hi whose
// largest value stays below the threshold.
void DropWeakRuns(std::vector<int>& score, long lo, long hi, int threshold) {
  long i = lo;
  while (i <= hi) {
    if (score[i] <= 0) {
      ++i;
      continue;
    }
    long j = i;
    int peak = 0;
    while (j <= hi && score[j] > 0) {
      peak = std::max(peak, score[j]);
      ++j;
    }
    if (peak < threshold) std::fill(score.begin() + i, score.begin() + j, 0);
    i = j;
  }
}

}  // namespace

void FindMicrosatellites(const TextSequence& sequence, std::multimap<long, RepeatSite>& sites) {
  const long n = sequence.unpaddedLength;
  if (n < 20) return;  // no flag can be set in a shorter sequence
  const char* b = sequence.bases.data();  // b[1..n]
  std::vector<std::vector<int>> forward(6, std::vector<int>(n + 1, 0));
  std::vector<std::vector<int>> backward(6, std::vector<int>(n + 1, 0));
  for (int p = 1; p <= 6; ++p) {
    std::vector<int>& f = forward[p - 1];
    for (long i = 1; i <= n - 6; ++i) {
      const int s = b[i] == 'N' ? -1 : (b[i] == b[i + p] ? 1 : -2);
      f[i] = std::max(0, f[i - 1] + s);
    }
    std::vector<int>& r = backward[p - 1];
    for (long i = n - 1; i >= 7; --i) {
      const int s = b[i] == 'N' ? -1 : (b[i] == b[i - p] ? 1 : -2);
      r[i] = std::max(0, (i + 1 <= n ? r[i + 1] : 0) + s);
    }
  }
  const std::vector<long> index = BaseIndices(sequence);
  for (int p = 1; p <= 6; ++p) {
    std::vector<int>& f = forward[p - 1];
    std::vector<int>& r = backward[p - 1];
    const int threshold = kThreshold[p - 1];
    DropWeakRuns(f, 1, n - 6, threshold);
    DropWeakRuns(r, 7, n - 1, threshold);
    for (long i = 1; i <= n - 6; ++i) f[i] = (f[i] > 0 && r[i] > 0) ? 1 : 0;
    long i = 1;
    while (i <= n - 6) {
      if (f[i] == 0) {
        ++i;
        continue;
      }
      const long start = i;
      while (i <= n - 6 && f[i] != 0) ++i;
      const long end = i;  // first unflagged position
      for (int longer = p + 1; longer <= 6; ++longer) {
        std::vector<int>& g = forward[longer - 1];
        std::fill(g.begin() + start, g.begin() + end, 0);
      }
      if (end - start > threshold) {
        RepeatSite site;
        site.position = index[start];
        site.end = index[end];
        site.unitLength = p;
        auto existing = sites.find(site.position);
        if (existing != sites.end()) sites.erase(existing);
        sites.insert(std::make_pair(site.position, site));
      }
    }
  }
}

void FindRepeats(const TextSequence& sequence, std::multimap<long, RepeatSite>& sites,
                 const std::vector<int>& minimumCopies) {
  int minimum[11];
  for (int d = 1; d <= 10; ++d) {
    int value = 8;
    if (static_cast<size_t>(d) <= minimumCopies.size()) value = std::max(3, minimumCopies[d - 1]);
    minimum[d] = value;
  }
  const long n = sequence.unpaddedLength;
  if (n < 1) return;
  const char* b = sequence.bases.data();
  // Distance to the next base with the same letter (A, C, G, T only).
  std::vector<long> next(static_cast<size_t>(n) + 2, 0);
  long last[4] = {0, 0, 0, 0};
  for (long j = n; j >= 1; --j) {
    int k = -1;
    switch (b[j]) {
      case 'A': k = 0; break;
      case 'C': k = 1; break;
      case 'G': k = 2; break;
      case 'T': k = 3; break;
      default: break;
    }
    if (k < 0) continue;
    next[j] = last[k] != 0 ? last[k] - j : 0;
    last[k] = j;
  }
  // Padded index of a base: the first index from base - 1 on whose map
  // value is at least the base's position (the padded length past the end).
  auto paddedIndex = [&](long base) {
    for (long i = std::max(0L, base - 1); i < sequence.paddedLength; ++i) {
      if (sequence.paddedToUnpadded[i] >= base) return i;
    }
    return sequence.paddedLength;
  };
  long lastEnd = 0;
  bool filed = false;
  long j = 1;
  while (j <= n) {
    const long d = next[j];
    if (d == 0 || d > 10) {
      ++j;
      continue;
    }
    long m = -1;
    for (long u = 0; u < d; ++u) {
      long copies = 1;
      for (long pos = j + u + d; pos < n && b[pos] == b[j + u]; pos += d) ++copies;
      if (m < 0 || copies < m) m = copies;
      if (m <= 2) break;
    }
    if (m < minimum[d]) {
      ++j;
      continue;
    }
    const long start = sequence.offset + paddedIndex(j);
    j += m * d;
    const long end = sequence.offset + paddedIndex(j);
    if (filed && start <= lastEnd + 10) {
      RepeatSite& merged = std::prev(sites.end())->second;
      merged.position -= 1;
      merged.end = end;
    } else {
      RepeatSite site;
      site.position = start;
      site.end = end;
      site.unitLength = d;
      sites.insert(std::make_pair(start, site));
      lastEnd = end;
      filed = true;
    }
    ++j;
  }
}

void DumpRepeatTables(const char* bases, long n, const std::vector<std::vector<int>>& forward,
                      const std::vector<std::vector<int>>& backward, const char* label) {
  std::ostream& out = std::cout;
  out << "BEGIN DEBUG: " << label << "\n";
  for (long i = 1; i <= n; ++i) {
    out << bases[i] << ' ';
    for (int k = 0; k < 6; ++k) out << std::setw(3) << forward[k][i] << ' ';
    out << "    ";
    for (int k = 0; k < 6; ++k) out << std::setw(3) << backward[k][i] << ' ';
    out << "\n";
  }
  out << "END DEBUG: " << label << "\n\n";
}

}  // namespace Varisift
