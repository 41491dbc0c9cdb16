#pragma once
// The framework's own small containers, for code that wants fixed memory
// behaviour: a growable array that doubles as a stack, a doubly linked list
// with a cursor, a bounded set of integers and a byte cursor over a block.
#include <cstdint>
#include <cstring>

#include "zivudid/framework/commontool/HQueue.h"

template <typename T>
class HArray : public HVectContainer<T> {
 public:
  HArray(int32_t capacity, int32_t growStep) : HVectContainer<T>(capacity), m_growStep(growStep) {}

  void AddItem(const T& item) override { Append(item); }
  bool GetItem(T& out) override { return Last(out); }

  // A full array whose growth step is 0 drops the value instead of writing
  // past its end.
  virtual void Append(const T& value) {
    if (IsFull()) Grow();
    if (IsFull()) return;
    this->m_items[this->m_count++] = value;
  }
  virtual bool Last(T& out) const {
    if (IsEmpty()) return false;
    out = this->m_items[this->m_count - 1];
    return true;
  }
  bool IsEmpty() const override { return this->m_count == 0; }
  bool IsFull() const override { return this->m_count >= this->m_capacity; }
  // An empty array stays empty.
  virtual void DropLast() {
    if (this->m_count > 0) --this->m_count;
  }
  virtual void Grow() {
    if (m_growStep <= 0) return;
    int32_t newCapacity = this->m_capacity + m_growStep;
    T* items = new T[static_cast<size_t>(newCapacity)]();
    for (int32_t i = 0; i < this->m_capacity; ++i) items[i] = this->m_items[i];
    delete[] this->m_items;
    this->m_items = items;
    this->m_capacity = newCapacity;
  }
  virtual void RemoveAt(int32_t index) {
    if (index < 0 || index >= this->m_count) return;
    for (int32_t i = index; i + 1 < this->m_count; ++i) this->m_items[i] = this->m_items[i + 1];
    --this->m_count;
  }
  virtual void InsertAt(int32_t index, const T& value) {
    if (index < 0 || index > this->m_count) return;
    if (IsFull()) Grow();
    if (IsFull()) return;
    for (int32_t i = this->m_count; i > index; --i) this->m_items[i] = this->m_items[i - 1];
    this->m_items[index] = value;
    ++this->m_count;
  }

  int32_t Count() const { return this->m_count; }
  int32_t GrowStep() const { return m_growStep; }
  const T& operator[](int32_t index) const { return this->m_items[index]; }
  T& operator[](int32_t index) { return this->m_items[index]; }

 private:
  int32_t m_growStep;
};

// Push is Append, top is Last, pop is Last then DropLast.
template <typename T>
class HStack : public HArray<T> {
 public:
  HStack(int32_t capacity, int32_t growStep) : HArray<T>(capacity, growStep) {}
  void Push(const T& value) { this->Append(value); }
  bool Top(T& out) const { return this->Last(out); }
  bool Pop(T& out) {
    if (!this->Last(out)) return false;
    this->DropLast();
    return true;
  }
};

template <typename T>
struct HDListNode {
  HDListNode* next = nullptr;
  HDListNode* prev = nullptr;
  T* value = nullptr;
};

template <typename T>
class HList {
 public:
  using Node = HDListNode<T>;
  using Visit = void (*)(Node* node, void* user);
  using Match = bool (*)(Node* node, void* user);

  virtual ~HList() = default;
  virtual void InsertHead(Node* node) = 0;
  virtual void InsertTail(Node* node) = 0;
  virtual void RemoveHead() = 0;
  virtual void RemoveTail() = 0;
  virtual void ForEach(Visit function, void* user) = 0;
  virtual Node* FindForward(Match predicate, void* user) = 0;
  virtual Node* FindBackward(Match predicate, void* user) = 0;

  // The names the measurement controllers' lists use for the same steps.
  void AddHead(Node* node) { InsertHead(node); }
  void AddTail(Node* node) { InsertTail(node); }
  Node* FindFirst(Match predicate, void* user) { return FindForward(predicate, user); }
  Node* FindLast(Match predicate, void* user) { return FindBackward(predicate, user); }
};

// Doubly linked list that owns its nodes and their values.
template <typename T>
class HDList : public HList<T> {
 public:
  using Node = HDListNode<T>;
  using typename HList<T>::Visit;
  using typename HList<T>::Match;

  HDList() = default;
  ~HDList() override { Clear(); }
  HDList(const HDList&) = delete;
  HDList& operator=(const HDList&) = delete;

  // A node holding a fresh copy of the value, for InsertHead/InsertTail.
  static Node* MakeNode(const T& value) {
    Node* n = new Node;
    n->value = new T(value);
    return n;
  }
  void PushHead(const T& value) { InsertHead(MakeNode(value)); }
  void PushTail(const T& value) { InsertTail(MakeNode(value)); }

