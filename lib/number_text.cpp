// Number text of Varisift::Str.
//
// The texts of numbers fix what the programs write into tags and output files,
// so the floating-point conversion follows its own fixed steps in IEEE double
// precision (this file must be built without fast-math and without
// floating-point contraction):
//   scale the value to one leading digit by repeated multiplication or
//   division by growing powers of ten, make sixteen digits by repeated
//   multiplication by ten, round to fifteen significant digits on the
//   sixteenth alone, drop trailing zeros, then write the digits plainly for
//   decimal exponents -6 to 15 and in scientific notation otherwise.
// It is not a correctly rounded conversion; about one value in a hundred gets
// a different last digit, and that is intended.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "lib/str.h"

namespace Varisift {

namespace {

const int kDoubleTextSize = 24;

// The number text of v into out (at least 24 bytes); returns its length.
int FormatDouble(double v, char* out) {
  int len = 0;
  if (std::isnan(v)) {
    std::memcpy(out, "nan", 4);
    return 3;
  }
  if (v == 0) {  // +0 and -0
    std::memcpy(out, "0", 2);
    return 1;
  }
  if (v < 0) {
    out[len++] = '-';
    v = -v;
  }
  if (std::isinf(v)) {
    std::memcpy(out + len, "inf", 4);
    return len + 3;
  }

  // Scale to one leading digit: x in [1, 10), e the decimal exponent.
  int e = 0;
  double x;
  double m;
  bool small;
  if (v >= 10) {
    double p = 1;
    do {
      ++e;
      p = p * 10;
      m = v / p;
    } while (m >= 10);
    small = !(m >= 1);
    x = m;
  } else {
    m = v;
    small = !(m >= 1);
    x = m;
  }
  if (small) {
    double q = 1;
    do {
      --e;
      // Below about 1e-308 the power of ten would overflow to infinity; fold
      // what was reached into m and go on from a fresh power.
      if (q > DBL_MAX / 10) {
        m = m * q;
        q = 1;
      }
      q = q * 10;
      x = m * q;
    } while (x < 1);
  }
  // The last product or quotient can round up to exactly 10, which would make
  // a leading "digit" of ten.
  if (x >= 10) {
    x = x / 10;
    ++e;
  }

  // Sixteen digits.
  int digit[16];
  for (int i = 0; i < 16; ++i) {
    int d = static_cast<int>(x);
    digit[i] = d;
    x = (x - d) * 10;
  }

  // Round to fifteen on the sixteenth digit.
  int n = 15;
  if (digit[15] >= 5) {
    int i = 14;
    while (i >= 0 && digit[i] == 9) {
      digit[i] = 0;
      --i;
    }
    if (i < 0) {
      digit[0] = 1;
      n = 1;
      ++e;
    } else {
      ++digit[i];
    }
  }
  while (n > 1 && digit[n - 1] == 0) --n;

  // Lay out.
  if (e >= -6 && e <= -1) {
    out[len++] = '0';
    out[len++] = '.';
    for (int i = 0; i < -e - 1; ++i) out[len++] = '0';
    for (int i = 0; i < n; ++i) out[len++] = static_cast<char>('0' + digit[i]);
  } else if (e >= 0 && e <= 15) {
    if (n > e + 1) {
      for (int i = 0; i <= e; ++i) out[len++] = static_cast<char>('0' + digit[i]);
      out[len++] = '.';
      for (int i = e + 1; i < n; ++i) out[len++] = static_cast<char>('0' + digit[i]);
    } else {
      for (int i = 0; i < n; ++i) out[len++] = static_cast<char>('0' + digit[i]);
      for (int i = 0; i < e + 1 - n; ++i) out[len++] = '0';
    }
  } else {
    out[len++] = static_cast<char>('0' + digit[0]);
    out[len++] = '.';
    for (int i = 1; i < n; ++i) out[len++] = static_cast<char>('0' + digit[i]);
    out[len++] = 'e';
    out[len++] = e > 15 ? '+' : '-';
    int a = e < 0 ? -e : e;
    if (a >= 100) out[len++] = static_cast<char>('0' + a / 100);
    out[len++] = static_cast<char>('0' + a / 10 % 10);
    out[len++] = static_cast<char>('0' + a % 10);
  }
  out[len] = '\0';
  return len;
}

// The decimal text of v into out (at least 12 bytes); returns its length.
int FormatInt(int v, char* out) {
  char rev[12];
  int n = 0;
  // Work on the magnitude as unsigned, so the most negative int has its text.
  unsigned int u = v < 0 ? 0u - static_cast<unsigned int>(v) : static_cast<unsigned int>(v);
  do {
    rev[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  int len = 0;
  if (v < 0) out[len++] = '-';
  while (n > 0) out[len++] = rev[--n];
  out[len] = '\0';
  return len;
}

}  // namespace

char* Str::IntToChars(int v) {
  char text[12];
  int len = FormatInt(v, text);
  char* result = new char[static_cast<std::size_t>(len) + 1];
  std::memcpy(result, text, static_cast<std::size_t>(len) + 1);
  return result;
}

char* Str::DoubleToChars(double v) {
  char* result = new char[kDoubleTextSize];
  FormatDouble(v, result);
  return result;
}

// The members format into a local array: the result is the same text as the
// two conversions give, without their temporary allocation.

void Str::Set(int v) {
  char text[12];
  SetRaw(text, FormatInt(v, text));
}

void Str::Set(double v) {
  char text[kDoubleTextSize];
  SetRaw(text, FormatDouble(v, text));
}

void Str::Append(int v) {
  char text[12];
  AppendRaw(text, FormatInt(v, text));
}

void Str::Append(double v) {
  char text[kDoubleTextSize];
  AppendRaw(text, FormatDouble(v, text));
}

Str& Str::operator=(int v) {
  char text[12];
  AssignExact(text, FormatInt(v, text));
  return *this;
}

}  // namespace Varisift
