// Clustering of the reads' indel positions into loci: positions are grouped
// where neighbours lie at most `gap` apart; a group that spans more than
// `maxSpan` is split by one-dimensional k-medians with random restarts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unistd.h>

#include "detect/indel_detector.h"

namespace Varisift {

// Turns a list of indel positions into loci with start and end set. FindLoci is the entry:
// GroupByGap sorts and chains a copy of the positions, and a group no wider than the limit becomes
// one locus directly. A wider group goes repeatedly through RandomSample for start centres and
// KMedians for an assignment, and the assignment with the smallest total distance is cut into
// loci. The draws share the process-wide rand() state, seeded once per FindLoci call.
double IndelDetector::Median(std::vector<long> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  if (n == 0) return 0.0;
  if (n % 2 == 1) return static_cast<double>(values[(n - 1) / 2]);
  return static_cast<double>(values[n / 2 - 1] + values[n / 2]) * 0.5;
}

// Needs gap of at least 1: at 0 the sentinel would equal the last position, join its group, and
// that group would never be pushed.
std::unique_ptr<std::vector<std::vector<long> > > IndelDetector::GroupByGap(std::vector<long>& positions,
                                                                            long gap) {
  std::unique_ptr<std::vector<std::vector<long> > > groups(new std::vector<std::vector<long> >());
  if (positions.empty()) return groups;
  std::sort(positions.begin(), positions.end());
  // The sentinel closes the last real group and forms one of its own.
  positions.push_back(positions.back() + 20 * gap);
  std::vector<long> current(1, positions[0]);
  for (size_t i = 1; i < positions.size(); ++i) {
    if (positions[i] - positions[i - 1] <= gap) {
      current.push_back(positions[i]);
    } else {
      groups->push_back(current);
      current.assign(1, positions[i]);
    }
  }
  // The sentinel's own group is still in current and is left out: 100, 140, 300 with gap 50 give
  // {100, 140} and {300}.
  return groups;
}

std::unique_ptr<std::vector<long> > IndelDetector::RandomSample(const std::vector<long>& values, int k) {
  const long n = static_cast<long>(values.size());
  std::vector<long> index(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) index[static_cast<size_t>(i)] = i;
  for (long m = n; m >= 1; --m) {
    long j = static_cast<long>(std::rand() / 2147483647.0 * static_cast<double>(m));
    // rand() can return its maximum, which makes j equal to m, one past the part still being
    // shuffled.
    if (j > m - 1) j = m - 1;
    std::swap(index[static_cast<size_t>(m - 1)], index[static_cast<size_t>(j)]);
  }
  std::unique_ptr<std::vector<long> > sample(new std::vector<long>());
  const long take = std::min<long>(std::max(k, 0), n);
  for (long i = 0; i < take; ++i) sample->push_back(values[static_cast<size_t>(index[static_cast<size_t>(i)])]);
  return sample;
}

// Refines centres in place; total belongs to the returned assignment. Ties go to the lower centre
// index.
std::vector<int> IndelDetector::KMedians(const std::vector<long>& group, int k, std::vector<long>& centres,
                                         long& total) {
  const size_t n = group.size();
  const size_t clusters = std::min(static_cast<size_t>(std::max(k, 0)), centres.size());
  std::vector<int> clustering(n, 0);
  total = 0;
  if (clusters == 0) return clustering;
  for (int iteration = 1;; ++iteration) {
    total = 0;
    std::vector<long> members(clusters, 0);
    for (size_t i = 0; i < n; ++i) {
      size_t best = 0;
      long bestDistance = std::labs(group[i] - centres[0]);
      for (size_t j = 1; j < clusters; ++j) {
        const long d = std::labs(group[i] - centres[j]);
        if (d < bestDistance) {
          bestDistance = d;
          best = j;
        }
      }
      clustering[i] = static_cast<int>(best);
      total += bestDistance;
      ++members[best];
    }
    // An empty cluster has no median, so the run ends with this round's assignment. Equal start
    // centres cause this, since the later one wins no position.
    if (std::find(members.begin(), members.end(), 0L) != members.end()) break;
    std::vector<long> updated(clusters);
    long change = 0;
    for (size_t j = 0; j < clusters; ++j) {
      std::vector<long> own;
      own.reserve(static_cast<size_t>(members[j]));
      for (size_t i = 0; i < n; ++i) {
        if (clustering[i] == static_cast<int>(j)) own.push_back(group[i]);
      }
      // Members 10 and 13 have median 11.5 and give centre 11.
      updated[j] = static_cast<long>(Median(own));  // truncated toward zero
      change += std::labs(updated[j] - centres[j]);
    }
    if (change == 0) break;
    for (size_t j = 0; j < clusters; ++j) centres[j] = updated[j];
    if (iteration >= 101) break;
  }
  return clustering;
}

std::unique_ptr<std::vector<IndelLocusResults> > IndelDetector::FindLoci(std::vector<long>& positions, long gap,
                                                                       long maxSpan) {
  std::unique_ptr<std::vector<IndelLocusResults> > loci(new std::vector<IndelLocusResults>());
  if (positions.empty() || gap < 1) return loci;
  std::srand(static_cast<unsigned>(getpid()));
  positions.push_back(positions.back());
  std::vector<long> sorted(positions);
  std::unique_ptr<std::vector<std::vector<long> > > groups = GroupByGap(sorted, gap);
  for (const std::vector<long>& g : *groups) {
    const long span = g.back() - g.front();
    if (span <= maxSpan) {
      IndelLocusResults locus;
      locus.start = g.front();
      locus.end = g.back();
      loci->push_back(locus);
      continue;
    }
    // Span 120 with gap 50 gives k = 3. Neighbours lie at most gap apart, so k stays below the
    // group's size and the sample can supply every centre.
    const int k = static_cast<int>(std::ceil(static_cast<double>(span) / static_cast<double>(gap)));
    std::unique_ptr<std::vector<long> > centres = RandomSample(g, k);
    long bestTotal = 0;
    std::vector<int> best = KMedians(g, k, *centres, bestTotal);
    for (size_t restart = 0; restart < g.size(); ++restart) {
      centres = RandomSample(g, k);
      long total = 0;
      std::vector<int> clustering = KMedians(g, k, *centres, total);
      // Strictly smaller, so the earliest of equal results stays.
      if (total < bestTotal) {
        bestTotal = total;
        best.swap(clustering);
      }
    }
    size_t first = 0;
    for (size_t i = 1; i <= g.size(); ++i) {
      // The group is sorted and nearest-centre clusters are contiguous, so each label change is a
      // boundary. Labels follow the random centre order: 100, 140, 180, 220 labelled 2, 2, 0, 1
      // give loci 100-140, 180-180 and 220-220.
      if (i == g.size() || best[i] != best[i - 1]) {
        IndelLocusResults locus;
        locus.start = g[first];
        locus.end = g[i - 1];
        loci->push_back(locus);
        first = i;
      }
    }
  }
  return loci;
}

}  // namespace Varisift
