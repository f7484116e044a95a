// OffsetVec: fixed-size array whose indices start at an arbitrary lower bound.
//
// A read keeps its per-base arrays in it, indexed by unpadded position from 1
// (char, long, float and the per-base state and genotype enumerations).  Every
// element starts at zero.  Element i is storage[i - offset]; no operation
// checks an index: the caller keeps it between the bounds it gave.
#pragma once

#include <cstddef>
#include <vector>

template <class T>
class OffsetVec {
 public:
  long offset;             // the lowest valid index
  std::vector<T> storage;  // one element per index from offset up

  // Indices lo to hi, each element zero.  hi = lo - 1 gives no elements.
  explicit OffsetVec(long lo = 0, long hi = 0) : offset(lo), storage(Count(lo, hi)) {}

  OffsetVec(const OffsetVec&) = delete;
  OffsetVec& operator=(const OffsetVec&) = delete;
  OffsetVec(OffsetVec&&) = default;
  OffsetVec& operator=(OffsetVec&&) = default;

  // Releases the old storage, then makes indices lo to hi, each zero; the old
  // values are not kept.  Limits(0, 0) gives the memory of a long read back.
  void Limits(long lo, long hi) {
    std::vector<T>().swap(storage);
    storage.resize(Count(lo, hi));
    offset = lo;
  }

  T& operator[](long i) { return storage[static_cast<std::size_t>(i - offset)]; }
  const T& operator[](long i) const { return storage[static_cast<std::size_t>(i - offset)]; }

  long Lo() const { return offset; }
  long Hi() const { return offset + static_cast<long>(storage.size()) - 1; }

 private:
  // Bounds with hi below lo - 1 give no elements rather than a huge size.
  static std::size_t Count(long lo, long hi) {
    return hi < lo ? 0 : static_cast<std::size_t>(hi - lo) + 1;
  }
};
