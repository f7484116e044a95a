/*
 * Drives FileWriter through real files in scratch directories and compares the bytes that arrive
 * with literal expectations. Most tests hand a lambda of writes to Written, which opens a new
 * file, runs the lambda, closes the writer and returns the file's contents. Small buffer sizes
 * make the buffer's end fall between or inside values, where output could be lost, doubled or
 * reordered. Tests of flush timing read the file while the writer is still open. The later tests
 * work on a writer directly and follow its state across Open, OpenAppend, Close and destruction.
 */
#include "lib/file_writer.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_size_limit.h"
#include "support/testkit.h"

using Varisift::FileWriter;
using Varisift::Str;

namespace {

// A writer with the given buffer size, open on a file in a scratch directory.
struct Output {
  // The order of these members matters: path is built from dir, so dir must be declared first.
  // Destruction runs in reverse, so the writer is gone before its directory is.
  testkit::TempDir dir;
  std::string path;
  FileWriter writer;
  explicit Output(int size) : path(dir / "out"), writer(size) {
    // An ASSERT macro returns from the function and cannot stand in a constructor, so a failed
    // open is only recorded here and the test runs on.
    EXPECT_TRUE(writer.Open(path.c_str()));
  }
  std::string OnDisk() const { return testkit::ReadFile(path); }
  // Close sends out what the buffer still holds, and that last write can fail too, so Failed is
  // asked after it and before the file is read.
  std::string Closed() {
    writer.Close();
    EXPECT_FALSE(writer.Failed());
    return OnDisk();
  }
};

// What a sequence of writes leaves in the file.
std::string Written(const std::function<void(FileWriter&)>& writes, int size = 1024) {
  Output out(size);
  writes(out.writer);
  // The contents are returned by value, so they outlive the scratch directory, which goes away
  // with out.
  return out.Closed();
}

}  // namespace

TEST(FileWriter, TextReachesTheFileInWholeBuffers) {
  Output out(8);
  out.writer.Write("1234");
  EXPECT_EQ(out.OnDisk(), "");
  out.writer.Write(Str("5678"));  // exactly the room left: written out at once
  EXPECT_EQ(out.OnDisk(), "12345678");
  // Twenty letters into an empty buffer of 8: two full buffers go out, 8 + 16 = 24 bytes on disk,
  // and "qrst" waits for Close.
  out.writer.Write("abcdefghijklmnopqrst");  // several buffers long
  EXPECT_EQ(out.OnDisk().size(), 24u);
  EXPECT_EQ(out.Closed(), "12345678abcdefghijklmnopqrst");
}

// Text and values differ in when a full buffer goes out. Text that fills it is written at once; a
// number in binary form or a single character leaves it full, and the next byte makes the room.
// Code that reads the file before Close depends on this difference.
TEST(FileWriter, ValuesLeaveTheBufferFullUntilTheNextByte) {
  Output out(4);
  out.writer.WriteBE(static_cast<std::int32_t>(0x01020304));
  EXPECT_EQ(out.OnDisk(), "");  // full, but not yet written
  out.writer.NewLine();         // needs room: the buffer goes out first
  EXPECT_EQ(out.OnDisk(), "\x01\x02\x03\x04");
  out.writer.Write("abc");  // fills the buffer: written out at once
  EXPECT_EQ(out.OnDisk(), "\x01\x02\x03\x04\nabc");
  // Four single characters fill the buffer of 4 again, but nothing follows them, so the disk still
  // holds the 8 earlier bytes until Close.
  out.writer.Write('x');
  out.writer.Write('y');
  out.writer.Write('z');
  out.writer.Write('w');
  EXPECT_EQ(out.OnDisk().size(), 8u);
  EXPECT_EQ(out.Closed(), "\x01\x02\x03\x04\nabcxyzw");
}

