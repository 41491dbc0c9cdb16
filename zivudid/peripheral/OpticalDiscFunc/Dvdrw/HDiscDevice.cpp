/*
 * Works an optical disc drive through SCSI commands: it identifies the medium, reads and writes
 * sectors, closes tracks and sessions, erases and formats. initDevice fills a DiscDevice, and the
 * other calls rely on the profile, track table and sector length stored there. The scsi calls
 * answer only success or failure, so senseToError turns the last status into a DEV_ code and has
 * to run before another command replaces it. Many failures also go to a log file behind one lock.
 */
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HDiscDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>

#include "pal/HLog.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

constexpr uint32_t kPollPause = 10;  // 100 ms in 10-ms units
constexpr uint32_t kSector = 2048;

// Sense codes the writers tell apart; any other gives DEV_FAILED.
const struct {
  // Both codes must match a row. Only the pair 0x04/0x04 gives DEV_FORMATTING, which lets a caller
  // tell a running format from a drive that is merely not ready.
  uint8_t asc;
  uint8_t ascq;
  int32_t error;
} kSenseErrors[] = {
    {0x04, 0x00, DEV_NOT_READY}, {0x04, 0x01, DEV_NOT_READY},   {0x04, 0x02, DEV_NOT_READY},
    {0x04, 0x03, DEV_NOT_READY}, {0x04, 0x04, DEV_FORMATTING},  {0x04, 0x06, DEV_NOT_READY},
    {0x04, 0x07, DEV_NOT_READY}, {0x04, 0x08, DEV_NOT_READY},   {0x04, 0x09, DEV_NOT_READY},
    {0x04, 0x0A, DEV_NOT_READY}, {0x04, 0x0B, DEV_NOT_READY},   {0x04, 0x0C, DEV_NOT_READY},
    {0x04, 0x10, DEV_NOT_READY}, {0x04, 0x11, DEV_NOT_READY},   {0x04, 0x12, DEV_NOT_READY},
    {0x28, 0x00, DEV_NOT_READY}, {0x29, 0x00, DEV_NOT_READY},   {0x3A, 0x00, DEV_NO_MEDIUM},
    {0x3A, 0x01, DEV_NO_MEDIUM}, {0x3A, 0x02, DEV_NO_MEDIUM},   {0x3A, 0x03, DEV_NO_MEDIUM},
    {0x3A, 0x04, DEV_NO_MEDIUM}, {0x30, 0x00, DEV_INCOMPATIBLE}, {0x30, 0x01, DEV_INCOMPATIBLE},
    {0x30, 0x02, DEV_INCOMPATIBLE}, {0x30, 0x04, DEV_INCOMPATIBLE}, {0x30, 0x10, DEV_NOT_FORMATTED},
};
// Adding or removing a row stops the build until this count is changed too.
static_assert(sizeof(kSenseErrors) / sizeof(kSenseErrors[0]) == 27, "one row per sense code told apart");

// The argument is the profile number from scsiGetConfiguration. These three tests decide which
// closing, speed and write-parameter steps a medium gets.
bool IsCdMedium(uint16_t p) { return p == 9 || p == 10; }
bool IsDvdMinusRw(uint16_t p) { return p == 19 || p == 20; }
bool IsWriteOnceDvd(uint16_t p) { return p == 17 || p == 27 || p == 43; }

// Without an installed PeriPal this returns at once, so polls then follow one another with no
// pause.
void PauseTicks(uint32_t tenMs) {
  if (IsPeriPalInstalled()) GetPeriPal().Sleep(tenMs);
}

// The burn error log.
std::mutex g_logLock;
// g_log and g_block are used only while g_logLock is held. OpenLog and Stamp leave the locking to
// their caller, because a std::mutex must not be locked twice by one thread.
FILE* g_log = nullptr;
// While set, burnLogWrite leaves out the stamp and the closing newline, so several calls can build
// one entry.
bool g_block = false;

// With no PeriPal the struct stays zeroed and a stamp reads 1900-1-0 0:0:0.
void LocalNow(struct tm& out) {
  std::memset(&out, 0, sizeof out);
  if (!IsPeriPalInstalled()) return;
  const PeriPal& pal = GetPeriPal();
  int64_t now = 0;
  pal.Time(&now);
  pal.LocalTime(&now, &out);
}

void Stamp(const char* prefix) {
  struct tm t;
  LocalNow(t);
  std::fprintf(g_log, "%s%d-%d-%d %d:%d:%d\n", prefix, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
               t.tm_min, t.tm_sec);
}

