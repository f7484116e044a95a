#include "lib/file_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_test_util.h"
#include "support/testkit.h"

using libtest::Text;
using Varisift::FileReader;
using Varisift::Str;

namespace {

// A file with the given bytes in a scratch directory, opened by a reader with
// the given block size.
struct Opened {
  testkit::TempDir dir;
  std::string path;
  FileReader reader;
  Opened(const std::string& bytes, int block) : path(dir / "input") {
    testkit::WriteFile(path, bytes);
    reader.SetBufferSize(block);
    EXPECT_TRUE(reader.Open(Str(path.c_str())));
  }
};

std::vector<std::string> AllLines(FileReader& reader) {
  std::vector<std::string> lines;
  Str line;
  while (reader.ReadLine(line)) lines.push_back(Text(line));
  return lines;
}

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

}  // namespace

TEST(FileReader, EmptyFileHasNothingToRead) {
  Opened f("", 1024);
  Str line("kept");
  EXPECT_FALSE(f.reader.ReadLine(line));
  EXPECT_EQ(Text(line), "kept");
  EXPECT_FALSE(f.reader.ReadNonBlankLine(line));
  char bytes[4];
  EXPECT_EQ(f.reader.Read(bytes, 4), 0);
  std::int16_t shorts[2] = {7, 7};
  EXPECT_EQ(f.reader.ReadBE(shorts, 2), 0);
  EXPECT_EQ(shorts[0], 7);
  std::int32_t value = 7;
  EXPECT_FALSE(f.reader.ReadBE(value));
  EXPECT_EQ(value, 7);
  Str s("kept");
  EXPECT_FALSE(f.reader.ReadString(s, 3));
  EXPECT_EQ(Text(s), "kept");
  EXPECT_EQ(f.reader.Size(), 0);
}

// Every file is read line by line with several block sizes, so that lines and
// line ends fall on and across block boundaries.
TEST(FileReader, ReadLineDeliversEveryLineWhateverTheBlockSize) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string longLine(3000, 'x');
  const std::vector<Case> cases = {
      {"one\ntwo\nthree\n", {"one", "two", "three"}},
      {"one\ntwo", {"one", "two"}},                    // last line without its line end
      {"dos\r\nlines\r\n", {"dos\r", "lines\r"}},      // the carriage return stays
      {"\n\n", {"", ""}},
      {" \t \n", {" \t "}},
      {longLine + "\nend\n", {longLine, "end"}},       // longer than a block
      {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
  };
  for (const Case& c : cases) {
    for (int block : {1, 3, 4, 1024}) {
      Opened f(c.bytes, block);
      EXPECT_EQ(AllLines(f.reader), c.lines) << "block " << block << " file " << c.bytes.substr(0, 20);
      EXPECT_EQ(f.reader.lineCount, static_cast<int>(std::count(c.bytes.begin(), c.bytes.end(), '\n')));
    }
  }
}

TEST(FileReader, SizeAnExactMultipleOfTheBlockGivesNoExtraLine) {
  Opened f(Lines(256, "abcdefg\n"), 1024);  // 2048 bytes
  EXPECT_EQ(AllLines(f.reader).size(), 256u);
  EXPECT_EQ(f.reader.lineCount, 256);
  Str s("kept");
  EXPECT_FALSE(f.reader.ReadString(s, 10));
  EXPECT_EQ(Text(s), "kept");
  EXPECT_EQ(f.reader.Size(), 2048);
}

TEST(FileReader, ReadNonBlankLinePassesOverBlankLinesAndCountsThem) {
  Opened f("1\n2\n3\n4\n5\n\n \t\n  text  \n\r\nlast", 4);
  Str line;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.reader.ReadLine(line));
  EXPECT_EQ(f.reader.lineCount, 5);
  ASSERT_TRUE(f.reader.ReadNonBlankLine(line));
  EXPECT_EQ(Text(line), "  text  ");  // delivered whole
  EXPECT_EQ(f.reader.lineCount, 8);   // two blank lines and the text line
  // An unterminated last line is never delivered, whatever it holds.
  EXPECT_FALSE(f.reader.ReadNonBlankLine(line));
  EXPECT_EQ(Text(line), "last");
  EXPECT_EQ(f.reader.lineCount, 9);
  EXPECT_FALSE(f.reader.ReadLine(line));
}

