/*
 * Keeps Object pointers in a malloc() block that doubles when insert() finds it full. The objects
 * are not owned: remove(), clear() and the destructor drop pointers only, and copies of a list
 * point to the same objects. Running out of memory ends the program, so no caller sees a null
 * block from a failed allocation.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <qw/ObjectList.h>

namespace qw {

namespace {

// A block of `count` pointers; a failed allocation ends the program.
Object** allocateOrExit(int count) {
  void* p_block = std::malloc(sizeof(Object*) * static_cast<size_t>(count));
  // For a count of 0 malloc() may return null without having failed.
  if (p_block == nullptr && count > 0) {
    std::fprintf(stderr, "Error calling malloc(): %s\n", std::strerror(errno));
    std::exit(1);
  }
  return static_cast<Object**>(p_block);
}

}  // namespace

ObjectList::ObjectList() : m_p_list(allocateOrExit(1)) {}

ObjectList::ObjectList(const ObjectList& other)
    : m_count(other.m_count),
      m_max_count(other.m_max_count),
      m_p_list(allocateOrExit(other.m_max_count)) {
  if (m_count > 0)
    std::memcpy(m_p_list, other.m_p_list, sizeof(Object*) * static_cast<size_t>(m_count));
}

ObjectList& ObjectList::operator=(const ObjectList& rhs) {
  if (this == &rhs)
    return *this;
  std::free(m_p_list);
  m_count = rhs.m_count;
  m_max_count = rhs.m_max_count;
  m_p_list = allocateOrExit(m_max_count);
  if (m_count > 0)
    std::memcpy(m_p_list, rhs.m_p_list, sizeof(Object*) * static_cast<size_t>(m_count));
  return *this;
}

ObjectList::~ObjectList() {
  std::free(m_p_list);
}

int ObjectList::insert(Object* p_o) {
  if (m_count == m_max_count) {
    // Growing in place keeps the entries; a failed realloc keeps the old block.
    void* p_grown = std::realloc(m_p_list, sizeof(Object*) * static_cast<size_t>(m_max_count) * 2);
    if (p_grown == nullptr) {
      std::fprintf(stderr, "Error calling realloc(): %s\n", std::strerror(errno));
      std::exit(1);
    }
    m_p_list = static_cast<Object**>(p_grown);
    m_max_count *= 2;
  }
  m_p_list[m_count] = p_o;
  m_count++;
  return 0;
}

int ObjectList::remove(Object* p_o) {
  for (int i = 0; i < m_count; i++) {
    if (m_p_list[i] == p_o) {
      // The last entry fills the gap, so order is not kept: removing B from A B C D leaves A D C.
      // Of duplicates only the first goes.
      m_p_list[i] = m_p_list[m_count - 1];
      m_count--;
      return 0;
    }
  }
  return -1;
}

void ObjectList::clear() {
  // The block keeps its size for later inserts.
  m_count = 0;
}

int ObjectList::getCount() const {
  return m_count;
}

bool ObjectList::isEmpty() const {
  return m_count == 0;
}

bool ObjectList::isFull() const {
  return m_count == m_max_count;
}

Object* ObjectList::operator[](int index) const {
  if (index < 0 || index >= m_count)
    throw std::out_of_range("Invalid index.");
  return m_p_list[index];
}

// Pointers from here hold until an insert() that grows the block, which may move it.
Object** ObjectList::begin() {
  return m_p_list;
}

Object** ObjectList::end() {
  return m_p_list + m_count;
}

Object* const* ObjectList::begin() const {
  return m_p_list;
}

Object* const* ObjectList::end() const {
  return m_p_list + m_count;
}

}  // namespace qw