bool OpenLog() {
  if (g_log) return true;
  std::string host;
  if (!HHostPath::ToHost("D:\\log\\burn_cd_msg.txt", host)) return false;
  std::error_code ec;
  // An error here is not reported by itself; if the folder is missing, fopen fails and the message
  // is dropped.
  std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
  // "w+" empties the file, so the first message after burnLogClose starts a new log in place of
  // the old one.
  g_log = std::fopen(host.c_str(), "w+");
  if (!g_log) return false;
  struct tm t;
  LocalNow(t);
  std::fprintf(g_log, "the error log is start at %d-%d-%d %d:%d:%d\n\n", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
               t.tm_hour, t.tm_min, t.tm_sec);
  return true;
}

// Reads a mode page (current values) into a record's buffer.
int32_t SensePage(const ScsiAddress* a, int code, HModePage& out) {
  uint8_t* data = nullptr;
  uint8_t* page = nullptr;
  if (!scsiModeSense10(a, &data, &page, code, 0)) return senseToError();
  // The record owns the buffer from here on; page only points into it and is valid just as long.
  out.data.reset(data);
  out.page = page;
  return DEV_OK;
}

// The mode page's length as it lies in the buffer, header included.
uint32_t PageBytes(const HModePage& p) { return p.data ? GetBE16(p.data.get()) + 2u : 0; }

// Entry n - 1 holds track n. A failure part way empties the table, so no half-filled one is left
// to search.
int32_t ReadTrackTable(DiscDevice* d) {
  d->trackCount = d->lastTrackInLastSession;
  d->tracks.assign(d->trackCount, TrackInfo{});
  for (uint32_t n = 1; n <= d->trackCount; ++n) {
    uint8_t r[48] = {};
    if (!scsiReadTrackInformation(&d->address, n, r)) {
      d->tracks.clear();
      burnLogWrite("scsiReadTrackInformation is fail!");
      return senseToError();
    }
    TrackInfo& t = d->tracks[n - 1];
    // The low byte is at r[2] and the high byte at r[32]: 0x02 and 0x01 there give track 258.
    t.trackNumber = static_cast<uint16_t>(r[32] << 8 | r[2]);
    t.sessionNumber = static_cast<uint16_t>(r[33] << 8 | r[3]);
    t.reserved = (r[6] >> 7) & 1;
    t.blank = (r[6] >> 6) & 1;
    t.start = GetBE32(r + 8);
    t.nwaValid = r[7] & 1;
    // lastRecorded counts only while this bit is set; getLastRecordedAddress checks it.
    t.lraValid = (r[7] >> 1) & 1;
    t.nextWritable = GetBE32(r + 12);
    t.freeBlocks = GetBE32(r + 16);
    t.trackSize = GetBE32(r + 24);
    t.lastRecorded = GetBE32(r + 28);
    HLOG_DEBUG("readtrkinfo trk_start_addr[%d]:%d\n", n - 1, static_cast<int>(t.start));
  }
  return DEV_OK;
}

// Stores the current capacity, then looks in the list behind it for the format type that suits the
// profile. Without a match the current capacity is used for both and the call still succeeds.
int32_t ReadFormatCapacities(DiscDevice* d) {
  const int ha = d->address.hostAdapter, id = d->address.target;
  if (!scsiGetConfiguration(&d->address, &d->profile)) {
    burnLogWrite("readformatcap, scsiGetConfiguration fail! %d:%d", ha, id);
    return senseToError();
  }
  uint8_t r[252] = {};
  if (!scsiReadFormatCapacity(&d->address, r)) {
    burnLogWrite("readformatcap, scsiReadFormatCapacity fail! %d:%d", ha, id);
    return senseToError();
  }
  d->formatDescriptorType = r[8] & 3;
  d->formattedBlocks = GetBE32(r + 4);
  burnLogWrite("readformatcap, scsiReadFormatCapacity command return value:\nfmt_desc_type: %d, fmt_blk_num: %d",
               d->formatDescriptorType, static_cast<int>(d->formattedBlocks));
  int wanted = 0;
  if (d->profile == 10 || IsDvdMinusRw(d->profile)) wanted = 0x10;
  else if (d->profile == 26 || d->profile == 42) wanted = 0x26;
  // The list length (byte 3) bounds the descriptors as well as the buffer.
  const uint32_t listed = r[3] >= 8 ? (r[3] - 8u) / 8u : 0;
  // The descriptors are 8 bytes each from offset 12, behind the header and the current capacity: a
  // length byte of 24 gives (24 - 8) / 8 = 2 of them. Thirty end at 12 + 240 = 252, exactly the
  // size of the buffer.
  for (uint32_t i = 0; i < listed && i < 30; ++i) {
    const uint8_t* f = r + 12 + 8 * i;
    // The type sits in the upper six bits of the byte: 0x98 >> 2 is 0x26.
    if ((f[4] >> 2) == wanted) {
      d->formattableBlocks = GetBE32(f);
      return DEV_OK;
    }
  }
  d->formattableBlocks = d->formattedBlocks;
  burnLogWrite("readformatcap, do not found right formattable capacity descriptor");
  return DEV_OK;
}

