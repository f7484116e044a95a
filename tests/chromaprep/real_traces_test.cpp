// chromaprep on chromatograms written by real instruments and other programs
// (../shared/data/traces), checked against independent readers: Biopython's
// ABIF reader and Staden io_lib's trace_dump (and makeSCF for SCF variants).
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/testkit.h"
#include "tools/chromaprep/trace_reader.h"

namespace {

// Runs the chromaprep program on real chromatograms in a fresh project directory and compares the
// PHD and POLY files it writes with what Biopython or trace_dump report for the same trace. Both
// sides are parsed into lists of this record, so one equality check covers call, quality and peak.
// Two tests bypass the program and drive TraceReader directly, which also lets them compare
// samples. Tests skip when the shared data or an outside program is absent, in some cases only
// after the checks that do not need it.
struct Base {
  std::string call;
  int quality;
  long peak;
  bool operator==(const Base& o) const { return call == o.call && quality == o.quality && peak == o.peak; }
};

// GoogleTest finds this operator through the namespace of Base and uses it to print mismatching
// lists; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Base& b) {
  return os << b.call << " " << b.quality << " " << b.peak;
}

// The DNA lines of a PHD file.
std::vector<Base> PhdBases(const std::string& phd) {
  std::vector<Base> bases;
  // The 10 is the length of the marker with its newline, so reading starts at the first base line.
  // The text must contain the marker.
  std::istringstream in(phd.substr(phd.find("BEGIN_DNA\n") + 10));
  std::string line;
  while (std::getline(in, line) && line != "END_DNA") {
    std::istringstream words(line);
    Base b;
    words >> b.call >> b.quality >> b.peak;
    bases.push_back(b);
  }
  return bases;
}

long PhdSamples(const std::string& phd) {
  const std::string key = "TRACE_ARRAY_MAX_INDEX: ";
  // The file stores the highest sample index, counted from 0, so an entry of 999 means 1000
  // samples. stol stops at the end of the number and ignores the rest of the file.
  return std::stol(phd.substr(phd.find(key) + key.size())) + 1;
}

