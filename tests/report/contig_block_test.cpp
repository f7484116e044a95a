// The text report's contig blocks, written from contigs built in memory.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "input/files.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "report/out_file.h"

namespace {

using namespace Varisift;

// Columns 0..18 of the consensus; column 10 is a pad, so columns 11..18 hold
// the bases 11..18.
const char* const kConsensus = "ACGTACGTAC*GTACGTAC";

// The peak position is a constant because only the extended genotype line prints it. The quality
// is a whole percentage, while a SnpSite takes its score as a fraction: 0.85f prints as 85.
Genotype MakeGenotype(long readIndex, long readPosition, char base1, char base2, long quality) {
  Genotype genotype;
  genotype.readIndex = readIndex;
  genotype.readPosition = readPosition;
  genotype.base1 = base1;
  genotype.base2 = base2;
  genotype.qualityPercent = quality;
  genotype.peakPosition = 1234;
  return genotype;
}

// Each test gets a fresh object, changes its parameters and contig, then calls Write and compares
// the whole text, so a shifted column or a lost blank line also fails. The two reads hold no bases
// but must exist, since a contig without reads writes nothing. Genotypes and samples name a read
// by its index in readNames: 0 is r1, 1 is longname.
class ContigBlock : public ::testing::Test {
 protected:
  ContigBlock() : contig(&parameters) {
    parameters.flankingLength = 3;
    for (bool& block : parameters.outputBlocks) block = true;
    // A new ostringstream pads fields on the left; the expected columns are padded on the right.
    out.setf(std::ios::left, std::ios::adjustfield);

    contig.consensus.SetName("ctg", 0, false);
    contig.SetConsensus(kConsensus);
    contig.readNames.Append("r1");
    contig.readNames.Append("longname");
    contig.push_back(new Sequence(&parameters));
    contig.push_back(new Sequence(&parameters));
    // The step from 1 to 2 gives two runs of coverage: columns 0..9 are bases 1..10, and columns
    // 11..18 are bases 11..18.
    for (long column = 0; column < contig.paddedLength; ++column) {
      contig.sourceCounts[static_cast<std::size_t>(column)] = column < 10 ? 1 : 2;
    }
    // Were the pad counted, its 5 would show up as a third run between the other two.
    contig.sourceCounts[10] = 5;  // a pad: not part of the profile
  }

  // A SNP site at column 2 (consensus base 3) listed in GENOTYPE, and one at
  // column 0 listed only in COLUMNGENOTYPE.
  void AddSites() {
    // The report prints the two bases the other way round from these arguments: 'T', 'C' becomes
    // "C  T".
    SnpSite listed(2, 0.85f, 'T', 'C');
    listed.consensusPosition = 3;
    listed.referencePosition = 1;
    // Read 1 comes before read 0 on purpose: the expected lines keep this order and are not sorted
    // by read.
    listed.genotypes.push_back(MakeGenotype(1, 12, 'C', 'T', 97));
    listed.genotypes.push_back(MakeGenotype(0, 3, 'C', 'C', 50));
    contig.snpSites.Insert(listed);
    // The score 0.999 prints as 99, so the percentage is cut off, not rounded to 100. The
    // reference position stays unset and prints as 0 when there is a reference.
    SnpSite column(0, 0.999f, 'G', 'A');
    column.consensusPosition = 1;
    column.genotypeListed = false;
    column.columnListed = true;
    column.genotypes.push_back(MakeGenotype(0, 1, 'A', 'G', 99));
    contig.snpSites.Insert(column);
  }

  // The result is all that the stream holds, so a second call in one test returns both reports
  // unless the stream is emptied in between.
  std::string Write() {
    NormalOutFile writer(out, parameters, files);
    writer.OutputContig(contig);
    return out.str();
  }

  // The switches are cleared first, which undoes the all-on state set by the constructor; an empty
  // list leaves every block off.
  void OnlyBlocks(std::initializer_list<Parameters::OutputBlock_t> on) {
    for (bool& block : parameters.outputBlocks) block = false;
    for (auto block : on) parameters.outputBlocks[block] = true;
  }

