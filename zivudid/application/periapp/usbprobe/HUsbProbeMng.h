#pragma once
// The single entry to the USB probes: it owns the probe device, polls the
// current probe every 2 ms on its status thread and turns the answers into
// data-ready events, hands image data to the imaging read thread, gives the
// board device register access to the probe, keeps the list of connected
// probes, and reports a lost probe by mail.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pal/HEvent.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbe.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HUsbProbeDevice;
class HUsbStatusThread;

// The probe-loss mails: live imaging halts (IMAGING_MAIL_FREEZE_REQUEST), the
// probe dialogs end (the probe connection mail, to the soft-key bar).
constexpr int32_t PROBE_LOST_IMAGING_TARGET = 3761;
constexpr int32_t PROBE_LOST_DIALOGS_TARGET = 865;

// WaitBitstream results besides -1.
constexpr int32_t USB_BITSTREAM_PICTURE = 103;
constexpr int32_t USB_BITSTREAM_BLOCK = 85;

// ReadImage results.
constexpr int32_t READ_IMAGE_NONE = -1;
constexpr int32_t READ_IMAGE_B = 0;
constexpr int32_t READ_IMAGE_M = 1;
constexpr int32_t READ_IMAGE_BC = 2;
constexpr int32_t READ_IMAGE_PW = 3;
// A block of the ECG channel (48 samples of 16 bytes).
constexpr int32_t READ_IMAGE_ECG = 6;

struct HUsbAvailableData {
  std::string name;
  int32_t open = 0;
  std::unique_ptr<HUsbProbe> descriptor;  // number, id and kind only
};

class HUsbProbeMng {
 public:
  static constexpr int32_t kFrameBufferBytes = 3 * 1024 * 1024;
  static constexpr int32_t kHalf = 131072;

  static HUsbProbeMng* Instance();
  static void DestroyInstance();
  // The manager if it exists, without making one.
  static HUsbProbeMng* Existing();
  // StoreFrame on the manager when there is one, for threads that do not
  // own it (a destruction waits for the store); false without a manager.
  static bool StoreFrameIfExisting(const uint8_t* source, int32_t length);
  // KeepFrameHead likewise.
  static bool KeepFrameHeadIfExisting(int32_t length);
  // The current probe device's kind (5: a wireless probe behind the USB
  // link), 0 without a manager or device; safe from any thread likewise.
  static int32_t ExistingDeviceKind();
  // The probe's reply (ReadReply) and its information word (ReadProbeInfo)
  // for the wireless probe link's threads, likewise; 0 without a manager.
  static int32_t ReadReplyIfExisting(uint8_t* buffer, int32_t capacity);
  static int32_t ReadProbeInfoIfExisting(int32_t index);
  // One bitstream block of the current probe when it is a bitstream device
  // (kind 5), for the live stream's USB thread; 0 without a manager, with
  // another probe or when no block waits.
  static int32_t ReadBitstreamIfExisting(uint8_t* buffer, int32_t capacity, int32_t* length);
  // WaitBitstream on the manager when there is one, likewise; 0 without a
  // manager, or when it went or its probe changed during the wait. No lock
  // is held while it waits.
  static int32_t WaitBitstreamIfExisting(uint8_t* buffer, int32_t capacity, int32_t* length,
                                         HOperationSystem::HEvent* wake);

  // Waits up to 500 ms for data and copies it into buffer (capacity bytes,
  // at least 256 KiB); *length gets the bytes the read delivered. A wake
  // object signalled before any data ends the wait with nothing read.
  int32_t ReadImage(uint8_t* buffer, int32_t capacity, int32_t* length = nullptr,
                    HOperationSystem::HWaitable* wake = nullptr);
  int32_t ReadStorageImage(uint8_t* buffer, int32_t capacity, int32_t* length);
  int32_t ReadReg(uint32_t address, int32_t* destination, int32_t count);
  int32_t WriteReg(uint32_t address, const uint32_t* source, int32_t count);
  int32_t SendCommand(const uint8_t* packet, int32_t length);
  int32_t ReadReply(uint8_t* buffer, int32_t capacity);
  void GetFrame(uint8_t* destination, int32_t length);
  void StoreFrame(const uint8_t* source, int32_t length);
  // As StoreFrame of the buffer's own first length bytes: a frame that
  // ReadImage has just put there stays without being copied again.
  void KeepFrameHead(int32_t length);
  int32_t BuildProbeList();
  const std::vector<HUsbAvailableData>& GetProbeList() const { return m_list; }
  bool IsEntryOpen(int32_t row) const;
  int32_t GetEntryProbeId(int32_t row) const;
  void SelectProbe(int32_t number, const char* name, int32_t open);
  int32_t IsOpened() const { return m_opened.load(); }
  void ResetProbes();
  void DropLostProbe();