bool HaveProgram(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// Passed to the programs started through testkit::Run. HOME names a directory that should not
// exist, so the settings of whoever runs the tests have no place to come from.
const std::map<std::string, std::string> kEnv = {{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}};

// A project whose chromatogram directory is given in its run-control file.
struct Project {
  testkit::TempDir root;
  Project() {
    for (const char* sub : {"chromat_dir", "phd_dir", "poly_dir"}) testkit::MakeDirs(root / sub);
  }
  // With an empty chromatDir no run-control file is written, and the program falls back to
  // chromat_dir under the root. Tests that make their own traces put them there and rely on this.
  testkit::RunResult Run(const std::string& chromatDir, const std::vector<std::string>& args = {}) {
    if (!chromatDir.empty()) testkit::WriteFile(root / ".chromapreprc", "chromatdir " + chromatDir + "\n");
    std::map<std::string, std::string> env = kEnv;
    // Works on a copy of kEnv, so one project's root does not carry over into later runs.
    env["PWD"] = root.path();
    return testkit::Run(CHROMAPREP_BIN, args, root.path(), env);
  }
  // Takes the read name, not the file name: 3730.ab1 is looked up as 3730.
  std::string Phd(const std::string& read) { return testkit::ReadFile(root / ("phd_dir/" + read + ".phd.1")); }
  std::string Poly(const std::string& read) { return testkit::ReadFile(root / ("poly_dir/" + read + ".poly")); }
};

// Calls, qualities, peaks and the sample count of an ABIF file as Biopython
// reads them (PBAS 1, PCON 1, PLOC 1, DATA 9).
std::vector<Base> BiopythonBases(const std::string& path, long* samples) {
  // Prints the sample count first and then one line per base, the order in which the C++ code
  // below reads it. Iterating over bytes in Python 3 gives integers, hence chr for the call.
  const std::string script =
      "import sys\n"
      "from Bio import SeqIO\n"
      "r = SeqIO.read(sys.argv[1], 'abi')\n"
      "raw = r.annotations['abif_raw']\n"
      "print(len(raw['DATA9']))\n"
      "for b, q, p in zip(raw['PBAS1'], raw['PCON1'], raw['PLOC1']):\n"
      "    print(chr(b), q, p)\n";
  // After -c and the script text, the next argument becomes sys.argv[1].
  testkit::RunResult r = testkit::Run("/usr/bin/python3", {"-c", script, path}, "/", kEnv);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one. After a failure the caller's comparison still runs.
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  in >> *samples;
  std::vector<Base> bases;
  Base b;
  while (in >> b.call >> b.quality >> b.peak) bases.push_back(b);
  return bases;
}

// The bases of an SCF file as trace_dump lists them: call, peak, and the four
// probabilities; the quality is the probability of the call's letter (the
// largest of the four for another code).
std::vector<Base> TraceDumpBases(const std::string& path) {
  testkit::RunResult r = testkit::Run("/usr/bin/trace_dump", {path}, "/", kEnv);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Base> bases;
  std::istringstream in(r.out);
  std::string line;
  // The dump has several sections, and lines count as bases only between the [Bases] heading and
  // the next blank line or heading.
  bool inBases = false;
  while (std::getline(in, line)) {
    if (line == "[Bases]") {
      inBases = true;
      continue;
    }
    if (!inBases) continue;
    if (line.empty() || line[0] == '[') break;
    std::istringstream words(line);
    Base b;
    int prob[4];
    words >> b.call >> b.peak >> prob[0] >> prob[1] >> prob[2] >> prob[3];
    const std::string letters = "ACGT";
    // The position in ACGT is also the column of the probability: a call of g is raised to G,
    // found at 2, and takes prob[2]. The call itself keeps its case for the comparison.
    const size_t c = letters.find(static_cast<char>(toupper(b.call[0])));
    b.quality = 0;
    if (c != std::string::npos) {
      b.quality = prob[c];
    } else {
      // For a call of N with probabilities 3 7 5 2 the quality becomes 7.
      for (int p : prob) b.quality = std::max(b.quality, p);
    }
    bases.push_back(b);
  }
  return bases;
}

// Converts the whole directory in one run, so it also shows that files which are skipped neither
// stop the others nor change the exit status.
TEST(RealTraces, AbifFilesConvertAsBiopythonReadsThem) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "../shared/data is absent";
  const std::string dir = data + "/traces/abif";
  Project p;
  testkit::RunResult r = p.Run(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Without quality values (all 0) and without data: warned and skipped; not
  // an ABIF file: reported.
  EXPECT_EQ(r.out, "Warning: missing quality values in trace file " + dir + "/310.ab1 - skipping.\n" +
                       "Warning: missing quality values in trace file " + dir + "/empty.ab1 - skipping.\n");
  // Searched for rather than compared whole, so other text on the error stream does not matter
  // here.
  EXPECT_NE(r.err.find("ERROR: invalid trace file " + dir + "/fake.ab1 - skipping.\n"), std::string::npos)
      << r.err;
  // Kept in the order ListDir returns, since the lists are compared element by element. It is byte
  // order: A6_1-DB3 precedes A_forward because 6 sorts below the underscore, and capitals precede
  // small letters.
  const std::vector<std::string> converted = {"3100", "3730", "A6_1-DB3", "A_forward", "bioruby",
                                              "no_smpl1", "nonascii_encoding"};
  std::vector<std::string> phds;
  for (const std::string& read : converted) phds.push_back(read + ".phd.1");
  EXPECT_EQ(testkit::ListDir(p.root / "phd_dir"), phds);
  EXPECT_EQ(testkit::ListDir(p.root / "poly_dir").size(), converted.size());

  // The checks above have already run, and a failure they recorded still fails the test despite
  // the skip.
  if (!testkit::HaveBiopython()) GTEST_SKIP() << "Biopython is not installed: the calls are not cross-checked";
  for (const std::string& read : converted) {
    SCOPED_TRACE(read);
    long samples = 0;
    const std::vector<Base> expected = BiopythonBases(dir + "/" + read + ".ab1", &samples);
    const std::string phd = p.Phd(read);
    EXPECT_EQ(PhdBases(phd), expected);
    EXPECT_EQ(PhdSamples(phd), samples);
    // One POLY line per base, with the same call and peak.
    std::istringstream poly(p.Poly(read));
    std::string line;
    std::getline(poly, line);
    EXPECT_EQ(line, read + " 1 1 1 1 1");
    size_t lines = 0;
    while (std::getline(poly, line)) {
      // Stops before expected is indexed past its end when the POLY file has too many lines; the
      // count after the loop catches too few.
      ASSERT_LT(lines, expected.size());
      std::istringstream words(line);
      std::string call;
      long peak;
      words >> call >> peak;
      EXPECT_EQ(call, expected[lines].call);
      EXPECT_EQ(peak, expected[lines].peak);
      ++lines;
    }
    EXPECT_EQ(lines, expected.size());
  }
}

// The four traces of every ABIF file with data, by letter, as Biopython reads
// DATA 9 to 12 in the base order of FWO_ (compared by sum and by a sample
// near the middle).
TEST(RealTraces, AbifTracesAgreeWithBiopython) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "../shared/data is absent";
  if (!testkit::HaveBiopython()) GTEST_SKIP() << "Biopython is not installed";
  // The closing slash lets dir + name form the path given to Python.
  const std::string dir = data + "/traces/abif/";
  // FWO_ tells which letter each of DATA 9 to 12 belongs to. With an order of GATC, A has index 1
  // and is read from DATA10.
  const std::string script =
      "import sys\n"
      "from Bio import SeqIO\n"
      "raw = SeqIO.read(sys.argv[1], 'abi').annotations['abif_raw']\n"
      "order = raw['FWO_1'].decode()\n"
      "for letter in 'ACGT':\n"
      "    d = raw['DATA%d' % (9 + order.index(letter))]\n"
      "    print(letter, sum(d), d[len(d) // 2])\n";
  for (const std::string& name : testkit::ListDir(dir)) {
    // Not an ABIF file, so the script would fail on it and end the test.
    if (name == "fake.ab1") continue;
    SCOPED_TRACE(name);
    testkit::RunResult r = testkit::Run("/usr/bin/python3", {"-c", script, dir + name}, "/", kEnv);
    ASSERT_EQ(r.status, 0) << r.err;
    Chromaprep::TraceReader reader;
    reader.SetDirectory(Varisift::Str(dir));
    Varisift::Str file(name);
    ASSERT_TRUE(reader.Read(file));
    const std::vector<std::uint16_t>* traces[4] = {&reader.traceA, &reader.traceC, &reader.traceG,
                                                   &reader.traceT};
    std::string ours;
    for (int c = 0; c < 4; ++c) {
      // Samples reach 65535, so a 32-bit int could overflow after about 32768 of them.
      long long sum = 0;
      for (std::uint16_t v : *traces[c]) sum += v;
      // Builds the same text as the script's print, so the whole output can be compared at once.
      // The sum alone would miss samples in the wrong order; the one at size / 2, index 500 of
      // 1001, helps to reveal a shift.
      ours += std::string(1, "ACGT"[c]) + " " + std::to_string(sum) + " " +
              std::to_string((*traces[c])[traces[c]->size() / 2]) + "\n";
    }
    EXPECT_EQ(ours, r.out);
  }
}