  void InsertHead(Node* node) override {
    node->prev = nullptr;
    node->next = m_head;
    if (m_head) {
      m_head->prev = node;
    } else {
      m_tail = m_cursor = node;
    }
    m_head = node;
    ++m_count;
    ++m_cursorIndex;
  }
  void InsertTail(Node* node) override {
    node->next = nullptr;
    node->prev = m_tail;
    if (m_tail) {
      m_tail->next = node;
    } else {
      m_head = m_cursor = node;
      m_cursorIndex = 0;
    }
    m_tail = node;
    ++m_count;
  }
  void RemoveHead() override {
    if (!m_head) return;
    Node* n = m_head;
    m_head = n->next;
    if (m_head) m_head->prev = nullptr;
    --m_count;
    if (m_cursor == n) {
      m_cursor = m_head;
      m_cursorIndex = m_head ? 0 : -1;
    } else {
      --m_cursorIndex;
    }
    if (!m_head) Reset();
    Release(n);
  }
  void RemoveTail() override {
    if (!m_tail) return;
    Node* n = m_tail;
    m_tail = n->prev;
    if (m_tail) m_tail->next = nullptr;
    --m_count;
    if (m_cursor == n) {
      m_cursor = m_tail;
      --m_cursorIndex;
    }
    if (!m_tail) Reset();
    Release(n);
  }
  void ForEach(Visit function, void* user) override {
    for (Node* n = m_head; n; n = n->next) function(n, user);
  }
  Node* FindForward(Match predicate, void* user) override {
    int32_t i = 0;
    for (Node* n = m_head; n; n = n->next, ++i) {
      if (predicate(n, user)) {
        m_cursor = n;
        m_cursorIndex = i;
        return n;
      }
    }
    return nullptr;
  }
  Node* FindBackward(Match predicate, void* user) override {
    int32_t i = m_count - 1;
    for (Node* n = m_tail; n; n = n->prev, --i) {
      if (predicate(n, user)) {
        m_cursor = n;
        m_cursorIndex = i;
        return n;
      }
    }
    return nullptr;
  }

  void Clear() {
    Node* n = m_tail;
    while (n) {
      Node* p = n->prev;
      Release(n);
      n = p;
    }
    Reset();
  }
  void RemoveCursor() {
    if (!m_cursor) return;
    if (m_cursor == m_head) {
      RemoveHead();
    } else if (m_cursor == m_tail) {
      RemoveTail();
    } else {
      Node* n = m_cursor;
      n->prev->next = n->next;
      n->next->prev = n->prev;
      m_cursor = n->next;
      --m_count;
      Release(n);
    }
  }
  bool MoveCursor(int32_t index) {
    if (m_count == 0 || index < 0 || index >= m_count) return false;
    if (index == 0 || !m_cursor) {
      m_cursor = m_head;
      m_cursorIndex = 0;
    }
    while (m_cursorIndex < index) {
      m_cursor = m_cursor->next;
      ++m_cursorIndex;
    }
    while (m_cursorIndex > index) {
      m_cursor = m_cursor->prev;
      --m_cursorIndex;
    }
    return true;
  }
  bool Next() {
    if (!m_cursor || !m_cursor->next) return false;
    m_cursor = m_cursor->next;
    ++m_cursorIndex;
    return true;
  }
  bool Prev() {
    if (!m_cursor || !m_cursor->prev) return false;
    m_cursor = m_cursor->prev;
    --m_cursorIndex;
    return true;
  }

  // Removes the first node whose value equals the given one.
  bool RemoveValue(const T& value) {
    for (Node* n = m_head; n; n = n->next) {
      if (*n->value == value) {
        Node* saved = m_cursor;
        int32_t savedIndex = m_cursorIndex;
        int32_t index = IndexOf(n);
        m_cursor = n;
        m_cursorIndex = index;
        RemoveCursor();
        if (saved != n && m_count > 0) {
          m_cursor = saved;
          m_cursorIndex = savedIndex > index ? savedIndex - 1 : savedIndex;
        }
        return true;
      }
    }
    return false;
  }
  bool Contains(const T& value) const {
    for (Node* n = m_head; n; n = n->next)
      if (*n->value == value) return true;
    return false;
  }

  Node* Head() const { return m_head; }
  Node* Tail() const { return m_tail; }
  Node* Cursor() const { return m_cursor; }
  int32_t Count() const { return m_count; }
  int32_t CursorIndex() const { return m_cursorIndex; }

