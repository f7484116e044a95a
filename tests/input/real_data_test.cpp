// ACE, PHD and POLY files written by other programs (assemblers, editors and
// an independent base caller) must load: every contig, every read, no error.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "input/ace_reader.h"
#include "input/files.h"
#include "input/parameters.h"
#include "lib/predicates.h"
#include "model/contig.h"
#include "support/testkit.h"

namespace {

using namespace Varisift;
namespace fs = std::filesystem;

// Counts by hopping from one line start to the next, so a match in the middle of a line doesn't
// count: "CO a\nxCO b\nCO c" with "CO " gives 2. Empty text gives 0, and a last line without a
// newline still counts.
long CountLinesStartingWith(const std::string& text, const std::string& word) {
  long n = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    // compare cuts its range at the end of the text, so a last line shorter than the word is
    // simply unequal.
    if (text.compare(at, word.size(), word) == 0) ++n;
    at = text.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return n;
}

// Tallies of one ReadAll call. validReads counts a subset of reads, so the two are equal only when
// no read was rejected.
struct Loaded {
  long contigs = 0;
  long reads = 0;
  long validReads = 0;
};

// Reads every contig of an ACE file; with `loadReads` also each read's PHD
// and POLY files.
// `inspect`, when given, sees every read after it is loaded.
Loaded ReadAll(const std::string& ace, const std::string& project, bool loadReads, std::string& err,
               const std::function<void(const Sequence&)>& inspect = nullptr) {
  Parameters parameters;
  parameters.refId = ".REF";
  parameters.qualityLimit = 25;
  parameters.windowLength = 20;
  // The reader is given these objects by reference or address, so they are declared ahead of it
  // and outlive it.
  Files files;
  files.parameters = &parameters;
  files.aceFile = ace;
  files.phdDir = Str((project + "/phd_dir/").c_str());
  files.polyDir = Str((project + "/poly_dir/").c_str());
  StringTrue all;
  AceReader reader(ace.c_str(), parameters, files, &all);
  Loaded result;
  // GoogleTest allows one stderr capture at a time, so both ways out of the try block must end
  // this one before ReadAll can run again.
  testing::internal::CaptureStderr();
  try {
    // The unique_ptr frees the index even when reading a contig throws; each contig is likewise
    // freed before the next one is read.
    std::unique_ptr<std::vector<ContigSpec> > contigIndex(reader.ContigSpecs());
    for (const ContigSpec& entry : *contigIndex) {
      std::unique_ptr<Contig> contig(reader.ReadContig(entry));
      ++result.contigs;
      // The counts get one zero per padded position before the read loop, because Load is handed
      // this contig.
      for (std::vector<long>& counts : contig->baseCounts)
        counts.assign(static_cast<std::size_t>(contig->paddedLength), 0);
      for (Sequence* read : *contig) {
        ++result.reads;
        if (loadReads) read->Load(contig.get(), parameters.qualityLimit, parameters.windowLength);
        // Runs before the validity test, so rejected reads are inspected too. A failed ASSERT
        // inside the callback leaves only the callback, and this loop goes on.
        if (inspect) inspect(*read);
        if (read->valid && read->aceRecordPosition > std::streampos(0)) ++result.validReads;
      }
    }
  } catch (...) {
    // The captured text goes to the caller's err before the rethrow, so a failed assertion can
    // still print what was reported. The partial tallies are lost.
    err = testing::internal::GetCapturedStderr();
    throw;
  }
  err = testing::internal::GetCapturedStderr();
  return result;
}

TEST(RealData, AceFilesOfOtherAssemblers) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "shared data folder absent";
  const char* names[] = {"ace/consed_sample.ace", "ace/contig1.ace", "ace/seq.cap.ace", "ace/acefile.ace.1",
                         "ace/consed_project/edit_dir/test_project.fasta.screen.ace.1"};
  for (const char* name : names) {
    const std::string path = data + "/" + name;
    const std::string text = testkit::ReadFile(path);
    std::string err;
    Loaded loaded;
    // Reads aren't loaded here, so Load never looks for PHD or POLY files under the data folder
    // passed as the project.
    ASSERT_NO_THROW(loaded = ReadAll(path, data, false, err)) << name << "\n" << err;
    // The expected numbers come from a plain scan of the text for CO and AF lines, independent of
    // the reader being tested.
    EXPECT_EQ(loaded.contigs, CountLinesStartingWith(text, "CO ")) << name;
    EXPECT_EQ(loaded.reads, CountLinesStartingWith(text, "AF ")) << name;
    EXPECT_EQ(loaded.validReads, loaded.reads) << name;
    EXPECT_EQ(err.find("Warning"), std::string::npos) << name << "\n" << err;
  }
}