TEST(FileReader, SkipLines) {
  {
    // The first line end is the last byte of the first block.
    Opened f("abc\ndef\nghi\n", 4);
    f.reader.SkipLines(0);
    EXPECT_EQ(f.reader.lineCount, 0);
    f.reader.SkipLines(1);
    Str line;
    ASSERT_TRUE(f.reader.ReadLine(line));
    EXPECT_EQ(Text(line), "def");
    EXPECT_EQ(f.reader.lineCount, 2);
  }
  {
    Opened f("a\nb\nc", 1024);
    f.reader.SkipLines(-1);  // to the end
    EXPECT_EQ(f.reader.lineCount, 2);
    Str line;
    EXPECT_FALSE(f.reader.ReadLine(line));
  }
  {
    Opened f("a\nb\n", 2);
    f.reader.SkipLines(10);  // stops at the end
    EXPECT_EQ(f.reader.lineCount, 2);
  }
}

TEST(FileReader, BigEndianValuesAcrossBlockBoundaries) {
  const std::string bytes("\x01\x02\x03\x04\xff\xfe\x80\x00\x00\x01\x7f", 11);
  for (int block : {1, 3, 5, 1024}) {
    Opened f(bytes, block);
    std::uint32_t u32 = 0;
    ASSERT_TRUE(f.reader.ReadBE(u32)) << block;
    EXPECT_EQ(u32, 0x01020304u);
    std::int16_t s16[1];
    ASSERT_EQ(f.reader.ReadBE(s16, 1), 1);
    EXPECT_EQ(s16[0], -2);  // the same bits as 0xfffe
    std::int32_t s32 = 0;
    ASSERT_TRUE(f.reader.ReadBE(s32));
    EXPECT_EQ(s32, static_cast<std::int32_t>(0x80000001u));
    // One byte is left: a value cut short is not delivered.
    std::uint16_t u16[2] = {9, 9};
    EXPECT_EQ(f.reader.ReadBE(u16, 2), 0);
    EXPECT_EQ(u16[0], 9);
  }
  {
    Opened f(bytes.substr(0, 10), 1024);
    std::uint16_t u16[8];
    EXPECT_EQ(f.reader.ReadBE(u16, 8), 5);  // the count tells how many were there
    EXPECT_EQ(u16[4], 0x0001);
    std::uint32_t u32[4];
    EXPECT_EQ(f.reader.ReadBE(u32, 0), 0);
    EXPECT_EQ(f.reader.ReadBE(u32, -3), 0);
  }
  {
    Opened f(bytes.substr(0, 6), 1024);
    std::uint32_t u32[2];
    EXPECT_EQ(f.reader.ReadBE(u32, 2), 1);
  }
}

TEST(FileReader, ReadCopiesAcrossBlocksAndReportsTheCount) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i % 256);
  Opened f(bytes, 64);
  std::vector<unsigned char> got(400, 0);
  EXPECT_EQ(f.reader.Read(got.data(), 0), 0);
  EXPECT_EQ(f.reader.Read(got.data(), 100), 100);
  EXPECT_EQ(f.reader.Read(got.data() + 100, 300), 200);
  EXPECT_EQ(std::string(got.begin(), got.begin() + 300), bytes);
  EXPECT_EQ(f.reader.Read(got.data(), 1), 0);
}

