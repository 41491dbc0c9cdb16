#pragma once
// One plugged USB probe. HUsbProbe is the interface the probe device calls
// (under its own lock); HSUsbProbe is the protocol of the vendor-request
// probes: vendor requests, memory reads and writes through the bulk
// endpoints, a 64-byte status block that says which data is ready, and the
// buffered hand-out of B, colour and time-line data.
#include <cstdint>
#include <memory>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class CStDriveSignals;

// Probe kind codes.
constexpr int32_t PROBE_KIND_STORAGE = 1;
constexpr int32_t PROBE_KIND_PLAIN = 2;
constexpr int32_t PROBE_KIND_VENDOR = 3;
constexpr int32_t PROBE_KIND_CH16 = 4;
constexpr int32_t PROBE_KIND_STORAGE2 = 5;

// Poll result values besides the kind in bits 16 and up.
constexpr int32_t POLL_B = 1;
constexpr int32_t POLL_COLOUR = 2;
constexpr int32_t POLL_TIMELINE = 4;
constexpr int32_t POLL_EVENT = 8;
constexpr int32_t POLL_ECG = 0x10;
constexpr int32_t POLL_VENDOR_KIND = 0x40000;
constexpr int32_t POLL_STORAGE_KIND = 0x30000;

class HUsbProbe {
 public:
  HUsbProbe();
  virtual ~HUsbProbe();
  HUsbProbe(const HUsbProbe&) = delete;
  HUsbProbe& operator=(const HUsbProbe&) = delete;

  // Each take copies a waiting slot into destination (capacity bytes of
  // room) and frees the slot: the bytes copied, -1 when nothing waits or it
  // does not fit (the slot is then dropped).
  virtual int32_t TakeBFrame(uint8_t* destination, int32_t capacity) { return -1; }
  virtual int32_t TakeCFrame(uint8_t* destination, int32_t capacity) { return -1; }
  virtual int32_t TakeStorageFrame(uint8_t* destination, int32_t capacity) { return -1; }
  virtual int32_t TakeMDBlock(uint8_t* destination, int32_t capacity) { return -1; }
  // The ECG channel's block: 48 samples of 16 bytes (counter at 2, marker
  // at 8, the sample word at 12).
  virtual int32_t TakeEcgBlock(uint8_t* destination, int32_t capacity) { return -1; }
  virtual int32_t ReadFrameDirect(uint8_t* destination, int32_t capacity) { return -1; }
  // A probe that raises events for its bitstream blocks (kind 0 a picture,
  // 1 a time-line block) instead of being polled: the drive's events while
  // it is open, else null; and the block of a kind its event announced into
  // destination: the bytes read, 0 when none waits, -1 on a failed read.
  virtual std::shared_ptr<CStDriveSignals> BitstreamSignals() { return nullptr; }
  virtual int32_t TakeSignalledBlock(int32_t kind, uint8_t* destination, int32_t capacity) { return -1; }
  virtual int32_t ReadMem(uint32_t address, uint8_t* destination, int32_t length) { return -1; }
  virtual int32_t SendCommand(const uint8_t* packet, int32_t length) { return -1; }
  virtual int32_t WriteMem(uint32_t address, const uint8_t* source, int32_t length) { return -1; }
  virtual int32_t ReadReply(uint8_t* destination, int32_t capacity) { return -1; }
  virtual void SetOpen(bool open) {}
  virtual int32_t IsOpen() { return 0; }
  virtual int32_t GetProbeId(bool refresh) { return -1; }
  virtual int32_t ReadProbeInfo(int32_t index) { return 0; }
  virtual bool DownloadFpga(int32_t flag, const uint8_t* image, int32_t length) { return false; }
  // The common configuration sequence: pulse the configuration line, wait
  // for ready, stream the image, wait for done (each wait up to 1000 polls
  // of 1 ms).
  virtual bool ConfigureFpga(const uint8_t* image, int32_t length);
  virtual void SetSwitch(uint8_t value) {}
  virtual void SetConfigLine(uint8_t value) {}
  virtual bool IsConfigReady() { return true; }
  virtual bool IsConfigDone() { return true; }
  virtual void StreamImage(const uint8_t* image, int32_t length) {}
  virtual int32_t GetFpgaVariant() { return 1; }
  virtual int32_t GetHeadInfo() { return 0; }
  virtual int32_t PollStatus() { return -1; }
  // Time-line blocks the probe announced but that did not arrive whole since
  // the last call.
  virtual int32_t TakeDroppedBlocks() { return 0; }
  // Whether the host pauses after each register write and command.
  virtual bool NeedsWritePauses() const { return true; }
  // How long the status poll may wait before the next pass (pollMs unless
  // the link knows when its status changes).
  virtual int32_t StatusQuietMs(int32_t pollMs) { return pollMs; }
  // How long the probe needs after a stop before a new start.
  virtual int32_t StopSettleMs(bool lineStop) const { return lineStop ? 30 : 300; }

