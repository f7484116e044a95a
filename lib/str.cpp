// Varisift::Str: construction, queries and editing.
//
// Buffer rules, with L the length of the text after the operation:
//  - growth (appends, a lengthening Overwrite): when L >= capacity the buffer
//    becomes 2 x L bytes with the old text copied; otherwise the text grows in
//    place.  Appending character by character costs amortised constant time.
//  - fill (Fill): when n >= capacity, a buffer of 2 x n bytes, text not kept.
//  - reuse (the Set family, SetChar): any buffer with L < capacity is kept, so
//    a line buffer set again and again stops allocating; else exactly L + 1.
//  - exact (operator=): the buffer is made exactly L + 1 bytes when it is not.
// The text length is kept below INT_MAX; a text that would not fit is treated
// as an allocation failure.
#include "lib/str.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <string_view>

namespace Varisift {

namespace {

const char kInvalidParameter[] = "ERROR: String parameter is invalid";
const char kOutOfRange[] = "ERROR: String position is out of range";

// A new buffer of the given size; sizes beyond the int range cannot be a
// string's capacity.
char* NewBuffer(long long bytes) {
  if (bytes < 1 || bytes > INT_MAX) throw std::bad_alloc();
  return new char[static_cast<std::size_t>(bytes)];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strlen for the argument texts; a null pointer is an invalid parameter.
std::size_t CheckedLength(const char* s) {
  if (s == nullptr) Str::ThrowInvalidParameter();
  return std::strlen(s);
}

// Length of the first at most n characters of s.
int BoundedLength(const char* s, int n) {
  int k = 0;
  while (k < n && s[k] != '\0') ++k;
  return k;
}

}  // namespace

void Str::ThrowInvalidParameter() { throw kInvalidParameter; }
void Str::ThrowOutOfRange() { throw kOutOfRange; }

// ---------------------------------------------------------------------------
// construction

Str::Str() : data(NewBuffer(1)), length(0), capacity(1) { data[0] = '\0'; }

Str::Str(int n) : data(nullptr), length(0), capacity(0) {
  long long bytes = n < 0 ? 1 : static_cast<long long>(n) + 1;
  data = NewBuffer(bytes);
  capacity = static_cast<int>(bytes);
  data[0] = '\0';
}

Str::Str(const char* s) : data(nullptr), length(0), capacity(0) {
  std::size_t n = CheckedLength(s);
  if (n >= static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
  data = NewBuffer(static_cast<long long>(n) + 1);
  std::memcpy(data, s, n + 1);
  length = static_cast<int>(n);
  capacity = length + 1;
}

Str::Str(const Str& other) : data(NewBuffer(other.capacity)), length(other.length),
                             capacity(other.capacity) {
  std::memcpy(data, other.data, static_cast<std::size_t>(length) + 1);
}

void Str::InitFromStd(const char* s, std::size_t n) {
  if (n >= static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
  data = NewBuffer(static_cast<long long>(n) + 1);
  capacity = static_cast<int>(n) + 1;
  // The text ends at the first NUL, like every whole-text copy.
  length = static_cast<int>(std::strlen(s));
  std::memcpy(data, s, static_cast<std::size_t>(length) + 1);
}

Str::~Str() { delete[] data; }

// ---------------------------------------------------------------------------
// buffer rules

void Str::GrowTo(long long newLength) {
  if (newLength < capacity) return;
  if (newLength >= INT_MAX) throw std::bad_alloc();
  long long bytes = std::min<long long>(2 * newLength, INT_MAX);
  char* fresh = NewBuffer(bytes);
  std::memcpy(fresh, data, static_cast<std::size_t>(length) + 1);
  delete[] data;
  data = fresh;
  capacity = static_cast<int>(bytes);
}

void Str::ReuseFor(long long newLength) {
  if (newLength < capacity) return;
  char* fresh = NewBuffer(newLength + 1);
  fresh[0] = '\0';
  delete[] data;
  data = fresh;
  length = 0;
  capacity = static_cast<int>(newLength + 1);
}

void Str::AppendRaw(const char* s, long long n) {
  long long total = static_cast<long long>(length) + n;
  if (total >= capacity) {
    // Copy from the source before the old buffer goes: s may lie inside it.
    if (total >= INT_MAX) throw std::bad_alloc();
    long long bytes = std::min<long long>(2 * total, INT_MAX);
    char* fresh = NewBuffer(bytes);
    std::memcpy(fresh, data, static_cast<std::size_t>(length));
    std::memcpy(fresh + length, s, static_cast<std::size_t>(n));
    delete[] data;
    data = fresh;
    capacity = static_cast<int>(bytes);
  } else {
    std::memmove(data + length, s, static_cast<std::size_t>(n));
  }
  length = static_cast<int>(total);
  data[length] = '\0';
}

void Str::SetRaw(const char* s, int n) {
  if (n < capacity) {
    std::memmove(data, s, static_cast<std::size_t>(n));
  } else {
    char* fresh = NewBuffer(static_cast<long long>(n) + 1);
    std::memcpy(fresh, s, static_cast<std::size_t>(n));
    delete[] data;
    data = fresh;
    capacity = n + 1;
  }
  length = n;
  data[length] = '\0';
}

// ---------------------------------------------------------------------------
// queries

bool Str::HasNonSpace() const {
  for (int i = 0; i < length; ++i)
    if (!IsSpace(data[i])) return true;
  return false;
}

bool Str::BeginsWith(const char* s) const {
  std::size_t n = CheckedLength(s);
  return n <= static_cast<std::size_t>(length) && std::memcmp(data, s, n) == 0;
}

bool Str::EndsWith(const Str& s) const {
  return length > s.length &&
         std::memcmp(data + length - s.length, s.data, static_cast<std::size_t>(s.length)) == 0;
}

bool Str::EndsWith(const char* s) const {
  std::size_t n = CheckedLength(s);
  return static_cast<std::size_t>(length) > n && std::memcmp(data + length - n, s, n) == 0;
}

bool Str::EndsWith(char c) const { return length > 0 && data[length - 1] == c; }

int Str::FindLast(char c) const {
  for (int i = length - 1; i >= 0; --i)
    if (data[i] == c) return i;
  return -1;
}

bool Str::IsNumber() const {
  const char* p = data;
  if (*p == '+' || *p == '-') ++p;
  if (IsDigit(*p)) {
    while (IsDigit(*p)) ++p;
    if (*p == '.') {
      ++p;
      if (!IsDigit(*p)) return false;
      while (IsDigit(*p)) ++p;
    }
  } else if (*p == '.') {
    ++p;
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
  } else {
    return false;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return false;
    while (IsDigit(*p)) ++p;
  }
  return *p == '\0' || IsSpace(*p);
}

bool Str::MatchAt(const Str& s, int pos) const {
  if (pos < 0 || pos >= length) ThrowOutOfRange();
  return length - pos >= s.length &&
         std::memcmp(data + pos, s.data, static_cast<std::size_t>(s.length)) == 0;
}

char Str::At(int pos) const {
  if (pos < 0 || pos >= length) ThrowOutOfRange();
  return data[pos];
}

bool Str::Contains(const Str& s) const {
  return s.length > 0 && std::strstr(data, s.data) != nullptr;
}

bool Str::Contains(const char* s) const {
  return CheckedLength(s) > 0 && std::strstr(data, s) != nullptr;
}

bool Str::Contains(char c) const {
  return c != '\0' && std::memchr(data, c, static_cast<std::size_t>(length)) != nullptr;
}

bool Str::Find(char c, int& pos) const {
  if (pos < 0 || pos >= length) return false;
  const void* hit = std::memchr(data + pos, c, static_cast<std::size_t>(length - pos));
  if (hit == nullptr) return false;
  pos = static_cast<int>(static_cast<const char*>(hit) - data);
  return true;
}

// ---------------------------------------------------------------------------
// changes in place

void Str::Clear() {
  length = 0;
  data[0] = '\0';
}

void Str::ToUpper() {
  for (int i = 0; i < length; ++i)
    data[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(data[i])));
}

void Str::Reverse() { std::reverse(data, data + length); }

void Str::Trim() {
  int lead = 0;
  while (lead < length && IsSpace(data[lead])) ++lead;
  if (lead > 0) {
    std::memmove(data, data + lead, static_cast<std::size_t>(length - lead) + 1);
    length -= lead;
  }
  while (length > 0 && IsSpace(data[length - 1])) --length;
  data[length] = '\0';
}

void Str::Chop(int n) {
  if (n < 0) ThrowInvalidParameter();
  length = n >= length ? 0 : length - n;
  data[length] = '\0';
}

void Str::Truncate(int pos) {
  if (pos < 0 || pos >= length) ThrowOutOfRange();
  length = pos;
  data[length] = '\0';
}

void Str::SetAt(char c, int pos) {
  if (pos < 0 || pos >= length) ThrowOutOfRange();
  data[pos] = c;
}

// ---------------------------------------------------------------------------
// changes that may reallocate

void Str::Append(char c) { AppendRaw(&c, 1); }

void Str::Append(const char* s) {
  std::size_t n = CheckedLength(s);
  AppendRaw(s, static_cast<long long>(n));
}

void Str::Append(const Str& s) { AppendRaw(s.data, s.length); }

void Str::Append(const Str& s, char sep) {
  // One growth step for both parts, so a failure leaves the text unchanged.
  GrowTo(static_cast<long long>(length) + s.length + 1);
  AppendRaw(s.data, s.length);
  AppendRaw(&sep, 1);
}

void Str::AppendWord(const Str& s) { Append(s, ' '); }

void Str::Overwrite(const char* s, int pos, int n) {
  if (s == nullptr) ThrowInvalidParameter();
  if (pos < 0 || pos >= length) ThrowOutOfRange();
  int k = n > 0 ? BoundedLength(s, n) : 0;
  long long end = static_cast<long long>(pos) + k;
  if (end > length) {
    // s may lie inside the buffer: keep a copy of it across the growth.
    if (s >= data && s < data + capacity) {
      Str piece;
      piece.SetRaw(s, k);
      Overwrite(piece.data, pos, k);
      return;
    }
    GrowTo(end);
    length = static_cast<int>(end);
    data[length] = '\0';
  }
  std::memmove(data + pos, s, static_cast<std::size_t>(k));
}

void Str::Fill(char c, int n) {
  if (n < 0) n = 0;
  if (n >= capacity) {
    long long bytes = std::min<long long>(2LL * n, INT_MAX);
    if (n >= INT_MAX) throw std::bad_alloc();
    char* fresh = NewBuffer(bytes);
    delete[] data;
    data = fresh;
    capacity = static_cast<int>(bytes);
  }
  std::memset(data, c, static_cast<std::size_t>(n));
  length = n;
  data[length] = '\0';
}

void Str::Set(const char* s) {
  std::size_t n = CheckedLength(s);
  if (n >= static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
  SetRaw(s, static_cast<int>(n));
}

void Str::Set(const Str& s) { SetRaw(s.data, s.length); }

void Str::SetBytes(const void* bytes, int n) {
  if (n < 0 || (bytes == nullptr && n > 0)) ThrowInvalidParameter();
  if (n == 0) {
    Clear();
    return;
  }
  SetRaw(static_cast<const char*>(bytes), n);
}

void Str::SetLeft(const char* s, int n) {
  if (n < 0 || s == nullptr) ThrowInvalidParameter();
  if (n == 0) {
    Set(s);
    return;
  }
  SetRaw(s, BoundedLength(s, n));
}

void Str::SetMid(const Str& s, int pos, int n) {
  if (n < 0) ThrowInvalidParameter();
  if (pos < 0 || pos > s.length) ThrowOutOfRange();
  SetRaw(s.data + pos, std::min(s.length - pos, n));
}

void Str::SetFrom(const Str& s, int pos) {
  if (pos < 0 || pos > s.length) ThrowOutOfRange();
  SetRaw(s.data + pos, s.length - pos);
}

void Str::SetChar(char c) { SetRaw(&c, 1); }

void Str::AssignExact(const char* s, int n) {
  if (capacity != n + 1) {
    char* fresh = NewBuffer(static_cast<long long>(n) + 1);
    std::memcpy(fresh, s, static_cast<std::size_t>(n));
    delete[] data;
    data = fresh;
    capacity = n + 1;
  } else {
    std::memmove(data, s, static_cast<std::size_t>(n));
  }
  length = n;
  data[length] = '\0';
}

Str& Str::operator=(const char* s) {
  std::size_t n = CheckedLength(s);
  if (n >= static_cast<std::size_t>(INT_MAX)) throw std::bad_alloc();
  AssignExact(s, static_cast<int>(n));
  return *this;
}

Str& Str::operator=(const Str& s) {
  if (this != &s) AssignExact(s.data, s.length);
  return *this;
}

void Str::SetCapacity(int n) {
  if (n < 1) n = 1;
  if (capacity == n) return;
  char* fresh = NewBuffer(n);
  int keep = std::min(length, n - 1);
  std::memcpy(fresh, data, static_cast<std::size_t>(keep));
  fresh[keep] = '\0';
  delete[] data;
  data = fresh;
  length = keep;
  capacity = n;
}

void Str::Reserve(int n) {
  if (n < capacity) return;
  if (n >= INT_MAX) throw std::bad_alloc();
  char* fresh = NewBuffer(static_cast<long long>(n) + 1);
  std::memcpy(fresh, data, static_cast<std::size_t>(length) + 1);
  delete[] data;
  data = fresh;
  capacity = n + 1;
}

char* Str::Dup() const {
  char* copy = NewBuffer(static_cast<long long>(length) + 1);
  std::memcpy(copy, data, static_cast<std::size_t>(length) + 1);
  return copy;
}

// ---------------------------------------------------------------------------
// free operations

Str operator+(const Str& a, const Str& b) {
  long long total = static_cast<long long>(a.length) + b.length;
  if (total >= INT_MAX) throw std::bad_alloc();
  Str result(static_cast<int>(total));
  result.Append(a);
  result.Append(b);
  return result;
}

Str operator+(const Str& a, const char* b) {
  if (b == nullptr) Str::ThrowInvalidParameter();
  long long total = static_cast<long long>(a.length) + static_cast<long long>(std::strlen(b));
  if (total >= INT_MAX) throw std::bad_alloc();
  Str result(static_cast<int>(total));
  result.Append(a);
  result.Append(b);
  return result;
}

std::ostream& operator<<(std::ostream& os, const Str& s) {
  // string_view insertion pads to the stream's width with its fill character,
  // on the side its adjustment asks for, and resets the width.
  return os << std::string_view(s.data);
}

bool operator<(const Str& a, const Str& b) { return std::strcmp(a.data, b.data) < 0; }
bool operator==(const Str& a, const Str& b) { return std::strcmp(a.data, b.data) == 0; }
bool operator!=(const Str& a, const Str& b) { return !(a == b); }
bool operator==(const Str& a, const char* b) {
  return b != nullptr && std::strcmp(a.data, b) == 0;
}
bool operator!=(const Str& a, const char* b) { return !(a == b); }

int LeadingInt(const char* text) {
  const char* end;
  return LeadingInt(text, end);
}

int LeadingInt(const char* text, const char*& end) {
  end = text;
  if (text == nullptr) return 0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; IsDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value >= limit) {
      value = limit;
      break;
    }
  }
  end = p;
  return static_cast<int>(negative ? -value : value);
}

namespace {

// The powers of ten that a double holds exactly.
const double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double LeadingDecimal(const char* text) {
  const char* end;
  return LeadingDecimal(text, end);
}

double LeadingDecimal(const char* text, const char*& end) {
  end = text;
  if (text == nullptr) return 0.0;
  const char* p = text;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // The digits without the leading zeros, as an integer; it is exact in a
  // double while there are at most fifteen of them (beyond nineteen the
  // integer wraps, but then the count alone sends the text to strtod).
  std::uint64_t mantissa = 0;
  const char* whole = p;
  while (*p == '0') ++p;
  const char* first = p;  // first significant digit of the whole part
  for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  long significant = p - first;
  long fractionDigits = 0;
  bool any = p > whole;
  if (*p == '.') {
    const char* fraction = ++p;
    // Zeros after the point lead only while nothing significant came yet.
    if (significant == 0) {
      while (*p == '0') ++p;
    }
    const char* counted = p;
    for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    fractionDigits = p - fraction;
    significant += p - counted;
    any = any || p > fraction;
  }
  end = p;
  if (!any) return 0.0;
  bool exponent = false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
      end = p;
      exponent = true;
    }
  }
  // Up to fifteen significant digits and no exponent: the digits and the
  // power of ten are both exact doubles, so the one correctly rounded
  // division gives the correctly rounded value of the decimal, which is what
  // strtod returns for it.
  if (!exponent && significant <= 15 && fractionDigits <= 22) {
    // (Whole numbers need no division: x / 1 is x.)
    const double value = fractionDigits == 0 ? static_cast<double>(mantissa)
                                             : static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
    return negative ? -value : value;
  }
  // Otherwise strtod on the number alone, copied to the stack for the usual
  // short words.
  const std::size_t n = static_cast<std::size_t>(p - text);
  char number[64];
  if (n < sizeof number) {
    std::memcpy(number, text, n);
    number[n] = '\0';
    return std::strtod(number, nullptr);
  }
  return std::strtod(std::string(text, n).c_str(), nullptr);
}

}  // namespace Varisift
