#pragma once
// The deferred update list of the front-end calculator. While a parameter
// batch is open the table computations only queue themselves; when the
// outermost batch closes each queued computation runs once, at the place of
// its last request. A computation is known by its function, never by its
// name. Kept apart from the calculator so that its order rules can be shown
// with small computations of a test's own.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

template <typename Owner>
class HFeUpdateList {
 public:
  using Fn = void (Owner::*)();
  static constexpr int32_t kCapacity = 1000;
  static constexpr size_t kNameChars = 100;  // 99 and the terminator

  struct Entry {
    Fn fn = nullptr;
    char name[kNameChars] = {};
  };

  // The frame every computation starts with: true when it must return
  // without computing, because a batch is open (it was queued) or because
  // the running list still holds it further on (it runs there).
  bool Intercept(Fn fn, const char* name) {
    if (m_level > 0) {
      Append(fn, name);
      return true;
    }
    if (m_running)
      for (int32_t i = m_runIndex + 1; i < m_count; ++i)
        if (m_entries[static_cast<size_t>(i)].fn == fn) return true;
    return false;
  }

  void Append(Fn fn, const char* name) {
    Entry& e = m_entries[static_cast<size_t>(m_count)];
    e.fn = fn;
    std::strncpy(e.name, name ? name : "", kNameChars - 1);
    e.name[kNameChars - 1] = '\0';
    if (++m_count < kCapacity) return;
    DropEarlierRequests();
    Compact();
  }

  void Open() { ++m_level; }
  void Close() { --m_level; }

  // Runs the list when no batch is open and it is not already running. The
  // count is read again after every call: computations queued during the
  // run (by a batch of their own) run too.
  void RunIfIdle(Owner& owner) {
    if (m_level != 0 || m_running) return;
    m_running = true;
    DropEarlierRequests();
    for (m_runIndex = 0; m_runIndex < m_count; ++m_runIndex) {
      Fn fn = m_entries[static_cast<size_t>(m_runIndex)].fn;
      if (fn != &Owner::NullUpdate) (owner.*fn)();
    }
    m_entries.fill(Entry{});
    m_count = 0;
    m_runIndex = 0;
    m_running = false;
  }

  // Forgets every request (the batch level stays).
  void Reset() {
    m_entries.fill(Entry{});
    m_count = 0;
  }

  int32_t Level() const { return m_level; }
  bool Running() const { return m_running; }
  int32_t Count() const { return m_count; }
  const Entry& At(int32_t i) const { return m_entries[static_cast<size_t>(i)]; }

 private:
  // The latest request of each computation survives; earlier ones become
  // the empty computation.
  void DropEarlierRequests() {
    for (int32_t i = m_count - 1; i >= 1; --i) {
      Fn fn = m_entries[static_cast<size_t>(i)].fn;
      if (fn == &Owner::NullUpdate) continue;
      for (int32_t k = i - 1; k >= 0; --k)
        if (m_entries[static_cast<size_t>(k)].fn == fn) m_entries[static_cast<size_t>(k)].fn = &Owner::NullUpdate;
    }
  }
  void Compact() {
    auto end = std::remove_if(m_entries.begin(), m_entries.begin() + m_count,
                              [](const Entry& e) { return e.fn == &Owner::NullUpdate; });
    std::fill(end, m_entries.end(), Entry{});
    m_count = static_cast<int32_t>(end - m_entries.begin());
  }

  std::array<Entry, kCapacity> m_entries{};
  int32_t m_count = 0;
  int32_t m_runIndex = 0;
  int32_t m_level = 0;
  bool m_running = false;
};
