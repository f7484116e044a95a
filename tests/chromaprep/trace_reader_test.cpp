// Chromaprep::TraceReader on chromatograms written by the tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chromaprep/chromatograms.h"
#include "support/testkit.h"
#include "tools/chromaprep/gunzip.h"
#include "tools/chromaprep/trace_reader.h"

namespace {

using chromatest::Trace;

struct ReadResult {
  bool ok = false;
  int status = -1;
  std::string name;  // the caller's name after Read
  Chromaprep::TraceReader* reader = nullptr;
};

// Reads dir/name with a fresh reader owned by the fixture.
class TraceReaderTest : public ::testing::Test {
 protected:
  testkit::TempDir dir;
  std::vector<std::unique_ptr<Chromaprep::TraceReader>> readers;

  ReadResult ReadFrom(const std::string& name) {
    readers.emplace_back(new Chromaprep::TraceReader);
    Chromaprep::TraceReader& r = *readers.back();
    r.SetDirectory(Varisift::Str(dir.path()));
    Varisift::Str n(name);
    ReadResult result;
    result.ok = r.Read(n);
    result.status = r.status;
    result.name = std::string(n.data, n.length);
    result.reader = &r;
    return result;
  }

  ReadResult ReadBytes(const std::string& name, const std::string& bytes) {
    testkit::WriteFile(dir / name, bytes);
    return ReadFrom(name);
  }
};

// Traces, calls, qualities and peaks of the reader equal the trace written.
void ExpectSameTrace(const Chromaprep::TraceReader& r, const Trace& t) {
  ASSERT_EQ(r.samples, t.Samples());
  const std::vector<std::uint16_t>* traces[4] = {&r.traceA, &r.traceC, &r.traceG, &r.traceT};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(*traces[c], t.channel[c]) << "channel " << c;
  Varisift::Str bases, quality;
  Varisift::Vector<long> peaks;
  ASSERT_TRUE(r.GetBaseCalls(bases, quality, peaks));
  EXPECT_EQ(std::string(bases.data, bases.length), t.bases);
  EXPECT_EQ(std::string(quality.data, quality.length),
            std::string(t.quality.begin(), t.quality.end()));
  ASSERT_EQ(peaks.size, static_cast<long>(t.peaks.size()) + 1);
  for (size_t i = 0; i < t.peaks.size(); ++i) EXPECT_EQ(peaks.data[i], t.peaks[i]);
  EXPECT_EQ(peaks.data[t.peaks.size()], t.Samples());
}

Trace Sample() {
  Trace t = chromatest::Simple("ACGTNacgt", 100, 3000);
  t.callMethod = "KB.bcp";
  return t;
}

TEST_F(TraceReaderTest, AbifVariantsReadTheSameTrace) {
  const Trace t = Sample();
  struct Case {
    const char* what;
    chromatest::AbifOptions options;
  } cases[] = {
      {"plain", {}},
      {"behind a 128-byte prefix", {"ACGT", true, true, 0}},
      {"base order GATC", {"GATC", false, true, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult r = ReadBytes("r1.ab1", chromatest::Abif(t, c.options));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.status, 0);
    ExpectSameTrace(*r.reader, t);
    EXPECT_EQ(r.reader->callMethod, "KB.bcp");
  }
}

TEST_F(TraceReaderTest, AbifDataHeldInsideTheEntries) {
  // Three bases: the calls, qualities and the call method ("KB" with its
  // length byte) take 4 bytes or less and lie inside their directory entries.
  Trace t = chromatest::Simple("ACG", 40);
  t.callMethod = "KB";
  ReadResult r = ReadBytes("short.ab1", chromatest::Abif(t));
  ASSERT_TRUE(r.ok);
  ExpectSameTrace(*r.reader, t);
  EXPECT_EQ(r.reader->callMethod, "KB");
}

TEST_F(TraceReaderTest, ScfVariantsReadTheSameTrace) {
  Trace t = Sample();
  Trace small = chromatest::Simple("ACGTNacgt", 100, 200);  // fits 8-bit samples
  small.callMethod = t.callMethod;
  struct Case {
    const char* what;
    const Trace* trace;
    char version;
    int width;
    bool basesFirst;
  } cases[] = {
      {"version 2, 16-bit", &t, '2', 2, false},
      {"version 3, 16-bit", &t, '3', 2, false},
      {"version 3, bases before samples", &t, '3', 2, true},
      {"version 2, 8-bit", &small, '2', 1, false},
      {"version 3, 8-bit", &small, '3', 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadResult r = ReadBytes("r1.scf", chromatest::Scf(*c.trace, c.version, c.width, c.basesFirst));
    ASSERT_TRUE(r.ok);
    // The N gets the largest of its four probabilities: its quality byte,
    // in the G array of these files.
    ExpectSameTrace(*r.reader, *c.trace);
    EXPECT_EQ(r.reader->callMethod, "KB.bcp");
  }
}

TEST_F(TraceReaderTest, ScfVersion3WrapsInTheSampleWidth) {
  // Values 0 and the top of the range side by side make the differences wrap.
  Trace t = chromatest::Simple("A", 12);
  t.channel[1] = {0, 65535, 0, 65535, 1, 2, 65534, 0, 0, 7, 65535, 0};
  ReadResult r = ReadBytes("w.scf", chromatest::Scf(t, '3', 2));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reader->traceC, t.channel[1]);

  Trace b = chromatest::Simple("A", 8, 200);
  b.channel[2] = {0, 255, 0, 255, 1, 254, 0, 9};
  r = ReadBytes("b.scf", chromatest::Scf(b, '3', 1));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reader->traceG, b.channel[2]);
}

TEST_F(TraceReaderTest, TracesWithoutBaseCalls) {
  Trace t = Sample();
  chromatest::AbifOptions noBases;
  noBases.withBases = false;
  ReadResult r = ReadBytes("nobases.ab1", chromatest::Abif(t, noBases));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.reader->samples, 100);
  Varisift::Str bases("unchanged"), quality("unchanged");
  Varisift::Vector<long> peaks;
  EXPECT_FALSE(r.reader->GetBaseCalls(bases, quality, peaks));
  EXPECT_EQ(bases, "unchanged");