  // Members are built in the order of declaration, so the parameters exist before the contig
  // receives their address and outlive it.
  Parameters parameters;
  Files files;
  Contig contig;
  std::ostringstream out;
};

// Not even the BEGIN_CONTIG frame is written here, unlike a contig that has reads but no block
// switched on.
TEST_F(ContigBlock, ContigWithoutReadsWritesNothing) {
  Contig empty(&parameters);
  empty.consensus.SetName("none", 0, false);
  empty.SetConsensus("ACGT");
  NormalOutFile writer(out, parameters, files);
  writer.OutputContig(empty);
  EXPECT_EQ(out.str(), "");
}

// The two search modes are on to show that they do not override the switches. The coverage counts
// from the constructor are hidden as well.
TEST_F(ContigBlock, AllSwitchesOffLeaveTheFrame) {
  OnlyBlocks({});
  parameters.indelSearch = true;
  parameters.microsatelliteMode = 1;
  EXPECT_EQ(Write(), "\nBEGIN_CONTIG\nctg\nEND_CONTIG\n");
}

// Tag positions are columns from 0, printed as consensus bases from 1. The indel tag spans columns
// 9..11, "C*G": it prints at base 10 as CG without the pad, between the flanks GTA (columns 6..8)
// and TAC (columns 12..14). Only the first line of its comment appears.
TEST_F(ContigBlock, EveryBlockWithDefaultSwitches) {
  AddSites();
  ManualSite indelTag;
  indelTag.position = 9;
  indelTag.end = 11;
  indelTag.tagType = "indelTag";
  indelTag.comment = "first line\nsecond\n";
  // The site keeps a pointer to the tag, so it takes the address of the stored entry, not of the
  // local indelTag.
  const ManualSite& filed = contig.manualIndelSites.Insert(indelTag)->second;
  // Sites are looked up by column, here 2, not by consensus base 3. The COLUMNINDEL lines take
  // their reads and read positions, 12 and 3, from this site's genotypes but their position from
  // the tag.
  SnpSite& site = contig.snpSites.sites.find(2)->second;
  site.manualIndel = true;
  site.manualIndelTag = &filed;

  ManualGenotype manual;
  manual.position = 12;
  manual.readPosition = 7;
  manual.readName = "r1";
  manual.tagType = "manual";
  contig.manualGenotypes.Insert(manual);

  ManualSite verified;
  verified.position = 10;  // the pad: shown at the base before it
  verified.end = 10;
  verified.tagType = "verified";
  // The comment's first line is empty, so the line ends after the padded tag type.
  verified.comment = "\nnot shown";
  contig.verifiedSites.Insert(verified);

  RepeatSite repeat;
  repeat.position = 11;
  // The printed length is 17 - 11 = 6; the end column is not counted in it.
  repeat.end = 17;
  repeat.unitLength = 2;
  contig.microsatellites.Insert(repeat);
  parameters.microsatelliteMode = 1;

  Sample longRead;
  longRead.readIndex = 1;
  longRead.clipStart = 5;
  longRead.clipEnd = 400;
  longRead.averageQuality = 41;
  Sample invalid;
  invalid.readIndex = 0;
  invalid.clipStart = 1;
  // The SAMPLE lines follow the order of this list, so longname comes before r1. The values not
  // set for the second sample print as 0.
  contig.samples = {longRead, invalid};

  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\n"
            "\nBEGIN_POLY\n"
            "1         ---  A  G  CGT  99\n"
            "3         -AC  C  T  TAC  85\n"
            "END_POLY\n"
            "\nBEGIN_GENOTYPE\n"
            "3         12        longname   C  T  97\n"
            "3         3         r1         C  C  50\n"
            "END_GENOTYPE\n"
            "\nBEGIN_COLUMNGENOTYPE\n"
            "1         1         r1         A  G  99\n"
            "END_COLUMNGENOTYPE\n"
            "\nBEGIN_POLYINDEL\n"
            "10        GTA  CG  TAC   first line\n"
            "END_POLYINDEL\n"
            "\nBEGIN_COLUMNINDEL\n"
            "10        12        longname   indelTag\n"
            "10        3         r1         indelTag\n"
            "END_COLUMNINDEL\n"
            "\nBEGIN_MANUALGENOTYPE\n"
            "12        7         r1         manual\n"
            "END_MANUALGENOTYPE\n"
            "\nBEGIN_VERIFIED\n"
            "10        verified   \n"
            "END_VERIFIED\n"
            "\nBEGIN_MICROSATELLITE\n"
            "11          6     2\n"
            "END_MICROSATELLITE\n"
            "\nBEGIN_SAMPLE\n"
            "longname   5         400       41\n"
            "r1         1         0         0\n"
            "END_SAMPLE\n"
            "\nBEGIN_COVERAGE\n"
            "1         10        1\n"
            "11        18        2\n"
            "END_COVERAGE\n"
            "END_CONTIG\n");
}

