/*
 * Moves raw sectors and SCSI command blocks between the layer above and a host device node or
 * image file, and keeps the process-wide tables that map drive letters and disk numbers to those
 * paths. Two descriptors carry the work: command blocks go through the volume handle, sector and
 * partition-table transfers through the disk handle. The volume handle opens on demand, but
 * OpenPhysicalDisk must succeed before sectors can move; it finds the registered disk whose device
 * number equals the volume's. Locking, unlocking and dismounting share one retry loop, and the
 * base class instead turns sector calls into vendor commands.
 */
#include "zivudid/peripheral/usb/ddk/CStScsi.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "pal/HMonotonicClock.h"
#include "zivudid/peripheral/usb/ddk/CStSDisk.h"

namespace {
// Guards all three maps below. The mutex is not recursive, so a method holding it must not call
// another table method.
std::mutex g_tableLock;
// Returns a reference into shared state, so the caller must hold g_tableLock for as long as it
// uses the map. The same goes for the next two accessors.
std::map<char, CStVolumeTable::Volume>& Volumes() {
  static std::map<char, CStVolumeTable::Volume> v;
  return v;
}
std::map<char, std::shared_ptr<CStDriveSignals>>& Signalling() {
  static std::map<char, std::shared_ptr<CStDriveSignals>> s;
  return s;
}
std::map<int32_t, std::string>& Disks() {
  static std::map<int32_t, std::string> d;
  return d;
}
// Folds only ASCII a to z; other characters pass unchanged. Since each letter lookup goes through
// here, 'e' and 'E' name one entry.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

void CStVolumeTable::SetVolume(char letter, Volume volume) {
  std::lock_guard<std::mutex> g(g_tableLock);
  Volumes()[Upper(letter)] = std::move(volume);
}
// Signals are dropped together with the volume, so a volume later registered under the same letter
// does not inherit them. A caller that already fetched the shared pointer keeps its object alive.
void CStVolumeTable::RemoveVolume(char letter) {
  std::lock_guard<std::mutex> g(g_tableLock);
  Volumes().erase(Upper(letter));
  Signalling().erase(Upper(letter));
}
void CStVolumeTable::SetSignals(char letter, std::shared_ptr<CStDriveSignals> signals) {
  std::lock_guard<std::mutex> g(g_tableLock);
  Signalling()[Upper(letter)] = std::move(signals);
}
std::shared_ptr<CStDriveSignals> CStVolumeTable::Signals(char letter) {
  std::lock_guard<std::mutex> g(g_tableLock);
  auto it = Signalling().find(Upper(letter));
  return it == Signalling().end() ? nullptr : it->second;
}
// Hands out a copy, so the result stays usable after the lock is released, even if another thread
// removes the volume.
std::optional<CStVolumeTable::Volume> CStVolumeTable::Find(char letter) {
  std::lock_guard<std::mutex> g(g_tableLock);
  auto it = Volumes().find(Upper(letter));
  if (it == Volumes().end()) return std::nullopt;
  return it->second;
}
std::string CStVolumeTable::Letters() {
  std::lock_guard<std::mutex> g(g_tableLock);
  std::string letters;
  // The map is ordered by key, which gives the alphabetical order. SetVolume accepts any character
  // as a key, hence the filter to A to Z.
  for (const auto& [letter, volume] : Volumes())
    if (letter >= 'A' && letter <= 'Z') letters += letter;
  return letters;
}
void CStVolumeTable::SetPhysicalDisk(int32_t number, std::string hostPath) {
  std::lock_guard<std::mutex> g(g_tableLock);
  Disks()[number] = std::move(hostPath);
}
void CStVolumeTable::RemovePhysicalDisk(int32_t number) {
  std::lock_guard<std::mutex> g(g_tableLock);
  Disks().erase(number);
}
std::string CStVolumeTable::PhysicalDisk(int32_t number) {
  std::lock_guard<std::mutex> g(g_tableLock);
  auto it = Disks().find(number);
  return it == Disks().end() ? std::string() : it->second;
}

// Takes no lock itself because each table call it makes takes the mutex on its own. A malformed
// entry is skipped and the ones after it are still read.
int32_t CStVolumeTable::AddHostDrives(const std::string& drives) {
  int32_t added = 0;
  size_t at = 0;
  while (at < drives.size()) {
    size_t end = drives.find(',', at);
    if (end == std::string::npos) end = drives.size();
    const std::string entry = drives.substr(at, end - at);
    // Moved on before the checks, so that the continue below cannot loop on the same entry.
    at = end + 1;
    // An entry too short to hold a path gets letter 0, which fails the range test first, so
    // entry[1] is never read on an empty string.
    const char letter = entry.size() > 2 ? Upper(entry[0]) : 0;
    const std::string path = entry.size() > 2 ? entry.substr(2) : std::string();
    if (letter < 'D' || letter > 'Z' || entry[1] != '=' || path.rfind("/dev/", 0) != 0 ||
        path.find("..") != std::string::npos)
      continue;
    // Takes the lowest unused number from 0 to 99. With disks 0 and 2 registered the next entry
    // gets 1; with all hundred taken the remaining entries are dropped.
    int32_t disk = 0;
    while (disk < 100 && !PhysicalDisk(disk).empty()) ++disk;
    if (disk == 100) break;
    SetVolume(letter, {path, true, nullptr});
    SetPhysicalDisk(disk, path);
    ++added;
  }
  return added;
}

// Wraps the transfer in a command object and sends it through the derived class's
// SendVendorCommand. An error from building the command or attaching its data returns before
// anything is sent.
int32_t CStScsi::WriteSectors(const CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize) {
  CStWrite write(first, static_cast<uint16_t>(count), sectorSize);
  if (write.GetLastError() != 0) return write.GetLastError();
  int32_t r = write.SetData(data);
  return r != 0 ? r : SendVendorCommand(write);
}

// The bytes are taken out of the command object only after the send succeeded; on failure data is
// left as it was.
int32_t CStScsi::ReadSectors(CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize) {
  CStRead read(first, static_cast<uint16_t>(count), sectorSize);
  if (read.GetLastError() != 0) return read.GetLastError();
  int32_t r = SendVendorCommand(read);
  return r != 0 ? r : read.Data(data);
}

// Defaults for transports that do not override them: both report success and leave the caller's
// memory or layout untouched.
int32_t CStScsi::ReadSectorsInto(uint8_t*, uint32_t, uint32_t, uint32_t) { return 0; }
int32_t CStScsi::GetDriveLayout(CStDriveLayout&) { return 0; }

std::u16string CStScsi::SenseText() const {
  if (!m_sense || m_sense->Count() == 0) return {};
  uint8_t key = 0;
  // In fixed-format sense data byte 2 carries the sense key, and 9 is the vendor-specific one. If
  // the data is too short for Get to succeed, the bytes are still shown as hex.
  if (m_sense->Get(2, key) == 0 && key == 9) return {};
  return m_sense->HexText();
}

// Both staging buffers are allocated once, at 512 KiB each, and reused by every transfer. No
// handle is opened here.
CStScsi_Nt::CStScsi_Nt(char letter)
    : CStScsi("CStScsi_Nt"), m_letter(Upper(letter)), m_readStaging(ST_STAGING_BYTES), m_writeStaging(ST_STAGING_BYTES) {}

CStScsi_Nt::~CStScsi_Nt() { Close(); }

int32_t CStScsi_Nt::OpenHost(const std::string& path) {
  // OpenPhysicalDisk relies on this: an unregistered disk number yields an empty path, and so a
  // plain failure to open.
  if (path.empty()) return -1;
  // Existing only, write-through: what reaches the device is on it.
  return ::open(path.c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
}

int32_t CStScsi_Nt::OpenVolume() {
  // Repeated calls keep the handle already open, so callers may ask for the volume without
  // checking first.
  if (m_volume >= 0) return 0;
  std::optional<CStVolumeTable::Volume> v = CStVolumeTable::Find(m_letter);
  int fd = v ? OpenHost(v->hostPath) : -1;
  if (fd < 0) {
    SetLastError(ST_ERR_OPEN_VOLUME);
    SetSystemError(v ? errno : ENOENT);
    return ST_ERR_OPEN_VOLUME;
  }
  m_volume = fd;
  return 0;
}

// Releases the locks while the descriptors are still valid, then resets every field. A second
// call, such as the destructor's after an explicit Close, therefore does nothing.
int32_t CStScsi_Nt::Close() {
  if (m_volumeLocked) ::flock(m_volume, LOCK_UN);
  if (m_diskLocked) ::flock(m_disk, LOCK_UN);
  m_volumeLocked = m_diskLocked = false;
  if (m_volume >= 0) ::close(m_volume);
  if (m_disk >= 0) ::close(m_disk);
  m_volume = m_disk = -1;
  return 0;
}

namespace {
// Compares device and inode, not paths, so two separately opened descriptors on one node count as
// the same. A closed handle (-1) never matches.
bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return a >= 0 && b >= 0 && ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The major:minor of the whole disk of a block device, and its partition.
bool WholeDisk(dev_t dev, dev_t& disk, uint32_t& partition) {
  char base[64];
  std::snprintf(base, sizeof base, "/sys/dev/block/%u:%u", major(dev), minor(dev));
  disk = dev, partition = 0;
  std::ifstream part(std::string(base) + "/partition");
  // sysfs has a partition attribute only for partitions. Without it the device is already the
  // whole disk, and the defaults set above stand.
  if (!(part >> partition)) return true;
  // The entry under /sys/dev/block is a link into the device tree, where a partition's directory
  // sits inside its disk's. For a partition 8:17 on disk 8:16 this reads "8:16".
  std::ifstream parent(std::string(base) + "/../dev");
  unsigned ma = 0, mi = 0;
  char colon = 0;
  if (!(parent >> ma >> colon >> mi) || colon != ':') return false;
  disk = makedev(ma, mi);
  return true;
}

// Whether a file system of the host uses the block device.
bool Mounted(dev_t dev) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  char want[32];
  std::snprintf(want, sizeof want, "%u:%u", major(dev), minor(dev));
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, device;
    // The third field of a mountinfo line is the major:minor of the mounted file system.
    if (fields >> id >> parent >> device && device == want) return true;
  }
  return false;
}
}  // namespace

