#include "zivudid/peripheral/usb/simprobe/HSimStorageDrive.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {
constexpr uint32_t kSector = 512;
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kIllegalRequest = 0x05;

uint32_t Be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The firmware's side of a drive's transport: everything but the command
// blocks goes to the image as it would to a device node.
class HSimStorageTransport : public CStScsi_Nt {
 public:
  HSimStorageTransport(char letter, HSimStorageDrive& drive) : CStScsi_Nt(letter), m_drive(drive) {}

 protected:
  int32_t IssuePassThrough(CStPassThrough& request) override {
    m_drive.Answer(request);
    return 0;
  }

 private:
  HSimStorageDrive& m_drive;
};
}  // namespace

HSimStorageDrive::HSimStorageDrive(std::string imagePath, char letter, int32_t diskNumber, uint32_t sectors,
                                   int8_t probeId)
    : m_path(std::move(imagePath)), m_letter(letter), m_disk(diskNumber), m_sectors(sectors) {
  m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(static_cast<uint64_t>(sectors) * kSector)) != 0) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    return;
  }
  uint8_t id[kSector] = {};
  std::memcpy(id, "URM OK", 7);
  id[7] = static_cast<uint8_t>(probeId);
  if (sectors > 1 && ::pwrite(m_fd, id, sizeof id, kSector) != static_cast<ssize_t>(sizeof id)) {
    ::close(m_fd);
    m_fd = -1;
    return;
  }
  CStVolumeTable::Volume volume;
  volume.hostPath = m_path;
  volume.removable = true;
  volume.transport = [this](char l) { return std::make_unique<HSimStorageTransport>(l, *this); };
  CStVolumeTable::SetVolume(m_letter, volume);
  CStVolumeTable::SetPhysicalDisk(m_disk, m_path);
}

HSimStorageDrive::~HSimStorageDrive() {
  if (m_fd < 0) return;
  CStVolumeTable::RemoveVolume(m_letter);
  CStVolumeTable::RemovePhysicalDisk(m_disk);
  ::close(m_fd);
}

std::vector<uint8_t> HSimStorageDrive::Operations() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_operations;
}

void HSimStorageDrive::Fail(CStPassThrough& request, uint8_t key, uint8_t code) {
  // Fixed-format sense: current error, the key, the additional code.
  std::memset(request.sense, 0, sizeof request.sense);
  request.sense[0] = 0x70;
  request.sense[2] = key;
  request.sense[7] = 10;
  request.sense[12] = code;
  request.senseLength = sizeof request.sense;
  request.status = kCheckCondition;
}

void HSimStorageDrive::Answer(CStPassThrough& request) {
  std::lock_guard<std::mutex> g(m_lock);
  const uint8_t* cdb = request.cdb;
  m_operations.push_back(cdb[0]);
  request.status = 0;
  request.senseLength = 0;
  std::vector<uint8_t>& data = request.data;
  auto answer = [&](const uint8_t* bytes, size_t n) {
    if (request.dataOut) return Fail(request, kIllegalRequest, 0x24);
    std::memcpy(data.data(), bytes, std::min(n, data.size()));
  };
  switch (cdb[0]) {
    case 0x00:  // test unit ready
      return;
    case 0x12: {
      uint8_t inquiry[96] = {};
      inquiry[1] = 0x80;  // removable
      inquiry[2] = 0x04;
      inquiry[3] = 0x02;
      inquiry[4] = sizeof inquiry - 5;
      std::memcpy(inquiry + 8, "HALCYRA SIM STORAGE PROBE 0100", 30);
      return answer(inquiry, std::min<size_t>(sizeof inquiry, cdb[4]));
    }
    case 0x25: {
      uint8_t capacity[8];
      PutBe32(capacity, m_sectors - 1);
      PutBe32(capacity + 4, kSector);
      return answer(capacity, sizeof capacity);
    }
    case 0x28:
    case 0x2A: {
      const uint64_t first = Be32(cdb + 2);
      const uint64_t count = static_cast<uint64_t>(cdb[7]) << 8 | cdb[8];
      if (first + count > m_sectors) return Fail(request, kIllegalRequest, 0x21);
      if (data.size() < count * kSector || (cdb[0] == 0x2A) != request.dataOut)
        return Fail(request, kIllegalRequest, 0x24);
      const off_t offset = static_cast<off_t>(first * kSector);
      const size_t n = static_cast<size_t>(count * kSector);
      const ssize_t moved = cdb[0] == 0x28 ? ::pread(m_fd, data.data(), n, offset) : ::pwrite(m_fd, data.data(), n, offset);
      if (moved != static_cast<ssize_t>(n)) Fail(request, 0x03, 0x11);  // medium error
      return;
    }
    case 0xC0:
    case 0xC1: {
      uint8_t word[2] = {};
      switch (cdb[0] << 8 | cdb[1]) {
        case 0xC000:  // protocol version 1.0
          word[0] = 1;
          break;
        case 0xC001:
          word[0] = static_cast<uint8_t>(m_status >> 8), word[1] = static_cast<uint8_t>(m_status);
          break;
        case 0xC030:
          word[0] = 0x37;
          break;
        case 0xC131:  // ping: answered, nothing kept
          word[0] = 0x50, word[1] = 0x4F;
          break;
        default:
          return Fail(request, kIllegalRequest, 0x20);
      }
      return answer(word, sizeof word);
    }
    default:
      return Fail(request, kIllegalRequest, 0x20);  // invalid operation code
  }
}
