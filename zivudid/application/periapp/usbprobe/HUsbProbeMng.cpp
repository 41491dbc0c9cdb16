#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstring>
#include <new>

#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"
#include "pal/HTask.h"
#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"
#include "zivudid/application/periapp/usbprobe/HProbeTrace.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/usb/ddk/CStDriveSignals.h"

using namespace HOperationSystem;

namespace {
std::mutex g_instanceLock;
std::atomic<HUsbProbeMng*> g_instance{nullptr};
std::atomic<uint32_t> g_appThread{0};
constexpr int32_t kReadWaitTicks = 50;  // 500 ms
constexpr int32_t kLostFfCount = 65535;
// The probe's status is asked for this often, unless its link knows that it
// stays as it is for longer.
constexpr int32_t kStatusPollMs = 2;

// A record for the application thread, published there by its mail id.
void QueueMail(intptr_t receiver, int32_t mailId, uint16_t param, intptr_t data) {
  SendToAppThread(HMessage(nullptr, receiver, mailId, param, data));
}
}  // namespace

class HUsbStatusThread : public HTask {
 public:
  explicit HUsbStatusThread(HUsbProbeMng& owner) : m_owner(owner) {}
  ~HUsbStatusThread() override { Terminate(); }
  int32_t Run() override {
    while (!IsStopRequested()) {
      if (GetMonotonicClock().SleepMs(m_owner.StatusPauseMs()) != 0) break;
      m_owner.StatusPass();
    }
    return 0;
  }

 private:
  HUsbProbeMng& m_owner;
};

HUsbProbeMng* HUsbProbeMng::Instance() {
  if (HUsbProbeMng* m = g_instance.load()) return m;
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (!g_instance.load()) g_instance = new HUsbProbeMng();
  return g_instance.load();
}

HUsbProbeMng* HUsbProbeMng::Existing() { return g_instance.load(); }

bool HUsbProbeMng::StoreFrameIfExisting(const uint8_t* source, int32_t length) {
  // Under the instance lock: the manager cannot be destroyed while another
  // thread's frame goes into it.
  std::lock_guard<std::mutex> guard(g_instanceLock);
  HUsbProbeMng* m = g_instance.load();
  if (m) m->StoreFrame(source, length);
  return m != nullptr;
}

bool HUsbProbeMng::KeepFrameHeadIfExisting(int32_t length) {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  HUsbProbeMng* m = g_instance.load();
  if (m) m->KeepFrameHead(length);
  return m != nullptr;
}

int32_t HUsbProbeMng::ExistingDeviceKind() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  HUsbProbeMng* m = g_instance.load();
  return m ? m->GetProbeKind() : 0;
}

int32_t HUsbProbeMng::ReadReplyIfExisting(uint8_t* buffer, int32_t capacity) {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  HUsbProbeMng* m = g_instance.load();
  return m ? m->ReadReply(buffer, capacity) : 0;
}

int32_t HUsbProbeMng::ReadProbeInfoIfExisting(int32_t index) {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  HUsbProbeMng* m = g_instance.load();
  return m ? m->ReadProbeInfo(index) : 0;
}

int32_t HUsbProbeMng::ReadBitstreamIfExisting(uint8_t* buffer, int32_t capacity, int32_t* length) {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  HUsbProbeMng* m = g_instance.load();
  if (length) *length = 0;
  return m ? m->ReadBitstream(buffer, capacity, length) : 0;
}

int32_t HUsbProbeMng::WaitBitstreamIfExisting(uint8_t* buffer, int32_t capacity, int32_t* length, HEvent* wake) {
  if (length) *length = 0;
  std::shared_ptr<CStDriveSignals> signals;
  {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    HUsbProbeMng* m = g_instance.load();
    if (!m) return 0;
    signals = m->m_device->BitstreamSignals();
  }
  // The wait has no limit, so it holds nothing the manager's end would
  // wait for; the drive's events live as long as anyone waits on them.
  if (!signals || !buffer || capacity <= 0) return -1;
  const int32_t kind = signals->Wait(wake);
  if (kind < 0) return -1;
  std::lock_guard<std::mutex> guard(g_instanceLock);
  HUsbProbeMng* m = g_instance.load();
  if (!m || m->m_device->BitstreamSignals() != signals) return 0;
  return m->TakeSignalledBlock(kind, buffer, capacity, length);
}