// Runs a step up to ten times with a 100 ms pause after each failure, so a refusal takes about a
// second to come back. A handle that is not open counts as a failed attempt too. Steps must be
// harmless to repeat.
int32_t CStScsi_Nt::Retry(int32_t selector, int32_t failure, const std::function<bool(int)>& step) {
  const int fd = selector ? m_volume : m_disk;
  for (int32_t attempt = 0; attempt < 10; ++attempt) {
    if (fd >= 0 && step(fd)) return 0;
    HOperationSystem::GetMonotonicClock().SleepMs(100);
  }
  ClearErrors();
  return failure;
}

int32_t CStScsi_Nt::Lock(int32_t selector) {
  bool& mine = selector ? m_volumeLocked : m_diskLocked;
  const bool other = selector ? m_diskLocked : m_volumeLocked;
  const int otherFd = selector ? m_disk : m_volume;
  return Retry(selector, ST_ERR_LOCK, [&](int fd) {
    // The volume and its disk may be one node here: a lock this object
    // already holds on it covers the other handle.
    if (mine || (other && SameFile(fd, otherFd))) return true;
    // flock locks belong to the open file description, so the volume and disk handles would block
    // each other on a shared node; the test above prevents that. Non-blocking mode leaves the
    // waiting to Retry.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    mine = true;
    return true;
  });
}

