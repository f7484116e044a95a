// The per-read heterozygous-indel test on in-memory reads: clean reads make
// no call, mixed reads give the indel's length and position in either
// orientation, and intervals the read or the consensus does not hold give
// no call without reading outside the arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "detect/het_indel_results.h"
#include "detect/indel_log_prob_tables.h"
#include "detect_support.h"
#include "indel_band_reference.h"
#include "model/text_sequence.h"

using namespace Varisift;
using detect_test::MiniContig;
using detect_test::RandomBases;

namespace {

// Trace values of a base: the called channel's amplitude, the secondary
// channel's, and the quality.
void SetBase(Sequence& read, long u, char secondary, long primaryAmp, long secondaryAmp,
             long quality) {
  const char call = read.primaryCalls[u];
  read.polySecondaryCalls[static_cast<std::size_t>(u)] = secondary;
  read.primaryAmplitude[u] = primaryAmp;
  read.secondaryAmplitude[u] = secondary == 'N' ? 0 : secondaryAmp;
  read.amplitudeA[u] = read.amplitudeC[u] = read.amplitudeG[u] = read.amplitudeT[u] = 0;
  OffsetVec<long>* channel[4] = {&read.amplitudeA, &read.amplitudeC, &read.amplitudeG,
                                 &read.amplitudeT};
  for (int b = 0; b < 4; ++b) {
    if ("ACGT"[b] == call) (*channel[b])[u] = primaryAmp;
    if ("ACGT"[b] == secondary) (*channel[b])[u] = secondaryAmp;
  }
  read.qualities[static_cast<std::size_t>(u)] = static_cast<char>(quality);
}

// A read over the whole consensus: clean in front of the indel point, a
// mixture of the consensus and the second allele behind it.  shift > 0: the
// second allele lacks `shift` bases at `point`; shift < 0: it carries
// -shift extra bases there.  A complemented read is mixed below the point
// (its reading direction runs downwards).  shift 0 gives a clean read.
struct HetRead {
  MiniContig mini;
  Sequence* read;
  std::string X;

  HetRead(long length, long point, long shift, bool complemented, unsigned seed = 7)
      : mini(RandomBases(length, seed)), X(RandomBases(length, seed)) {
    read = mini.AddRead("r1", X, 0, complemented);
    const std::string inserted = RandomBases(-shift > 0 ? -shift : 0, seed + 1);
    const long step = complemented ? -1 : 1;
    for (long u = 1; u <= length; ++u) {
      const long behind = (u - point) * step;  // 0 at the point, growing in reading direction
      if (shift == 0 || behind < 0) {
        SetBase(*read, u, 'N', 1000, 0, 40);
        continue;
      }
      char second = 'N';
      if (shift > 0) {
        const long q = u + step * shift;
        second = q >= 1 && q <= length ? X[static_cast<std::size_t>(q - 1)] : 'N';
      } else if (behind < -shift) {
        second = inserted[static_cast<std::size_t>(behind)];
      } else {
        const long q = u + step * shift;
        second = q >= 1 && q <= length ? X[static_cast<std::size_t>(q - 1)] : 'N';
      }
      if (second == X[static_cast<std::size_t>(u - 1)]) second = 'N';
      SetBase(*read, u, second, 500, 400, 20);
    }
  }

  // One call with the detector's settings (band 20, gap probability 0.05).
  HetIndelResults Test(long start, long end, long maxLength = 30, double initialLlr = -7.0) {
    HetIndelResults r;
    r.llr = initialLlr;
    std::map<char, double> sums;
    std::map<char, long> counts;
    read->TestHetIndel(start, end, mini.contig.consensus, r, IndelLogProbTables(), maxLength,
                       maxLength, false, sums, counts, -1.0, 20, 0.05);
    return r;
  }
};

// The likelihoods and the best candidate of two results (a record, or the
// plain computation further down) are the same.
template <class Got, class Want>
void ExpectSameLikelihoods(const Got& r, const Want& want) {
  EXPECT_EQ(r.pNonIndel, want.pNonIndel);
  EXPECT_EQ(r.pIndel, want.pIndel);
  EXPECT_EQ(r.pIndelIR, want.pIndelIR);
  EXPECT_EQ(r.indelLen, want.indelLen);
  EXPECT_EQ(r.downstreamLen, want.downstreamLen);
  EXPECT_EQ(r.nSites, want.nSites);
  EXPECT_EQ(r.indelPosn, want.indelPosn);
}

}  // namespace

