/*
 * Keeps a file-system type, drive kind, mounted flag and device address for the 26 drive letters,
 * and turns a letter into a new medium file through the creator registered for its type. HFile,
 * HFileFind and HFsObj pass the first character of a path to CreateMediumFile, so this state
 * decides which back end serves a path. Drives, creators and the extended-drive flag are guarded
 * by one recursive lock. A type needs a registered creator before its letters can be opened;
 * Instance sets up the host one.
 */
#include "zivudid/peripheral/file/HDrvSymbol.h"

#include <cassert>
#include <cctype>
#include <cstring>

#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HWinFile.h"

// The table is built once, on the first call, and not deleted, so it can still be used while other
// static objects are being destroyed.
HDrvSymbol& HDrvSymbol::Instance() {
  static HDrvSymbol* table = [] {
    auto* t = new HDrvSymbol();
    t->ResetToHostDefaults();
    return t;
  }();
  return *table;
}

HDrvSymbol::HDrvSymbol() {
  for (int32_t& a : m_deviceAddress) a = -1;
}

void HDrvSymbol::ResetToHostDefaults() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Letters without a drive get the host type too: CreateMediumFile('Q') works although
  // IsMounted('Q') is false.
  for (int i = 0; i < 26; ++i) {
    m_drives[i] = Drive{Fs_Win32, DRIVE_NONE, false};
    m_deviceAddress[i] = -1;
  }
  // Clearing has to come before the host creator is set, or it would wipe that one as well.
  // Creators registered since start-up are dropped.
  for (auto& c : m_creators) c = nullptr;
  m_creators[Fs_Win32] = CreateWin32MediumFile;
  m_drives['C' - 'A'] = Drive{Fs_Win32, DRIVE_HARD_DISK, true};
  m_drives['D' - 'A'] = Drive{Fs_Win32, DRIVE_HARD_DISK, true};
  m_extendedDataDrive = false;
}

// Gives the array index of a letter in either case: 'c' and 'C' both give 2. Anything else stops a
// debug build; with assertions off it gives -1, which callers must test before indexing.
int HDrvSymbol::Slot(char letter) {
  int c = std::toupper(static_cast<unsigned char>(letter));
  assert(c >= 'A' && c <= 'Z' && "c >= 'A' && c <= 'Z'");
  if (c < 'A' || c > 'Z') return -1;
  return c - 'A';
}

void HDrvSymbol::RegisterCreator(HMediumFileCreator creator, int32_t fsType) {
  assert(fsType != Fs_Unknown && "type != Fs_Unknown");
  assert(creator && "creator");
  // Types 1 to 25 can be registered. A second creator for a type replaces the first.
  if (fsType <= 0 || fsType >= 26 || !creator) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_creators[fsType] = creator;
}

void HDrvSymbol::UnregisterCreator(int32_t fsType) {
  assert(fsType != Fs_Unknown && "type != Fs_Unknown");
  if (fsType <= 0 || fsType >= 26) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // Letters keep the type, but CreateMediumFile returns null for them until a creator is
  // registered again.
  m_creators[fsType] = nullptr;
}

HMediumFile* HDrvSymbol::CreateMediumFile(char letter) {
  int c = std::toupper(static_cast<unsigned char>(letter));
  // Checks the range itself rather than through Slot, so a path that starts with no letter gives
  // null without an assertion.
  if (c < 'A' || c > 'Z') return nullptr;
  HMediumFileCreator creator = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    int32_t type = m_drives[c - 'A'].fsType;
    if (type > 0 && type < 26) creator = m_creators[type];
  }
  // The creator runs after the lock is released, so slow work in it does not hold up other
  // threads. The caller owns the result.
  return creator ? creator() : nullptr;
}

HMediumFile* HDrvSymbol::CreateMediumFileOfType(int32_t fsType) {
  HMediumFileCreator creator = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    if (fsType > 0 && fsType < 26) creator = m_creators[fsType];
  }
  assert(creator && "creator");
  return creator ? creator() : nullptr;
}

