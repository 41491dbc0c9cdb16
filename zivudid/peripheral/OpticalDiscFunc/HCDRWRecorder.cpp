#include "zivudid/peripheral/OpticalDiscFunc/HCDRWRecorder.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOCacheMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOFile.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HIsoNumbers.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

constexpr int32_t REC_OK = 60;
constexpr int32_t REC_FAILED = 35;
constexpr int32_t REC_BAD_ARGUMENT = 46;
constexpr int32_t REC_CANCELLED = 59;
constexpr int32_t REC_UNKNOWN_DISC = 62;
constexpr int32_t REC_WRITE_PROTECT = 79;
constexpr int32_t REC_NOT_READY = 84;

bool IsCdMedium(int p) { return p == PROFILE_CD_R || p == PROFILE_CD_RW; }
bool IsDvdRw(int p) { return p == PROFILE_DVD_RW_RO || p == PROFILE_DVD_RW_SEQ; }
bool IsOverwritable(int p) { return p == PROFILE_DVD_PLUS_RW || IsDvdRw(p); }
bool WriteOnceMedium(int p) { return IsCdMedium(p) || p == PROFILE_DVD_R || p == PROFILE_DVD_PLUS_R; }

ScsiAddress AddressOf(char drive) {
  int32_t packed = -1;
  HDrvSymbol::Instance().GetDeviceAddress(drive, packed);
  return UnpackScsiAddress(static_cast<uint32_t>(packed));
}

// An overwritable disc has no table of sessions: readers find them from
// the copy of the newest session's descriptors at blocks 16-18 (its volume
// space reaching the disc's recorded end) and, session by session, from
// each one's own descriptors, which give its size. The first session
// therefore starts behind that copy, at block 32, so that its own
// descriptors are never overwritten by it.
constexpr uint32_t kOverwritableFirstSession = 32;

// The first block after a volume whose copy at blocks 16-18 may count the
// whole disc (S + N) rather than its own session.
uint32_t VolumeEnd(const HIsoVolume& v) {
  return v.volumeSize < v.rootExtent ? v.rootExtent + v.volumeSize : v.volumeSize;
}

// Page 5 changes; multisession stays open so that another session can follow.
bool SetWriteParameters(const ScsiAddress& a, int profile) {
  uint8_t* buffer = nullptr;
  uint8_t* page = nullptr;
  if (!scsiModeSense10(&a, &buffer, &page, 0x05, 0)) return false;
  std::unique_ptr<uint8_t[]> own(buffer);
  page[2] = static_cast<uint8_t>((page[2] & ~0x1Fu) | 0x40);  // test write off, buffer-underrun-free on
  if (profile == PROFILE_DVD_R || IsDvdRw(profile)) {
    page[3] = static_cast<uint8_t>(0xC0 | 0x20 | 5);
    page[4] = 8;
    page[5] = 16;
    page[13] = 16;
  } else {
    page[2] = static_cast<uint8_t>((page[2] & ~0x0Fu) | 1);  // track at once
    page[3] = static_cast<uint8_t>(0xC0 | 4);
    page[4] = 8;
    page[8] = 0;
  }
  return scsiModeSelect10(&a, buffer) != 0;
}

}  // namespace

HCDRWRecorder::HCDRWRecorder(char drive) : m_drive(static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))) {
  SetIsoRecorderDrive(m_drive);
}

bool HCDRWRecorder::WaitUnitReady(int tries) {
  const ScsiAddress a = AddressOf(m_drive);
  for (int i = 0; i < tries; ++i) {
    if (scsiTestUnitReady(&a)) return true;
    ScsiStatus st;
    scsiGetLastError(&st);
    if (!(st.transportError == 2 || st.asc == 0x04 || st.asc == 0x28 || st.asc == 0x29)) return false;
    GetPeriPal().Sleep(10);
  }
  return false;
}

