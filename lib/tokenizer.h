// Varisift::Tokenizer: a cursor over the text of a Varisift::Str.
//
// Hands out whitespace-separated words and delimiter-separated fields, skips,
// searches and steps back.  It works on the string's own buffer: the cursor
// points into it and the terminating NUL is the end; nothing is copied until
// a piece is handed out.  It does not follow later changes of the string: a
// caller that refills the attached string (a line buffer) calls Rewind before
// scanning the new text.  Whitespace is what isspace accepts in the C locale.
// No operation reports an error; the end of the text is answered by false.
#pragma once

#include <string>

#include "lib/str.h"

namespace Varisift {

class Tokenizer {
 public:
  Str* owned;    // a copy the tokenizer made and owns, or null
  Str* text;     // the string being scanned, or null before Attach
  char* cursor;  // into text's buffer, from its first character to its NUL

  Tokenizer();                       // no text yet: Attach before scanning
  explicit Tokenizer(const char* s); // scans its own copy of s
  explicit Tokenizer(Str& t);        // scans the caller's string (not owned)
  ~Tokenizer();                      // releases the owned copy only
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  void Attach(Str& t);  // scans t from its start; an owned copy stays owned
  void Rewind();        // cursor to the start of the string's current buffer

  // Cursor movement.
  bool Back(int n);                    // false when stopped at the start
  bool Forward(int n);                 // false when it reaches the end
  bool SkipSpace();                    // false at the end
  bool SkipWords(int n);               // stays right after the n-th word
  bool SkipFields(char delim, int n);  // passes n delimiters
  void BackWord();                     // to the first character of the word before
  bool Find(const char* s);            // first occurrence in the whole text

  // Pieces.  A word is a maximal run of non-whitespace characters; NextWord
  // steps over the one whitespace character after it.  NextField takes the
  // characters up to the next delimiter (or the end) and steps over it.
  bool NextWord(Str& word);
  std::string NextWordString();
  bool NextField(Str& field, char delim);

 private:
  bool MoveBack(long n);
  bool MoveForward(long n);
  char* Start() const { return text->data; }
  char* End() const { return text->data + text->length; }
};

}  // namespace Varisift
