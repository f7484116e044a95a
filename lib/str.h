// Varisift::Str: the library's own string.
//
// An owned, always NUL-terminated character buffer with its length and its
// capacity.  The three fields are public: callers hand `data` straight to C
// library calls and the tokenizer walks over it.  Each family of operations has
// its own rule for when the buffer is replaced and by how much (see str.cpp);
// a new buffer is always allocated before the old one is released, so a failed
// allocation (std::bad_alloc) leaves the string unchanged.
//
// Argument errors are thrown as plain C strings (const char*):
//   "ERROR: String parameter is invalid"      (a negative count, a null text)
//   "ERROR: String position is out of range"  (a position outside the text)
// Every check is made before anything is changed.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Varisift {

// White space as the C library's isspace sees it in the C locale (blank, tab,
// newline, vertical tab, form feed, carriage return), without the locale
// lookup: the readers test every character of every line with it.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

class Str {
 public:
  char* data;     // the buffer; never null; NUL right after the text
  int length;     // characters of the text (position of the terminating NUL)
  int capacity;   // bytes of the buffer, terminator included (>= length + 1)

  // ---- construction ----
  Str();                      // empty text, capacity 1
  explicit Str(int n);        // empty text, capacity n + 1 (1 for n < 0)
  Str(const char* s);         // copy of s, capacity strlen(s) + 1
  Str(const Str& other);      // copy with the same length and capacity
  template <class CharT, class Traits, class Alloc>
  Str(const std::basic_string<CharT, Traits, Alloc>& s)
      : data(nullptr), length(0), capacity(0) {
    static_assert(sizeof(CharT) == 1, "Str holds single-byte characters");
    InitFromStd(reinterpret_cast<const char*>(s.c_str()), s.size());
  }
  ~Str();

  // ---- queries ----
  bool HasNonSpace() const;                 // some character is not whitespace
  bool BeginsWith(const char* s) const;     // true for an empty s, and for equal texts
  bool EndsWith(const Str& s) const;        // text strictly longer than s and ends with it
  bool EndsWith(const char* s) const;
  bool EndsWith(char c) const;              // last character is c
  int FindLast(char c) const;               // position of the last c, -1 when none
  bool IsNumber() const;                    // starts with a number, then end or whitespace
  bool MatchAt(const Str& s, int pos) const;  // the text at pos begins with s
  char At(int pos) const;
  bool Contains(const Str& s) const;        // s non-empty and occurs in the text
  bool Contains(const char* s) const;
  bool Contains(char c) const;              // c is not NUL and occurs in the text
  bool Find(char c, int& pos) const;        // search from pos; pos becomes the hit

  // ---- changes in place (never reallocate) ----
  void Clear();                 // empty text, buffer kept
  void ToUpper();
  void Reverse();
  void Trim();                  // removes leading and trailing whitespace
  void Chop(int n);             // removes the last n characters
  void Truncate(int pos);       // keeps the first pos characters (0 <= pos < length)
  void SetAt(char c, int pos);  // (0 <= pos < length)

  // ---- changes that may reallocate ----
  void Append(char c);
  void Append(const char* s);
  void Append(const Str& s);
  void Append(const Str& s, char sep);      // s, then sep
  void Append(int v);                       // decimal text of v
  void Append(double v);                    // number text of v
  void AppendWord(const Str& s);            // s, then one blank
  void Overwrite(const char* s, int pos, int n);
  void Fill(char c, int n);                 // n copies of c
  void Set(const char* s);
  void Set(const Str& s);
  void Set(int v);                          // decimal text of v
  void Set(double v);                       // number text of v
  void SetBytes(const void* bytes, int n);  // n bytes, zero bytes included
  void SetLeft(const char* s, int n);       // first n characters; n = 0 or > strlen: all
  void SetMid(const Str& s, int pos, int n);  // at most n characters of s from pos
  void SetFrom(const Str& s, int pos);      // tail of s from pos
  void SetChar(char c);                     // the single character c
  Str& operator=(const char* s);
  Str& operator=(const Str& s);
  Str& operator=(int v);
  void SetCapacity(int n);                  // buffer of exactly n bytes
  void Reserve(int n);                      // room for n characters; never shrinks

  // A newly allocated copy of the text (release with delete[]).
  char* Dup() const;

  // ---- number text ----
  // New arrays the caller releases with delete[].
  static char* IntToChars(int v);        // exactly length + 1 bytes
  static char* DoubleToChars(double v);  // always 24 bytes

  // ---- errors (never return) ----
  [[noreturn]] static void ThrowInvalidParameter();
  [[noreturn]] static void ThrowOutOfRange();

 private:
  void InitFromStd(const char* s, std::size_t n);  // sets all three fields
  void GrowTo(long long newLength);            // growth rule, keeps the text
  void ReuseFor(long long newLength);          // reuse rule, text not kept
  void AppendRaw(const char* s, long long n);
  void SetRaw(const char* s, int n);           // reuse rule, then copy
  void AssignExact(const char* s, int n);      // exact rule, then copy
};

// Concatenation: a new string of capacity exactly the two lengths + 1.
Str operator+(const Str& a, const Str& b);
Str operator+(const Str& a, const char* b);

// Writes the text; honours the stream's field width, fill and adjustment.
std::ostream& operator<<(std::ostream& os, const Str& s);

// Byte order of the texts, as strcmp compares them.
bool operator<(const Str& a, const Str& b);
bool operator==(const Str& a, const Str& b);
bool operator!=(const Str& a, const Str& b);
bool operator==(const Str& a, const char* b);
bool operator!=(const Str& a, const char* b);

// The leading decimal integer of a text, as atoi reads it (leading whitespace,
// an optional sign, digits; 0 when there are no digits), but saturating at the
// int range instead of overflowing.  A null text gives 0.
int LeadingInt(const char* text);
// The same, and `end` becomes the first character after the number (where
// the reading stopped; text itself for a null text).
int LeadingInt(const char* text, const char*& end);

// The leading decimal number of a text (optional sign, digits, an optional
// fraction, an optional exponent), as strtod reads exactly those characters
// and no more; 0 when the text does not begin with one.  Hexadecimal, "inf"
// and "nan" forms are not numbers here, and nothing after the number counts,
// so a word can be read in place inside its line.
double LeadingDecimal(const char* text);
// The same, and `end` becomes the first character after the characters read.
double LeadingDecimal(const char* text, const char*& end);
// LeadingDecimal of a word of a line (the text is not null), the same value
// bit for bit, with a quicker way for the forms that amplitudes are written
// in: an optional "-", up to fifteen digits, and either nothing or a point
// followed by zeros only, ending the word (white space or NUL after it).
// (Inline: it is asked for four times per line of a POLY file.)
inline double WordDecimal(const char* word, const char*& end) {
  const char* p = word;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* digits = p;
  std::uint64_t whole = 0;
  while (p - digits < 15 && (*p >= '0' && *p <= '9')) whole = whole * 10 + static_cast<std::uint64_t>(*p++ - '0');
  if (p > digits) {
    // Up to fifteen digits are an exact double, and zeros after the point
    // add nothing to it: the value is the whole number, which is also what
    // the correctly rounded conversion gives.
    const char* q = p;
    if (*q == '.') {
      ++q;
      while (*q == '0') ++q;
    }
    if (*q == '\0' || IsSpace(*q)) {
      end = q;
      const double value = static_cast<double>(whole);
      return negative ? -value : value;
    }
  }
  return LeadingDecimal(word, end);
}

}  // namespace Varisift
