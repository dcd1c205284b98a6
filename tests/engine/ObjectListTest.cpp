// Tests of ObjectList: growth, removal order, duplicates, index errors and
// copies. The list never dereferences its entries, so distinct addresses of a
// local array stand in for objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <qw/ObjectList.h>

namespace {

// Sixteen slots limit how many distinct entries a test can use: obj(i) needs i from 0 to 15, and
// GrowingKeepsEntriesInOrder uses all of them.
int g_slots[16];

// The same i gives the same pointer each time and different i give different ones, so the tests
// can compare entries by address. An int lies behind the pointer, so nothing may read an Object
// through it.
qw::Object* obj(int i) {
  return reinterpret_cast<qw::Object*>(&g_slots[i]);
}

// Reads through getCount() and operator[] instead of iterators, which gives the range-for tests an
// independent order to compare with.
std::vector<qw::Object*> entries(const qw::ObjectList& list) {
  std::vector<qw::Object*> out;
  for (int i = 0; i < list.getCount(); i++)
    out.push_back(list[i]);
  return out;
}

// Inserts one at a time, so the capacity is whatever growth leaves: three objects give capacity 4,
// five give 8. Tests that check isFull() on such a list depend on this.
qw::ObjectList listOf(const std::vector<qw::Object*>& objects) {
  qw::ObjectList list;
  for (qw::Object* p_o : objects)
    list.insert(p_o);
  return list;
}

// The message of the out_of_range that list[index] throws, or "" if none.
std::string indexError(const qw::ObjectList& list, int index) {
  // Only out_of_range is caught; an exception of another type escapes and fails the calling test.
  try {
    list[index];
  } catch (const std::out_of_range& e) {
    return e.what();
  }
  return "";
}

TEST(ObjectListTest, NewListIsEmptyAndNotFull) {
  const qw::ObjectList list;
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_TRUE(list.isEmpty());
  EXPECT_FALSE(list.isFull());
}

TEST(ObjectListTest, CapacityDoublesFromOne) {
  // After n inserts: full exactly when n is a power of two (capacity 1, 2, 4, 8).
  struct Case {
    int count;
    bool full;
  };
  // Counts must ascend, because all cases share one list that is only added to. For example, the
  // third insert finds capacity 2 full and doubles it to 4, so a count of 3 is not full.
  const Case cases[] = {{1, true},  {2, true},  {3, false}, {4, true},
                        {5, false}, {7, false}, {8, true},  {9, false}};
  qw::ObjectList list;
  int inserted = 0;
  for (const Case& c : cases) {
    while (inserted < c.count)
      ASSERT_EQ(list.insert(obj(inserted++)), 0);
    EXPECT_EQ(list.getCount(), c.count);
    EXPECT_EQ(list.isFull(), c.full) << "after " << c.count << " inserts";
    EXPECT_FALSE(list.isEmpty());
  }
}

TEST(ObjectListTest, GrowingKeepsEntriesInOrder) {
  std::vector<qw::Object*> expected;
  qw::ObjectList list;
  for (int i = 0; i < 16; i++) {
    list.insert(obj(i));
    expected.push_back(obj(i));
    // Comparing after each insert, not just at the end, makes a failure name the insert that lost
    // or reordered an entry.
    ASSERT_EQ(entries(list), expected) << "after insert " << i;
  }
}

TEST(ObjectListTest, RemoveMovesLastEntryIntoHole) {
  qw::Object* p = obj(0);
  qw::Object* q = obj(1);
  qw::Object* r = obj(2);
  struct Case {
    qw::Object* removed;
    int result;
    std::vector<qw::Object*> after;
  };
  // Removing p from {p, q, r} puts r, the last entry, at index 0, giving {r, q}. Removing r leaves
  // no hole to fill. A pointer that is absent, null included, returns -1 and changes nothing.
  const Case cases[] = {
      {p, 0, {r, q}},          {q, 0, {p, r}},           {r, 0, {p, q}},
      {obj(9), -1, {p, q, r}}, {nullptr, -1, {p, q, r}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh list, since a successful remove changes both count and order.
    qw::ObjectList list = listOf({p, q, r});
    EXPECT_EQ(list.remove(c.removed), c.result);
    EXPECT_EQ(entries(list), c.after);
  }
}

// A range-for visits what indexing does, in its order, on a const list and
// not: empty, grown past its first blocks, after removes and after a clear.
TEST(ObjectListTest, RangeForVisitsTheEntriesInIndexOrder) {
  qw::ObjectList grown;
  for (int i = 0; i < 9; i++)  // capacity 1 -> 16, the block moved on the way
    grown.insert(obj(i));
  // Of entries 0 to 8, removing 0 moves 8 to index 0, then removing 5 moves 7 to index 5, leaving
  // 8, 1, 2, 3, 4, 7, 6.
  qw::ObjectList removed = grown;
  removed.remove(obj(0));
  removed.remove(obj(5));
  qw::ObjectList cleared = grown;
  cleared.clear();
  qw::ObjectList refilled = cleared;
  refilled.insert(obj(3));
  struct Case {
    const char* name;
    // Pointer to non-const: even through a const Case, the first loop below iterates a non-const
    // list, while the second goes through a const reference.
    qw::ObjectList* list;
  };
  qw::ObjectList empty;
  const Case cases[] = {{"empty", &empty},
                        {"grown", &grown},
                        {"after removes", &removed},
                        {"cleared", &cleared},
                        {"refilled", &refilled}};
  for (const Case& c : cases) {
    std::vector<qw::Object*> visited;
    for (qw::Object* p_o : *c.list)
      visited.push_back(p_o);
    EXPECT_EQ(visited, entries(*c.list)) << c.name;
    const qw::ObjectList& constant = *c.list;
    std::vector<qw::Object*> visited_const;
    for (qw::Object* p_o : constant)
      visited_const.push_back(p_o);
    EXPECT_EQ(visited_const, entries(*c.list)) << c.name;
    EXPECT_EQ(constant.end() - constant.begin(), c.list->getCount()) << c.name;
  }
  // Shows that the loops above compared real entries, and that changing the copies left grown
  // alone.
  EXPECT_EQ(entries(grown).size(), 9u);
  EXPECT_EQ(entries(refilled), (std::vector<qw::Object*>{obj(3)}));
}

// Through a list that is not const, the loop may replace entries.
TEST(ObjectListTest, RangeForOverAListThatIsNotConstCanReplaceEntries) {
  qw::ObjectList list = listOf({obj(0), obj(1), obj(2)});
  // The loop variable is a reference to the stored pointer; without the & the assignment would
  // change only a local copy.
  for (qw::Object*& p_o : list)
    if (p_o == obj(1))
      p_o = obj(7);
  EXPECT_EQ(entries(list), (std::vector<qw::Object*>{obj(0), obj(7), obj(2)}));
  EXPECT_EQ(std::find(list.begin(), list.end(), obj(2)) - list.begin(), 2);
}

TEST(ObjectListTest, RemoveFromEmptyListFails) {
  qw::ObjectList list;
  EXPECT_EQ(list.remove(obj(0)), -1);
  EXPECT_TRUE(list.isEmpty());

  // Emptied by removes, not only fresh.
  list.insert(obj(0));
  EXPECT_EQ(list.remove(obj(0)), 0);
  EXPECT_EQ(list.remove(obj(0)), -1);
  EXPECT_EQ(list.getCount(), 0);
}

TEST(ObjectListTest, DuplicatesAreStoredAndRemovedOneAtATime) {
  qw::ObjectList list = listOf({obj(0), obj(1), obj(0)});
  EXPECT_EQ(list.getCount(), 3);

  EXPECT_EQ(list.remove(obj(0)), 0);  // the first one; the last entry fills its place
  EXPECT_EQ(entries(list), (std::vector<qw::Object*>{obj(0), obj(1)}));
  EXPECT_EQ(list.remove(obj(0)), 0);
  EXPECT_EQ(entries(list), (std::vector<qw::Object*>{obj(1)}));
  EXPECT_EQ(list.remove(obj(0)), -1);
}

TEST(ObjectListTest, IndexOutsideListThrowsInvalidIndex) {
  const qw::ObjectList empty;
  const qw::ObjectList three = listOf({obj(0), obj(1), obj(2)});
  struct Case {
    const qw::ObjectList* list;
    int index;
  };
  // For the list of three, index 3 equals the count and 4 equals the capacity, so both boundaries
  // are covered as well as a negative and a very large index.
  const Case cases[] = {{&empty, 0}, {&empty, -1}, {&three, -1},
                        {&three, 3}, {&three, 4},  {&three, 1 << 30}};
  for (const Case& c : cases) {
    EXPECT_THROW((*c.list)[c.index], std::out_of_range) << "index " << c.index;
    EXPECT_EQ(indexError(*c.list, c.index), "Invalid index.") << "index " << c.index;
  }
  EXPECT_EQ(three[0], obj(0));
  EXPECT_EQ(three[2], obj(2));
}

TEST(ObjectListTest, IndexPastCountThrowsEvenWithinCapacity) {
  // Capacity 4, count 3; after a clear, the old entries are gone too.
  qw::ObjectList list = listOf({obj(0), obj(1), obj(2)});
  EXPECT_EQ(indexError(list, 3), "Invalid index.");
  list.clear();
  EXPECT_EQ(indexError(list, 0), "Invalid index.");
}

TEST(ObjectListTest, CopyConstructorMakesIndependentList) {
  qw::ObjectList source = listOf({obj(0), obj(1), obj(2)});
  qw::ObjectList copy(source);
  EXPECT_EQ(entries(copy), entries(source));
  EXPECT_FALSE(copy.isFull());  // capacity 4 copied, not just the count

  // The copy has room for a fourth entry at capacity 4, so this insert fills it without growing.
  copy.insert(obj(3));
  source.remove(obj(0));
  EXPECT_EQ(entries(copy), (std::vector<qw::Object*>{obj(0), obj(1), obj(2), obj(3)}));
  EXPECT_EQ(entries(source), (std::vector<qw::Object*>{obj(2), obj(1)}));
  EXPECT_TRUE(copy.isFull());
}

TEST(ObjectListTest, CopyOfEmptyListIsUsable) {
  const qw::ObjectList source;
  qw::ObjectList copy(source);
  EXPECT_TRUE(copy.isEmpty());
  copy.insert(obj(0));
  EXPECT_EQ(entries(copy), (std::vector<qw::Object*>{obj(0)}));
  EXPECT_TRUE(source.isEmpty());
}

TEST(ObjectListTest, AssignmentReplacesContentsAndStaysIndependent) {
  qw::ObjectList source = listOf({obj(0), obj(1)});
  qw::ObjectList target = listOf({obj(5), obj(6), obj(7), obj(8), obj(9)});  // capacity 8

  target = source;
  EXPECT_EQ(entries(target), (std::vector<qw::Object*>{obj(0), obj(1)}));
  EXPECT_TRUE(target.isFull());  // takes the source's capacity 2

  // The target is full at 2, so this insert makes it grow; the source's count must not follow.
  target.insert(obj(2));
  EXPECT_EQ(source.getCount(), 2);
  source.remove(obj(1));
  EXPECT_EQ(entries(target), (std::vector<qw::Object*>{obj(0), obj(1), obj(2)}));
}

TEST(ObjectListTest, SelfAssignmentKeepsContents) {
  qw::ObjectList list = listOf({obj(0), obj(1), obj(2)});
  // An assignment that released its own block before copying from the source would lose the
  // entries here.
  qw::ObjectList& same = list;
  list = same;
  EXPECT_EQ(entries(list), (std::vector<qw::Object*>{obj(0), obj(1), obj(2)}));
}

TEST(ObjectListTest, ClearKeepsCapacity) {
  qw::ObjectList list = listOf({obj(0), obj(1), obj(2), obj(3)});  // capacity 4
  ASSERT_TRUE(list.isFull());
  list.clear();
  EXPECT_TRUE(list.isEmpty());
  EXPECT_FALSE(list.isFull());

  // Had clear() dropped the capacity to 1, the first insert would already fill the list. With 4
  // kept, only the fourth does.
  for (int i = 0; i < 3; i++) {
    list.insert(obj(i + 4));
    EXPECT_FALSE(list.isFull()) << "after " << i + 1 << " inserts";
  }
  list.insert(obj(7));
  EXPECT_TRUE(list.isFull());
  EXPECT_EQ(entries(list), (std::vector<qw::Object*>{obj(4), obj(5), obj(6), obj(7)}));
}

}  // namespace