  // A trace whose quality bytes never reach 10 (read as signed bytes, so 200
  // does not count) gives its calls but no quality.
  struct Case {
    unsigned char best;
    bool hasQuality;
  } cases[] = {{9, false}, {10, true}, {200, false}};
  for (const Case& c : cases) {
    Trace low = Sample();
    for (auto& q : low.quality) q = 3;
    low.quality[6] = c.best;
    r = ReadBytes("low.ab1", chromatest::Abif(low));
    ASSERT_TRUE(r.ok);
    quality.Set("unchanged");
    EXPECT_EQ(r.reader->GetBaseCalls(bases, quality, peaks), c.hasQuality) << int(c.best);
    EXPECT_EQ(std::string(bases.data, bases.length), low.bases);
    EXPECT_EQ(std::string(quality.data, quality.length),
              c.hasQuality ? std::string(low.quality.begin(), low.quality.end()) : "unchanged")
        << int(c.best);
    EXPECT_EQ(peaks.size, 10);
  }
}

TEST_F(TraceReaderTest, CompressedTraces) {
  const Trace t = Sample();
  const std::string abif = chromatest::Abif(t);
  // A name ending in ".gz" loses it; a missing name is tried with ".gz".
  testkit::WriteFile(dir / "r1.ab1.gz", chromatest::Gzip(abif));
  testkit::WriteFile(dir / "r2.scf.gz", chromatest::Gzip(chromatest::Scf(t, '3')));
  ReadResult r = ReadFrom("r1.ab1.gz");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.name, "r1.ab1");
  ExpectSameTrace(*r.reader, t);
  r = ReadFrom("r2.scf");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.name, "r2.scf");
  EXPECT_EQ(r.reader->samples, 100);

  // A truncated archive fails (gunzip's exit status), and so does a file that
  // is no archive at all but no chromatogram either.
  const std::string gz = chromatest::Gzip(abif);
  testkit::WriteFile(dir / "cut.ab1.gz", gz.substr(0, gz.size() / 2));
  r = ReadFrom("cut.ab1.gz");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 2);
  testkit::WriteFile(dir / "text.ab1.gz", "just some text\n");
  r = ReadFrom("text.ab1.gz");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 2);

  // Nothing is left in the working directory or the trace directory.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  for (const std::string& name : testkit::ListDir(cwd)) EXPECT_NE(name.rfind("temp", 0), 0u) << name;
  EXPECT_EQ(testkit::ListDir(dir.path()).size(), 4u);
}

TEST_F(TraceReaderTest, MissingFile) {
  ReadResult r = ReadFrom("absent.ab1");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.name, "absent.ab1");
}

TEST_F(TraceReaderTest, RejectedFiles) {
  const Trace t = Sample();
  Trace outside = t;
  outside.peaks[3] = 100;  // = samples
  chromatest::AbifOptions shortData10;
  shortData10.data10Shortfall = 1;
  chromatest::AbifOptions badOrder;
  badOrder.order = "AACT";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a chromatogram", "This is not a trace file."},
      {"empty file", ""},
      {"DATA 10 shorter than DATA 9", chromatest::Abif(t, shortData10)},
      {"base order with a repeated letter", chromatest::Abif(t, badOrder)},
      {"ABIF peak outside the samples", chromatest::Abif(outside)},
      {"SCF 2 peak outside the samples", chromatest::Scf(outside, '2')},
      {"SCF 3 peak outside the samples", chromatest::Scf(outside, '3')},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadBytes("bad", c.bytes);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.status, 2) << c.what;
  }
}

