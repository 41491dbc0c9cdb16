#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pal/HLog.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HDiscDevice.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOFile.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUDFFile.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

constexpr int32_t ST_OK = 60;
constexpr int32_t ST_BUSY = 61;
constexpr int32_t ST_NO_DISC = 49;
constexpr int32_t ST_FAILED = 35;
constexpr int32_t ST_NOT_ERASABLE = 51;

uint64_t ThisThread() { return static_cast<uint64_t>(pthread_self()); }

ScsiAddress DriveAddress(char letter) {
  int32_t packed = -1;
  HDrvSymbol::Instance().GetDeviceAddress(letter, packed);
  return UnpackScsiAddress(static_cast<uint32_t>(packed));
}

bool KnownProfile(uint16_t p) {
  return (p >= 8 && p <= 10) || (p >= 16 && p <= 22) || p == 26 || p == 27 || p == 42 || p == 43;
}

}  // namespace

HDiscStatusMng& HDiscStatusMng::GetInstance() {
  static HDiscStatusMng* mng = new HDiscStatusMng();
  return *mng;
}

void HDiscStatusMng::SetExclusiveFileAccess() {
  std::lock_guard<std::mutex> g(m_ownerLock);
  m_owned = true;
  m_owner = ThisThread();
}

void HDiscStatusMng::ClearExclusiveFileAccess() {
  std::lock_guard<std::mutex> g(m_ownerLock);
  m_owned = false;
}

bool HDiscStatusMng::IsFileAccessAllowed() {
  std::lock_guard<std::mutex> g(m_ownerLock);
  if (m_owned && m_owner != ThisThread()) {
    m_error = ST_BUSY;
    return false;
  }
  return true;
}

void HDiscStatusMng::Init() {
  HDrvSymbol::Instance().RegisterCreator(CreateIsoMediumFile, Fs_ISO9660);
  HDrvSymbol::Instance().RegisterCreator(CreateUdfMediumFile, Fs_UDF);
  m_present = true;
  RefreshDrives();
}

int32_t HDiscStatusMng::FindFirstDrive() {
  // The first CD/DVD device on the transport serves every optical letter.
  int adapters = 0;
  int32_t found = -1;
  if (scsiRescanBus() && scsiHostAdapterCount(&adapters)) {
    for (int h = 0; h < adapters && found < 0; ++h) {
      int targets = 0;
      if (!scsiMaxTargets(h, &targets)) continue;
      for (int t = 0; t < targets && found < 0; ++t) {
        ScsiAddress a;
        a.hostAdapter = h;
        a.target = t;
        uint8_t inquiry[96] = {};
        if (scsiInquiry(&a, inquiry) && (inquiry[0] & 0x1F) == 5) found = static_cast<int32_t>(PackScsiAddress(a));
      }
    }
  }
  if (found >= 0) m_driveFound = true;
  return found;
}

void HDiscStatusMng::RefreshDrives() {
  const int32_t found = FindFirstDrive();
  m_driveFound = found >= 0;
  if (!m_driveFound) return;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (HDrvSymbol::Instance().GetDriveKind(c) != DRIVE_RECORDER) continue;
    HDrvSymbol::Instance().SetMounted(c, true);
    HDrvSymbol::Instance().SetDeviceAddress(c, found);
    if (m_present && WaitReady(c, 3)) {
      Mount(c);
    } else {
      HDrvSymbol::Instance().SetFsType(c, 0);
    }
  }
}

void HDiscStatusMng::SetDriveAttached(char letter, bool attached) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!attached) {
    Unmount(letter);
    return;
  }
  const int32_t found = FindFirstDrive();
  if (found < 0) return;
  HDrvSymbol::Instance().SetMounted(letter, true);
  HDrvSymbol::Instance().SetDeviceAddress(letter, found);
}

