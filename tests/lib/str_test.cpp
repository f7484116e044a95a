/*
 * Checks the text, length and buffer size of Str after construction, editing, searching, comparing
 * and printing. capacity counts the terminator, so it is at least length + 1, and the tests
 * separate calls that reuse a buffer, calls that allocate exactly and calls that grow to twice the
 * new length. A bad argument must throw before text or buffer changes. Many checks read capacity
 * and data directly, so a change in allocation policy shows up here even when the text is right.
 */
#include "lib/str.h"

#include <climits>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "lib_test_util.h"

using Varisift::Str;

using libtest::Text;
using libtest::Thrown;

namespace {

// kInvalid is expected for a negative count or a null text, kRange for a position outside the
// text.
const std::string kInvalid = "ERROR: String parameter is invalid";
const std::string kRange = "ERROR: String position is out of range";


// The invariants every string keeps.
void ExpectSound(const Str& s) {
  // ASSERT_NE leaves this helper at once, so the last check does not read through a null pointer.
  ASSERT_NE(s.data, nullptr);
  EXPECT_GE(s.capacity, s.length + 1);
  EXPECT_EQ(s.data[s.length], '\0');
}

}  // namespace

TEST(Str, ConstructionCapacities) {
  Str empty;
  EXPECT_EQ(Text(empty), "");
  EXPECT_EQ(empty.capacity, 1);

  // The number is room for characters, and the terminator comes on top: 10 gives 11. A negative
  // number counts as 0.
  Str room(10);
  EXPECT_EQ(room.length, 0);
  EXPECT_EQ(room.capacity, 11);
  EXPECT_EQ(Str(-5).capacity, 1);

  Str hello("hello");
  EXPECT_EQ(Text(hello), "hello");
  EXPECT_EQ(hello.capacity, 6);

  Str big(99);
  big.Set("abc");
  // The copy constructor takes over the source's capacity of 100, although "abc" needs only 4;
  // assignment allocates exactly instead.
  Str copy(big);
  EXPECT_EQ(Text(copy), "abc");
  EXPECT_EQ(copy.capacity, 100);
  EXPECT_NE(copy.data, big.data);

  std::string standard("read.ab1");
  Str fromStd(standard);
  EXPECT_EQ(Text(fromStd), "read.ab1");
  EXPECT_EQ(fromStd.capacity, 9);
  ExpectSound(fromStd);
}

TEST(Str, ClearKeepsBuffer) {
  Str s(200);
  s.Set("some text");
  char* buffer = s.data;
  s.Clear();
  EXPECT_EQ(Text(s), "");
  EXPECT_EQ(s.data, buffer);
  EXPECT_EQ(s.capacity, 201);
}

TEST(Str, GrowthRule) {
  Str s;
  // A new buffer is twice the new length. The second character needs 3 bytes and only 2 are there,
  // so capacity becomes 2 * 2 = 4; the fourth needs 5, giving 8, and the eighth needs 9, giving
  // 16.
  const int expected[] = {2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 8; ++i) {
    s.Append(static_cast<char>('a' + i));
    EXPECT_EQ(s.capacity, expected[i]) << "after append " << i + 1;
  }
  EXPECT_EQ(Text(s), "abcdefgh");

  Str t;
  t.Append("abc");
  EXPECT_EQ(t.capacity, 6);

  Str word("ab");  // capacity 3
  // The added blank counts towards the length: 2 + 2 + 1 = 5, doubled to 10.
  word.AppendWord(Str("cd"));
  EXPECT_EQ(Text(word), "abcd ");
  EXPECT_EQ(word.capacity, 10);

  Str field("x");
  field.Append(Str("y"), ',');
  EXPECT_EQ(Text(field), "xy,");

  Str self("abc");
  // Source and target share one buffer, and six characters do not fit in its 4 bytes, so the old
  // text must stay readable until it has been copied.
  self.Append(self);
  EXPECT_EQ(Text(self), "abcabc");
  ExpectSound(self);
}