void HUsbProbeMng::DestroyInstance() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  delete g_instance.exchange(nullptr);
}

void HUsbProbeMng::SetApplicationThread(uint32_t threadId) { g_appThread = threadId; }

HUsbProbeMng::HUsbProbeMng() : m_device(std::make_unique<HUsbProbeDevice>()), m_frame(AllocateZeroedBytes(kFrameBufferBytes)) {
  if (!m_frame) throw std::bad_alloc();
  m_status = std::make_unique<HUsbStatusThread>(*this);
  m_status->SetPriority(PAL_PRIORITY_HIGHEST);
  m_status->Resume();
}

HUsbProbeMng::~HUsbProbeMng() {
  // The status thread ends before the device it polls goes.
  if (m_status->Terminate() != PAL_OK) {
    std::fprintf(stderr, "HUsbProbeMng: the probe status thread did not end\n");
    (void)m_status.release();
    (void)m_device.release();
    return;
  }
  m_status.reset();
  m_device.reset();
}

void HUsbProbeMng::ReportLoss() {
  ++m_lossReports;
  QueueMail(PROBE_LOST_IMAGING_TARGET, IMAGING_MAIL_FREEZE_REQUEST, 1, 1);
  QueueMail(PROBE_LOST_DIALOGS_TARGET, PROBE_MAIL_CONNECTION, 1, 1);
}

int32_t HUsbProbeMng::StatusPauseMs() { return m_device->StatusQuietMs(kStatusPollMs); }
int32_t HUsbProbeMng::StopSettleMs(bool lineStop) { return m_device->StopSettleMs(lineStop); }

void HUsbProbeMng::StatusPass() {
  int32_t status = m_device->PollStatus();
  if (status < 0) {
    if (status == -2 && !m_lossReported) {
      ReportLoss();
      m_lossReported = true;
    }
    GetMonotonicClock().SleepMs(100);
    return;
  }
  m_lossReported = false;
  uint32_t kind = static_cast<uint32_t>(status) >> 16;
  if (kind == 4) {
    if (status & POLL_B) m_bReady.Set();
    if (status & POLL_COLOUR) m_cReady.Set();
    if (status & POLL_TIMELINE) {
      m_tlReady.Set();
      ProbeTrace("USBProbe T Img Int  %lld \n", static_cast<long long>(GetMonotonicClock().NowMs()));
    }
    if (status & POLL_ECG) m_ecgReady.Set();
  } else if (kind == 3) {
    if (status & POLL_B) m_storageFrame.Set();
    if (status & POLL_TIMELINE) m_storageTimeLine.Set();
  }
}

bool HUsbProbeMng::LooksLost(uint8_t* buffer) {
  if (buffer[0] & 0x80)
    for (int32_t i = 0; i < kHalf; ++i) buffer[i] = static_cast<uint8_t>(~buffer[i]);
  int32_t ff = 0;
  for (int32_t i = 0; i < kHalf; ++i) ff += buffer[i] == 0xFF;
  return ff >= kLostFfCount;
}

