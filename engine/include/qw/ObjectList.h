#pragma once

#include <qw/detail/SaveMacros.h>

namespace qw {

class Object;

/// A growable array of object pointers. It never owns the objects: copying a
/// list copies the pointers. Capacity starts at 1 and doubles when full; it
/// never shrinks. Entries keep no order after a remove().
class ObjectList {
 public:
  ObjectList();
  ObjectList(const ObjectList& other);
  ObjectList& operator=(const ObjectList& rhs);
  ~ObjectList();

  /// Appends (duplicates allowed), growing the block when full. Returns 0.
  int insert(Object* p_o);
  /// Removes the first entry equal to p_o, moving the last entry into its
  /// place. 0 if found, -1 (and no change) if not.
  int remove(Object* p_o);
  /// Empties the list; the capacity stays.
  void clear();

  int getCount() const;
  bool isEmpty() const;
  /// count == capacity; not a limit, the next insert() grows the list.
  bool isFull() const;

  /// The entry at 0 <= index < getCount(); otherwise throws std::out_of_range
  /// with "Invalid index.".
  Object* operator[](int index) const;

  /// The entries 0 to getCount() - 1 for a range-for, in index order:
  /// `for (qw::Object* p_o : list)`. An insert() or remove() on the list
  /// invalidates them; loop over a copy to change the list meanwhile.
  Object** begin();
  Object** end();
  Object* const* begin() const;
  Object* const* end() const;

 private:
  int m_count = 0;
  int m_max_count = 1;
  Object** m_p_list = nullptr;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