TEST(RealTraces, ScfFilesConvertAsTraceDumpReadsThem) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "../shared/data is absent";
  const std::string dir = data + "/traces/scf";
  Project p;
  testkit::RunResult r = p.Run(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> reads = {"13-pilE-F", "abcZ_F", "abcZ_R", "bioruby_v2",
                                          "bioruby_v3", "chad100", "version2", "version3"};
  // abcZ_F and abcZ_R store no probabilities (all 0), 13-pilE-F signed ones
  // (bytes above 99): warned and skipped.  Every other file converts.
  std::string warnings;
  for (const char* read : {"13-pilE-F", "abcZ_F", "abcZ_R"}) {
    warnings += "Warning: missing quality values in trace file " + dir + "/" + read + ".scf - skipping.\n";
  }
  // The whole output must match, so the warnings are expected in this order and with nothing
  // between them.
  EXPECT_EQ(r.out, warnings);
  EXPECT_EQ(testkit::ListDir(p.root / "phd_dir"),
            (std::vector<std::string>{"bioruby_v2.phd.1", "bioruby_v3.phd.1", "chad100.phd.1",
                                      "version2.phd.1", "version3.phd.1"}));
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  // The same read in SCF 2 and SCF 3 gives the same files.
  for (const auto& pair : {std::make_pair("version2", "version3"), std::make_pair("bioruby_v2", "bioruby_v3")}) {
    // A missing file has already failed the directory listing above, so the pair is passed over
    // here.
    if (!testkit::FileExists(p.root / ("phd_dir/" + std::string(pair.first) + ".phd.1"))) continue;
    EXPECT_EQ(PhdBases(p.Phd(pair.first)), PhdBases(p.Phd(pair.second))) << pair.first;
    const std::string a = p.Poly(pair.first), b = p.Poly(pair.second);
    // The first POLY line starts with the read name, which differs within a pair, so the
    // comparison begins at the first newline.
    EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n'))) << pair.first;
  }
  if (!HaveProgram("/usr/bin/trace_dump")) GTEST_SKIP() << "trace_dump is not installed";
  for (const std::string& read : reads) {
    // The three reads without usable qualities have no PHD file and drop out here.
    if (!testkit::FileExists(p.root / ("phd_dir/" + read + ".phd.1"))) continue;
    SCOPED_TRACE(read);
    EXPECT_EQ(PhdBases(p.Phd(read)), TraceDumpBases(dir + "/" + read + ".scf"));
  }
}

