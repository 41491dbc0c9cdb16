#pragma once
// The scan watchdog (object 3690): while the front end scans, it counts the
// idle time of the application loop and, every ten seconds of it, looks
// whether packets came in meanwhile. None means the image stopped arriving:
// the imaging system is told once (it warns the user), and the watchdog
// rests until scanning starts again. The calculator owns it and starts and
// stops it with the scan.
#include <cstdint>

#include "src/kernel/HObject.h"

class HScanMonitor : public HObject {
 public:
  static constexpr int32_t kObjectId = 3690;
  // Idle time between two looks at the packet count.
  static constexpr int32_t kCheckMs = 10000;

  HScanMonitor();
  ~HScanMonitor() override;
  const char* GetClassName() const override { return "HScanMonitor"; }
  void OnMail(HMessage& record) override;

  void Start();
  void Stop();
  bool IsActive() const { return m_active; }

 private:
  void Check();
  void Unsubscribe();

  int32_t m_lastPacketCount = 0;
  uint32_t m_lastTick = 0;
  bool m_active = false;
  bool m_subscribed = false;
  int64_t m_elapsedMs = 0;
};