// A rank limit turns the last column of both blocks into ranks, where 1 is best: the scores 99 and
// 85 become 1 and 4, the qualities 97 and 50 become 2 and 5. The rank 5 shows that a genotype
// beyond the limit of 4 is still listed.
TEST_F(ContigBlock, RanksReplaceScoresAndQualities) {
  AddSites();
  files.rankLimit = 4;
  OnlyBlocks({Parameters::BLOCK_POLY, Parameters::BLOCK_GENOTYPE});
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\n"
            "\nBEGIN_POLY\n"
            "1         ---  A  G  CGT  1\n"
            "3         -AC  C  T  TAC  4\n"
            "END_POLY\n"
            "\nBEGIN_GENOTYPE\n"
            "3         12        longname   C  T  2\n"
            "3         3         r1         C  C  5\n"
            "END_GENOTYPE\n"
            "END_CONTIG\n");
}

// The extended line adds two columns after the quality, the last being the peak position from
// MakeGenotype.
TEST_F(ContigBlock, ExtendedGenotypeLines) {
  AddSites();
  parameters.extendedGenotype = true;
  OnlyBlocks({Parameters::BLOCK_COLUMNGENOTYPE});
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\n"
            "\nBEGIN_COLUMNGENOTYPE\n"
            "1         1         r1         A  G  99  U  1234\n"
            "END_COLUMNGENOTYPE\n"
            "END_CONTIG\n");
}

// Without a compareSequence the header says None, the lines get no reference column, and the
// flanks still come from the consensus.
TEST_F(ContigBlock, ReferenceModeWithoutReferenceRead) {
  AddSites();
  parameters.referenceMode = 1;
  OnlyBlocks({Parameters::BLOCK_POLY});
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\nREFERENCE  None\n"
            "\nBEGIN_POLY\n"
            "1         ---  A  G  CGT  99\n"
            "3         -AC  C  T  TAC  85\n"
            "END_POLY\n"
            "END_CONTIG\n");
}

// Column 0 lies before the reference, so its site gets position 0 and dashes for both flanks,
// although columns 2 and 3 of its right flank are covered. Coverage is limited to the reference:
// columns 2..9 are positions 1..8 with count 1, and column 11 is position 9 with count 2.
TEST_F(ContigBlock, ReferenceColumnsAndFlanksFromTheReference) {
  AddSites();
  parameters.referenceMode = 1;
  // Covers columns 2..11 (column 10 a pad): reference positions 1..9.
  contig.reference.SetName("ctg.REF", 2, false);
  contig.reference.SetSequence(std::string("GTACGTAC*G"));
  contig.compareSequence = &contig.reference;
  OnlyBlocks({Parameters::BLOCK_POLY, Parameters::BLOCK_GENOTYPE, Parameters::BLOCK_COVERAGE});
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\nREFERENCE  ctg.REF\n"
            "\nBEGIN_POLY\n"
            "1         0         ---  A  G  ---  99\n"
            "3         1         ---  C  T  TAC  85\n"
            "END_POLY\n"
            "\nBEGIN_GENOTYPE\n"
            "3         1         12        longname   C  T  97\n"
            "3         1         3         r1         C  C  50\n"
            "END_GENOTYPE\n"
            "\nBEGIN_COVERAGE\n"
            "1         8         1\n"
            "9         9         2\n"
            "END_COVERAGE\n"
            "END_CONTIG\n");
}