// makeSCF turns an ABIF trace into SCF 2, SCF 3 and 8-bit SCF 3; each reads
// with the calls trace_dump finds in it.
TEST(RealTraces, ScfVariantsMadeByMakeScf) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "../shared/data is absent";
  if (!HaveProgram("/usr/bin/makeSCF") || !HaveProgram("/usr/bin/trace_dump")) {
    GTEST_SKIP() << "Staden io_lib tools are not installed";
  }
  Project p;
  const std::string source = data + "/traces/abif/3730.ab1";
  // Each name becomes both the SCF file name and the read name under which the results are looked
  // up.
  const struct {
    const char* name;
    std::vector<std::string> flags;
  } variants[] = {{"v2", {"-2"}}, {"v3", {"-3"}}, {"v3x8", {"-3", "-8"}}, {"v2x8", {"-2", "-8"}}};
  for (const auto& v : variants) {
    std::vector<std::string> argv;
    argv.insert(argv.end(), v.flags.begin(), v.flags.end());
    // Written into the project's default chromatogram directory, where the later run with an empty
    // directory name finds all four.
    argv.insert(argv.end(), {"-abi", source, "-output", p.root / ("chromat_dir/" + std::string(v.name) + ".scf")});
    testkit::RunResult made = testkit::Run("/usr/bin/makeSCF", argv, "/", kEnv);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  testkit::RunResult r = p.Run("");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const auto& v : variants) {
    SCOPED_TRACE(v.name);
    const std::vector<Base> expected = TraceDumpBases(p.root / ("chromat_dir/" + std::string(v.name) + ".scf"));
    // Two empty lists would compare equal, so a dump without bases must not pass as agreement.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(PhdBases(p.Phd(v.name)), expected);
  }
  // 16-bit SCF 2 and SCF 3 hold the same samples: the same POLY values.
  const std::string a = p.Poly("v2"), b = p.Poly("v3");
  EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n')));
}

// The reader itself on every SCF file, also those the conversion rejects for
// their quality values (abcZ_F stores none; 13-pilE-F stores signed values and
// its bases before its samples): samples, calls, peaks, probability bytes and
// all four traces as trace_dump lists them.
TEST(RealTraces, ScfReaderAgreesWithTraceDump) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "../shared/data is absent";
  if (!HaveProgram("/usr/bin/trace_dump")) GTEST_SKIP() << "trace_dump is not installed";
  const std::string dir = data + "/traces/scf/";
  for (const std::string& name : testkit::ListDir(dir)) {
    SCOPED_TRACE(name);
    testkit::RunResult dump = testkit::Run("/usr/bin/trace_dump", {dir + name}, "/", kEnv);
    ASSERT_EQ(dump.status, 0);
    // Keyed by the heading with its brackets, such as [Bases], and holding that section's
    // non-empty lines in order.
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream in(dump.out);
    std::string line, section;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] == '[') {
        section = line;
      } else if (!line.empty()) {
        sections[section].push_back(line);
      }
    }
    Chromaprep::TraceReader reader;
    reader.SetDirectory(Varisift::Str(dir));
    Varisift::Str file(name);
    ASSERT_TRUE(reader.Read(file));
    // The second header line begins with the sample count, followed by a tab; the text before the
    // tab is compared. The call to at throws if the section has fewer than two lines.
    EXPECT_EQ(std::to_string(reader.samples), sections["[Header]"].at(1).substr(0, sections["[Header]"][1].find('\t')));
    const std::vector<std::string>& bases = sections["[Bases]"];
    // The loop indexes both lists by the same i, so their lengths must agree first.
    ASSERT_EQ(static_cast<int>(bases.size()), reader.baseCount);
    const std::string letters = "ACGT";
    for (int i = 0; i < reader.baseCount; ++i) {
      std::istringstream words(bases[static_cast<size_t>(i)]);
      std::string call;
      long peak;
      int prob[4];
      words >> call >> peak >> prob[0] >> prob[1] >> prob[2] >> prob[3];
      ASSERT_EQ(std::string(1, reader.bases[static_cast<size_t>(i)]), call) << i;
      ASSERT_EQ(reader.peaks[static_cast<size_t>(i)], peak) << i;
      const size_t c = letters.find(static_cast<char>(toupper(call[0])));
      if (c != std::string::npos) {
        // Both sides are reduced to one byte, so a probability listed as -1 matches a stored byte
        // of 255. Calls other than A, C, G and T have no column of their own and are not checked.
        ASSERT_EQ(static_cast<unsigned char>(reader.quality[static_cast<size_t>(i)]),
                  static_cast<unsigned char>(prob[c])) << i;
      }
    }
    // The peak list has one entry more than there are bases, and that last entry is the sample
    // count.
    EXPECT_EQ(reader.peaks.back(), reader.samples);
    const char* names[4] = {"[A_Trace]", "[C_Trace]", "[G_Trace]", "[T_Trace]"};
    const std::vector<std::uint16_t>* traces[4] = {&reader.traceA, &reader.traceC, &reader.traceG,
                                                   &reader.traceT};
    for (int t = 0; t < 4; ++t) {
      const std::vector<std::string>& values = sections[names[t]];
      ASSERT_EQ(values.size(), traces[t]->size()) << names[t];
      for (size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(std::stol(values[i]), (*traces[t])[i]) << names[t] << " " << i;
      }
    }
  }
}

