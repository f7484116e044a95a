// The two read-list templates of the assembly model, both lists of element
// pointers with a cursor of their own:
//   AutoPtrList<T>  the elements belong to the list's owner, which deletes them
//                   through DeleteAll (a Contig owns its reads, a Column its
//                   Sources);
//   SList<T>        the elements belong to someone else (a Source refers to
//                   reads that the contig owns).
// Both are polymorphic, so that the pipelines reset and fill a Column and its
// Sources through virtual calls.  The cursor counts as unset while it equals
// end(); an unset cursor designates no element.
#pragma once

#include <iterator>
#include <list>
#include <memory>

namespace Varisift {

// Deletes the elements of a list of pointers, the last first, and empties it.
template <class T>
void DeleteElements(std::list<T*>& list) {
  while (!list.empty()) {
    T* element = list.back();
    list.pop_back();
    delete element;
  }
}

template <class T>
class AutoPtrList : public std::list<T*> {
 public:
  typedef std::list<T*> List;
  typedef typename List::iterator iterator;

  iterator cursor;  // the element last added by PushBack; end() = unset

  AutoPtrList() : List(), cursor(this->end()) {}
  // Copying would give two owners for every element.
  AutoPtrList(const AutoPtrList&) = delete;
  AutoPtrList& operator=(const AutoPtrList&) = delete;

  // Frees the list's nodes only; an owning derived class calls DeleteAll in
  // its own destructor first.
  virtual ~AutoPtrList() {}

  virtual void Clear() { DeleteAll(); }

  // Deletes every element, the last first, and empties the list.
  virtual void DeleteAll() {
    DeleteElements(*this);
    cursor = this->end();
  }

  // Takes the element out of the holder (which is left empty), appends it and
  // puts the cursor on it.
  virtual iterator PushBack(std::unique_ptr<T>& holder) {
    this->push_back(holder.get());
    holder.release();
    cursor = std::prev(this->end());
    return cursor;
  }

  // Takes the element out of the holder and inserts it before the cursor's
  // element (at the end while the cursor is unset); the cursor stays.
  virtual iterator Insert(std::unique_ptr<T>& holder) {
    iterator position = List::insert(cursor, holder.get());
    holder.release();
    return position;
  }
};

template <class T>
class SList : public std::list<T*> {
 public:
  typedef std::list<T*> List;
  typedef typename List::iterator iterator;

  iterator cursor;  // end() = unset

  SList() : List(), cursor(this->end()) {}
  SList(const SList& other) : List(), cursor(this->end()) { Assign(other); }
  SList& operator=(const SList& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  // Frees the nodes only; the elements stay alive.
  virtual ~SList() {}

  virtual void Clear() { DeleteAll(); }

  // Deletes every element, the last first; only for a list whose elements
  // nobody else owns.
  virtual void DeleteAll() {
    DeleteElements(*this);
    cursor = this->end();
  }

  virtual iterator PushBack(T* element) {
    this->push_back(element);
    cursor = std::prev(this->end());
    return cursor;
  }

  // A copy of other's pointers in other's order; the cursor stands at the
  // same place as other's (unset when other's is unset).
  virtual void Assign(const SList& other) {
    List::assign(other.begin(), other.end());
    cursor = this->begin();
    typename List::const_iterator walk = other.begin();
    typename List::const_iterator target = other.cursor;
    while (walk != target && walk != other.end()) {
      ++walk;
      ++cursor;
    }
  }

  // Inserts before the cursor's element (at the end while it is unset); the
  // cursor stays.
  virtual iterator Insert(T* element) { return List::insert(cursor, element); }
};

}  // namespace Varisift
