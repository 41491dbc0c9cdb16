#include "zivudid/application/periapp/h264/HSimUsbStreamProbe.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "pal/HTask.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRecordPacker.h"
#include "zivudid/peripheral/usb/ddk/CStBlockDevice.h"
#include "zivudid/peripheral/usb/ddk/CStDriveSignals.h"
#include "zivudid/peripheral/usb/ddk/CStScsi.h"

namespace {
constexpr uint32_t kIdSector = 1;
constexpr uint32_t kFrameSector = 0x20;
constexpr uint32_t kStatusSector = 0x22;
constexpr uint32_t kSecondSector = 0x23;
constexpr uint64_t kSectors = 64 * 16 * 64;
// Blocks the probe keeps for the host; past that the oldest goes, as a
// device's buffer is overwritten.
constexpr size_t kKeptBlocks = 4;
// A damaged block's payload: far less than the 16 lines of 512 bytes its
// header claims.
constexpr size_t kDamagedPayload = 64;
constexpr uint32_t kLinesType = 1;
// A signalled time-line block's header, and the mark in its byte 4 that
// says it carries lines.
constexpr size_t kBlockHeader = 32;
constexpr uint8_t kLinesMark = 0x04;

std::mutex g_pluggedLock;
HSimUsbStreamProbe* g_plugged = nullptr;
}  // namespace

// The blocks of one stream the probe keeps for the host: those waiting, and
// the one being read part by part.
struct HSimUsbStreamProbe::Outbox {
  std::deque<std::vector<uint8_t>> waiting;
  std::vector<uint8_t> current;
  size_t position = 0;  // how far the host has read current

  bool Done() const { return position >= current.size(); }
  void Keep(std::vector<uint8_t> block) {
    if (waiting.size() >= kKeptBlocks) waiting.pop_front();
    waiting.push_back(std::move(block));
  }
  // The next waiting block becomes the one to read (none: nothing).
  void Advance() {
    current.clear();
    position = 0;
    if (waiting.empty()) return;
    current = std::move(waiting.front());
    waiting.pop_front();
  }
  // The next part of current into bytes: true when this read finished it.
  bool ReadPart(uint8_t* bytes, size_t length) {
    if (Done()) return false;
    const size_t n = std::min(length, current.size() - position);
    std::memcpy(bytes, current.data() + position, n);
    position += length;
    return Done();
  }
};

// What the drive's transports answer from; shared with them, so that a
// transport the probe manager still holds outlives the probe safely.
struct HSimUsbStreamProbe::Drive {
  std::mutex lock;
  Outbox polledBlocks;  // polled: one stream of blocks behind header words
  // Signalling: pictures (first data sector) and time-line blocks (second),
  // each raised on its event.
  Outbox signalledBlocks[CStDriveSignals::kKinds];
  std::shared_ptr<CStDriveSignals> signals = std::make_shared<CStDriveSignals>();
  bool signalling = false;
  int32_t taken = 0;
  int32_t damage = 0;
  bool polled = false;  // the host has asked for blocks: the probe scans

  // A block made for one way of handing out; one made while the probe
  // switched to the other is dropped.
  void Offer(bool signalled, int32_t kind, std::vector<uint8_t> block) {
    std::lock_guard<std::mutex> g(lock);
    if (signalled != signalling) return;
    if (!signalling) return polledBlocks.Keep(std::move(block));
    signalledBlocks[kind].Keep(std::move(block));
    signals->Raise(kind);
  }

