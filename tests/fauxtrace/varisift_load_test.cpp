// The main program loads what fauxtrace writes: a project whose ACE file holds
// a fauxtrace reference read and two fauxtrace reads of the same sequence.
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "fauxtrace/faux_project.h"
#include "support/testkit.h"

namespace {

const char kSeq[] = "ACGTTGCAACGGTACCTTAGGCATCGATCGGATCCATGCA";  // 40 bases

std::string Ace() {
  std::string ace = std::string("AS 1 3\n\nCO ctg1 40 3 0 U\n") + kSeq + "\n\nBQ\n\n";
  const char* reads[] = {"chr1.REF", "s1", "s2"};
  for (const char* r : reads) ace += std::string("AF ") + r + " U 1\n";
  for (const char* r : reads)
    ace += std::string("\nRD ") + r + " 40 0 0\n" + kSeq + "\n\nQA 1 40 1 40\nDS CHROMAT_FILE: " +
           r + ".scf PHD_FILE: " + r + ".phd.1 TIME: Mon Dec 21 12:00:00 2026\n";
  return ace;
}

TEST(FauxtraceWithVarisift, ReadsAndReferenceOfFauxtraceAreLoaded) {
  if (access(VARISIFT_BIN, X_OK) != 0) GTEST_SKIP() << "varisift is not built";
  fauxexpect::Project p;
  testkit::MakeDirs(p / "edit_dir");
  const std::string edit = p / "edit_dir";
  testkit::WriteFile(edit + "/ref.fa", std::string(">chr1 reference\n") + kSeq + "\n");
  testkit::WriteFile(edit + "/reads.fa", std::string(">s1\n") + kSeq + "\n>s2\n" + kSeq + "\n");
  ASSERT_EQ(p.Run({"ref.fa", "-r"}, edit).status, 0);
  ASSERT_EQ(p.Run({"reads.fa"}, edit).status, 0);
  testkit::WriteFile(edit + "/p.ace", Ace());

  // The reference read is recognised by its suffix; both reads load their PHD
  // and POLY files and keep all 40 bases at quality 59.
  testkit::RunResult r = testkit::Run(VARISIFT_BIN, {"-ref", "-update", "off", "-verbosity", "2"},
                                      edit, {{"PWD", edit}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Using sequence chr1.REF as reference sequence.\n"), std::string::npos)
      << r.err;
  for (const char* read : {"s1", "s2"}) {
    SCOPED_TRACE(read);
    EXPECT_NE(r.err.find("Reading file " + p.path() + "/phd_dir/" + read + ".phd.1\n"),
              std::string::npos);
    EXPECT_NE(r.err.find("Reading file " + p.path() + "/poly_dir/" + read + ".poly\n"),
              std::string::npos);
    EXPECT_TRUE(std::regex_search(r.out, std::regex("\n" + std::string(read) + " +1 +40 +59\n")))
        << r.out;
  }
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Unable to open"), std::string::npos) << r.err;

  // Taken as an ordinary read (another reference ID), the reference read's
  // PHD file loads too; it has no POLY file, so the read is left out.
  r = testkit::Run(VARISIFT_BIN, {"-ref", "XYZ", "-update", "off", "-verbosity", "2"}, edit,
                   {{"PWD", edit}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Reading file " + p.path() + "/phd_dir/chr1.REF.phd.1\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("    Unable to open file " + p.path() + "/poly_dir/chr1.REF.poly - skipping.\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
}

}  // namespace