// CLOSE TRACK/SESSION, then the readiness wait.
int32_t CloseAndWait(DiscDevice* d, int function, uint32_t track, uint32_t seconds, const char* failure) {
  if (!scsiCloseTrackSession(&d->address, function, track)) {
    // A null text means that this close logs nothing when it fails.
    if (failure) burnLogWrite("%s", failure);
    return senseToError();
  }
  return testUnitReady(&d->address, seconds);
}

// A failed flush is logged but not returned, so closeSession still goes on to close and eraseDisc
// still reports its write result.
void FlushAndWait(DiscDevice* d) {
  if (!scsiSynchronizeCache(&d->address)) burnLogWrite("scsiSynchronizeCache is fail!");
  else testUnitReady(&d->address, 10);
}

}  // namespace

int32_t senseToError() {
  ScsiStatus st;
  scsiGetLastError(&st);
  // A transport failure wins over the table, whatever sense codes the status holds.
  if (st.transportError == 2) return DEV_TRANSPORT;
  for (const auto& row : kSenseErrors)
    if (row.asc == st.asc && row.ascq == st.ascq) return row.error;
  // No path here gives DEV_OK, so a caller that saw a command fail cannot end up reporting
  // success.
  return DEV_FAILED;
}

int32_t testUnitReady(const ScsiAddress* address, uint32_t seconds) {
  // Ten polls a second and one more: 3 seconds give 31 polls with 30 pauses between them, and 0
  // seconds still asks once.
  const uint32_t polls = seconds * 10 + 1;
  for (uint32_t i = 0; i < polls; ++i) {
    if (scsiTestUnitReady(address)) return DEV_OK;
    if (i + 1 < polls) {
      // The sense of this poll is what a last one would report.
      PauseTicks(kPollPause);
    }
  }
  const int32_t error = senseToError();
  HLOG_DEBUG("testUnitReady value:%d\n", error);
  return error;
}

