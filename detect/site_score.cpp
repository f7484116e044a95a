// Per-read site score: a read's evidence at one column as two natural-log
// odds against the consensus homozygote, heterozygous (hetScore) and
// homozygous for a variant base (homScore).  The model is a set of fitted
// polynomials of the base quality, the quality of the surrounding bases and
// four log-likelihood-ratio features of the normalised trace signals.
#include <cmath>

#include "model/contig.h"
#include "model/sequence.h"

namespace Varisift {

namespace {

const double kLog2 = 0.6931471806;

// Log density of a Student t distribution with six degrees of freedom and
// squared scale s / 6, without its constant; logS is std::log(s), taken once
// per scale by the caller.
double StudentT(double x, double s, double logS) { return 3.0 * logS - 3.5 * std::log(x * x + s); }

// Features beyond +-50 (or not a number) carry no usable evidence.
double Clip(double x) {
  if (!(x >= -50.0 && x <= 50.0)) return 0.0;
  return x;
}

// A score that is not a finite number gives no evidence.
float Finite(double score, float fallback) {
  return std::isfinite(score) ? static_cast<float>(score) : fallback;
}

}  // namespace

void Sequence::ScoreSite(long column) {
  if (!valid) return;
  hetScore = -6.0f;
  homScore = -6.0f;
  // A read the trace analysis never saw gives no evidence.  Every analysed
  // read is scored, also where no other read of its strand is clean: its
  // signals then carry no column term (Normalize).
  if (primaryMeans == nullptr) return;

  const long i = GetUnpaddedIndex(column);
  if (i < 1 || i > unpaddedLength) return;
  const float q = static_cast<float>(qualities[static_cast<size_t>(i)]);
  const float q2 = q * q;
  long around = 0;
  for (long p : {i - 4, i - 3, i - 2, i + 2, i + 3, i + 4}) {
    if (p >= 1 && p <= unpaddedLength) around += qualities[static_cast<size_t>(p)];
  }
  const float n = static_cast<float>(around) / 6.0f;

  TextSequence& cons = contig->consensus;
  if (cons.IsValidBase(column) && primaryCalls[i] != cons.bases[static_cast<size_t>(cons.cursor)]) {
    // The read still disagrees with the consensus after the trace analysis.
    if (secondaryCalls[i] == 'N') {
      hetScore = 2.4816334f;
      homScore = Finite(0.58 * q - 5.331513514200001 - 0.00877 * q2 + 0.27 * n - 0.00888 * q * n +
                            0.0001446 * q2 * n,
                        -6.0f);
    } else {
      hetScore = Finite(0.27 * q - 3.478900167800001 - 0.0077 * q2 + 0.21 * n, -6.0f);
      homScore = Finite(0.3 * q - 1.1515135142000013 - 0.0036 * q2 + 0.14 * n, -6.0f);
    }
    return;
  }
  if (secondaryCalls[i] == 'N') {
    hetScore = -4.86f;
    homScore = -6.0f;
    return;
  }

  const double a = primarySignal[i];
  const double b = primaryCrossSignal[i];
  const double c = secondarySignal[i];
  const double d = secondaryCrossSignal[i];
  const double s1 = 6.0 * primaryScale[i] + 1e-12;
  const double s2 = 6.0 * secondaryScale[i] + 1e-12;
  // The two densities that two features share are taken once.
  const double logS1 = std::log(s1);
  const double logS2 = std::log(s2);
  const double atA = StudentT(a, s1, logS1);
  const double atC = StudentT(c, s2, logS2);
  const double x1 = Clip(StudentT(a + kLog2, s1, logS1) - atA);
  const double x2 = Clip(StudentT(b, s2, logS2) - atA);
  const double x3 = Clip(StudentT(d + kLog2, s2, logS2) - atC);
  const double x4 = Clip(StudentT(d, s2, logS2) - atC);

  if (traceStates[i] & (ReplacedByConsensus | WeakConsensus)) {
    hetScore = Finite(-7.318900167800001 + 0.802 * x1 - 0.294 * x2 + 2.12 * x3 - 1.11 * x4 - 0.0163 * x1 * x1 -
                          0.0574 * x3 * x3 + 0.0154 * x2 * x2 + 0.0162 * x4 * x4 - 0.0235 * x1 * x3 + 0.195 * q +
                          0.314 * n - 0.0042 * q2 - 0.00332 * n * n + 0.00105 * q * n,
                      -6.0f);
    homScore = Finite(-5.931513514200001 + 0.545 * x1 - 0.0945 * x2 + 0.123 * x3 + 0.469 * x4 - 0.077 * x1 * x1 +
                          0.0228 * x3 * x3 + 0.0247 * x2 * x2 - 0.0273 * x4 * x4 + 0.0249 * x1 * x3 + 0.301 * q +
                          0.175 * n - 0.0118 * q2 - 0.0101 * n * n + 0.0166 * q * n,
                      -6.0f);
  } else {
    hetScore = Finite(-4.1189001678 + 0.755 * x1 - 0.016 * x2 + 1.59 * x3 - 0.394 * x4 - 0.0121 * x1 * x1 -
                          0.0871 * x3 * x3 - 0.0289 * x2 * x2 + 0.0527 * x4 * x4 - 0.0358 * x1 * x3 +
                          0.0228 * x2 * x4 + 0.211 * q + 0.0572 * n - 0.00187 * q2 + 0.00304 * n * n -
                          0.00493 * q * n,
                      -6.0f);
  }
}

}  // namespace Varisift