TEST(FileReader, SeekAndReadsAtOffsets) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes += static_cast<char>(i);
  Opened f(bytes, 16);
  EXPECT_FALSE(f.reader.Seek(-1));
  std::uint16_t v16 = 0;
  ASSERT_TRUE(f.reader.ReadBEAt(40, v16));  // another block
  EXPECT_EQ(v16, (40 << 8) | 41);
  unsigned char next[30];
  ASSERT_EQ(f.reader.Read(next, 30), 30);  // goes on with the bytes that follow
  EXPECT_EQ(next[0], 42);
  EXPECT_EQ(next[29], 71);
  std::uint32_t v32 = 0;
  ASSERT_TRUE(f.reader.ReadBEAt(14, v32));  // straddles blocks 0 and 1
  EXPECT_EQ(v32, 0x0e0f1011u);
  EXPECT_FALSE(f.reader.ReadBEAt(98, v32));
  EXPECT_FALSE(f.reader.ReadBEAt(-4, v16));

  // A seek past the end succeeds; the next read finds nothing.
  EXPECT_TRUE(f.reader.Seek(1000));
  Str line;
  EXPECT_FALSE(f.reader.ReadLine(line));
  EXPECT_EQ(f.reader.Read(next, 1), 0);
  // Seeking back brings the data back.
  ASSERT_TRUE(f.reader.Seek(99));
  ASSERT_EQ(f.reader.Read(next, 5), 1);
  EXPECT_EQ(next[0], 99);
}

TEST(FileReader, SeekIntoTheBlockHeldReadsNothing) {
  Opened f("original text", 1024);
  testkit::WriteFile(f.path, "changed!!!!!!");  // the block is already held
  ASSERT_TRUE(f.reader.Seek(9));
  Str s;
  ASSERT_TRUE(f.reader.ReadString(s, 4));
  EXPECT_EQ(Text(s), "text");
}

TEST(FileReader, ReadStringAndReadStringAt) {
  const std::string bytes("head\0er-body-tail", 17);
  Opened f(bytes, 4);
  Str s;
  ASSERT_TRUE(f.reader.ReadString(s, 6));
  EXPECT_EQ(Text(s), std::string("head\0e", 6));  // zero bytes stay and count
  EXPECT_EQ(s.length, 6);
  ASSERT_TRUE(f.reader.ReadStringAt(8, s, 4));
  EXPECT_EQ(Text(s), "body");
  ASSERT_TRUE(f.reader.ReadStringAt(-1, s, 4));  // a negative offset: empty text
  EXPECT_EQ(Text(s), "");
  ASSERT_TRUE(f.reader.ReadStringAt(13, s, 100));  // more than is left
  EXPECT_EQ(Text(s), "tail");
  // Reading at an offset does not depend on where the cursor stood: it works
  // after the whole input was read.
  EXPECT_FALSE(f.reader.ReadString(s, 1));
  ASSERT_TRUE(f.reader.ReadStringAt(0, s, 4));
  EXPECT_EQ(Text(s), "head");
  ASSERT_TRUE(f.reader.ReadString(s, 2));
  EXPECT_EQ(Text(s), std::string("\0e", 2));
}

TEST(FileReader, CountsFromADamagedFileDoNotDemandHugeBuffers) {
  Opened f("tiny", 1024);
  Str s;
  ASSERT_TRUE(f.reader.ReadString(s, 2000000000));
  EXPECT_EQ(Text(s), "tiny");
  EXPECT_LE(s.capacity, 1024);
  ASSERT_TRUE(f.reader.ReadStringAt(2, s, 2000000000));
  EXPECT_EQ(Text(s), "ny");
}

TEST(FileReader, OpenExistsAndReuse) {
  testkit::TempDir dir;
  const std::string a = dir / "a", b = dir / "b";
  testkit::WriteFile(a, "first\n");
  testkit::WriteFile(b, Lines(100, "second\n"));
  FileReader reader;
  EXPECT_TRUE(reader.Exists(Str(a.c_str())));
  EXPECT_TRUE(FileReader::Exists(Str(dir.path().c_str())));
  EXPECT_FALSE(reader.Exists(Str((dir / "missing").c_str())));
  EXPECT_FALSE(reader.Open(Str((dir / "missing").c_str())));
  EXPECT_EQ(reader.Size(), -1);
  EXPECT_FALSE(reader.Open(Str(dir.path().c_str())));  // a directory holds no text
  EXPECT_FALSE(reader.stream.is_open());

  ASSERT_TRUE(reader.Open(Str(a.c_str())));
  EXPECT_FALSE(reader.Open(Str(b.c_str())));  // a file is still open
  EXPECT_EQ(AllLines(reader), std::vector<std::string>{"first"});
  reader.stream.close();

  ASSERT_TRUE(reader.Open(Str(b.c_str())));  // the same reader serves the next file
  EXPECT_EQ(reader.lineCount, 0);
  EXPECT_EQ(reader.Size(), 700);
  EXPECT_EQ(AllLines(reader).size(), 100u);
  reader.stream.close();
}

