// The XML report (-xml), read back with an XML parser (Python's
// xml.dom.minidom) and compared with the text report of the same run,
// element by element, and its command-line elements.  Whole documents of
// generated projects are golden files of report_run_test.cpp.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "input/files.h"
#include "input/parameters.h"
#include "model/contig.h"
#include "report/out_file.h"
#include "report/report_runs.h"
#include "support/testkit.h"

namespace {

// The project runs shared by the report tests.
using namespace reportruns;

const char* const kPython = "/usr/bin/python3";

bool HavePython() { return testkit::FileExists(kPython); }

// What an XML parser reads from the document: the listing of
// xml_listing.py ("CONTIG name", "REFERENCE name", "BLOCK name" and the
// words of each element), or "not well formed: ..." from the parser.
std::string XmlListing(const testkit::TempDir& dir, const std::string& document) {
  const std::string path = dir / "report.xml";
  testkit::WriteFile(path, document);
  const testkit::RunResult run =
      testkit::Run(kPython, {kReportTests + "/xml_listing.py", path}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  return run.out;
}

// The same listing made from a text report: the contig names, the reference
// lines and every block that has an XML counterpart of the same content,
// under the XML block's name.
std::string TextListing(const std::string& report) {
  const struct {
    const char* text;
    const char* xml;
  } blocks[] = {
      {"POLY", "snp_site"},           {"GENOTYPE", "snp_genotype"},
      {"COLUMNGENOTYPE", "manual_snp"}, {"COLUMNINDEL", "manual_indel"},
      {"MANUALGENOTYPE", "manual_genotype"}, {"VERIFIED", "verified_site"},
      {"MICROSATELLITE", "microsatellite"}, {"SAMPLE", "sample_quality"},
      {"COVERAGE", "coverage"},
  };
  std::ostringstream listing;
  std::istringstream in(report);
  std::string line;
  bool inBlock = false;
  bool nameNext = false;
  while (std::getline(in, line)) {
    if (nameNext) {
      listing << "CONTIG " << line << '\n';
      nameNext = false;
    } else if (line == "BEGIN_CONTIG") {
      nameNext = true;
    } else if (line.compare(0, 11, "REFERENCE  ") == 0) {
      listing << "REFERENCE " << line.substr(11) << '\n';
    } else if (line.compare(0, 6, "BEGIN_") == 0) {
      inBlock = false;
      for (const auto& block : blocks) {
        if (line.substr(6) != block.text) continue;
        listing << "BLOCK " << block.xml << '\n';
        inBlock = true;
      }
    } else if (line.compare(0, 4, "END_") == 0) {
      inBlock = false;
    } else if (inBlock) {
      std::istringstream words(line);
      std::string word, joined;
      while (words >> word) joined += (joined.empty() ? "" : " ") + word;
      listing << joined << '\n';
    }
  }
  return listing.str();
}

// Every block with a text counterpart holds, after parsing, exactly the
// values of the text report of the same run: sites, genotypes, tags,
// repeats, samples and coverage, with the names as the project holds them.
TEST(XmlReport, ParsesToWhatTheTextReportHolds) {
  if (!HavePython()) GTEST_SKIP() << "no " << kPython << " to parse the document";
  const struct {
    const char* fixture;  // "" for the real project
    std::vector<std::string> args;
  } cases[] = {
      {"/../../examples/demo.fixture", {"-source", "/_"}},
      {"/../../examples/demo.fixture", {"-lomem", "off", "-ref"}},
      {"/fixtures/tagged.fixture", {"-source", "/_", "-ms"}},
      {"/fixtures/tagged.fixture",
       {"-source", "/_", "-ms", "x", "-lomem", "off", "-rank", "-ref", "-flanking", "4"}},
      {"/fixtures/tagged.fixture", {"-source", "/_", "-ms", "-block", "-GENOTYPE", "-COVERAGE"}},
      {"/fixtures/markup.fixture", {"-source", "/_"}},
      // Indel loci in the text report only; the XML's marked_indel block is empty.
      {"/fixtures/indel.fixture", {"-source", "/_", "-indel"}},
      {"", {"-source", "/_"}},
  };
  bool realProjectRun = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture[0] != '\0' ? c.fixture : "real project"));
    testkit::TempDir dir;
    const std::string project =
        c.fixture[0] != '\0' ? Generate(dir, kReportTests + c.fixture) : CopyRealProject(dir);
    if (project.empty()) continue;
    realProjectRun = realProjectRun || c.fixture[0] == '\0';
    const testkit::RunResult text = RunVarisift(dir, project, c.args);
    std::vector<std::string> xmlArgs = c.args;
    xmlArgs.push_back("-xml");
    const testkit::RunResult xml = RunVarisift(dir, project, xmlArgs);
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_EQ(xml.status, 0) << xml.err;
    const std::string expected = TextListing(text.out);
    EXPECT_NE(expected.find("BLOCK snp_site\n"), std::string::npos) << text.out;
    EXPECT_EQ(XmlListing(dir, xml.out), expected);
  }
  if (!realProjectRun) GTEST_SKIP() << "shared data folder not present: real project left out";
}