int32_t HDrvSymbol::GetFsType(char letter) {
  int s = Slot(letter);
  if (s < 0) return Fs_Unknown;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_drives[s].fsType;
}

void HDrvSymbol::SetFsType(char letter, int32_t fsType) {
  int s = Slot(letter);
  if (s < 0) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_drives[s].fsType = fsType;
}

int32_t HDrvSymbol::GetDriveKind(char letter) {
  int s = Slot(letter);
  if (s < 0) return DRIVE_NONE;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_drives[s].kind;
}

void HDrvSymbol::SetDriveKind(char letter, int32_t kind) {
  int s = Slot(letter);
  if (s < 0) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_drives[s].kind = kind;
}

bool HDrvSymbol::IsMounted(char letter) {
  int s = Slot(letter);
  if (s < 0) return false;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  return m_drives[s].mounted;
}

void HDrvSymbol::SetMounted(char letter, bool mounted) {
  int s = Slot(letter);
  if (s < 0) return;
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_drives[s].mounted = mounted;
}

bool HDrvSymbol::GetDeviceAddress(char letter, int32_t& address) {
  int s = Slot(letter);
  if (s < 0) return false;
  address = m_deviceAddress[s];
  return true;
}

void HDrvSymbol::SetDeviceAddress(char letter, int32_t address) {
  int s = Slot(letter);
  if (s >= 0) m_deviceAddress[s] = address;
}

// The buffer must hold 27 characters: up to 26 letters and the terminator, which count leaves out.
// After a reset the result is "CD" with count 2.
void HDrvSymbol::GetMountedDrives(char* buffer, int32_t& count) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  count = 0;
  for (int i = 0; i < 26; ++i)
    if (m_drives[i].kind != DRIVE_NONE && m_drives[i].mounted) buffer[count++] = static_cast<char>('A' + i);
  buffer[count] = '\0';
}

void HDrvSymbol::GetDrivesOfKind(char* buffer, int32_t& count, int32_t kind) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  count = 0;
  for (int i = 0; i < 26; ++i)
    if (m_drives[i].kind == kind && m_drives[i].mounted) buffer[count++] = static_cast<char>('A' + i);
  buffer[count] = '\0';
}

// Gives the lowest letter of the kind, whether mounted or not. The letter is left untouched when
// there is none.
bool HDrvSymbol::FindFirstDriveOfKind(char& letter, int32_t kind) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  for (int i = 0; i < 26; ++i)
    if (m_drives[i].kind == kind) {
      letter = static_cast<char>('A' + i);
      return true;
    }
  return false;
}

void HDrvSymbol::SetExtendedDataDrive(bool on) {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  m_extendedDataDrive = on;
}

bool HDrvSymbol::ApplyExtendedDataDrive() {
  std::lock_guard<std::recursive_mutex> g(m_lock);
  // SetExtendedDataDrive just stores the flag; E: changes here, and whatever it held is
  // overwritten.
  if (m_extendedDataDrive) m_drives['E' - 'A'] = Drive{Fs_Win32, DRIVE_HARD_DISK, true};
  return m_extendedDataDrive;
}

bool IsMountedDriveRoot(const char* text) {
  if (!text) return false;
  size_t n = std::strlen(text);
  if (n < 2 || n > 3 || text[1] != ':') return false;
  if (n == 3 && text[2] != '\\') return false;
  // IsMounted would assert on a character that is not a letter, so text such as "1:" is turned
  // away first.
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  return HDrvSymbol::Instance().IsMounted(text[0]);
}

const char* GetDriveKindName(int32_t kind) {
  static const char* const kNames[] = {nullptr, "Floppy", "Hard disk", "USB", "CDR", "Flash"};
  // Kinds 1 to 5 index the names directly; DRIVE_NETWORK (6) lies past the table and gives null.
  if (kind < 1 || kind > 5) return nullptr;
  return FileTranslate(kNames[kind]);
}
