#pragma once
// The one path to the scanner's registers. Its PCI face goes to the
// backbone board's driver (absent on units without the board: every such
// request then fails at once); its probe face sends the control registers
// 0 to 16 to the current probe at 0x1FC00 + 4 r, over USB or the wireless
// link, whether or not the board is there.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace HOperationSystem {
class HEvent;
}

class HBaseDevice {
 public:
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;

 protected:
  ~HBaseDevice() = default;
};

class HBackboneDev : public HBaseDevice {
 public:
  static constexpr uint32_t kProbeRegisterBase = 0x1FC00;
  static constexpr int32_t kRequestTimeoutMs = 2000;
  static constexpr int32_t kDmaTimeoutMs = 20000;

  static HBackboneDev& Instance();
  ~HBackboneDev();

  bool Open() override;
  void Close() override;
  bool IsOpen() override { return m_open.load(); }

  // --- PCI face ---
  bool ReadRegs(uint32_t address, uint32_t* buffer, uint32_t count);
  bool WriteRegs(uint32_t address, const uint32_t* buffer, uint32_t count);
  bool StartScan();
  bool StopScan();
  bool SendControlValue(uint32_t value);
  bool SendControl();
  bool RegisterEvent(HOperationSystem::HEvent* event);
  bool ReleaseEvent();
  bool RegisterMonitorEvent(HOperationSystem::HEvent* event);
  bool UnregisterMonitorEvent();
  bool RegisterEcgEvent(HOperationSystem::HEvent* event);
  bool UnregisterEcgEvent();
  bool LeavePowerSave();
  bool EnterPowerSave();
  bool ReadDmaBlock(uint32_t area, uint32_t offset, uint32_t count, uint32_t* buffer);
  bool PrepareDmaRead();
  bool WaitDmaRead(int32_t milliseconds);
  // The imaging device layer's register read: nothing is read.
  bool ReadRegisters(void*, int32_t, int32_t) { return true; }
  bool SetSleep(int32_t) { return false; }

  // --- probe face ---
  bool ReadCtrlReg(int32_t selector, int32_t reg, uint32_t* value, int32_t width);
  bool WriteCtrlReg(int32_t selector, int32_t reg, uint32_t value);
  static bool ReadProbeRegs(uint32_t address, uint32_t* buffer, int32_t count);
  static bool WriteProbeRegs(uint32_t address, const uint32_t* buffer, int32_t count);
  static bool ReadProbeBuffer(uint8_t* buffer, int32_t bytes);
  // How long the linked probe needs after a stop before a new start, as the
  // probe declares it (a wireless probe's is the hardware's own); without a
  // link nothing was stopped, so nothing settles.
  static int32_t StopSettleMs(bool lineStop);

  // The register image callers read instead while the PCI face is closed
  // (a unit without the backbone board, the simulated unit among them): a
  // word never set reads 0.
  void SetImageReg(uint32_t address, uint32_t value);
  uint32_t ImageReg(uint32_t address) const;

  uint16_t RunModeWord() const { return m_runMode.load(); }
  // Back to the state of a new device (tests).
  void ResetForTests();
  // Shorter waits for tests.
  void SetRequestTimeoutMs(int32_t ms) { m_timeoutMs = ms; }

 private:
  HBackboneDev() = default;
  bool Request(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes);

  std::atomic<bool> m_open{false};
  std::atomic<bool> m_dmaRegistered{false};
  std::atomic<uint16_t> m_runMode{4};
  std::atomic<uint32_t> m_lastGoodReg0{0};
  std::atomic<int32_t> m_timeoutMs{kRequestTimeoutMs};
  mutable std::mutex m_imageLock;
  std::map<uint32_t, uint32_t> m_image;
};
