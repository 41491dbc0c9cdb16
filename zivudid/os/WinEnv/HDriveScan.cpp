/*
 * Finds the one-letter folders under the drive root and enters them, along with a host folder
 * mounted as a stick, in the shared HDrvSymbol table. A scan first lists the folders and then
 * records them by type. The two USB routines pass over a letter whose kind is already set, so what
 * they mount depends on what was recorded before them.
 */
#include "zivudid/os/WinEnv/HDriveScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HWinFile.h"

std::vector<HLogicalDrive> HostLogicalDrives() {
  std::vector<HLogicalDrive> drives;
  const std::string root = HHostPath::Root();
  DIR* dir = opendir(root.c_str());
  if (!dir) return drives;
  while (dirent* e = readdir(dir)) {
    const unsigned char c = static_cast<unsigned char>(e->d_name[0]);
    // The name must end after its first letter, so "c" and "C" pass while "cd" and ".." do not.
    if (!std::isalpha(c) || e->d_name[1] != '\0') continue;
    // A link out of the tree is no drive of ours.
    struct stat st{};
    if (lstat((root + "/" + e->d_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    const char letter = static_cast<char>(std::toupper(c));
    // Where the host tells upper and lower case apart, "e" and "E" can both exist; they give a
    // single drive E.
    if (std::none_of(drives.begin(), drives.end(), [&](const HLogicalDrive& d) { return d.letter == letter; }))
      drives.push_back({letter, HOST_DRIVE_FIXED});
  }
  closedir(dir);
  // readdir promises no order, so the letter order comes from here.
  std::sort(drives.begin(), drives.end(), [](const HLogicalDrive& a, const HLogicalDrive& b) {
    return a.letter < b.letter;
  });
  return drives;
}

void ScanLogicalDrives(const std::vector<HLogicalDrive>& drives) {
  HDrvSymbol& table = HDrvSymbol::Instance();
  table.RegisterCreator(&CreateWin32MediumFile, Fs_Win32);
  for (const HLogicalDrive& d : drives) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d.letter)));
    if (letter < 'A' || letter > 'Z') continue;
    switch (d.type) {
      case HOST_DRIVE_REMOVABLE:
        // This leaves the switch, so A and B get no entry in the table.
        if (letter < 'C') break;  // floppy letters
        table.SetFsType(letter, Fs_Win32);
        table.SetDriveKind(letter, DRIVE_USB);
        table.SetMounted(letter, true);
        break;
      case HOST_DRIVE_FIXED:
        table.SetFsType(letter, Fs_Win32);
        table.SetDriveKind(letter, DRIVE_HARD_DISK);
        table.SetMounted(letter, true);
        break;
      case HOST_DRIVE_REMOTE:
        table.SetFsType(letter, Fs_Win32);
        table.SetDriveKind(letter, DRIVE_NETWORK);
        table.SetMounted(letter, true);
        break;
      case HOST_DRIVE_CDROM:
        table.SetFsType(letter, Fs_Win32);
        table.SetDriveKind(letter, DRIVE_RECORDER);
        break;
      default:
        break;
    }
  }
}

void ScanLogicalDrives() { ScanLogicalDrives(HostLogicalDrives()); }

// Sets table entries only; the creator for Fs_Win32 has to be registered elsewhere, as
// ScanLogicalDrives does.
void MountUsbDriveFolders() {
  HDrvSymbol& table = HDrvSymbol::Instance();
  for (const HLogicalDrive& d : HostLogicalDrives()) {
    if (d.letter <= 'D' || table.GetDriveKind(d.letter) != DRIVE_NONE) continue;
    table.SetFsType(d.letter, Fs_Win32);
    table.SetDriveKind(d.letter, DRIVE_USB);
    table.SetMounted(d.letter, true);
  }
}

char MountHostFolderAsUsb(const char* hostFolder) {
  struct stat st{};
  // stat follows links, so a link to a folder is accepted here, unlike in HostLogicalDrives.
  if (!hostFolder || !*hostFolder || stat(hostFolder, &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  HDrvSymbol& table = HDrvSymbol::Instance();
  table.RegisterCreator(&CreateWin32MediumFile, Fs_Win32);
  for (char letter = 'E'; letter <= 'Z'; ++letter) {
    if (table.GetDriveKind(letter) != DRIVE_NONE) continue;
    struct stat own{};
    // Whatever lies at the letter's own folder, even a file or a broken link, rules the letter
    // out.
    if (lstat(HHostPath::DriveFolder(letter).c_str(), &own) == 0) continue;
    // The folder is set before the drive is marked mounted, so the letter already leads to it when
    // it is offered.
    HHostPath::SetDriveFolder(letter, hostFolder);
    table.SetFsType(letter, Fs_Win32);
    table.SetDriveKind(letter, DRIVE_USB);
    table.SetMounted(letter, true);
    return letter;
  }
  return 0;
}

void ReleaseHostDrives() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) HHostPath::SetDriveFolder(letter, "");
  HDrvSymbol::Instance().ResetToHostDefaults();
}
