// Independent readers must read the chromatograms fauxtrace writes: Staden
// io_lib's scf_info and trace_dump, and Biopython's "abi" reader.  Each test
// skips itself when its reader is not installed.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fauxtrace/faux_expect.h"
#include "fauxtrace/faux_project.h"
#include "support/testkit.h"

namespace {

// Letters with every channel, an adjacent pair and a letter without a peak.
const char kLetters[] = "ACGTTNGAAC";

// The path of a program on PATH (or in /usr/bin), "" when absent.
std::string FindProgram(const std::string& name) {
  // The fixed directories come last, so a program on PATH wins. An unset PATH leaves only them.
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path != nullptr ? path : "") + ":/usr/bin:/usr/local/bin";
  std::stringstream ss(dirs);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    // An unset PATH or a doubled ':' gives an empty entry, which would turn the candidate into
    // "/name" in the root directory.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Writes the letters as record "r1" and returns the chromatogram's path.
std::string WriteChromat(const fauxexpect::Project& p, bool abif) {
  testkit::WriteFile(p / "seqs.fa", std::string(">r1\n") + kLetters + "\n");
  std::vector<std::string> args = {"seqs.fa"};
  if (abif) args.push_back("-abi");
  const testkit::RunResult r = p.Run(args);
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_EQ(r.status, 0) << r.err;
  return p / (abif ? "chromat_dir/r1" : "chromat_dir/r1.scf");
}

// The traces that trace_dump prints: its [A_Trace] .. [T_Trace] sections,
// one "value<TAB># index" line per sample.
std::vector<std::vector<int>> DumpedTraces(const std::string& dump) {
  // Indexed in the order A, C, G, T, the same as the expected traces they are compared with.
  std::vector<std::vector<int>> traces(4);
  std::istringstream in(dump);
  std::string line;
  int channel = -1;
  while (std::getline(in, line)) {
    // "[C_Trace]" has nine characters and its letter at index 1, which gives channel 1.
    if (line.size() == 9 && line[0] == '[' && line.compare(2, 7, "_Trace]") == 0) {
      channel = static_cast<int>(std::string("ACGT").find(line[1]));
      continue;
    }
    // An empty line or another section ends the trace; otherwise numbers from a later section
    // would be added to it.
    if (line.empty() || line[0] == '[') {
      channel = -1;
      continue;
    }
    // atoi stops at the tab, so "640<TAB># 18" gives 640.
    if (channel >= 0) traces[channel].push_back(std::atoi(line.c_str()));
  }
  return traces;
}

// Returns the text before the tab on the first line that holds "# " and the key. A missing key
// gives "", which fails the caller's comparison.
std::string HeaderValue(const std::string& dump, const std::string& key) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    const std::string::size_type hash = line.find("# " + key);
    if (hash != std::string::npos) return line.substr(0, line.find('\t'));
  }
  return "";
}

TEST(FauxtraceInterop, ScfInfoReadsTheHeader) {
  const std::string scfInfo = FindProgram("scf_info");
  if (scfInfo.empty()) GTEST_SKIP() << "scf_info (staden-io-lib-utils) is not installed";
  fauxexpect::Project p;
  const std::string path = WriteChromat(p, false);
  const testkit::RunResult r = testkit::Run(scfInfo, {path}, p.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // sizeof counts the closing zero byte, hence the - 1: ten letters give 12 * 10 + 12 = 132
  // samples.
  const std::string samples = std::to_string(12 * (sizeof kLetters - 1) + 12);
  // Each line is searched with its line end, so 132 does not match inside 1320.
  for (const std::string& line : std::vector<std::string>{
           "Version_number       2.00", "Number_of_samples    " + samples, "Samples_offset       128",
        "Samples_size         2", "Number_of_bases      0"})
    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
}

TEST(FauxtraceInterop, TraceDumpReadsTheTracesOfBothFormats) {
  const std::string traceDump = FindProgram("trace_dump");
  if (traceDump.empty()) GTEST_SKIP() << "trace_dump (staden-io-lib-utils) is not installed";
  // Computed once, since both formats must give back the same samples.
  const auto expected = fauxexpect::Traces(kLetters);
  for (bool abif : {false, true}) {
    SCOPED_TRACE(abif ? "ABIF" : "SCF");
    fauxexpect::Project p;
    const std::string path = WriteChromat(p, abif);
    const testkit::RunResult r = testkit::Run(traceDump, {path}, p.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(HeaderValue(r.out, "NPoints"), std::to_string(expected[0].size()));
    EXPECT_EQ(HeaderValue(r.out, "NBases"), "0");
    // 640 is the top of a peak, the value 0x0280 in the files.
    EXPECT_EQ(HeaderValue(r.out, "maxTraceVal"), "640");
    EXPECT_EQ(DumpedTraces(r.out), expected);
  }
}

TEST(FauxtraceInterop, BiopythonReadsTheAbifFile) {
  const std::string python = "/usr/bin/python3";
  if (!testkit::HaveBiopython()) GTEST_SKIP() << "Biopython (python3-biopython) is not installed";
  fauxexpect::Project p;
  const std::string path = WriteChromat(p, true);
  // Prints the base order, the lane and the sequence length on one line, then one line for each of
  // DATA 9 to 12, which hold the channels A, C, G and T. With -c, the first argument after the
  // script is sys.argv[1].
  const char* script =
      "import sys\n"
      "from Bio import SeqIO\n"
      "r = SeqIO.read(sys.argv[1], 'abi')\n"
      "raw = r.annotations['abif_raw']\n"
      "print(raw['FWO_1'].decode(), raw['LANE1'], len(r.seq))\n"
      "for n in (9, 10, 11, 12):\n"
      "    print(' '.join(str(v) for v in raw['DATA%d' % n]))\n";
  const testkit::RunResult r = testkit::Run(python, {"-c", script, path}, p.path());
  ASSERT_EQ(r.status, 0) << r.err;
  // The 0 is the sequence length: the file holds traces but no base calls.
  std::string want = "ACGT 80 0\n";
  for (const std::vector<int>& trace : fauxexpect::Traces(kLetters)) {
    std::string line;
    for (int v : trace) line += (line.empty() ? "" : " ") + std::to_string(v);
    want += line + "\n";
  }
  EXPECT_EQ(r.out, want);
}

}  // namespace