// Only a lock taken through this selector is released. If Lock succeeded because the other handle
// already covered the node, this returns success and the lock stays with that handle.
int32_t CStScsi_Nt::Unlock(int32_t selector) {
  bool& mine = selector ? m_volumeLocked : m_diskLocked;
  return Retry(selector, ST_ERR_UNLOCK, [&](int fd) {
    if (mine && ::flock(fd, LOCK_UN) != 0) return false;
    mine = false;
    return true;
  });
}

int32_t CStScsi_Nt::Dismount(int32_t selector) {
  return Retry(selector, ST_ERR_DISMOUNT, [&](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    // An image file has no mount or block cache to deal with, so flushing its data is the whole
    // dismount.
    if (!S_ISBLK(st.st_mode)) return ::fsync(fd) == 0;
    // Taking a mounted file system away from the host is the host's own
    // business: a drive in use is refused, not unmounted under its user.
    if (Mounted(st.st_rdev)) return false;
    ::fsync(fd);
    ::ioctl(fd, BLKFLSBUF, 0);
    return true;
  });
}

// Gives volume and disk handles comparable numbers: a partition reports the number of its whole
// disk, so both handles match when they belong to one device.
int32_t CStScsi_Nt::GetDeviceNumber(int32_t selector, CStDeviceNumber& number) {
  const int fd = selector ? m_volume : m_disk;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  number.deviceType = 7;  // a disk
  if (S_ISBLK(st.st_mode)) {
    dev_t disk = st.st_rdev;
    uint32_t partition = 0;
    if (!WholeDisk(st.st_rdev, disk, partition)) {
      ClearErrors();
      return ST_ERR_IO_CONTROL;
    }
    // For disk 8:16, and equally for its partition 8:17, this is 8 << 20 | 16 = 0x800010.
    number.deviceNumber = major(disk) << 20 | minor(disk);
    number.partitionNumber = partition;
  } else {
    // An image file: the file is its own disk.
    number.deviceNumber = static_cast<uint32_t>(st.st_ino ^ (static_cast<uint64_t>(st.st_dev) << 16));
    number.partitionNumber = 0;
  }
  return 0;
}

