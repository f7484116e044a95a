/*
 * Turns a quality bin and two-letter codes into a position in one of two log-probability tables.
 * Each code list is inverted once into a 6 x 6 grid by letter, so finding a code takes two letter
 * lookups instead of a search. The text-key lookups convert their keys to indices and pass them to
 * the index lookups, which do the range check and the arithmetic. A key that fails at either stage
 * gives 0.0, which leaves a sum of logs unchanged.
 */
#include "detect/indel_log_prob_tables.h"

#include "detect/indel_log_probs.h"

namespace Varisift {

namespace {

// The letters of the codes: A C G N T and B (blank), index 0..5; -1 otherwise.
int LetterIndex(char c) {
  switch (c) {
    case 'A': return 0;
    case 'C': return 1;
    case 'G': return 2;
    case 'N': return 3;
    case 'T': return 4;
    case 'B': return 5;
    default: return -1;
  }
}

// Code index by the two letters' indices, -1 where no code.
struct CodeGrid {
  int index[6][6];
  CodeGrid(const char* const* texts, int count) {
    for (auto& row : index)
      for (int& v : row) v = -1;
    // Every listed code must use only the six known letters, since the -1 for another letter would
    // index outside the grid.
    for (int i = 0; i < count; ++i) index[LetterIndex(texts[i][0])][LetterIndex(texts[i][1])] = i;
  }
  int Find(char a, char b) const {
    const int x = LetterIndex(a), y = LetterIndex(b);
    return x < 0 || y < 0 ? -1 : index[x][y];
  }
};

// The grid is built on the first call and then shared; C++ makes that initialization happen once
// even with several threads.
const CodeGrid& MixtureGrid() {
  static const CodeGrid grid(kIndelMixtureCodes, IndelLogProbTables::kMixtureCodes);
  return grid;
}
const CodeGrid& ConsensusGrid() {
  static const CodeGrid grid(kIndelConsensusCodes, IndelLogProbTables::kConsensusCodes);
  return grid;
}
const CodeGrid& ObservedGrid() {
  static const CodeGrid grid(kIndelObservedCodes, IndelLogProbTables::kObservedCodes);
  return grid;
}

static_assert(IndelLogProbTables::kIndelValues == kIndelTableSize &&
                  IndelLogProbTables::kNoIndelValues == kNoIndelTableSize,
              "the tables' layout is that of the constant array");

}  // namespace

// Both pointers refer into the constant array, so the object owns nothing and copies are cheap.
IndelLogProbTables::IndelLogProbTables()
    : indelLogProbs(kIndelLogProbConstants + kIndelTableOffset),
      noIndelLogProbs(kIndelLogProbConstants + kNoIndelTableOffset) {}

int IndelLogProbTables::BinIndex(long bin) {
  // Without the multiple-of-5 test, 7 would truncate to index 0 and read as bin 5.
  if (bin < 5 || bin > 60 || bin % 5 != 0) return -1;
  return static_cast<int>(bin / 5 - 1);
}

int IndelLogProbTables::MixtureCodeIndex(char a, char b) { return MixtureGrid().Find(a, b); }
int IndelLogProbTables::ConsensusCodeIndex(char a, char b) { return ConsensusGrid().Find(a, b); }
int IndelLogProbTables::ObservedCodeIndex(char primary, char secondary) {
  return ObservedGrid().Find(primary, secondary);
}

double IndelLogProbTables::Indel(int bin, int mixture, int observed) const {
  if (bin < 0 || bin >= kBins || mixture < 0 || mixture >= kMixtureCodes || observed < 0 ||
      observed >= kObservedCodes)
    return 0.0;
  // Bin 20, "AG", observed "CA" has indices 3, 2 and 4: (3 * 15 + 2) * 17 + 4 = 803.
  return indelLogProbs[(bin * kMixtureCodes + mixture) * kObservedCodes + observed];
}

double IndelLogProbTables::NoIndel(int bin, int consensus, int observed) const {
  if (bin < 0 || bin >= kBins || consensus < 0 || consensus >= kConsensusCodes || observed < 0 ||
      observed >= kObservedCodes)
    return 0.0;
  // Counted from the start of this table, not of the whole array: the largest indices 11, 4 and 16
  // give 1019, its last value.
  return noIndelLogProbs[(bin * kConsensusCodes + consensus) * kObservedCodes + observed];
}

namespace {
// The tests run left to right, so a shorter text is never read past its terminator.
bool TwoLetters(const char* code) { return code != nullptr && code[0] != 0 && code[1] != 0 && code[2] == 0; }
}  // namespace

double IndelLogProbTables::Indel(long bin, const char* mixture, const char* observed) const {
  if (!TwoLetters(mixture) || !TwoLetters(observed)) return 0.0;
  // BinIndex returns an int, so this calls the index overload, which also handles any -1.
  return Indel(BinIndex(bin), MixtureCodeIndex(mixture[0], mixture[1]),
               ObservedCodeIndex(observed[0], observed[1]));
}

double IndelLogProbTables::NoIndel(long bin, const char* consensus, const char* observed) const {
  if (!TwoLetters(consensus) || !TwoLetters(observed)) return 0.0;
  return NoIndel(BinIndex(bin), ConsensusCodeIndex(consensus[0], consensus[1]),
                 ObservedCodeIndex(observed[0], observed[1]));
}

}  // namespace Varisift
