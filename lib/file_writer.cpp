/*
 * Gathers text, fields and binary values in one block buffer and hands them to the stream in large
 * writes. Every write ends in StoreValue, which copies bytes at `cursor` and calls Flush when
 * `cursor` has reached `end`; Store adds a flush as soon as the buffer is full. With no buffer the
 * bytes go straight to the stream. A file must be given by Open, OpenAppend or Attach first, and
 * Close must end the work, because the destructor does not write bytes still held. Write errors
 * are not returned by the write calls; they show in the state of `stream`.
 */
#include "lib/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Varisift {

namespace {

const int kDefaultBuffer = 1024;


// Follows symbolic links, so a link whose target is gone counts as absent; a directory counts as
// present.
bool PathExists(const char* path) {
  struct stat info;
  return path != nullptr && ::stat(path, &info) == 0;
}

// The text forms of the written values.
struct Text {
  // Not owned: it points into the caller's string or a NumberText, which must outlive it.
  const char* data;
  long long length;
};

// A null pointer becomes empty text, so the const char* writes accept null and store nothing for
// it.
Text Of(const char* s) {
  return s != nullptr ? Text{s, static_cast<long long>(std::strlen(s))} : Text{"", 0};
}

// Number text, as the string class makes it, in an owned array.
struct NumberText {
  std::unique_ptr<char[]> chars;
  explicit NumberText(int v) : chars(Str::IntToChars(v)) {}
  explicit NumberText(double v) : chars(Str::DoubleToChars(v)) {}
  Text text() const { return Of(chars.get()); }
};

}  // namespace

FileWriter::FileWriter() : FileWriter(kDefaultBuffer) {}

// For n <= 0 there is no buffer, and `cursor` and `end` are both null. The stream's own buffering
// is switched off here, before a file is opened, because libstdc++ ignores that request on an open
// file.
FileWriter::FileWriter(int n)
    : buffer(n > 0 ? new char[n] : nullptr),
      cursor(buffer.get()),
      end(buffer.get() + (n > 0 ? n : 0)),
      bufferSize(n > 0 ? n : 0) {
  // The writer does its own buffering: every full buffer is one write request.
  stream.rdbuf()->pubsetbuf(nullptr, 0);
}

FileWriter::~FileWriter() = default;

void FileWriter::SetBufferSize(int n) {
  if (n < 0) n = 0;
  // Allocated before any member changes, so a failed allocation leaves the writer as it was. The
  // new buffer starts empty; bytes held in the old one are not carried over.
  std::unique_ptr<char[]> fresh(n > 0 ? new char[n] : nullptr);
  buffer = std::move(fresh);
  bufferSize = n;
  cursor = buffer.get();
  end = buffer.get() + n;
}

// ---- storing and writing out ----

void FileWriter::Flush() {
  if (cursor > buffer.get()) stream.write(buffer.get(), cursor - buffer.get());
  // Reset even when the write failed: StoreValue needs free room after a flush, or its loop would
  // copy zero bytes forever.
  cursor = buffer.get();
}

void FileWriter::StoreValue(const char* p, long long n) {
  if (n <= 0) return;
  if (!buffer) {  // no buffer: straight to the stream
    stream.write(p, n);
    return;
  }
  // Data larger than the buffer passes through it in pieces. With a buffer of 4 holding 3 bytes,
  // storing 6 copies 1, flushes, copies 4, flushes and copies 1, which stays. A copy that ends
  // exactly at `end` leaves the buffer full until the next store.
  while (n > 0) {
    if (cursor == end) Flush();
    long long take = std::min<long long>(end - cursor, n);
    std::memcpy(cursor, p, static_cast<std::size_t>(take));
    cursor += take;
    p += take;
    n -= take;
  }
}

void FileWriter::Store(const char* p, long long n) {
  if (n <= 0) return;
  StoreValue(p, n);
  if (cursor == end) Flush();
}

void FileWriter::Blanks(long long n) {
  static const char kBlanks[] = "                                                                ";
  const long long chunk = sizeof(kBlanks) - 1;
  // The last piece may be shorter than `chunk`; n then drops below zero, which ends the loop. A
  // zero or negative n writes nothing.
  for (; n > 0; n -= chunk) Store(kBlanks, std::min(n, chunk));
}

// Drops whitespace at the end of the held bytes, but only after the first line end that follows
// the last text: "ab", two blanks and three line ends become "ab", two blanks and one line end.
// Without a line end in that stretch nothing is removed. Bytes already flushed are out of reach.
void FileWriter::TrimTrailingSpace() {
  char* first = buffer.get();
  if (first == nullptr || cursor == first) return;
  char* last = cursor - 1;
  while (last > first && IsSpace(*last)) --last;
  char* lineEnd = static_cast<char*>(
      std::memchr(last + 1, '\n', static_cast<std::size_t>(cursor - (last + 1))));
  if (lineEnd != nullptr) cursor = lineEnd + 1;
}