int32_t HUsbProbeMng::ReadImage(uint8_t* buffer, int32_t capacity, int32_t* length, HWaitable* wake) {
  if (length) *length = 0;
  if (!buffer || capacity < 2 * kHalf) return READ_IMAGE_NONE;
  // A B frame kept for its colour half takes that half first: frames that
  // come faster than they are read would otherwise keep the colour waiting.
  const bool colourFirst = m_bHeld.load() && g_bModeC;
  // The wake comes last: a frame that is there goes first.
  HWaitable* events[5] = {m_bReady.GetWaitable(), m_cReady.GetWaitable(), m_tlReady.GetWaitable(),
                          m_ecgReady.GetWaitable(), wake};
  if (colourFirst) std::swap(events[0], events[1]);
  int32_t which = -1;
  if (WaitForObjects(events, wake ? 5 : 4, false, kReadWaitTicks, &which) != PAL_OK || which == 4)
    return READ_IMAGE_NONE;
  if (colourFirst && which < 2) which = 1 - which;
  if (m_opened.load() != 1) return READ_IMAGE_NONE;
  switch (which) {
    case 0: {
      int32_t n = m_device->ReadBImage(buffer, capacity);
      if (n >= 0 && n >= kHalf && LooksLost(buffer)) {
        ReportLoss();
        return READ_IMAGE_NONE;
      }
      if (n < 0) {
        m_opened = 0;
        m_device->CloseAll();
        ProbeTrace("USBProbe B Img Read Error \n");
        return READ_IMAGE_NONE;
      }
      {
        std::lock_guard<std::mutex> guard(m_frameLock);
        std::memcpy(m_frame.get(), buffer, static_cast<size_t>(n));
        m_frameWritten = std::max(m_frameWritten, static_cast<size_t>(n));
      }
      if (length) *length = n;
      // With colour on, the frame waits for its colour half.
      m_bHeld = g_bModeC.load();
      return g_bModeC ? READ_IMAGE_NONE : READ_IMAGE_B;
    }
    case 1: {
      m_bHeld = false;
      int32_t n = m_device->ReadCImage(buffer, capacity);
      if (n < 0) {
        // A failed colour read must not pass stale bytes on as a frame.
        m_opened = 0;
        m_device->CloseAll();
        ProbeTrace("USBProbe C Img Read Error \n");
        return READ_IMAGE_NONE;
      }
      if (buffer[0] & 0x80)
        for (int32_t i = 0; i < kHalf; ++i) buffer[i] = static_cast<uint8_t>(~buffer[i]);
      std::lock_guard<std::mutex> guard(m_frameLock);
      std::memcpy(m_frame.get() + kHalf, buffer, kHalf);
      m_frameWritten = std::max(m_frameWritten, static_cast<size_t>(2 * kHalf));
      std::memcpy(buffer, m_frame.get(), 2 * kHalf);
      if (length) *length = 2 * kHalf;
      return READ_IMAGE_BC;
    }
    case 3: {
      // ECG samples come only while the ECG channel is on; a block that
      // waited across a switch-off is dropped.
      const int32_t n = m_device->ReadEcgImage(buffer, capacity);
      if (n <= 0 || !g_bModeEcg) return READ_IMAGE_NONE;
      if (length) *length = n;
      return READ_IMAGE_ECG;
    }
    default: {
      int64_t start = GetMonotonicClock().NowMs();
      int32_t n = m_device->ReadMDImage(buffer, capacity);
      if (n < 0) {
        m_opened = 0;
        m_device->CloseAll();
        ProbeTrace("USBProbe MD Img Read Error \n");
        return READ_IMAGE_NONE;
      }
      ProbeTrace("USBProbe MD Img Read  %lld \n", static_cast<long long>(GetMonotonicClock().NowMs() - start));
      if (length) *length = n;
      // A CW block is a Zivudid block as a PW one is.
      if (g_bModePw || g_bModeCw) return READ_IMAGE_PW;
      return g_bModeM ? READ_IMAGE_M : READ_IMAGE_NONE;
    }
  }
}

int32_t HUsbProbeMng::ReadStorageImage(uint8_t* buffer, int32_t capacity, int32_t* length) {
  HWaitable* events[2] = {m_storageFrame.GetWaitable(), m_storageTimeLine.GetWaitable()};
  int32_t which = -1;
  if (WaitForObjects(events, 2, false, PAL_WAIT_FOREVER, &which) != PAL_OK) return -1;
  if (which == 0) {
    *length = m_device->ReadStorageFrame(buffer, capacity);
    return 103;
  }
  *length = m_device->ReadMDImage(buffer, capacity);
  return 85;
}

