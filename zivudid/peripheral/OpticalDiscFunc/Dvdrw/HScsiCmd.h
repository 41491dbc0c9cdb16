#pragma once
// The MMC command layer: one function per command the disc code sends, each
// filling its command block, running it through the process-wide transport
// and, on failure, leaving the drive's sense data in the status record.
// Every command function answers 1 on success and 0 on failure.
#include <cstdint>

struct ScsiAddress {
  int32_t hostAdapter = 0;
  int32_t target = 0;
  int32_t fd = -1;
};

inline uint32_t PackScsiAddress(const ScsiAddress& a) {
  return static_cast<uint32_t>(a.hostAdapter) << 16 | (static_cast<uint32_t>(a.target) & 0xFFFFu);
}
inline ScsiAddress UnpackScsiAddress(uint32_t packed) {
  ScsiAddress a;
  a.hostAdapter = static_cast<int32_t>(packed >> 16);
  a.target = static_cast<int32_t>(packed & 0xFFFFu);
  return a;
}

// The seven operations of a transport, in their table order. execute's
// dataIn flag is nonzero when data flow from the drive (or there are none).
struct ScsiTransport {
  int (*rescanBus)();
  int (*attach)(uint32_t packedAddress);
  int (*detach)(uint32_t packedAddress);
  int (*hostAdapterCount)(int* count);
  int (*maxTargets)(int hostAdapter, int* count);
  int (*execute)(uint32_t packedAddress, const uint8_t* cdb, int cdbLength, int dataIn, uint8_t* buffer,
                 int bufferLength, int* transferred);
  int (*lastError)();
};

struct SenseMessage {
  uint8_t asc;
  uint8_t ascq;
  uint8_t cls;
  uint8_t flag;
  char text[25];
};

struct ScsiStatus {
  uint8_t flags = 0;
  uint8_t transportError = 0;
  uint8_t senseKey = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
  uint8_t cls = 0;
  uint8_t flag = 0;
  const SenseMessage* message = nullptr;
};

// The transport table; starts as the default one that fails every command.
void setScsiTransport(const ScsiTransport& transport);
const ScsiTransport& getScsiTransport();
void resetScsiTransport();
// Whether a disc sits in a drive of the transport, as the host's CD-ROM
// driver tells it (its drive status, numbered as the driver numbers it).
enum DriveStatus : int32_t {
  DRIVE_STATUS_NO_INFO = 0,
  DRIVE_STATUS_NO_DISC = 1,
  DRIVE_STATUS_TRAY_OPEN = 2,
  DRIVE_STATUS_NOT_READY = 3,
  DRIVE_STATUS_DISC_OK = 4,
};
using DriveStatusSource = int32_t (*)(uint32_t packedAddress);
// Installed with its transport; the default one knows nothing.
void setDriveStatusSource(DriveStatusSource source);
int32_t scsiDriveStatus(const ScsiAddress* a);
// Forgets the learned read method (a new drive behind the transport).
void resetScsiReadMethod();
// Looks a sense code up in the message table; null when it has no row.
const SenseMessage* findSenseMessage(uint8_t asc, uint8_t ascq);

int scsiTestUnitReady(const ScsiAddress* a);
int scsiRequestSense(const ScsiAddress* a);
int scsiFormat(const ScsiAddress* a, int formatType, uint32_t blocks, uint32_t parameter);
int scsiInquiry(const ScsiAddress* a, uint8_t* out96);
int scsiLoadEject(const ScsiAddress* a, int load);
int scsiStartStopUnit(const ScsiAddress* a, int value);
int scsiPreventAllow(const ScsiAddress* a, int prevent);
int scsiReadFormatCapacity(const ScsiAddress* a, uint8_t* out252);
int scsiReadCapacity(const ScsiAddress* a, uint8_t* out8);
int scsiRead10(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, uint8_t* buffer);
int scsiWrite10(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, const uint8_t* buffer);
int scsiSynchronizeCache(const ScsiAddress* a);
int scsiGetConfiguration(const ScsiAddress* a, uint16_t* profile);
int scsiReadDiscInformation(const ScsiAddress* a, uint8_t* out32);
int scsiReadTrackInformation(const ScsiAddress* a, uint32_t track, uint8_t* out48);
int scsiSendOPCInformation(const ScsiAddress* a, int doOpc, const uint8_t* buffer, int length);
int scsiModeSelect10(const ScsiAddress* a, const uint8_t* modeData);
// On success *buffer is a new[] buffer (header included) the caller frees
// with delete[], *page points at the page inside it.
int scsiModeSense10(const ScsiAddress* a, uint8_t** buffer, uint8_t** page, int pageCode, int pageControl);
int scsiCloseTrackSession(const ScsiAddress* a, int function, uint32_t track);
int scsiBlankDisc(const ScsiAddress* a, int type, uint32_t start);
// On success *buffer is a new[] buffer the caller frees with delete[].
int scsiGetPerformance(const ScsiAddress* a, int type, uint8_t** buffer);
int scsiSetCDSpeed(const ScsiAddress* a, int rotation, uint32_t readSpeed, uint32_t writeSpeed);
int scsiReadCD(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, uint8_t* buffer);
int scsiCommand(const ScsiAddress* a, int cdbLength, const uint8_t* cdb, int outLength, const uint8_t* outBuffer,
                int inLength, uint8_t* inBuffer, int* transferred);
int scsiRead(const ScsiAddress* a, uint32_t lba, uint32_t count, uint32_t sectorSize, uint8_t* buffer);
// Copies the status record out and clears it.
void scsiGetLastError(ScsiStatus* out);
int scsiHostAdapterCount(int* count);
int scsiMaxTargets(int hostAdapter, int* count);
int scsiRescanBus();
int scsiAttach(const ScsiAddress* a);
int scsiDetach(const ScsiAddress* a);
int32_t msfToLba(int m, int s, int f, bool programArea);
