#include "lib/file_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace Varisift {

namespace {

const int kDefaultBlock = 1024;

// Appends n bytes (zero bytes included) to s, which stays terminated; when the
// new length reaches the capacity the buffer grows to twice the new length, as
// the string's own appends do.
void AppendBytes(Str& s, const char* p, long long n) {
  if (n <= 0) return;
  long long newLength = static_cast<long long>(s.length) + n;
  if (newLength >= INT_MAX) throw std::bad_alloc();
  // Growth starts when the length equals the capacity, not only beyond it, because the closing NUL
  // needs a byte too.
  if (newLength >= s.capacity)
    s.Reserve(static_cast<int>(std::min<long long>(2 * newLength, INT_MAX) - 1));
  std::memcpy(s.data + s.length, p, static_cast<std::size_t>(n));
  s.length = static_cast<int>(newLength);
  s.data[s.length] = '\0';
}

}  // namespace

FileReader::FileReader()
    : buffer(new char[kDefaultBlock]),
      cursor(buffer.get()),
      end(buffer.get()),
      bufferSize(kDefaultBlock),
      blockIndex(0),
      lineCount(0),
      endOfInput(false),
      altered(false),
      capture(nullptr),
      fileSize(-1) {
  // The reader does its own buffering: every block is one read request.
  stream.rdbuf()->pubsetbuf(nullptr, 0);
}

FileReader::~FileReader() = default;

void FileReader::SetBufferSize(int n) {
  if (n < 0) n = 0;
  std::unique_ptr<char[]> fresh(n > 0 ? new char[n] : nullptr);
  buffer = std::move(fresh);
  bufferSize = n;
  cursor = buffer.get();
  end = buffer.get();
  endOfInput = false;
}

bool FileReader::Open(const Str& path) {
  lineCount = 0;
  if (stream.is_open()) {
    stream.clear();
    return false;
  }
  // The status is taken before the open: a file saved over the name in
  // between is then seen as changed at the commit, never overwritten.
  struct stat info;
  bool known = ::stat(path.data, &info) == 0;
  stream.open(path.data, std::ios::in | std::ios::binary);
  if (!stream.is_open()) {
    stream.clear();
    fileSize = -1;
    opened = FileStatus();
    return false;
  }
  opened = known ? FileStatus::Of(info) : FileStatus();
  if (known && S_ISDIR(info.st_mode)) {  // opens, but holds nothing to read
    stream.close();
    stream.clear();
    fileSize = -1;
    return false;
  }
  fileSize = known && S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : -1;
  ReadBlock();
  blockIndex = 0;
  stream.clear();
  return true;
}

bool FileReader::Exists(const Str& path) {
  struct stat info;
  return ::stat(path.data, &info) == 0;
}

void FileReader::ReadBlock() {
  std::streamsize got = 0;
  if (bufferSize > 0) {
    stream.read(buffer.get(), bufferSize);
    got = stream.gcount();
  }
  ++blockIndex;
  // Blocks are captured in the order they are read, so a block read again after a seek is appended
  // again.
  if (capture != nullptr && got > 0) capture->append(buffer.get(), static_cast<std::size_t>(got));
  // A file whose size is a multiple of the block size ends with a full block: 2048 bytes at 1024
  // per block leave endOfInput false after the second, and a third read of 0 bytes sets it.
  endOfInput = got == 0 || got < bufferSize;
  altered = false;
  cursor = buffer.get();
  end = cursor + got;
  stream.clear();  // a short read's flags must not block later positioning
}

// May replace the buffer's contents, so pointers into the old block are of no use after a call
// that reads.
bool FileReader::Exhausted() {
  if (cursor < end) return false;
  if (endOfInput) return true;
  ReadBlock();
  return cursor >= end;
}

