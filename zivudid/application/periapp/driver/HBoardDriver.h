#pragma once
// The board drivers as this program reaches them: a request carries a
// control code, an input record and an output buffer, and may finish later
// on the driver's side. The host installs a driver where a board exists;
// without one every board request fails at once.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// One request in flight: the driver calls Finish once it no longer touches
// the request's buffers.
class HBoardRequest {
 public:
  // transferred: the bytes the driver put into the output buffer.
  void Finish(bool ok, uint32_t transferred = 0) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_ok = ok;
    m_transferred = transferred;
    m_finished = true;
    m_changed.notify_all();
  }
  // False when the time passed first.
  bool WaitFinished(int32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return m_finished; });
  }
  // Waits whatever it takes: nothing may leave while the driver works.
  void WaitFinished() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [&] { return m_finished; });
  }
  bool Ok() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_ok;
  }
  uint32_t Transferred() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_transferred;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_finished = false;
  bool m_ok = false;
  uint32_t m_transferred = 0;
};

constexpr int32_t BOARD_DONE = 0;
constexpr int32_t BOARD_PENDING = 997;

class HBoardDriver {
 public:
  virtual ~HBoardDriver() = default;
  // BOARD_DONE (finished: the driver has called Finish), BOARD_PENDING (it
  // calls Finish later, from any thread), or another error.
  virtual int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                         HBoardRequest& request) = 0;
  // Asks the driver to give a pending request up; it still calls Finish
  // once it no longer touches the request's buffers.
  virtual void Cancel(HBoardRequest& request) = 0;
};

void InstallBoardDriver(HBoardDriver* driver);
HBoardDriver* GetBoardDriver();

// One request to the driver, waited for at most timeoutMs. A request
// still pending then is cancelled, and the call returns only once the driver
// is done with the buffers (so they may live on the caller's stack).
// transferred (when given) gets the bytes the driver delivered, 0 on failure.
bool BoardRequest(HBoardDriver* driver, uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                  int32_t timeoutMs, uint32_t* transferred = nullptr);
