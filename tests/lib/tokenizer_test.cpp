/*
 * Moves a Tokenizer over short texts and checks both the pieces it returns and where its cursor
 * stops. Words are separated by whitespace, fields by a given character, and a call that runs out
 * of text returns false and empties its output. A C string is copied at construction, whereas an
 * attached Str is read in place, so changes to it are seen after Rewind. Many checks give exact
 * offsets, since later calls go on from there.
 */
#include "lib/tokenizer.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_test_util.h"

using Varisift::Str;
using Varisift::Tokenizer;

using libtest::Text;

namespace {

// Cursor position from the start of the scanned text.
long Pos(const Tokenizer& t) { return t.cursor - t.text->data; }

}  // namespace

TEST(Tokenizer, Words) {
  Str line("  ab  cd");
  Tokenizer t(line);
  Str word;
  ASSERT_TRUE(t.NextWord(word));
  EXPECT_EQ(Text(word), "ab");
  // NextWord also consumes one blank behind the word: "ab" ends at 4 and the cursor rests on 5. At
  // the end of the text there is none to consume.
  EXPECT_EQ(Pos(t), 5);  // on the second blank after "ab"
  ASSERT_TRUE(t.NextWord(word));
  EXPECT_EQ(Text(word), "cd");
  EXPECT_EQ(Pos(t), 8);
  EXPECT_FALSE(t.NextWord(word));
  EXPECT_EQ(Text(word), "");

  Str trailing("ab   ");
  Tokenizer u(trailing);
  EXPECT_TRUE(u.NextWord(word));
  EXPECT_FALSE(u.NextWord(word));
  // The failed call still skips the remaining blanks and stops on the terminator.
  EXPECT_EQ(Pos(u), 5);
  EXPECT_EQ(*u.cursor, '\0');

  Tokenizer v("x\ty\nz");
  EXPECT_EQ(v.NextWordString(), "x");
  EXPECT_EQ(v.NextWordString(), "y");
  EXPECT_EQ(v.NextWordString(), "z");
  EXPECT_EQ(v.NextWordString(), "");
}

TEST(Tokenizer, WordBufferRule) {
  Tokenizer t("abcdefghij");
  Str word;  // capacity 1
  ASSERT_TRUE(t.NextWord(word));
  EXPECT_EQ(Text(word), "abcdefghij");
  // Ten characters do not fit, so the buffer grows to twice the length, as when appending to a
  // Str.
  EXPECT_EQ(word.capacity, 20);

  Str roomy(50);
  char* buffer = roomy.data;
  t.Rewind();
  ASSERT_TRUE(t.NextWord(roomy));
  EXPECT_EQ(roomy.data, buffer);
  EXPECT_EQ(Text(roomy), "abcdefghij");
}

TEST(Tokenizer, SkipWordsAndFields) {
  Tokenizer t("a b c");
  EXPECT_TRUE(t.SkipWords(0));
  EXPECT_EQ(Pos(t), 0);
  EXPECT_TRUE(t.SkipWords(2));
  // Unlike NextWord, SkipWords stays on the blank directly behind the last word skipped.
  EXPECT_EQ(Pos(t), 3);  // on the blank before "c"
  t.Rewind();
  EXPECT_FALSE(t.SkipWords(4));
  EXPECT_EQ(*t.cursor, '\0');

  Tokenizer f("x|y|z");
  // SkipFields steps over the separator too. The third field has none behind it, so skipping it
  // reaches the end and returns false.
  EXPECT_TRUE(f.SkipFields('|', 2));
  EXPECT_EQ(*f.cursor, 'z');
  f.Rewind();
  EXPECT_FALSE(f.SkipFields('|', 3));
  EXPECT_EQ(*f.cursor, '\0');
}

