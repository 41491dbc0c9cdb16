#include "zivudid/application/periapp/usbprobe/HUsbProbeDevice.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/periapp/usbprobe/HProbeCodeTable.h"
#include "zivudid/application/periapp/usbprobe/HSeUsbProbe.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"
#include "zivudid/peripheral/usb/libusb/HCyUsbAdapter.h"

using HOperationSystem::HLockGuard;

namespace {
constexpr const char* kProgramFolder = "C:\\Corbanite\\app\\exe\\";
constexpr int32_t kDownloadTries = 3;

bool IsStorage(const HUsbProbe& p) { return p.GetKind() == PROBE_KIND_STORAGE || p.GetKind() == PROBE_KIND_STORAGE2; }
bool IsVendor(const HUsbProbe& p) { return p.GetKind() == PROBE_KIND_VENDOR || p.GetKind() == PROBE_KIND_CH16; }
}  // namespace

HUsbProbeDevice::HUsbProbeDevice() {
  // The host's mass-storage probes, when a setting names their nodes; the
  // layer itself never goes looking through the host's drives.
  static const bool added = [] {
    const char* drives = HEnvironmentConfig::Instance().GetValue("STORAGE_PROBE_DRIVES");
    return drives && *drives && CStVolumeTable::AddHostDrives(drives) > 0;
  }();
  (void)added;
  for (int32_t i = 0; i < 3; ++i) {
    m_images[i] = AllocateZeroedBytes(kImageBytes);
    if (!m_images[i]) throw std::bad_alloc();
    m_imageLength[i] = LoadFileToBuffer(kImageFiles[i], m_images[i].get(), kImageBytes);
  }
  Rescan();
}

HUsbProbeDevice::~HUsbProbeDevice() = default;

int32_t HUsbProbeDevice::LoadFileToBuffer(const char* name, uint8_t* buffer, int32_t capacity) {
  HFile file;
  std::string path = std::string(kProgramFolder) + name;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return 0;
  int64_t size = file.GetSize();
  // An empty image, or one larger than the buffer, is no image at all.
  if (size <= 0 || size > capacity) return 0;
  int32_t n = file.Read(buffer, static_cast<int32_t>(size));
  return n == size ? n : 0;
}

int32_t HUsbProbeDevice::Rescan() {
  int32_t storage = EnumerateStorageProbes();
  return storage + EnumerateCyUsbProbes(kProductId, kVendorId, storage);
}

int32_t HUsbProbeDevice::IdentifyStorageProbe(char letter) {
  if (letter == 0) return 0;
  uint8_t block[ST_SECTOR_BYTES] = {};
  ReadDriveSector(letter, 1, block);
  if (std::memcmp(block, "URM OK", 7) == 0) return static_cast<int8_t>(block[7]);
  if (std::memcmp(block, "RTL MSC OK", 11) != 0) return 0;
  if (!(block[12] & 0x80)) return MapProbeIdCode(GetLE16(block + 11));
  int32_t b0 = static_cast<int8_t>(block[11]);
  int32_t b1 = block[12] & 0x7F;
  int32_t active = block[213] != '0' ? 1 : 0;
  // A probe still starting: wait for its ready byte, up to ten seconds.
  for (int32_t i = 0; i < 10 && block[233] == 0; ++i) {
    HOperationSystem::GetMonotonicClock().SleepMs(1000);
    if (!ReadDriveSector(letter, 1, block)) return 0;
  }
  int32_t two = b0 > 0 && b1 > 0 ? 1 : 0;
  return (b0 & 0xFF) | b1 << 8 | active << 16 | two << 24;
}

int32_t HUsbProbeDevice::EnumerateStorageProbes() {
  HLockGuard guard(m_lock);
  ListRemovableDrives(m_letters);
  for (char letter : m_letters) {
    bool known = std::any_of(m_probes.begin(), m_probes.end(), [&](const std::unique_ptr<HUsbProbe>& p) {
      return IsStorage(*p) && static_cast<HWUsbProbe&>(*p).DriveLetter() == letter;
    });
    if (known) continue;
    int32_t code = IdentifyStorageProbe(letter);
    int32_t id = code & 0xFF;
    if (id > 32) {
      auto p = std::make_unique<HRTLUsbProbe>(letter);
      int32_t b1 = (code >> 8) & 0xFF, b2 = (code >> 16) & 0xFF, b3 = (code >> 24) & 0xFF;
      p->SetProbeId(b3 == 1 && b2 == 1 ? b1 : id);
      p->SetHeads(id, b1, b2, b3);
      m_probes.push_back(std::move(p));
    } else if (code > 0) {
      auto p = std::make_unique<HWUsbProbe>(letter);
      p->SetProbeId(code);
      m_probes.push_back(std::move(p));
    }
  }
  int32_t number = 0;
  for (auto it = m_probes.begin(); it != m_probes.end();) {
    if (!IsStorage(**it)) {
      ++it;
      continue;
    }
    char letter = static_cast<HWUsbProbe&>(**it).DriveLetter();
    if (std::find(m_letters.begin(), m_letters.end(), letter) != m_letters.end()) {
      (*it)->SetNumber(static_cast<int8_t>(number++));
      ++it;
    } else {
      if (m_current == it->get()) m_current = nullptr;
      it = m_probes.erase(it);
    }
  }
  return number;
}

