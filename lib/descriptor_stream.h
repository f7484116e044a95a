// Varisift::DescriptorStream: an output stream on a file descriptor.
//
// The programs write a rewritten file through the descriptor that created
// its temporary file exclusively, never through a second open by name (which
// would follow whatever stands under that name by then, and which a
// restrictive umask can refuse); a report written to the program's own
// standard output or error goes through that descriptor too.  The stream
// behaves as a std::ofstream does where the programs use one: is_open,
// close, and a failed write, flush or close in its state (badbit or
// failbit).
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>

namespace Varisift {

// The buffer: whole buffers go out in one write(2) each (a short write is
// continued, an interrupted one repeated); setbuf(nullptr, 0) makes every
// write go out at once.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer();
  ~DescriptorBuffer() override;  // writes what is left and closes an owned descriptor
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // Writes to `fd` from now on; the buffer closes it at Close only when it
  // is `owned`.  False when a descriptor is attached already.
  bool Attach(int fd, bool owned);
  bool IsOpen() const { return fd_ >= 0; }
  // Writes what is left and lets the descriptor go (closed when owned);
  // false when any write since Attach, or the close, failed.
  bool Close();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
  std::streambuf* setbuf(char* s, std::streamsize n) override;

 private:
  bool Drain();                          // the buffered bytes to the descriptor
  bool WriteAll(const char* p, std::size_t n);

  std::unique_ptr<char[]> buffer_;  // not filled in: it only ever holds what is written
  std::size_t size_ = 0;
  int fd_ = -1;
  bool owned_ = false;
  bool failed_ = false;
};

class DescriptorStream : public std::ostream {
 public:
  DescriptorStream();
  DescriptorStream(const DescriptorStream&) = delete;
  DescriptorStream& operator=(const DescriptorStream&) = delete;

  // Writes to `fd` (closed by close() when `owned`); a negative fd or a
  // stream already open sets failbit and gives false (an owned fd is then
  // closed at once).
  bool Attach(int fd, bool owned = true);
  // Opens `path` with open(2) `flags` (O_CLOEXEC added; a new file gets
  // 0666 less the umask); failbit and false when it cannot be opened.
  bool Open(const char* path, int flags);
  bool is_open() const { return buffer_.IsOpen(); }
  // Writes what is left and closes; failbit when that fails or nothing was
  // open.
  void close();

 private:
  DescriptorBuffer buffer_;
};

}  // namespace Varisift
