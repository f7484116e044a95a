// Per-read trace statistics: turns a read's peak data (channel amplitudes,
// secondary call, area ratio) into log-scale primary and secondary signals,
// corrected for the read's same-base neighbourhood, the homopolymer context
// of the secondary peak and the column means of its strand, with a local
// scale for each signal.  AnalyzeTrace runs before the column means exist and
// adds to their sums; Normalize runs after them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "model/contig.h"
#include "model/sequence.h"

namespace Varisift {

namespace {

// Contig trace statistics: sums of the four groups (forward primary, forward
// secondary, reverse primary, reverse secondary), their counts, their means.
const int kSums = 0;
const int kCounts = 4;
const int kMeans = 8;

// ln(0.75): a primary signal above it marks a base whose secondary signal
// enters the secondary scale.
const double kLogThreeQuarters = -0.2876820725;

int ChannelOf(char base) {
  switch (base) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'T': return 3;
    default: return -1;
  }
}

const char kLetters[4] = {'A', 'C', 'G', 'T'};

// ln(amplitude + 1); a negative amplitude (possible in a POLY file) counts
// as no signal rather than giving a logarithm of a negative number.
float LogSignal(long amplitude) {
  if (amplitude <= 0) return 0.0f;  // ln 1, exactly
  return static_cast<float>(std::log(static_cast<double>(amplitude) + 1.0));
}

}  // namespace

void Sequence::SameBaseWindowAverage(OffsetVec<float>& out, const OffsetVec<float>& in,
                                     const OffsetVec<char>& calls, char letter, int n) const {
  const long length = unpaddedLength;
  if (length < 1) return;
  std::vector<long> at;
  at.reserve(static_cast<size_t>(length));
  for (long i = 1; i <= length; ++i) {
    if (calls[i] == letter) at.push_back(i);
  }
  const long beyondFirst = static_cast<long>(at.size()) - ((!at.empty() && at[0] == 1) ? 1 : 0);
  if (beyondFirst < n) {
    // Too few bases of the letter: the read-wide mean stands for them all.
    double sum = 0.0;
    for (long i = 1; i <= length; ++i) sum += in[i];
    const float mean = static_cast<float>(sum / static_cast<double>(length));
    for (long i = 1; i <= length; ++i) out[i] = mean;
    return;
  }
  // One pass with running sums over the n letter bases before i (at[lo..k))
  // and the n after it (at[a0..a1)); base i itself never counts.  Between
  // two letter bases nothing enters or leaves the sums after the first base
  // of the gap, so that base's mean stands for the whole gap.
  const size_t m = at.size();
  const size_t window = static_cast<size_t>(n);
  size_t k = 0, lo = 0, a0 = 0, a1 = 0;
  double before = 0.0, after = 0.0;
  for (long i = 1; i <= length; ++i) {
    while (k < m && at[k] < i) {
      before += in[at[k]];
      ++k;
      while (k - lo > window) {
        before -= in[at[lo]];
        ++lo;
      }
    }
    const size_t start = (k < m && at[k] == i) ? k + 1 : k;
    while (a0 < start) {
      if (a0 < a1) after -= in[at[a0]];
      ++a0;
      if (a1 < a0) a1 = a0;
    }
    while (a1 < m && a1 - a0 < window) {
      after += in[at[a1]];
      ++a1;
    }
    const size_t count = (k - lo) + (a1 - a0);
    const float mean = static_cast<float>((before + after) / static_cast<double>(count));
    out[i] = mean;
    if (start == k) {  // i is no letter base: fill up to the next one
      const long next = k < m ? at[k] : length + 1;
      for (++i; i < next; ++i) out[i] = mean;
      --i;
    }
  }
}