  int32_t GetKind() const { return m_kind; }
  int8_t GetNumber() const { return m_number; }
  void SetNumber(int8_t number) { m_number = number; }
  int32_t StoredProbeId() const { return m_probeId; }
  void SetProbeId(int32_t id) { m_probeId = id; }
  void SetHeads(int32_t head1, int32_t head2, int32_t active, int32_t twoHeads);
  // Head-1 id, head-2 id, active head and two-head flag, a byte each.
  int32_t PackHeadRecord() const;

 protected:
  HOperationSystem::HLock m_linkLock;
  int32_t m_probeId = 0;
  int32_t m_kind = PROBE_KIND_PLAIN;
  int8_t m_number = 0;
  int32_t m_head1 = 0, m_head2 = 0, m_activeHead = 0, m_twoHeads = 0;
};

class HSUsbProbe : public HUsbProbe {
 public:
  static constexpr int32_t kBBytes = 0x200000;
  static constexpr int32_t kSlotBytes = 0x20000;
  static constexpr int32_t kTransferBytes = 655360;
  static constexpr int32_t kPreamble = 2048;
  static constexpr int32_t kMaxRead = kTransferBytes - kPreamble;

  HSUsbProbe();
  int32_t TakeBFrame(uint8_t* destination, int32_t capacity) override;
  int32_t TakeCFrame(uint8_t* destination, int32_t capacity) override;
  int32_t TakeMDBlock(uint8_t* destination, int32_t capacity) override;
  int32_t TakeEcgBlock(uint8_t* destination, int32_t capacity) override;
  // Status bit 2 of the first byte: an ECG block waits at kEcgAddress.
  static constexpr uint32_t kEcgAddress = 0x70000;
  static constexpr int32_t kEcgBlockBytes = 48 * 16;
  void SetOpen(bool open) override;
  int32_t IsOpen() override { return m_open; }
  bool DownloadFpga(int32_t flag, const uint8_t* image, int32_t length) override;
  void SetSwitch(uint8_t value) override;
  void SetConfigLine(uint8_t value) override;
  bool IsConfigReady() override;
  bool IsConfigDone() override;
  int32_t GetFpgaVariant() override;
  int32_t GetHeadInfo() override { return PackHeadRecord(); }
  int32_t PollStatus() override;
  int32_t TakeDroppedBlocks() override {
    int32_t n = m_droppedBlocks;
    m_droppedBlocks = 0;
    return n;
  }

  // One vendor request (answer may be null: the answer is dropped).
  virtual int32_t ControlRequest(uint8_t request, uint8_t value0, uint8_t value1, uint8_t* answer) { return -1; }
  virtual int32_t ReadStatus(uint8_t* block) { return ControlRequest(50, 0, 0, block); }
  virtual bool HasDevice() const { return false; }
  uint8_t SwitchValue() const { return m_switch; }
  bool IsBReady() const { return m_b.ready; }

 protected:
  struct Slot {
    bool ready = false;
    int32_t length = 0;
    HZeroedBytes buffer;
  };
  static int32_t Take(Slot& slot, uint8_t* destination, int32_t capacity);
  // The memory wire sequence: request 48, the address on the bulk endpoint,
  // request 49, then the data. Reads copy the payload after the 2048-byte
  // preamble when the read succeeded.
  int32_t ReadMemWire(uint32_t address, uint8_t* destination, int32_t length);
  int32_t WriteMemWire(uint32_t address, const uint8_t* source, int32_t length);
  void SendAddress(uint32_t address);
  virtual int32_t BulkWrite(const uint8_t* data, int32_t length, int32_t timeoutMs) { return -1; }
  virtual int32_t BulkRead(uint8_t* data, int32_t length, int32_t timeoutMs) { return -1; }

  int32_t m_open = 0;
  Slot m_b, m_c, m_timeLine, m_ecg;
  // Untouched zero pages until a transfer writes them (about 3 MB with the
  // slots).
  HZeroedBytes m_transfer;
  HZeroedBytes m_rawTimeLine;
  const uint8_t* m_keptImage = nullptr;
  int32_t m_keptLength = 0;
  uint8_t m_switch = 0;
  int32_t m_droppedBlocks = 0;
};