// Tries each registered disk from 0 to 99 and keeps the first whose device number equals the
// volume's. On success m_disk stays open for the sector methods.
int32_t CStScsi_Nt::OpenPhysicalDisk() {
  if (m_volume < 0 && OpenVolume() != 0) return ST_ERR_NO_PHYSICAL_DISK;
  CStDeviceNumber volume;
  if (GetDeviceNumber(ST_SELECT_VOLUME, volume) != 0) return ST_ERR_NO_PHYSICAL_DISK;
  for (int32_t n = 0; n < 100; ++n) {
    int fd = OpenHost(CStVolumeTable::PhysicalDisk(n));
    if (fd < 0) continue;
    if (m_disk >= 0) ::close(m_disk);
    // Stored before the comparison because GetDeviceNumber reads the handle from the member, not
    // from an argument.
    m_disk = fd;
    CStDeviceNumber disk;
    if (GetDeviceNumber(ST_SELECT_DISK, disk) == 0 && disk.deviceNumber == volume.deviceNumber) return 0;
    ::close(m_disk);
    // Reset at once, so that no later call or Close uses a descriptor that is already closed.
    m_disk = -1;
  }
  ClearErrors();
  return ST_ERR_NO_PHYSICAL_DISK;
}

// Loops because pread may deliver less than asked. Reaching the end of the device is an error, not
// a short result: 512 bytes at offset 512 of a 1000-byte image yield 488, then 0, and the call
// fails with the buffer partly filled.
int32_t CStScsi_Nt::DeviceRead(uint64_t offset, uint8_t* bytes, size_t length) {
  if (m_disk < 0) return ST_ERR_READ;
  while (length) {
    ssize_t n = ::pread(m_disk, bytes, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ST_ERR_READ;
    bytes += n, length -= static_cast<size_t>(n), offset += static_cast<uint64_t>(n);
  }
  return 0;
}

int32_t CStScsi_Nt::DeviceWrite(uint64_t offset, const uint8_t* bytes, size_t length) {
  if (m_disk < 0) return ST_ERR_WRITE;
  while (length) {
    ssize_t n = ::pwrite(m_disk, bytes, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ST_ERR_WRITE;
    bytes += n, length -= static_cast<size_t>(n), offset += static_cast<uint64_t>(n);
  }
  return 0;
}

int32_t CStScsi_Nt::ReadSectorsInto(uint8_t* memory, uint32_t count, uint32_t first, uint32_t sectorSize) {
  // Widened before multiplying, since a 32-bit product would wrap at 4 GiB. The same holds for the
  // byte offset below.
  const uint64_t total = static_cast<uint64_t>(count) * sectorSize;
  if (!memory || sectorSize == 0 || sectorSize > ST_STAGING_BYTES) {
    ClearErrors();
    return ST_ERR_READ;
  }
  // At most one staging buffer a read: a longer request is split.
  const uint64_t chunk = ST_STAGING_BYTES / sectorSize * sectorSize;
  uint64_t offset = static_cast<uint64_t>(first) * sectorSize;
  for (uint64_t done = 0; done < total;) {
    const size_t n = static_cast<size_t>(std::min(chunk, total - done));
    std::memset(m_readStaging.data(), 0, n);
    if (DeviceRead(offset + done, m_readStaging.data(), n) != 0) {
      ClearErrors();
      return ST_ERR_READ;
    }
    std::memcpy(memory + done, m_readStaging.data(), n);
    done += n;
  }
  return 0;
}

int32_t CStScsi_Nt::ReadSectors(CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize) {
  // The caller sizes the array beforehand; it is not grown here, and a short one is refused before
  // the device is touched.
  if (data.Count() < static_cast<uint64_t>(count) * sectorSize) {
    ClearErrors();
    return ST_ERR_READ;
  }
  return ReadSectorsInto(data.Data(), count, first, sectorSize);
}

// Copies each chunk to staging and writes it at its position. A failure midway leaves the earlier
// chunks on the device.
int32_t CStScsi_Nt::WriteSectors(const CStByteArray& data, uint32_t count, uint32_t first, uint32_t sectorSize) {
  const uint64_t total = static_cast<uint64_t>(count) * sectorSize;
  if (sectorSize == 0 || sectorSize > ST_STAGING_BYTES || data.Count() < total) {
    ClearErrors();
    return ST_ERR_WRITE;
  }
  // 1024 sectors a write, never more than the staging buffer holds.
  const uint64_t chunk = std::min<uint64_t>({total, static_cast<uint64_t>(sectorSize) * 1024,
                                             ST_STAGING_BYTES / sectorSize * sectorSize});
  const uint64_t offset = static_cast<uint64_t>(first) * sectorSize;
  for (uint64_t done = 0; done < total;) {
    const size_t n = static_cast<size_t>(std::min(chunk, total - done));
    std::memcpy(m_writeStaging.data(), data.Data() + done, n);
    if (DeviceWrite(offset + done, m_writeStaging.data(), n) != 0) {
      ClearErrors();
      return ST_ERR_WRITE;
    }
    done += n;
  }
  return 0;
}

int32_t CStScsi_Nt::GetDriveGeometry(CStDiskGeometry& geometry) {
  struct stat st {};
  if (m_disk < 0 || ::fstat(m_disk, &st) != 0) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  // Right for an image file, which is counted in 512-byte sectors; for a block device the two
  // ioctls replace both values.
  uint64_t bytes = static_cast<uint64_t>(st.st_size);
  int sectorSize = 512;
  if (S_ISBLK(st.st_mode) && (::ioctl(m_disk, BLKGETSIZE64, &bytes) != 0 || ::ioctl(m_disk, BLKSSZGET, &sectorSize) != 0)) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  const uint64_t sectors = bytes / static_cast<uint64_t>(sectorSize);
  geometry.bytesPerSector = static_cast<uint32_t>(sectorSize);
  geometry.mediaType = S_ISBLK(st.st_mode) ? 11 : 12;  // removable, fixed
  // From 1024 * 256 * 63 sectors upward the usual 255 by 63 layout is used and SolveGeometry is
  // skipped. The division rounds down: 16515072 sectors give 1028 cylinders and leave 252 sectors
  // uncovered.
  if (sectors >= 0xFC0000) {
    geometry.cylinders = sectors / (255 * 63);
    geometry.tracksPerCylinder = 255;
    geometry.sectorsPerTrack = 63;
    return 0;
  }
  StGeometry g;
  if (SolveGeometry(static_cast<uint32_t>(sectors), g) != 0) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  geometry.cylinders = g.cylinders;
  geometry.tracksPerCylinder = g.heads;
  geometry.sectorsPerTrack = g.sectorsPerTrack;
  return 0;
}

// Decodes the four primary entries of the master boot record in sector 0. The layout is
// overwritten only once the read has succeeded.
int32_t CStScsi_Nt::GetDriveLayout(CStDriveLayout& layout) {
  uint8_t mbr[512];
  if (DeviceRead(0, mbr, sizeof mbr) != 0) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  layout = CStDriveLayout{};
  // The number of slots, used or not; an empty slot is told by its type and partition number of 0.
  layout.count = 4;
  layout.signature = static_cast<uint32_t>(mbr[440] | mbr[441] << 8 | mbr[442] << 16) | static_cast<uint32_t>(mbr[443]) << 24;
  for (int i = 0; i < 4; ++i) {
    const uint8_t* e = mbr + 446 + 16 * i;
    // The top byte is widened to unsigned before its shift, so a value of 0x80 or more does not
    // land in the sign bit of an int.
    auto le32 = [](const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24; };
    CStPartitionEntry& p = layout.entries[i];
    p.boot = e[0] == 0x80;
    p.type = e[4];
    p.hiddenSectors = le32(e + 8);
    // Table entries count sectors and the layout holds bytes, at 512 a sector: a first sector of
    // 2048 becomes 1048576.
    p.startingOffset = static_cast<uint64_t>(le32(e + 8)) * 512;
    p.length = static_cast<uint64_t>(le32(e + 12)) * 512;
    p.partitionNumber = p.type ? static_cast<uint32_t>(i + 1) : 0;
  }
  return 0;
}

// Reads the existing sector first, so the boot code and disk signature in the first 446 bytes
// survive. The geometry is only checked for a nonzero sector size.
int32_t CStScsi_Nt::SetDriveLayout(const CStDiskGeometry& geometry, uint32_t first, uint32_t end) {
  uint8_t mbr[512];
  if (geometry.bytesPerSector == 0 || end < first || DeviceRead(0, mbr, sizeof mbr) != 0) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  // One FAT16 partition from first to end; the other three slots empty.
  std::memset(mbr + 446, 0, 64);
  uint8_t* e = mbr + 446;
  e[4] = 0x06;
  auto put32 = [](uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(e + 8, first);
  // The end sector is exclusive: first 63 and end 1063 store a length of 1000.
  put32(e + 12, end - first);
  mbr[510] = 0x55, mbr[511] = 0xAA;
  if (DeviceWrite(0, mbr, sizeof mbr) != 0) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  struct stat st {};
  // Asks the kernel to reread the partition table, which has no meaning for an image file. The
  // table is already written, so the outcome does not alter the result.
  if (::fstat(m_disk, &st) == 0 && S_ISBLK(st.st_mode)) ::ioctl(m_disk, BLKRRPART, 0);
  return 0;
}

// Sends through the volume handle, so the volume must be open. A zero return means only that the
// ioctl went through; the device's own verdict is in request.status.
int32_t CStScsi_Nt::IssuePassThrough(CStPassThrough& request) {
  sg_io_hdr_t io{};
  io.interface_id = 'S';
  io.cmd_len = request.cdbLength;
  io.cmdp = request.cdb;
  io.mx_sb_len = sizeof request.sense;
  io.sbp = request.sense;
  io.dxfer_len = static_cast<unsigned>(request.data.size());
  io.dxferp = request.data.empty() ? nullptr : request.data.data();
  io.dxfer_direction = request.data.empty() ? SG_DXFER_NONE : request.dataOut ? SG_DXFER_TO_DEV : SG_DXFER_FROM_DEV;
  // SG_IO counts in milliseconds: the default of 120 seconds becomes 120000.
  io.timeout = request.timeoutSeconds * 1000;
  // Falls back to EIO so that a failed call can never return 0 and pass for success.
  if (::ioctl(m_volume, SG_IO, &io) != 0) return errno ? errno : EIO;
  request.status = io.status;
  request.senseLength = io.sb_len_wr;
  return 0;
}

// The command array holds the command block followed by any data to send: 528 bytes with a block
// length of 16 mean 512 bytes of payload.
int32_t CStScsi_Nt::PassThrough(const CStByteArray& command, uint8_t blockLength, bool write, CStByteArray& response) {
  if (m_volume < 0) {
    int32_t r = OpenVolume();
    if (r != 0) return r;
  }
  if (blockLength == 0 || blockLength > 16 || command.Count() < blockLength) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  CStPassThrough request;
  request.cdbLength = blockLength;
  request.dataOut = write;
  std::memcpy(request.cdb, command.Data(), blockLength);
  // Large enough for both directions, so copying response.Count() bytes back at the end stays
  // inside the buffer.
  const size_t dataLength = std::max(command.Count() - blockLength, response.Count());
  request.data.assign(dataLength, 0);
  if (write && command.Count() > blockLength)
    std::memcpy(request.data.data(), command.Data() + blockLength, command.Count() - blockLength);
  const int32_t error = IssuePassThrough(request);
  SetSystemError(error);
  if (error != 0) {
    ClearErrors();
    return ST_ERR_IO_CONTROL;
  }
  if (request.status != 0) {
    // Limits the reported length to the 18 bytes the sense buffer holds before they are kept for
    // SenseData and SenseText.
    const uint8_t n = std::min<uint8_t>(request.senseLength, sizeof request.sense);
    m_sense = std::make_unique<CStByteArray>(request.sense, n);
    return ST_ERR_SCSI_STATUS;
  }
  if (response.Count()) response.WriteBytes(request.data.data(), response.Count(), 0);
  return 0;
}

// Prepare runs before the command's array and lengths are used. The response is passed to the
// command only for a successful read; a write ends with the transport's result.
int32_t CStScsi_Nt::SendVendorCommand(CStDdiApi& command) {
  if (command.GetLastError() != 0) return command.GetLastError();
  command.Prepare();
  CStByteArray response(command.ResponseLength());
  int32_t r = PassThrough(command.CommandArray(), command.BlockLength(), command.IsWrite(), response);
  if (r == 0 && !command.IsWrite()) return command.ProcessResponse(response);
  return r;
}

std::u16string CStScsi_Nt::DriveLetters() {
  std::string letters = CStVolumeTable::Letters();
  // Widening character by character is enough, as Letters returns only A to Z.
  return std::u16string(letters.begin(), letters.end());
}
