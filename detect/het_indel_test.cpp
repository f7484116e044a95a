// Sequence::TestHetIndel: whether one read's trace over an interval of the
// consensus looks like that of an individual heterozygous for an insertion or
// deletion (consensus up to the indel point, a mixture of the consensus and
// the shifted consensus behind it).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "detect/base_codes.h"
#include "detect/het_indel_band.h"
#include "detect/het_indel_results.h"
#include "detect/indel_log_prob_tables.h"
#include "detect/read_position_index.h"
#include "model/sequence.h"
#include "model/text_sequence.h"

namespace Varisift {

namespace {

const double kNoCall = -7.0;

// Letter filter: anything but A, C, G, T and N reads as N.
char Letter(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T' ? c : 'N'; }

// The consensus base at an unpadded position; N outside the consensus.
char ConsensusBase(const TextSequence& consensus, long p) {
  if (p < 1 || p > consensus.unpaddedLength) return 'N';
  return Letter(consensus.bases[static_cast<std::size_t>(p)]);
}

// Every per-base array the test reads holds the read's L bases.
bool HoldsIndelInputs(const Sequence& read) {
  const long L = read.unpaddedLength;
  auto holds = [L](const auto& v) { return v.Lo() <= 1 && v.Hi() >= L; };
  const std::size_t need = static_cast<std::size_t>(L) + 1;
  return L >= 1 && holds(read.primaryCalls) && holds(read.amplitudeA) && holds(read.amplitudeC) &&
         holds(read.amplitudeG) && holds(read.amplitudeT) && holds(read.primaryAmplitude) &&
         holds(read.secondaryAmplitude) && read.qualities.size() >= need &&
         read.polySecondaryCalls.size() >= need;
}

// Quality bin of a capped quality: 5 x ceil(q / 5), at least 5.
long QualityBin(long q) {
  const long bin = 5 * static_cast<long>(std::ceil(q / 5.0));
  return bin <= 5 ? 5 : bin;
}

double Median(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  const std::size_t k = values.size();
  return k % 2 == 1 ? values[k / 2] : 0.5 * (values[k / 2 - 1] + values[k / 2]);
}

// Work buffers of the test, kept for the run so that a call allocates only
// when a read is longer than every read before it.
struct Work {
  std::vector<int> observed;      // observed code index per observation (-1 = absent)
  std::vector<int> bin;           // quality bin index per observation
  std::vector<long> position;     // consensus position per observation
  std::vector<char> extended;     // E: consensus letters, maxIns before, maxDel behind
  std::vector<double> prefix;     // P: running no-indel log-likelihood
  std::vector<double> emission;   // n x kBandEmissionStride mixture log-probabilities
  std::vector<double> inserted;   // log-probability of each observation against a blank
  std::vector<double> insertedSums;  // sums of inserted over the e observations before a split point
  std::vector<int> letters;       // E as letter indices (A C G N T = 0..4)
  std::vector<long> shifts;       // the shifts searched, in order
  std::vector<int> codes;         // mixture code index per observation and lane
  std::vector<double> best;       // split-point maxima by downstream length and lane
  std::vector<double> upRatios, downRatios;
  HetIndelBand band;
};

Work& TheWork() {
  static Work work;
  return work;
}

}  // namespace

void Sequence::TestHetIndel(long start, long end, const TextSequence& consensus,
                            HetIndelResults& results, const IndelLogProbTables& tables,
                            long maxIns, long maxDel, bool useCarried,
                            std::map<char, double>& upstreamSums,
                            std::map<char, long>& upstreamCounts, double upstreamQuality,
                            long bandWidth, double gapProbability) const {
  // 1. Interval, in the read's own direction from its anchor.
  const long consLen = consensus.unpaddedLength;
  const long L = unpaddedLength;
  const long anchor = complemented ? end : start;
  const long r0 = ReadIndexAt(*this, consensus, anchor);
  const long other = ReadIndexAt(*this, consensus, complemented ? start : end);
  results.pIndel = -1e20;
  results.pNonIndel = 0.0;
  results.pIndelIR = 0.0;
  results.downstreamLen = 0;
  results.indelLen = 0;
  if (r0 == 0 || other == 0 || !HoldsIndelInputs(*this)) return;
  if (maxIns < 0 || maxDel < 0 || bandWidth < 1) return;
  long count = std::labs(other - r0);
  if (!complemented) {
    if (r0 + count >= L) count = L - r0 - 2;
    if (anchor + count >= consLen) count = consLen - anchor - 2;
  } else {
    if (r0 < count) count = r0 - 2;
    if (anchor - count <= 2) count = anchor - 2;
  }
  if (anchor < 1 || anchor >= consLen || count < 1 || count > L - 1 || r0 < 1 || r0 > L) return;
  const long step = complemented ? -1 : 1;
  // The walk stays inside the read: forward r0 + count < L, complemented r0 >= count.
  if (r0 + step * (count - 1) < 1 || r0 + step * (count - 1) > L) return;

  // 2. Observations and the extended consensus.
  Work& work = TheWork();
  work.observed.clear();
  work.bin.clear();
  work.position.clear();
  work.extended.clear();
  auto observe = [&](long index) {
    const char call = Letter(primaryCalls[index]);
    if (call == 'N') return;
    const char second = Letter(polySecondaryCalls[static_cast<std::size_t>(index)]);
    const long p = consensus.GetUnpaddedPosition(GetPaddedColumn(index));
    work.observed.push_back(IndelLogProbTables::ObservedCodeIndex(call, second));
    work.bin.push_back(IndelLogProbTables::BinIndex(QualityBin(qualities[static_cast<std::size_t>(index)])));
    work.position.push_back(p);
    work.extended.push_back(ConsensusBase(consensus, p));
  };
  const bool nearEdge = start < maxIns || std::labs(end - consLen) < maxDel;
  if (!nearEdge) {
    for (long t = maxIns; t >= 1; --t) work.extended.push_back(ConsensusBase(consensus, anchor - step * t));
    for (long i = 0; i < count; ++i) observe(r0 + step * i);
    if (!work.position.empty()) {
      const long last = work.position.back();
      for (long t = 1; t <= maxDel; ++t) work.extended.push_back(ConsensusBase(consensus, last + step * t));
    }
  } else {
    for (long i = 0; i < count; ++i) {
      const long index = r0 + step * i;
      if (i < maxIns || i >= count - maxDel)
        work.extended.push_back(
            ConsensusBase(consensus, consensus.GetUnpaddedPosition(GetPaddedColumn(index))));
      else
        observe(index);
    }
  }
  const long n = static_cast<long>(work.observed.size());
  // 3. Too few observations.  (With enough of them E holds maxIns + n +
  // maxDel letters; anything else would leave the shifts outside it.)
  if (n < 5 || static_cast<long>(work.extended.size()) != maxIns + n + maxDel) return;

  // 4. No-indel likelihood.
  work.prefix.resize(static_cast<std::size_t>(n));
  for (long k = 0; k < n; ++k) {
    const int cons = IndelLogProbTables::ConsensusCodeIndex(work.extended[static_cast<std::size_t>(maxIns + k)], 'N');
    results.pNonIndel += tables.NoIndel(work.bin[static_cast<std::size_t>(k)], cons,
                                        work.observed[static_cast<std::size_t>(k)]);
    work.prefix[static_cast<std::size_t>(k)] = results.pNonIndel;
  }

  // 5. Indel likelihoods: every shift, every split point.
  const long w = n >= bandWidth ? bandWidth : n - 2;
  work.emission.resize(static_cast<std::size_t>(n * kBandEmissionStride));
  work.inserted.resize(static_cast<std::size_t>(n));
  for (long k = 0; k < n; ++k) {
    const int b = work.bin[static_cast<std::size_t>(k)];
    const int o = work.observed[static_cast<std::size_t>(k)];
    double* row = &work.emission[static_cast<std::size_t>(k * kBandEmissionStride)];
    for (int c = 0; c < IndelLogProbTables::kMixtureCodes; ++c) row[c] = tables.Indel(b, c, o);
    for (long c = IndelLogProbTables::kMixtureCodes; c < kBandEmissionStride; ++c) row[c] = 0.0;
    const char letter = work.extended[static_cast<std::size_t>(maxIns + k)];
    const int blank = letter == 'N' ? IndelLogProbTables::MixtureCodeIndex('N', 'N')
                                    : IndelLogProbTables::MixtureCodeIndex(letter, 'B');
    work.inserted[static_cast<std::size_t>(k)] = tables.Indel(b, blank, o);
  }
  HetIndelBand& band = work.band;
  band.Prepare(n, w, maxIns, std::log(gapProbability));
  band.emission = work.emission.data();
  // Mixture code of two letters: the pair in ascending order, the second
  // letter N when both are the same.
  const char kLetters[5] = {'A', 'C', 'G', 'N', 'T'};
  int mixture[5][5];
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) {
      char a = kLetters[x], b = kLetters[y];
      if (a == b) b = 'N';
      if (b < a) std::swap(a, b);
      const int code = IndelLogProbTables::MixtureCodeIndex(a, b);
      // The emission rows' spare last entry holds 0.0, the value of an absent code.
      mixture[x][y] = code < 0 ? static_cast<int>(kBandEmissionStride) - 1 : code;
    }
  }
  const long extendedLength = static_cast<long>(work.extended.size());
  work.letters.resize(static_cast<std::size_t>(extendedLength));
  for (long t = 0; t < extendedLength; ++t)
    work.letters[static_cast<std::size_t>(t)] = static_cast<int>(
        std::find(kLetters, kLetters + 5, work.extended[static_cast<std::size_t>(t)]) - kLetters);
  const int* E = work.letters.data() + maxIns;  // E[k] = letter of observation k
  const int K = HetIndelBand::Lanes();
  work.codes.resize(static_cast<std::size_t>(n * K));
  work.best.assign(static_cast<std::size_t>((n + 1) * K), -1e20);
  // The shifts -maxIns .. maxDel without 0, in groups of lanes; the lanes of
  // the last group beyond the last shift repeat it and are not read.
  work.shifts.clear();
  for (long d = -maxIns; d <= maxDel; ++d)
    if (d != 0) work.shifts.push_back(d);
  const long shiftCount = static_cast<long>(work.shifts.size());
  // For an insertion of e bases at split point p, the e observations in
  // front of p seen against a blank: insertedSums[(e - 1) n + p], the sum
  // over u = 0 .. e - 1 of inserted[p - 1 - u], added in that order.
  work.insertedSums.resize(static_cast<std::size_t>(maxIns * n));
  for (long p = maxIns + 1; p <= n - 2; ++p) {
    double sum = 0.0;
    for (long e = 1; e <= maxIns; ++e) {
      sum = e == 1 ? work.inserted[static_cast<std::size_t>(p - 1)]
                   : sum + work.inserted[static_cast<std::size_t>(p - e)];
      work.insertedSums[static_cast<std::size_t>((e - 1) * n + p)] = sum;
    }
  }
  long bestShift = 0;
  for (long group = 0; group < shiftCount; group += K) {
    long lanes[kBandMaxLanes];
    for (int s = 0; s < K; ++s)
      lanes[s] = work.shifts[static_cast<std::size_t>(std::min(group + s, shiftCount - 1))];
    for (long k = 0; k < n; ++k)
      for (int s = 0; s < K; ++s)
        work.codes[static_cast<std::size_t>(k * K + s)] = mixture[E[k]][E[k + lanes[s]]];
    band.Shifts(lanes, work.codes.data(), work.best.data());
    for (int s = 0; s < K && group + s < shiftCount; ++s) {
      const long d = lanes[s];
      for (long p = maxIns + 1; p <= n - 2; ++p) {
        const long downstream = n - p;
        const double m = work.best[static_cast<std::size_t>(downstream * K + s)];
        double total;
        if (d > 0) {
          total = work.prefix[static_cast<std::size_t>(p - 1)] + m;
        } else {
          const long e = -d;
          total = work.prefix[static_cast<std::size_t>(p - 1 - e)] + m +
                  work.insertedSums[static_cast<std::size_t>((e - 1) * n + p)];
        }
        if (total > results.pIndel) {
          results.pIndel = total;
          bestShift = d;
          results.pIndelIR = m;
          results.nSites = n - 1;
          results.downstreamLen = downstream;
          results.indelPosn = work.position[static_cast<std::size_t>(p)];
        }
      }
    }
  }
  results.indelLen = std::labs(bestShift);

