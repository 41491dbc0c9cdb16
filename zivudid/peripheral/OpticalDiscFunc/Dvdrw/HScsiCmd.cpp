#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

int NoOp() { return 0; }
int NoOpAddress(uint32_t) { return 0; }
int NoOpCount(int*) { return 0; }
int NoOpTargets(int, int*) { return 0; }
int NoOpExecute(uint32_t, const uint8_t*, int, int, uint8_t*, int, int* transferred) {
  if (transferred) *transferred = 0;
  return 0;
}
int DefaultLastError() { return 1; }

const ScsiTransport kDefaultTransport = {NoOp, NoOpAddress, NoOpAddress, NoOpCount, NoOpTargets, NoOpExecute,
                                         DefaultLastError};

ScsiTransport g_transport = kDefaultTransport;
// Each thread's own last status: the presence poller's checks run beside
// the disc reads of the application thread and the burn job's writes.
thread_local ScsiStatus g_status;
std::atomic<int> g_readMethod{0};  // 0 not learned, 1 READ(10), 2 READ CD

// A command and the sense read that follows it go to the drive together,
// so that the sense is that command's.
std::recursive_mutex& CommandLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex();
  return *lock;
}

// Standard additional sense codes; the rows' texts are short English forms
// (24 characters, blank padded). Ended by ASC = ASCQ = 255.
const SenseMessage kSenseTable[] = {
    {0x00, 0x00, 0, 0, "No additional sense     "}, {0x00, 0x16, 0, 0, "Operation in progress   "},
    {0x02, 0x00, 1, 0, "No seek complete        "}, {0x03, 0x00, 1, 0, "Write fault             "},
    {0x04, 0x00, 2, 0, "Not ready               "}, {0x04, 0x01, 2, 1, "Becoming ready          "},
    {0x04, 0x02, 2, 0, "Start unit required     "}, {0x04, 0x03, 2, 0, "Manual intervention     "},
    {0x04, 0x04, 2, 1, "Format in progress      "}, {0x04, 0x07, 2, 1, "Operation in progress   "},
    {0x04, 0x08, 2, 1, "Long write in progress  "}, {0x05, 0x00, 1, 0, "No response to select   "},
    {0x06, 0x00, 1, 0, "No reference position   "}, {0x08, 0x00, 1, 0, "Communication failure   "},
    {0x09, 0x00, 1, 0, "Track following error   "}, {0x0C, 0x00, 3, 0, "Write error             "},
    {0x0C, 0x07, 3, 0, "Write error recovery    "}, {0x0C, 0x09, 3, 0, "Write error loss stream "},
    {0x0C, 0x0A, 3, 0, "Write error padding     "}, {0x11, 0x00, 3, 0, "Unrecovered read error  "},
    {0x11, 0x05, 3, 0, "L-EC uncorrectable error"}, {0x11, 0x06, 3, 0, "CIRC unrecovered error  "},
    {0x15, 0x00, 1, 0, "Random positioning error"}, {0x17, 0x00, 0, 0, "Recovered data          "},
    {0x18, 0x00, 0, 0, "Recovered data with ECC "}, {0x1A, 0x00, 4, 0, "Parameter list length   "},
    {0x20, 0x00, 4, 0, "Invalid command         "}, {0x21, 0x00, 4, 0, "LBA out of range        "},
    {0x21, 0x02, 4, 0, "Invalid address for wri "}, {0x24, 0x00, 4, 0, "Invalid field in CDB    "},
    {0x25, 0x00, 4, 0, "LUN not supported       "}, {0x26, 0x00, 4, 0, "Invalid field in list   "},
    {0x27, 0x00, 4, 0, "Write protected         "}, {0x28, 0x00, 5, 0, "Medium may have changed "},
    {0x29, 0x00, 5, 0, "Power on or reset       "}, {0x2A, 0x00, 5, 0, "Parameters changed      "},
    {0x2C, 0x00, 4, 0, "Command sequence error  "}, {0x2E, 0x00, 4, 0, "Insufficient time       "},
    {0x30, 0x00, 6, 0, "Incompatible medium     "}, {0x30, 0x01, 6, 0, "Unknown format          "},
    {0x30, 0x02, 6, 0, "Incompatible format     "}, {0x30, 0x04, 6, 0, "Cannot write medium     "},
    {0x30, 0x05, 6, 0, "Cannot write format     "}, {0x30, 0x06, 6, 0, "Cannot format medium    "},
    {0x30, 0x10, 6, 0, "Medium not formatted    "}, {0x31, 0x00, 6, 0, "Medium format corrupted "},
    {0x31, 0x01, 6, 0, "Format command failed   "}, {0x32, 0x00, 6, 0, "No defect spare         "},
    {0x3A, 0x00, 7, 0, "No medium               "}, {0x3A, 0x01, 7, 0, "No medium, tray closed  "},
    {0x3A, 0x02, 7, 0, "No medium, tray open    "}, {0x3E, 0x00, 2, 1, "Not self-configured     "},
    {0x3F, 0x00, 5, 0, "Operating conditions    "}, {0x44, 0x00, 1, 0, "Internal target failure "},
    {0x53, 0x00, 4, 0, "Load or eject failed    "}, {0x53, 0x02, 4, 0, "Removal prevented       "},
    {0x57, 0x00, 3, 0, "Cannot recover TOC      "}, {0x5A, 0x01, 5, 0, "Removal requested       "},
    {0x63, 0x00, 3, 0, "End of user area        "}, {0x64, 0x00, 3, 0, "Illegal mode for track  "},
    {0x65, 0x00, 1, 0, "Voltage fault           "}, {0x6F, 0x00, 3, 0, "Copy protection failure "},
    {0x72, 0x00, 3, 0, "Session fixation error  "}, {0x72, 0x03, 3, 0, "Session fixation, ID    "},
    {0x72, 0x04, 3, 0, "Empty or partial track  "}, {0x72, 0x05, 3, 0, "No more track reserve   "},
    {0x73, 0x00, 3, 0, "CD control error        "}, {0x73, 0x02, 3, 0, "Power calibration area  "},
    {0x73, 0x03, 3, 0, "Power calibration error "}, {0x73, 0x04, 3, 0, "Program memory area full"},
    {0x73, 0x05, 3, 0, "Program memory failed   "}, {0x73, 0x06, 3, 0, "RMA/PMA is almost full  "},
    {0xFF, 0xFF, 0, 0, "                        "},
};

