// Varisift::Tokenizer: scanning a string's buffer in place.
#include "lib/tokenizer.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace Varisift {

namespace {

// Copies n characters into the caller's piece string: a buffer too small for
// them is replaced by one of twice their length (its text is not kept);
// otherwise the buffer is reused.
void CopyPiece(Str& piece, const char* from, long n) {
  // The terminator needs one byte beyond the n characters, so n equal to the capacity already
  // forces a new buffer: 5 characters into capacity 5 give 10 bytes.
  if (n >= piece.capacity) {
    long long bytes = std::min<long long>(2LL * n, INT_MAX);
    Str fresh(static_cast<int>(bytes - 1));  // capacity exactly 2 x n
    // The new buffer exists before the piece is touched, so a failed allocation leaves it
    // unchanged; after the swap, fresh releases the old buffer at the end of the block.
    std::swap(piece.data, fresh.data);
    std::swap(piece.capacity, fresh.capacity);
  }
  std::memcpy(piece.data, from, static_cast<std::size_t>(n));
  piece.length = static_cast<int>(n);
  piece.data[n] = '\0';
}

}  // namespace

Tokenizer::Tokenizer() : owned(nullptr), text(nullptr), cursor(nullptr) {}

// Relies on the declaration order in the class: owned is initialised before text and cursor read
// it.
Tokenizer::Tokenizer(const char* s) : owned(new Str(s)), text(owned), cursor(owned->data) {}

Tokenizer::Tokenizer(Str& t) : owned(nullptr), text(&t), cursor(t.data) {}

Tokenizer::~Tokenizer() { delete owned; }

void Tokenizer::Attach(Str& t) {
  text = &t;
  cursor = t.data;
}

void Tokenizer::Rewind() { cursor = Start(); }

// A negative count moves the other way, so the cursor never leaves the text.
bool Tokenizer::Back(int n) { return MoveBack(n); }
bool Tokenizer::Forward(int n) { return MoveForward(n); }

bool Tokenizer::MoveBack(long n) {
  if (n < 0) return MoveForward(-n);
  if (n > cursor - Start()) {
    cursor = Start();
    return false;
  }
  cursor -= n;
  return true;
}

bool Tokenizer::MoveForward(long n) {
  if (n < 0) return MoveBack(-n);
  // Landing exactly on the NUL counts as reaching the end: from the start of "abc", Forward(2)
  // gives true and Forward(3) false. MoveBack differs, as landing exactly on the start is still
  // true.
  if (n >= End() - cursor) {
    cursor = End();
    return false;
  }
  cursor += n;
  return true;
}

bool Tokenizer::SkipSpace() {
  while (*cursor != '\0' && IsSpace(*cursor)) ++cursor;
  return *cursor != '\0';
}

bool Tokenizer::SkipWords(int n) {
  for (int i = 0; i < n; ++i) {
    if (!SkipSpace()) return false;
    while (*cursor != '\0' && !IsSpace(*cursor)) ++cursor;
  }
  return true;
}

bool Tokenizer::SkipFields(char delim, int n) {
  for (int i = 0; i < n; ++i) {
    // strchr would find the terminator for a NUL delimiter, and hit + 1 would then lie past the
    // text.
    char* hit = delim == '\0' ? nullptr : std::strchr(cursor, delim);
    if (hit == nullptr) {
      cursor = End();
      return false;
    }
    cursor = hit + 1;
  }
  return true;
}

void Tokenizer::BackWord() {
  char* s = Start();
  if (cursor != s) {
    // Steps off the current character first, so a cursor on a word's first character goes to the
    // previous word. In "ab cd", position 3 leads to 0.
    --cursor;
    while (cursor > s && IsSpace(*cursor)) --cursor;
    while (cursor > s && !IsSpace(*cursor)) --cursor;
  }
  // The scan stops on the whitespace before the word, or at the start of the text; only the former
  // needs this step forward.
  if (IsSpace(*cursor)) ++cursor;
}

bool Tokenizer::Find(const char* s) {
  if (s == nullptr || *s == '\0') return false;
  char* hit = std::strstr(Start(), s);
  if (hit == nullptr) return false;
  cursor = hit;
  return true;
}

bool Tokenizer::NextWord(Str& word) {
  if (!SkipSpace()) {
    word.Clear();
    return false;
  }
  char* begin = cursor;
  while (*cursor != '\0' && !IsSpace(*cursor)) ++cursor;
  CopyPiece(word, begin, cursor - begin);
  // Stays on the NUL at the end, so the next call returns false.
  if (*cursor != '\0') ++cursor;
  return true;
}

std::string Tokenizer::NextWordString() {
  if (!SkipSpace()) return std::string();
  char* begin = cursor;
  while (*cursor != '\0' && !IsSpace(*cursor)) ++cursor;
  std::string word(begin, static_cast<std::size_t>(cursor - begin));
  if (*cursor != '\0') ++cursor;
  return word;
}

bool Tokenizer::NextField(Str& field, char delim) {
  // Only the end of the text gives false; an empty field gives true. With ',' the text "a,,b"
  // yields "a", "" and "b", while "a," yields just "a", with no empty last field.
  if (*cursor == '\0') {
    field.Clear();
    return false;
  }
  char* begin = cursor;
  while (*cursor != '\0' && *cursor != delim) ++cursor;
  CopyPiece(field, begin, cursor - begin);
  if (*cursor != '\0') ++cursor;
  return true;
}

}  // namespace Varisift