TEST_F(TraceReaderTest, OnlyRegularFilesAreRead) {
  // A FIFO would block the reader (or gunzip) for ever; a directory is no trace.
  ASSERT_EQ(mkfifo((dir / "fifo.ab1").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "fifo.ab1.gz").c_str(), 0600), 0);
  testkit::MakeDirs(dir / "sub.scf");
  for (const char* name : {"fifo.ab1", "fifo.ab1.gz", "sub.scf"}) {
    ReadResult r = ReadFrom(name);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.status, 2) << name;
  }
}

TEST_F(TraceReaderTest, EveryTruncationIsRejectedOrReadSafely) {
  // Cut at every length: each file is either rejected or read with all its
  // data inside the bytes that remain (the SCF comments may be cut freely).
  const Trace t = Sample();
  const std::string files[] = {chromatest::Abif(t), chromatest::Scf(t, '2'), chromatest::Scf(t, '3'),
                               chromatest::Scf(t, '3', 2, true)};
  for (const std::string& whole : files) {
    for (size_t n = 0; n < whole.size(); ++n) {
      ReadResult r = ReadBytes("cut", whole.substr(0, n));
      if (r.ok) {
        EXPECT_EQ(r.reader->samples, 100) << n;
        EXPECT_EQ(r.reader->baseCount, 9) << n;
      } else {
        EXPECT_EQ(r.status, 2) << n;
      }
      readers.clear();
    }
  }
}

TEST_F(TraceReaderTest, HugeCountsAreRejectedBeforeAllocation) {
  const Trace t = Sample();
  std::string scf = chromatest::Scf(t, '3');
  scf.replace(4, 4, "\x7f\xff\xff\xff", 4);  // samples
  EXPECT_EQ(ReadBytes("big.scf", scf).status, 2);
  scf = chromatest::Scf(t, '2');
  scf.replace(12, 4, "\xff\xff\xff\xff", 4);  // bases
  EXPECT_EQ(ReadBytes("big2.scf", scf).status, 2);
  std::string abif = chromatest::Abif(t);
  abif.replace(18, 4, "\x7f\xff\xff\xff", 4);  // directory entries
  EXPECT_EQ(ReadBytes("big.ab1", abif).status, 2);
}

TEST(Gunzip, PathBeginningWithDashIsNoOption) {
  testkit::TempDir dir;
  testkit::WriteFile(dir / "-c.gz", chromatest::Gzip("payload"));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  FILE* out = tmpfile();
  ASSERT_NE(out, nullptr);
  const bool ok = Chromaprep::Gunzip("-c.gz", fileno(out));
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_TRUE(ok);
  rewind(out);
  char buffer[64] = {0};
  const size_t n = fread(buffer, 1, sizeof buffer - 1, out);
  fclose(out);
  EXPECT_EQ(std::string(buffer, n), "payload");
  EXPECT_FALSE(Chromaprep::Gunzip(dir / "missing.gz", 1));
}

}  // namespace

namespace {

// The synthetic chromatograms of fauxtrace (SCF 2.00 and minimal ABIF) read
// with their traces and without base calls.
TEST(TraceReaderInterop, ReadsFauxtraceChromatograms) {
  testkit::TempDir project;
  for (const char* sub : {"chromat_dir", "phd_dir", "poly_dir"}) testkit::MakeDirs(project / sub);
  testkit::WriteFile(project / "in.fa", ">s1\nacgN\n");
  const std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"}, {"PWD", project.path()}};
  ASSERT_EQ(testkit::Run(FAUXTRACE_BIN, {"in.fa"}, project.path(), env).status, 0);
  ASSERT_EQ(testkit::Run(FAUXTRACE_BIN, {"in.fa", "-abi"}, project.path(), env).status, 0);
  for (const char* name : {"s1.scf", "s1"}) {
    SCOPED_TRACE(name);
    Chromaprep::TraceReader reader;
    reader.SetDirectory(Varisift::Str((project / "chromat_dir").c_str()));
    Varisift::Str file(name);
    ASSERT_TRUE(reader.Read(file));
    ASSERT_EQ(reader.samples, 60);
    EXPECT_EQ(reader.traceA[12], 640);
    EXPECT_EQ(reader.traceC[24], 640);
    EXPECT_EQ(reader.traceG[36], 640);
    EXPECT_EQ(reader.traceT[36], 0);
    Varisift::Str bases, quality;
    Varisift::Vector<long> peaks;
    EXPECT_FALSE(reader.GetBaseCalls(bases, quality, peaks));
  }
}

}  // namespace