TEST(HetIndelTest, CleanReadMakesNoCall) {
  HetRead h(400, 0, 0, false);
  const HetIndelResults r = h.Test(40, 360);
  EXPECT_GT(r.pIndel, -1e20);  // every shift was scored ...
  EXPECT_LT(r.pIndel, r.pNonIndel);  // ... and none explains the read better
  EXPECT_EQ(r.llr, -7.0);
}

TEST(HetIndelTest, MixedReadGivesLengthAndPosition) {
  struct Case {
    long shift;
    bool complemented;
    long point;
    long expectedPosn;
  } cases[] = {
      // An insertion's inserted bases are scored against a blank, in front
      // of the point where the mixture is taken up.
      {5, false, 200, 200}, {12, false, 180, 180}, {-4, false, 200, 200},
      {5, true, 200, 200},  {-6, true, 220, 220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shift " << c.shift << " complemented " << c.complemented);
    HetRead h(400, c.point, c.shift, c.complemented);
    const HetIndelResults r = h.Test(40, 360);
    EXPECT_EQ(r.indelLen, std::labs(c.shift));
    EXPECT_NEAR(r.indelPosn, c.expectedPosn, 1);
    EXPECT_GT(r.llr, -1.0);
    // The mixed part runs from the point to the walk's end (interval end 360
    // forward, start 40 complemented, the walk stopping one short of it).
    EXPECT_EQ(r.downstreamLen, c.complemented ? r.indelPosn - 40 : 360 - r.indelPosn);
    EXPECT_NEAR(r.htRatio, 0.8, 1e-6);                           // 400 / 500
    EXPECT_NEAR(r.htDrop, std::log(1001.0) - std::log(501.0), 1e-9);  // 1000 -> 500
    EXPECT_NEAR(r.upstreamQ, 40.0 * (r.nSites + 1 - r.downstreamLen) /
                                 (r.nSites + 1 - r.downstreamLen + 1), 1e-9);
    EXPECT_EQ(r.upHtRatio, -1.0);  // no secondary peak in front of the point
  }
}

TEST(HetIndelTest, CarriedUpstreamStatistics) {
  // With the flag cleared the carried maps are replaced by the call's own
  // upstream sums, whatever they held: one count per called base in front
  // of the point.
  HetRead h(400, 200, 5, false);
  HetIndelResults r;
  std::map<char, double> sums{{'X', 99.0}};
  std::map<char, long> counts{{'X', 99}};
  h.read->TestHetIndel(40, 360, h.mini.contig.consensus, r, IndelLogProbTables(), 30, 30, false,
                       sums, counts, 12.5, 20, 0.05);
  long counted = 0;
  for (const auto& kv : counts) counted += kv.second;
  EXPECT_EQ(sums.count('X'), 0u);
  EXPECT_EQ(counted, r.nSites + 1 - r.downstreamLen);
  EXPECT_NEAR(sums['A'] / counts['A'], std::log(1001.0), 1e-9);
  EXPECT_GT(r.upstreamQ, 30.0);

  // With the flag set and the maps filled, the upstream quality and heights
  // are the carried ones: upstream means of ln(501) give no drop.
  for (auto& kv : sums) kv.second = std::log(501.0) * static_cast<double>(counts[kv.first]);
  HetIndelResults c;
  h.read->TestHetIndel(40, 360, h.mini.contig.consensus, c, IndelLogProbTables(), 30, 30, true,
                       sums, counts, 12.5, 20, 0.05);
  EXPECT_EQ(c.upstreamQ, 12.5);
  EXPECT_NEAR(c.htDrop, 0.0, 1e-9);
}

TEST(HetIndelTest, TooFewObservationsOrNoSplitPointLeaveTheRecord) {
  // All calls N in the interval: nothing scored and llr left as the caller set it.
  HetRead h(400, 200, 5, false);
  for (long u = 1; u <= 400; ++u) h.read->primaryCalls[u] = 'N';
  HetIndelResults r = h.Test(40, 360, 30, 1.5);
  EXPECT_EQ(r.pIndel, -1e20);
  EXPECT_EQ(r.pNonIndel, 0.0);
  EXPECT_EQ(r.pIndelIR, 0.0);
  EXPECT_EQ(r.downstreamLen, 0);
  EXPECT_EQ(r.indelLen, 0);
  EXPECT_EQ(r.llr, 1.5);

  // Four called bases are too few; five are scored.
  HetRead few(400, 200, 5, false);
  for (long u = 45; u <= 400; ++u) few.read->primaryCalls[u] = 'N';
  const HetIndelResults five = few.Test(40, 360, 2, 1.5);  // 40 .. 44: too short a mixture
  EXPECT_LT(five.pNonIndel, 0.0);
  EXPECT_EQ(five.llr, -7.0);
  HetRead four(400, 200, 5, false);
  for (long u = 44; u <= 400; ++u) four.read->primaryCalls[u] = 'N';
  const HetIndelResults f = four.Test(40, 360, 2, 1.5);
  EXPECT_EQ(f.pNonIndel, 0.0);
  EXPECT_EQ(f.llr, 1.5);

  // n - 2 < maxIns + 1: no split point, pIndel stays -1e20 and the gate says no.
  HetRead shortRead(400, 200, 5, false);
  const HetIndelResults s = shortRead.Test(200, 230, 30);
  EXPECT_EQ(s.pIndel, -1e20);
  EXPECT_LT(s.pNonIndel, 0.0);
  EXPECT_EQ(s.llr, -7.0);
}

TEST(HetIndelTest, IntervalOutsideTheReadOrTheConsensusMakesNoCall) {
  // Each interval reaches past the consensus, past the read, or starts at a
  // position the read does not cover; none may read outside an array.
  struct Case {
    const char* what;
    long start, end;
  } cases[] = {
      {"end past the consensus", 40, 100000},
      {"start past the consensus", 100000, 100050},
      {"start before the consensus, counted as 1, beside the read", -50, 300},
      {"end before the start's read", 40, 0},
      {"interval beside the read", 350, 399},
  };
  for (bool complemented : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (complemented ? " complemented" : ""));
      // The read covers consensus positions 101 .. 300 only.
      MiniContig mini(RandomBases(400, 3));
      Sequence* read = mini.AddRead("r1", RandomBases(400, 3).substr(100, 200), 100, complemented);
      for (long u = 1; u <= read->unpaddedLength; ++u) SetBase(*read, u, 'A', 500, 400, 20);
      HetIndelResults r;
      std::map<char, double> sums;
      std::map<char, long> counts;
      read->TestHetIndel(c.start, c.end, mini.contig.consensus, r, IndelLogProbTables(), 30, 30,
                         false, sums, counts, -1.0, 20, 0.05);
      EXPECT_EQ(r.pIndel, -1e20);
      EXPECT_EQ(r.llr, -7.0);
    }
  }
  // A read whose trace input was released gives no call either.
  HetRead h(400, 200, 5, false);
  h.read->ReleaseTraceInput();
  EXPECT_EQ(h.Test(40, 360).pIndel, -1e20);
}

