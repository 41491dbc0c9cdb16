#pragma once
// Collects the requests that parts of the system place on the front end's
// power state and switches it, but not at once: a new state waits out a
// seven-second switch delay, so that requests which come and go quickly do
// not make the hardware switch back and forth; a withdrawal applies at once.
// The concrete manager receives the requests and says what applying means.
// Application thread only.
#include <cstdint>
#include <list>

#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HChangeBatch.h"

class HFePowerMngBase;

// The switch delay: its expiry applies the owner's state once, inside a
// change batch of the imaging system.
class UFePowerSwitchAlarmee : public HAsyncTimerForUISC {
 public:
  explicit UFePowerSwitchAlarmee(HFePowerMngBase* owner) : m_owner(owner) {}
  ~UFePowerSwitchAlarmee() override { m_owner = nullptr; }
  static bool IsRepeating() { return true; }
  void OnTimer() override;

 private:
  HFePowerMngBase* m_owner;
};

class HFePowerMngBase : public HObject {
 public:
  static constexpr uint32_t kSwitchDelayUs = 7000000;
  // The bit that pauses scanning while its request stands; not a power bit.
  static constexpr uint32_t kPauseBit = 4;

  struct Request {
    int32_t requester;
    uint32_t state;
  };

  HFePowerMngBase(HObject* parent, int32_t id);
  ~HFePowerMngBase() override;

  virtual void HandleRequest(int32_t /*operation*/, uint32_t /*state*/, int32_t /*requester*/) {}
  virtual void ApplyPowerState() {}

  uint32_t GetPowerState() const { return m_state; }
  bool IsSwitchPending() const { return m_pending; }
  const std::list<Request>& Requests() const { return m_requests; }

  void StartSwitchDelay();
  void RestartSwitchDelay();
  void CancelSwitchDelay();
  void ApplyNow();

 protected:
  friend class UFePowerSwitchAlarmee;
  std::list<Request> m_requests;
  UFePowerSwitchAlarmee* m_switchTimer;
  bool m_pending = false;
  uint32_t m_state = 0;
};