TEST(Str, ReuseAndExactRules) {
  Str s("hello");
  // Set keeps a buffer that is large enough and otherwise allocates length + 1, here 11 + 1 = 12.
  // Assignment goes for the exact size even when that shrinks the buffer.
  s.Set("hi");
  EXPECT_EQ(Text(s), "hi");
  EXPECT_EQ(s.capacity, 6);
  s.Set("longer text");
  EXPECT_EQ(s.capacity, 12);
  s = "x";
  EXPECT_EQ(Text(s), "x");
  EXPECT_EQ(s.capacity, 2);

  Str other(50);
  other.Set("abc");
  Str target("0123456789");
  target = other;  // exact: shrinks to length + 1
  EXPECT_EQ(Text(target), "abc");
  EXPECT_EQ(target.capacity, 4);

  // Self-assignment must not release the text before reading it.
  target = target;
  EXPECT_EQ(Text(target), "abc");

  Str fill(3);
  fill.Fill('-', 3);  // 3 < capacity 4: reused
  EXPECT_EQ(Text(fill), "---");
  EXPECT_EQ(fill.capacity, 4);
  // Four characters and the terminator need 5 bytes, one more than there are, so the buffer grows
  // to 2 * 4 = 8.
  fill.Fill('=', 4);
  EXPECT_EQ(Text(fill), "====");
  EXPECT_EQ(fill.capacity, 8);

  Str cap("abcdef");
  // SetCapacity counts the terminator, unlike Str(int) and Reserve: 4 leaves room for three
  // characters and cuts the rest off. Growing again does not bring them back.
  cap.SetCapacity(4);
  EXPECT_EQ(Text(cap), "abc");
  EXPECT_EQ(cap.capacity, 4);
  cap.SetCapacity(40);
  EXPECT_EQ(Text(cap), "abc");
  EXPECT_EQ(cap.capacity, 40);
}

TEST(Str, SetCharNeverWritesPastBuffer) {
  Str s;  // capacity 1: no room for a character and its terminator
  s.SetChar('A');
  EXPECT_EQ(Text(s), "A");
  EXPECT_EQ(s.capacity, 2);
  ExpectSound(s);

  Str roomy(20);
  char* buffer = roomy.data;
  roomy.SetChar('B');
  EXPECT_EQ(roomy.data, buffer);
  EXPECT_EQ(Text(roomy), "B");
}

TEST(Str, PartsOfOtherTexts) {
  Str s;
  // A count of 0 means the whole text for SetLeft, but no characters for SetMid below. Counts
  // beyond the end are cut to what is there.
  s.SetLeft("hello", 0);
  EXPECT_EQ(Text(s), "hello");
  s.SetLeft("hello", 2);
  EXPECT_EQ(Text(s), "he");
  s.SetLeft("hello", 99);
  EXPECT_EQ(Text(s), "hello");

  Str hello("hello");
  s.SetMid(hello, 1, 0);
  EXPECT_EQ(Text(s), "");
  s.SetMid(hello, 1, 3);
  EXPECT_EQ(Text(s), "ell");
  s.SetMid(hello, 3, 10);
  EXPECT_EQ(Text(s), "lo");
  // A position equal to the length is valid for SetMid and SetFrom and gives an empty text; one
  // more is a range error.
  s.SetMid(hello, 5, 1);
  EXPECT_EQ(Text(s), "");
  s.SetFrom(hello, 5);
  EXPECT_EQ(Text(s), "");
  s.SetFrom(hello, 2);
  EXPECT_EQ(Text(s), "llo");

  Str bytes;
  const char raw[] = {'a', '\0', 'b'};
  bytes.SetBytes(raw, 3);
  EXPECT_EQ(bytes.length, 3);
  // Compared by explicit count, because a C string comparison would stop at the zero byte after
  // 'a'.
  EXPECT_EQ(std::string(bytes.data, 3), std::string(raw, 3));
  ExpectSound(bytes);
}