void Sequence::AnalyzeTrace() {
  if (!valid) return;
  SizeAnalysisArrays();
  const bool reverse = complemented;
  std::vector<double>* stats = contig->traceStats;
  primaryMeans = &stats[kSums + (reverse ? 2 : 0)];
  secondaryMeans = &stats[kSums + (reverse ? 3 : 1)];
  std::vector<double>& primaryCounts = stats[kCounts + (reverse ? 2 : 0)];
  std::vector<double>& secondaryCounts = stats[kCounts + (reverse ? 3 : 1)];
  const long length = unpaddedLength;
  if (length < 1) return;
  OffsetVec<long>* channels[4] = {&amplitudeA, &amplitudeC, &amplitudeG, &amplitudeT};
  auto amplitude = [&](int channel, long i) { return (*channels[channel])[i]; };

  // 1. Secondary peak: the strongest other channel when the POLY file gave
  // none; a peak counts only above 299.
  for (long i = 1; i <= length; ++i) {
    int primary = ChannelOf(primaryCalls[i]);
    if (primaryCalls[i] == 'N') {
      primary = -1;
      long best = 0;
      for (int ch = 0; ch < 4; ++ch) {
        if (amplitude(ch, i) > best) {
          best = amplitude(ch, i);
          primary = ch;
        }
      }
      primaryAmplitude[i] = primary < 0 ? 0 : best;
      if (primary < 0) continue;
    }
    if (secondaryCalls[i] == 'N') {
      long best = secondaryAmplitude[i];
      for (int ch = 0; ch < 4; ++ch) {
        if (ch != primary && amplitude(ch, i) > best) {
          best = amplitude(ch, i);
          secondaryCalls[i] = kLetters[ch];
          secondaryAmplitude[i] = best;
        }
      }
    }
    if (secondaryAmplitude[i] > 299) {
      traceStates[i] = static_cast<State_t>(traceStates[i] | HasSecondary);
    } else {
      secondaryCalls[i] = 'N';
      secondaryAmplitude[i] = 0;
    }
  }

  // 2. Calls that disagree with the consensus: swapped to the consensus base
  // when its channel holds a peak, else marked as against a weak channel.
  TextSequence& cons = contig->consensus;
  for (long c = firstColumn; c < endColumn; ++c) {
    if (!IsCoveredBase(c) || !cons.IsValidBase(c)) continue;
    const char consensusBase = cons.bases[static_cast<size_t>(cons.cursor)];
    const long i = cursorIndex;
    if (primaryCalls[i] == consensusBase) continue;
    const int channel = ChannelOf(consensusBase);
    if (channel >= 0 && amplitude(channel, i) > 299) {
      traceStates[i] = static_cast<State_t>(ReplacedByConsensus | HasSecondary);
      secondaryCalls[i] = primaryCalls[i];
      secondaryAmplitude[i] = primaryAmplitude[i];
      primaryCalls[i] = consensusBase;
      primaryAmplitude[i] = amplitude(channel, i);
      areaRatio[i] = areaRatio[i] > 1e-6f ? 1.0f / areaRatio[i] : 1000000.0f;
    } else {
      traceStates[i] = WeakConsensus;
      secondaryCalls[i] = 'N';
      secondaryAmplitude[i] = 0;
    }
  }

  // 3. A secondary peak below twice the background of its channel (the
  // smaller of the two neighbours, where they are not called that base) is
  // rejected; its letter stays readable in lower case.
  for (long i = 2; i <= length - 1; ++i) {
    const char s = secondaryCalls[i];
    const int channel = ChannelOf(s);
    long background = 0;
    if (channel >= 0) {
      const long left = primaryCalls[i - 1] == s ? 0 : amplitude(channel, i - 1);
      const long right = primaryCalls[i + 1] == s ? 0 : amplitude(channel, i + 1);
      background = std::min(left, right);
    }
    if (secondaryAmplitude[i] < 2 * background) {
      secondaryCalls[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s)));
      traceStates[i] = static_cast<State_t>((traceStates[i] & (ReplacedByConsensus | WeakConsensus)) |
                                            RejectedSecondary);
      secondaryAmplitude[i] = 0;
    }
  }

  // 4. Logarithmic signals; a clean primary peak dominates its secondary.
  for (long i = 1; i <= length; ++i) {
    primarySignal[i] = primaryCrossSignal[i] = LogSignal(primaryAmplitude[i]);
    secondarySignal[i] = secondaryCrossSignal[i] = LogSignal(secondaryAmplitude[i]);
    if (primaryAmplitude[i] > 2 * secondaryAmplitude[i] && areaRatio[i] < 0.5f)
      traceStates[i] = static_cast<State_t>(traceStates[i] | CleanPrimary);
  }

  // 5. Same-base correction, letter by letter.
  for (char letter : kLetters) {
    SameBaseWindowAverage(primaryScale, primarySignal, primaryCalls, letter, 5);
    SameBaseWindowAverage(secondaryScale, secondarySignal, secondaryCalls, letter, 7);
    for (long i = 1; i <= length; ++i) {
      if (primaryCalls[i] == letter) {
        primarySignal[i] -= primaryScale[i];
        primaryCrossSignal[i] -= secondaryScale[i];
      }
      if (secondaryCalls[i] == letter) {
        secondarySignal[i] -= secondaryScale[i];
        secondaryCrossSignal[i] -= primaryScale[i];
      }
    }
  }

  // 6. Homopolymer context of the secondary peak: its class is whether it
  // repeats the previous and/or the next base's call.
  if (length >= 3) {
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float count[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    auto classOf = [&](long i) {
      return (secondaryCalls[i] == primaryCalls[i + 1] ? 1 : 0) + (secondaryCalls[i] == primaryCalls[i - 1] ? 2 : 0);
    };
    for (long i = 2; i <= length - 1; ++i) {
      if ((traceStates[i] & HasSecondary) == 0) continue;
      const int k = classOf(i);
      sum[k] += secondarySignal[i];
      count[k] += 1.0f;
    }
    float mean[4];
    for (int k = 0; k < 4; ++k) mean[k] = count[k] > 0.0f ? sum[k] / count[k] : 0.0f;
    for (long i = 2; i <= length - 1; ++i) {
      if ((traceStates[i] & HasSecondary) == 0) continue;
      secondarySignal[i] -= mean[classOf(i)];
    }
  }

  // 7. Column sums of clean, consensus-agreeing bases.
  std::vector<double>& primarySums = *primaryMeans;
  std::vector<double>& secondarySums = *secondaryMeans;
  for (long c = firstColumn; c < endColumn; ++c) {
    if (!IsCoveredBase(c) || !cons.IsValidBase(c)) continue;
    const long i = cursorIndex;
    if (primaryCalls[i] != cons.bases[static_cast<size_t>(cons.cursor)]) continue;
    if ((traceStates[i] & CleanPrimary) == 0) continue;
    const size_t at = contig->ColumnSlot(c);
    primarySums[at] += primarySignal[i];
    primaryCounts[at] += 1.0;
    if (secondaryAmplitude[i] != 0) {
      secondarySums[at] += secondarySignal[i];
      secondaryCounts[at] += 1.0;
    }
  }
}