bool HCDRWRecorder::QueryCapacity(uint32_t& free, uint32_t& start) {
  const ScsiAddress a = AddressOf(m_drive);
  free = start = 0;
  if (m_profile == PROFILE_DVD_RW_RO || m_profile == PROFILE_DVD_RW_SEQ || m_profile == PROFILE_DVD_PLUS_RW ||
      m_profile == 0x2A || m_profile == PROFILE_DVD_RAM) {
    uint8_t caps[252] = {};
    if (!scsiReadFormatCapacity(&a, caps)) {
      m_error = REC_FAILED;
      return false;
    }
    const int want = IsDvdRw(m_profile) ? 0x10 : m_profile == PROFILE_DVD_RAM ? 0x00 : 0x26;
    const int count = std::min(caps[3] / 8, 30);
    bool found = false;
    for (int i = 1; i < count && !found; ++i) {
      const uint8_t* d = caps + 4 + 8 * i;
      if ((d[4] >> 2) == want) {
        free = GetBE32(d);
        found = true;
      }
    }
    if (!found) free = GetBE32(caps + 4);  // the current capacity
    return true;
  }
  uint8_t info[32] = {};
  if (!scsiReadDiscInformation(&a, info)) {
    m_error = REC_FAILED;
    return false;
  }
  const uint32_t last = static_cast<uint32_t>(info[11]) << 8 | info[6];
  uint8_t ti[48] = {};
  if (!scsiReadTrackInformation(&a, last, ti)) {
    m_error = REC_FAILED;
    return false;
  }
  if (!(ti[7] & 1)) {
    m_error = REC_WRITE_PROTECT;
    return false;
  }
  start = GetBE32(ti + 12);
  free = GetBE32(ti + 16);
  if (IsCdMedium(m_profile) && (info[2] & 3) <= 1 && ((info[2] >> 2) & 3) == 0) {
    const uint32_t leadOut = static_cast<uint32_t>(info[21] * 4500 + info[22] * 75 + info[23] - 150);
    if (start + free < leadOut && start < leadOut) free = leadOut - start;
  }
  return true;
}

bool HCDRWRecorder::QuerySpace(bool append, uint32_t& total, uint32_t& freeKb) {
  total = freeKb = 0;
  if (!WaitUnitReady(3)) {
    m_error = REC_NOT_READY;
    return false;
  }
  const ScsiAddress a = AddressOf(m_drive);
  uint16_t profile = 0;
  if (!scsiGetConfiguration(&a, &profile)) {
    m_error = REC_FAILED;
    return false;
  }
  m_profile = static_cast<int16_t>(profile);
  uint32_t free = 0, start = 0;
  if (!QueryCapacity(free, start)) return false;
  total = (free + start) * 2;
  freeKb = free * 2;
  if (append && (IsOverwritable(profile) || profile == PROFILE_DVD_RAM)) {
    HIsoVolume v;
    if (HISOCacheMng::GetInstance().LoadTracks(m_drive) && ReadIsoVolume(m_drive, 1, v)) {
      const uint32_t used = VolumeEnd(v);
      freeKb = free > used ? (free - used) * 2 : 0;
    }
  }
  return true;
}

bool HCDRWRecorder::ListMediumRoot(std::vector<BurnSource>& list) {
  // The disc's own files are listed through its ISO file system.
  HDrvSymbol::Instance().RegisterCreator(CreateIsoMediumFile, Fs_ISO9660);
  if (HDrvSymbol::Instance().GetFsType(m_drive) != 2) {
    HISOFile::ReleaseAll();
    HISOFile mount;
    const char root[4] = {m_drive, ':', '\\', 0};
    if (!mount.Mount(root)) return false;
    HDrvSymbol::Instance().SetFsType(m_drive, 2);
  }
  HFileFind find;
  HFindRecord r;
  const std::string pattern = std::string(1, m_drive) + ":\\*.*";
  std::vector<BurnSource> medium;
  if (!find.FindFirst(pattern.c_str(), r)) return find.GetError() == FILE_ERR_NOT_FOUND;
  do {
    if (std::strcmp(r.name, ".") == 0 || std::strcmp(r.name, "..") == 0 || (r.attribute & 0x02)) continue;
    medium.push_back({std::string(1, m_drive) + ":\\" + r.name, {}});
  } while (find.FindNext(r));
  find.Close();
  list.insert(list.begin(), medium.begin(), medium.end());
  return true;
}

bool HCDRWRecorder::CloseRecordedTrack() {
  const ScsiAddress a = AddressOf(m_drive);
  scsiSynchronizeCache(&a);
  if (!WaitUnitReady(90)) return m_error = REC_NOT_READY, false;
  uint8_t info[32] = {};
  if (!scsiReadDiscInformation(&a, info)) return m_error = REC_FAILED, false;
  const uint32_t last = static_cast<uint32_t>(info[11]) << 8 | info[6];
  if (!scsiCloseTrackSession(&a, 1, last)) return m_error = REC_FAILED, false;
  if (!WaitUnitReady(180)) return m_error = REC_NOT_READY, false;
  return true;
}

