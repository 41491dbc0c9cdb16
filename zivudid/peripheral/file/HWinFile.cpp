/*
 * Carries out file, folder, search and disk-space calls on Windows-style paths against the host's
 * file system. HostPath turns such a path into a host path, and results come back as a return
 * value with the reason in m_error. Paths in the packed tree are looked up in the resource pack
 * first and fall through to disk when nothing is found there. An object holds one open file and
 * one search at a time, so a new Open or FindFirst ends the previous one. The free functions work
 * on host paths and return the error code directly.
 */
#include "zivudid/peripheral/file/HWinFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HResourcePack.h"

namespace {

std::atomic<uint8_t> g_presetKey{kDefaultPresetScrambleKey};

// Fixed time stamp of entries found in the pack: 08:08:00 on 2016-08-08.
constexpr uint16_t kPackTime = 0x4100;
// Year since 1980 from bit 9 up, month from bit 5, day below: (36 << 9) | (8 << 5) | 8 = 0x4908.
// The time is packed the same way, (8 << 11) | (8 << 5) = 0x4100.
constexpr uint16_t kPackDate = 0x4908;

}  // namespace

// Several host errors share one code, so the result cannot be turned back into an errno. Callers
// must pass errno before another system call can change it. Errors without a case, such as ELOOP
// from opening a link with O_NOFOLLOW, come out as FILE_ERR_GENERAL.
int32_t HostErrnoToFileError(int e) {
  switch (e) {
    case 0: return FILE_ERR_NONE;
    case ENOENT: return FILE_ERR_NOT_FOUND;
    case ENOTDIR: return FILE_ERR_BAD_NAME;
    case EACCES: case EPERM: case EISDIR: return FILE_ERR_READ_ONLY;
    case EROFS: return FILE_ERR_WRITE_PROTECT;
    case ENOSPC: case EDQUOT: return FILE_ERR_NO_SPACE;
    case EEXIST: return FILE_ERR_EXISTS;
    case ENOTEMPTY: case EBUSY: return FILE_ERR_NOT_EMPTY;
    case ENAMETOOLONG: return FILE_ERR_PATH_TOO_LONG;
    case EINVAL: return FILE_ERR_BAD_ARGUMENT;
    case ENOMEM: return FILE_ERR_NO_MEMORY;
    case EXDEV: return FILE_ERR_COPY_FAILED;
    default: return FILE_ERR_GENERAL;
  }
}

namespace {

bool Contains(const char* text, const char* part) { return text && std::strstr(text, part) != nullptr; }

// XOR undoes itself, so the same call scrambles and unscrambles. The key does not depend on the
// byte's position, which lets a read start at any offset. Key 0 leaves the bytes as they are.
void Scramble(uint8_t* bytes, size_t n, uint8_t key) {
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] ^ key);
}

// Windows-style wildcard match without regard to case: '*' and '?'.
bool WildMatch(const char* p, const char* s) {
  // Only the latest star is remembered: on a mismatch it takes one more character and matching
  // resumes after it. "a*bc" against "abbc" first tries "bc" at the first b, fails on the second
  // b, then succeeds one character further on. A '?' needs a character, so one left over at the
  // end of the name fails.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) == std::tolower(static_cast<unsigned char>(*s))) {
      ++p;
      ++s;
    } else if (star) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

}  // namespace

// "*.*" has to be answered before the matcher, which would insist on a dot in the name. For
// "readme.*" and the name "readme" the first match fails for lack of a dot, and the second try
// with "readme" succeeds.
bool MatchesFindPattern(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  if (WildMatch(pattern.c_str(), name.c_str())) return true;
  // "name.*" also finds "name" without an extension, as the system's searches do.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    return WildMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  return false;
}