void ClearStatus() { g_status = ScsiStatus{}; }

int Run(const ScsiAddress* a, const uint8_t* cdb, int cdbLength, int dataIn, uint8_t* buffer, int length,
        int* transferred) {
  int dummy = 0;
  if (!transferred) transferred = &dummy;
  *transferred = 0;
  if (!a || !g_transport.execute) return 0;
  return g_transport.execute(PackScsiAddress(*a), cdb, cdbLength, dataIn, buffer, length, transferred);
}

// Runs a command that moves no data or reads in; reads the sense on failure.
int Simple(const ScsiAddress* a, const uint8_t* cdb, int cdbLength, uint8_t* in = nullptr, int inLength = 0,
           int* transferred = nullptr) {
  std::lock_guard<std::recursive_mutex> g(CommandLock());
  ClearStatus();
  if (Run(a, cdb, cdbLength, 1, in, inLength, transferred)) return 1;
  scsiRequestSense(a);
  return 0;
}

// Shared loop of READ(10) and READ CD: up to four attempts, retrying only a
// drive becoming ready.
int ReadLoop(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, uint8_t* buffer, bool readCd) {
  if (readCd ? count > 0xFFFFFFu : count > 0xFFFFu) return 0;
  if (!buffer || sectorSize == 0) return 0;
  const uint64_t total = static_cast<uint64_t>(count) * sectorSize;
  if (total > 0x7FFFFFFFu) return 0;
  uint64_t done = 0;
  for (int attempt = 0; attempt < 4 && done < total; ++attempt) {
    uint8_t cdb[12] = {};
    const uint32_t left = static_cast<uint32_t>((total - done) / sectorSize);
    int cdbLength = 10;
    if (readCd) {
      cdb[0] = 0xBE;
      PutBE32(cdb + 2, lba);
      cdb[6] = static_cast<uint8_t>(left >> 16);
      cdb[7] = static_cast<uint8_t>(left >> 8);
      cdb[8] = static_cast<uint8_t>(left);
      cdb[9] = 0x10;
      cdbLength = 12;
    } else {
      cdb[0] = 0x28;
      PutBE32(cdb + 2, lba);
      PutBE16(cdb + 7, static_cast<uint16_t>(left));
    }
    std::unique_lock<std::recursive_mutex> g(CommandLock());
    ClearStatus();
    int got = 0;
    if (Run(a, cdb, cdbLength, 1, buffer + done, static_cast<int>(total - done), &got)) {
      const uint32_t sectors = static_cast<uint32_t>(got) / sectorSize;
      done += static_cast<uint64_t>(sectors) * sectorSize;
      if (done >= total) return 1;
      if (sectors == 0) return 0;
      lba += sectors;
      continue;
    }
    scsiRequestSense(a);
    const bool retry = (g_status.senseKey == 2 && g_status.asc == 0x04) || (g_status.senseKey == 4 && g_status.asc == 0x3E);
    if (!retry) break;
  }
  return done >= total ? 1 : 0;
}

}  // namespace

