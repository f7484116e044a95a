// Varisift::FileWriter: one output file at a time through a buffer of its own.
//
// Text (strings, lines, words, numbers, fixed-width fields), raw bytes,
// big-endian integers and host-order floating-point values are stored in the
// buffer and reach the file only in writes of exactly `bufferSize` bytes, when
// the buffer is full, and in one last shorter write at Close.  The destructor
// writes nothing: users call Close first.
//
// The writer prints nothing.  A failed open, write or close stays visible in
// the stream's state until the next successful open: a caller that replaces a
// file checks Failed() after Close before it puts the new copy in place.
#pragma once

#include <cstdint>
#include <memory>

#include "lib/descriptor_stream.h"
#include "lib/str.h"

namespace Varisift {

class FileWriter {
 public:
  DescriptorStream stream;         // the open file
  std::unique_ptr<char[]> buffer;  // the output buffer; none when bufferSize is 0
  char* cursor;                    // where the next byte goes; buffer..cursor is unwritten
  char* end;                       // buffer + bufferSize
  std::int32_t bufferSize;

  FileWriter();                // 1024-byte buffer, no file open
  explicit FileWriter(int n);  // n-byte buffer (none for n <= 0)
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Drops the buffer with any unwritten bytes and allocates one of n bytes.
  // Only while no file is open.
  void SetBufferSize(int n);

  // Cuts trailing whitespace from the output still in the buffer, keeping the
  // line end that follows the last byte of text.
  void TrimTrailingSpace();

  // True when an open, a write or a close has failed since the last
  // successful open: the file does not hold all that was written to it.
  bool Failed() const { return stream.fail(); }

  virtual ~FileWriter();

  // Opens the file for writing, created or emptied; false when it cannot be
  // opened or a file is still open (that file and its buffered bytes are left
  // as they were).
  virtual bool Open(const Str& path);
  virtual bool Open(const char* path);
  // Writes to the open descriptor `fd`, which Close closes (a temporary
  // file is written through the descriptor that created it); false as Open
  // (the descriptor is then closed).
  bool Attach(int fd);
  // Opens the file for appending, created when missing.
  virtual bool OpenAppend(const Str& path);
  virtual bool OpenAppend(const char* path);
  // Writes the bytes still in the buffer and closes the file.
  virtual void Close();
  // True when a status query of the path succeeds.
  virtual bool Exists(const Str& path);
  virtual bool Exists(const char* path);

  // Text: a Str by its length, a C string up to its NUL, a char, the decimal
  // text of an int, the number text of a double.
  virtual void Write(const Str& x);
  virtual void Write(const char* x);
  virtual void Write(char x);
  virtual void Write(int x);
  virtual void Write(double x);
  virtual void NewLine();
  virtual void WriteLine(const Str& x);  // the text and a line end
  virtual void WriteLine(const char* x);
  virtual void WriteLine(char x);
  virtual void WriteLine(int x);
  virtual void WriteLine(double x);
  virtual void WriteWord(const Str& x);  // the text and one blank
  virtual void WriteWord(const char* x);
  virtual void WriteWord(char x);
  virtual void WriteWord(int x);
  virtual void WriteWord(double x);
  virtual void Write(const Str& x, char suffix);  // the text and the suffix
  virtual void Write(const char* x, char suffix);
  virtual void Write(char x, char suffix);
  virtual void Write(int x, char suffix);
  virtual void Write(double x, char suffix);

  // Raw bytes.
  virtual void WriteByte(char b);
  virtual void WriteBytes(const char* p, int n);
  virtual void WriteByte(unsigned char b);
  virtual void WriteBytes(const unsigned char* p, int n);

  // Big-endian integers, most significant byte first.
  virtual void WriteBE(std::int16_t v);
  virtual void WriteBE(const std::int16_t* values, int n);
  virtual void WriteBE(std::uint16_t v);
  virtual void WriteBE(const std::uint16_t* values, int n);
  virtual void WriteBE(std::int32_t v);
  virtual void WriteBE(const std::int32_t* values, int n);
  virtual void WriteBE(std::uint32_t v);
  virtual void WriteBE(const std::uint32_t* values, int n);

  // Floating-point values in the host's byte order.
  virtual void WriteRaw(float v);
  virtual void WriteRaw(const float* values, int n);
  virtual void WriteRaw(double v);
  virtual void WriteRaw(const double* values, int n);

  // The text and one zero byte.
  virtual void WriteCString(const Str& s);
  virtual void WriteCString(const char* s);

  // Exactly width bytes, left-aligned: cut, or filled with blanks on the right.
  virtual void WriteField(const Str& text, int width);
  virtual void WriteField(const char* text, int width);
  // At least width bytes, blanks before (right) or after (left); never cut.
  virtual void WriteField(const Str& x, int width, bool right);
  virtual void WriteField(const char* x, int width, bool right);
  virtual void WriteField(char x, int width, bool right);
  virtual void WriteField(int x, int width, bool right);
  virtual void WriteField(double x, int width, bool right);

  virtual FileWriter& operator<<(const Str& x);
  virtual FileWriter& operator<<(const char* x);
  virtual FileWriter& operator<<(char x);
  virtual FileWriter& operator<<(int x);
  virtual FileWriter& operator<<(double x);

 private:
  void Flush();                                  // the buffered bytes to the stream
  void Store(const char* p, long long n);        // text: never leaves the buffer full
  void StoreValue(const char* p, long long n);   // values: room made only when needed
  void Blanks(long long n);                      // n blanks, as text
  bool OpenMode(const char* path, int flags);
  void Cut(const char* text, long long length, int width);      // exactly width bytes
  void Aligned(const char* text, long long length, int width, bool right);  // at least width
};

}  // namespace Varisift
