// The samples-only SCF 2.00 layout shared by both tools.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/common/scf.h"

namespace {

// Stands in for an output file: WriteSamplesOnly needs no more of its sink than this WriteBytes.
// The explicit length keeps the zero bytes that fill much of the header.
struct ByteSink {
  std::string bytes;
  void WriteBytes(const char* p, int n) { bytes.append(p, static_cast<size_t>(n)); }
};

std::string Be32(std::uint32_t v) {
  std::string s(4, '\0');
  Varisift::Scf::PutBE32(reinterpret_cast<unsigned char*>(&s[0]), v);
  return s;
}

TEST(ScfLayout, SamplesOnlyFileHasTemplateHeaderAndBigEndianPoints) {
  const long n = 3000;  // more than one encoding chunk
  // Each channel gets its own pattern, so swapped channels show up. The constant 0x0102 has two
  // different bytes and would read back as 0x0201 in the wrong byte order.
  std::uint16_t a[n], c[n], g[n], t[n];
  for (long i = 0; i < n; ++i) {
    a[i] = static_cast<std::uint16_t>(i);
    c[i] = static_cast<std::uint16_t>(0x0102);
    g[i] = static_cast<std::uint16_t>(65535 - i);
    t[i] = static_cast<std::uint16_t>(i * 7);
  }
  ByteSink sink;
  Varisift::Scf::WriteSamplesOnly(sink, a, c, g, t, n);
  const std::string& f = sink.bytes;
  ASSERT_EQ(f.size(), static_cast<size_t>(128 + 8 * n));
  std::string expected;
  expected += ".scf" + Be32(n) + Be32(128);
  expected += std::string(24, '\0');
  // The fields add up to the 128-byte header: 12 + 24 + 8 + 84.
  expected += "2.00" + Be32(2) + std::string(12 + 72, '\0');  // code set, private, spare
  EXPECT_EQ(f.substr(0, 128), expected);
  // The first and last points, and the pair on either side of index 2048. Point 2048 starts at
  // byte 128 + 8 * 2048 = 16512.
  for (long i : {0L, 2047L, 2048L, 2999L}) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(f.data()) + 128 + 8 * i;
    EXPECT_EQ(p[0] * 256 + p[1], a[i]) << i;
    EXPECT_EQ(p[2] * 256 + p[3], c[i]) << i;
    EXPECT_EQ(p[4] * 256 + p[5], g[i]) << i;
    EXPECT_EQ(p[6] * 256 + p[7], t[i]) << i;
  }
}

TEST(ScfLayout, EmptyTraceIsHeaderOnly) {
  ByteSink sink;
  // With a count of 0 the four channel pointers may be null.
  Varisift::Scf::WriteSamplesOnly(sink, nullptr, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(sink.bytes.size(), 128u);
  EXPECT_EQ(sink.bytes.substr(4, 4), Be32(0));
}

}  // namespace

#include "support/testkit.h"
#include "tools/common/trace_writer.h"

namespace {

TEST(TraceWriter, WritesTheSamplesOnlyFileAndExtendsTheName) {
  testkit::TempDir dir;
  const std::uint16_t a[3] = {1, 2, 3}, c[3] = {256, 0, 0}, g[3] = {0, 65535, 0}, t[3] = {7, 8, 9};
  Chromaprep::TraceWriter writer;
  Varisift::Str name((dir / "s1").c_str());
  ASSERT_TRUE(writer.WriteScf(name, a, c, g, t, 3));
  // WriteScf extends the caller's own string, so the name now matches the file on disk.
  EXPECT_EQ(std::string(name.data), dir / "s1.scf");
  ByteSink sink;
  Varisift::Scf::WriteSamplesOnly(sink, a, c, g, t, 3);
  EXPECT_EQ(testkit::ReadFile(dir / "s1.scf"), sink.bytes);
  // A second file through the same writer gets its own sample count.
  Varisift::Str second((dir / "s2").c_str());
  ASSERT_TRUE(writer.WriteScf(second, a, c, g, t, 1));
  // One point: 128 + 8 = 136 bytes.
  EXPECT_EQ(testkit::ReadFile(dir / "s2.scf").size(), 136u);
  // The directory "missing" was never created, so the file cannot be opened.
  Varisift::Str nowhere((dir / "missing/s3").c_str());
  EXPECT_FALSE(writer.WriteScf(nowhere, a, c, g, t, 3));
}

}  // namespace