TEST(Str, Overwrite) {
  Str s("abcd");
  // The last argument limits how many characters are taken; "xyz" has only three. They run from 2
  // to 5, past the old end, so the text grows to length 5 and capacity 10.
  s.Overwrite("xyz", 2, 10);
  EXPECT_EQ(Text(s), "abxyz");
  EXPECT_EQ(s.capacity, 10);

  Str t("abcdef");
  // Only "xy" is taken. The write stays inside the text, so the tail "def" and the capacity are
  // kept.
  t.Overwrite("xyz", 1, 2);
  EXPECT_EQ(Text(t), "axydef");
  EXPECT_EQ(t.capacity, 7);

  Str u("abcd");
  // The start must be below the length, so Overwrite cannot be used to append at the end.
  EXPECT_EQ(Thrown([&] { u.Overwrite("xyz", 4, 3); }), kRange);
  EXPECT_EQ(Text(u), "abcd");
}

TEST(Str, EditsInPlace) {
  Str s("  a b  ");
  s.Trim();
  EXPECT_EQ(Text(s), "a b");
  Str blanks("   ");
  blanks.Trim();
  EXPECT_EQ(Text(blanks), "");
  Str mixed("\t\r\nx\v\f");
  mixed.Trim();
  EXPECT_EQ(Text(mixed), "x");

  Str abc("abc");
  abc.Chop(1);
  EXPECT_EQ(Text(abc), "ab");
  // Chopping more than there is empties the text; only a negative count is an error.
  abc.Chop(5);
  EXPECT_EQ(Text(abc), "");

  Str t("abc");
  // The position must be below the length, so 0 works here only because the text is not empty.
  t.Truncate(0);
  EXPECT_EQ(Text(t), "");

  Str u("acgt*n");
  u.ToUpper();
  EXPECT_EQ(Text(u), "ACGT*N");
  u.Reverse();
  EXPECT_EQ(Text(u), "N*TGCA");
  u.SetAt('x', 0);
  EXPECT_EQ(Text(u), "x*TGCA");
}

TEST(Str, ReserveAndDup) {
  Str s("abc");
  // Reserve takes a number of characters and adds one byte for the terminator when it has to grow.
  s.Reserve(10);
  EXPECT_EQ(Text(s), "abc");
  EXPECT_EQ(s.capacity, 11);
  s.Reserve(5);  // never shrinks
  EXPECT_EQ(s.capacity, 11);
  s.Reserve(11);  // capacity not larger than 11: grows to 12
  EXPECT_EQ(s.capacity, 12);

  // The caller owns the array and releases it with delete[].
  char* copy = s.Dup();
  EXPECT_STREQ(copy, "abc");
  EXPECT_NE(copy, s.data);
  delete[] copy;
}