  void Read(uint64_t offset, uint8_t* bytes, size_t length) {
    std::memset(bytes, 0, length);
    const uint64_t sector = offset / ST_SECTOR_BYTES;
    std::lock_guard<std::mutex> g(lock);
    if (sector == kIdSector) {
      std::memcpy(bytes, "RTL MSC OK", 11);
      PutLE16(bytes + 11, kProbeCode);
    } else if (sector == kStatusSector && signalling) {
      // Nothing for a poll to take; the lengths of the blocks the events
      // announced, each until it is read whole.
      polled = true;
      polledBlocks.current.clear();
      polledBlocks.position = 0;
      for (Outbox& box : signalledBlocks)
        if (box.Done()) box.Advance();
      PutLE32(bytes + 4, static_cast<uint32_t>(signalledBlocks[0].current.size()));
      PutLE32(bytes + 8, static_cast<uint32_t>(signalledBlocks[1].current.size()));
    } else if (sector == kStatusSector) {
      // Each status read announces the next block; one the host left
      // half-read is gone.
      polled = true;
      polledBlocks.Advance();
      bytes[0] = polledBlocks.current.empty() ? 0 : 1;
      PutLE32(bytes + 4, static_cast<uint32_t>(polledBlocks.current.size()));
    } else if (sector == kFrameSector || (sector == kSecondSector && signalling)) {
      // Every read of a data sector gives the next part of its block.
      // A block polled before a switch to signalling is read out first.
      const int32_t kind = sector == kFrameSector ? 0 : 1;
      const bool fromPoll = kind == 0 && (!polledBlocks.Done() || !signalling);
      Outbox& box = fromPoll ? polledBlocks : signalledBlocks[kind];
      if (!box.ReadPart(bytes, length)) return;
      ++taken;
      // One event may stand for several blocks: the next is raised anew.
      if (!fromPoll && !box.waiting.empty()) signals->Raise(kind);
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

HSimUsbStreamProbe::HSimUsbStreamProbe(bool signalling) : m_drive(std::make_shared<Drive>()) {
  std::shared_ptr<Drive> drive = m_drive;
  drive->signalling = signalling;
  CStVolumeTable::SetVolume(kDriveLetter, {"", true, [drive](char letter) {
                                             return std::make_unique<Transport>(letter, drive);
                                           }});
  CStVolumeTable::SetSignals(kDriveLetter, drive->signals);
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
  // A host waiting on the probe's events is told it has gone.
  m_drive->signals->Close();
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

void HSimUsbStreamProbe::SignalBlocks(bool on) {
  std::lock_guard<std::mutex> g(m_drive->lock);
  m_drive->signalling = on;
}

void HSimUsbStreamProbe::MakeBlock() {
  int32_t damaged = 0;
  bool signalling = false;
  {
    std::lock_guard<std::mutex> g(m_drive->lock);
    // The probe scans once the host asks for its blocks, so the stream
    // starts with its key picture.
    if (!m_drive->polled) return;
    signalling = m_drive->signalling;
    if (!signalling && m_drive->damage > 0) damaged = m_drive->damage--;
  }
  if (damaged) {
    // Odd counts a header word over a short payload, even ones a block cut
    // after two bytes of its header word.
    std::vector<uint8_t> block(damaged % 2 ? 4 + kDamagedPayload : 2, 0x5A);
    if (damaged % 2) PutLE32(block.data(), kLinesType);
    m_drive->Offer(false, 0, std::move(block));
    return;
  }
  if (!m_phantom.Next(m_unit) || m_unit.empty()) return;
  // Polled, a block starts with its header word (type 0, picture flag 0);
  // signalled, its event says what it is and the unit comes alone.
  const size_t word = signalling ? 0 : 4;
  std::vector<uint8_t> block(word + m_unit.size());
  std::memcpy(block.data() + word, m_unit.data(), m_unit.size());
  m_drive->Offer(signalling, 0, std::move(block));
  m_made.fetch_add(1);
  if (!m_lines) return;
  std::vector<uint8_t> lines(static_cast<size_t>(kLinesPerBlock * kLineBytes));
  const int32_t start = m_phantom.Frames() * 8;
  for (int32_t l = 0; l < kLinesPerBlock; ++l)
    for (int32_t i = 0; i < kLineBytes; ++i)
      lines[static_cast<size_t>(l * kLineBytes + i)] = static_cast<uint8_t>(start + i);
  if (!signalling) {
    std::vector<uint8_t> polledLines(4 + lines.size());
    PutLE32(polledLines.data(), kLinesType);
    std::memcpy(polledLines.data() + 4, lines.data(), lines.size());
    m_drive->Offer(false, 0, std::move(polledLines));
    return;
  }
  // A signalled time-line block: a 32-byte header whose byte 4 names
  // lines, then the lines as the host's stamped records.
  std::vector<uint8_t> records(kBlockHeader + static_cast<size_t>(kLinesPerBlock * kFeLineRecordBytes));
  records[4] = kLinesMark;
  const int32_t packed = PackLineRecords(lines.data(), static_cast<uint32_t>(lines.size()), records.data() + kBlockHeader);
  records.resize(kBlockHeader + static_cast<size_t>(std::max(packed, 0)));
  m_drive->Offer(true, 1, std::move(records));
}