TEST(HetIndelTest, AnIntervalStartBeforeTheConsensusCountsAsPosition1) {
  // A reverse read walks from the interval's end down towards its start: a
  // start below 1 is the read's base at position 1, so the read is tested
  // exactly as on [1, end].  A forward read's walk would begin before the
  // consensus: no call.
  HetRead reverse(400, 200, -6, true);
  const HetIndelResults from1 = reverse.Test(1, 360);
  EXPECT_GT(from1.llr, -1.0);
  EXPECT_EQ(from1.indelLen, 6);
  for (long start : {0L, -40L}) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const HetIndelResults r = reverse.Test(start, 360);
    ExpectSameLikelihoods(r, from1);
    EXPECT_EQ(r.llr, from1.llr);
  }
  HetRead forward(400, 200, 5, false);
  const HetIndelResults r = forward.Test(0, 360);
  EXPECT_EQ(r.pIndel, -1e20);
  EXPECT_EQ(r.llr, -7.0);
}

TEST(HetIndelTest, EqualTotalsKeepTheFirstShiftAndSplitPoint) {
  // With every emission 0.0 the diagonal scores 0.  A deletion's split
  // point stops one column short of it (one gap, ln 0.05); an insertion
  // longer than the band's half-width (20) takes the whole band row, so
  // every insertion of 21 .. 30 bases ties at 0 at every split point: the
  // longest insertion and the first split point (maxIns + 1) stand.  An
  // observed code absent from the tables (a secondary call equal to the
  // primary call) gives the same: every lookup adds 0.0.
  const std::vector<double> zeros(IndelLogProbTables::kIndelValues, 0.0);
  const IndelLogProbTables zeroTables(zeros.data(), zeros.data());
  HetRead clean(400, 0, 0, false);
  HetRead same(400, 0, 0, false);
  for (long u = 1; u <= 400; ++u)
    same.read->polySecondaryCalls[static_cast<std::size_t>(u)] = same.read->primaryCalls[u];
  struct Case {
    const char* what;
    HetRead& h;
    const IndelLogProbTables tables;
  } cases[] = {{"zero tables", clean, zeroTables}, {"absent observed codes", same, IndelLogProbTables()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HetIndelResults r;
    std::map<char, double> sums;
    std::map<char, long> counts;
    c.h.read->TestHetIndel(40, 360, c.h.mini.contig.consensus, r, c.tables, 30, 30, false, sums,
                           counts, -1.0, 20, 0.05);
    EXPECT_EQ(r.pNonIndel, 0.0);
    EXPECT_EQ(r.pIndel, 0.0);
    EXPECT_EQ(r.pIndelIR, 0.0);
    EXPECT_EQ(r.indelLen, 30);
    EXPECT_EQ(r.nSites, 319);            // observations at 40 .. 359
    EXPECT_EQ(r.indelPosn, 40 + 31);     // observation maxIns + 1
    EXPECT_EQ(r.downstreamLen, 320 - 31);
    EXPECT_EQ(r.llr, -7.0);              // no gain over the no-indel model
  }
}

namespace {

// Steps 1 to 5 of the test written out plainly for a read without pads laid
// over the whole consensus from column 0 (read index = consensus position in
// either orientation): two-letter codes looked up by key, the whole
// (n+1) x (n+1) matrix per shift, the split-point rules and the insertion's
// blank terms as described.  It shares no code with the kernel.
struct PlainScores {
  double pIndel = -1e20, pNonIndel = 0.0, pIndelIR = 0.0;
  long indelLen = 0, downstreamLen = 0, nSites = 0, indelPosn = -1;
  bool scored = false;
};

PlainScores PlainLikelihoods(const Sequence& read, const std::string& cons, long start, long end,
                             const IndelLogProbTables& tables, long maxIns, long maxDel,
                             long bandWidth) {
  PlainScores out;
  const long consLen = static_cast<long>(cons.size());
  const long L = read.unpaddedLength;
  auto letter = [](char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T' ? c : 'N'; };
  auto base = [&](long p) { return p < 1 || p > consLen ? 'N' : letter(cons[static_cast<std::size_t>(p - 1)]); };
  const bool comp = read.complemented;
  const long anchor = comp ? end : start;
  const long r0 = anchor;
  long count = std::labs((comp ? start : end) - r0);
  if (!comp) {
    if (r0 + count >= L) count = L - r0 - 2;
    if (anchor + count >= consLen) count = consLen - anchor - 2;
  } else {
    if (r0 < count) count = r0 - 2;
    if (anchor - count <= 2) count = anchor - 2;
  }
  if (anchor < 1 || anchor >= consLen || count < 1 || count > L - 1 || r0 < 1 || r0 > L) return out;
  const long step = comp ? -1 : 1;
  std::string E;
  std::vector<std::string> obs, cc;
  std::vector<long> bin, pos;
  auto observe = [&](long index) {
    const char call = letter(read.primaryCalls[index]);
    if (call == 'N') return;
    obs.push_back(std::string(1, call) + letter(read.polySecondaryCalls[static_cast<std::size_t>(index)]));
    const long q = read.qualities[static_cast<std::size_t>(index)];
    long b = 5 * static_cast<long>(std::ceil(q / 5.0));
    bin.push_back(b <= 5 ? 5 : b);
    pos.push_back(index);
    cc.push_back(std::string(1, base(index)) + 'N');
    E += base(index);
  };
  if (start >= maxIns && std::labs(end - consLen) >= maxDel) {
    if (!comp)
      for (long p = anchor - maxIns; p <= anchor - 1; ++p) E += base(p);
    else
      for (long p = anchor + maxIns; p >= anchor + 1; --p) E += base(p);
    for (long i = 0; i < count; ++i) observe(r0 + step * i);
    if (!pos.empty())
      for (long t = 1; t <= maxDel; ++t) E += base(pos.back() + step * t);
  } else {
    for (long i = 0; i < count; ++i) {
      if (i < maxIns || i >= count - maxDel)
        E += base(r0 + step * i);
      else
        observe(r0 + step * i);
    }
  }
  const long n = static_cast<long>(obs.size());
  if (n < 5) return out;
  out.scored = true;
  std::vector<double> P(static_cast<std::size_t>(n));
  for (long k = 0; k < n; ++k) {
    out.pNonIndel += tables.NoIndel(bin[k], cc[k].c_str(), obs[k].c_str());
    P[k] = out.pNonIndel;
  }
  const double g = std::log(0.05);
  const long w = n >= bandWidth ? bandWidth : n - 2;
  long best = 0;
  for (long d = -maxIns; d <= maxDel; ++d) {
    if (d == 0) continue;
    std::vector<std::string> H(static_cast<std::size_t>(n));
    for (long k = 0; k < n; ++k) {
      char a = E[static_cast<std::size_t>(maxIns + k)], b = E[static_cast<std::size_t>(maxIns + k + d)];
      if (a == b) b = 'N';
      if (b < a) std::swap(a, b);
      H[k] = std::string(1, a) + b;
    }
    const detect_test::WholeIndelMatrix whole(n, w, g, [&](long i, long j) {
      return tables.Indel(bin[n - i], H[n - j].c_str(), obs[n - i].c_str());
    });
    for (long p = maxIns + 1; p <= n - 2; ++p) {
      const long Ld = n - p;
      const double m = whole.SplitMax(Ld, d);
      double total;
      if (d > 0) {
        total = P[p - 1] + m;
      } else {
        double blank = 0.0;
        for (long u = 0; u < -d; ++u) {
          const long k = p - 1 - u;
          const char x = E[static_cast<std::size_t>(maxIns + k)];
          const std::string X = x == 'N' ? std::string("NN") : std::string(1, x) + 'B';
          blank = u == 0 ? tables.Indel(bin[k], X.c_str(), obs[k].c_str())
                         : blank + tables.Indel(bin[k], X.c_str(), obs[k].c_str());
        }
        total = P[p - 1 + d] + m + blank;
      }
      if (total > out.pIndel) {
        out.pIndel = total;
        best = d;
        out.pIndelIR = m;
        out.nSites = n - 1;
        out.downstreamLen = Ld;
        out.indelPosn = pos[p];
      }
    }
  }
  out.indelLen = std::labs(best);
  return out;
}

}  // namespace

TEST(HetIndelTest, LikelihoodsEqualAPlainWholeMatrixComputation) {
  // Reads with called bases, N calls, letters outside the alphabet,
  // secondary calls equal to the primary call and every quality, scored
  // with the program's tables and with tables of few values (many equal
  // totals, so the order of shifts and split points decides).  The cases
  // cover insertions longer than the band's half-width, intervals shorter
  // than the band, the near-edge walk, unequal maximum lengths, and both
  // orientations.
  std::vector<double> fewIndel(IndelLogProbTables::kIndelValues), fewNoIndel(IndelLogProbTables::kNoIndelValues);
  for (std::size_t t = 0; t < fewIndel.size(); ++t) fewIndel[t] = -static_cast<double>((t * 7) % 3);
  for (std::size_t t = 0; t < fewNoIndel.size(); ++t) fewNoIndel[t] = -static_cast<double>((t * 5) % 4);
  const IndelLogProbTables fitted, few(fewIndel.data(), fewNoIndel.data());
  struct Case {
    const char* what;
    long start, end, maxIns, maxDel, bandWidth;
  } cases[] = {
      {"detector's settings", 40, 160, 30, 30, 20},
      {"narrow band", 40, 160, 12, 9, 4},
      {"interval shorter than the band", 60, 84, 3, 5, 40},
      {"near the start", 10, 120, 30, 30, 20},
      {"near the end", 90, 195, 6, 30, 20},
      {"unequal lengths", 50, 150, 7, 13, 20},
  };
  unsigned seed = 11;
  for (bool complemented : {false, true}) {
    for (const Case& c : cases) {
      for (int t = 0; t < 2; ++t) {
        const IndelLogProbTables& tables = t == 0 ? fitted : few;
        SCOPED_TRACE(testing::Message() << c.what << (complemented ? ", complemented" : "")
                                        << (t == 0 ? ", fitted tables" : ", few values"));
        const std::string cons = RandomBases(200, seed);
        MiniContig mini(cons);
        Sequence* read = mini.AddRead("r1", cons, 0, complemented);
        unsigned x = seed++ * 2654435761u;
        auto next = [&x](unsigned range) {
          x = x * 1103515245u + 12345u;
          return (x >> 8) % range;
        };
        for (long u = 1; u <= read->unpaddedLength; ++u) {
          const unsigned kind = next(20);
          if (kind == 0) read->primaryCalls[u] = 'N';
          else if (kind == 1) read->primaryCalls[u] = 'x';
          else if (kind < 4) read->primaryCalls[u] = "ACGT"[next(4)];
          const char call = read->primaryCalls[u];
          const unsigned s = next(8);
          const char second = s < 4 ? "ACGT"[s] : s == 4 ? call : 'N';
          SetBase(*read, u, second, 400 + static_cast<long>(next(600)), 300, static_cast<long>(next(60)));
        }
        const PlainScores want = PlainLikelihoods(*read, cons, c.start, c.end, tables, c.maxIns, c.maxDel, c.bandWidth);
        ASSERT_TRUE(want.scored);
        HetIndelResults r;
        std::map<char, double> sums;
        std::map<char, long> counts;
        read->TestHetIndel(c.start, c.end, mini.contig.consensus, r, tables, c.maxIns, c.maxDel, false,
                           sums, counts, -1.0, c.bandWidth, 0.05);
        ExpectSameLikelihoods(r, want);
      }
    }
  }
}
