#include "zivudid/application/periapp/h264/HSimUsbStreamProbe.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "pal/HTask.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"

namespace {
constexpr uint32_t kIdSector = 1;
constexpr uint32_t kFrameSector = 0x20;
constexpr uint32_t kStatusSector = 0x22;
constexpr uint64_t kSectors = 64 * 16 * 64;
// Blocks the probe keeps for the host; past that the oldest goes, as a
// device's buffer is overwritten.
constexpr size_t kKeptBlocks = 4;
// A damaged block's payload: far less than the 16 lines of 512 bytes its
// header claims.
constexpr size_t kDamagedPayload = 64;
constexpr uint32_t kLinesType = 1;

std::mutex g_pluggedLock;
HSimUsbStreamProbe* g_plugged = nullptr;
}  // namespace

// What the drive's transports answer from; shared with them, so that a
// transport the probe manager still holds outlives the probe safely.
struct HSimUsbStreamProbe::Drive {
  std::mutex lock;
  std::deque<std::vector<uint8_t>> waiting;
  std::vector<uint8_t> current;  // the block the last status announced
  size_t position = 0;           // how far the host has read it
  int32_t taken = 0;
  int32_t damage = 0;
  bool polled = false;  // the host has asked for blocks: the probe scans

  void Offer(std::vector<uint8_t> block) {
    std::lock_guard<std::mutex> g(lock);
    if (waiting.size() >= kKeptBlocks) waiting.pop_front();
    waiting.push_back(std::move(block));
  }

  void Read(uint64_t offset, uint8_t* bytes, size_t length) {
    std::memset(bytes, 0, length);
    const uint64_t sector = offset / ST_SECTOR_BYTES;
    std::lock_guard<std::mutex> g(lock);
    if (sector == kIdSector) {
      std::memcpy(bytes, "RTL MSC OK", 11);
      PutLE16(bytes + 11, kProbeCode);
    } else if (sector == kStatusSector) {
      // Each status read announces the next block; one the host left
      // half-read is gone.
      polled = true;
      current.clear();
      position = 0;
      if (!waiting.empty()) {
        current = std::move(waiting.front());
        waiting.pop_front();
      }
      bytes[0] = current.empty() ? 0 : 1;
      PutLE32(bytes + 4, static_cast<uint32_t>(current.size()));
    } else if (sector == kFrameSector && position < current.size()) {
      // Every read of the frame sector gives the next part of the block.
      const size_t n = std::min(length, current.size() - position);
      std::memcpy(bytes, current.data() + position, n);
      position += length;
      if (position >= current.size()) ++taken;
    }
  }
};

class HSimUsbStreamProbe::Transport : public CStScsi_Nt {
 public:
  Transport(char letter, std::shared_ptr<Drive> drive) : CStScsi_Nt(letter), m_drive(std::move(drive)) {}
  int32_t OpenVolume() override { return 0; }
  int32_t OpenPhysicalDisk() override { return 0; }
  int32_t Close() override { return 0; }
  int32_t Lock(int32_t) override { return 0; }
  int32_t Unlock(int32_t) override { return 0; }
  int32_t Dismount(int32_t) override { return 0; }
  int32_t GetDriveGeometry(CStDiskGeometry& g) override {
    g.cylinders = 64, g.tracksPerCylinder = 16, g.sectorsPerTrack = 64, g.bytesPerSector = ST_SECTOR_BYTES;
    return 0;
  }
  int32_t DeviceRead(uint64_t offset, uint8_t* bytes, size_t length) override {
    if (offset / ST_SECTOR_BYTES + length / ST_SECTOR_BYTES > kSectors) return ST_ERR_READ;
    m_drive->Read(offset, bytes, length);
    return 0;
  }
  // Commands and register writes are taken and have no effect here.
  int32_t DeviceWrite(uint64_t offset, const uint8_t*, size_t length) override {
    return offset / ST_SECTOR_BYTES + length / ST_SECTOR_BYTES > kSectors ? ST_ERR_WRITE : 0;
  }

 private:
  std::shared_ptr<Drive> m_drive;
};

class HSimUsbStreamProbe::Task : public HOperationSystem::HTask {
 public:
  explicit Task(HSimUsbStreamProbe& owner) : HTask(256 * 1024), m_owner(owner) {}
  int32_t Run() override {
    while (!IsStopRequested()) {
      m_owner.MakeBlock();
      Sleep(kFrameTicks);
    }
    return 0;
  }

 private:
  HSimUsbStreamProbe& m_owner;
};

HSimUsbStreamProbe::HSimUsbStreamProbe() : m_drive(std::make_shared<Drive>()) {
  std::shared_ptr<Drive> drive = m_drive;
  CStVolumeTable::SetVolume(kDriveLetter, {"", true, [drive](char letter) {
                                             return std::make_unique<Transport>(letter, drive);
                                           }});
  {
    std::lock_guard<std::mutex> g(g_pluggedLock);
    g_plugged = this;
  }
  if (m_phantom.Open() != CH264Encoder::kOpened) return;
  m_task = std::make_unique<Task>(*this);
  m_task->Resume();
}

HSimUsbStreamProbe::~HSimUsbStreamProbe() {
  if (m_task) m_task->Terminate();
  {
    std::lock_guard<std::mutex> g(g_pluggedLock);
    if (g_plugged == this) g_plugged = nullptr;
  }
  CStVolumeTable::RemoveVolume(kDriveLetter);
}

HSimUsbStreamProbe* HSimUsbStreamProbe::Plugged() {
  std::lock_guard<std::mutex> g(g_pluggedLock);
  return g_plugged;
}

int32_t HSimUsbStreamProbe::BlocksTaken() const {
  std::lock_guard<std::mutex> g(m_drive->lock);
  return m_drive->taken;
}

void HSimUsbStreamProbe::DamageNextHeaders(int32_t count) {
  std::lock_guard<std::mutex> g(m_drive->lock);
  m_drive->damage += std::max(count, 0);
}

void HSimUsbStreamProbe::MakeBlock() {
  int32_t damaged = 0;
  {
    std::lock_guard<std::mutex> g(m_drive->lock);
    // The probe scans once the host asks for its blocks, so the stream
    // starts with its key picture.
    if (!m_drive->polled) return;
    if (m_drive->damage > 0) damaged = m_drive->damage--;
  }
  if (damaged) {
    // Odd counts a header word over a short payload, even ones a block cut
    // after two bytes of its header word.
    std::vector<uint8_t> block(damaged % 2 ? 4 + kDamagedPayload : 2, 0x5A);
    if (damaged % 2) PutLE32(block.data(), kLinesType);
    m_drive->Offer(std::move(block));
    return;
  }
  if (!m_phantom.Next(m_unit) || m_unit.empty()) return;
  // Header word: type 0, picture flag 0.
  std::vector<uint8_t> block(4 + m_unit.size());
  PutLE32(block.data(), 0);
  std::memcpy(block.data() + 4, m_unit.data(), m_unit.size());
  m_drive->Offer(std::move(block));
  m_made.fetch_add(1);
  if (!m_lines) return;
  std::vector<uint8_t> lines(4 + static_cast<size_t>(kLinesPerBlock * kLineBytes));
  PutLE32(lines.data(), kLinesType);
  const int32_t start = m_phantom.Frames() * 8;
  for (int32_t l = 0; l < kLinesPerBlock; ++l)
    for (int32_t i = 0; i < kLineBytes; ++i)
      lines[4 + static_cast<size_t>(l * kLineBytes + i)] = static_cast<uint8_t>(start + i);
  m_drive->Offer(std::move(lines));
}