int32_t HUsbProbeMng::ReadReg(uint32_t address, int32_t* destination, int32_t count) {
  if (!destination || count < 0) return -1;
  int32_t r = m_device->ReadMem(address, reinterpret_cast<uint8_t*>(destination), 4 * count);
  if (r < 0 && g_appThread.load() != 0 && CurrentThreadId() == g_appThread.load()) m_device->CloseAll();
  return r;
}

int32_t HUsbProbeMng::WriteReg(uint32_t address, const uint32_t* source, int32_t count) {
  if (!source || count < 0) return -1;
  // The words go out little-endian, whatever the host order.
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  for (int32_t i = 0; i < count; ++i)
    for (int32_t b = 0; b < 4; ++b) bytes[static_cast<size_t>(i) * 4 + b] = static_cast<uint8_t>(source[i] >> (8 * b));
  int32_t r = m_device->WriteMem(address, bytes.data(), 4 * count);
  if (r < 0) m_device->CloseAll();
  if (m_device->NeedsWritePauses()) GetMonotonicClock().SleepMs(1);
  return r;
}

int32_t HUsbProbeMng::SendCommand(const uint8_t* packet, int32_t length) {
  int32_t r = m_device->SendCommand(packet, length);
  if (r < 0) {
    if (m_opened.load() == 1) GetMonotonicClock().SleepMs(100);
    else m_device->CloseAll();
  }
  if (m_device->NeedsWritePauses()) GetMonotonicClock().SleepMs(1);
  return r;
}

int32_t HUsbProbeMng::ReadReply(uint8_t* buffer, int32_t capacity) { return m_device->ReadReply(buffer, capacity); }

void HUsbProbeMng::GetFrame(uint8_t* destination, int32_t length) {
  if (!destination || length <= 0) return;
  std::lock_guard<std::mutex> guard(m_frameLock);
  std::memcpy(destination, m_frame.get(), static_cast<size_t>(std::min(length, kFrameBufferBytes)));
}

void HUsbProbeMng::StoreFrame(const uint8_t* source, int32_t length) {
  std::lock_guard<std::mutex> guard(m_frameLock);
  // The frame is the new bytes and zeros after them; past what was ever
  // written the buffer is zero already, so only the rest is cleared.
  const size_t n = source && length > 0 ? std::min(static_cast<size_t>(length), static_cast<size_t>(kFrameBufferBytes)) : 0;
  if (n > 0) std::memcpy(m_frame.get(), source, n);
  ZeroFrameFrom(n);
}

void HUsbProbeMng::KeepFrameHead(int32_t length) {
  std::lock_guard<std::mutex> guard(m_frameLock);
  ZeroFrameFrom(std::min(static_cast<size_t>(std::max(length, 0)), static_cast<size_t>(kFrameBufferBytes)));
}

void HUsbProbeMng::ZeroFrameFrom(size_t n) {
  if (m_frameWritten > n) std::memset(m_frame.get() + n, 0, m_frameWritten - n);
  m_frameWritten = n;
}

int32_t HUsbProbeMng::BuildProbeList() {
  int32_t count = m_device->Rescan();
  m_list.clear();
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i) {
    auto number = static_cast<int8_t>(i);
    int32_t id = m_device->GetProbeIdAt(number);
    if (id <= 0) continue;
    HUsbAvailableData entry;
    entry.descriptor = std::make_unique<HUsbProbe>();
    entry.descriptor->SetNumber(number);
    entry.descriptor->SetProbeId(id);
    const char* model = ProbeModelNameById(static_cast<uint8_t>(id));
    std::string name = model ? model : "Probe " + std::to_string(id);
    int32_t same = static_cast<int32_t>(std::count(names.begin(), names.end(), name));
    names.push_back(name);
    entry.name = same > 0 ? name + std::to_string(same) : name;
    entry.open = m_device->IsProbeOpenAt(number) ? 1 : 0;
    m_list.push_back(std::move(entry));
  }
  return count;
}