bool HDiscStatusMng::IsMediumReady(char letter) {
  if (!IsFileAccessAllowed()) return false;
  m_error = ST_OK;
  const ScsiAddress a = DriveAddress(letter);
  return scsiDriveStatus(&a) == DRIVE_STATUS_DISC_OK;
}

bool HDiscStatusMng::Mount(char letter) {
  const int32_t fs = GetFSType(letter);
  HDrvSymbol::Instance().SetFsType(letter, 0);
  if (fs == DISC_FS_UDF && HUDFFile::MountVolume(letter)) {
    HDrvSymbol::Instance().SetFsType(letter, Fs_UDF);
    return true;
  }
  if (fs == DISC_FS_ISO9660 || fs == DISC_FS_UDF) {
    // A UDF volume the writer cannot mount may still carry an ISO bridge.
    HISOFile::ReleaseAll();
    HISOFile iso;
    const char root[4] = {letter, ':', '\\', 0};
    if (iso.Mount(root)) {
      HDrvSymbol::Instance().SetFsType(letter, Fs_ISO9660);
      return true;
    }
  }
  return false;
}

int32_t HDiscStatusMng::OpenDevice(char letter, DiscDevice& device) {
  const ScsiAddress a = DriveAddress(letter);
  const int32_t error = initDevice(a.hostAdapter, a.target, &device);
  m_error = UdfErrorToFileError(error);
  return error;
}

void HDiscStatusMng::Unmount(char letter) {
  HISOFile iso;
  const char root[4] = {letter, ':', '\\', 0};
  iso.Unmount(root);
  HUDFFile::UnmountVolume(letter);
  HDrvSymbol::Instance().SetFsType(letter, 0);
}

bool HDiscStatusMng::IsDiscReady(char letter) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_error = ST_OK;
  const ScsiAddress a = DriveAddress(letter);
  uint16_t profile = 0;
  if (!scsiGetConfiguration(&a, &profile)) return false;
  if (!KnownProfile(profile)) {
    m_error = ST_NO_DISC;
    return false;
  }
  return true;
}

bool HDiscStatusMng::WaitReady(char letter, int32_t tries) {
  const ScsiAddress a = DriveAddress(letter);
  for (int32_t i = 0; i < tries; ++i) {
    if (scsiTestUnitReady(&a)) return true;
    ScsiStatus st;
    scsiGetLastError(&st);
    if (st.transportError != 2 && st.asc != 0x04 && st.asc != 0x28 && st.asc != 0x29) return false;
    if (i + 1 < tries && m_pause) GetPeriPal().Sleep(m_pause);
  }
  return false;
}

int32_t HDiscStatusMng::GetDiscStatus(char letter) {
  if (!IsFileAccessAllowed()) return DISC_BURNING;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!m_present) {
    m_error = ST_NO_DISC;
    return DISC_NOT_READY;
  }
  const ScsiAddress a = DriveAddress(letter);
  uint16_t profile = 0;
  if (!WaitReady(letter, 3) || !scsiGetConfiguration(&a, &profile)) return DISC_NOT_READY;
  if (profile == 19 || profile == 20 || profile == 26) return DISC_WRITABLE;
  if (profile == 9 || profile == 10 || profile == 17 || profile == 27) {
    uint8_t info[32] = {};
    if (!scsiReadDiscInformation(&a, info)) return DISC_NOT_WRITABLE;
    const int status = info[2] & 3, state = (info[2] >> 2) & 3;
    if (status == 2) return DISC_CLOSED;
    if (status == 3) return DISC_NOT_WRITABLE;
    return state == 0 ? DISC_WRITABLE : DISC_NOT_WRITABLE;
  }
  return DISC_NOT_WRITABLE;
}