bool HCDRWRecorder::CloseUnfinishedTrack(uint32_t& free, uint32_t& start) {
  const ScsiAddress a = AddressOf(m_drive);
  uint8_t info[32] = {}, ti[48] = {};
  if (!scsiReadDiscInformation(&a, info)) return m_error = REC_FAILED, false;
  const uint32_t last = static_cast<uint32_t>(info[11]) << 8 | info[6];
  if (!scsiReadTrackInformation(&a, last, ti)) return m_error = REC_FAILED, false;
  if (!(ti[7] & 1) || GetBE32(ti + 12) == GetBE32(ti + 8)) return true;  // nothing recorded in it
  if (!scsiCloseTrackSession(&a, 1, last)) return m_error = REC_FAILED, false;
  if (!WaitUnitReady(180)) return m_error = REC_NOT_READY, false;
  return QueryCapacity(free, start);
}

bool HCDRWRecorder::CloseRecordedSession() {
  const ScsiAddress a = AddressOf(m_drive);
  if (!scsiCloseTrackSession(&a, 2, 0)) return m_error = REC_FAILED, false;
  if (!WaitUnitReady(180)) return m_error = REC_NOT_READY, false;
  return true;
}

bool HCDRWRecorder::RewriteVolumeDescriptors(uint32_t start) {
  const ScsiAddress a = AddressOf(m_drive);
  scsiSynchronizeCache(&a);
  WaitUnitReady(10);
  std::vector<uint8_t> head(16 * 2048), fresh(3 * 2048);
  if (!scsiRead(&a, 16, 16, 2048, head.data())) return false;
  if (!scsiRead(&a, start + 16, 3, 2048, fresh.data())) return false;
  // The copy at the disc's start describes the whole disc: its volume space
  // ends where the new session ends, as outside readers expect.
  for (int d = 0; d < 2; ++d) {
    uint8_t* b = fresh.data() + d * 2048;
    IsoPutBoth32(b + 80, start + GetLE32(b + 80));
  }
  std::memcpy(head.data(), fresh.data(), fresh.size());
  if (!scsiWrite10(&a, 16, 16, 2048, head.data())) return false;
  scsiSynchronizeCache(&a);
  WaitUnitReady(10);
  return true;
}