// The record is reset first, so what it held of an earlier disc is gone even when the call fails.
// kind tells how far it came: DEVICE_NOT_READY when the drive did not become ready,
// DEVICE_UNUSABLE when a later step failed, DEVICE_OPEN on success.
int32_t initDevice(int32_t hostAdapter, int32_t target, DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  *d = DiscDevice{};
  d->address.hostAdapter = hostAdapter;
  d->address.target = target;
  const int ha = hostAdapter, id = target;
  int32_t error = testUnitReady(&d->address, 3);
  if (error) {
    burnLogWrite("initDevice, scsiTestUnitReady fail! %d:%d", ha, id);
    d->kind = DEVICE_NOT_READY;
    return error;
  }
  d->kind = DEVICE_OPEN;
  uint8_t inquiry[96] = {};
  if (!scsiInquiry(&d->address, inquiry)) {
    burnLogWrite("initDevice, scsiInquiry fail! %d:%d", ha, id);
    d->kind = DEVICE_UNUSABLE;
    return senseToError();
  }
  // The low five bits of the first inquiry byte are the SCSI device type, and 5 is the type of CD
  // and DVD drives.
  if ((inquiry[0] & 0x1F) != 5) {
    burnLogWrite("initDevice, the disc is not CD or DVD! %d:%d", ha, id);
    d->kind = DEVICE_UNUSABLE;
    return DEV_INCOMPATIBLE;
  }
  if (!scsiGetConfiguration(&d->address, &d->profile)) {
    burnLogWrite("initDevice, scsiGetConfiguration fail! %d:%d", ha, id);
    d->kind = DEVICE_UNUSABLE;
    return senseToError();
  }
  const int p = d->profile;
  // The profile decides the medium class, and a profile in none of the lists is refused. Only the
  // rewritable class has its format capacities read further down.
  switch (p) {
    case 8: case 16: case 64: case 80:
      d->mediumClass = MEDIUM_READ_ONLY;
      burnLogWrite("initDevice, the disc is readonly medium, current profile: %d,  %d:%d", p, ha, id);
      break;
    case 9: case 10: case 17: case 21: case 22: case 27: case 43: case 65: case 66: case 81:
      d->mediumClass = MEDIUM_WRITE_ONCE;
      burnLogWrite("initDevice, the disc is write-once medium, current profile: %d,  %d:%d", p, ha, id);
      break;
    case 18: case 19: case 20: case 26: case 42: case 67: case 82:
      d->mediumClass = MEDIUM_REWRITABLE;
      burnLogWrite("initDevice, the disc is rewritable or over-writable medium, current profile: %d,  %d:%d", p, ha,
                   id);
      break;
    default:
      d->kind = DEVICE_UNUSABLE;
      return DEV_INCOMPATIBLE;
  }
  d->writeUnit = 32;
  d->packetSize = 32;
  uint8_t info[32] = {};
  if (!scsiReadDiscInformation(&d->address, info)) {
    burnLogWrite("initDevice, scsiReadDiscInformation fail! %d:%d", ha, id);
    d->kind = DEVICE_UNUSABLE;
    return senseToError();
  }
  d->bgFormatStatus = info[7] & 3;
  // Byte 2 packs three fields: 0x1E gives erasable 1, lastSessionState 3 and discStatus 2.
  d->erasable = (info[2] >> 4) & 1;
  d->discStatus = info[2] & 3;
  d->lastSessionState = (info[2] >> 2) & 3;
  d->firstTrack = info[3];
  d->sessions = static_cast<uint16_t>(info[9] << 8 | info[4]);
  d->firstTrackInLastSession = static_cast<uint16_t>(info[10] << 8 | info[5]);
  // This has to be set before ReadTrackTable, which takes its track count from it.
  d->lastTrackInLastSession = static_cast<uint16_t>(info[11] << 8 | info[6]);
  burnLogWrite("initDevice, scsiReadDiscInformation command return value:\nbg_format_status: %d, erasable: %d, "
               "disc_status: %d",
               d->bgFormatStatus, d->erasable, d->discStatus);
  HLOG_DEBUG("IN initDevice, scsiReadDiscInformation command return value:\n bg_format_status: %d, erasable: %d, "
             "disc_status: %d\n",
             d->bgFormatStatus, d->erasable, d->discStatus);
  error = ReadTrackTable(d);
  if (error) {
    burnLogWrite("initDevice, readtrkinfo fail! %d:%d", ha, id);
    d->kind = DEVICE_UNUSABLE;
    return error;
  }
  if (d->mediumClass == MEDIUM_REWRITABLE) {
    error = ReadFormatCapacities(d);
    if (error) {
      burnLogWrite("initDevice, scsiReadFormatCapacity fail! %d:%d", ha, id);
      d->kind = DEVICE_UNUSABLE;
      d->tracks.clear();
      return error;
    }
  }
  uint8_t capacity[8] = {};
  if (!scsiReadCapacity(&d->address, capacity)) {
    burnLogWrite("initDevice, scsiReadCapacity fail! %d:%d", ha, id);
    d->kind = DEVICE_UNUSABLE;
    d->tracks.clear();
    return senseToError();
  }
  d->lastLba = GetBE32(capacity);
  d->sectorLength = GetBE32(capacity + 4);
  burnLogWrite("initDevice, scsiReadCapacity command return value:\nmax_readable_lba: %d, sector_len: %d",
               static_cast<int>(d->lastLba), static_cast<int>(d->sectorLength));
  // eraseDisc sizes its buffer in 2048-byte sectors while writeDisk counts in sectorLength, so the
  // two must agree; a disc with any other length is refused.
  if (d->sectorLength != kSector) {
    d->kind = DEVICE_UNUSABLE;
    d->tracks.clear();
    return DEV_BAD_SECTOR_LENGTH;
  }
  // The results of these two calls are not looked at, so a drive that refuses the settings still
  // opens. Profiles 19 and 20 get no speed here; eraseDisc sets one before it blanks them.
  if (p == 9 || p == 10 || p == 17 || IsDvdMinusRw(d->profile)) setWriteParameters(d);
  if (!IsDvdMinusRw(d->profile)) setMaxWriteSpeed(d);
  // A blank or open CD: the invisible track ends at the last possible
  // lead-out, whatever the drive said of its size.
  if (IsCdMedium(d->profile) && d->discStatus <= 1 && d->lastSessionState == 0 && !d->tracks.empty()) {
    const int32_t leadOut = msfToLba(info[21], info[22], info[23], true);
    TrackInfo& last = d->tracks.back();
    // A negative lead-out leaves the track as the drive described it.
    if (leadOut >= 0) {
      const uint32_t end = static_cast<uint32_t>(leadOut);
      // A start beyond the lead-out is moved back onto it, with no room left in the track.
      if (last.start > end) {
        last.start = end;
        last.freeBlocks = last.trackSize = 0;
      } else if (static_cast<uint64_t>(last.start) + last.trackSize < end) {
        // A start of 1000, a size of 500 and a lead-out of 5000 make both sizes 4000. The sum
        // above is taken in 64 bits, so a huge size cannot wrap round and look small.
        last.freeBlocks = last.trackSize = end - last.start;
      }
    }
  }
  return DEV_OK;
}