TEST(Str, ArgumentErrorsLeaveTextUnchanged) {
  struct Case {
    const char* name;
    std::function<void(Str&)> call;
    const std::string* error;
  };
  // The SetMid and SetFrom cases capture hello by reference, so it must outlive the loop; the
  // check after the loop shows they left it alone.
  Str hello("hello");
  // When both arguments of SetMid are bad, the count decides: position 99 with count -1 gives
  // kInvalid, not kRange.
  const Case cases[] = {
      {"Chop -1", [](Str& s) { s.Chop(-1); }, &kInvalid},
      {"SetLeft -1", [](Str& s) { s.SetLeft("xy", -1); }, &kInvalid},
      {"SetMid n -1", [&](Str& s) { s.SetMid(hello, 0, -1); }, &kInvalid},
      {"SetMid n -1 before pos", [&](Str& s) { s.SetMid(hello, 99, -1); }, &kInvalid},
      {"SetMid pos 6", [&](Str& s) { s.SetMid(hello, 6, 1); }, &kRange},
      {"SetMid pos -1", [&](Str& s) { s.SetMid(hello, -1, 1); }, &kRange},
      {"SetFrom 6", [&](Str& s) { s.SetFrom(hello, 6); }, &kRange},
      {"Truncate at length", [](Str& s) { s.Truncate(3); }, &kRange},
      {"Truncate -1", [](Str& s) { s.Truncate(-1); }, &kRange},
      {"SetAt 3", [](Str& s) { s.SetAt('x', 3); }, &kRange},
      {"At 3", [](Str& s) { (void)s.At(3); }, &kRange},
      {"At -1", [](Str& s) { (void)s.At(-1); }, &kRange},
      {"MatchAt 3", [](Str& s) { (void)s.MatchAt(Str("c"), 3); }, &kRange},
      {"Overwrite -1", [](Str& s) { s.Overwrite("x", -1, 1); }, &kRange},
      {"Set null", [](Str& s) { s.Set(static_cast<const char*>(nullptr)); }, &kInvalid},
      {"SetBytes -1", [](Str& s) { s.SetBytes("x", -1); }, &kInvalid},
  };
  for (const Case& c : cases) {
    // A fresh string per case keeps one failure from affecting the next. Its capacity is 3 + 1 =
    // 4, so another value would mean the buffer had been replaced before the throw.
    Str s("abc");
    EXPECT_EQ(Thrown([&] { c.call(s); }), *c.error) << c.name;
    EXPECT_EQ(Text(s), "abc") << c.name;
    EXPECT_EQ(s.capacity, 4) << c.name;
  }
  EXPECT_EQ(Text(hello), "hello");
}

TEST(Str, Queries) {
  Str abc("abc");
  Str empty;
  EXPECT_TRUE(abc.BeginsWith("abc"));
  EXPECT_TRUE(abc.BeginsWith("ab"));
  EXPECT_TRUE(abc.BeginsWith(""));
  EXPECT_TRUE(empty.BeginsWith(""));
  EXPECT_FALSE(abc.BeginsWith("abcd"));
  EXPECT_FALSE(abc.BeginsWith("b"));

  // The ending must be shorter than the text: "bc" counts, the full "abc" does not, and an empty
  // text has no ending at all. BeginsWith accepts the full text.
  EXPECT_FALSE(abc.EndsWith("abc"));
  EXPECT_FALSE(abc.EndsWith(Str("abc")));
  EXPECT_TRUE(abc.EndsWith("bc"));
  EXPECT_TRUE(abc.EndsWith(Str("c")));
  EXPECT_TRUE(abc.EndsWith(""));
  EXPECT_FALSE(empty.EndsWith(""));
  EXPECT_FALSE(abc.EndsWith("xbc"));
  EXPECT_TRUE(abc.EndsWith('c'));
  EXPECT_FALSE(abc.EndsWith('b'));
  // An empty text has no last character, and its terminator must not be taken for one.
  EXPECT_FALSE(empty.EndsWith('\0'));

  Str hello("hello");
  EXPECT_EQ(hello.FindLast('l'), 3);
  EXPECT_EQ(hello.FindLast('z'), -1);
  EXPECT_EQ(empty.FindLast('a'), -1);

  EXPECT_TRUE(hello.MatchAt(Str("llo"), 2));
  EXPECT_FALSE(hello.MatchAt(Str("llox"), 2));
  EXPECT_TRUE(hello.MatchAt(Str(""), 4));
  EXPECT_EQ(hello.At(1), 'e');

  EXPECT_TRUE(hello.Contains("ell"));
  EXPECT_TRUE(hello.Contains(Str("o")));
  // An empty text is never found by Contains, although BeginsWith accepts it.
  EXPECT_FALSE(hello.Contains(""));
  EXPECT_FALSE(hello.Contains(Str()));
  EXPECT_FALSE(hello.Contains("hellos"));
  EXPECT_TRUE(hello.Contains('h'));
  EXPECT_FALSE(hello.Contains('\0'));

  // pos is both the start of the search, itself included, and the result. A failed search leaves
  // it as it was, also for a start at the length or below 0.
  int pos = 3;
  EXPECT_TRUE(hello.Find('l', pos));
  EXPECT_EQ(pos, 3);
  pos = 0;
  EXPECT_TRUE(hello.Find('o', pos));
  EXPECT_EQ(pos, 4);
  pos = 5;
  EXPECT_FALSE(hello.Find('o', pos));
  EXPECT_EQ(pos, 5);
  pos = 1;
  EXPECT_FALSE(hello.Find('h', pos));
  EXPECT_EQ(pos, 1);
  pos = -1;
  EXPECT_FALSE(hello.Find('h', pos));

  EXPECT_FALSE(empty.HasNonSpace());
  EXPECT_FALSE(Str(" \t\r\n").HasNonSpace());
  EXPECT_TRUE(Str("  x ").HasNonSpace());
}