// Every ACE file of the shared data (assemblers' files and the projects'
// edit directories) and the example's is whole: -clear's end check and the
// index pass (which makes the same check) take it, with every contig.
TEST(RealData, EveryAceFileIsWhole) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "shared data folder absent";
  std::vector<std::string> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(data + "/ace"))
    if (entry.is_regular_file() && entry.path().filename().string().find(".ace") != std::string::npos)
      paths.push_back(entry.path().string());
  // Each entry under projects must be a folder holding an edit_dir, since directory_iterator
  // throws on a missing path.
  for (const fs::directory_entry& project : fs::directory_iterator(data + "/projects"))
    for (const fs::directory_entry& entry : fs::directory_iterator(project.path() / "edit_dir"))
      if (entry.is_regular_file() && entry.path().filename().string().find(".ace") != std::string::npos)
        paths.push_back(entry.path().string());
  paths.push_back(std::string(TEST_SOURCE_DIR) + "/../examples/demo/edit_dir/demo.ace.1");
  // Keeps the test from passing on nearly empty folders. The example file is already in the list,
  // so at least seven must come from the shared data.
  EXPECT_GE(paths.size(), 8u);
  for (const std::string& path : paths) {
    EXPECT_NO_THROW(CheckAceFile(path)) << path;
    std::string err;
    Loaded loaded;
    // EXPECT rather than ASSERT lets the remaining files be checked. After a throw, loaded keeps
    // its zeros, so the contig count below fails as well.
    EXPECT_NO_THROW(loaded = ReadAll(path, data, false, err)) << path << "\n" << err;
    EXPECT_EQ(loaded.contigs, CountLinesStartingWith(testkit::ReadFile(path), "CO ")) << path;
  }
}

TEST(RealData, AchloProjectLoadsEveryRead) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "shared data folder absent";
  const std::string project = data + "/projects/achlo";
  std::string err;
  Loaded loaded = ReadAll(project + "/edit_dir/achlo.ace", project, true, err);
  EXPECT_EQ(loaded.contigs, 5);
  EXPECT_EQ(loaded.reads, 16);
  EXPECT_EQ(loaded.validReads, 16) << err;
  EXPECT_EQ(err.find("Unable"), std::string::npos) << err;
  EXPECT_EQ(err.find("Warning"), std::string::npos) << err;
}

