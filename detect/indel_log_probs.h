// The heterozygous-indel test's two log-probability tables as one constant
// array, and the orders of its keys.
//
// Every value is ln P(observed code | code, quality bin), rounded to six
// significant digits.  Storage order, with one running index:
//   constants 0 .. 3059     the mixture table (indelLogProbs): for each
//                           quality bin, each mixture code, each observed code;
//   constants 3060 .. 4079  the one-allele table (noIndelLogProbs): for each
//                           quality bin, each consensus code, each observed code.
// Bins, codes and observed codes run in the orders of the arrays below.
//
// The file indel_log_probs.cpp is written by tools/indel_tables/ from the model
// described there; regenerate it rather than editing it.
#pragma once

namespace Varisift {

// Quality bins 5, 10, ..., 60 (a base of capped quality q falls in bin
// 5 x ceil(q / 5), at least 5).
constexpr int kIndelQualityBinCount = 12;
constexpr int kIndelQualityBins[kIndelQualityBinCount] = {5, 10, 15, 20, 25, 30,
                                                          35, 40, 45, 50, 55, 60};

// Mixture codes: two different letters in ascending order, a letter with 'N'
// when both alleles show it ("NT" for T), "NN", or a letter with 'B' when the
// second allele has no base there.
constexpr int kIndelMixtureCodeCount = 15;
constexpr const char* kIndelMixtureCodes[kIndelMixtureCodeCount] = {
    "AB", "AC", "AG", "AN", "AT", "CB", "CG", "CN", "CT", "GB", "GN", "GT", "NN", "NT", "TB"};

// Consensus codes: the consensus base followed by 'N'.
constexpr int kIndelConsensusCodeCount = 5;
constexpr const char* kIndelConsensusCodes[kIndelConsensusCodeCount] = {"AN", "CN", "GN", "NN",
                                                                        "TN"};

// Observed codes: the primary call, then the secondary call or 'N'.
constexpr int kIndelObservedCodeCount = 17;
constexpr const char* kIndelObservedCodes[kIndelObservedCodeCount] = {
    "AC", "AG", "AN", "AT", "CA", "CG", "CN", "CT", "GA",
    "GC", "GN", "GT", "NN", "TA", "TC", "TG", "TN"};

// Sizes and first index of each table within the array.
constexpr int kIndelTableSize =
    kIndelQualityBinCount * kIndelMixtureCodeCount * kIndelObservedCodeCount;  // 3060
constexpr int kNoIndelTableSize =
    kIndelQualityBinCount * kIndelConsensusCodeCount * kIndelObservedCodeCount;  // 1020
constexpr int kIndelTableOffset = 0;
constexpr int kNoIndelTableOffset = kIndelTableSize;
constexpr int kIndelLogProbCount = kIndelTableSize + kNoIndelTableSize;  // 4080

// Position in the array of a mixture-table value, by bin index (0 = bin 5),
// mixture-code index and observed-code index, all in the orders above.
constexpr int IndelLogProbIndex(int bin, int mixture, int observed) {
  return kIndelTableOffset + (bin * kIndelMixtureCodeCount + mixture) * kIndelObservedCodeCount +
         observed;
}

// Position in the array of a one-allele-table value, by bin index,
// consensus-code index and observed-code index.
constexpr int NoIndelLogProbIndex(int bin, int consensus, int observed) {
  return kNoIndelTableOffset +
         (bin * kIndelConsensusCodeCount + consensus) * kIndelObservedCodeCount + observed;
}

extern const double kIndelLogProbConstants[4080];

}  // namespace Varisift