  // 6. Gate.
  const double D = results.pIndel - results.pNonIndel;
  if (D <= 0 || results.downstreamLen <= 10) {
    results.llr = kNoCall;
    return;
  }

  // 7. Peak heights in front of the indel point and behind it.
  InitBaseCodeTable();
  const OffsetVec<long>* amplitudes[4] = {&amplitudeA, &amplitudeC, &amplitudeG, &amplitudeT};
  double sumUp[4] = {0, 0, 0, 0}, sumDown[4] = {0, 0, 0, 0};
  long cntUp[4] = {0, 0, 0, 0}, cntDown[4] = {0, 0, 0, 0};
  double qsum = 0.0;
  work.upRatios.clear();
  work.downRatios.clear();
  auto inside = [&](long index) { return complemented ? index >= 1 : index <= L - 1; };
  auto ratio = [&](long index) {
    return (static_cast<double>(secondaryAmplitude[index]) + 1e-7) /
           (static_cast<double>(primaryAmplitude[index]) + 1e-7);
  };
  const long upstreamLength = n - results.downstreamLen;
  for (long i = 0, index = r0; i < upstreamLength && inside(index); ++i, index += step) {
    const unsigned char code = baseCodeTable[static_cast<unsigned char>(primaryCalls[index])];
    if (code > 3) continue;
    sumUp[code] += std::log(static_cast<double>((*amplitudes[code])[index]) + 1);
    ++cntUp[code];
    qsum += qualities[static_cast<std::size_t>(index)];
    if (Letter(polySecondaryCalls[static_cast<std::size_t>(index)]) != 'N')
      work.upRatios.push_back(ratio(index));
  }
  const double ownUpstreamQ = qsum / static_cast<double>(upstreamLength + 1);
  const long first = ReadIndexAt(*this, consensus, results.indelPosn);
  if (first != 0) {
    for (long i = 0, index = first; i < results.downstreamLen && inside(index); ++i, index += step) {
      const unsigned char code = baseCodeTable[static_cast<unsigned char>(primaryCalls[index])];
      if (code > 3 || Letter(polySecondaryCalls[static_cast<std::size_t>(index)]) == 'N') continue;
      work.downRatios.push_back(ratio(index));
      sumDown[code] += std::log(static_cast<double>((*amplitudes[code])[index]) + 1);
      ++cntDown[code];
    }
  }
  const char letters[4] = {'A', 'C', 'G', 'T'};
  double upMeanSum[4], upMeanCount[4];
  const bool carried = useCarried && !upstreamSums.empty();
  for (int b = 0; b < 4; ++b) {
    if (carried) {
      const auto s = upstreamSums.find(letters[b]);
      const auto c = upstreamCounts.find(letters[b]);
      upMeanSum[b] = s == upstreamSums.end() ? 0.0 : s->second;
      upMeanCount[b] = c == upstreamCounts.end() ? 0.0 : static_cast<double>(c->second);
    } else {
      upMeanSum[b] = sumUp[b];
      upMeanCount[b] = static_cast<double>(cntUp[b]);
    }
  }
  results.upstreamQ = carried ? upstreamQuality : ownUpstreamQ;
  const long Nd = cntDown[0] + cntDown[1] + cntDown[2] + cntDown[3];
  double drop = 0.0;
  bool qualifies = false;
  for (int b = 0; b < 4; ++b) {
    if (cntDown[b] <= 0 || upMeanCount[b] <= 0 || Nd <= 0) continue;
    qualifies = true;
    drop += (static_cast<double>(cntDown[b]) / static_cast<double>(Nd)) *
            (sumDown[b] / static_cast<double>(cntDown[b]) - upMeanSum[b] / upMeanCount[b]);
  }
  results.htDrop = qualifies ? -drop : 0.0;
  if (!carried) {
    upstreamSums.clear();
    upstreamCounts.clear();
    for (int b = 0; b < 4; ++b) {
      if (cntUp[b] == 0) continue;
      upstreamSums[letters[b]] = sumUp[b];
      upstreamCounts[letters[b]] = cntUp[b];
    }
  }
  results.htRatio = -1.0;
  if (!work.downRatios.empty()) {
    const double median = Median(work.downRatios);
    if (std::isfinite(median)) results.htRatio = median;
  }
  results.upHtRatio = work.upRatios.empty() ? -1.0 : Median(work.upRatios);