namespace {

// Cuts the text at cap - 1 bytes and always terminates it. cap must be at least 1, as 0 would wrap
// around in the subtraction.
void CopyText(char* dst, size_t cap, const std::string& src) {
  size_t n = std::min(cap - 1, src.size());
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

}  // namespace

// Clears the whole record first, so fields not set here stay zero, the time and date included if
// localtime_r fails. The stat data should come from lstat when links must not be followed.
void FillFindRecord(HFindRecord& r, const std::string& localName, const struct stat& st) {
  r = HFindRecord{};
  CopyText(r.name, sizeof r.name, localName);
  // The short name is just the first eight bytes, so two long names can share one.
  CopyText(r.shortName, sizeof r.shortName, localName.substr(0, 8));
  bool dir = S_ISDIR(st.st_mode);
  r.attribute = dir ? FILE_ATTR_DIRECTORY : FILE_ATTR_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) r.attribute |= FILE_ATTR_READONLY;
  size_t dot = localName.rfind('.');
  if (!dir && dot != std::string::npos) CopyText(r.ext, sizeof r.ext, localName.substr(dot + 1, 3));
  struct tm t;
  time_t mt = st.st_mtime;
  if (localtime_r(&mt, &t)) {
    int year = t.tm_year + 1900;
    // Hours start at bit 11 and minutes at bit 5, with the seconds left at zero: 13:45:30 gives
    // (13 << 11) | (45 << 5) = 0x6DA0. A date of 2024-03-15 gives (44 << 9) | (3 << 5) | 15 =
    // 0x586F.
    r.time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5));
    r.date = static_cast<uint16_t>(((year < 1980 ? 0 : year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  }
  // The field holds the low 32 bits only: a 5 GiB file shows as 1 GiB. GetSize on the open file
  // gives the full value.
  r.size = dir ? 0 : static_cast<uint32_t>(static_cast<uint64_t>(st.st_size) & 0xFFFFFFFFu);
}


// The key is shared by all HWinFile objects and is read anew at each Read and Write. Data written
// under one key reads back correctly only under the same key.
void SetPresetScrambleKey(uint8_t key) { g_presetKey = key; }
uint8_t GetPresetScrambleKey() { return g_presetKey; }

HMediumFile* CreateWin32MediumFile() { return new HWinFile(); }
void RegisterWin32MediumFile() { HDrvSymbol::Instance().RegisterCreator(CreateWin32MediumFile, Fs_Win32); }

bool LoadResourcePackFrom(const char* systemFolder) {
  std::string host;
  if (!systemFolder || !HHostPath::ToHost(systemFolder, host)) return false;
  return ResourcePackInstance().LoadFromFolder(host);
}

HWinFile::HWinFile() = default;

HWinFile::~HWinFile() {
  FindClose();
  // A packed file keeps m_handle at 0 merely to count as open. Closing that number would close the
  // process's descriptor 0.
  if (m_handle >= 0 && !m_packed) close(m_handle);
}

// Looks for the folder anywhere in the path and ignores case for the drive letter only. FindFirst
// is stricter and wants it at the start of the pattern.
bool HWinFile::IsPackPath(const char* path) {
  return Contains(path, "C:\\Corbanite") || Contains(path, "c:\\Corbanite");
}

// Files under the preset folder are stored scrambled, except for the two spellings of the page
// number file, which stay plain. The comparison is case-sensitive, so another spelling of the
// folder is treated as plain.
bool HWinFile::IsScrambledPath(const char* path) {
  return Contains(path, "\\T7\\USERDATA\\Preset") && !Contains(path, "\\PageNum.txt") && !Contains(path, "\\PageNum.TXT");
}

// The common first step of the path-taking methods. On false m_error is already set, so callers
// just return.
bool HWinFile::HostPath(const char* path, std::string& host) {
  if (!path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  if (!HHostPath::ToHost(path, host)) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  // A mounted drive's folder is its disk: it is there from the first use on.
  if (HDrvSymbol::Instance().IsMounted(path[0])) {
    std::string drive = HHostPath::DriveFolder(path[0]);
    struct stat st;
    // The root is made before the drive folder because mkdir creates one level only. Failures are
    // not reported here; they show up in the operation that follows.
    if (stat(drive.c_str(), &st) != 0) {
      mkdir(HHostPath::Root().c_str(), 0755);
      mkdir(drive.c_str(), 0755);
    }
  }
  return true;
}

// Free (available to us) or total space of the path's drive, in KiB capped
// to 32 bits.
uint32_t ClampedKiB(uint64_t blocks, uint64_t blockSize) {
  constexpr uint64_t kMost = 0xFFFFFFFFu;
  // Tested by division, since the product itself could wrap to a small number. A product beyond 64
  // bits is far above the cap anyway. In the normal case 1,000,000 blocks of 4096 bytes give
  // 4,000,000 KiB.
  if (blockSize != 0 && blocks > UINT64_MAX / blockSize) return static_cast<uint32_t>(kMost);
  return static_cast<uint32_t>(std::min<uint64_t>(blocks * blockSize / 1024, kMost));
}

// Only the drive letter matters, so the rest of the path need not exist. It does not go through
// HostPath, and therefore does not create a missing drive folder.
bool HWinFile::DriveSpace(const char* path, bool total, uint32_t& kilobytes) {
  if (!path || !*path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  struct statvfs vs;
  if (statvfs(HHostPath::DriveFolder(path[0]).c_str(), &vs) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  const uint64_t blocks = total ? static_cast<uint64_t>(vs.f_blocks) : static_cast<uint64_t>(vs.f_bavail);
  kilobytes = ClampedKiB(blocks, static_cast<uint64_t>(vs.f_frsize));
  m_error = FILE_ERR_NONE;
  return true;
}

// Reports only a full or a write-protected disk. A missing folder or missing rights give
// FILE_ERR_NONE. The full disk is tested first and wins when both apply.
int32_t HostFolderDiskError(const std::string& hostFolder) {
  struct statvfs vs;
  if (statvfs(hostFolder.c_str(), &vs) == 0 && vs.f_bavail == 0) return FILE_ERR_NO_SPACE;
  return access(hostFolder.c_str(), W_OK) != 0 && errno == EROFS ? HostErrnoToFileError(errno) : FILE_ERR_NONE;
}

bool HWinFile::GetAvailableSpace(const char* path, uint32_t& kilobytes) { return DriveSpace(path, false, kilobytes); }

bool HWinFile::GetTotalSpace(const char* path, uint32_t& kilobytes) { return DriveSpace(path, true, kilobytes); }

bool HWinFile::MakeDir(const char* path) {
  std::string host;
  if (!HostPath(path, host)) return false;
  struct stat st;
  // lstat makes any entry of that name count, even a link that leads nowhere. Parent folders are
  // not created, so a missing one makes mkdir fail.
  if (lstat(host.c_str(), &st) == 0) {
    m_error = FILE_ERR_EXISTS;
    return false;
  }
  if (mkdir(host.c_str(), 0755) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool HWinFile::RemoveDir(const char* path) {
  std::string host;
  if (!HostPath(path, host)) return false;
  if (rmdir(host.c_str()) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

// The names were collected when the search began, so an entry deleted since then is skipped
// instead of ending the search. m_next moves past it either way. m_error is left to the caller.
bool HWinFile::FillFromDisk(HFindRecord& record) {
  while (m_next < m_diskNames.size()) {
    const std::string& hostName = m_diskNames[m_next++];
    struct stat st;
    if (lstat((m_diskFolder + "/" + hostName).c_str(), &st) != 0) continue;
    FillFindRecord(record, HHostPath::ToLocalName(hostName), st);
    return true;
  }
  return false;
}

// Starts a search and fills in its first entry. On disk, the matching names are gathered into
// m_diskNames at once, and FindNext only walks that list, so files created during the walk do not
// appear.
bool HWinFile::FindFirst(const char* pattern, HFindRecord& record) {
  FindClose();
  if (!pattern || !*pattern) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  HResourcePack& pack = ResourcePackInstance();
  if (std::strncmp(pattern, "C:\\Corbanite", 12) == 0 || std::strncmp(pattern, "c:\\Corbanite", 12) == 0) {
    pack.SetSearchFlag(true);
    // The search keeps its own results, so that two searches cannot mix.
    if (pack.Index().FindWildcard(pattern, m_packResults) > 0) {
      m_packSearch = true;
      m_searchOpen = true;
      // Packed results are handed out from the back: with three results m_next starts at 3 and
      // FindNext delivers 2, 1, 0. Reaching 0 is the end.
      m_next = m_packResults.size();
      return FindNext(record);
    }
    // Nothing packed there: the disk copy of the tree answers.
  }
  pack.SetSearchFlag(false);
  const char* slash = StrRChrLocal(pattern, '\\');
  std::string folder = slash ? std::string(pattern, static_cast<size_t>(slash - pattern)) : std::string();
  std::string namePattern = slash ? std::string(slash + 1) : std::string(pattern);
  std::string hostFolder;
  if (folder.size() == 2) folder += '\\';  // "X:" names the drive root
  if (!HostPath(folder.c_str(), hostFolder)) return false;
  m_diskFolder = hostFolder;
  m_diskNames.clear();
  m_next = 0;
  if (namePattern.find_first_of("*?") == std::string::npos) {
    // One named entry: found by its name, without regard to case.
    std::string host;
    if (!HostPath(pattern, host)) return false;
    struct stat st;
    // A pattern ending in a backslash has an empty name and is not found, and neither is a link.
    if (namePattern.empty() || lstat(host.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) {
      m_error = FILE_ERR_NOT_FOUND;
      return false;
    }
    // The name is taken from the host path, not the pattern, so the record can show the spelling
    // used on disk.
    m_diskNames.push_back(host.substr(host.rfind('/') + 1));
  } else {
    DIR* d = opendir(hostFolder.c_str());
    if (!d) {
      m_error = HostErrnoToFileError(errno);
      return false;
    }
    // Directory entries carry host names, so the pattern is converted to that form before
    // comparing.
    std::string hostPattern = HHostPath::ToHostName(namePattern);
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      if (!MatchesFindPattern(hostPattern, n)) continue;
      struct stat st;
      // Links are not listed: walks never leave the tree they walk.
      if (lstat((hostFolder + "/" + n).c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
      m_diskNames.push_back(n);
    }
    closedir(d);
    // readdir gives no fixed order; sorting makes repeated searches agree. The order is by bytes,
    // so "B" comes before "a".
    std::sort(m_diskNames.begin(), m_diskNames.end());
  }
  m_searchOpen = true;
  m_packSearch = false;
  if (!FillFromDisk(record)) {
    FindClose();
    m_error = FILE_ERR_NOT_FOUND;
    return false;
  }
  return true;
}

// FILE_ERR_OPEN_FAILED stands both for the end of the list and for no search being open. The
// search stays open at its end until FindClose or the next FindFirst.
bool HWinFile::FindNext(HFindRecord& record) {
  if (!m_searchOpen) {
    m_error = FILE_ERR_OPEN_FAILED;
    return false;
  }
  if (m_packSearch) {
    if (m_next == 0) {
      m_error = FILE_ERR_OPEN_FAILED;
      return false;
    }
    HResourcePackFind found;
    ResourcePackInstance().FillFind(m_packResults[--m_next], found);
    record = HFindRecord{};
    CopyText(record.name, sizeof record.name, found.name);
    CopyText(record.ext, sizeof record.ext, found.ext);
    record.attribute = found.attribute;
    record.size = found.size;
    record.time = kPackTime;
    record.date = kPackDate;
    return true;
  }
  if (!FillFromDisk(record)) {
    m_error = FILE_ERR_OPEN_FAILED;  // no more entries
    return false;
  }
  return true;
}

// Can be called at any time, also with no search open. It leaves m_error alone, so callers set
// their error after it.
bool HWinFile::FindClose() {
  m_searchOpen = false;
  m_packSearch = false;
  m_packResults.clear();
  m_diskNames.clear();
  m_next = 0;
  return true;
}

// The low two bits of mode choose the access: 0 reads, 2 reads and writes, 1 and 3 write only. Bit
// 0x100 creates, 0x200 empties, 0x400 demands a new file, and 8 starts at the end. Mode 0x302 thus
// opens for reading and writing, creating the file or emptying it.
bool HWinFile::Open(const char* path, uint32_t mode) {
  if (!path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  // Must come before m_path is set, because Close clears it. A packed file is closed here too,
  // since its m_handle is 0.
  if (m_handle >= 0) Close();
  m_path = path;
  m_scrambled = false;
  m_writable = false;
  if (IsPackPath(path)) {
    HResourcePack& pack = ResourcePackInstance();
    const HResourcePackEntry* e = pack.Index().Find(path);
    if (e && e->attribute == kResPackAttrFile) {
      auto packed = std::make_unique<HResourcePackFile>(pack);
      if (!packed->Open(path)) {
        // Empty (or damaged) packed files cannot be opened.
        m_error = FILE_ERR_OPEN_FAILED;
        return false;
      }
      m_packed = std::move(packed);
      // Stands for "open" in the tests on m_handle; it is no descriptor of ours. Code that hands
      // m_handle to a system call has to check m_packed first.
      m_handle = 0;
      m_error = FILE_ERR_NONE;
      return true;
    }
    // Not in the pack: the file on disk, if there is one.
  }
  std::string host;
  if (!HostPath(path, host)) return false;
  uint32_t access = mode & 3;
  uint32_t disposition = mode & 0x300;
  bool writable = access != 0;
  bool exclusive = (mode & 0x400) != 0;
  // The path was checked to pass no link; a link put in its place since is
  // not followed either.
  int flags = O_CLOEXEC | O_NOFOLLOW | (access == 0 ? O_RDONLY : access == 2 ? O_RDWR : O_WRONLY);
  if (disposition & 0x100) flags |= O_CREAT;
  // Emptying needs write access; with read access the bit is ignored and the content stays.
  if ((disposition & 0x200) && writable) flags |= O_TRUNC;
  // The check and the creation are one step for the kernel: nothing can
  // appear in between, and a link in the name's place is not followed.
  if (exclusive) flags = (flags & ~O_TRUNC) | O_CREAT | O_EXCL;
  struct stat st;
  if (!exclusive) {
    if (stat(host.c_str(), &st) == 0) {
      // The read-only attribute holds for everybody, the super-user included.
      if (S_ISDIR(st.st_mode) || (writable && !(st.st_mode & S_IWUSR))) {
        m_error = FILE_ERR_READ_ONLY;
        return false;
      }
    } else if ((disposition & 0x100) == 0) {
      m_error = HostErrnoToFileError(errno);
      return false;
    }
  }
  int fd = open(host.c_str(), flags, 0644);
  if (fd < 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  m_handle = fd;
  m_writable = writable;
  m_scrambled = IsScrambledPath(path);
  m_error = FILE_ERR_NONE;
  // Moves the position once. The file is not opened with O_APPEND, so a later Seek decides where
  // writes land.
  if ((mode & 8) && SeekToEnd() < 0) return false;
  return true;
}

bool HWinFile::Close() {
  if (m_packed) {
    m_packed.reset();
    m_handle = -1;
    m_error = FILE_ERR_NONE;
    return true;
  }
  m_path.clear();
  if (m_handle < 0) {
    m_error = FILE_ERR_NOTHING_OPEN;
    return false;
  }
  int rc = close(m_handle);
  // Forgotten even when close reports an error: Linux has released the descriptor by then, and a
  // second close could hit a file opened meanwhile under the same number.
  m_handle = -1;
  m_error = rc == 0 ? FILE_ERR_NONE : HostErrnoToFileError(errno);
  return rc == 0;
}

bool HWinFile::Rename(const char* oldPath, const char* newPath) {
  std::string from, to;
  if (!HostPath(oldPath, from) || !HostPath(newPath, to)) return false;
  // Equal host paths succeed at once, without checking that the file exists.
  if (to == from) {
    m_error = FILE_ERR_NONE;
    return true;
  }
  // A name that turns up between a look and the move is never replaced: the
  // host refuses an existing target in the same step where it can.
  int rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  // EINVAL or ENOSYS can mean that the file system or the kernel lacks the no-replace move. Then
  // the target is looked up first; if it exists, errno becomes EEXIST while rc stays nonzero,
  // which leads to the error below.
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) errno = EEXIST;
    else rc = rename(from.c_str(), to.c_str());
  }
  if (rc != 0) {
    m_error = errno == EEXIST ? FILE_ERR_EXISTS : HostErrnoToFileError(errno);
    return false;
  }
  // The move is on disk only with its folder: after a power cut the file is
  // under one name or the other.
  const std::string folder = to.substr(0, to.rfind('/'));
  const std::string fromFolder = from.substr(0, from.rfind('/'));
  // A move between folders changes both, so both are flushed. A false from either flush comes
  // after the move has already taken place.
  if (fromFolder != folder && !FlushFolder(fromFolder)) return false;
  return FlushFolder(folder);
}

// Moves a finished file over a target that may or may not exist. Folders and links as targets are
// refused with the same code as read-only files. Without a target the moved file keeps its own
// mode.
int32_t ReplaceHostFile(const std::string& fromHost, const std::string& toHost) {
  struct stat st;
  if (lstat(toHost.c_str(), &st) == 0) {
    // A read-only target stays as it is, as it does for Open; the super-user
    // included. A target that may be replaced passes its mode on.
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) return FILE_ERR_READ_ONLY;
    // Done before the rename, so the target's name never shows the new content with the wrong
    // mode. If the rename then fails, the source file keeps the changed mode.
    if (chmod(fromHost.c_str(), st.st_mode & 07777) != 0) return HostErrnoToFileError(errno);
  }
  if (rename(fromHost.c_str(), toHost.c_str()) != 0) return HostErrnoToFileError(errno);
  return FILE_ERR_NONE;
}

int32_t FlushHostFolder(const std::string& hostFolder) {
  int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return HostErrnoToFileError(errno);
  // Some file systems cannot flush a folder; they keep their renames anyway.
  int32_t error = fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? FILE_ERR_NONE : HostErrnoToFileError(errno);
  close(fd);
  return error;
}

// Writes the bytes to a temporary file and renames it into place, so readers of the name see the
// old content or the complete new one. Unlike ReplaceHostFile it does not look at the target's
// mode, and a link in its place is itself replaced, not followed.
int32_t WriteOwnerOnlyHostFile(const std::string& host, const std::string& bytes) {
  const size_t slash = host.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : host.substr(0, slash);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  std::string temp;
  int fd = -1;
  for (int i = 0; i < 100 && fd < 0; ++i) {
    // The temporary file lies next to the target because rename works only within one file system.
    // For process 4711 the names end in ".tmp4711_0", ".tmp4711_1" and so on. Only a name already
    // taken leads to another try.
    temp = host + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(i);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return HostErrnoToFileError(errno);
  // The creation mask may only take rights away; this makes sure of it.
  int32_t error = fchmod(fd, 0600) == 0 ? FILE_ERR_NONE : HostErrnoToFileError(errno);
  for (size_t done = 0; error == FILE_ERR_NONE && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing counts as a full disk; otherwise the loop could run forever.
    if (n <= 0) error = n < 0 ? HostErrnoToFileError(errno) : FILE_ERR_NO_SPACE;
    else done += static_cast<size_t>(n);
  }
  // The content must reach the disk before the rename, or a power cut could leave the final name
  // on an incomplete file.
  if (error == FILE_ERR_NONE && fsync(fd) != 0) error = HostErrnoToFileError(errno);
  // close runs even after an earlier failure, but only the first error is kept.
  if (close(fd) != 0 && error == FILE_ERR_NONE) error = HostErrnoToFileError(errno);
  if (error == FILE_ERR_NONE && rename(temp.c_str(), host.c_str()) != 0) error = HostErrnoToFileError(errno);
  if (error != FILE_ERR_NONE) unlink(temp.c_str());
  else FlushHostFolder(folder);
  return error;
}

// fflush hands the stdio buffer to the kernel and fsync sends it on to the disk. In the other
// order the buffered bytes would be missed.
int32_t FlushHostFile(std::FILE* file) {
  if (std::fflush(file) != 0 || fsync(fileno(file)) != 0) return HostErrnoToFileError(errno);
  return FILE_ERR_NONE;
}

namespace {

// The batch of folder flushes open on this thread, if any.
thread_local std::vector<std::string>* t_folderFlushes = nullptr;

}  // namespace

// Only the outermost batch on a thread collects; a nested one finds the pointer set and does
// nothing. The pointer refers to this object's own list, so the object has to end on the thread
// that made it.
HFolderFlushBatch::HFolderFlushBatch() {
  if (t_folderFlushes) return;
  t_folderFlushes = &m_folders;
  m_owner = true;
}

HFolderFlushBatch::~HFolderFlushBatch() {
  if (!m_owner) return;
  // Cleared first so that nothing can be added to a list about to disappear. Errors of the flushes
  // below are not reported, as a destructor has no result to give.
  t_folderFlushes = nullptr;
  for (const std::string& folder : m_folders) FlushHostFolder(folder);
}

bool HWinFile::Replace(const char* fromPath, const char* toPath) {
  std::string from, to;
  if (!HostPath(fromPath, from) || !HostPath(toPath, to)) return false;
  struct stat st;
  // Asked before the move, because afterwards the name exists in either case.
  const bool fresh = lstat(to.c_str(), &st) != 0;
  m_error = ReplaceHostFile(from, to);
  if (m_error != FILE_ERR_NONE) return false;
  // The rename is on disk only with its folder: after a power cut the folder
  // names the old file or the new one.
  const std::string folder = to.substr(0, to.rfind('/'));
  // Only files new under their name wait for the batch; replacing an existing file is flushed at
  // once. A hundred new files in two folders cost two folder flushes this way, not a hundred.
  if (fresh && t_folderFlushes) {
    if (std::find(t_folderFlushes->begin(), t_folderFlushes->end(), folder) == t_folderFlushes->end())
      t_folderFlushes->push_back(folder);
    return true;
  }
  return FlushFolder(folder);
}

bool HWinFile::FlushFolder(const std::string& hostFolder) {
  m_error = FlushHostFolder(hostFolder);
  return m_error == FILE_ERR_NONE;
}

// Compares device and inode, so two names of one file count as the same. If either path cannot be
// looked up the answer is false, and m_error does not tell that apart from two different files.
bool HWinFile::IsSameFile(const char* pathA, const char* pathB) {
  std::string a, b;
  if (!HostPath(pathA, a) || !HostPath(pathB, b)) return false;
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Waits until the lock is free. flock is advisory: it holds back only those who also ask for the
// lock. Closing the file gives it up as well.
bool HWinFile::LockOpenFile(bool lock) {
  if (m_packed) return true;  // read-only memory: nobody writes it
  if (m_handle < 0) {
    m_error = FILE_ERR_NOTHING_OPEN;
    return false;
  }
  int rc;
  do {
    rc = flock(m_handle, lock ? LOCK_EX : LOCK_UN);
  } while (rc != 0 && errno == EINTR);
  m_error = rc == 0 ? FILE_ERR_NONE : HostErrnoToFileError(errno);
  return rc == 0;
}

// Replace puts a different file under the name, while a handle opened earlier still reaches the
// old one. Comparing the handle with the name after LockOpenFile has waited shows whether that
// happened. For a packed file the path is not examined.
bool HWinFile::IsOpenFileAt(const char* path) {
  if (m_packed) return true;
  std::string host;
  if (m_handle < 0 || !HostPath(path, host)) return false;
  struct stat held, named;
  return fstat(m_handle, &held) == 0 && stat(host.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

bool HWinFile::DeleteFile(const char* path) {
  std::string host;
  if (!HostPath(path, host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  // unlink asks only for rights on the folder, so the read-only mark has to be enforced here. A
  // link is removed itself, whatever it points to, and its own mode is not considered.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    m_error = FILE_ERR_READ_ONLY;
    return false;
  }
  if (unlink(host.c_str()) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

int64_t HWinFile::GetSize() {
  if (m_packed) return m_packed->GetSize();
  if (m_handle < 0) {
    m_error = FILE_ERR_NOTHING_OPEN;
    return -1;
  }
  struct stat st;
  if (fstat(m_handle, &st) != 0) {
    m_error = HostErrnoToFileError(errno);
    return -1;
  }
  return st.st_size;
}

// Keeps reading until count bytes are there or the file ends, so a shorter result means the end
// and 0 means nothing was left. After an error the result is -1, even if some bytes were already
// read.
int32_t HWinFile::Read(void* buffer, int32_t count) {
  if (m_handle < 0) {
    m_error = FILE_ERR_NOTHING_OPEN;
    return -1;
  }
  if (!buffer || count < 0) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return -1;
  }
  // Has to precede the read call below, which would otherwise read from descriptor 0.
  if (m_packed) {
    m_error = FILE_ERR_NONE;
    return m_packed->Read(buffer, count);
  }
  int32_t done = 0;
  while (done < count) {
    ssize_t n = read(m_handle, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      m_error = HostErrnoToFileError(errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<int32_t>(n);
  }
  // Covers only the bytes actually read; the rest of the caller's buffer stays untouched.
  if (m_scrambled) Scramble(static_cast<uint8_t*>(buffer), static_cast<size_t>(done), g_presetKey);
  m_error = FILE_ERR_NONE;
  return done;
}

// Returns count or -1, never a partial number, though part of the data may be in the file after an
// error.
int32_t HWinFile::Write(const void* buffer, int32_t count) {
  if (m_handle < 0) {
    m_error = FILE_ERR_NOTHING_OPEN;
    return -1;
  }
  if (!buffer || count < 0) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return -1;
  }
  if (m_packed || !m_writable) {
    m_error = m_packed ? FILE_ERR_WRITE_PROTECT : FILE_ERR_READ_ONLY;
    return -1;
  }
  const char* src = static_cast<const char*>(buffer);
  std::vector<uint8_t> scrambled;
  if (m_scrambled) {
    // Scrambled in a copy, because the caller's buffer is const and must keep its plain content.
    scrambled.assign(src, src + count);
    Scramble(scrambled.data(), scrambled.size(), g_presetKey);
    src = reinterpret_cast<const char*>(scrambled.data());
  }
  int32_t done = 0;
  while (done < count) {
    ssize_t n = write(m_handle, src + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      m_error = HostErrnoToFileError(errno);
      return -1;
    }
    done += static_cast<int32_t>(n);
  }
  m_error = FILE_ERR_NONE;
  return done;
}

// whence 1 counts from the current position, 2 from the end, and any other value from the start.
int64_t HWinFile::Seek(int64_t offset, int32_t whence) {
  if (m_packed) {
    // The packed file takes a 32-bit offset. Clamping keeps a huge offset huge: 0x100000000
    // becomes 2147483647, where a plain cast would give 0.
    int64_t clamped = std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX);
    m_error = FILE_ERR_NONE;
    return m_packed->Seek(static_cast<int32_t>(clamped), whence);
  }
  if (m_handle < 0) {
    m_error = FILE_ERR_NOTHING_OPEN;
    return -1;
  }
  int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  off_t pos = lseek(m_handle, static_cast<off_t>(offset), w);
  if (pos < 0) {
    m_error = HostErrnoToFileError(errno);
    return -1;
  }
  m_error = FILE_ERR_NONE;
  return pos;
}

int64_t HWinFile::SeekToBegin() {
  if (m_packed) {
    m_packed->Rewind();
    return 0;
  }
  return Seek(0, 0);
}

int64_t HWinFile::SeekToEnd() {
  if (m_packed) return m_packed->SeekToEnd();
  return Seek(0, 2);
}

bool HWinFile::SetLength(int64_t length) {
  if (m_handle < 0 || m_packed) {
    m_error = m_packed ? FILE_ERR_WRITE_PROTECT : FILE_ERR_NOTHING_OPEN;
    return false;
  }
  // ftruncate does not move the position. Cutting a file to 40 bytes while standing at 80 would
  // make the next write leave a gap, so the position is set to the new end.
  if (ftruncate(m_handle, static_cast<off_t>(length)) != 0 || lseek(m_handle, static_cast<off_t>(length), SEEK_SET) < 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool HWinFile::Flush() {
  if (m_handle < 0) {
    m_error = FILE_ERR_NOTHING_OPEN;
    return false;
  }
  // A packed file has nothing to write out, and its m_handle is not to be passed to fsync.
  if (!m_packed && fsync(m_handle) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool HWinFile::SetAttributes(const char* path, int32_t bits) {
  std::string host;
  if (!HostPath(path, host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  // chmod would follow the link and change its target, so a link is left alone and reported as
  // done.
  if (S_ISLNK(st.st_mode)) {
    m_error = FILE_ERR_NONE;
    return true;
  }
  // Of the attribute bits only read-only has a host counterpart.
  mode_t m = st.st_mode & 07777;
  // Setting read-only takes the write right from everybody, while clearing it gives it back to the
  // owner only: 0666 becomes 0444 and then 0644.
  if (bits & FILE_ATTR_READONLY) m &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else m |= S_IWUSR;
  if (chmod(host.c_str(), m) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool HWinFile::GetAttributes(const char* path, int32_t& bits) {
  // Zeroed first, so the caller gets 0 on any failure.
  bits = 0;
  std::string host;
  if (!HostPath(path, host)) return false;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) {
    m_error = HostErrnoToFileError(errno);
    return false;
  }
  bits = S_ISDIR(st.st_mode) ? FILE_ATTR_DIRECTORY : FILE_ATTR_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) bits |= FILE_ATTR_READONLY;
  bits &= 0x37;
  return true;
}

bool HWinFile::CheckName(const char* name) { return IsValidMediumName(name); }

// Judges a single name, not a path: the backslash and the colon are among the refused characters.
// A space or dot at either end is refused, so ".profile" fails and "a.b" passes; ".." is the one
// exception.
bool IsValidMediumName(const char* name) {
  if (!name || !*name) return false;
  if (std::strcmp(name, "..") != 0) {
    char last = StrLastChLocal(name);
    if (name[0] == ' ' || name[0] == '.' || last == ' ' || last == '.') return false;
  }
  return StrPbrkLocal(name, "=[\\]?*;,></+|:\"") == nullptr;
}

// Uses the object's single search, so a FindFirst walk in progress on the same object ends here.
// With wildcards only the first match is judged. Packed files count as existing too.
bool HWinFile::IsFileExist(const char* path) {
  HFindRecord r;
  bool found = FindFirst(path, r);
  FindClose();
  if (found && !(r.attribute & (FILE_ATTR_DIRECTORY | FILE_ATTR_VOLUME))) {
    m_error = FILE_ERR_NONE;
    return true;
  }
  m_error = FILE_ERR_NOT_FOUND;
  return false;
}

// Ends a running search on this object in the same way as IsFileExist.
bool HWinFile::IsDirectory(const char* path) {
  HFindRecord r;
  bool found = FindFirst(path, r);
  FindClose();
  if (found && (r.attribute & FILE_ATTR_DIRECTORY)) {
    m_error = FILE_ERR_NONE;
    return true;
  }
  m_error = FILE_ERR_NOT_FOUND;
  return false;
}
