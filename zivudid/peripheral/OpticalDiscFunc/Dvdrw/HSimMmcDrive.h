#pragma once
// A simulated CD/DVD writer behind the MMC transport. The medium lives in a
// sparse image file (2048-byte blocks at their block numbers) and a state
// file beside it ("<image>.state": profile, tracks, sessions, format state),
// so a disc written by one run is there for the next one and for outside
// readers of the image. It answers the commands the disc code sends as a
// real writer would: writes only at the next writable address of the open
// track on write-once media, session gaps on CD, formats that advance per
// TEST UNIT READY, and injected faults (busy, not ready, a write failure at
// a block, removal, a wrong block length).
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"

// MMC profile numbers the simulated drive can hold.
enum HMmcProfile : uint16_t {
  PROFILE_NONE = 0,
  PROFILE_CD_ROM = 0x08,
  PROFILE_CD_R = 0x09,
  PROFILE_CD_RW = 0x0A,
  PROFILE_DVD_ROM = 0x10,
  PROFILE_DVD_R = 0x11,
  PROFILE_DVD_RAM = 0x12,
  PROFILE_DVD_RW_RO = 0x13,
  PROFILE_DVD_RW_SEQ = 0x14,
  PROFILE_DVD_PLUS_RW = 0x1A,
  PROFILE_DVD_PLUS_R = 0x1B,
};

// The profile of a medium name ("CD-R", "DVD+RW", ...); 0 when unknown.
uint16_t SimProfileFromName(const std::string& name);

class HSimMmcDrive {
 public:
  struct Track {
    uint32_t session = 1;
    uint32_t start = 0;
    uint32_t size = 0;  // closed tracks: blocks recorded
    uint32_t nwa = 0;   // next writable address of the open track
    bool closed = false;
  };

  static HSimMmcDrive& Instance();

  // Loads the medium of the image (its state file), or puts a blank disc of
  // the profile there when the image has no state yet. False when the files
  // cannot be made or the state file is not one this drive wrote.
  bool Load(const std::string& hostImage, uint16_t blankProfile);
  // Saves the state and lets go of the files; the drive then has no medium.
  void Unload();
  bool HasMedium();
  // As the host's CD-ROM driver would answer: the tray open while the disc
  // is out, else a disc or none.
  int32_t DriveStatus();
  const std::string& ImagePath() const { return m_image; }

  // Makes this drive the transport of the MMC layer (target 0 of adapter 0).
  static void InstallTransport();

  // Injected faults (tests, and by hand through the state file).
  void InjectBusy(int32_t commands);
  // The next commands (of one opcode, or any for -1) answer not ready with
  // the additional sense given; an accepting drive carries out the command
  // and only leaves that sense to be fetched.
  void InjectNotReady(int32_t commands, int32_t opcode = -1, uint8_t asc = 0x04, uint8_t ascq = 0x01,
                      bool accepting = false);
  // Writes (reads) touching blocks lba .. lba + blocks - 1 fail; -1: none.
  void InjectWriteFailure(int64_t lba, uint32_t blocks = 1);
  void InjectReadFailure(int64_t lba, uint32_t blocks = 1);
  void SetReportedBlockLength(uint32_t length);
  void SetRemoved(bool removed);
  void SetFinalised(bool finalised);  // a closed write-once disc
  // How many TEST UNIT READY answers a format keeps the drive busy.
  void SetFormatDuration(int32_t polls);

  // Every command block the drive received, oldest first (tests).
  std::vector<std::vector<uint8_t>> TakeCommandLog();
  uint16_t Profile();
  std::vector<Track> Tracks();

  // The transport operations.
  int Execute(const uint8_t* cdb, int cdbLength, int dataIn, uint8_t* buffer, int length, int* transferred);
  int LastError();

 private:
  HSimMmcDrive() = default;
  enum class Answer { Good, Check, Busy };
  Answer Run(const uint8_t* cdb, int cdbLength, uint8_t* buffer, int length, int* transferred);
  Answer Fail(uint8_t key, uint8_t asc, uint8_t ascq);
  bool WriteOnce() const;
  bool RandomWrite() const;
  bool Erasable() const;
  uint32_t Capacity() const;
  uint32_t RecordedEnd() const;
  void SessionCounts(uint32_t& sessions, uint32_t& firstTrack, uint32_t& lastTrack, int& lastState,
                     int& discStatus) const;
  void BlankMedium();
  std::string StateText() const;
  bool SaveState();
  bool LoadState();
  Answer ReadBlocks(uint32_t lba, uint32_t count, uint8_t* buffer, int length, int* transferred);
  Answer WriteBlocks(uint32_t lba, uint32_t count, const uint8_t* buffer, int length);
  Answer CloseTrackSession(int function);
  void ModePage(int code, std::vector<uint8_t>& page);

  std::recursive_mutex m_lock;
  std::string m_image;
  int m_fd = -1;
  uint16_t m_profile = PROFILE_NONE;
  uint32_t m_capacity = 0;  // 0: the medium's standard size
  std::vector<Track> m_tracks;
  bool m_finalised = false;
  bool m_formatted = false;
  int32_t m_formatPolls = 0;
  int32_t m_formatDuration = 3;
  uint8_t m_page5[52] = {};
  bool m_removed = false;
  bool m_unsynced = false;  // blocks written since the last SYNCHRONIZE CACHE
  bool m_prevent = false;
  uint8_t m_sense[18] = {};
  bool m_error = false;
  int32_t m_busy = 0;
  int32_t m_notReady = 0;
  int32_t m_notReadyOpcode = -1;
  uint8_t m_notReadyAsc = 0x04, m_notReadyAscq = 0x01;
  bool m_notReadyAccepting = false;
  int64_t m_writeFailLba = -1;
  uint32_t m_writeFailBlocks = 1;
  int64_t m_readFailLba = -1;
  uint32_t m_readFailBlocks = 1;
  uint32_t m_blockLength = 2048;
  std::vector<std::vector<uint8_t>> m_log;
};