  // 8. No secondary peak behind the indel point.
  if (results.htRatio < 0.0) {
    results.llr = kNoCall;
    return;
  }

  // 9. Score model.
  {
    const double h = results.htDrop;
    const double r = std::fabs(results.htRatio - 0.728);
    const double Ld = static_cast<double>(results.downstreamLen);
    const double a = results.pIndelIR - std::log(Ld);
    const double s = D / Ld;
    const double z = a / std::sqrt(Ld);
    const double f = results.pIndelIR / Ld;
    double llr = 0.0;
    llr += 2.95459812695633 * h;
    llr += -16.3769333384104;
    llr += -5.24804242403114 * r;
    llr += 0.00775195601067079 * D;
    llr += -5.78305635717803 * a;
    llr += -0.114276770632939 * Ld;
    llr += 3.10340165578011 * s;
    llr += -4.49345744924959 * z;
    llr += -7.35305027706051 * f;
    llr += 0.000108611190394452 * static_cast<double>(results.downstreamLen * results.downstreamLen);
    llr += 7.17410237957874e-05 * (a * a);
    llr += -1.06303837479548e-05 * (D * D);
    llr += -1.16658712473827 * (s * s);
    llr += -8.117003438317 * (z * z);
    llr += -0.00309606471812224 * (D * h);
    llr += 0.00261457582256316 * (h * a);
    llr += 0.97995661560246 * (h * s);
    llr += -0.188458058403185 * (h * z);
    llr += 3.34314902364967 * (h * f);
    llr += -0.0161442155237181 * (D * r);
    llr += -0.0104465312047725 * (r * a);
    llr += -0.0136518028720495 * (r * Ld);
    llr += -2.87071649772409e-05 * (D * a);
    llr += 0.00714544901347996 * (s * D);
    llr += 0.0006637580721742 * (D * z);
    llr += 0.000470453790819956 * (Ld * a);
    llr += -0.00245020913852042 * (a * z);
    llr += 8.13068613745065 * (a * f);
    llr += -0.0204871621984395 * (z * Ld);
    llr += 6.10459145100207 * (Ld * f);
    llr += 1.49767;
    results.llr = llr;
  }