void setScsiTransport(const ScsiTransport& transport) { g_transport = transport; }
const ScsiTransport& getScsiTransport() { return g_transport; }
namespace {
// Asked by the presence poller's thread.
std::atomic<DriveStatusSource> g_driveStatus{nullptr};
}  // namespace
void setDriveStatusSource(DriveStatusSource source) { g_driveStatus = source; }
int32_t scsiDriveStatus(const ScsiAddress* a) {
  const DriveStatusSource source = g_driveStatus;
  return a && source ? source(PackScsiAddress(*a)) : DRIVE_STATUS_NO_INFO;
}
void resetScsiTransport() {
  g_transport = kDefaultTransport;
  g_driveStatus = nullptr;
  g_readMethod = 0;
  ClearStatus();
}
void resetScsiReadMethod() { g_readMethod = 0; }

const SenseMessage* findSenseMessage(uint8_t asc, uint8_t ascq) {
  const SenseMessage* found = nullptr;
  for (const SenseMessage* m = kSenseTable; !(m->asc == 0xFF && m->ascq == 0xFF); ++m)
    if (m->asc == asc && m->ascq == ascq) found = m;
  return found;
}

int scsiRequestSense(const ScsiAddress* a) {
  std::lock_guard<std::recursive_mutex> g(CommandLock());
  g_status.flags = 7;
  if (!g_transport.lastError) return 0;
  g_status.transportError = static_cast<uint8_t>(g_transport.lastError());
  uint8_t cdb[6] = {0x03, 0, 0, 0, 18, 0};
  uint8_t sense[18] = {};
  int got = 0;
  if (!Run(a, cdb, 6, 1, sense, 18, &got)) return 0;
  g_status.flags = static_cast<uint8_t>(g_status.flags & ~4u);
  g_status.senseKey = sense[2] & 0x0F;
  g_status.asc = sense[12];
  g_status.ascq = sense[13];
  if (const SenseMessage* m = findSenseMessage(g_status.asc, g_status.ascq)) {
    g_status.cls = m->cls;
    g_status.flag = m->flag;
    g_status.message = m;
    g_status.flags = static_cast<uint8_t>(g_status.flags & ~2u);
  }
  return 1;
}