// ---- files ----

bool FileWriter::OpenMode(const char* path, int flags) {
  if (stream.is_open()) return false;  // the open file keeps its bytes
  // Bytes left from an earlier file must not reach the new one.
  cursor = buffer.get();
  if (path == nullptr) {
    stream.setstate(std::ios::failbit);
    return false;
  }
  // An error state left by the previous file would otherwise make every write to this one fail.
  stream.clear();
  return stream.Open(path, flags | O_WRONLY | O_CREAT);
}

bool FileWriter::Open(const Str& path) { return OpenMode(path.data, O_TRUNC); }
bool FileWriter::Open(const char* path) { return OpenMode(path, O_TRUNC); }
bool FileWriter::OpenAppend(const Str& path) { return OpenMode(path.data, O_APPEND); }
bool FileWriter::OpenAppend(const char* path) { return OpenMode(path, O_APPEND); }

// Takes over the descriptor even on refusal: when a file is already open, `fd` is closed here, so
// the caller must not use or close it afterwards.
bool FileWriter::Attach(int fd) {
  if (stream.is_open()) {
    if (fd >= 0) close(fd);
    return false;
  }
  cursor = buffer.get();
  stream.clear();
  return stream.Attach(fd);
}

void FileWriter::Close() {
  // Must come before the close, since held bytes can no longer be written after it.
  Flush();
  stream.close();  // a failing close sets the fail state, which stays
}

bool FileWriter::Exists(const Str& path) { return PathExists(path.data); }
bool FileWriter::Exists(const char* path) { return PathExists(path); }

// ---- text ----

void FileWriter::Write(const Str& x) { Store(x.data, x.length); }
void FileWriter::Write(const char* x) {
  Text t = Of(x);
  Store(t.data, t.length);
}
// A single byte skips the eager flush of Store, so one that fills the buffer stays there until the
// next store or Flush.
void FileWriter::Write(char x) { StoreValue(&x, 1); }
void FileWriter::Write(int x) {
  // Owns the digits until the function returns; Store has copied or written them by then.
  NumberText n(x);
  Store(n.chars.get(), n.text().length);
}
void FileWriter::Write(double x) {
  NumberText n(x);
  Store(n.chars.get(), n.text().length);
}

void FileWriter::NewLine() { Store("\n", 1); }

void FileWriter::Write(const Str& x, char suffix) {
  Write(x);
  Store(&suffix, 1);
}
void FileWriter::Write(const char* x, char suffix) {
  Write(x);
  Store(&suffix, 1);
}
void FileWriter::Write(char x, char suffix) {
  Store(&x, 1);
  Store(&suffix, 1);
}
void FileWriter::Write(int x, char suffix) {
  Write(x);
  Store(&suffix, 1);
}
void FileWriter::Write(double x, char suffix) {
  Write(x);
  Store(&suffix, 1);
}

void FileWriter::WriteLine(const Str& x) { Write(x, '\n'); }
void FileWriter::WriteLine(const char* x) { Write(x, '\n'); }
void FileWriter::WriteLine(char x) { Write(x, '\n'); }
void FileWriter::WriteLine(int x) { Write(x, '\n'); }
void FileWriter::WriteLine(double x) { Write(x, '\n'); }

void FileWriter::WriteWord(const Str& x) { Write(x, ' '); }
void FileWriter::WriteWord(const char* x) { Write(x, ' '); }
void FileWriter::WriteWord(char x) { Write(x, ' '); }
void FileWriter::WriteWord(int x) { Write(x, ' '); }
void FileWriter::WriteWord(double x) { Write(x, ' '); }

FileWriter& FileWriter::operator<<(const Str& x) {
  Write(x);
  return *this;
}
FileWriter& FileWriter::operator<<(const char* x) {
  Write(x);
  return *this;
}
FileWriter& FileWriter::operator<<(char x) {
  Write(x);
  return *this;
}
FileWriter& FileWriter::operator<<(int x) {
  Write(x);
  return *this;
}
FileWriter& FileWriter::operator<<(double x) {
  Write(x);
  return *this;
}

// ---- raw bytes and binary values ----

void FileWriter::WriteByte(char b) { StoreValue(&b, 1); }
void FileWriter::WriteByte(unsigned char b) { WriteByte(static_cast<char>(b)); }
void FileWriter::WriteBytes(const char* p, int n) {
  if (p != nullptr) Store(p, n);
}
void FileWriter::WriteBytes(const unsigned char* p, int n) {
  WriteBytes(reinterpret_cast<const char*>(p), n);
}

