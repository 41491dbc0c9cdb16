#pragma once
// The probe interface manager (object 3728): a board event raises the
// probe selector's interrupt, and the manager reads the selector's status
// and answers a probe key press (freeze toggle) or a change of the probes
// in the sockets, telling the probe slots (3663) what changed. Application
// thread only.
#include <array>
#include <cstdint>

#include "src/kernel/HObject.h"

class HProbeLinkHost;

// The probe socket selector. This system has no selector hardware: the
// fixed answers below stand in for it, and a real selector (or a test)
// installs its own. Status bits: 3 probe key, 2 an event with nothing to
// do, the other bits of 0x1FFED a socket change.
class HProbeSocketSelector {
 public:
  virtual ~HProbeSocketSelector() = default;
  virtual bool HasSelector() { return true; }
  virtual void ReadSockets(std::array<int32_t, 3>& ids, uint8_t& multiSocket, int32_t /*option*/) {
    ids = {};
    multiSocket = 1;
  }
  virtual int32_t GetSocketProbeId(int32_t /*socket*/, int32_t /*option*/) { return 0; }
  virtual int32_t GetMode() { return 0; }
  virtual uint32_t ReadStatus() { return 0; }
  virtual void Acknowledge(uint32_t /*value*/) {}
  virtual void SelectSocket(int32_t /*socket*/) {}
  // Lets the selector settle after it appeared (two milliseconds).
  virtual bool Settle();

  static HProbeSocketSelector& Get();
  // Null puts the fixed selector back.
  static void Install(HProbeSocketSelector* selector);
};

class HProbeIntManager : public HObject {
 public:
  static constexpr int32_t kObjectId = 3728;
  static constexpr int32_t kSelectorInterrupt = 24554;
  static constexpr uint32_t kInterruptLine = 0x400;

  HProbeIntManager();
  ~HProbeIntManager() override;
  const char* GetClassName() const override { return "HProbeIntManager"; }
  void OnMail(HMessage& record) override;

  void HandleSelectorInterrupt();
  bool FrozenAtInterrupt() const { return m_frozenAtInterrupt != 0; }

 private:
  void RefreshSockets();
  bool CheckSocketChanges();
  void OnSocketChange();

  uint8_t m_prevMulti = 0;
  std::array<int32_t, 3> m_prevIds{};
  uint8_t m_frozenAtInterrupt = 0;
};

// The probe kind of a stored probe (4: socket 0 only where a selector
// takes several, 5: volume probe; 0 unknown).
int32_t ProbeKindOf(int32_t probeId);
bool IsSupportedProbe(int32_t probeId);

// What the probe link asks of the imaging tree: a lost link tells the probe
// slots and freezes, and the sockets are read through the selector above.
// The imaging root installs it while it stands.
HProbeLinkHost& GetImagingProbeLinkHost();

// Lives while the imaging root's start-up sequence runs (one process-wide
// flag): a mass-storage probe selected again meanwhile is not announced to
// the wireless terminal, which hears of the probe when the sequence ends.
class HImagingStartUp {
 public:
  HImagingStartUp();
  ~HImagingStartUp();
  HImagingStartUp(const HImagingStartUp&) = delete;
  HImagingStartUp& operator=(const HImagingStartUp&) = delete;
  static bool Running();
};