TEST(Tokenizer, Fields) {
  // An empty field counts between or before separators, but not after the last one: "a," gives
  // only "a". Blanks belong to the field.
  const struct {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},
      {" a ", {" a "}},
      {",x", {"", "x"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    Tokenizer t(c.text);
    Str field("stale");
    std::vector<std::string> got;
    while (t.NextField(field, ',')) got.push_back(Text(field));
    EXPECT_EQ(got, c.fields) << c.text;
    EXPECT_EQ(Text(field), "") << c.text;
  }
}

TEST(Tokenizer, CursorMovement) {
  Tokenizer t("abc");
  EXPECT_TRUE(t.Forward(2));
  EXPECT_EQ(Pos(t), 2);
  t.Rewind();
  // Reaching the terminator counts as running out, so this returns false although the cursor moves
  // the full 3. Back is different: landing on the start is a success.
  EXPECT_FALSE(t.Forward(3));
  EXPECT_EQ(Pos(t), 3);
  EXPECT_TRUE(t.Back(3));  // landing exactly on the start
  EXPECT_EQ(Pos(t), 0);
  EXPECT_FALSE(t.Back(1));
  EXPECT_EQ(Pos(t), 0);
  EXPECT_TRUE(t.Forward(1));
  EXPECT_FALSE(t.Back(5));
  EXPECT_EQ(Pos(t), 0);
  // Negative counts move the other way and stay inside the text.
  EXPECT_FALSE(t.Back(-10));
  EXPECT_EQ(Pos(t), 3);
  EXPECT_FALSE(t.Forward(-10));
  EXPECT_EQ(Pos(t), 0);

  Tokenizer s("   x ");
  EXPECT_TRUE(s.SkipSpace());
  EXPECT_EQ(*s.cursor, 'x');
  s.Forward(1);
  EXPECT_FALSE(s.SkipSpace());
}

TEST(Tokenizer, FindSearchesWholeText) {
  Tokenizer t("abc");
  // Find ignores the cursor and starts from the beginning; a failed search leaves the cursor in
  // place.
  t.Forward(2);
  EXPECT_TRUE(t.Find("b"));
  EXPECT_EQ(Pos(t), 1);
  EXPECT_FALSE(t.Find(""));
  EXPECT_FALSE(t.Find("zz"));
  EXPECT_EQ(Pos(t), 1);
}

TEST(Tokenizer, BackWord) {
  Str text("ab cd");
  Tokenizer t(text);
  Str word;
  t.NextWord(word);
  t.NextWord(word);
  EXPECT_EQ(Text(word), "cd");
  t.BackWord();
  EXPECT_EQ(Pos(t), 3);
  t.BackWord();
  EXPECT_EQ(Pos(t), 0);
  t.BackWord();  // at the start: stays
  EXPECT_EQ(Pos(t), 0);

  Tokenizer inside("ab cdef");
  inside.Forward(5);  // inside "cdef"
  inside.BackWord();
  EXPECT_EQ(Pos(inside), 3);

  Tokenizer lead("  ab");
  lead.BackWord();  // at the start of a text that begins with whitespace
  EXPECT_EQ(Pos(lead), 1);
}

TEST(Tokenizer, OwnsItsCopyAndFollowsAttachAndRewind) {
  char source[] = "one two";
  Tokenizer t(source);
  // The new text has the same length, so it fits the array; the tokenizer still reads "one" from
  // its copy.
  std::strcpy(source, "xxx yyy");
  EXPECT_EQ(t.NextWordString(), "one");

  Str line(100);
  line.Set("first line");
  t.Attach(line);
  EXPECT_EQ(t.NextWordString(), "first");
  line.Set("second");  // same buffer: large enough
  // The cursor stands at 6 after "first ", which is exactly the terminator of "second", so without
  // Rewind no word would be found.
  t.Rewind();
  EXPECT_EQ(t.NextWordString(), "second");
  EXPECT_EQ(t.NextWordString(), "");
  EXPECT_NE(t.owned, nullptr);  // still owned, released by the destructor
}