namespace {

// Big-endian bytes of the unsigned patterns.
void Encode(std::uint16_t v, char* out) {
  out[0] = static_cast<char>(v >> 8);
  out[1] = static_cast<char>(v & 0xff);
}
void Encode(std::uint32_t v, char* out) {
  out[0] = static_cast<char>(v >> 24);
  out[1] = static_cast<char>((v >> 16) & 0xff);
  out[2] = static_cast<char>((v >> 8) & 0xff);
  out[3] = static_cast<char>(v & 0xff);
}

// Encodes n values a chunk at a time and hands each chunk to store.
template <class Unsigned, class Store>
void EncodeChunks(const Unsigned* values, int n, Store store) {
  // Holds 256 two-byte or 128 four-byte values. For 300 two-byte values, `store` gets 512 bytes
  // and then 88.
  char chunk[512];
  const int per = static_cast<int>(sizeof(chunk) / sizeof(Unsigned));
  for (int done = 0; done < n;) {
    int k = std::min(per, n - done);
    for (int i = 0; i < k; ++i) Encode(values[done + i], chunk + i * sizeof(Unsigned));
    store(chunk, static_cast<long long>(k) * static_cast<long long>(sizeof(Unsigned)));
    done += k;
  }
}

}  // namespace

void FileWriter::WriteBE(std::uint16_t v) {
  char b[2];
  Encode(v, b);
  StoreValue(b, 2);
}
// The conversion to unsigned keeps the two's complement pattern: -2 becomes 0xFFFE and is written
// as FF FE.
void FileWriter::WriteBE(std::int16_t v) { WriteBE(static_cast<std::uint16_t>(v)); }
void FileWriter::WriteBE(std::uint32_t v) {
  char b[4];
  Encode(v, b);
  StoreValue(b, 4);
}
void FileWriter::WriteBE(std::int32_t v) { WriteBE(static_cast<std::uint32_t>(v)); }

void FileWriter::WriteBE(const std::uint16_t* values, int n) {
  if (values == nullptr) return;
  EncodeChunks(values, n, [this](const char* p, long long k) { StoreValue(p, k); });
}
void FileWriter::WriteBE(const std::int16_t* values, int n) {
  // Reading signed values through their unsigned counterpart is allowed by the aliasing rules, so
  // no copy of the array is needed.
  WriteBE(reinterpret_cast<const std::uint16_t*>(values), n);
}
void FileWriter::WriteBE(const std::uint32_t* values, int n) {
  if (values == nullptr) return;
  EncodeChunks(values, n, [this](const char* p, long long k) { StoreValue(p, k); });
}
void FileWriter::WriteBE(const std::int32_t* values, int n) {
  WriteBE(reinterpret_cast<const std::uint32_t*>(values), n);
}

// Written in the machine's own byte order, unlike WriteBE.
void FileWriter::WriteRaw(float v) { StoreValue(reinterpret_cast<const char*>(&v), sizeof v); }
void FileWriter::WriteRaw(double v) { StoreValue(reinterpret_cast<const char*>(&v), sizeof v); }
void FileWriter::WriteRaw(const float* values, int n) {
  if (values != nullptr && n > 0)
    StoreValue(reinterpret_cast<const char*>(values), static_cast<long long>(n) * sizeof(float));
}
void FileWriter::WriteRaw(const double* values, int n) {
  if (values != nullptr && n > 0)
    StoreValue(reinterpret_cast<const char*>(values), static_cast<long long>(n) * sizeof(double));
}

// The zero byte is written as the suffix, so a null or empty string still yields one byte.
void FileWriter::WriteCString(const Str& s) { Write(s, '\0'); }
void FileWriter::WriteCString(const char* s) { Write(s, '\0'); }

// ---- fields ----

void FileWriter::Cut(const char* text, long long length, int width) {
  if (width < 0) width = 0;
  long long shown = std::min<long long>(length, width);
  Store(text, shown);
  Blanks(width - shown);
}

void FileWriter::WriteField(const Str& text, int width) { Cut(text.data, text.length, width); }
void FileWriter::WriteField(const char* text, int width) {
  Text t = Of(text);
  Cut(t.data, t.length, width);
}

// Pads but never cuts: "123" at width 5 gets two blanks, before it when `right` is set and after
// it otherwise, while at width 2 it is written whole.
void FileWriter::Aligned(const char* text, long long length, int width, bool right) {
  long long pad = width > length ? width - length : 0;
  if (right) Blanks(pad);
  Store(text, length);
  if (!right) Blanks(pad);
}

void FileWriter::WriteField(const Str& x, int width, bool right) {
  Aligned(x.data, x.length, width, right);
}
void FileWriter::WriteField(const char* x, int width, bool right) {
  Text t = Of(x);
  Aligned(t.data, t.length, width, right);
}
void FileWriter::WriteField(char x, int width, bool right) {
  Aligned(&x, 1, width < 1 ? 1 : width, right);
}
void FileWriter::WriteField(int x, int width, bool right) {
  NumberText n(x);
  Aligned(n.chars.get(), n.text().length, width, right);
}
void FileWriter::WriteField(double x, int width, bool right) {
  NumberText n(x);
  Aligned(n.chars.get(), n.text().length, width, right);
}

}  // namespace Varisift