int32_t HDiscStatusMng::GetDiscType(char letter) {
  if (!IsFileAccessAllowed()) return 1;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (!m_present) return 0;
  const ScsiAddress a = DriveAddress(letter);
  uint16_t p = 0;
  if (!WaitReady(letter, 2) || !scsiGetConfiguration(&a, &p)) return 0;
  switch (p) {
    case 8: return 2;
    case 16: return 3;
    case 9: return 4;
    case 10: return 5;
    case 27: case 43: return 6;
    case 26: case 42: return 7;
    case 17: case 21: case 22: return 8;
    case 20: return 9;
    case 19: return 10;
    case 18: return 11;
    default: return 1;
  }
}

int32_t HDiscStatusMng::GetFSType(char letter) {
  if (!IsFileAccessAllowed()) {
    HLOG_DEBUG("GetFSType \n");
    return DISC_FS_NONE;
  }
  std::lock_guard<std::recursive_mutex> g(m_lock);
  DiscDevice d;
  const int32_t error = OpenDevice(letter, d);
  if (error) {
    HLOG_DEBUG("GetFSType initDevice error stat:%d\n", error);
    return DISC_FS_NONE;
  }
  if (d.discStatus == 0) {
    closeDevice(&d);
    HLOG_DEBUG("GetFSType disc_status error\n");
    return DISC_FS_NONE;
  }
  // The last session's data: the last track, or the one before the empty
  // track an open disc ends with.
  const size_t index = d.lastSessionState != 0 ? d.tracks.size() : d.tracks.size() - 1;
  if (index == 0 || index > d.tracks.size()) {
    closeDevice(&d);
    return DISC_FS_NONE;
  }
  // The descriptors that start a track: the file system they announce.
  const auto kindAt = [&](uint32_t start, int32_t& kind) {
    bool bea = false, primary = false, terminator = false, nsr = false, tea = false;
    std::vector<uint8_t> s(2048);
    for (uint32_t b = start + 16; b < start + 32 && !tea; ++b) {
      const int32_t read = readDisk(&d, b, 1, s.data());
      if (read) {
        m_error = UdfErrorToFileError(read);
        HLOG_DEBUG("GetFSType readDisk error stat:%d\n", read);
        return false;
      }
      if (std::memcmp(&s[1], "BEA01", 5) == 0) bea = true;
      if (std::memcmp(&s[1], "CD001", 5) == 0 && s[0] == 1) primary = true;
      if (std::memcmp(&s[1], "CD001", 5) == 0 && s[0] == 255) terminator = true;
      if (std::memcmp(&s[1], "NSR02", 5) == 0 || std::memcmp(&s[1], "NSR03", 5) == 0) nsr = true;
      if (std::memcmp(&s[1], "TEA01", 5) == 0) tea = true;
    }
    kind = bea && tea && nsr ? DISC_FS_UDF : primary && terminator ? DISC_FS_ISO9660 : DISC_FS_NONE;
    return true;
  };
  const uint32_t start = d.tracks[index - 1].start;
  HLOG_DEBUG("GetFSType start_addr:%d, track_num:%d, last_session_state:%d\n", static_cast<int>(start),
             static_cast<int>(index), d.lastSessionState);
  int32_t kind = DISC_FS_NONE;
  if (!kindAt(start, kind)) kind = DISC_FS_NONE;
  // A session a burn was cut off in holds no volume of its own yet (its
  // open track may not even be readable): the newest one is then the last
  // complete session's.
  const uint16_t newest = kind == DISC_FS_NONE ? NewestVolumeTrack(letter) : 0;
  if (newest && newest != index && newest <= d.tracks.size() && !kindAt(d.tracks[newest - 1u].start, kind))
    kind = DISC_FS_NONE;
  closeDevice(&d);
  return kind;
}

