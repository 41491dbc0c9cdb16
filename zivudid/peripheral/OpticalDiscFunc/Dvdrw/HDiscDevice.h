#pragma once
// The device and session layer between the MMC commands and the disc
// writers: it opens the drive into a DiscDevice record (identity, profile,
// disc and session state, track table), reads and writes 2048-byte blocks,
// closes tracks and sessions, erases and formats, tunes write parameters and
// speed, and turns the drive's sense data into small device error codes.
// It also keeps the burn error log every disc writer appends to.
//
// Every wait polls TEST UNIT READY every 100 ms through the peripheral
// platform table's sleep, so tests drive it with a hand-run clock.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"

// Device error codes.
enum HDiscDeviceError : int32_t {
  DEV_OK = 0,
  DEV_NO_MEMORY = 2,
  DEV_NO_RECORD = 3,
  DEV_TRANSPORT = 5,
  DEV_NOT_READY = 6,
  DEV_NO_MEDIUM = 7,
  DEV_INCOMPATIBLE = 8,
  DEV_FAILED = 11,
  DEV_NOT_APPLICABLE = 12,
  DEV_NOT_FORMATTED = 14,
  DEV_FORMATTING = 16,
  DEV_BAD_SECTOR_LENGTH = 22,
  DEV_NOT_ERASABLE = 23,
};

// What opening found.
enum HDiscDeviceKind : int32_t { DEVICE_NOT_READY = 0, DEVICE_UNUSABLE = 1, DEVICE_OPEN = 3 };
enum HDiscMediumClass : int32_t { MEDIUM_READ_ONLY = 2, MEDIUM_WRITE_ONCE = 3, MEDIUM_REWRITABLE = 5 };

struct TrackInfo {
  uint16_t trackNumber = 0;
  uint16_t sessionNumber = 0;
  uint8_t reserved = 0;
  uint8_t blank = 0;
  uint32_t start = 0;
  uint32_t nwaValid = 0;
  uint32_t lraValid = 0;
  uint32_t nextWritable = 0;
  uint32_t freeBlocks = 0;
  uint32_t trackSize = 0;
  uint32_t lastRecorded = 0;
};

// A mode page as MODE SENSE(10) gave it: the whole buffer (header included,
// as MODE SELECT sends it back) and the page inside it.
struct HModePage {
  std::unique_ptr<uint8_t[]> data;
  uint8_t* page = nullptr;
};

struct DiscDevice {
  int32_t kind = DEVICE_NOT_READY;
  int32_t mediumClass = 0;
  ScsiAddress address;
  uint16_t profile = 0;
  uint32_t lastLba = 0;
  uint32_t sectorLength = 0;
  uint8_t erasable = 0;
  uint8_t discStatus = 0;
  uint8_t bgFormatStatus = 0;
  uint8_t formatDescriptorType = 0;
  uint32_t formattedBlocks = 0;
  uint32_t formattableBlocks = 0;
  uint32_t writeUnit = 0;
  HModePage modePage1;
  HModePage modePage8;
  uint32_t packetSize = 0;
  uint8_t firstTrack = 0;
  uint8_t lastSessionState = 0;
  uint16_t trackCount = 0;
  uint16_t sessions = 0;
  uint16_t firstTrackInLastSession = 0;
  uint16_t lastTrackInLastSession = 0;
  std::vector<TrackInfo> tracks;  // tracks 1 ... trackCount
};

int32_t initDevice(int32_t hostAdapter, int32_t target, DiscDevice* device);
int32_t closeDevice(DiscDevice* device);
// 0 once TEST UNIT READY answers ready within the seconds, else the error
// of the last sense data.
int32_t testUnitReady(const ScsiAddress* address, uint32_t seconds);
int32_t readDisk(DiscDevice* device, uint32_t lba, uint32_t count, uint8_t* buffer);
int32_t writeDisk(DiscDevice* device, uint32_t lba, uint32_t count, const uint8_t* buffer);
// FFFFFFFFh (with the error) when the drive gives no valid address.
uint32_t getNextWritableAddress(DiscDevice* device, int32_t* error);
uint32_t getSessionStart(const DiscDevice* device, uint32_t session);
uint16_t getFirstTrackOfSession(const DiscDevice* device, uint32_t session);
uint16_t getLastTrackOfSession(const DiscDevice* device, uint32_t session);
uint32_t getSessionSize(const DiscDevice* device, uint32_t session);
uint32_t getLastRecordedAddress(const DiscDevice* device, uint32_t session);
int32_t closeTrack(DiscDevice* device, uint32_t track);
int32_t closeSession(DiscDevice* device);
int32_t eraseDisc(DiscDevice* device);
int32_t formatDisc(DiscDevice* device, bool stopBackground);
int32_t syncCache(DiscDevice* device);
int32_t setWriteParameters(DiscDevice* device);
int32_t setMaxWriteSpeed(DiscDevice* device);
int32_t loadModePages(DiscDevice* device);
int32_t setReadRecovery(DiscDevice* device, bool fast);
int32_t stopBackgroundFormat(DiscDevice* device, bool quick);
// The code of the last command's sense data (the status record is read and
// cleared).
int32_t senseToError();

// The burn error log ("D:\log\burn_cd_msg.txt", opened on the first message
// and kept open).
void burnLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
void burnLogBeginBlock();
void burnLogEndBlock();
// Closes the log, so that the next message opens it anew (tests, and the
// end of the program).
void burnLogClose();