int scsiTestUnitReady(const ScsiAddress* a) {
  std::lock_guard<std::recursive_mutex> g(CommandLock());
  ClearStatus();
  uint8_t cdb[6] = {0x00};
  if (!Run(a, cdb, 6, 1, nullptr, 0, nullptr)) {
    scsiRequestSense(a);
    return 0;
  }
  // Ready only when the sense data carry no key at all: a drive that
  // accepts the command while it reports "becoming ready" is not ready.
  scsiRequestSense(a);
  const bool ready = g_status.senseKey == 0;
  ScsiStatus keep = g_status;
  if (ready) ClearStatus();
  else g_status = keep;
  return ready ? 1 : 0;
}

int scsiFormat(const ScsiAddress* a, int formatType, uint32_t blocks, uint32_t parameter) {
  uint8_t cdb[6] = {0x04, 0x11, 0, 0, 0, 0};
  uint8_t list[12] = {};
  list[1] = 0x02;
  PutBE16(list + 2, 8);
  PutBE32(list + 4, blocks);
  list[8] = static_cast<uint8_t>(formatType << 2);
  list[9] = static_cast<uint8_t>(parameter >> 16);
  list[10] = static_cast<uint8_t>(parameter >> 8);
  list[11] = static_cast<uint8_t>(parameter);
  {
    std::lock_guard<std::recursive_mutex> g(CommandLock());
    ClearStatus();
    int got = 0;
    if (!Run(a, cdb, 6, 0, list, 12, &got)) {
      scsiRequestSense(a);
      return 0;
    }
  }
  // A drive formats for a while: it is asked again 100 ms after each answer
  // that it is not ready yet, not hammered with commands.
  for (int i = 0; i < 11; ++i) {
    if (scsiTestUnitReady(a)) return 1;
    if (IsPeriPalInstalled()) GetPeriPal().Sleep(10);
  }
  return scsiTestUnitReady(a);
}

int scsiInquiry(const ScsiAddress* a, uint8_t* out96) {
  uint8_t cdb[6] = {0x12, 0, 0, 0, 96, 0};
  uint8_t data[96] = {};
  if (!Simple(a, cdb, 6, data, 96)) return 0;
  if (out96) std::memcpy(out96, data, 96);
  return 1;
}

int scsiLoadEject(const ScsiAddress* a, int load) {
  uint8_t cdb[6] = {0x1B, 0, 0, 0, static_cast<uint8_t>(load ? 3 : 2), 0};
  return Simple(a, cdb, 6);
}

int scsiStartStopUnit(const ScsiAddress* a, int value) {
  uint8_t cdb[6] = {0x1B, 0, 0, 0, static_cast<uint8_t>(value), 0};
  return Simple(a, cdb, 6);
}

int scsiPreventAllow(const ScsiAddress* a, int prevent) {
  uint8_t cdb[6] = {0x1E, 0, 0, 0, static_cast<uint8_t>(prevent), 0};
  return Simple(a, cdb, 6);
}

int scsiReadFormatCapacity(const ScsiAddress* a, uint8_t* out252) {
  uint8_t cdb[10] = {0x23};
  PutBE16(cdb + 7, 252);
  uint8_t data[252] = {};
  if (!Simple(a, cdb, 10, data, 252)) return 0;
  if (out252) std::memcpy(out252, data, 252);
  return 1;
}

int scsiReadCapacity(const ScsiAddress* a, uint8_t* out8) {
  uint8_t cdb[10] = {0x25};
  uint8_t data[8] = {};
  if (!Simple(a, cdb, 10, data, 8)) return 0;
  if (out8) std::memcpy(out8, data, 8);
  return 1;
}

int scsiRead10(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, uint8_t* buffer) {
  return ReadLoop(a, lba, count, sectorSize, buffer, false);
}

int scsiReadCD(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, uint8_t* buffer) {
  return ReadLoop(a, lba, count, sectorSize, buffer, true);
}

int scsiRead(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, uint8_t* buffer) {
  if (g_readMethod == 1) return scsiRead10(a, lba, count, sectorSize, buffer);
  if (g_readMethod == 2) return scsiReadCD(a, lba, count, sectorSize, buffer);
  if (scsiRead10(a, lba, count, sectorSize, buffer)) {
    g_readMethod = 1;
    return 1;
  }
  if (scsiReadCD(a, lba, count, sectorSize, buffer)) {
    g_readMethod = 2;
    return 1;
  }
  return 0;
}

