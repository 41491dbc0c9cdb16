#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSgIoTransport.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"

namespace {

constexpr int kSgMaxDrives = 8;
constexpr int kSgBusyResends = 10;
constexpr int kSgSenseLength = 250;
constexpr uint8_t kStatusCheck = 0x02, kStatusBusy = 0x08;
// A command waits for its drive without a limit of its own; the kernel's
// limit is set long enough for a full blank or format.
constexpr unsigned kCommandTimeoutMs = 4u * 3600u * 1000u;

struct SgState {
  std::mutex lock;
  std::vector<int> drives;  // descriptor per target
  uint8_t sense[kSgSenseLength] = {};
  int error = 1;
};
SgState g_sg;

// The drives there are now, in the order of their numbers; false (the old
// ones kept) when none can be opened.
bool OpenDrives() {
  std::vector<int> drives;
  for (int i = 0; i < kSgMaxDrives; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "/dev/sr%d", i);
    const int fd = ::open(name, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    int version = 0;
    if (ioctl(fd, SG_GET_VERSION_NUM, &version) != 0 || version < 30000) {
      ::close(fd);
      continue;
    }
    drives.push_back(fd);
  }
  if (drives.empty()) return false;
  std::lock_guard<std::mutex> g(g_sg.lock);
  for (int fd : g_sg.drives) ::close(fd);
  g_sg.drives = drives;
  g_sg.error = 0;
  return true;
}

// A rescan finds the drives plugged in since (a USB drive).
int SgRescan() { return OpenDrives() ? 1 : 0; }
// The CD-ROM driver's own answer, without a command of the drive's queue.
int32_t SgDriveStatus(uint32_t packed) {
  std::lock_guard<std::mutex> g(g_sg.lock);
  const uint32_t target = packed & 0xFFFFu;
  if ((packed >> 16) != 0 || target >= g_sg.drives.size()) return DRIVE_STATUS_NO_INFO;
  const int status = ioctl(g_sg.drives[target], CDROM_DRIVE_STATUS, CDSL_CURRENT);
  return status < 0 ? DRIVE_STATUS_NO_INFO : status;
}
static_assert(CDS_NO_INFO == DRIVE_STATUS_NO_INFO && CDS_NO_DISC == DRIVE_STATUS_NO_DISC &&
                  CDS_TRAY_OPEN == DRIVE_STATUS_TRAY_OPEN && CDS_DRIVE_NOT_READY == DRIVE_STATUS_NOT_READY &&
                  CDS_DISC_OK == DRIVE_STATUS_DISC_OK,
              "the driver's numbers");
int SgAttach(uint32_t) { return 1; }
int SgAdapters(int* count) {
  std::lock_guard<std::mutex> g(g_sg.lock);
  if (count) *count = g_sg.drives.empty() ? 0 : 1;
  return g_sg.drives.empty() ? 0 : 1;
}
int SgTargets(int adapter, int* count) {
  std::lock_guard<std::mutex> g(g_sg.lock);
  if (adapter != 0) return 0;
  if (count) *count = static_cast<int>(g_sg.drives.size());
  return 1;
}
int SgLastError() {
  std::lock_guard<std::mutex> g(g_sg.lock);
  return g_sg.error;
}

int SgExecute(uint32_t packed, const uint8_t* cdb, int cdbLength, int dataIn, uint8_t* buffer, int length,
              int* transferred) {
  std::lock_guard<std::mutex> g(g_sg.lock);
  if (transferred) *transferred = 0;
  const uint32_t adapter = packed >> 16, target = packed & 0xFFFFu;
  if (!cdb || cdbLength <= 0 || cdbLength > 16 || length < 0 || adapter != 0 || target >= g_sg.drives.size()) {
    g_sg.error = 1;
    return 0;
  }
  if (cdb[0] == 0x03) {  // REQUEST SENSE hands over what the last command left
    const int n = length < kSgSenseLength ? length : kSgSenseLength;
    if (buffer && n > 0) std::memcpy(buffer, g_sg.sense, static_cast<size_t>(n));
    std::memset(g_sg.sense, 0, sizeof g_sg.sense);
    g_sg.error = 0;
    return 1;
  }
  std::memset(g_sg.sense, 0, sizeof g_sg.sense);
  for (int send = 0; send <= kSgBusyResends; ++send) {
    sg_io_hdr_t io;
    std::memset(&io, 0, sizeof io);
    io.interface_id = 'S';
    io.cmdp = const_cast<uint8_t*>(cdb);
    io.cmd_len = static_cast<unsigned char>(cdbLength);
    io.dxfer_direction = length == 0 || !buffer ? SG_DXFER_NONE : dataIn ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    io.dxferp = length ? buffer : nullptr;
    io.dxfer_len = static_cast<unsigned>(buffer ? length : 0);
    io.sbp = g_sg.sense;
    io.mx_sb_len = kSgSenseLength;
    io.timeout = kCommandTimeoutMs;
    // Driver codes from 4 on (error, invalid, time-out, hard) mean the
    // command never got its answer.
    if (ioctl(g_sg.drives[target], SG_IO, &io) != 0 || io.host_status != 0 || (io.driver_status & 0x07) >= 4) {
      g_sg.error = 2;  // the path to the drive failed, not the drive
      return 0;
    }
    if (io.status == kStatusBusy) continue;
    if (io.status != 0 || (io.info & SG_INFO_OK_MASK) != SG_INFO_OK) {
      g_sg.error = 1;
      if (io.status != kStatusCheck && io.sb_len_wr == 0) g_sg.sense[2] = 0x0B;  // aborted, without sense data
      return 0;
    }
    g_sg.error = 0;
    if (transferred) *transferred = static_cast<int>(io.dxfer_len) - io.resid;
    return 1;
  }
  g_sg.error = 1;
  return 0;
}

}  // namespace

bool installSgIoTransport() {
  if (!OpenDrives()) return false;
  setScsiTransport(ScsiTransport{SgRescan, SgAttach, SgAttach, SgAdapters, SgTargets, SgExecute, SgLastError});
  setDriveStatusSource(SgDriveStatus);
  resetScsiReadMethod();
  return true;
}

void removeSgIoTransport() {
  resetScsiTransport();
  std::lock_guard<std::mutex> g(g_sg.lock);
  for (int fd : g_sg.drives) ::close(fd);
  g_sg.drives.clear();
  g_sg.error = 1;
}