int32_t closeDevice(DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  d->tracks.clear();
  int32_t result = DEV_OK;
  // The error is fetched before the wait below sends further commands, which would replace the
  // status. The outcome of that wait is not returned.
  if (!scsiSynchronizeCache(&d->address)) result = senseToError();
  testUnitReady(&d->address, 10);
  d->modePage1 = HModePage{};
  d->modePage8 = HModePage{};
  return result;
}

// The buffer must hold count times sectorLength bytes: 32 sectors of 2048 need 65536.
int32_t readDisk(DiscDevice* d, uint32_t lba, uint32_t count, uint8_t* buffer) {
  if (!d || !buffer) return DEV_NO_RECORD;
  if (scsiRead(&d->address, lba, count, d->sectorLength, buffer)) return DEV_OK;
  HLOG_DEBUG("readDisk, scsiRead fail! LBA: %d, sector_num: %d\n", static_cast<int>(lba), static_cast<int>(count));
  const int32_t error = senseToError();
  burnLogWrite("readDisk, scsiRead fail! LBA: %d, sector_num: %d\n", static_cast<int>(lba), static_cast<int>(count));
  return error;
}

int32_t writeDisk(DiscDevice* d, uint32_t lba, uint32_t count, const uint8_t* buffer) {
  if (!d || !buffer) return DEV_NO_RECORD;
  // Up to five tries at the same address, with no pause between them; the error returned belongs
  // to the last one.
  for (int i = 0; i < 5; ++i)
    if (scsiWrite10(&d->address, lba, count, d->sectorLength, buffer)) return DEV_OK;
  const int32_t error = senseToError();
  burnLogWrite("writeDisk, scsiWrite10 fail! LBA: %d, sector_num: %d\n", static_cast<int>(lba),
               static_cast<int>(count));
  return error;
}

uint32_t getNextWritableAddress(DiscDevice* d, int32_t* error) {
  int32_t dummy = 0;
  // A caller that does not want the reason may pass null; the local variable takes the value
  // instead.
  if (!error) error = &dummy;
  if (!d) {
    *error = DEV_NO_RECORD;
    return 0xFFFFFFFFu;
  }
  uint8_t r[48] = {};
  for (int i = 0; i < 5; ++i) {
    // The drive is asked afresh on each call, because the nextWritable in the track table dates
    // from initDevice and falls behind once something is written.
    if (!scsiReadTrackInformation(&d->address, d->trackCount, r)) continue;
    if (r[7] & 1) {
      *error = DEV_OK;
      return GetBE32(r + 12);
    }
    break;
  }
  *error = senseToError();
  return 0xFFFFFFFFu;
}

uint32_t getSessionStart(const DiscDevice* d, uint32_t session) {
  if (!d || session > d->sessions) return 0xFFFFFFFFu;
  // The table runs in track order, so the first match is the session's lowest track.
  for (size_t i = 0; i < d->tracks.size(); ++i)
    if (d->tracks[i].sessionNumber == session) {
      HLOG_DEBUG(" getSessionStart trk_start_addr[%d]:%d\n", static_cast<int>(i),
                 static_cast<int>(d->tracks[i].start));
      return d->tracks[i].start;
    }
  return 0xFFFFFFFFu;
}

uint16_t getFirstTrackOfSession(const DiscDevice* d, uint32_t session) {
  if (!d || session > d->sessions) return 0xFFFF;
  for (const TrackInfo& t : d->tracks)
    if (t.sessionNumber == session) return t.trackNumber;
  return 0xFFFF;
}

uint16_t getLastTrackOfSession(const DiscDevice* d, uint32_t session) {
  if (!d || session > d->sessions) return 0xFFFF;
  // The loop runs to the end and the last match stays: with tracks 1 and 2 in session 1 and track
  // 3 in session 2, session 1 gives 2.
  uint16_t found = 0xFFFF;
  for (const TrackInfo& t : d->tracks)
    if (t.sessionNumber == session) found = t.trackNumber;
  return found;
}

// A null record or an unknown session gives 0, the same as a session without any blocks, and not
// the 0xFFFFFFFF of getSessionStart.
uint32_t getSessionSize(const DiscDevice* d, uint32_t session) {
  uint32_t size = 0;
  if (d)
    for (const TrackInfo& t : d->tracks)
      if (t.sessionNumber == session) size += t.trackSize;
  return size;
}

// Tracks whose address is not marked valid are passed over and a later track replaces an earlier
// one. 0 also stands for no such track.
uint32_t getLastRecordedAddress(const DiscDevice* d, uint32_t session) {
  uint32_t found = 0;
  if (d)
    for (const TrackInfo& t : d->tracks)
      if (t.sessionNumber == session && t.lraValid) found = t.lastRecorded;
  return found;
}

