// The two log-probability tables of the heterozygous-indel test, indexed
// directly: quality bin, then code, then observed code.  Both point into one
// constant array in storage order (every bin of the mixture table, then every
// bin of the one-allele table); a combination the tables do not hold (an
// observed code with equal letters, say) reads as 0.0.
//   bins            5, 10, ..., 60 (index bin / 5 - 1)
//   mixture codes   "AB" "AC" "AG" "AN" "AT" "CB" "CG" "CN" "CT" "GB" "GN" "GT" "NN" "NT" "TB"
//   consensus codes "AN" "CN" "GN" "NN" "TN"
//   observed codes  "AC" "AG" "AN" "AT" "CA" "CG" "CN" "CT" "GA" "GC" "GN" "GT" "NN" "TA" "TC" "TG" "TN"
#pragma once

namespace Varisift {

struct IndelLogProbTables {
  static constexpr int kBins = 12;
  static constexpr int kMixtureCodes = 15;
  static constexpr int kConsensusCodes = 5;
  static constexpr int kObservedCodes = 17;
  static constexpr int kIndelValues = kBins * kMixtureCodes * kObservedCodes;       // 3,060
  static constexpr int kNoIndelValues = kBins * kConsensusCodes * kObservedCodes;   // 1,020

  const double* indelLogProbs;    // kIndelValues: ln P(observed | mixture code, bin)
  const double* noIndelLogProbs;  // kNoIndelValues: ln P(observed | consensus code, bin)

  // The fitted tables of the program.
  IndelLogProbTables();
  // Other tables in the same layout (tests): 3,060 and 1,020 values.
  IndelLogProbTables(const double* indel, const double* noIndel)
      : indelLogProbs(indel), noIndelLogProbs(noIndel) {}

  // Code indices; -1 for a text that is not a code of the table.
  static int BinIndex(long bin);                  // 5..60 in steps of 5
  static int MixtureCodeIndex(char a, char b);
  static int ConsensusCodeIndex(char a, char b);
  static int ObservedCodeIndex(char primary, char secondary);

  // Lookups by code index; any index -1 gives 0.0.
  double Indel(int bin, int mixture, int observed) const;
  double NoIndel(int bin, int consensus, int observed) const;
  // Lookups by key, as the tables are described: bin 5..60 and two-letter codes.
  double Indel(long bin, const char* mixture, const char* observed) const;
  double NoIndel(long bin, const char* consensus, const char* observed) const;
};

}  // namespace Varisift