int32_t HUsbProbeDevice::EnumerateCyUsbProbes(uint16_t productId, uint16_t vendorId, int32_t firstNumber) {
  HLockGuard guard(m_lock);
  HCyUsbAdapter::Instance().Enumerate(vendorId, productId, m_found);
  int32_t added = 0;
  for (const CyUsbDev_t& r : m_found) {
    auto same = std::find_if(m_probes.begin(), m_probes.end(), [&](const std::unique_ptr<HUsbProbe>& p) {
      return IsVendor(*p) && std::strcmp(static_cast<HSeUsbProbe&>(*p).Record().path, r.path) == 0;
    });
    if (same != m_probes.end()) {
      static_cast<HSeUsbProbe&>(**same).Reopen(r.deviceIndex);
      continue;
    }
    std::unique_ptr<HSeUsbProbe> p = std::make_unique<HSeUsbProbe>();
    p->Attach(r);
    int32_t id = p->GetProbeId(false);
    if (id >= 48 && id <= 63) {
      p = std::make_unique<HSeUsbProbeCh16>();
      p->Attach(r);
    }
    p->SetProbeId(id);
    p->SetNumber(static_cast<int8_t>(firstNumber + added++));
    m_probes.push_back(std::move(p));
  }
  int32_t number = firstNumber;
  for (auto it = m_probes.begin(); it != m_probes.end();) {
    if (!IsVendor(**it)) {
      ++it;
      continue;
    }
    const char* path = static_cast<HSeUsbProbe&>(**it).Record().path;
    bool found = std::any_of(m_found.begin(), m_found.end(), [&](const CyUsbDev_t& r) { return std::strcmp(r.path, path) == 0; });
    if (found) {
      (*it)->SetNumber(static_cast<int8_t>(number++));
      ++it;
    } else {
      if (m_current == it->get()) m_current = nullptr;
      it = m_probes.erase(it);
    }
  }
  return static_cast<int32_t>(m_found.size());
}

HUsbProbe* HUsbProbeDevice::FindLocked(int32_t number) {
  for (auto& p : m_probes)
    if (p->GetNumber() == number) return p.get();
  return nullptr;
}

bool HUsbProbeDevice::OpenProbe(int32_t number) {
  HProbeLink::HoldLossNotice notice;
  HLockGuard guard(m_lock);
  bool result = true;
  for (auto& probe : m_probes) {
    if (probe->GetNumber() != number) continue;
    if (m_current) m_current->SetOpen(false);
    m_current = probe.get();
    if (probe->GetKind() == PROBE_KIND_CH16) {
      for (int32_t t = 0; t < kDownloadTries; ++t) {
        int32_t variant = probe->GetFpgaVariant();
        int32_t i = variant == 1 ? 0 : (variant == 4 || variant == 5 ? 2 : 1);
        // A missing or refused image is never streamed.
        result = m_imageLength[i] > 0 && probe->DownloadFpga(0, m_images[i].get(), m_imageLength[i]);
        if (result) break;
      }
    }
    probe->SetOpen(result);
  }
  return result;
}

void HUsbProbeDevice::CloseProbe(int32_t number) {
  HProbeLink::HoldLossNotice notice;
  HLockGuard guard(m_lock);
  if (HUsbProbe* p = FindLocked(number)) {
    p->SetOpen(false);
    m_current = nullptr;
  }
}

void HUsbProbeDevice::CloseAll() {
  HProbeLink::HoldLossNotice notice;
  HLockGuard guard(m_lock);
  for (auto& p : m_probes)
    if (p->IsOpen() == 1) p->SetOpen(false);
  m_current = nullptr;
}

void HUsbProbeDevice::DropLostProbe() {
  HLockGuard guard(m_lock);
  if (!m_current) return;
  HUsbProbe* lost = nullptr;
  if (IsVendor(*m_current)) {
    const char* path = static_cast<HSeUsbProbe*>(m_current)->Record().path;
    if (!HCyUsbAdapter::Instance().IsPresent(path)) lost = m_current;
  } else if (m_current->GetKind() == PROBE_KIND_STORAGE2) {
    lost = m_current;
  }
  if (!lost) return;
  m_probes.erase(std::find_if(m_probes.begin(), m_probes.end(),
                              [&](const std::unique_ptr<HUsbProbe>& p) { return p.get() == lost; }));
  m_current = nullptr;
}