// Media that are neither CD nor write-once DVD have nothing to close here and answer DEV_OK.
int32_t closeTrack(DiscDevice* d, uint32_t track) {
  if (!d) return DEV_NO_RECORD;
  if (IsCdMedium(d->profile)) return CloseAndWait(d, 1, track, 90, nullptr);
  if (IsWriteOnceDvd(d->profile)) return CloseAndWait(d, 1, track, 90, "closeTrack , scsiCloseTrackSession is fail!");
  return DEV_OK;
}

// Writes out the cache, closes the tracks of the last session and then the session itself in the
// way the medium needs. The tracks come from the table read by initDevice, so one added since then
// is not among them.
int32_t closeSession(DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  FlushAndWait(d);
  if (!IsDvdMinusRw(d->profile)) {
    const uint16_t first = getFirstTrackOfSession(d, d->sessions);
    const uint16_t last = getLastTrackOfSession(d, d->sessions);
    // Either lookup gives 0xFFFF when the table has no track for the session; that marker must not
    // become a loop bound.
    if (first != 0xFFFF && last != 0xFFFF)
      for (uint32_t t = first; t <= last; ++t) {
        const int32_t r = closeTrack(d, t);
        HLOG_DEBUG("closeSession closeTrack  ret:%d, trkNo:%d\n", r, static_cast<int>(t));
        if (r) return r;
      }
  }
  if (IsCdMedium(d->profile)) {
    HModePage page5;
    int32_t error = SensePage(&d->address, 5, page5);
    if (error) return error;
    // The top two bits are set and the other six kept, so 0x07 becomes 0xC7. The page has to reach
    // the drive before the close command is sent.
    page5.page[3] = static_cast<uint8_t>((page5.page[3] & 0x3F) | 0xC0);
    if (!scsiModeSelect10(&d->address, page5.data.get())) return senseToError();
    return CloseAndWait(d, 2, 0, 120, nullptr);
  }
  if (IsWriteOnceDvd(d->profile)) {
    if (!scsiCloseTrackSession(&d->address, 2, 0)) {
      burnLogWrite("closeSession , scsiCloseTrackSession is fail!");
      return senseToError();
    }
    HLOG_DEBUG("closeSession   scsiCloseTrackSession ******\n");
    return testUnitReady(&d->address, 120);
  }
  if (d->profile == 19) {
    if (!scsiCloseTrackSession(&d->address, 2, 0)) return DEV_FAILED;
    // For this profile a failed wait is reported as DEV_NOT_READY, whatever the sense codes said.
    return testUnitReady(&d->address, 180) ? DEV_NOT_READY : DEV_OK;
  }
  return DEV_OK;
}

int32_t eraseDisc(DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  HLOG_DEBUG("++++++eraseDisc++++++\n");
  HLOG_DEBUG("eraseble:%d, desc_type:%d, profile:%d, format_status:%d, mediumType:%d\n", d->erasable,
             d->formatDescriptorType, d->profile, d->bgFormatStatus, d->kind);
  if (!d->erasable) return DEV_NOT_ERASABLE;
  // The speed comes before any write or blanking, so a failure here leaves the disc's content as
  // it was.
  if (setMaxWriteSpeed(d)) return DEV_FAILED;
  HLOG_DEBUG("eraseDisc 1111111111111\n");
  const uint16_t p = d->profile;
  // These three profiles are overwritten in place; other erasable media go on to the blank command
  // below.
  if (p == 18 || p == 26 || p == 42) {
    HLOG_DEBUG("eraseDisc 222222222222\n");
    if (!scsiSendOPCInformation(&d->address, 1, nullptr, 0)) {
      HLOG_DEBUG("scsiSendOPCInformation error ...\n");
      return DEV_FAILED;
    }
    // nothrow turns a failed allocation into null, answered with DEV_NO_MEMORY instead of an
    // exception, and the closing () zeroes the buffer.
    std::unique_ptr<uint8_t[]> zero(new (std::nothrow) uint8_t[32 * kSector]());
    if (!zero) return DEV_NO_MEMORY;
    HLOG_DEBUG(" eraseDisc 333333333333\n");
    // Overwritable media are erased by zeroing their first 2 MiB.
    int32_t error = DEV_OK;
    // 1024 sectors in steps of 32 make 32 writes of 64 KiB. The first failure ends the loop, and
    // its code is kept across the flush.
    for (uint32_t lba = 0; lba < 1024 && !error; lba += 32) error = writeDisk(d, lba, 32, zero.get());
    FlushAndWait(d);
    return error;
  }
  if (!scsiBlankDisc(&d->address, 1, 0)) {
    const int32_t error = senseToError();
    burnLogWrite("eraseDisc , scsiBlankDisc is fail!");
    HLOG_DEBUG("eraseDisc DVD-RW , scsiBlankDisc is fail!\n");
    return error;
  }
  if (testUnitReady(&d->address, 180) == DEV_OK) return DEV_OK;
  HLOG_DEBUG("DVD-RW testUnitReady error \n");
  return DEV_FAILED;
}