bool HDiscStatusMng::GetDiscCapacity(char letter, uint32_t& totalKb, uint32_t& freeKb) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  const ScsiAddress a = DriveAddress(letter);
  scsiSynchronizeCache(&a);
  WaitReady(letter, 3);
  DiscDevice d;
  if (OpenDevice(letter, d)) return false;
  uint64_t total = 0, free = 0;
  if (d.sessions == 0) {
    total = d.formattableBlocks;
  } else if (d.mediumClass == MEDIUM_REWRITABLE) {
    total = free = d.formattableBlocks;
  } else if (!d.tracks.empty()) {
    // The track of the open session; the last one when the drive counts
    // more sessions than tracks.
    const TrackInfo& t = d.sessions <= d.tracks.size() ? d.tracks[d.sessions - 1u] : d.tracks.back();
    const uint64_t end = static_cast<uint64_t>(t.start) + t.freeBlocks;
    const uint64_t usable = end > t.start && end <= 0xFFFFFFFFu ? t.freeBlocks : 0;
    total = std::max<uint64_t>(t.start + usable, d.lastLba);
    free = t.nwaValid ? usable : 0;
  }
  totalKb = static_cast<uint32_t>(std::min<uint64_t>(total * 2, 0xFFFFFFFFu));
  freeKb = static_cast<uint32_t>(std::min<uint64_t>(free * 2, 0xFFFFFFFFu));
  closeDevice(&d);
  m_error = ST_OK;
  return true;
}

bool HDiscStatusMng::GetVolumeLabel(char letter, std::string& label) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  if (HDrvSymbol::Instance().GetFsType(letter) == Fs_UDF) return HUDFFile::GetVolumeLabel(letter, label);
  if (HDrvSymbol::Instance().GetFsType(letter) != Fs_ISO9660) return false;
  label = HISOFile::MountedVolumeId();
  return !label.empty();
}

bool HDiscStatusMng::EraseDisc(char letter) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  const ScsiAddress a = DriveAddress(letter);
  scsiSynchronizeCache(&a);
  WaitReady(letter, 3);
  DiscDevice d;
  if (OpenDevice(letter, d)) return false;
  if (!d.erasable) {
    m_error = ST_NOT_ERASABLE;
    closeDevice(&d);
    return false;
  }
  Unmount(letter);
  if (!LockTray(letter, true)) {
    m_error = ST_FAILED;
    closeDevice(&d);
    return false;
  }
  if (d.discStatus == 0) {  // blank: nothing to erase
    LockTray(letter, false);
    closeDevice(&d);
    m_error = ST_OK;
    return true;
  }
  const int32_t result = eraseDisc(&d);
  WaitReady(letter, 100);
  LockTray(letter, false);
  closeDevice(&d);
  m_error = UdfErrorToFileError(result);
  return result == DEV_OK;
}

bool HDiscStatusMng::PrepareDisc(char letter) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  DiscDevice d;
  if (OpenDevice(letter, d)) return false;
  if (d.profile == 19 || d.profile == 20) formatDisc(&d, true);
  closeDevice(&d);
  m_error = ST_OK;
  return true;
}

bool HDiscStatusMng::MakeUdfFileSystem(char letter, const char* label) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  Unmount(letter);
  if (!HUDFFile::MakeFileSystem(letter, label, 0x0150) || !HUDFFile::MountVolume(letter)) {
    m_error = HUDFFile::LastVolumeError();
    return false;
  }
  HDrvSymbol::Instance().SetFsType(letter, Fs_UDF);
  LockTray(letter, true);
  m_error = ST_OK;
  return true;
}

bool HDiscStatusMng::SetDiscPresent(char letter, bool present) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_present = present;
  if (present) Mount(letter);
  else Unmount(letter);
  return true;
}

bool HDiscStatusMng::Eject(char letter) {
  if (!IsFileAccessAllowed()) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  Unmount(letter);
  LockTray(letter, false);
  const ScsiAddress a = DriveAddress(letter);
  scsiStartStopUnit(&a, 2);
  m_present = false;
  return true;
}

void HDiscStatusMng::ReleaseIsoCaches() { HISOFile::ReleaseAll(); }

bool HDiscStatusMng::LockTray(char letter, bool lock) {
  const ScsiAddress a = DriveAddress(letter);
  return scsiPreventAllow(&a, lock ? 1 : 0) != 0;
}