bool HCDRWRecorder::BurnImage(const std::vector<BurnSource>& sources, BurnProgressNotice* progress,
                              const char* label, bool append) {
  if (sources.empty() || !progress) return m_error = REC_BAD_ARGUMENT, false;
  m_error = REC_OK;
  const ScsiAddress a = AddressOf(m_drive);
  if (!scsiAttach(&a) || !scsiDetach(&a)) return m_error = REC_FAILED, false;
  if (!WaitUnitReady(3)) return m_error = REC_NOT_READY, false;
  uint16_t profile = 0;
  if (!scsiGetConfiguration(&a, &profile)) return m_error = REC_FAILED, false;
  m_profile = static_cast<int16_t>(profile);
  if (!(WriteOnceMedium(profile) || IsOverwritable(profile))) return m_error = REC_UNKNOWN_DISC, false;
  if (!scsiPreventAllow(&a, 1)) return m_error = REC_FAILED, false;

  bool ok = [&]() -> bool {
    if (!progress->Step(1)) return m_error = REC_CANCELLED, false;
    if (!scsiStartStopUnit(&a, 1)) return m_error = REC_FAILED, false;
    if (!WaitUnitReady(3)) return m_error = REC_NOT_READY, false;
    if (IsCdMedium(profile) || profile == PROFILE_DVD_R || IsDvdRw(profile)) {
      if (!SetWriteParameters(a, profile)) return m_error = REC_FAILED, false;
    }
    if (!IsDvdRw(profile) && !scsiSetCDSpeed(&a, 0, 0xFFFF, IsCdMedium(profile) ? 7056 : 11080))
      return m_error = REC_FAILED, false;
    if (!WaitUnitReady(3)) return m_error = REC_NOT_READY, false;
    uint32_t free = 0, start = 0;
    if (!QueryCapacity(free, start)) return false;
    if (!scsiSendOPCInformation(&a, 1, nullptr, 0)) return m_error = REC_FAILED, false;
    if (!progress->Step(5)) return m_error = REC_CANCELLED, false;
    if (!WaitUnitReady(3)) return m_error = REC_NOT_READY, false;
    if (!progress->Step(1)) return m_error = REC_CANCELLED, false;
    uint32_t totalKb = 0, freeKb = 0;
    if (!QuerySpace(append, totalKb, freeKb)) return false;

    std::vector<BurnSource> list = sources;
    HIsoVolume volume;
    bool haveVolume = false;
    if (IsOverwritable(profile)) start = kOverwritableFirstSession;
    if (append) {
      if (IsOverwritable(profile)) {
        if (HISOCacheMng::GetInstance().LoadTracks(m_drive) && ReadIsoVolume(m_drive, 1, volume)) {
          haveVolume = true;
          if (!ListMediumRoot(list)) return m_error = REC_FAILED, false;
          start = (VolumeEnd(volume) + 15) / 16 * 16;
        }
      } else {
        const uint16_t track = NewestVolumeTrack(m_drive);
        if (track && HISOCacheMng::GetInstance().LoadTracks(m_drive) && ReadIsoVolume(m_drive, track, volume)) {
          haveVolume = true;
          if (!ListMediumRoot(list)) return m_error = REC_FAILED, false;
        }
      }
    }
    // A burn cut off (the power, a crash) left its blocks in the open track
    // of a write-once disc: they are closed as a track of their own, read
    // by nobody, so that this session's volume starts a track as readers
    // expect. The volume read above is the last complete session's.
    if (WriteOnceMedium(profile) && !CloseUnfinishedTrack(free, start)) return false;
    if (profile == PROFILE_DVD_PLUS_RW) {
      uint8_t caps[252] = {};
      if (scsiReadFormatCapacity(&a, caps) && (caps[8] & 3) != 2) {
        if (!scsiFormat(&a, 0x26, 0, 0)) return m_error = REC_FAILED, false;
        WaitUnitReady(90);
        scsiCloseTrackSession(&a, 3, 0);
        WaitUnitReady(90);
      }
    } else if (profile == PROFILE_DVD_RW_SEQ) {
      if (!scsiFormat(&a, 0x15, 0, 16)) return m_error = REC_FAILED, false;
      WaitUnitReady(100);
      m_profile = PROFILE_DVD_RW_RO;
    }
    if (!WaitUnitReady(3)) return m_error = REC_NOT_READY, false;

    IsoExtentLookup lookup = [&](const std::string& path, uint32_t& extent) {
      return haveVolume && IsoFileExtent(volume, path, extent);
    };
    uint8_t result = 0;
    {
      HOpticalISOWriter writer(m_drive, start, 2048, progress, 78);
      result = buildIsoImage(label, &writer, list, start, freeKb, progress, lookup);
    }
    // The earlier volume is read no more: the disc now holds a new session.
    HISOFile::ReleaseAll();
    if (HDrvSymbol::Instance().GetFsType(m_drive) == 2) HDrvSymbol::Instance().SetFsType(m_drive, 0);
    if (result != 60) {
      m_error = result;
      if (WriteOnceMedium(profile)) {
        CloseRecordedTrack();
        CloseRecordedSession();
      } else if (IsDvdRw(m_profile)) {
        CloseRecordedSession();
      }
      m_error = result;  // the builder's reason, not that of the closing after it
      return false;
    }
    if (IsOverwritable(m_profile) && !RewriteVolumeDescriptors(start)) return m_error = REC_FAILED, false;
    if (WriteOnceMedium(profile)) {
      if (!CloseRecordedTrack() || !CloseRecordedSession()) return false;
    } else if (IsDvdRw(m_profile) && !CloseRecordedSession()) {
      return false;
    }
    if (!WaitUnitReady(3)) return m_error = REC_NOT_READY, false;
    progress->Step(1);
    scsiSynchronizeCache(&a);
    WaitUnitReady(10);
    if (profile == PROFILE_DVD_PLUS_RW) {
      scsiCloseTrackSession(&a, 3, 0);
      WaitUnitReady(90);
    }
    return true;
  }();
  scsiPreventAllow(&a, 0);
  return ok;
}