// stopBackground matters only for profile 26. An erasable disc whose profile has no case answers
// DEV_OK with nothing done.
int32_t formatDisc(DiscDevice* d, bool stopBackground) {
  if (!d) return DEV_NO_RECORD;
  if (!d->erasable) return DEV_NOT_APPLICABLE;
  switch (d->profile) {
    case 10: {
      if (!scsiBlankDisc(&d->address, 1, 0)) return senseToError();
      int32_t error = testUnitReady(&d->address, 120);
      if (error) return error;
      uint8_t r[252] = {};
      // The capacity is read again because the value from initDevice describes the disc before it
      // was blanked.
      if (!scsiReadFormatCapacity(&d->address, r)) return senseToError();
      d->formatDescriptorType = r[8] & 3;
      d->formattedBlocks = GetBE32(r + 4);
      error = setWriteParameters(d);
      if (error) return error;
      return scsiFormat(&d->address, 0x10, d->formattedBlocks, 32) ? DEV_OK : senseToError();
    }
    case 19:
    case 20:
      if (!scsiFormat(&d->address, d->profile == 19 ? 0x13 : 0x10, 30000, 16)) return DEV_FAILED;
      return testUnitReady(&d->address, 180) ? DEV_NOT_READY : DEV_OK;
    case 26:
      if (!scsiFormat(&d->address, 0x26, 0, 0)) return senseToError();
      // 3000 units of 10 ms give the format 30 seconds before it is left running or stopped.
      PauseTicks(3000);
      if (!stopBackground) return DEV_OK;
      if (!scsiCloseTrackSession(&d->address, 3, 0)) return senseToError();
      return testUnitReady(&d->address, 90);
    default:
      return DEV_OK;
  }
}

int32_t syncCache(DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  if (!scsiSynchronizeCache(&d->address)) {
    const int32_t error = senseToError();
    burnLogWrite("scsiSynchronizeCache is fail!");
    return error;
  }
  // The outcome of this wait is not passed on; DEV_OK says only that the flush command succeeded.
  testUnitReady(&d->address, 10);
  return DEV_OK;
}

int32_t setWriteParameters(DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  const uint16_t p = d->profile;
  if (!(IsCdMedium(p) || p == 17 || IsDvdMinusRw(p))) return DEV_NOT_APPLICABLE;
  // The page is read, changed in a few fields and sent back whole, so the drive's other settings
  // in it stay as they were.
  HModePage page5;
  if (SensePage(&d->address, 5, page5)) {
    burnLogWrite("scsiModeSense10 is fail!");
    return senseToError();
  }
  // Byte 13 is the highest one written below, so 14 bytes must lie behind the page's offset: a
  // page at offset 8 needs a length of at least 22.
  if (PageBytes(page5) < static_cast<uint32_t>(page5.page - page5.data.get()) + 14) return DEV_FAILED;
  uint8_t* m = page5.page;
  if (IsCdMedium(p)) {
    m[2] = static_cast<uint8_t>(m[2] & 0xF0);
    // The low four bits become 7 and the high four stay: 0x25 turns into 0x27.
    m[3] = static_cast<uint8_t>((m[3] & 0xF0) | 0x07);
  } else {
    // Together the masks keep bits 5 to 7: 0x35 becomes 0x20, and the step shared with CDs then
    // makes it 0x60.
    m[2] = static_cast<uint8_t>(m[2] & ~0x10 & 0xF0);
    // Only bit 4 of the old value survives, so the result is either 0xE5 or 0xF5.
    m[3] = static_cast<uint8_t>(0xC0 | 0x20 | (m[3] & 0x10) | 5);
    m[4] = static_cast<uint8_t>((m[4] & 0xF0) | 8);
    m[5] = 16;
    m[13] = 16;
  }
  m[2] = static_cast<uint8_t>(m[2] | 0x40);
  if (!scsiModeSelect10(&d->address, page5.data.get())) {
    burnLogWrite("scsiModeSelect10 is fail!");
    return senseToError();
  }
  return DEV_OK;
}