bool HUsbProbeMng::IsEntryOpen(int32_t row) const {
  return row >= 0 && row < static_cast<int32_t>(m_list.size()) && m_list[static_cast<size_t>(row)].open != 0;
}

int32_t HUsbProbeMng::GetEntryProbeId(int32_t row) const {
  if (row < 0 || row >= static_cast<int32_t>(m_list.size())) return 0;
  return m_list[static_cast<size_t>(row)].descriptor->StoredProbeId();
}

void HUsbProbeMng::SelectProbe(int32_t number, const char*, int32_t open) {
  for (HUsbAvailableData& entry : m_list) {
    if (entry.descriptor->GetNumber() != number) continue;
    entry.descriptor->SetOpen(open != 0);
    m_opened = open;
    if (!open) {
      m_device->CloseProbe(number);
      return;
    }
    m_device->OpenProbe(number);
    // A probe dropped since the list was made opens nothing: the flag
    // would say open with no probe behind it, and nobody selects it again.
    if (!m_device->IsProbeOpenAt(number)) m_opened = 0;
    return;
  }
}

void HUsbProbeMng::ResetProbes() { m_device->CloseAll(); }

void HUsbProbeMng::DropLostProbe() {
  m_device->DropLostProbe();
  m_opened = 0;
}

int32_t HUsbProbeMng::GetProbeKind() { return m_device->GetCurrentKind(); }
int32_t HUsbProbeMng::GetFpgaVariant() { return m_device->GetFpgaVariant(); }
int32_t HUsbProbeMng::GetProbeId(bool refresh) { return m_device->GetProbeId(refresh); }
void HUsbProbeMng::GetHeadInfo(int32_t* word) {
  if (word) *word = m_device->GetHeadInfo();
}
int32_t HUsbProbeMng::ReadProbeInfo(int32_t index) { return m_device->ReadProbeInfo(index); }
int32_t HUsbProbeMng::ReadFrameDirect(uint8_t* buffer, int32_t capacity, int32_t* out) {
  int32_t r = m_device->ReadFrameDirect(buffer, capacity);
  if (out) *out = r;
  return r;
}
int32_t HUsbProbeMng::ReadBitstream(uint8_t* buffer, int32_t capacity, int32_t* length) {
  if (length) *length = 0;
  // Only a bitstream device's frame sector holds blocks; another probe's
  // is its own data, which its own read takes.
  if (!buffer || capacity <= 0 || m_device->GetCurrentKind() != PROBE_KIND_STORAGE2) return 0;
  const int32_t r = m_device->ReadFrameDirect(buffer, capacity);
  if (length) *length = r > 0 ? r : 0;
  return r;
}
int32_t HUsbProbeMng::WaitBitstream(uint8_t* buffer, int32_t capacity, int32_t* length, HEvent* wake) {
  if (length) *length = 0;
  const std::shared_ptr<CStDriveSignals> signals = m_device->BitstreamSignals();
  if (!signals || !buffer || capacity <= 0) return -1;
  const int32_t kind = signals->Wait(wake);
  return kind < 0 ? -1 : TakeSignalledBlock(kind, buffer, capacity, length);
}
int32_t HUsbProbeMng::TakeSignalledBlock(int32_t kind, uint8_t* buffer, int32_t capacity, int32_t* length) {
  const int32_t r = m_device->TakeSignalledBlock(kind, buffer, capacity);
  if (length) *length = r > 0 ? r : 0;
  return kind == 0 ? USB_BITSTREAM_PICTURE : USB_BITSTREAM_BLOCK;
}
int32_t HUsbProbeMng::TakeDroppedBlocks() { return m_device->TakeDroppedBlocks(); }