TEST(FileWriter, TextForms) {
  EXPECT_EQ(Written([](FileWriter& w) {
              w.Write(Str("s"));
              w.Write("c");
              w.Write('h');
              w.Write(-42);
              w.Write(0.5);
            }),
            "sch-420.5");
  EXPECT_EQ(Written([](FileWriter& w) {
              w.WriteLine(Str("a"));
              w.WriteLine("b");
              w.WriteLine('c');
              w.WriteLine(7);
              w.WriteLine(2.25);
              w.NewLine();
            }),
            "a\nb\nc\n7\n2.25\n\n");
  // The space follows each word, the last one included, so a line built this way ends in a space.
  EXPECT_EQ(Written([](FileWriter& w) {
              w.WriteWord(Str("a"));
              w.WriteWord("b");
              w.WriteWord('c');
              w.WriteWord(2147483647);
              w.WriteWord(1e20);
            }),
            "a b c 2147483647 1.e+20 ");
  // The second argument is a separator written after the value, while the << operators add
  // nothing: 3 and 1.5 run together as "31.5".
  EXPECT_EQ(Written([](FileWriter& w) {
              w.Write(Str("a"), ',');
              w.Write("b", ';');
              w.Write('c', ':');
              w.Write(-1, '|');
              w.Write(0.125, '\t');
              w << "x" << Str("y") << 'z' << 3 << 1.5;
            }),
            "a,b;c:-1|0.125\txyz31.5");
  // A Str is written by its length, zero bytes included.
  Str withZero;
  withZero.SetBytes("a\0b", 3);
  EXPECT_EQ(Written([&](FileWriter& w) { w.Write(withZero); }), std::string("a\0b", 3));
}

// WriteCString also writes the ending zero, for a Str as well as for a plain pointer. The expected
// strings are built with explicit lengths, since a std::string made from the literal alone would
// stop at the first zero byte.
TEST(FileWriter, CStringsAndRawBytes) {
  const std::string longText(30, 'q');
  EXPECT_EQ(Written([&](FileWriter& w) {
              w.Write("12345");
              w.WriteCString(longText.c_str());  // longer than the room left
              w.WriteCString(Str("s"));
            }, 8),
            "12345" + longText + std::string("\0s\0", 3));
  const unsigned char bytes[] = {0, 255, 10};
  EXPECT_EQ(Written([&](FileWriter& w) {
              w.WriteBytes(bytes, 3);
              w.WriteBytes("ab", 2);
              // A count of 0 writes nothing, even though the pointer is valid and the buffer is in
              // use.
              w.WriteBytes("zz", 0);
              w.WriteByte(static_cast<unsigned char>(200));
              w.WriteByte('!');
            }, 2),
            std::string("\0\xff\nab\xc8!", 7));
}

TEST(FileWriter, BigEndianAndRawNumbers) {
  // Every buffer size puts the buffer's end somewhere inside the values.
  for (int size : {1, 3, 5, 1024}) {
    const std::int16_t s16[] = {0x0102, -2};
    const std::uint16_t u16[] = {0xa0b0};
    const std::int32_t s32[] = {0x01020304, -1};
    const std::uint32_t u32[] = {0xdeadbeef};
    std::string got = Written([&](FileWriter& w) {
      w.WriteBE(static_cast<std::int16_t>(0x0102));
      w.WriteBE(static_cast<std::uint16_t>(0xfffe));
      w.WriteBE(s16, 2);
      w.WriteBE(u16, 1);
      w.WriteBE(static_cast<std::int32_t>(0x01020304));
      w.WriteBE(static_cast<std::uint32_t>(0x80000001u));
      w.WriteBE(s32, 2);
      w.WriteBE(u32, 1);
      // Counts of zero and below add no bytes: the total stays 10 bytes of 16-bit values plus 20
      // bytes of 32-bit ones.
      w.WriteBE(u32, 0);
      w.WriteBE(s32, -1);
    }, size);
    EXPECT_EQ(got, std::string("\x01\x02\xff\xfe\x01\x02\xff\xfe\xa0\xb0"
                               "\x01\x02\x03\x04\x80\x00\x00\x01\x01\x02\x03\x04\xff\xff\xff\xff"
                               "\xde\xad\xbe\xef",
                               30))
        << size;
  }
  // Many values, more than one chunk of encoding.
  std::vector<std::uint16_t> ramp(1000);
  // The largest value, 999 * 60 = 59940, still fits in 16 bits, so the ramp never wraps.
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<std::uint16_t>(i * 60);
  std::string got = Written([&](FileWriter& w) { w.WriteBE(ramp.data(), 1000); }, 7);
  ASSERT_EQ(got.size(), 2000u);
  // The last value must arrive as the bytes 234 and 36, since 234 * 256 + 36 = 59940. The casts
  // are needed because a signed char would turn 234 into a negative number.
  EXPECT_EQ(static_cast<unsigned char>(got[1998]) * 256 + static_cast<unsigned char>(got[1999]),
            999 * 60);

  const float f[] = {1.5f, -2.0f};
  const double d[] = {3.25};
  got = Written([&](FileWriter& w) {
    w.WriteRaw(0.75f);
    w.WriteRaw(f, 2);
    w.WriteRaw(-0.5);
    w.WriteRaw(d, 1);
  }, 3);
  // WriteRaw keeps the machine's own byte order, so the expectation is copied from memory and not
  // spelled out as bytes; the test then holds on either kind of machine.
  std::string expected;
  float f0 = 0.75f;
  double d0 = -0.5;
  expected.append(reinterpret_cast<const char*>(&f0), 4);
  expected.append(reinterpret_cast<const char*>(f), 8);
  expected.append(reinterpret_cast<const char*>(&d0), 8);
  expected.append(reinterpret_cast<const char*>(d), 8);
  EXPECT_EQ(got, expected);
}

