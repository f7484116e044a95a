/*
 * Exercises Vector<long> and OffsetVec by comparing their elements, sizes and cursor with plain
 * std::vector values. Vector keeps one cursor that reading, writing and copying calls move, so the
 * order of calls matters and the tests set it by hand where a walk begins. An index or count out
 * of range must throw and leave elements and cursor as they were. OffsetVec maps a range of
 * indexes with a free lower bound onto a zero-based storage vector.
 */
#include "lib/vector.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib_test_util.h"

#include "lib/offset_vec.h"

using LongVector = Varisift::Vector<long>;

using libtest::Thrown;

namespace {

const std::string kRaError = "ERROR: Vector array parameter is out of range";

LongVector Make(const std::vector<long>& values) {
  LongVector v;
  v.Assign(values.data(), static_cast<long>(values.size()));
  return v;
}

// Copies just the elements, so comparisons ignore capacity and cursor.
std::vector<long> Elements(const LongVector& v) { return std::vector<long>(v.data, v.data + v.size); }

// An enumeration as element type, to show that new elements start as the value 0, which is kNone.
enum Call_t { kNone, kCalled };

}  // namespace

TEST(Vector, GrowthDoublesTheNeededSize) {
  LongVector v;
  EXPECT_EQ(v.size, 0);
  EXPECT_EQ(v.capacity, 1);
  // A full buffer is replaced by one of twice the needed size: the second element needs 2 and gets
  // 4, the fifth needs 5 and gets 10. The first fits the initial capacity of 1.
  const long expected[] = {1, 4, 4, 4, 10};
  for (long i = 0; i < 5; ++i) {
    v.Append(i);
    EXPECT_EQ(v.capacity, expected[i]) << "after " << i + 1;
  }
  EXPECT_EQ(Elements(v), (std::vector<long>{0, 1, 2, 3, 4}));
  // The source is also the target, so its elements must be read before the old buffer goes and its
  // size taken before it changes.
  v.Append(v);  // a vector may append itself
  EXPECT_EQ(Elements(v), (std::vector<long>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
}

TEST(Vector, CursorReads) {
  LongVector v = Make({10, 20, 30});
  v.cursor = 0;
  std::vector<long> read;
  while (v.cursor < v.size) read.push_back(v.GetNext());
  EXPECT_EQ(read, (std::vector<long>{10, 20, 30}));
  EXPECT_EQ(Thrown([&] { v.GetNext(); }), kRaError);

  // Get puts the cursor on the element it reads. GetPrev returns the current element and then
  // steps back, so 30 and 20 leave the cursor on 0.
  EXPECT_EQ(v.Get(2), 30);
  EXPECT_EQ(v.GetPrev(), 30);
  EXPECT_EQ(v.GetPrev(), 20);
  EXPECT_EQ(v.cursor, 0);
  // GetPrev refuses to step below 0, so a backward walk has to read the first element with
  // GetCurrent.
  EXPECT_EQ(Thrown([&] { v.GetPrev(); }), kRaError);
  EXPECT_EQ(v.GetCurrent(), 10);
  // Indexing moves the cursor as well.
  EXPECT_EQ(v[1], 20);
  EXPECT_EQ(v.cursor, 1);

  // Past the last element there is nothing to read, in either direction.
  v.cursor = v.size;
  EXPECT_EQ(Thrown([&] { v.GetPrev(); }), kRaError);
  EXPECT_EQ(Thrown([&] { v.GetCurrent(); }), kRaError);
}

TEST(Vector, CopiesLeaveCursorAtEnd) {
  LongVector source = Make({1, 2, 3});
  source.Append(4L);  // capacity 8 now
  LongVector assigned;
  assigned = source;
  EXPECT_EQ(Elements(assigned), Elements(source));
  EXPECT_EQ(assigned.capacity, source.capacity);
  // Assignment leaves the cursor behind the last element, so it must be set before the copy can be
  // read with GetNext. The copy constructor starts at 0.
  EXPECT_EQ(assigned.cursor, 4);
  EXPECT_EQ(Thrown([&] { assigned.GetNext(); }), kRaError);
  EXPECT_EQ(Thrown([&] { assigned.GetCurrent(); }), kRaError);

  LongVector copied;
  // Copy allocates just the 4 elements, while assignment and the copy constructor take over the
  // source's capacity of 8.
  copied.Copy(source);
  EXPECT_EQ(Elements(copied), Elements(source));
  EXPECT_EQ(copied.capacity, 4);
  EXPECT_EQ(copied.cursor, 4);

  LongVector constructed(source);
  EXPECT_EQ(Elements(constructed), Elements(source));
  EXPECT_EQ(constructed.capacity, source.capacity);
  EXPECT_EQ(constructed.cursor, 0);

  long out[2] = {0, 0};
  // The count is the number of elements to copy, so the target needs room for that many, not for
  // the whole vector.
  source.CopyTo(out, 2);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  // The caller owns the array and releases it with delete[].
  long* array = source.ToArray();
  EXPECT_EQ(std::vector<long>(array, array + 4), Elements(source));
  delete[] array;
}

TEST(Vector, Editing) {
  LongVector v = Make({0, 1, 2, 3, 4});
  v.Insert(9L, 0);
  // A position equal to size is valid for Insert and appends.
  v.Insert(8L, v.size);
  EXPECT_EQ(Elements(v), (std::vector<long>{9, 0, 1, 2, 3, 4, 8}));
  long pair[] = {5, 6};
  // The array forms of Insert and Overwrite take the count before the position, while Remove takes
  // the position first.
  v.Insert(pair, 2, 3);
  EXPECT_EQ(Elements(v), (std::vector<long>{9, 0, 1, 5, 6, 2, 3, 4, 8}));
  v.Insert(Make({7}), 1);
  EXPECT_EQ(Elements(v), (std::vector<long>{9, 7, 0, 1, 5, 6, 2, 3, 4, 8}));
  // Takes out three elements from index 1 on: 7, 0 and 1.
  v.Remove(1, 3);
  EXPECT_EQ(Elements(v), (std::vector<long>{9, 5, 6, 2, 3, 4, 8}));
  v.Overwrite(pair, 2, 4);
  EXPECT_EQ(Elements(v), (std::vector<long>{9, 5, 6, 2, 5, 6, 8}));
  v.SetAt(1L, 0);
  // Set leaves the cursor on the element written.
  v.Set(2L, 6);
  EXPECT_EQ(v.cursor, 6);
  EXPECT_TRUE(v.Contains(2));
  EXPECT_FALSE(v.Contains(42));

  for (long i = 0; i < 5; ++i) {
    LongVector a = Make({0, 1, 2, 3, 4});
    LongVector b = Make({0, 1, 2, 3, 4});
    // Starts away from 0 so that the reset done by Delete can be seen. Delete and one-argument
    // Remove must leave the same elements.
    a.cursor = 3;
    a.Delete(i);
    b.Remove(i);
    EXPECT_EQ(Elements(a), Elements(b)) << i;
    EXPECT_EQ(a.cursor, 0);
  }

  LongVector z = Make({1, 2, 3});
  z.cursor = 2;
  // Removing nothing keeps the elements but still resets the cursor to 0.
  z.Remove(1, 0);
  EXPECT_EQ(Elements(z), (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(z.cursor, 0);
  z.Truncate(0);
  EXPECT_EQ(z.size, 0);
  z.Assign(42L);
  EXPECT_EQ(Elements(z), (std::vector<long>{42}));
}

TEST(Vector, RangeErrorsChangeNothing) {
  long pair[] = {7, 8};
  // The position is checked even when the count is 0, so Remove(5, 0) fails on five elements.
  // Insert accepts 5 but not 6, and Overwrite must fit completely: two elements at 3 would end at
  // 5 and pass, so the boundary matters.
  const struct {
    const char* name;
    std::function<void(LongVector&)> call;
  } cases[] = {
      {"Overwrite 2 at 3", [&](LongVector& v) { v.Overwrite(pair, 2, 3); }},
      {"Overwrite vector at 4", [](LongVector& v) { v.Overwrite(Make({1}), 4); }},
      {"Overwrite at -1", [&](LongVector& v) { v.Overwrite(pair, 1, -1); }},
      {"Truncate to size", [](LongVector& v) { v.Truncate(5); }},
      {"Truncate -1", [](LongVector& v) { v.Truncate(-1); }},
      {"Remove 0 at size", [](LongVector& v) { v.Remove(5, 0); }},
      {"Remove past end", [](LongVector& v) { v.Remove(4, 2); }},
      {"Remove negative count", [](LongVector& v) { v.Remove(0, -1); }},
      {"Delete at size", [](LongVector& v) { v.Delete(5); }},
      {"Get -1", [](LongVector& v) { v.Get(-1); }},
      {"Set at size", [](LongVector& v) { v.Set(1L, 5); }},
      {"SetAt at size", [](LongVector& v) { v.SetAt(1L, 5); }},
      {"Insert past size", [](LongVector& v) { v.Insert(1L, 6); }},
      {"Insert negative count", [&](LongVector& v) { v.Insert(pair, -1, 0); }},
      {"Append negative count", [&](LongVector& v) { v.Append(pair, -1); }},
      {"Assign negative count", [&](LongVector& v) { v.Assign(pair, -1); }},
      {"CopyTo negative count", [&](LongVector& v) { v.CopyTo(pair, -1); }},
      {"Sort past end", [](LongVector& v) { v.Sort(0, 5); }},
      {"Sort from -1", [](LongVector& v) { v.Sort(-1, 2); }},
  };
  for (const auto& c : cases) {
    LongVector v = Make({5, 4, 3, 2, 1});
    // A cursor in the middle reveals a call that moves or resets it before throwing.
    v.cursor = 2;
    EXPECT_EQ(Thrown([&] { c.call(v); }), kRaError) << c.name;
    EXPECT_EQ(Elements(v), (std::vector<long>{5, 4, 3, 2, 1})) << c.name;
    EXPECT_EQ(v.cursor, 2) << c.name;
  }
  LongVector v = Make({1, 2, 3, 4, 5});
  v.Overwrite(pair, 2, 2);
  EXPECT_EQ(Elements(v), (std::vector<long>{1, 2, 7, 8, 5}));
  LongVector empty;
  // Truncate needs a position below size, so an empty vector cannot be truncated even to 0.
  EXPECT_EQ(Thrown([&] { empty.Truncate(0); }), kRaError);
}

TEST(Vector, Sort) {
  LongVector v = Make({3, 1, 2, 3, 0});
  v.Sort();
  EXPECT_EQ(Elements(v), (std::vector<long>{0, 1, 2, 3, 3}));

  LongVector empty;
  // Without arguments an empty vector is accepted, although explicit bounds outside the vector
  // throw.
  empty.Sort();
  EXPECT_EQ(empty.size, 0);

  LongVector part = Make({9, 5, 4, 3, 0});
  // Both bounds are included: indexes 1 to 3 hold 5, 4, 3 and become 3, 4, 5, while 9 and 0 stay.
  part.Sort(1, 3);
  EXPECT_EQ(Elements(part), (std::vector<long>{9, 3, 4, 5, 0}));
  part.Sort(4, 4);  // a single element
  part.Sort(3, 2);  // an empty range
  EXPECT_EQ(Elements(part), (std::vector<long>{9, 3, 4, 5, 0}));

  // Large sorted, reversed and constant inputs: no deep recursion, and fast.
  const long n = 2000000;
  // Shape 0 is ascending, 1 descending and 2 constant. Such inputs drive a simple quicksort into
  // quadratic time and a recursion as deep as the input is long.
  for (int shape = 0; shape < 3; ++shape) {
    LongVector big;
    for (long i = 0; i < n; ++i) big.Append(shape == 0 ? i : shape == 1 ? n - i : 7L);
    big.Sort();
    EXPECT_TRUE(std::is_sorted(big.data, big.data + big.size)) << shape;
    EXPECT_EQ(big.size, n);
  }
}

TEST(OffsetVec, BoundsAndLimits) {
  // Both bounds are valid indexes, so 1 to 5 gives five elements, and index i lies at storage[i -
  // 1]; f[5] is therefore storage[4].
  OffsetVec<float> f(1, 5);
  EXPECT_EQ(f.offset, 1);
  EXPECT_EQ(f.storage, std::vector<float>(5, 0.0f));
  f[5] = 2.5f;
  EXPECT_EQ(f.storage[4], 2.5f);
  // An upper bound one below the lower one means no elements, whereas equal bounds mean one.
  f.Limits(1, 0);
  EXPECT_TRUE(f.storage.empty());
  f.Limits(0, 0);
  EXPECT_EQ(f.storage, std::vector<float>(1, 0.0f));

  OffsetVec<long> l(-2, 2);
  // The lower bound may be negative: -2 - (-2) = 0, the front of the storage.
  l[-2] = 4;
  EXPECT_EQ(l.storage.front(), 4);
  l.Limits(1, 3);  // old values are not kept
  EXPECT_EQ(l.storage, std::vector<long>(3, 0));
  EXPECT_EQ(l.Lo(), 1);
  EXPECT_EQ(l.Hi(), 3);

  OffsetVec<char> c(0, 1);
  EXPECT_EQ(c[1], '\0');
  OffsetVec<Call_t> e(1, 3);
  // Elements are zeroed for an enumeration too, so index 3 reads as kNone before anything is
  // written.
  EXPECT_EQ(e[3], kNone);
  e[2] = kCalled;
  EXPECT_EQ(e.storage[1], kCalled);
  OffsetVec<long> bad(5, 1);  // hi far below lo: no elements
  EXPECT_TRUE(bad.storage.empty());
}
