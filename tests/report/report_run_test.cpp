// Whole reports of the program on generated projects (golden files), the
// example project, and the real project of the shared data folder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "input/ace_reader.h"
#include "input/files.h"
#include "input/parameters.h"
#include "lib/predicates.h"
#include "lib/str.h"
#include "model/contig.h"
#include "report/out_file.h"
#include "report/report_runs.h"
#include "support/testkit.h"

namespace {

// The project runs shared by the report tests.
using namespace reportruns;

TEST(ReportRun, GoldenReportsOfGeneratedProjects) {
  const struct {
    const char* fixture;
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {"/../../examples/demo.fixture", {"-source", "/_"}, "demo_source.txt"},
      {"/../../examples/demo.fixture", {"-lomem", "off", "-ref"}, "demo_inmemory_reference.txt"},
      {"/fixtures/tagged.fixture", {"-source", "/_", "-ms"}, "tagged_streaming.txt"},
      {"/fixtures/tagged.fixture",
       {"-source", "/_", "-ms", "x", "-lomem", "off", "-rank", "-ref", "-flanking", "4",
        "-block", "-COLUMNINDEL"},
       "tagged_inmemory_ranks_reference.txt"},
      // The XML report.  Reference mode: two contigs without a reference
      // read, one with.
      {"/../../examples/demo.fixture", {"-xml", "-lomem", "off", "-ref"},
       "demo_inmemory_reference.xml"},
      // Every kind of block, ranks, empty blocks, a manual indel tag that
      // is no SNP site, and indel detection's empty marked_indel block.
      {"/fixtures/tagged.fixture",
       {"-xml", "-source", "/_", "-ms", "x", "-lomem", "off", "-rank", "-ref", "-flanking", "4",
        "-indel", "-iscore", "80.5", "-nav", "found"},
       "tagged_inmemory_ranks_reference.xml"},
      // Names, comments and the group expression with the characters of
      // XML markup, escaped.
      {"/fixtures/markup.fixture", {"-xml", "-source", "/_", "-group", ".*[&<d].*"},
       "markup_streaming.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    testkit::TempDir dir;
    const std::string project = Generate(dir, kReportTests + c.fixture);
    const testkit::RunResult run = RunVarisift(dir, project, c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    testkit::ExpectMatchesGolden(Stable(run.out, project), kReportTests + "/golden/" + c.golden);
  }
}

// -output writes the very report that the standard output gets otherwise:
// the same header, sites, genotypes and footer, on two fresh copies of one
// generated project.
TEST(ReportRun, ReportFileHoldsTheSameReport) {
  testkit::TempDir toScreen, toFile;
  const std::string screenProject = Generate(toScreen, kReportTests + "/../../examples/demo.fixture");
  const std::string fileProject = Generate(toFile, kReportTests + "/../../examples/demo.fixture");
  const testkit::RunResult screen = RunVarisift(toScreen, screenProject, {"-source", "/_"});
  EXPECT_EQ(screen.status, 0) << screen.err;
  const testkit::RunResult file = RunVarisift(toFile, fileProject, {"-source", "/_", "-output", "report.txt"});
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "");
  const std::string written = testkit::ReadFile(fileProject + "/edit_dir/report.txt");
  EXPECT_NE(screen.out.find("ampA_ind1_1_F   A  G  99"), std::string::npos) << "the project should have sites";
  EXPECT_EQ(Stable(written, fileProject), Stable(screen.out, screenProject));
}

// The committed example project is exactly what its description generates.
TEST(ReportRun, ExampleProjectMatchesItsDescription) {
  testkit::TempDir dir;
  const std::string examples = kReportTests + "/../../examples";
  const std::string project = Generate(dir, examples + "/demo.fixture");
  for (const char* sub : {"edit_dir", "phd_dir", "poly_dir"}) {
    const std::string made = project + "/" + sub;
    const std::string kept = examples + "/demo/" + sub;
    ASSERT_EQ(testkit::ListDir(made), testkit::ListDir(kept)) << sub;
    for (const std::string& name : testkit::ListDir(made)) {
      EXPECT_TRUE(testkit::ReadFile(made + "/" + name) == testkit::ReadFile(kept + "/" + name))
          << sub << "/" << name << " differs; regenerate examples/demo from examples/demo.fixture";
    }
  }
}

TEST(ReportRun, RealProjectListsTheKnownSite) {
  testkit::TempDir dir;
  const std::string project = CopyRealProject(dir);
  if (project.empty()) GTEST_SKIP() << "shared data folder not present";
  const testkit::RunResult run = RunVarisift(dir, project, {"-source", "/_"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\n -source   /_\nEND_COMMAND_LINE\n"), std::string::npos) << run.out;
  const size_t contig = run.out.find("\nBEGIN_CONTIG\nachlo_c3\n");
  ASSERT_NE(contig, std::string::npos) << run.out;
  const size_t poly = run.out.find("\nBEGIN_POLY\n", contig);
  const size_t end = run.out.find("END_POLY\n", poly);
  ASSERT_LT(end, run.out.find("END_CONTIG", contig));
  // Specimen RBNII397-13 carries A, RBNII396-13 G, on both strands.
  EXPECT_EQ(run.out.substr(poly + 12, end - poly - 12),
            "392       ATGCCGGCCC  A  G  TCCGTAGACT  99\n");
  EXPECT_NE(run.out.find("Achl_RBNII397-13_2_R.ab1   A  A  "), std::string::npos);
  EXPECT_NE(run.out.find("Achl_RBNII396-13_1_F.ab1   G  G  "), std::string::npos);
}

// What the report says about one site, and what the analysis left in the
// contig: compared as text, one line per site and one per genotype.
std::string SiteText(long position, char allele1, char allele2, long percent) {
  std::ostringstream text;
  text << "site " << position << ' ' << allele1 << allele2 << ' ' << percent;
  return text.str();
}

std::string GenotypeText(long position, long readPosition, const std::string& read, char base1,
                         char base2, long quality) {
  std::ostringstream text;
  text << "  " << position << ' ' << readPosition << ' ' << read << ' ' << base1 << base2 << ' '
       << quality;
  return text.str();
}

// Reads the POLY and GENOTYPE blocks of a text report back into the lines
// above, per contig.
std::map<std::string, std::vector<std::string> > ParseReport(const std::string& report) {
  std::map<std::string, std::vector<std::string> > sites;
  std::istringstream in(report);
  std::string line, contig, block;
  bool nameNext = false;
  while (std::getline(in, line)) {
    if (line == "BEGIN_CONTIG") {
      nameNext = true;
      continue;
    }
    if (nameNext) {
      contig = line;
      sites[contig];
      nameNext = false;
      continue;
    }
    if (line.compare(0, 6, "BEGIN_") == 0) {
      block = line.substr(6);
      continue;
    }
    if (line.compare(0, 4, "END_") == 0) {
      block.clear();
      continue;
    }
    std::istringstream words(line);
    if (block == "POLY") {
      long position = 0, percent = 0;
      std::string left, allele1, allele2, right;
      words >> position >> left >> allele1 >> allele2 >> right >> percent;
      EXPECT_TRUE(words && allele1.size() == 1 && allele2.size() == 1) << line;
      sites[contig].push_back(SiteText(position, allele1[0], allele2[0], percent));
    } else if (block == "GENOTYPE") {
      long position = 0, readPosition = 0, quality = 0;
      std::string read, base1, base2;
      words >> position >> readPosition >> read >> base1 >> base2 >> quality;
      EXPECT_TRUE(words && base1.size() == 1 && base2.size() == 1) << line;
      sites[contig].push_back(
          GenotypeText(position, readPosition, read, base1[0], base2[0], quality));
    }
  }
  return sites;
}

// The run's own steps in this process: the sites every contig holds after
// its analysis, and the report written from it, which must parse back to
// the same sites and genotypes.
TEST(ReportRun, RealProjectReportParsesBackToTheSitesFound) {
  testkit::TempDir dir;
  const std::string project = CopyRealProject(dir);
  if (project.empty()) GTEST_SKIP() << "shared data folder not present";

  Varisift::Parameters settings;
  Varisift::StoreBuiltInDefaults(settings);
  settings.Parse(Varisift::Str("TEST "),
                 Varisift::Str(("-dir " + project + " -source /_ -update off").c_str()));
  Varisift::Files files;
  files.parameters = &settings;
  files.SetUp();
  std::ostringstream report;
  report.setf(std::ios::left, std::ios::adjustfield);
  Varisift::NormalOutFile writer(report, settings, files);
  Varisift::StringTrue everyRead;
  Varisift::AceReader reader(files.aceFile.c_str(), settings, files, &everyRead);
  std::unique_ptr<std::vector<Varisift::ContigSpec> > contigIndex(reader.ContigSpecs());

  std::map<std::string, std::vector<std::string> > found;
  writer.OutputHeader();
  for (const Varisift::ContigSpec& entry : *contigIndex) {
    std::unique_ptr<Varisift::Contig> contig(reader.ReadContig(entry));
    if (contig->empty()) continue;
    contig->Process(settings);
    std::vector<std::string>& lines = found[contig->consensus.name];
    for (const auto& entry : contig->snpSites.sites) {
      const Varisift::SnpSite& site = entry.second;
      lines.push_back(SiteText(site.consensusPosition, site.allele1, site.allele2,
                               Varisift::PercentScore(site.score)));
    }
    for (const auto& entry : contig->snpSites.sites) {
      const Varisift::SnpSite& site = entry.second;
      if (!site.genotypeListed) continue;
      for (const Varisift::Genotype& genotype : site.genotypes) {
        lines.push_back(GenotypeText(site.consensusPosition, genotype.readPosition,
                                     contig->readNames.names[genotype.readIndex], genotype.base1,
                                     genotype.base2, genotype.qualityPercent));
      }
    }
    writer.OutputContig(*contig);
  }
  writer.OutputTrailer();

  EXPECT_EQ(found.size(), 5u);
  ASSERT_FALSE(found["achlo_c3"].empty());
  EXPECT_EQ(found["achlo_c3"][0], "site 392 AG 99");
  EXPECT_EQ(ParseReport(report.str()), found);
}

}  // namespace