int32_t HUsbProbeDevice::PollStatus() {
  int32_t rc;
  {
    HLockGuard guard(m_lock);
    if (!m_current) return -1;
    rc = m_current->PollStatus();
  }
  if (rc >= 0) return rc;
  HOperationSystem::GetMonotonicClock().SleepMs(30);
  return rc <= -2 ? -2 : 0;
}

#define HPROBE_FORWARD(Name, Call, none) \
  {                                      \
    HLockGuard guard(m_lock);            \
    return m_current ? m_current->Call : (none); \
  }

int32_t HUsbProbeDevice::ReadBImage(uint8_t* b, int32_t c) HPROBE_FORWARD(ReadBImage, TakeBFrame(b, c), 0)
int32_t HUsbProbeDevice::ReadCImage(uint8_t* b, int32_t c) HPROBE_FORWARD(ReadCImage, TakeCFrame(b, c), 0)
int32_t HUsbProbeDevice::ReadStorageFrame(uint8_t* b, int32_t c) HPROBE_FORWARD(ReadStorageFrame, TakeStorageFrame(b, c), -1)
int32_t HUsbProbeDevice::ReadMDImage(uint8_t* b, int32_t c) HPROBE_FORWARD(ReadMDImage, TakeMDBlock(b, c), -1)
int32_t HUsbProbeDevice::ReadEcgImage(uint8_t* b, int32_t c) HPROBE_FORWARD(ReadEcgImage, TakeEcgBlock(b, c), -1)
int32_t HUsbProbeDevice::ReadFrameDirect(uint8_t* b, int32_t c) HPROBE_FORWARD(ReadFrameDirect, ReadFrameDirect(b, c), -1)
std::shared_ptr<CStDriveSignals> HUsbProbeDevice::BitstreamSignals()
    HPROBE_FORWARD(BitstreamSignals, BitstreamSignals(), nullptr)
int32_t HUsbProbeDevice::TakeSignalledBlock(int32_t k, uint8_t* b, int32_t c)
    HPROBE_FORWARD(TakeSignalledBlock, TakeSignalledBlock(k, b, c), -1)
int32_t HUsbProbeDevice::ReadMem(uint32_t a, uint8_t* d, int32_t n) HPROBE_FORWARD(ReadMem, ReadMem(a, d, n), 0)
int32_t HUsbProbeDevice::WriteMem(uint32_t a, const uint8_t* s, int32_t n) HPROBE_FORWARD(WriteMem, WriteMem(a, s, n), 0)
int32_t HUsbProbeDevice::SendCommand(const uint8_t* d, int32_t n) HPROBE_FORWARD(SendCommand, SendCommand(d, n), 0)
int32_t HUsbProbeDevice::ReadReply(uint8_t* b, int32_t c) HPROBE_FORWARD(ReadReply, ReadReply(b, c), -1)
int32_t HUsbProbeDevice::GetProbeId(bool r) HPROBE_FORWARD(GetProbeId, GetProbeId(r), 0)
int32_t HUsbProbeDevice::ReadProbeInfo(int32_t i) HPROBE_FORWARD(ReadProbeInfo, ReadProbeInfo(i), 0)
int32_t HUsbProbeDevice::GetFpgaVariant() HPROBE_FORWARD(GetFpgaVariant, GetFpgaVariant(), 0)
int32_t HUsbProbeDevice::GetHeadInfo() HPROBE_FORWARD(GetHeadInfo, GetHeadInfo(), 0)
int32_t HUsbProbeDevice::GetCurrentKind() HPROBE_FORWARD(GetCurrentKind, GetKind(), 0)
int32_t HUsbProbeDevice::TakeDroppedBlocks() HPROBE_FORWARD(TakeDroppedBlocks, TakeDroppedBlocks(), 0)
bool HUsbProbeDevice::NeedsWritePauses() HPROBE_FORWARD(NeedsWritePauses, NeedsWritePauses(), true)
int32_t HUsbProbeDevice::StatusQuietMs(int32_t p) HPROBE_FORWARD(StatusQuietMs, StatusQuietMs(p), p)
int32_t HUsbProbeDevice::StopSettleMs(bool l) HPROBE_FORWARD(StopSettleMs, StopSettleMs(l), 0)
#undef HPROBE_FORWARD

int32_t HUsbProbeDevice::GetProbeIdAt(int32_t number) {
  HLockGuard guard(m_lock);
  HUsbProbe* p = FindLocked(number);
  return p ? p->GetProbeId(false) : 0;
}

int32_t HUsbProbeDevice::GetProbeKindAt(int32_t number) {
  HLockGuard guard(m_lock);
  HUsbProbe* p = FindLocked(number);
  return p ? p->GetKind() : 0;
}

bool HUsbProbeDevice::IsProbeOpenAt(int32_t number) {
  HLockGuard guard(m_lock);
  HUsbProbe* p = FindLocked(number);
  return p && p->IsOpen() != 0;
}