int scsiCommand(const ScsiAddress* a, int cdbLength, const uint8_t* cdb, int outLength, const uint8_t* outBuffer,
                int inLength, uint8_t* inBuffer, int* transferred) {
  std::lock_guard<std::recursive_mutex> g(CommandLock());
  ClearStatus();
  int ok = outLength ? Run(a, cdb, cdbLength, 0, const_cast<uint8_t*>(outBuffer), outLength, transferred)
                     : Run(a, cdb, cdbLength, 1, inBuffer, inLength, transferred);
  if (!ok) scsiRequestSense(a);
  return ok;
}

int scsiWrite10(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, const uint8_t* buffer) {
  if (count > 0xFFFFu || !buffer) return 0;
  const uint64_t total = static_cast<uint64_t>(count) * sectorSize;
  if (total > 0x7FFFFFFFu) return 0;
  uint8_t cdb[10] = {0x2A};
  PutBE32(cdb + 2, lba);
  PutBE16(cdb + 7, static_cast<uint16_t>(count));
  int got = 0;
  return scsiCommand(a, 10, cdb, static_cast<int>(total), buffer, 0, nullptr, &got);
}

int scsiSynchronizeCache(const ScsiAddress* a) {
  uint8_t cdb[10] = {0x35, 0x02};
  return Simple(a, cdb, 10);
}

int scsiGetConfiguration(const ScsiAddress* a, uint16_t* profile) {
  uint8_t cdb[10] = {0x46};
  PutBE16(cdb + 7, 8);
  uint8_t header[8] = {};
  if (!Simple(a, cdb, 10, header, 8)) return 0;
  if (profile) *profile = GetBE16(header + 6);
  return 1;
}

int scsiReadDiscInformation(const ScsiAddress* a, uint8_t* out32) {
  uint8_t cdb[10] = {0x51};
  PutBE16(cdb + 7, 32);
  uint8_t data[32] = {};
  if (!Simple(a, cdb, 10, data, 32)) return 0;
  if (out32) std::memcpy(out32, data, 32);
  return 1;
}

int scsiReadTrackInformation(const ScsiAddress* a, uint32_t track, uint8_t* out48) {
  uint8_t cdb[10] = {0x52, 0x01};
  PutBE16(cdb + 4, static_cast<uint16_t>(track));
  PutBE16(cdb + 7, 48);
  uint8_t data[48] = {};
  if (!Simple(a, cdb, 10, data, 48)) return 0;
  const uint32_t length = GetBE16(data);
  if (length == 0) return 0;
  if (length + 2 < 48) std::memset(data + length + 2, 0, 48 - (length + 2));
  if (out48) std::memcpy(out48, data, 48);
  return 1;
}

int scsiSendOPCInformation(const ScsiAddress* a, int doOpc, const uint8_t* buffer, int length) {
  uint8_t cdb[10] = {0x54, static_cast<uint8_t>(doOpc)};
  PutBE16(cdb + 7, static_cast<uint16_t>(length));
  if (length && buffer) return scsiCommand(a, 10, cdb, length, buffer, 0, nullptr, nullptr);
  return Simple(a, cdb, 10);
}

int scsiModeSelect10(const ScsiAddress* a, const uint8_t* modeData) {
  if (!modeData) return 0;
  const int length = GetBE16(modeData) + 2;
  uint8_t cdb[10] = {0x55, 0x10};
  PutBE16(cdb + 7, static_cast<uint16_t>(length));
  return scsiCommand(a, 10, cdb, length, modeData, 0, nullptr, nullptr);
}

