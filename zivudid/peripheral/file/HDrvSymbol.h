#pragma once
// The table of drive letters: file system, drive kind and mounted flag per
// letter, and the creators of medium files per file-system type.
#include <cstdint>
#include <mutex>

class HMediumFile;

// Fs_Network: a share of a file server, reached through its client while
// the share is connected to the letter.
enum HFsType : int32_t { Fs_Unknown = 0, Fs_ISO9660 = 2, Fs_UDF = 3, Fs_Win32 = 4, Fs_Network = 5 };
enum HDriveKind : int32_t {
  DRIVE_NONE = 0,
  DRIVE_FLOPPY = 1,
  DRIVE_HARD_DISK = 2,
  DRIVE_USB = 3,
  DRIVE_RECORDER = 4,
  DRIVE_FLASH = 5,
  DRIVE_NETWORK = 6,
};

using HMediumFileCreator = HMediumFile* (*)();

class HDrvSymbol {
 public:
  // The process-wide table. On first use the host back end is registered for
  // type 4 and every letter carries that type, so that any drive folder under
  // the host root can be opened; C: and D: are mounted hard disks.
  static HDrvSymbol& Instance();

  HDrvSymbol();

  void RegisterCreator(HMediumFileCreator creator, int32_t fsType);
  void UnregisterCreator(int32_t fsType);
  HMediumFile* CreateMediumFile(char letter);
  HMediumFile* CreateMediumFileOfType(int32_t fsType);

  int32_t GetFsType(char letter);
  void SetFsType(char letter, int32_t fsType);
  int32_t GetDriveKind(char letter);
  void SetDriveKind(char letter, int32_t kind);
  bool IsMounted(char letter);
  void SetMounted(char letter, bool mounted);
  bool GetDeviceAddress(char letter, int32_t& address);
  void SetDeviceAddress(char letter, int32_t address);

  void GetMountedDrives(char* buffer, int32_t& count);
  void GetAllMountedDrives(char* buffer, int32_t& count) { GetMountedDrives(buffer, count); }
  void GetDrivesOfKind(char* buffer, int32_t& count, int32_t kind);
  bool FindFirstDriveOfKind(char& letter, int32_t kind);
  bool ApplyExtendedDataDrive();
  void SetExtendedDataDrive(bool on);

  // Back to the start-up state of Instance() (tests).
  void ResetToHostDefaults();

 private:
  struct Drive {
    int32_t fsType = 0;
    int32_t kind = 0;
    bool mounted = false;
  };
  static int Slot(char letter);

  std::recursive_mutex m_lock;
  bool m_extendedDataDrive = false;
  Drive m_drives[26];
  int32_t m_deviceAddress[26];
  HMediumFileCreator m_creators[26] = {};
};

// True for "X:" or "X:\" whose drive is mounted.
bool IsMountedDriveRoot(const char* text);
// Display name of a drive kind, or null for kinds without one.
const char* GetDriveKindName(int32_t kind);