  class Iterator {
   public:
    explicit Iterator(const HDList& list) : m_list(list) {}
    bool First() {
      m_node = m_list.m_head;
      m_index = m_node ? 0 : -1;
      return m_node != nullptr;
    }
    bool Last() {
      m_node = m_list.m_tail;
      m_index = m_list.m_count - 1;
      return m_node != nullptr;
    }
    bool Next() {
      if (!m_node || !m_node->next) return false;
      m_node = m_node->next;
      ++m_index;
      return true;
    }
    bool Prev() {
      if (!m_node || !m_node->prev) return false;
      m_node = m_node->prev;
      --m_index;
      return true;
    }
    Node* Current() const { return m_node; }
    int32_t Index() const { return m_index; }

   private:
    const HDList& m_list;
    Node* m_node = nullptr;
    int32_t m_index = -1;
  };

 private:
  static void Release(Node* n) {
    delete n->value;
    delete n;
  }
  void Reset() {
    m_head = m_tail = m_cursor = nullptr;
    m_count = 0;
    m_cursorIndex = -1;
  }
  int32_t IndexOf(const Node* target) const {
    int32_t i = 0;
    for (Node* n = m_head; n; n = n->next, ++i)
      if (n == target) return i;
    return -1;
  }

  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  Node* m_cursor = nullptr;
  int32_t m_count = 0;
  int32_t m_cursorIndex = -1;
};

// Bounded set of 32-bit values in first-insertion order over the user's array.
class HIntSet {
 public:
  HIntSet() = default;
  HIntSet(int32_t* items, int32_t capacity) : m_items(items), m_capacity(capacity) {}
  void Attach(int32_t* items, int32_t capacity) {
    m_items = items;
    m_capacity = capacity;
    m_count = 0;
  }

  bool Add(int32_t value) {
    if (m_count >= m_capacity || Contains(value)) return false;
    m_items[m_count++] = value;
    return true;
  }
  bool AddAll(const int32_t* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (!Add(values[i])) return false;
    return true;
  }
  // values[0] is the number of values that follow.
  bool AddAllCounted(const int32_t* values) { return AddAll(values + 1, values[0]); }
  bool Remove(int32_t value) {
    for (int32_t i = 0; i < m_count; ++i) {
      if (m_items[i] == value) {
        for (int32_t j = i; j + 1 < m_count; ++j) m_items[j] = m_items[j + 1];
        --m_count;
        return true;
      }
    }
    return false;
  }
  bool Contains(int32_t value) const {
    for (int32_t i = 0; i < m_count; ++i)
      if (m_items[i] == value) return true;
    return false;
  }
  int32_t Count() const { return m_count; }
  int32_t Capacity() const { return m_capacity; }
  bool IsFull() const { return m_count >= m_capacity; }
  int32_t At(int32_t i) const { return m_items[i]; }
  void Clear() { m_count = 0; }
  // destination[0] = count, then the items; at most n + 1 values are written.
  void CopyOut(int32_t* destination, int32_t n) const {
    destination[0] = m_count;
    for (int32_t i = 0; i < m_count && i < n; ++i) destination[i + 1] = m_items[i];
  }
  void Merge(const HIntSet& other) {
    for (int32_t i = 0; i < other.m_count; ++i) Remove(other.m_items[i]);
    if (m_count + other.m_count > m_capacity) return;
    for (int32_t i = 0; i < other.m_count; ++i) Add(other.m_items[i]);
  }

 private:
  int32_t* m_items = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

// Reads and writes typed values at a moving address inside a block, in the
// host's byte order and without alignment. The size is recorded for callers
// that check it; accesses are not bounded by it.
class HByteCursor {
 public:
  void Init(void* base, uint32_t size) {
    m_base = static_cast<uint8_t*>(base);
    m_size = size;
    m_current = m_base;
    m_position = 0;
  }
  int8_t ReadChar() { return Read<int8_t>(); }
  int16_t ReadShort() { return Read<int16_t>(); }
  int32_t ReadInt() { return Read<int32_t>(); }
  float ReadFloat() { return Read<float>(); }
  void WriteChar(int8_t v) { Write(v); }
  void WriteShort(int16_t v) { Write(v); }
  void WriteInt(int32_t v) { Write(v); }
  void WriteFloat(float v) { Write(v); }
  void Seek(uint32_t position) {
    m_current = m_base + position;
    m_position = position;
  }
  uint32_t Position() const { return m_position; }
  uint32_t Size() const { return m_size; }

 private:
  template <typename V>
  V Read() {
    V v;
    std::memcpy(&v, m_current, sizeof v);
    m_current += sizeof v;
    m_position += sizeof v;
    return v;
  }
  template <typename V>
  void Write(V v) {
    std::memcpy(m_current, &v, sizeof v);
    m_current += sizeof v;
    m_position += sizeof v;
  }

  uint8_t* m_base = nullptr;
  uint32_t m_size = 0;
  uint8_t* m_current = nullptr;
  uint32_t m_position = 0;
};