// Without the third argument a field has exactly the given width: longer text is cut and shorter
// text is padded on the right. With it the width is only a minimum, true puts the padding on the
// left, and longer content is written whole, so 123456 in a width of 3 keeps all six digits.
TEST(FileWriter, Fields) {
  struct Case {
    std::function<void(FileWriter&)> write;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {[](FileWriter& w) { w.WriteField("abcdefg", 3); }, "abc"},
      {[](FileWriter& w) { w.WriteField(Str("ab"), 5); }, "ab   "},
      {[](FileWriter& w) { w.WriteField("ab", 0); }, ""},
      {[](FileWriter& w) { w.WriteField("ab", 5, true); }, "   ab"},
      {[](FileWriter& w) { w.WriteField(Str("ab"), 5, false); }, "ab   "},
      {[](FileWriter& w) { w.WriteField("abcdefg", 3, true); }, "abcdefg"},
      {[](FileWriter& w) { w.WriteField('c', 0, true); }, "c"},
      {[](FileWriter& w) { w.WriteField('c', 3, true); }, "  c"},
      {[](FileWriter& w) { w.WriteField('c', 3, false); }, "c  "},
      {[](FileWriter& w) { w.WriteField(-17, 6, true); }, "   -17"},
      {[](FileWriter& w) { w.WriteField(123456, 3, false); }, "123456"},
      {[](FileWriter& w) { w.WriteField(0.5, 5, false); }, "0.5  "},
      {[](FileWriter& w) { w.WriteField("x", 100, false); }, "x" + std::string(99, ' ')},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(Written(cases[i].write), cases[i].expected) << "case " << i;
    // The same cases with a buffer of 4 make the padding cross the buffer's end; the 100-wide
    // field then spans 25 buffers.
    EXPECT_EQ(Written(cases[i].write, 4), cases[i].expected) << "case " << i << ", small buffer";
  }
}

// The trim walks back over white space at the end of the buffer and keeps the first line end after
// the remaining text. For "\n\n\n" the unexamined first byte counts as text, so one more line end
// stays and two are left.
TEST(FileWriter, TrimTrailingSpaceWorksOnTheBufferedOutput) {
  struct Case {
    std::string buffered, expected;
  };
  const std::vector<Case> cases = {
      {"text\n\n\n", "text\n"},
      {"text\n \t\n  \n", "text\n"},
      {"a \t\n \n", "a \t\n"},     // whitespace before the kept line end stays
      {"text  ", "text  "},        // no line end: unchanged
      {"", ""},
      {"\n\n\n", "\n\n"},          // the buffer's first byte is never examined
      {"x", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written([&](FileWriter& w) {
                w.Write(c.buffered.c_str());
                w.TrimTrailingSpace();
              }),
              c.expected)
        << c.buffered;
  }
  // What has already gone to the file stays; the trim sees only the rest.
  EXPECT_EQ(Written([](FileWriter& w) {
              w.Write("ab\n\n");  // written out whole
              w.Write("  ");
              w.TrimTrailingSpace();
              w.Write("c");
            }, 4),
            "ab\n\n  c");
  // "last lin" is on disk by the time of the trim, so only "e\n\n\n" is in the buffer, and it
  // shrinks to "e\n".
  EXPECT_EQ(Written([](FileWriter& w) {
              w.Write("last line\n\n\n");
              w.TrimTrailingSpace();
              w.Write("next\n");
            }, 8),
            "last line\nnext\n");
}