int scsiModeSense10(const ScsiAddress* a, uint8_t** buffer, uint8_t** page, int pageCode, int pageControl) {
  if (buffer) *buffer = nullptr;
  if (page) *page = nullptr;
  if (!buffer || !page) return 0;
  uint8_t cdb[10] = {0x5A, 0, static_cast<uint8_t>((pageControl << 6) + (pageCode & 0x3F))};
  uint8_t header[8] = {};
  PutBE16(cdb + 7, 8);
  if (!Simple(a, cdb, 10, header, 8)) return 0;
  const uint32_t full = GetBE16(header) + 2u;
  const uint32_t pageAt = 8u + GetBE16(header + 6);
  if (full < 8 || pageAt >= full) return 0;
  uint8_t* data = new (std::nothrow) uint8_t[full]();
  if (!data) return 0;
  PutBE16(cdb + 7, static_cast<uint16_t>(full));
  if (!Simple(a, cdb, 10, data, static_cast<int>(full))) {
    delete[] data;
    return 0;
  }
  *buffer = data;
  *page = data + pageAt;
  return 1;
}

int scsiCloseTrackSession(const ScsiAddress* a, int function, uint32_t track) {
  uint8_t cdb[10] = {0x5B, 0, static_cast<uint8_t>(function)};
  PutBE16(cdb + 4, static_cast<uint16_t>(track));
  return Simple(a, cdb, 10);
}

int scsiBlankDisc(const ScsiAddress* a, int type, uint32_t start) {
  uint8_t cdb[12] = {0xA1, static_cast<uint8_t>(0x10 + (type & 7))};
  PutBE32(cdb + 2, start);
  return Simple(a, cdb, 12);
}

int scsiGetPerformance(const ScsiAddress* a, int type, uint8_t** buffer) {
  if (!buffer) return 0;
  *buffer = nullptr;
  uint8_t cdb[12] = {0xAC};
  cdb[10] = static_cast<uint8_t>(type);
  uint8_t header[8] = {};
  if (!Simple(a, cdb, 12, header, 8)) return 0;
  uint32_t total = GetBE32(header) + 4u;
  if (total < 8 || (total - 8) % 16 != 0 || total > 65536) return 0;
  for (int attempt = 0; attempt < 4; ++attempt) {
    uint8_t* data = new (std::nothrow) uint8_t[total]();
    if (!data) return 0;
    PutBE16(cdb + 8, static_cast<uint16_t>((total - 8) / 16));
    if (!Simple(a, cdb, 12, data, static_cast<int>(total))) {
      delete[] data;
      return 0;
    }
    const uint32_t now = GetBE32(data) + 4u;
    if (now == total) {
      *buffer = data;
      return 1;
    }
    delete[] data;
    if (now < 8 || (now - 8) % 16 != 0 || now > 65536) return 0;
    total = now;
  }
  return 0;
}

int scsiSetCDSpeed(const ScsiAddress* a, int rotation, uint32_t readSpeed, uint32_t writeSpeed) {
  uint8_t cdb[12] = {0xBB, static_cast<uint8_t>(rotation)};
  PutBE16(cdb + 2, static_cast<uint16_t>(readSpeed));
  PutBE16(cdb + 4, static_cast<uint16_t>(writeSpeed));
  return Simple(a, cdb, 12);
}

void scsiGetLastError(ScsiStatus* out) {
  if (out) *out = g_status;
  ClearStatus();
}

int scsiHostAdapterCount(int* count) { return g_transport.hostAdapterCount ? g_transport.hostAdapterCount(count) : 0; }
int scsiMaxTargets(int hostAdapter, int* count) {
  return g_transport.maxTargets ? g_transport.maxTargets(hostAdapter, count) : 0;
}
int scsiRescanBus() { return g_transport.rescanBus ? g_transport.rescanBus() : 0; }
int scsiAttach(const ScsiAddress* a) { return a && g_transport.attach ? g_transport.attach(PackScsiAddress(*a)) : 0; }
int scsiDetach(const ScsiAddress* a) { return a && g_transport.detach ? g_transport.detach(PackScsiAddress(*a)) : 0; }

int32_t msfToLba(int m, int s, int f, bool programArea) {
  if (m < 90 || programArea) return m * 4500 + s * 75 + f - 150;
  return m * 4500 + s * 75 + f - 450150;
}