// Joins the pieces of a line that spans blocks. For "ab\ncd" it returns 1 with "ab", 2 with "cd",
// then 0 with line untouched; lineCount ends at 1, as only line ends are counted.
int FileReader::Line(Str& line) {
  if (Exhausted()) return 0;
  line.Clear();
  for (;;) {
    const char* lineEnd =
        static_cast<const char*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
    AppendBytes(line, cursor, (lineEnd != nullptr ? lineEnd : end) - cursor);
    if (lineEnd != nullptr) {
      ++lineCount;
      cursor += lineEnd - cursor + 1;
      return 1;
    }
    cursor = end;
    if (Exhausted()) return 2;
  }
}

bool FileReader::ReadLine(Str& line) { return Line(line) != 0; }

bool FileReader::ReadNonBlankLine(Str& line) {
  for (;;) {
    int got = Line(line);
    if (got == 0) {
      line.Clear();
      return false;
    }
    if (got == 2) return false;  // an unterminated last line is never delivered
    if (line.HasNonSpace()) return true;
  }
}

bool FileReader::ReadNonBlankText(Str& line, const char*& text) {
  while (cursor < end) {
    char* start = cursor;
    char* lineEnd = static_cast<char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
    if (lineEnd == nullptr) break;  // the line runs on into the next block
    cursor = lineEnd + 1;
    ++lineCount;
    const char* p = start;
    while (p < lineEnd && IsSpace(*p)) ++p;
    if (p < lineEnd) {
      *lineEnd = '\0';
      // Makes SeekBlock read this block again, since its line end is now a NUL.
      altered = true;
      text = start;
      return true;
    }
  }
  // When the loop broke off, the cursor still stands at the start of the unfinished line, so the
  // line is read whole here, with its rest from the next block.
  const bool got = ReadNonBlankLine(line);
  text = line.data;
  return got;
}

void FileReader::SkipLines(int n) {
  if (n == 0) return;
  long long left = n < 0 ? -1 : n;  // -1: to the end of the input
  while (left != 0 && !Exhausted()) {
    char* lineEnd =
        static_cast<char*>(std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor)));
    if (lineEnd == nullptr) {
      cursor = end;
      continue;
    }
    cursor = lineEnd + 1;
    ++lineCount;
    // The -1 is never counted down, so in that case only the end of the input stops the loop.
    if (left > 0) --left;
  }
}

int FileReader::Read(char* dst, int n) {
  if (n < 1) return 0;
  int copied = 0;
  while (copied < n && !Exhausted()) {
    int take = static_cast<int>(std::min<long long>(end - cursor, n - copied));
    std::memcpy(dst + copied, cursor, static_cast<std::size_t>(take));
    cursor += take;
    copied += take;
  }
  return copied;
}

int FileReader::Read(unsigned char* dst, int n) { return Read(reinterpret_cast<char*>(dst), n); }

// A 4-byte value at offset 1022 with 1024-byte blocks is put together by Read, two bytes from each
// block.
bool FileReader::TakeBE(unsigned char* bytes, int k) {
  if (cursor < end && end - cursor >= k) {
    std::memcpy(bytes, cursor, static_cast<std::size_t>(k));
    cursor += k;
    return true;
  }
  if (endOfInput) return false;  // the bytes left stay unread
  // The value straddles a block boundary.
  return Read(reinterpret_cast<char*>(bytes), k) == k;
}

bool FileReader::Value(std::uint16_t& value) {
  unsigned char b[2];
  if (!TakeBE(b, 2)) return false;
  value = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
  return true;
}

