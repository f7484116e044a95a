// Varisift::FileReader: one input file at a time through a block buffer.
//
// Serves line-oriented text (PHD, POLY, ACE and FASTA files), with a counter of
// the line ends consumed that callers quote in their messages, and big-endian
// numbers and raw bytes read in sequence or at absolute file offsets (SCF and
// ABIF chromatograms).  The file is read one block of `bufferSize` bytes at a
// time and scanned in place; no request goes to the stream per byte.
//
// The reader prints nothing: its results are booleans and counts.  Short reads
// are no errors; the end of the data shows in the counts and results.  Callers
// that trust offsets or counts found inside a binary file check them against
// Size() before they read.
//
// The file is closed through `stream` (the reader has no close operation);
// Open fails while a file is still open.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "lib/file_status.h"
#include "lib/str.h"

namespace Varisift {

class FileReader {
 public:
  std::ifstream stream;           // the open file; users close it and test its state
  std::unique_ptr<char[]> buffer; // the block buffer; none when bufferSize is 0
  char* cursor;                   // next unread byte
  char* end;                      // one past the last valid byte of the block held
  std::int32_t bufferSize;        // block size in bytes
  std::int32_t blockIndex;        // the block held starts at blockIndex * bufferSize
  std::int32_t lineCount;         // line ends consumed by the line reads since Open
  bool endOfInput;                // the last block read came back short
  bool altered;                   // ReadNonBlankText wrote into the block held
  std::string* capture;           // when set, every block read is appended to it
  FileStatus opened;              // the file as it was when opened (unknown when not)

  FileReader();  // 1024-byte blocks, no file open
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Replaces the buffer by one of n bytes (none for n <= 0).  Only while no
  // file is open.
  void SetBufferSize(int n);

  // Opens the file for reading and reads its first block; false when it cannot
  // be opened, names a directory, or a file is still open.
  bool Open(const Str& path);

  // True when a status query of the path succeeds.
  static bool Exists(const Str& path);

  // Size in bytes of the open file as it was when opened; -1 when no file was
  // opened or its size is unknown (not a regular file).
  long long Size() const { return fileSize; }

  // The next line without its line end (byte 10; a carriage return before it
  // stays); the last line may lack its line end.  False when no byte is left.
  bool ReadLine(Str& line);

  // The next line that holds a byte other than whitespace, delivered whole.
  // False when the input ends before such a line is ended by a line end.
  bool ReadNonBlankLine(Str& line);

  // ReadNonBlankLine for a reader that scans the line where it stands: the
  // line comes as text ended by a NUL in place of its line end.  A line that
  // lies wholly in the block held is not copied: its line end byte in the
  // buffer is overwritten (a Seek reads the block again); any other line is
  // delivered in `line`.  The text is valid until the next read.
  bool ReadNonBlankText(Str& line, const char*& text);

  // Moves past n line ends (all of them for n < 0).
  void SkipLines(int n);

  // Copies up to n bytes; returns the number copied.
  int Read(char* dst, int n);
  int Read(unsigned char* dst, int n);

  // Big-endian integers.  The array forms return the number of values stored;
  // a value cut short by the end of the input is not stored.
  int ReadBE(std::int16_t* values, int n);
  int ReadBE(std::uint16_t* values, int n);
  bool ReadBE(std::int16_t& value);
  bool ReadBE(std::uint16_t& value);
  bool ReadBE(std::int32_t& value);
  bool ReadBE(std::uint32_t& value);
  int ReadBE(std::int32_t* values, int n);
  int ReadBE(std::uint32_t* values, int n);

  // Up to n bytes into s (zero bytes included; s.length tells how many).
  // False, s unchanged, when no byte is left.
  bool ReadString(Str& s, int n);

  // Places the cursor at a file offset; false for a negative offset or when
  // the stream cannot be positioned.  An offset at or past the end succeeds,
  // and the next read then finds no byte left.
  bool Seek(std::int32_t offset);

  // Seek, then one big-endian value.
  bool ReadBEAt(std::int32_t offset, std::int16_t& value);
  bool ReadBEAt(std::int32_t offset, std::uint16_t& value);
  bool ReadBEAt(std::int32_t offset, std::int32_t& value);
  bool ReadBEAt(std::int32_t offset, std::uint32_t& value);

  // Up to n bytes from a file offset into s, wherever the cursor stood; a
  // negative offset gives true with s empty.  False when the stream cannot be
  // positioned.
  bool ReadStringAt(std::int32_t offset, Str& s, int n);

 private:
  long long fileSize;  // see Size()

  void ReadBlock();          // the next block into the buffer
  bool Exhausted();          // no byte left, after a block read if needed
  bool TakeBE(unsigned char* bytes, int k);  // k bytes of one value
  bool Value(std::uint16_t& value);  // one big-endian value
  bool Value(std::uint32_t& value);
  template <class Unsigned>
  int Values(Unsigned* values, int n);  // up to n values; the number stored
  int Line(Str& line);       // 0 nothing left, 1 a line with its end, 2 a last line without
  bool SeekBlock(std::int32_t offset);  // Seek after the sign test
  void AppendInput(Str& s, int n);      // ReadString steps 2 and 3
};

}  // namespace Varisift
