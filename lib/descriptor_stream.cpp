/*
 * Collects output in memory and passes it to a file descriptor with write(2), behind the standard
 * stream interface. Characters enter through xsputn or overflow, and Drain and WriteAll carry them
 * to the descriptor. The first failed write sets a flag that blocks further writes until the next
 * Attach, and Close reports it.
 */
#include "lib/descriptor_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Varisift {

namespace {

const std::size_t kBufferSize = 65536;

}  // namespace

DescriptorBuffer::DescriptorBuffer() : buffer_(new char[kBufferSize]), size_(kBufferSize) {
  setp(buffer_.get(), buffer_.get() + size_);
}

DescriptorBuffer::~DescriptorBuffer() { Close(); }

// Bytes put in before this call are dropped by the setp. A buffer made unbuffered by setbuf stays
// so, since size_ is then 0.
bool DescriptorBuffer::Attach(int fd, bool owned) {
  if (fd_ >= 0 || fd < 0) return false;
  fd_ = fd;
  owned_ = owned;
  failed_ = false;
  setp(buffer_.get(), buffer_.get() + size_);
  return true;
}

bool DescriptorBuffer::Close() {
  if (fd_ < 0) return false;
  Drain();
  if (owned_ && close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

bool DescriptorBuffer::WriteAll(const char* p, std::size_t n) {
  if (failed_ || fd_ < 0) return false;
  while (n > 0) {
    const ssize_t written = write(fd_, p, n);
    if (written < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure too, otherwise the loop could spin without progress.
    if (written <= 0) {
      failed_ = true;
      return false;
    }
    p += written;
    n -= static_cast<std::size_t>(written);
  }
  return true;
}

bool DescriptorBuffer::Drain() {
  const std::size_t waiting = static_cast<std::size_t>(pptr() - pbase());
  const bool written = WriteAll(pbase(), waiting);
  // The put area is emptied even when the write failed, so those bytes are not retried.
  setp(pbase(), epptr());
  return written;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  // An eof argument asks only for a flush, so success must be some value other than eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  if (pbase() == epptr()) return WriteAll(&byte, 1) ? c : traits_type::eof();  // unbuffered
  *pptr() = byte;
  pbump(1);
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  if (n <= 0) return 0;
  const std::size_t count = static_cast<std::size_t>(n);
  const std::size_t room = static_cast<std::size_t>(epptr() - pptr());
  if (count <= room) {
    std::memcpy(pptr(), s, count);
    pbump(static_cast<int>(count));
    return n;
  }
  // What does not fit goes out with the buffered bytes, now.
  if (!Drain()) return 0;
  // With 100 bytes waiting, a 65,500-byte put drains the 100 and is then buffered; one of 65,536
  // or more goes straight to the descriptor.
  if (count < static_cast<std::size_t>(epptr() - pbase())) {
    std::memcpy(pptr(), s, count);
    pbump(static_cast<int>(count));
    return n;
  }
  return WriteAll(s, count) ? n : 0;
}

int DescriptorBuffer::sync() { return Drain() ? 0 : -1; }

std::streambuf* DescriptorBuffer::setbuf(char* s, std::streamsize n) {
  if (s == nullptr && n == 0) {
    // The waiting bytes live in the array released next, so they must go out first.
    Drain();
    buffer_.reset();
    size_ = 0;
    setp(nullptr, nullptr);
  }
  return this;
}

// The base is constructed before buffer_, so it starts with no buffer; rdbuf then installs it and
// clears the resulting badbit.
DescriptorStream::DescriptorStream() : std::ostream(nullptr) { rdbuf(&buffer_); }

bool DescriptorStream::Attach(int fd, bool owned) {
  if (!buffer_.Attach(fd, owned)) {
    if (owned && fd >= 0) ::close(fd);  // given to the stream either way
    setstate(std::ios::failbit);
    return false;
  }
  clear();
  return true;
}

bool DescriptorStream::Open(const char* path, int flags) {
  if (is_open()) {
    setstate(std::ios::failbit);
    return false;
  }
  const int fd = open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) {
    setstate(std::ios::failbit);
    return false;
  }
  return Attach(fd, true);
}

void DescriptorStream::close() {
  if (!buffer_.Close()) setstate(std::ios::failbit);
}

}  // namespace Varisift
