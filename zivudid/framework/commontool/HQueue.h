/*
 * Provides a container base that owns one array, and a ring buffer on top of it. Items enter at
 * the tail and leave at the head, and both indexes wrap at the capacity. Nothing here locks, so
 * threads sharing a queue need their own synchronisation.
 */
#pragma once
// Fixed-capacity containers whose storage is allocated once. HQueue keeps
// one slot empty so that head == tail always means empty.
#include <cstddef>
#include <cstdint>

template <typename T>
class HVectContainer {
 public:
  explicit HVectContainer(int32_t capacity)
      : m_items(capacity > 0 ? new T[static_cast<size_t>(capacity)]() : nullptr),
        m_capacity(capacity > 0 ? capacity : 0) {}
  virtual ~HVectContainer() { delete[] m_items; }
  HVectContainer(const HVectContainer&) = delete;
  HVectContainer& operator=(const HVectContainer&) = delete;

  virtual void AddItem(const T& item) = 0;
  virtual bool GetItem(T& out) = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool IsFull() const = 0;

  // Direct slot access without bounds checks.
  void GetAt(int32_t index, T& out) const { out = m_items[index]; }
  // The index is a raw array slot, not a position counted from the front of a queue.
  void SetAt(int32_t index, const T& value) { m_items[index] = value; }
  int32_t Capacity() const { return m_capacity; }

 protected:
  T* m_items;
  int32_t m_capacity;
  int32_t m_count = 0;
};

template <typename T>
class HQueue : public HVectContainer<T> {
 public:
  explicit HQueue(int32_t capacity) : HVectContainer<T>(capacity) {}

  void AddItem(const T& item) override { Push(item); }
  bool GetItem(T& out) override { return Pop(out); }

  // A full queue drops the new item without telling the caller, so check IsFull first where loss
  // matters.
  virtual void Push(const T& element) {
    if (IsFull()) return;
    this->m_items[m_tail] = element;
    m_tail = (m_tail + 1) % this->m_capacity;
  }
  virtual bool Pop(T& out) {
    if (IsEmpty()) return false;
    out = this->m_items[m_head];
    m_head = (m_head + 1) % this->m_capacity;
    return true;
  }
  bool IsEmpty() const override { return Count() == 0; }
  // A capacity of 8 holds 7 items and a capacity of 1 holds none. Capacity 0 counts as full, which
  // keeps Push away from the modulo by zero and the null array.
  bool IsFull() const override { return this->m_capacity == 0 || Count() == this->m_capacity - 1; }
  // The item becomes the next one Pop returns.
  virtual void PushFront(const T& element) {
    if (IsFull()) return;
    m_head = m_head == 0 ? this->m_capacity - 1 : m_head - 1;
    this->m_items[m_head] = element;
  }
  virtual bool PeekFront(T& out) const {
    if (IsEmpty()) return false;
    out = this->m_items[m_head];
    return true;
  }
  virtual bool PeekTail(T& out) const {
    if (IsEmpty()) return false;
    out = this->m_items[m_tail == 0 ? this->m_capacity - 1 : m_tail - 1];
    return true;
  }
  virtual void Clear() {
    m_head = m_tail = 0;
    this->m_count = 0;
  }
  int32_t Count() const {
    // After wrapping, with tail 2, head 6 and capacity 8, the count is 2 + 8 - 6 = 4.
    return m_tail >= m_head ? m_tail - m_head : m_tail + this->m_capacity - m_head;
  }

 private:
  int32_t m_tail = 0;
  int32_t m_head = 0;
};