TEST(FileWriter, OpenAppendAndOpen) {
  testkit::TempDir dir;
  const std::string path = dir / "f";
  testkit::WriteFile(path, "old\n");
  FileWriter w;
  EXPECT_TRUE(w.Exists(path.c_str()));
  // Exists is true for a directory as well, so it does not prove that a path can be opened as a
  // file.
  EXPECT_TRUE(w.Exists(Str(dir.path().c_str())));
  EXPECT_FALSE(w.Exists((dir / "nothing").c_str()));
  ASSERT_TRUE(w.OpenAppend(Str(path.c_str())));
  w.Write("more\n");
  w.Close();
  EXPECT_EQ(testkit::ReadFile(path), "old\nmore\n");
  // One writer serves several files in turn, provided each is closed first. Open drops the old
  // contents, whereas OpenAppend keeps them and creates a file that is absent.
  ASSERT_TRUE(w.Open(Str(path.c_str())));
  w.Write("new\n");
  w.Close();
  EXPECT_EQ(testkit::ReadFile(path), "new\n");
  ASSERT_TRUE(w.OpenAppend((dir / "created").c_str()));
  w.Close();
  EXPECT_TRUE(testkit::FileExists(dir / "created"));
  EXPECT_FALSE(w.Failed());
}

TEST(FileWriter, OpenWhileAFileIsOpenFailsAndKeepsThatFile) {
  testkit::TempDir dir;
  FileWriter w;
  ASSERT_TRUE(w.Open((dir / "first").c_str()));
  w.Write("kept");
  EXPECT_FALSE(w.Open((dir / "second").c_str()));
  EXPECT_FALSE(testkit::FileExists(dir / "second"));
  // The refused Open reports through its return value only; the state still describes the first
  // file, which stays writable.
  EXPECT_FALSE(w.Failed());
  w.Close();
  EXPECT_EQ(testkit::ReadFile(dir / "first"), "kept");
}

// Only Close sends out the rest: of "abcdef" the full buffer "abcd" is on disk and "ef" is lost
// with the writer. The inner block ends the writer's life before the file is read.
TEST(FileWriter, DestroyingWithoutCloseWritesNothingMore) {
  testkit::TempDir dir;
  {
    FileWriter w(4);
    ASSERT_TRUE(w.Open((dir / "f").c_str()));
    w.Write("abcdef");
  }
  EXPECT_EQ(testkit::ReadFile(dir / "f"), "abcd");
}

TEST(FileWriter, FailuresStayVisibleUntilTheNextOpen) {
  testkit::TempDir dir;
  FileWriter w;
  EXPECT_FALSE(w.Open((dir / "no/such/dir/f").c_str()));
  EXPECT_TRUE(w.Failed());
  w.Write("lost");  // lost without report, but the state says so
  w.Close();
  // Close does not clear the failure, so a caller may check once after closing; the next
  // successful Open resets it.
  EXPECT_TRUE(w.Failed());

  ASSERT_TRUE(w.Open((dir / "ok").c_str()));
  EXPECT_FALSE(w.Failed());
  w.Close();
  EXPECT_FALSE(w.Failed());

  // A write that the file system refuses (here a file that may not grow),
  // found when the buffer goes out at Close.
  ASSERT_TRUE(w.Open((dir / "full").c_str()));
  // The limit lasts until the end of the test, so it covers the second writer too. It must come
  // after this Open and the successful cases above.
  FileSizeLimit noRoom(0);
  w.Write("data that does not fit");
  EXPECT_FALSE(w.Failed());  // still in the buffer
  w.Close();
  EXPECT_TRUE(w.Failed());
  // ... and when a full buffer goes out.
  FileWriter small(4);
  ASSERT_TRUE(small.Open((dir / "full2").c_str()));
  small.Write("12345678");
  EXPECT_TRUE(small.Failed());
  small.Close();
  EXPECT_TRUE(small.Failed());
}

TEST(FileWriter, WriterWithoutBufferWritesStraightThrough) {
  EXPECT_EQ(Written([](FileWriter& w) {
              w.Write("ab");
              w.Write('c');
              // The bytes 0x41 and 0x42 are the letters A and B, high byte first, which keeps the
              // expected text readable.
              w.WriteBE(static_cast<std::uint16_t>(0x4142));
              w.WriteField("d", 3);
              w.TrimTrailingSpace();
            }, 0),
            "abcABd  ");
  FileWriter w;
  w.SetBufferSize(0);
  EXPECT_EQ(w.bufferSize, 0);
  w.SetBufferSize(16);
  // A new size takes effect even after the buffer was switched off, with the whole of it free.
  EXPECT_EQ(w.end - w.cursor, 16);
}