void Sequence::Normalize() {
  if (!valid) return;
  const bool reverse = complemented;
  std::vector<double>* stats = contig->traceStats;
  primaryMeans = &stats[kMeans + (reverse ? 2 : 0)];
  secondaryMeans = &stats[kMeans + (reverse ? 3 : 1)];
  const std::vector<double>& cleanBases = stats[kCounts + (reverse ? 2 : 0)];
  const long length = unpaddedLength;

  // 1. Column means of the read's strand, where at least two of its reads
  // had a clean, consensus-agreeing base.  The count decides, not the mean
  // (noise-free synthetic reads give a mean of exactly 0.0); one clean read
  // is no column average: its own signal would cancel itself out.  Without
  // a column term the signals stand as the read's own analysis left them.
  for (long c = firstColumn; c < endColumn; ++c) {
    if (!IsCoveredBase(c)) continue;
    if (cleanBases.at(contig->ColumnSlot(c)) < 2.0) continue;
    const double primaryMean = primaryMeans->at(contig->ColumnSlot(c));
    const long i = cursorIndex;
    primarySignal[i] = static_cast<float>(primarySignal[i] - primaryMean);
    if (traceStates[i] & HasSecondary) {
      secondarySignal[i] = static_cast<float>(secondarySignal[i] - secondaryMeans->at(contig->ColumnSlot(c)));
      secondaryCrossSignal[i] = static_cast<float>(secondaryCrossSignal[i] - primaryMean);
    }
  }

  // A base whose primary signal is squared into the primary scale, and one
  // whose secondary signal is squared into the secondary scale.  Both tests
  // and both squares are made once per base here, for the read-wide sums and
  // for the up to 24 local sums each base enters; the signals do not change
  // from here on, so every sum adds the same values in the same order.
  const size_t bases = static_cast<size_t>(length > 0 ? length : 0) + 1;
  std::vector<char> primaryTerm(bases, 0), secondaryTerm(bases, 0);
  std::vector<double> primarySquare(bases, 0.0), secondarySquare(bases, 0.0);
  for (long i = 1; i <= length; ++i) {
    const size_t at = static_cast<size_t>(i);
    primaryTerm[at] = (traceStates[i] & CleanPrimary) != 0;
    secondaryTerm[at] = secondaryAmplitude[i] != 0 && static_cast<double>(primarySignal[i]) > kLogThreeQuarters;
    primarySquare[at] = static_cast<double>(primarySignal[i]) * primarySignal[i];
    secondarySquare[at] = static_cast<double>(secondarySignal[i]) * secondarySignal[i];
  }

  // 2. Read-wide mean squares over the clip range, on bases with a
  // secondary peak present or rejected.
  double sum1 = 0.0, sum2 = 0.0;
  long n1 = 0, n2 = 0;
  for (long i = clipStart; i <= clipEnd; ++i) {
    if ((traceStates[i] & (HasSecondary | RejectedSecondary)) == 0) continue;
    const size_t at = static_cast<size_t>(i);
    if (primaryTerm[at]) {
      sum1 += primarySquare[at];
      ++n1;
    }
    if (secondaryTerm[at]) {
      sum2 += secondarySquare[at];
      ++n2;
    }
  }
  const double v1 = n1 > 0 ? sum1 / static_cast<double>(n1) : 0.0;
  const double v2 = n2 > 0 ? sum2 / static_cast<double>(n2) : 0.0;

  // 3. Local scales: up to 12 bases each way (stopping after the fifth clean
  // primary), with the read-wide value as a prior worth ten bases.
  for (long i = 1; i <= length; ++i) {
    double primarySum = 10.0 * v1, primaryWeight = 10.0;
    double secondarySum = 10.0 * v2, secondaryWeight = 10.0;
    auto scan = [&](long p) {
      const size_t at = static_cast<size_t>(p);
      const bool clean = primaryTerm[at] != 0;
      if (clean) {
        primarySum += primarySquare[at];
        primaryWeight += 1.0;
      }
      if (secondaryTerm[at]) {
        secondarySum += secondarySquare[at];
        secondaryWeight += 1.0;
      }
      return clean;
    };
    int met = 0;
    for (long p = i - 1, looked = 0; p >= 1 && looked < 12 && met < 5; --p, ++looked) {
      if (scan(p)) ++met;
    }
    met = 0;
    for (long p = i + 1, looked = 0; p <= length - 1 && looked < 12 && met < 5; ++p, ++looked) {
      if (scan(p)) ++met;
    }
    primaryScale[i] = static_cast<float>(primarySum / primaryWeight);
    secondaryScale[i] = static_cast<float>(secondarySum / secondaryWeight);
  }
}

}  // namespace Varisift