TEST(Str, IsNumber) {
  // The number must start the text and be followed by whitespace or the end, so "12 abc" passes
  // and " 12" and "12abc" fail. A point or an exponent needs a digit after it, but no digit is
  // needed before the point.
  const std::map<std::string, bool> cases = {
      {"-1.5e-3", true}, {"+.5", true},  {"12 abc", true}, {"0", true},   {"-.5", true},
      {"3E7", true},     {"1.25\t", true}, {"7e+2", true},
      {"5.", false},     {".", false},   {"5e", false},    {" 12", false}, {"1e+", false},
      {"", false},       {"+", false},   {"12abc", false}, {"1.2.3", false}, {"--1", false},
      {"e5", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Str(text.c_str()).IsNumber(), expected) << text;
}

TEST(Str, Concatenation) {
  Str a("ab");
  Str b("cde");
  // A sum is allocated exactly: 2 + 3 characters and the terminator make 6.
  Str ab = a + b;
  EXPECT_EQ(Text(ab), "abcde");
  EXPECT_EQ(ab.capacity, 6);
  Str ac = a + ".phd.1";
  EXPECT_EQ(Text(ac), "ab.phd.1");
  EXPECT_EQ(ac.capacity, 9);
}

TEST(Str, ByteOrder) {
  EXPECT_TRUE(Str("B") < Str("a"));
  EXPECT_FALSE(Str("a") < Str("B"));
  EXPECT_TRUE(Str("ab") < Str("abc"));
  // As signed bytes, 0xe9 would be negative and sort before 'a'.
  EXPECT_TRUE(Str("a") < Str("\xe9"));  // bytes compare as unsigned

  Str small("key");
  // Same text in a larger buffer: capacity must not affect the order, or the map would hold two
  // entries.
  Str large(100);
  large.Set("key");
  std::map<Str, int> map;
  map[small] = 1;
  map[large] = 2;
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map[Str("key")], 2);
  EXPECT_TRUE(small == large);
  EXPECT_TRUE(small == "key");
  EXPECT_TRUE(small != "kez");
}

TEST(Str, StreamOutputHonoursWidthAndAdjustment) {
  std::ostringstream out;
  Str s("ab");
  // The width applies to one output and then falls back to 0, so the last string is not padded. A
  // width of 1 does not cut "ab", and left adjustment lasts until right is set.
  out << '[' << s << "][" << std::setw(5) << s << "][" << std::left << std::setw(5) << s
      << "][" << std::setw(1) << s << "][" << std::right << std::setfill('.') << std::setw(4) << s
      << "][" << s << ']';
  EXPECT_EQ(out.str(), "[ab][   ab][ab   ][ab][..ab][ab]");
}

TEST(Str, LeadingIntSaturates) {
  // Reading stops at the first character that is not part of the integer, so "1.5" gives 1. The
  // 20-digit values exceed even 64 bits, so they must be caught as overflow and not just narrowed
  // to int.
  const std::map<std::string, int> cases = {
      {"12", 12},
      {"  -7xyz", -7},
      {"+3", 3},
      {"abc", 0},
      {"", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"-99999999999999999999", INT_MIN},
      {"1.5", 1},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Varisift::LeadingInt(text.c_str()), expected) << text;
  EXPECT_EQ(Varisift::LeadingInt(nullptr), 0);
}