bool FileReader::Value(std::uint32_t& value) {
  unsigned char b[4];
  if (!TakeBE(b, 4)) return false;
  // The high bytes are widened before the shift, as a byte of 128 or more shifted by 24 would
  // overflow a 32-bit int.
  value = (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
          (static_cast<std::uint32_t>(b[2]) << 8) | b[3];
  return true;
}

template <class Unsigned>
int FileReader::Values(Unsigned* values, int n) {
  int stored = 0;
  while (stored < n && Value(values[stored])) ++stored;
  return stored;
}

// The signed forms store the same bits as the unsigned ones.
int FileReader::ReadBE(std::uint16_t* values, int n) { return Values(values, n); }
int FileReader::ReadBE(std::int16_t* values, int n) {
  return Values(reinterpret_cast<std::uint16_t*>(values), n);
}
int FileReader::ReadBE(std::uint32_t* values, int n) { return Values(values, n); }
int FileReader::ReadBE(std::int32_t* values, int n) {
  return Values(reinterpret_cast<std::uint32_t*>(values), n);
}
bool FileReader::ReadBE(std::uint16_t& value) { return Value(value); }
bool FileReader::ReadBE(std::int16_t& value) { return Value(reinterpret_cast<std::uint16_t&>(value)); }
bool FileReader::ReadBE(std::uint32_t& value) { return Value(value); }
bool FileReader::ReadBE(std::int32_t& value) { return Value(reinterpret_cast<std::uint32_t&>(value)); }

void FileReader::AppendInput(Str& s, int n) {
  if (n < 0) n = 0;
  // Room for n bytes, but never more than the file still holds, so that a
  // count taken from a damaged file cannot demand a huge buffer.
  long long room = n;
  if (fileSize >= 0 && bufferSize > 0) {
    // In block 2 with 1024-byte blocks and the cursor 10 bytes in, the offset is 2058; a 3000-byte
    // file then allows 942 bytes even when n is 5000.
    long long offset = static_cast<long long>(blockIndex) * bufferSize + (cursor - buffer.get());
    room = std::min<long long>(room, std::max<long long>(fileSize - offset, 0));
  }
  if (s.capacity <= room) s.Reserve(static_cast<int>(room));
  // Counts from s.length, so s must be empty on entry; both callers clear it first.
  while (s.length < n && !Exhausted()) {
    long long take = std::min<long long>(end - cursor, n - s.length);
    AppendBytes(s, cursor, take);
    cursor += take;
  }
}

bool FileReader::ReadString(Str& s, int n) {
  if (Exhausted()) return false;
  s.Clear();
  AppendInput(s, n);
  return true;
}

// Offset 2058 with 1024-byte blocks is block 2, byte 10. A block already held is used without a
// read unless it was altered. When positioning fails, the held block and the cursor stay as they
// were.
bool FileReader::SeekBlock(std::int32_t offset) {
  if (bufferSize <= 0) return false;
  std::int32_t block = offset / bufferSize;
  std::int32_t within = offset % bufferSize;
  if (block != blockIndex || altered) {
    stream.seekg(static_cast<std::streamoff>(block) * bufferSize, std::ios::beg);
    if (stream.fail()) {
      stream.clear();
      return false;
    }
    ReadBlock();
    blockIndex = block;
  }
  // May lie beyond end, but only in a short block; endOfInput is then set, so Exhausted reports no
  // byte left instead of reading on.
  cursor = buffer.get() + within;
  return true;
}

bool FileReader::Seek(std::int32_t offset) {
  if (offset < 0) return false;
  return SeekBlock(offset);
}

// A failed seek skips the read, so value keeps its old content.
bool FileReader::ReadBEAt(std::int32_t offset, std::uint16_t& value) {
  return Seek(offset) && Value(value);
}

bool FileReader::ReadBEAt(std::int32_t offset, std::int16_t& value) {
  return Seek(offset) && Value(reinterpret_cast<std::uint16_t&>(value));
}

bool FileReader::ReadBEAt(std::int32_t offset, std::uint32_t& value) {
  return Seek(offset) && Value(value);
}

bool FileReader::ReadBEAt(std::int32_t offset, std::int32_t& value) {
  return Seek(offset) && Value(reinterpret_cast<std::uint32_t&>(value));
}

bool FileReader::ReadStringAt(std::int32_t offset, Str& s, int n) {
  // Unlike the sequential reads, a read at an offset does not depend on
  // where the cursor stood: it works after the input was read to its end.
  s.Clear();
  // Tested here because Seek would answer false for a negative offset.
  if (offset < 0) return true;
  if (!SeekBlock(offset)) return false;
  AppendInput(s, n);
  return true;
}

}  // namespace Varisift