TEST(FileReader, UnopenedOrBufferlessReaderFindsNothing) {
  FileReader unopened;
  Str line;
  EXPECT_FALSE(unopened.ReadLine(line));
  std::uint32_t v;
  EXPECT_FALSE(unopened.ReadBE(v));

  Opened f("data\n", 0);
  EXPECT_FALSE(f.reader.ReadLine(line));
  EXPECT_FALSE(f.reader.Seek(0));
  EXPECT_FALSE(f.reader.ReadBEAt(0, v));
}

// Real files of other programs, read line by line and as big-endian values,
// agree with a plain split and decoding of their bytes.
TEST(FileReader, RealFilesReadTheSameWithEveryBlockSize) {
  const std::string data = testkit::SharedData();
  if (data.empty()) GTEST_SKIP() << "the shared data folder is absent";
  for (const std::string& name : testkit::ListDir(data + "/phd")) {
    const std::string path = data + "/phd/" + name;
    const std::string bytes = testkit::ReadFile(path);
    std::vector<std::string> expected;
    for (std::size_t start = 0; start < bytes.size();) {
      std::size_t stop = bytes.find('\n', start);
      if (stop == std::string::npos) stop = bytes.size();
      expected.push_back(bytes.substr(start, stop - start));
      start = stop + 1;
    }
    for (int block : {7, 1024, 131072}) {
      FileReader reader;
      reader.SetBufferSize(block);
      ASSERT_TRUE(reader.Open(Str(path.c_str()))) << path;
      EXPECT_EQ(AllLines(reader), expected) << path << " block " << block;
      EXPECT_EQ(reader.Size(), static_cast<long long>(bytes.size()));
    }
  }
  const std::string trace = data + "/traces/scf/version3.scf";
  if (!testkit::FileExists(trace)) GTEST_SKIP() << trace << " is absent: the big-endian reads are not checked";
  const std::string bytes = testkit::ReadFile(trace);
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  FileReader reader;
  ASSERT_TRUE(reader.Open(Str(trace.c_str())));
  Str magic;
  ASSERT_TRUE(reader.ReadStringAt(0, magic, 4));
  EXPECT_EQ(Text(magic), ".scf");
  for (std::int32_t at = 4; at + 4 <= 128 && at + 4 <= static_cast<std::int32_t>(bytes.size()); at += 4) {
    std::uint32_t v = 0;
    ASSERT_TRUE(reader.ReadBEAt(at, v));
    EXPECT_EQ(v, be32(static_cast<std::size_t>(at))) << "offset " << at;
  }
  reader.stream.close();
}

// ReadNonBlankText hands out the lines ReadNonBlankLine delivers, with the
// same counts, whether a line lies in one block (scanned in place) or runs
// over blocks (copied); a Seek afterwards reads the file's own bytes again.
TEST(FileReader, ReadNonBlankTextDeliversWhatReadNonBlankLineDelivers) {
  const char raw[] = "A  5  1595.500000\n\n \t\nG 37 8\r\nxy\nlong line of words\n  \n x\0y\nlast";
  const std::string bytes(raw, sizeof raw - 1);
  for (int block : {4, 7, 16, 1024}) {
    SCOPED_TRACE(block);
    Opened lines(bytes, block);
    Opened texts(bytes, block);
    Str line, scratch;
    for (;;) {
      const bool expected = lines.reader.ReadNonBlankLine(line);
      const char* text = nullptr;
      ASSERT_EQ(texts.reader.ReadNonBlankText(scratch, text), expected);
      ASSERT_EQ(texts.reader.lineCount, lines.reader.lineCount);
      if (!expected) break;
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::string(text), std::string(line.data));  // up to the first NUL
    }
    ASSERT_TRUE(texts.reader.Seek(0));
    EXPECT_EQ(AllLines(texts.reader), AllLines((lines.reader.Seek(0), lines.reader)));
  }
}
