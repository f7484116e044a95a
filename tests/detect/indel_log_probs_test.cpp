// The constant array behind the heterozygous-indel test's two tables: its
// order, the reference values and the values the test's behaviour rests on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "detect/indel_log_prob_tables.h"
#include "detect/indel_log_probs.h"

using namespace Varisift;

namespace {

// Finds a code by linear search and returns its position. N is deduced from the array, so the
// mixture, consensus and observed lists share this one function. An unknown code fails the running
// test without stopping it, and the 0 returned still indexes an existing entry.
template <int N>
int CodeIndex(const char* const (&codes)[N], const std::string& code) {
  for (int i = 0; i < N; ++i)
    if (code == codes[i]) return i;
  ADD_FAILURE() << "unknown code " << code;
  return 0;
}

// Matches the bin's quality value exactly, with no rounding to a neighbouring bin: 30 is found
// only if 30 itself is listed.
int BinIndex(int bin) {
  for (int i = 0; i < kIndelQualityBinCount; ++i)
    if (kIndelQualityBins[i] == bin) return i;
  ADD_FAILURE() << "unknown bin " << bin;
  return 0;
}

// The value of table "indelLogProbs" or "noIndelLogProbs" under its three
// keys, through the program's tables.
double Lookup(const std::string& table, int bin, const std::string& code,
              const std::string& observed) {
  const IndelLogProbTables tables;
  // Any name other than "indelLogProbs" reads the no-indel table, so a misspelt name is not
  // reported here.
  return table == "indelLogProbs" ? tables.Indel(bin, code.c_str(), observed.c_str())
                                  : tables.NoIndel(bin, code.c_str(), observed.c_str());
}

TEST(IndelLogProbs, EqualsTheReferenceCsvInStorageOrder) {
  const std::string path = std::string(SHARED_DATA_DIR) + "/../design/indel-log-probs.csv";
  std::ifstream in(path);
  // Without the reference file the test is skipped, not failed.
  if (!in) GTEST_SKIP() << "reference table " << path << " not present";
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "table,bin,code,observed,value");
  int index = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string table, bin, code, observed, value;
    std::getline(fields, table, ',');
    std::getline(fields, bin, ',');
    std::getline(fields, code, ',');
    std::getline(fields, observed, ',');
    std::getline(fields, value);
    // Fatal, because a surplus row would read past the end of the constants below.
    ASSERT_LT(index, kIndelLogProbCount) << line;
    // The rows run in storage order, so the running index must be the one the
    // keys give.
    const int b = BinIndex(std::atoi(bin.c_str()));
    const int o = CodeIndex(kIndelObservedCodes, observed);
    // The two tables have different code lists, so the code must be looked up in the list of its
    // own table.
    const int expected = table == "indelLogProbs"
                             ? IndelLogProbIndex(b, CodeIndex(kIndelMixtureCodes, code), o)
                             : NoIndelLogProbIndex(b, CodeIndex(kIndelConsensusCodes, code), o);
    EXPECT_EQ(index, expected) << line;
    // Compared exactly, without a tolerance: a constant that differs from the reference in its
    // last digit fails.
    EXPECT_EQ(kIndelLogProbConstants[index], std::strtod(value.c_str(), nullptr)) << line;
    // Checks the string-keyed lookup separately from the index functions used above.
    EXPECT_EQ(Lookup(table, std::atoi(bin.c_str()), code, observed), kIndelLogProbConstants[index])
        << line;
    ++index;
  }
  // A truncated file would pass every row check; only the final count reveals it.
  EXPECT_EQ(index, kIndelLogProbCount);
}

// The values are natural logarithms of probabilities. For "AC" in the indel table, observed "CA",
// "AC", "CN" and "AN" have about 0.495, 0.238, 0.152 and 0.076, together 0.96 of the row, while
// "GC" is below one in a million.
TEST(IndelLogProbs, ValuesAtQuality30) {
  struct Case {
    const char* table;
    const char* code;
    const char* observed;
    double value;
  } cases[] = {
      {"noIndelLogProbs", "AN", "AN", -0.210285}, {"noIndelLogProbs", "AN", "AG", -2.65045},
      {"noIndelLogProbs", "AN", "AC", -2.70909},  {"noIndelLogProbs", "AN", "AT", -3.00275},
      {"noIndelLogProbs", "AN", "CA", -7.55508},  {"noIndelLogProbs", "AN", "TN", -8.16713},
      {"noIndelLogProbs", "AN", "CG", -10.516},   {"indelLogProbs", "AC", "CA", -0.702981},
      {"indelLogProbs", "AC", "AC", -1.43387},    {"indelLogProbs", "AC", "CN", -1.88658},
      {"indelLogProbs", "AC", "AN", -2.57973},    {"indelLogProbs", "AC", "GC", -14.7858},
      {"indelLogProbs", "AB", "AN", -1.25811},    {"indelLogProbs", "AB", "AG", -2.00473},
      {"indelLogProbs", "AB", "AT", -2.03708},    {"indelLogProbs", "AB", "CA", -2.05948},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Lookup(c.table, 30, c.code, c.observed), c.value)
        << c.table << " " << c.code << " " << c.observed;
}

// Every row holds the fixed "NN" value; every row but those of bin 5 is a
// near-complete distribution, and the rows of bin 5 are far from one.
TEST(IndelLogProbs, NNConstantsAndRowSums) {
  const int nn = CodeIndex(kIndelObservedCodes, "NN");
  for (int b = 0; b < kIndelQualityBinCount; ++b) {
    for (int table = 0; table < 2; ++table) {
      const int codes = table == 0 ? kIndelMixtureCodeCount : kIndelConsensusCodeCount;
      for (int c = 0; c < codes; ++c) {
        // Observed code 0 gives the start of the row; the additions below rely on a row's observed
        // codes being adjacent in storage.
        const int first = table == 0 ? IndelLogProbIndex(b, c, 0) : NoIndelLogProbIndex(b, c, 0);
        const std::string where = std::string(table == 0 ? "indelLogProbs " : "noIndelLogProbs ") +
                                  std::to_string(kIndelQualityBins[b]) + " " +
                                  (table == 0 ? kIndelMixtureCodes[c] : kIndelConsensusCodes[c]);
        // As probabilities, these are 0.0001 in the indel table and 0.001 in the other.
        EXPECT_EQ(kIndelLogProbConstants[first + nn], table == 0 ? -9.21034 : -6.90776) << where;
        double sum = 0;
        for (int o = 0; o < kIndelObservedCodeCount; ++o) {
          EXPECT_LT(kIndelLogProbConstants[first + o], 0.0) << where;
          sum += std::exp(kIndelLogProbConstants[first + o]);
        }
        if (kIndelQualityBins[b] == 5) {
          // The lower bound is the "NN" share of an indel row alone, 0.0001, less a margin for
          // rounding.
          EXPECT_GE(sum, 0.0001 * 0.999) << where;
          EXPECT_LE(sum, 0.621) << where;
        } else {
          EXPECT_GE(sum, 0.94) << where;
          // A row may exceed 1 by its "NN" share: 1 + 0.001 in the no-indel table. The last factor
          // allows for the rounding of the constants.
          EXPECT_LE(sum, 1.001 * 1.00001) << where;
        }
      }
    }
  }
}

}  // namespace
