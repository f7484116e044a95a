// The -idat rows of the per-read indel record and their header line.
#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "detect/het_indel_results.h"

using namespace Varisift;

namespace {

// Joins the values as a row is expected to print them: 15 wide with one space between. std::setw
// holds for one insertion only, so it is repeated per value, while std::left stays set on the
// stream.
std::string Fields(const std::vector<std::string>& values, bool left) {
  std::ostringstream out;
  if (left) out << std::left;
  for (std::size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << std::setw(15) << values[i];
  return out.str();
}

}  // namespace

TEST(HetIndelResultsTest, DefaultRecordRowInBothAdjustments) {
  const std::vector<std::string> defaults = {"-1", "-1", "-1", "-1", "-7",     "-1e+20", "0",
                                             "0",  "-1", "0",  "-1", "0",      "0",      "0",
                                             "0",  "0",  "0",  "0",  "-7",     "0"};
  for (bool left : {false, true}) {
    std::ostringstream out;
    if (left) out << std::left;
    out << HetIndelResults();
    // The row must follow the caller's left or right adjustment and end in a newline.
    EXPECT_EQ(out.str(), Fields(defaults, left) + "\n");
  }
}

TEST(HetIndelResultsTest, ValuesInSixDigitsAndTheHeaderLinesUp) {
  HetIndelResults r;
  r.llr = 3.14159265;
  r.pIndel = -1234567.0;
  r.htRatio = 0.00001234;
  r.complement = true;
  r.nAlnReads = 12;
  r.segmentStart = 777;  // never written
  std::ostringstream out;
  out << std::setprecision(12) << std::fixed;  // the row keeps its own number format
  out << std::setw(30) << "read1" << ' ' << r;
  std::ostringstream header;
  header << IDatHeader();
  const std::string row = out.str(), head = header.str();
  // 30 for the name, 1 space, 20 fields of 15, 19 separators and the newline: 30 + 1 + 300 + 19 +
  // 1 = 351.
  EXPECT_EQ(row.size(), 351u);
  EXPECT_EQ(head.size(), 351u);
  EXPECT_NE(row.find(" 3.14159 "), std::string::npos);
  // Exponent 6 reaches the precision of six digits, so the general format turns scientific and
  // rounds 1.234567 to 1.23457.
  EXPECT_NE(row.find(" -1.23457e+06 "), std::string::npos);
  EXPECT_NE(row.find(" 1.234e-05 "), std::string::npos);
  EXPECT_EQ(row.find("777"), std::string::npos);
  // Columns line up: every field ends where its header name ends.
  for (std::size_t end = 30 + 16; end <= 350; end += 16) {
    // At end = 46 the first field fills indexes 31 to 45 and index 30 is its separator.
    EXPECT_NE(head[end - 1], ' ') << end;
    EXPECT_EQ(head[end - 16], ' ') << end;
  }
  EXPECT_EQ(head.substr(0, 30), std::string(23, ' ') + "seqName");
  // Field 16, counting from 0: one separator, then 5 blanks padding the 10 letters to 15.
  EXPECT_EQ(head.substr(30 + 16 * 16, 16), std::string(6, ' ') + "complement");
  EXPECT_EQ(row.substr(30 + 16 * 16, 16), std::string(15, ' ') + "1");
  EXPECT_EQ(head.substr(30 + 19 * 16, 16), std::string(10, ' ') + "msDist");
}
