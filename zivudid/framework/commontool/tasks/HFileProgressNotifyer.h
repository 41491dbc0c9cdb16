#pragma once
// Progress of work done file by file: the worker says how far it is inside
// the current file (Notify) and when a file is finished (NotifyStored); whoever
// watches may ask it to stop, which the worker reads after each file.
#include <atomic>
#include <cstdint>
#include <functional>

class HFileProgressNotifyer {
 public:
  // done, total, and the flag the callee sets to stop the work.
  using Callback = std::function<void(int32_t done, int32_t total, std::atomic<bool>* cancel)>;

  HFileProgressNotifyer() = default;
  HFileProgressNotifyer(Callback callback, int32_t current, int32_t count)
      : m_current(current), m_count(count), m_callback(std::move(callback)) {}
  virtual ~HFileProgressNotifyer() = default;
  HFileProgressNotifyer(const HFileProgressNotifyer&) = delete;
  HFileProgressNotifyer& operator=(const HFileProgressNotifyer&) = delete;

  virtual void Notify(int32_t done, int32_t total) {
    if (m_callback) m_callback(done, total, &m_cancel);
  }
  virtual void NotifyStored() {
    if (m_callback) m_callback(m_current, m_count, &m_cancel);
  }

  // The file under way, 1-based, of count.
  void SetCurrent(int32_t current) { m_current = current; }
  void SetCount(int32_t count) { m_count = count; }
  int32_t GetCurrent() const { return m_current; }
  int32_t GetCount() const { return m_count; }
  bool IsCancelled() const { return m_cancel.load(); }

 protected:
  void Cancel() { m_cancel.store(true); }

 private:
  int32_t m_current = 1;
  int32_t m_count = 1;
  Callback m_callback;
  std::atomic<bool> m_cancel{false};
};