  // 10. Veto: the part in front of the indel point already looks mixed.
  results.nsallr = kNoCall;
  const double v = (results.pIndel - results.pIndelIR) /
                   static_cast<double>(results.nSites - results.downstreamLen);
  const double u = results.upHtRatio;
  if (std::isfinite(u) && std::isfinite(v)) {
    const double q = results.upstreamQ;
    const double h = results.htDrop;
    double ns = 0.0;
    ns += 0.012831533844691 * v;
    ns += -0.163198517519373;
    ns += -0.329840658603281 * u;
    ns += 0.0063775361171149 * q;
    ns += 0.0693316097841828 * h;
    ns += 0.0344332968577561 * (v * v);
    ns += -0.0235927967934839 * (u * u);
    ns += -5.26943907844938e-05 * (q * q);
    ns += -0.0012616363345873 * (h * h);
    ns += -0.361397046571159 * (v * u);
    ns += 0.0018438700950746 * (v * q);
    ns += 0.00629749718640547 * (v * h);
    ns += 0.00550284763746928 * (u * q);
    ns += -0.00965023048147807 * (u * h);
    ns += -0.00124544101993887 * (q * h);
    ns += 4.766585;
    results.nsallr = ns;
    if (ns > 4.9) results.llr = kNoCall;
  }
}

}  // namespace Varisift