// PHD files of other programs (several records, 454 reads, tags after
// END_SEQUENCE): the first record's DNA lines reach the read, base by base
// (call, quality capped at 59, peak position).  Solexa PHD files carry no
// peak positions and are refused as missing data.
TEST(RealData, PhdFilesOfOtherProgramsLoad) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "shared data folder absent";
  const char* names[] = {"bug2120.phd", "multi.phd", "multiseq_tags.phd", "phd1",
                         "phd2",        "phd_454",   "phd_solexa",        "test.phd"};
  for (const char* name : names) {
    const std::string phd = testkit::ReadFile(data + "/phd/" + name);
    // The first DNA section, line by line.
    struct Base {
      char call;
      long quality, peak;
    };
    std::vector<Base> expected;
    std::size_t at = phd.find("BEGIN_DNA\n");
    ASSERT_NE(at, std::string::npos) << name;
    const std::size_t end = phd.find("END_DNA", at);
    // "BEGIN_DNA\n" is 10 characters long, hence both tens: with at 100 and end 400, the section
    // is the 290 characters from 110.
    std::istringstream dna(phd.substr(at + 10, end - at - 10));
    std::string line, calls;
    while (std::getline(dna, line)) {
      std::istringstream words(line);
      std::string base;
      // A peak of -1 stands for a line without a third field: on "a 20" the later extraction fails
      // at the end of the line and leaves it unchanged.
      Base b{0, 0, -1};
      if (!(words >> base >> b.quality)) continue;
      words >> b.peak;
      b.call = static_cast<char>(std::toupper(static_cast<unsigned char>(base[0])));
      expected.push_back(b);
      // calls keeps the file's letter case for the ACE text, while the expected call is upper
      // case.
      calls += base[0];
    }
    const long n = static_cast<long>(expected.size());
    // The read must be longer than the window length of 20 that ReadAll sets.
    ASSERT_GT(n, 20) << name;
    testkit::TempDir dir;
    testkit::WriteFile(dir / "phd_dir/read.phd.1", phd);
    // One peak line past the trace's last peak: every base gets the empty
    // record.
    testkit::WriteFile(dir / "poly_dir/read.poly", "read 1 1 1 1 1\nA 2147483647 0 x N 0 0 x 0 0 0 0\n");
    // A minimal ACE file with one contig and one read starting at position 1. Every length in it
    // is n, so with 25 bases the lines read "CO c 25 1 0 U", "RD read 25 0 0" and "QA -1 -1 1 25".
    // The DS line names the PHD file written above.
    testkit::WriteFile(dir / "edit_dir/p.ace", "AS 1 1\n\nCO c " + std::to_string(n) + " 1 0 U\n" +
                                                   std::string(static_cast<std::size_t>(n), 'A') +
                                                   "\n\nAF read U 1\n\nRD read " + std::to_string(n) +
                                                   " 0 0\n" + calls + "\n\nQA -1 -1 1 " + std::to_string(n) +
                                                   "\nDS CHROMAT_FILE: read PHD_FILE: read.phd.1\n");
    std::string err;
    Loaded loaded;
    if (std::string(name) == "phd_solexa") {
      // The exception is an int, and err is filled although ReadAll throws.
      EXPECT_THROW(ReadAll(dir / "edit_dir/p.ace", dir.path(), true, err), int);
      EXPECT_NE(err.find("ERROR: Missing data in PHD file " + dir / "phd_dir/read.phd.1" +
                         "ERROR: invalid PHD file " + dir / "phd_dir/read.phd.1" + ", line 9"),
                std::string::npos)
          << err;
      continue;
    }
    // Counts the bases that passed all three checks. It shows afterwards that the callback ran and
    // didn't stop early, since an ASSERT in it can't end the test itself.
    long compared = 0;
    auto compare = [&](const Sequence& read) {
      ASSERT_EQ(read.unpaddedLength, n) << name;
      // The read's arrays are indexed from 1 and expected from 0, so base 1 is compared with
      // expected[0].
      for (long i = 1; i <= n; ++i) {
        const Base& b = expected[static_cast<std::size_t>(i - 1)];
        // The test for values above 90 must come first, or they would be capped instead of zeroed:
        // 97 becomes 0, 75 becomes 59 and 40 stays 40.
        const long quality = b.quality > 90 ? 0 : b.quality > 59 ? 59 : b.quality;
        ASSERT_EQ(read.primaryCalls[i], b.call) << name << " base " << i;
        ASSERT_EQ(read.qualities[static_cast<std::size_t>(i)], quality) << name << " base " << i;
        ASSERT_EQ(read.peakPositions[static_cast<std::size_t>(i)], b.peak) << name << " base " << i;
        ++compared;
      }
    };
    ASSERT_NO_THROW(loaded = ReadAll(dir / "edit_dir/p.ace", dir.path(), true, err, compare))
        << name << "\n" << err;
    EXPECT_EQ(loaded.reads, 1) << name;
    EXPECT_EQ(compared, n) << name;
    EXPECT_EQ(err.find("Unable"), std::string::npos) << name << "\n" << err;
  }
}

TEST(RealData, VarisiftReadsTheAchloProject) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "shared data folder absent";
  testkit::TempDir dir;
  const fs::path copy = dir / "achlo";
  fs::copy(data + "/projects/achlo", copy, fs::copy_options::recursive);
  // Copied files keep the permissions of their source, which may be read-only. Adding owner_write
  // leaves the other permission bits as they were.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(copy))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  // The recursive iterator doesn't visit the folder it starts from, so the top folder is handled
  // separately.
  fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);

  // HOME points to the temporary folder, which keeps the account's real home folder out of the
  // run.
  testkit::RunResult run =
      testkit::Run(VARISIFT_BIN, {"-verbosity", "2"}, copy.string(), {{"HOME", dir.path()}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(CountLinesStartingWith(run.err, "Reading contig `"), 5);
  // The back reference \1 demands the same read name in three consecutive lines: for a read r1,
  // its ACE line must be followed by r1.phd.1 and then r1.poly.
  const std::regex line("    Reading sequence (\\S+) from ACE file\n"
                        "    Reading file \\S+/phd_dir/\\1\\.phd\\.1\n"
                        "    Reading file \\S+/poly_dir/\\1\\.poly\n");
  // Matches don't overlap, so the distance between the iterators is the number of complete
  // three-line groups; a read lacking either file line isn't counted.
  const long loaded = std::distance(std::sregex_iterator(run.err.begin(), run.err.end(), line),
                                    std::sregex_iterator());
  EXPECT_EQ(loaded, 16) << run.err;
  EXPECT_EQ(run.err.find("Warning"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
}

}  // namespace