// A CD's speed is taken from a mode page, any other medium's from the drive's performance data;
// both use the first entry listed.
int32_t setMaxWriteSpeed(DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  uint32_t speed = 0;
  if (IsCdMedium(d->profile)) {
    HModePage page;
    if (SensePage(&d->address, 0x2A, page)) return DEV_FAILED;
    const uint32_t offset = static_cast<uint32_t>(page.page - page.data.get());
    // The length must reach past byte 35, the end of the speed read below, and a zero at bytes 30
    // and 31 is refused as well.
    if (PageBytes(page) < offset + 36 || GetBE16(page.page + 30) == 0) return DEV_FAILED;
    speed = GetBE16(page.page + 34);
  } else {
    uint8_t* raw = nullptr;
    if (!scsiGetPerformance(&d->address, 3, &raw)) return DEV_FAILED;
    // Owns the buffer from here on, so the early returns below free it too.
    std::unique_ptr<uint8_t[]> perf(raw);
    const uint32_t length = GetBE32(perf.get());
    // The length does not count its own 4 bytes, so 20 is the smallest that passes: 20 + 4 = 24
    // just covers the four bytes read at offset 20.
    if (length <= 4 || length + 4 < 24) return DEV_FAILED;
    const uint32_t first = GetBE32(perf.get() + 20);
    // A value of 22160 becomes 5540 for profile 17 and stays 22160 for the others, which take the
    // low 16 bits.
    speed = d->profile == 17 ? first / 4 : (first & 0xFFFF);
  }
  return scsiSetCDSpeed(&d->address, 0, 0xFFFF, speed) ? DEV_OK : DEV_FAILED;
}

// Has to succeed before setReadRecovery, which refuses a record without both pages. closeDevice
// drops them again.
int32_t loadModePages(DiscDevice* d) {
  if (!d) return DEV_NO_RECORD;
  int32_t error = SensePage(&d->address, 1, d->modePage1);
  if (!error) error = SensePage(&d->address, 8, d->modePage8);
  return error;
}

int32_t setReadRecovery(DiscDevice* d, bool fast) {
  if (!d || !d->modePage1.data || !d->modePage8.data) return DEV_NO_RECORD;
  if (scsiSynchronizeCache(&d->address)) testUnitReady(&d->address, 10);
  // The changes go into the stored pages themselves, so a later call starts from the last setting
  // and not from what the drive first reported.
  uint8_t* p1 = d->modePage1.page;
  uint8_t* p8 = d->modePage8.page;
  p1[2] = fast ? 0x04 : 0x00;
  p1[3] = fast ? 2 : 5;
  // Only bit 0 changes: 0x14 becomes 0x15 for fast reading and 0x14 again for normal reading.
  p8[2] = static_cast<uint8_t>(fast ? (p8[2] | 1) : (p8[2] & ~1));
  // Neither result is checked, so DEV_OK means that the pages were loaded, not that the drive took
  // them.
  scsiModeSelect10(&d->address, d->modePage1.data.get());
  scsiModeSelect10(&d->address, d->modePage8.data.get());
  return DEV_OK;
}

// Profiles other than 26 and 42 answer DEV_OK without a command. quick selects close function 0
// instead of 2, with the same wait of up to 90 seconds.
int32_t stopBackgroundFormat(DiscDevice* d, bool quick) {
  if (!d) return DEV_NO_RECORD;
  if (d->profile != 26 && d->profile != 42) return DEV_OK;
  return CloseAndWait(d, quick ? 0 : 2, 0, 90, nullptr);
}

// The arguments must fit the printf format. Text that may hold a percent sign goes through "%s",
// as in CloseAndWait. If the log cannot be opened, the message is dropped and the caller is not
// told.
void burnLogWrite(const char* format, ...) {
  std::lock_guard<std::mutex> g(g_logLock);
  if (!OpenLog()) return;
  if (!g_block) Stamp("===>");
  va_list args;
  va_start(args, format);
  std::vfprintf(g_log, format, args);
  va_end(args);
  if (!g_block) std::fputc('\n', g_log);
  // Flushing on each call keeps the text from being lost in the stdio buffer if the program ends
  // abruptly.
  std::fflush(g_log);
}

// Writes one stamp for the whole block. burnLogEndBlock has to follow, or later messages run on
// without stamps and newlines. The flag is shared between threads, so another thread's message
// lands inside the open block.
void burnLogBeginBlock() {
  std::lock_guard<std::mutex> g(g_logLock);
  if (!OpenLog()) return;
  Stamp("\n===>");
  g_block = true;
}

void burnLogEndBlock() {
  std::lock_guard<std::mutex> g(g_logLock);
  // The flag is cleared even when no log is open, and this call does not open one.
  g_block = false;
  if (!g_log) return;
  std::fputc('\n', g_log);
  std::fflush(g_log);
}

// May be called with no log open. It also ends an open block, so the next message gets its own
// stamp.
void burnLogClose() {
  std::lock_guard<std::mutex> g(g_logLock);
  if (g_log) std::fclose(g_log);
  g_log = nullptr;
  g_block = false;
}