// The command-line elements of a project whose ACE file has no contig: the
// whole document is the header and the end.
class XmlCommandLine : public ::testing::Test {
 protected:
  XmlCommandLine() {
    WriteEmptyProject(dir);
  }

  std::string Document(const std::vector<std::string>& args) {
    const testkit::RunResult run = RunVarisift(dir, dir.path(), args);
    EXPECT_EQ(run.status, 0) << run.err;
    return Stable(run.out, dir.path());
  }

  testkit::TempDir dir;
};

TEST_F(XmlCommandLine, DefaultSettingsGiveTheWholeDocument) {
  EXPECT_EQ(Document({"-xml"}),
            "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
            "<report program=\"Varisift\" version=\"6.15\" <masked>>\n"
            "  <header>\n"
            "    <masked>\n"
            "    <masked>\n"
            "    <current_dir><dir>/</current_dir>\n"
            "  </header>\n"
            "  <command_line>\n"
            "    <work_dir><dir>/</work_dir>\n"
            "    <ace_file>empty.ace</ace_file>\n"
            "    <score_limit>70</score_limit>\n"
            "    <quality_limit>25</quality_limit>\n"
            "    <quality_window>20</quality_window>\n"
            "    <tag_type>genotype</tag_type>\n"
            "  </command_line>\n"
            "</report>\n");
}

TEST_F(XmlCommandLine, ElementsFollowTheSettings) {
  // The elements after tag_type (or the element replacing score_limit).
  const struct {
    std::vector<std::string> args;
    const char* from;  // the first element shown
    const char* expected;
  } cases[] = {
      {{"-rank", "3"}, "<rank_limit>", "<rank_limit>3</rank_limit>\n"
                                       "    <quality_limit>"},
      {{"-snp", "off"}, "<snp_type>", "<snp_type>off</snp_type>\n"
                                      "    <score_limit>"},
      {{"-source", "/."}, "<source_id>", "<source_id>/.</source_id>\n  </command_line>"},
      {{"-source", "2", "5"}, "<source_id>", "<source_id>2 5</source_id>\n  </command_line>"},
      // The XML keeps the indel score limit whole; the text report cuts it.
      {{"-indel", "-iscore", "80.5", "-idat"},
       "<tag_type>",
       "<tag_type>genotype</tag_type>\n"
       "      <indel_search_length>30</indel_search_length>\n"
       "      <indel_score>80.5</indel_score>\n"
       "      <show_indel_data>true</show_indel_data>\n  </command_line>"},
      {{"-group", "a&b|<c>", "-refcomp", "X", "-nav", "-lomem", "off", "-ms", "x"},
       "<tag_type>",
       "<tag_type>genotype</tag_type>\n"
       "    <group_regex>a&amp;b|&lt;c&gt;</group_regex>\n"
       "    <refcomp>X</refcomp>\n"
       "      <nav_file>varisift.nav</nav_file>\n"
       "      <microsatellite>x</microsatellite>\n  </command_line>"},
      {{"-ref", "-ms"}, "<tag_type>",
       "<tag_type>genotype</tag_type>\n"
       "    <ref_id>.REF</ref_id>\n"
       "      <microsatellite>on</microsatellite>\n  </command_line>"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("-xml");
    SCOPED_TRACE(args[0]);
    const std::string document = Document(args);
    const size_t from = document.find(c.from);
    ASSERT_NE(from, std::string::npos) << document;
    EXPECT_EQ(document.substr(from, std::string(c.expected).size()), c.expected) << document;
  }
}

// Extended genotypes (no option sets them): the strand letter and the peak
// position follow the rank, one blank each.
TEST(XmlReport, ExtendedGenotypesAddStrandAndPeak) {
  using namespace Varisift;
  Parameters parameters;
  parameters.extendedGenotype = true;
  Files files;
  Contig contig(&parameters);
  contig.consensus.SetName("ctg", 0, false);
  contig.SetConsensus("ACGTACGTAC");
  contig.readNames.Append("r<1>");
  contig.push_back(new Sequence(&parameters));
  SnpSite site(2, 0.9f, 'C', 'T');
  site.consensusPosition = 3;
  Genotype genotype;
  genotype.readPosition = 12;
  genotype.base1 = 'C';
  genotype.base2 = 'T';
  genotype.qualityPercent = 97;
  genotype.complemented = true;
  genotype.peakPosition = 1234;
  site.genotypes.push_back(genotype);
  contig.snpSites.Insert(site);
  std::ostringstream out;
  XMLOutFile writer(out, parameters, files);
  writer.OutputGenotype(contig, false);
  EXPECT_EQ(out.str(),
            "\n    <block-snp_genotype>\n"
            "      <snp_genotype>3 12 r&lt;1&gt; C T 97 C 1234</snp_genotype>\n"
            "    </block-snp_genotype>");
}

}  // namespace
