// Varisift::Vector: growable array with a cursor and virtual editing operations.
//
// Used as Vector<long>: the coverage profile of a contig (appended value by
// value, read back with GetNext while cursor < size) and the peak positions of
// a chromatogram (filled with Assign).  Users read `size` and `cursor`
// directly and may set `cursor`.
//
// An index or count outside its bounds raises RaError before anything changes:
// the C string "ERROR: Vector array parameter is out of range" is thrown.  A
// failed allocation propagates as std::bad_alloc, also before anything changes.
//
// Growth (Append, Insert): when the needed size exceeds the capacity, the
// storage becomes twice the needed size.  Copy and Assign(values, n) grow only
// to exactly what they need; assignment takes the other vector's capacity.
// Clear, Truncate, Delete and Remove keep the storage.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace Varisift {

template <class T>
class Vector {
 public:
  T* data;        // capacity elements, size of them in use
  long size;      // 0 <= size <= capacity
  long capacity;  // at least 1
  long cursor;    // 0 <= cursor <= size

  Vector() : data(new T[1]()), size(0), capacity(1), cursor(0) {}
  Vector(const Vector& other)
      : data(new T[other.capacity]()), size(other.size), capacity(other.capacity), cursor(0) {
    std::copy(other.data, other.data + other.size, data);
  }

  // Sorts the elements lo to hi ascending; a range of fewer than two elements
  // is left alone, a range reaching outside the elements raises RaError.
  virtual void Sort(long lo, long hi) {
    if (hi <= lo) return;
    if (lo < 0 || hi >= size) RaError();
    // Introsort: O(n log n) with bounded recursion also on sorted, reversed
    // and constant input.
    std::sort(data + lo, data + hi + 1);
  }

  virtual ~Vector() { delete[] data; }

  virtual void Clear() {
    size = 0;
    cursor = 0;
  }

  virtual T GetCurrent() const {
    if (cursor < 0 || cursor >= size) RaError();
    return data[cursor];
  }

  virtual T Get(long i) {
    CheckIndex(i);
    cursor = i;
    return data[i];
  }

  virtual T GetNext() {
    if (cursor < 0 || cursor >= size) RaError();
    return data[cursor++];
  }

  // The element at the cursor, then the cursor steps back; raises at cursor 0
  // and when the cursor stands past the last element (no element there).
  virtual T GetPrev() {
    if (cursor <= 0 || cursor >= size) RaError();
    return data[cursor--];
  }

  virtual void Set(const T& value, long i) {
    CheckIndex(i);
    data[i] = value;
    cursor = i;
  }

  virtual T operator[](long i) { return Get(i); }

  // Becomes a copy of other (storage of other's capacity); returns a copy.
  virtual Vector operator=(const Vector& other) {
    if (this != &other) {
      if (capacity != other.capacity) Replace(other.capacity);
      std::copy(other.data, other.data + other.size, data);
      size = other.size;
    }
    cursor = size;
    return *this;
  }

  virtual void Copy(const Vector& other) {
    if (this != &other) {
      if (capacity < other.size) Replace(other.size);
      std::copy(other.data, other.data + other.size, data);
      size = other.size;
    }
    cursor = size;
  }

  virtual void Assign(const T* values, long n) {
    if (n < 0) RaError();
    if (capacity < n) {
      T* fresh = new T[n]();
      std::copy(values, values + n, fresh);
      delete[] data;
      data = fresh;
      capacity = n;
    } else {
      MoveRange(values, n, data);
    }
    size = n;
    cursor = 0;
  }

  virtual void Assign(const T& value) {
    data[0] = value;
    size = 1;
    cursor = 0;
  }

  // A new array (release with delete[]) holding a copy of the elements.
  virtual T* ToArray() const {
    T* copy = new T[size > 0 ? size : 1]();
    std::copy(data, data + size, copy);
    return copy;
  }

  virtual void CopyTo(T* dst, long n) const {
    if (n < 0) RaError();
    std::copy(data, data + std::min(size, n), dst);
  }

  virtual void Append(const Vector& other) { InsertRaw(other.data, other.size, size); }

  virtual void Append(const T* values, long n) {
    if (n < 0) RaError();
    InsertRaw(values, n, size);
  }

  virtual void Append(const T& value) {
    T copy = value;
    InsertRaw(&copy, 1, size);
  }

  virtual void Overwrite(const Vector& other, long i) { Overwrite(other.data, other.size, i); }

  virtual void Overwrite(const T* values, long n, long i) {
    if (i < 0 || n < 0 || i + n >= size) RaError();
    MoveRange(values, n, data + i);
  }

  virtual void SetAt(const T& value, long i) {
    CheckIndex(i);
    data[i] = value;
  }

  virtual void Insert(const Vector& other, long i) {
    if (i < 0 || i > size) RaError();
    InsertRaw(other.data, other.size, i);
  }

  virtual void Insert(const T* values, long n, long i) {
    if (i < 0 || i > size || n < 0) RaError();
    InsertRaw(values, n, i);
  }

  virtual void Insert(const T& value, long i) {
    if (i < 0 || i > size) RaError();
    T copy = value;
    InsertRaw(&copy, 1, i);
  }

  virtual void Delete(long i) { Remove(i, 1); }

  virtual void Remove(long i) { Remove(i, 1); }

  virtual void Remove(long i, long count) {
    if (i < 0 || i >= size || count < 0 || count > size - i) RaError();
    std::copy(data + i + count, data + size, data + i);
    size -= count;
    cursor = 0;
  }

  virtual void Truncate(long n) {
    if (n < 0 || n >= size) RaError();
    size = n;
    cursor = 0;
  }

  virtual bool Contains(const T& value) const {
    return std::find(data, data + size, value) != data + size;
  }

  virtual void Sort() { Sort(0, size - 1); }

  [[noreturn]] static void RaError() { throw "ERROR: Vector array parameter is out of range"; }

 private:
  void CheckIndex(long i) const {
    if (i < 0 || i >= size) RaError();
  }

  // Copies n elements from src to dst; the two ranges may overlap.
  static void MoveRange(const T* src, long n, T* dst) {
    if (std::less<const T*>()(dst, src))
      std::copy(src, src + n, dst);
    else if (std::less<const T*>()(src, dst))
      std::copy_backward(src, src + n, dst + n);
  }

  // New storage of exactly n elements (at least 1); the elements are not kept.
  void Replace(long n) {
    if (n < 1) n = 1;
    T* fresh = new T[n]();
    delete[] data;
    data = fresh;
    capacity = n;
  }

  // Inserts n values before element at (bounds already checked).  The values
  // may lie inside this vector's own storage (appending a vector to itself).
  void InsertRaw(const T* values, long n, long at) {
    if (n == 0) return;
    long needed = size + n;
    if (needed > capacity) {
      long grown = 2 * needed;
      T* fresh = new T[grown]();
      std::copy(data, data + at, fresh);
      std::copy(values, values + n, fresh + at);
      std::copy(data + at, data + size, fresh + at + n);
      delete[] data;
      data = fresh;
      capacity = grown;
    } else if (values >= data && values < data + capacity) {
      std::vector<T> copy(values, values + n);
      std::copy_backward(data + at, data + size, data + needed);
      std::copy(copy.begin(), copy.end(), data + at);
    } else {
      std::copy_backward(data + at, data + size, data + needed);
      std::copy(values, values + n, data + at);
    }
    size = needed;
  }
};

}  // namespace Varisift