  int32_t GetProbeKind();
  int32_t GetFpgaVariant();
  int32_t GetProbeId(bool refresh);
  void GetHeadInfo(int32_t* word);
  int32_t ReadProbeInfo(int32_t index);
  int32_t ReadFrameDirect(uint8_t* buffer, int32_t capacity, int32_t* out);
  // The next bitstream block of a kind-5 probe (its header word first) into
  // buffer: its length, 0 or less when none came; *length likewise.
  int32_t ReadBitstream(uint8_t* buffer, int32_t capacity, int32_t* length);
  // Waits without limit on the current probe's two bitstream events and
  // reads the block the first of them announces into buffer:
  // USB_BITSTREAM_PICTURE for a picture (an H.264 unit), USB_BITSTREAM_BLOCK
  // for a time-line block (its 32-byte header first); *length its bytes (0
  // when the read brought none). -1 when the probe raises no events (a
  // polled one, or none), or the wait fails, ends with the probe's drive or
  // is woken by wake (may be null), which is how its caller's stop ends it.
  int32_t WaitBitstream(uint8_t* buffer, int32_t capacity, int32_t* length, HOperationSystem::HEvent* wake = nullptr);
  // Time-line blocks lost on the way since the last call.
  int32_t TakeDroppedBlocks();
  // The loss reports queued so far (each puts the two mails in the queue).
  int64_t LossReports() const { return m_lossReports.load(); }

  HUsbProbeDevice* Device() const { return m_device.get(); }
  // The current probe's settle time after a stop (ms); without one, none.
  int32_t StopSettleMs(bool lineStop);
  // The application thread (register reads close the probes only there).
  static void SetApplicationThread(uint32_t threadId);

 private:
  friend class HUsbStatusThread;
  HUsbProbeMng();
  ~HUsbProbeMng();
  void StatusPass();
  // The wait before the next status pass (milliseconds).
  int32_t StatusPauseMs();
  void ReportLoss();
  // The block of a kind the probe's event announced: its WaitBitstream
  // result, *length its bytes.
  int32_t TakeSignalledBlock(int32_t kind, uint8_t* buffer, int32_t capacity, int32_t* length);
  // Inverts a frame whose first byte has bit 7 set; true when then at least
  // 65,535 of its first 131,072 bytes are 0xFF (the probe is gone).
  static bool LooksLost(uint8_t* buffer);

  std::mutex m_frameLock;
  std::atomic<int32_t> m_opened{0};
  std::vector<HUsbAvailableData> m_list;
  HOperationSystem::HEvent m_bReady{false, true};
  HOperationSystem::HEvent m_cReady{false, true};
  HOperationSystem::HEvent m_tlReady{false, true};
  HOperationSystem::HEvent m_ecgReady{false, true};
  HOperationSystem::HEvent m_storageFrame{false, true};
  HOperationSystem::HEvent m_storageTimeLine{false, true};
  std::unique_ptr<HUsbProbeDevice> m_device;
  // Untouched zero pages until a frame is put (3 MB).
  HZeroedBytes m_frame;
  size_t m_frameWritten = 0;  // the bytes of m_frame that may be non-zero; under m_frameLock
  // Clears m_frame from n on and marks what is left; under m_frameLock.
  void ZeroFrameFrom(size_t n);
  bool m_lossReported = false;  // status thread only
  std::atomic<int64_t> m_lossReports{0};
  std::atomic<bool> m_bHeld{false};  // a B frame waits for its colour half
  std::unique_ptr<HUsbStatusThread> m_status;
};
