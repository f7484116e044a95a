// Tandem-repeat finders, on unpadded sequences at offset 0 (column = base - 1).
#include <gtest/gtest.h>

#include <string>

#include "detect/repeats.h"
#include "model/text_sequence.h"

using Varisift::RepeatSite;
using Varisift::TextSequence;

namespace {

std::string Times(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// Entries come in ascending key order as key:position-end/unit length, each followed by a space,
// so expected strings end in a blank and no sites give "".
std::string Describe(const std::multimap<long, RepeatSite>& sites) {
  std::string out;
  for (const auto& entry : sites) {
    out += std::to_string(entry.first) + ":" + std::to_string(entry.second.position) + "-" +
           std::to_string(entry.second.end) + "/" + std::to_string(entry.second.unitLength) + " ";
  }
  return out;
}

TEST(Microsatellites, Cases) {
  // The flanks end in T and begin with G, so they cannot lengthen an A or AC run: eight A's cover
  // columns 10 to 17, with end 18 exclusive.
  const std::string left = "GCTGCTAGCT", right = "GCTGCATCGT";
  // Sequence ends cost six bases a side: 20 A's leave columns 6 to 13, just the eight needed,
  // while 19 leave seven and give no site.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {left + Times("A", 8) + right, "10:10-18/1 "},
      {left + Times("A", 7) + right, ""},
      {left + Times("AC", 6) + "GTTGCATCGT", "10:10-22/2 "},
      {left + Times("AC", 5) + "GTTGCATCGT", ""},
      {left + "AAAAANAAAAA" + right, ""},
      {Times("A", 20), "6:6-14/1 "},
      {Times("A", 19), ""},
  };
  for (const Case& c : cases) {
    TextSequence sequence;
    sequence.SetSequence(c.text);
    std::multimap<long, RepeatSite> sites;
    Varisift::FindMicrosatellites(sequence, sites);
    EXPECT_EQ(Describe(sites), c.expected) << c.text;
    // A second run replaces the sites of equal keys.
    Varisift::FindMicrosatellites(sequence, sites);
    // A multimap keeps duplicate keys, so a run that merely inserted would list each site twice
    // here.
    EXPECT_EQ(Describe(sites), c.expected) << c.text;
  }
}

TEST(IndelRepeats, Cases) {
  const std::string left = "GCTGCTAGCT", right = "GTTGCATCGT";
  // Entry k is the minimum copy number for units of k + 1 bases.
  const std::vector<int> defaults(8, 8);
  // Nearby runs merge: with 9 bases between them, A and C runs give one site under key 4, yet
  // starting at 3; with 12 they stay apart.
  struct Case {
    std::string text;
    std::vector<int> minimum;
    std::string expected;
  } cases[] = {
      {left + Times("AC", 7) + right, defaults, ""},
      {left + Times("AC", 8) + right, defaults, "10:10-26/2 "},
      {left + Times("AC", 3) + right, {2}, ""},                 // unit 1 raised to 3; AC needs 8
      {left + Times("AC", 3) + right, {8, 2}, "10:10-16/2 "},  // -md 8 2: unit 2 needs 3
      {"GCTG" + Times("A", 10) + "GCTGCATCG" + Times("C", 9) + "GATC", defaults, "4:3-32/1 "},
      {"GCTG" + Times("A", 10) + "GCTGCATCGTTT" + Times("C", 9) + "GATC", defaults, "4:4-14/1 26:26-35/1 "},
      {"GCTG" + Times("A", 10), defaults, "4:4-13/1 "},
      {"GCTG" + Times("A", 10) + "C", defaults, "4:4-14/1 "},
  };
  for (const Case& c : cases) {
    TextSequence sequence;
    sequence.SetSequence(c.text);
    std::multimap<long, RepeatSite> sites;
    Varisift::FindRepeats(sequence, sites, c.minimum);
    EXPECT_EQ(Describe(sites), c.expected) << c.text;
  }
}

}  // namespace