// Checks that a gzipped trace converts like the plain one, and that cut files are reported and
// skipped without stopping the run.
TEST(RealTraces, CompressedAndTruncatedRealTraces) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "../shared/data is absent";
  Project p;
  const std::string abif = testkit::ReadFile(data + "/traces/abif/3100.ab1");
  const std::string scf = testkit::ReadFile(data + "/traces/scf/version3.scf");
  testkit::WriteFile(p.root / "chromat_dir/whole.ab1", abif);
  testkit::WriteFile(p.root / "chromat_dir/whole.ab1.tmp", abif);
  // The / operator binds tighter than +, so each path is joined to the root first and the shell
  // quotes close inside the joined text. -c leaves the source in place and writes to the
  // redirected output; -n leaves the file name and time out of the gzip header.
  ASSERT_EQ(system(("gzip -n -c '" + p.root / "chromat_dir/whole.ab1.tmp' > '" + p.root / "chromat_dir/zipped.ab1.gz'").c_str()), 0);
  // Removed before the run so that the directory holds only the traces meant for it.
  unlink((p.root / "chromat_dir/whole.ab1.tmp").c_str());
  const std::string gz = testkit::ReadFile(p.root / "chromat_dir/zipped.ab1.gz");
  testkit::WriteFile(p.root / "chromat_dir/cutgz.ab1.gz", gz.substr(0, gz.size() / 2));
  testkit::WriteFile(p.root / "chromat_dir/cut.ab1", abif.substr(0, abif.size() / 2));
  testkit::WriteFile(p.root / "chromat_dir/cut.scf", scf.substr(0, scf.size() / 2));
  // An SCF header takes 128 bytes, so 100 bytes end inside it, while cut.scf is cut at half its
  // length.
  testkit::WriteFile(p.root / "chromat_dir/head.scf", scf.substr(0, 100));
  testkit::RunResult r = p.Run("");
  EXPECT_EQ(r.status, 0) << r.err;
  // The damaged archive cutgz.ab1.gz is reported without its .gz ending.
  for (const char* bad : {"cut.ab1", "cut.scf", "cutgz.ab1", "head.scf"}) {
    EXPECT_NE(r.err.find("ERROR: invalid trace file " + p.root / "chromat_dir/" + bad + " - skipping.\n"),
              std::string::npos)
        << bad << "\n" << r.err;
  }
  EXPECT_EQ(testkit::ListDir(p.root / "phd_dir"), (std::vector<std::string>{"whole.phd.1", "zipped.phd.1"}));
  EXPECT_EQ(PhdBases(p.Phd("whole")), PhdBases(p.Phd("zipped")));
  const std::string a = p.Poly("whole"), b = p.Poly("zipped");
  EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n')));
  // The run must leave nothing else in the project root, such as unpacked copies. No run-control
  // file appears because Run was given an empty directory name.
  EXPECT_EQ(testkit::ListDir(p.root.path()),
            (std::vector<std::string>{"chromat_dir", "phd_dir", "poly_dir"}));
}

}  // namespace
