#pragma once
// How the engine reaches the scanner and hands on what it receives: the
// device interface (blocks from the board, outcomes the application must
// learn) and the packet parser (splits each block by mode). The base classes
// give harmless defaults; the application installs its implementations.
#include <cstdint>

namespace HOperationSystem {
class HEvent;
}

// Outcomes the application learns by mail. A lost package leaves the image
// inactive: the imaging system reports it and refreshes the front end.
constexpr int32_t MAIL_PACKAGE_LOST = 2336;
constexpr int32_t MAIL_SAVE_STATUS = 2371;
// A save-status mail carries its value in the low 32 bits of its data and
// the ticket of the save it belongs to above them (0: no particular save).
static_assert(sizeof(intptr_t) == 8, "the save ticket rides above the value");
constexpr intptr_t SaveStatusData(int32_t value, uint32_t ticket) {
  return static_cast<intptr_t>(static_cast<uint64_t>(ticket) << 32 | static_cast<uint32_t>(value));
}
constexpr uint32_t SaveStatusTicket(intptr_t data) { return static_cast<uint32_t>(static_cast<uint64_t>(data) >> 32); }
constexpr int32_t MAIL_DEVICE_PROGRESS = 2450;
// The wide-view sweep's speed class changed (read it from the wide-view
// parameters' status). Mail 2 is the loop's idle tick here, so the report
// takes an id of its own.
constexpr int32_t MAIL_SWEEP_SPEED = 2467;

class HRealDevice {
 public:
  virtual ~HRealDevice() = default;
  virtual bool ReadBlock(void* buffer, int32_t size, int32_t eventIndex) { return false; }
  virtual bool SetDataEvent(HOperationSystem::HEvent* event) { return false; }
  virtual bool ClearDataEvent() { return false; }
  virtual void ReportPackageLost() {}
  virtual bool IsBoardOpen() { return false; }
  virtual bool IsEcgNotReady() { return false; }
  virtual void SpareA(intptr_t, intptr_t) {}
  virtual void SpareB(intptr_t, intptr_t) {}
  virtual void SpareC(intptr_t) {}
  virtual void ReportSaveStatus(int32_t status, int32_t value) {}
  virtual void SpareD() {}
  virtual void SpareE(intptr_t, intptr_t) {}
  virtual void SendVolumeParams(int32_t a, int32_t b, bool flag, int32_t d) {}
  virtual void SetProgress(int32_t value, float fraction) {}
  virtual void NotifyProgress(int32_t value, int32_t kind) {}
  // The spectral optimisation left a proposal in its box (any thread).
  virtual void ReportOptimised() {}
  virtual void UpdateEnhanceMode() {}
  // The wide-view sweep's speed class changed (the stitching thread).
  virtual void ReportSweepSpeed() {}

  // Installs a device, deleting the one installed before; null empties the
  // slot. Called on the application thread while no imaging thread runs.
  static void Install(HRealDevice* device);
  static HRealDevice* GetInstance();
};

class HParsePacket {
 public:
  virtual ~HParsePacket() = default;
  virtual bool SpareA(intptr_t, intptr_t, intptr_t, intptr_t) { return false; }
  // block: a received block of `length` bytes (32-byte package header, then
  // the payload). False when the block was refused.
  virtual bool Parse(uint8_t* block, int32_t length, intptr_t second, intptr_t third) { return false; }
  virtual bool SpareB(intptr_t, intptr_t, intptr_t, intptr_t) { return false; }
  virtual void ResetProcessors() {}
  virtual void Stop() {}
  virtual uint8_t* GetBuffer() { return nullptr; }
  virtual int32_t GetBufferSize() { return 0; }
  virtual void SetDump(bool on) {}
  virtual void SpareC(intptr_t) {}
  virtual void SpareD() {}
  virtual void SetEcgLoopCounter(void* counter) {}
  virtual int32_t OnZivudidCommand(uint32_t message, int32_t kind, intptr_t value) { return 0; }

 protected:
  bool m_flag = false;
};
