// The consensus rebuild rule and the read-name orderings.
#include <gtest/gtest.h>

#include <algorithm>

#include "detect/core.h"
#include "detect/orderings.h"
#include "detect_support.h"

using detect_test::MiniContig;

namespace {

// Each case sets the four counts of column 2 directly and rebuilds that column alone. Counts of 1,
// 3, 3, 0 give C, since G only equals it; four zero counts give N.
TEST(ConsensusRebuild, MostCountedBaseTiesToTheEarlierLetter) {
  struct Case {
    long a, c, g, t;
    char expected;
  } cases[] = {{2, 2, 0, 1, 'A'}, {0, 0, 0, 0, 'N'}, {1, 3, 3, 0, 'C'}, {0, 0, 1, 2, 'T'}};
  for (const Case& k : cases) {
    MiniContig m("G*G");
    Varisift::DetectionCore core(m.contig, m.settings);
    const long counts[4] = {k.a, k.c, k.g, k.t};
    for (int b = 0; b < 4; ++b) m.contig.baseCounts[b][2] = counts[b];
    ASSERT_TRUE(m.contig.consensus.IsBase(2));
    core.RebuildColumn(2);
    EXPECT_EQ(m.contig.consensus.bases[2], k.expected);
    // The neighbouring base must survive the rebuild.
    EXPECT_EQ(m.contig.consensus.bases[1], 'G');
  }
}

TEST(RepeatCap, InMemoryCursorLagsOneColumnBehindTheExactRule) {
  Varisift::MarkedSites<Varisift::RepeatSite> sites;
  for (long first : {10L, 21L}) {
    Varisift::RepeatSite site;
    site.position = first;
    // The ends are inclusive and the two repeats touch, leaving no free column between 20 and 21.
    site.end = first + (first == 10 ? 10 : 9);  // (10, 20) and (21, 30)
    site.unitLength = 1;
    sites.Insert(site);
  }
  std::string stepwise, exact;
  // The second interval walks with its own iterator, apart from the one kept in sites.
  Varisift::MarkedSites<Varisift::RepeatSite>::Map::iterator cursor;
  Varisift::RepeatInterval inMemory(sites.sites, sites.cursor, 40, true);
  Varisift::RepeatInterval streaming(sites.sites, cursor, 40, false);
  for (long c = 0; c < 40; ++c) {
    stepwise += inMemory.Inside(c) ? 'x' : '.';
    exact += streaming.Inside(c) ? 'x' : '.';
  }
  // Column 21 is the one difference: the in-memory form reports it as outside although the second
  // repeat starts there, and catches up at 22.
  EXPECT_EQ(stepwise, "..........xxxxxxxxxxx.xxxxxxxxx.........");
  EXPECT_EQ(exact, "..........xxxxxxxxxxxxxxxxxxxxx.........");
}

TEST(Orderings, ByteOrderOfReadNames) {
  const std::vector<std::string> names = {"r10", "r2", "R1", "abcd", "abc"};
  std::vector<Varisift::Genotype> genotypes(5);
  std::vector<Varisift::Sample> samples(5);
  // Sorting moves the records, and readIndex still leads each one back to its name.
  for (long i = 0; i < 5; ++i) genotypes[i].readIndex = samples[i].readIndex = i;
  std::sort(genotypes.begin(), genotypes.end(), Varisift::GenotypeNameCompare<std::vector<std::string> >(names));
  std::sort(samples.begin(), samples.end(), Varisift::SampleSorter(names));
  std::string order, sampleOrder;
  for (const auto& g : genotypes) order += names[g.readIndex] + " ";
  for (const auto& s : samples) sampleOrder += names[s.readIndex] + " ";
  // Bytes are compared, not numbers or letters regardless of case: "R1" precedes the lower-case
  // names, "abc" its extension "abcd", and "r10" precedes "r2" because '1' < '2'.
  EXPECT_EQ(order, "R1 abc abcd r10 r2 ");
  EXPECT_EQ(sampleOrder, order);
}

}  // namespace