// Lines still follow the columns from left to right while the positions fall: columns 2..9 are
// positions 9..2, and column 11 is position 1.
TEST_F(ContigBlock, CoverageAlongAComplementedReferenceFalls) {
  parameters.referenceMode = 2;
  contig.reference.SetName("ctg.REF", 2, true);
  contig.reference.SetSequence(std::string("GTACGTAC*G"));
  contig.compareSequence = &contig.reference;
  OnlyBlocks({Parameters::BLOCK_COVERAGE});
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\nREFERENCE  ctg.REF\n"
            "\nBEGIN_COVERAGE\n"
            "9         2         1\n"
            "1         1         2\n"
            "END_COVERAGE\n"
            "END_CONTIG\n");
}

// The count never changes, so the only run has to be closed by the end of the contig.
TEST_F(ContigBlock, CoverageOfOneRun) {
  for (long& count : contig.sourceCounts) count = 2;
  OnlyBlocks({Parameters::BLOCK_COVERAGE});
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\n\nBEGIN_COVERAGE\n"
            "1         18        2\n"
            "END_COVERAGE\nEND_CONTIG\n");
}

// The base constructor runs first and switches every block on; this one then leaves only INDEL.
// The positions around 100 lie far outside the 19 columns of the consensus, and they print as
// stored, with no conversion from columns to bases.
class IndelBlocks : public ContigBlock {
 protected:
  IndelBlocks() {
    indelLocResults locus;
    locus.posn = 100;
    locus.start = 98;
    locus.end = 103;
    locus.indelLen = 2;
    locus.score = 91;
    locus.llr = 2.5;
    contig.indelLoci.push_back(locus);
    // The second locus differs in its position and in being hidden, and no expected text contains
    // it.
    locus.posn = 200;
    locus.hidden = true;
    contig.indelLoci.push_back(locus);
    indelGtResults positive;
    positive.code = 'H';
    positive.posn = 100;
    positive.indelPosn = 101;
    positive.indelLen = 2;
    positive.score = 88;
    positive.probability = 0.88;
    // This result has no indel position of its own; its line repeats 100 in that column and shows
    // the length 0.
    indelGtResults none;
    none.code = 'N';
    none.posn = 100;
    none.score = -1;
    // The inner key is the read name, and the lines come out in name order: longname before r1,
    // though r1 is stored first.
    contig.indelGenotypes[100][Str("r1")] = positive;
    contig.indelGenotypes[100][Str("longname")] = none;
    OnlyBlocks({Parameters::BLOCK_INDEL});
  }
};

// The code 'H' prints as +- and 'N' as NN; a score of -1 is printed as it is.
TEST_F(IndelBlocks, ListedWhenSearchedAndSwitchedOn) {
  parameters.indelSearch = true;
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\n"
            "\nBEGIN_INDELPOLY\n"
            "100       98        103       2    91   \n"
            "END_INDELPOLY\n"
            "\nBEGIN_INDELGENOTYPE\n"
            "100       100       0    longname       -1    NN \n"
            "100       101       2    r1             88    +- \n"
            "END_INDELGENOTYPE\n"
            "END_CONTIG\n");
}

TEST_F(IndelBlocks, DataColumnsWithIdat) {
  parameters.indelSearch = true;
  parameters.showIndelData = true;
  EXPECT_EQ(Write(),
            "\nBEGIN_CONTIG\nctg\n"
            "\nBEGIN_INDELPOLY\n"
            "100       98        103       2    91   2.5 0         \n"
            "END_INDELPOLY\n"
            "\nBEGIN_INDELGENOTYPE\n"
            "100       100       0    longname       -1   0 0          NN \n"
            "100       101       2    r1             88   0.88 0          +- \n"
            "END_INDELGENOTYPE\n"
            "END_CONTIG\n");
}

TEST_F(IndelBlocks, MissingWithoutSearchOrWithoutSwitch) {
  const std::string frame = "\nBEGIN_CONTIG\nctg\nEND_CONTIG\n";
  parameters.indelSearch = false;
  EXPECT_EQ(Write(), frame);
  // Without this the second comparison would see both reports one after the other.
  out.str("");
  parameters.indelSearch = true;
  parameters.outputBlocks[Parameters::BLOCK_INDEL] = false;
  EXPECT_EQ(Write(), frame);
}

}  // namespace
