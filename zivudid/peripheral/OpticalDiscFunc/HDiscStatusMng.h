#pragma once
// The one object through which the rest of the system asks about the
// optical drive and its disc: state, kind, file system, room and label; it
// also mounts the disc's file system as a drive of the file layer, erases,
// locks the tray and ejects. Results in the last error are file-layer codes.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct DiscDevice;

// Disc states of GetDiscStatus.
constexpr int32_t DISC_NOT_READY = 1;
constexpr int32_t DISC_NOT_WRITABLE = 2;
constexpr int32_t DISC_CLOSED = 3;
constexpr int32_t DISC_BURNING = 4;
constexpr int32_t DISC_WRITABLE = 5;
// File systems of GetFSType.
constexpr int32_t DISC_FS_NONE = 0;
constexpr int32_t DISC_FS_ISO9660 = 1;
constexpr int32_t DISC_FS_UDF = 2;

class HDiscStatusMng {
 public:
  static HDiscStatusMng& GetInstance();

  // Registers the disc medium files with the file layer, maps the optical
  // letters to the first drive found and mounts a disc that is in.
  void Init();
  void RefreshDrives();
  bool IsDiscReady(char letter);
  // Whether a disc sits in the letter's drive, as the host's CD-ROM driver
  // tells it (no drive command); false with 61 while the burn job owns it.
  bool IsMediumReady(char letter);
  // A drive that came (the letter served by the first drive found) or went
  // (its disc's file system let go).
  void SetDriveAttached(char letter, bool attached);
  bool WaitReady(char letter, int32_t tries);
  int32_t GetDiscStatus(char letter);
  int32_t GetDiscType(char letter);
  int32_t GetFSType(char letter);
  bool GetDiscCapacity(char letter, uint32_t& totalKb, uint32_t& freeKb);
  bool GetVolumeLabel(char letter, std::string& label);
  bool EraseDisc(char letter);
  // Makes a DVD-RW ready for UDF (restricted overwrite).
  bool PrepareDisc(char letter);
  // Lays a new UDF volume (revision 1.50) with the label, mounts it as the
  // letter's file system and locks the tray.
  bool MakeUdfFileSystem(char letter, const char* label);
  bool SetDiscPresent(char letter, bool present);
  bool Eject(char letter);
  bool LockTray(char letter, bool lock);
  // Drops every cache of the disc reader (no lock, no check: the callers
  // hold the lock or the machine is going off).
  void ReleaseIsoCaches();
  int32_t GetError() const { return m_error; }
  bool IsDiscPresent() const { return m_present; }
  // The presence poller's answer; mounts nothing.
  void StoreDiscPresent(bool present) { m_present = present; }

  // Burn-job ownership of the drive: while another thread owns it every
  // operation refuses with 61.
  void SetExclusiveFileAccess();
  void ClearExclusiveFileAccess();

  // One-second pause between readiness polls; tests make it zero.
  void SetPollPause(uint32_t tenMs) { m_pause = tenMs; }

 private:
  HDiscStatusMng() = default;
  bool IsFileAccessAllowed();
  // The packed address of the first CD/DVD device, or -1.
  int32_t FindFirstDrive();
  bool Mount(char letter);
  // Opens the letter's drive; the device error, its file-layer number in
  // the last error.
  int32_t OpenDevice(char letter, DiscDevice& device);
  void Unmount(char letter);

  std::recursive_mutex m_lock;
  // Read by the presence poller's thread as well.
  std::atomic<int32_t> m_error{60};
  std::atomic<bool> m_present{false};
  bool m_driveFound = false;
  uint32_t m_pause = 100;
  std::mutex m_ownerLock;
  bool m_owned = false;
  uint64_t m_owner = 0;
};
