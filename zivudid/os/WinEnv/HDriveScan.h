#pragma once
// The scan of the logical drives that fills the file layer's drive table.
// On this host a logical drive is a one-letter folder under the drive root
// (HALCYRA_ROOT); the host cannot tell its folders' kinds apart, so each is
// reported as a fixed disk.
#include <cstdint>
#include <vector>

// Drive types as the host's logical-drive query reports them.
enum HHostDriveType : int32_t {
  HOST_DRIVE_UNKNOWN = 0,
  HOST_DRIVE_NO_ROOT = 1,
  HOST_DRIVE_REMOVABLE = 2,
  HOST_DRIVE_FIXED = 3,
  HOST_DRIVE_REMOTE = 4,
  HOST_DRIVE_CDROM = 5,
  HOST_DRIVE_RAMDISK = 6,
};

struct HLogicalDrive {
  char letter;
  int32_t type;  // HHostDriveType
};

// The one-letter folders under the drive root, in letter order.
std::vector<HLogicalDrive> HostLogicalDrives();

// Registers the host file back end for file-system type 4 and records the
// drives: removable (C to Z only) as USB, fixed as hard disk, remote as
// network, each mounted; CD-ROM as recorder with its mounted flag left
// alone; other types are skipped.
void ScanLogicalDrives(const std::vector<HLogicalDrive>& drives);
void ScanLogicalDrives();

// The drive folders beyond C: and D: that no other device has claimed (the
// disc writer holds its letter) are the USB drives the user plugs in: each
// becomes a mounted USB drive, so that file dialogs and the USB tool offer it.
void MountUsbDriveFolders();

// Mounts a host folder (the USB folder named in the configuration) as a
// mounted USB drive on the first letter from E: that no drive holds; the
// letter, or 0 when the folder is no directory or no letter is free.
char MountHostFolderAsUsb(const char* hostFolder);

// The drive table as a process finds it before any start: every letter's
// folder back under the drive root, no USB drive, no recorder, C: and D: the
// fixed disks. A program's end calls it, so that the drives one run mounted
// (sticks, a disc writer's letter) are not another run's.
void ReleaseHostDrives();
