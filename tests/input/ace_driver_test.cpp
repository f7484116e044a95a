// The run's ACE steps seen from outside: the index pass's syntax errors in
// the driver's wording, a contig pass's syntax error at the top level, and a
// contig without reads skipped with its warning.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/testkit.h"

namespace {

const std::string kTerminating = "\n\nVARISIFT is terminating.\n";

struct AceProject {
  testkit::TempDir tmp;
  std::string root = tmp / "proj";

  explicit AceProject(const std::string& ace) {
    testkit::MakeDirs(root + "/phd_dir");
    testkit::MakeDirs(root + "/poly_dir");
    testkit::MakeDirs(tmp / "home");
    testkit::WriteFile(root + "/edit_dir/proj.ace", ace);
  }

  testkit::RunResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"-update", "off"});
    return testkit::Run(VARISIFT_BIN, args, root,
                        {{"PWD", root}, {"HOME", tmp / "home"}, {"VARISIFT_PATH", ""}});
  }

  std::string Ace() const { return root + "/edit_dir/proj.ace"; }
};

TEST(AceSteps, IndexPassSyntaxError) {
  AceProject p("\nCO c 4 1 0 U\n");
  testkit::RunResult r = p.Run({});
  EXPECT_EQ(r.status, 1);
  const std::string expected = "Reading the ACE file " + p.Ace() + "\nError while reading the ace file:in " +
                               p.Ace() + "line 2: expecting `AS' line\n" + kTerminating;
  ASSERT_GE(r.err.size(), expected.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - expected.size() - 1, expected.size()), expected) << r.err;
}

TEST(AceSteps, ContigPassSyntaxErrorAndEmptyContig) {
  const std::string ace =
      "AS 2 1\n\nCO c1 4 1 0 U\nACGT\n\nAF r1 U 1\n\nRD r1 4 0 0\nACGT\n\nQA 1 4 1 4\nDS PHD_FILE: r1.phd.1\n\n"
      "CO c2 4 1 0 U\nACGT\n\nAF r2 X 1\n\nRD r2 4 0 0\nACGT\n\nQA 1 4 1 4\nDS PHD_FILE: r2.phd.1\n";
  AceProject p(ace);
  // Only r2 passes the filter: c1 has no reads, c2 fails on its AF line.
  testkit::RunResult r = p.Run({"-group", "r2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Reading contig `c1'\nwarning: contig `c1' contains no reads - skipping.\n"
                       "Reading contig `c2'\nvarisift: unexpected error: in " +
                       p.Ace() + "line 17: invalid `AF' line"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("Processing the contig c1"), std::string::npos) << r.err;
}

}  // namespace
