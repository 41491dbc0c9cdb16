#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUDFFile.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "pal/HLog.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HDiscDevice.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfBlocks.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

std::recursive_mutex& UdfLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex();
  return *lock;
}
// The mounted volumes by drive letter; they live as long as the program.
std::map<char, std::unique_ptr<HUdfMount>>& Mounts() {
  static auto* mounts = new std::map<char, std::unique_ptr<HUdfMount>>();
  return *mounts;
}
int32_t g_volumeError = 60;

// The media the UDF writer works on.
bool UdfProfile(uint16_t p) {
  return p == 0x09 || p == 0x0A || p == 0x11 || p == 0x12 || p == 0x13 || p == 0x14 || p == 0x1A || p == 0x1B;
}

char Letter(const char* path) {
  if (!path || !path[0]) return 0;
  char c = path[0];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

HUdfMount* Lookup(char letter, int32_t& code) {
  auto it = Mounts().find(letter);
  if (it == Mounts().end()) {
    code = 24;  // not mounted
    return nullptr;
  }
  code = 0;
  return it->second.get();
}

// The part of a path from its first backslash; false without one.
bool InnerPath(const char* path, std::string& inner) {
  const char* s = path ? std::strchr(path, '\\') : nullptr;
  if (!s) return false;
  inner = s;
  if (inner.size() > 1 && inner.back() == '\\') inner.pop_back();
  return true;
}

void FillRecord(const HUdfEntry& e, HFindRecord& r) {
  r = HFindRecord{};
  std::strncpy(r.name, e.name.c_str(), 255);
  r.attribute = static_cast<uint8_t>((e.directory ? 0x10 : 0) | (e.hidden ? 0x02 : 0));
  r.size = static_cast<uint32_t>(e.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : e.size);
  const HUdfTime t = UdfGetTime(e.modified);
  if (t.year >= 1980) {
    r.date = static_cast<uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
    r.time = static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  }
  std::string base = e.name, ext;
  const size_t dot = e.name.rfind('.');
  if (!e.directory && dot != std::string::npos) {
    ext = e.name.substr(dot + 1, 3);
    base = e.name.substr(0, dot);
    if (base.size() > 8) base = e.name.substr(0, 8);
    ext.resize(3, ' ');
    std::memcpy(r.ext, ext.data(), 3);
  } else if (e.directory) {
    std::memcpy(r.ext, "   ", 3);
  }
  base = base.substr(0, 8);
  base.resize(8, ' ');
  std::memcpy(r.shortName, base.data(), 8);
}

// A change refused because the mounted write-once volume's session is
// closed goes into a new session that continues the volume: it is made in
// the disc's open session and mounted in place of the old one, and the
// change is tried once more there. Anything failing on the way leaves the
// old volume mounted and the change refused as read-only.
int32_t InNewSession(char letter, HUdfMount*& m, const std::function<int32_t(HUdfMount&)>& change) {
  int32_t code = change(*m);
  if (code != UDF_READ_ONLY || m->device->MediumKind() != 3) return code;
  const uint16_t revision = udfRevision(*m);
  if (revision != 0x0150 && revision != 0x0200 && revision != 0x0201) return code;
  int32_t address = -1;
  HDrvSymbol::Instance().GetDeviceAddress(letter, address);
  int32_t made = 0;
  std::unique_ptr<HUdfDevice> device = OpenMmcUdfDevice(static_cast<uint32_t>(address), made);
  if (made) return code;
  made = mkudffs(*device, revision, udfVolumeLabel(*m));
  device.reset();
  if (made) {
    HLogFormat(HLogLevel::Warning, "a new session for the write-once volume could not be made (%d)\n", made);
    return code;
  }
  auto mount = std::make_unique<HUdfMount>();
  mount->device = OpenMmcUdfDevice(static_cast<uint32_t>(address), made);
  if (made || initialise(*mount) || isReadOnly(*mount)) return code;
  finalise(*m);
  auto& slot = Mounts()[letter];
  slot = std::move(mount);
  m = slot.get();
  return change(*m);
}

// Removes, below a folder of a volume its last job never closed, the files
// a copy was writing when it was cut off: no finished copy owns them, and
// the disc lists only whole files. Each folder is walked once, however the
// disc's tree links them.
void RemoveCopyTemporaries(HUdfMount& m, const std::string& folder, std::set<uint64_t>& seen) {
  std::vector<HUdfEntry> entries;
  if (udfListDirectory(m, folder.empty() ? "\\" : folder, entries)) return;
  for (const HUdfEntry& e : entries) {
    const std::string path = folder + "\\" + e.name;
    if (e.directory) {
      if (seen.insert(uint64_t{e.icbPartition} << 32 | e.icbBlock).second) RemoveCopyTemporaries(m, path, seen);
    } else if (HFileUtil::IsCopyTemporary(e.name)) {
      const int32_t code = udf_removefile(m, path, false);
      HLogFormat(code ? HLogLevel::Warning : HLogLevel::Info, "a cut-off copy's %s on the disc: removed (%d)\n",
                 path.c_str(), static_cast<int>(code));
    }
  }
}

}  // namespace

int32_t UdfErrorToFileError(int32_t code) {
  static const std::map<int32_t, int32_t> table{
      {0, 60},  {2, 31},  {3, 46},  {4, 47},  {5, 83},  {6, 84},  {7, 49},  {8, 64},  {9, 65},  {11, 35},
      {14, 68}, {15, 69}, {16, 70}, {18, 71}, {20, 73}, {22, 75}, {23, 51}, {24, 76}, {25, 77}, {26, 78},
      {27, 22}, {28, 79}, {30, 80}, {43, 80}, {31, 18}, {32, 17}, {33, 25}, {34, 25}, {37, 24}, {38, 28},
      {39, 82}, {40, 21}, {42, 81}, {44, 27}};
  auto it = table.find(code);
  return it == table.end() ? 37 : it->second;
}

HUDFFile::~HUDFFile() {
  if (m_file) Close();
}

bool HUDFFile::MountVolume(char letter) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (Mounts().count(letter)) {
    g_volumeError = 60;
    return true;
  }
  int32_t address = -1;
  HDrvSymbol::Instance().GetDeviceAddress(letter, address);
  auto mount = std::make_unique<HUdfMount>();
  int32_t code = 0;
  mount->device = OpenMmcUdfDevice(static_cast<uint32_t>(address), code);
  if (!code) {
    if (!UdfProfile(mount->device->Profile())) code = UDF_BAD_PROFILE;
  }
  if (!code) code = initialise(*mount);
  g_volumeError = UdfErrorToFileError(code);
  if (code) return false;
  if (!isReadOnly(*mount) && udfLeftOpen(*mount)) {
    std::set<uint64_t> seen;
    RemoveCopyTemporaries(*mount, "", seen);
  }
  Mounts()[letter] = std::move(mount);
  return true;
}

bool HUDFFile::UnmountVolume(char letter) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  auto it = Mounts().find(letter);
  if (it != Mounts().end()) {
    const int32_t code = finalise(*it->second);
    // A restricted-overwrite DVD-RW is left with its session closed, so
    // that other drives read what was written.
    const int32_t closed = it->second->device->Profile() == 0x13 ? it->second->device->CloseSession() : UDF_OK;
    Mounts().erase(it);
    g_volumeError = UdfErrorToFileError(closed ? closed : code);
    return code == 0 && closed == 0;
  }
  // Not mounted: a disc that has sessions is still left with what it holds
  // closed. A drive without a disc has nothing to close and is not waited for.
  int32_t address = -1;
  HDrvSymbol::Instance().GetDeviceAddress(letter, address);
  const ScsiAddress a = UnpackScsiAddress(static_cast<uint32_t>(address));
  if (!scsiTestUnitReady(&a) && senseToError() == DEV_NO_MEDIUM) {
    g_volumeError = UdfErrorToFileError(DEV_NO_MEDIUM);
    return false;
  }
  DiscDevice d;
  const int32_t opened = initDevice(a.hostAdapter, a.target, &d);
  if (opened) {
    g_volumeError = UdfErrorToFileError(opened);
    return false;
  }
  if (!UdfProfile(d.profile)) {
    closeDevice(&d);
    g_volumeError = UdfErrorToFileError(UDF_BAD_PROFILE);
    return false;
  }
  // Only a session that holds data is closed: an empty one stays open for
  // the next writer.
  if (d.profile == 0x13 || (d.mediumClass == MEDIUM_WRITE_ONCE && d.lastSessionState == 1)) closeSession(&d);
  const int32_t code = closeDevice(&d);
  g_volumeError = UdfErrorToFileError(code);
  return code == 0;
}

bool HUDFFile::MakeFileSystem(char letter, const char* label, uint16_t revision) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  UnmountVolume(letter);
  int32_t address = -1;
  HDrvSymbol::Instance().GetDeviceAddress(letter, address);
  // Rewritable discs are formatted first: a DVD+RW that never was, and a
  // sequential DVD-RW, which becomes restricted overwrite.
  const ScsiAddress a = UnpackScsiAddress(static_cast<uint32_t>(address));
  uint16_t profile = 0;
  if (scsiGetConfiguration(&a, &profile)) {
    uint8_t capacities[252] = {};
    const bool unformatted = profile == 0x1A && scsiReadFormatCapacity(&a, capacities) && (capacities[8] & 3) == 1;
    if ((unformatted && !scsiFormat(&a, 0x26, 0, 0)) || (profile == 0x14 && !scsiFormat(&a, 0x13, 0, 0))) {
      g_volumeError = UdfErrorToFileError(UDF_WRITE_FAILED);
      return false;
    }
  }
  int32_t code = 0;
  std::unique_ptr<HUdfDevice> device = OpenMmcUdfDevice(static_cast<uint32_t>(address), code);
  if (!code) code = mkudffs(*device, revision, label ? label : "");
  g_volumeError = UdfErrorToFileError(code);
  return code == 0;
}

bool HUDFFile::GetVolumeLabel(char letter, std::string& label) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  int32_t code = 0;
  HUdfMount* m = Lookup(letter, code);
  if (!m) return false;
  label = udfVolumeLabel(*m);
  return true;
}

bool HUDFFile::IsMounted(char letter) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  return Mounts().count(letter) != 0;
}

int32_t HUDFFile::LastVolumeError() { return g_volumeError; }

bool HUDFFile::Mount(const char* path) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  int32_t code = 0;
  return Result(Lookup(Letter(path), code) ? 0 : code);
}
bool HUDFFile::Unmount(const char* path) { return Mount(path); }

bool HUDFFile::GetAvailableSpace(const char* path, uint32_t& kilobytes) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  int32_t code = 0;
  HUdfMount* m = Lookup(Letter(path), code);
  if (m) kilobytes = freespace(*m) * 2;
  return Result(code);
}

bool HUDFFile::GetTotalSpace(const char* path, uint32_t& kilobytes) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  int32_t code = 0;
  HUdfMount* m = Lookup(Letter(path), code);
  if (m) kilobytes = totalspace(*m) * 2;
  return Result(code);
}

#define UDF_PATH_CALL(expr)                                                       \
  std::lock_guard<std::recursive_mutex> g(UdfLock());                              \
  std::string inner;                                                              \
  if (!path) return Result(3);                                                    \
  if (!InnerPath(path, inner)) return Result(31);                                 \
  int32_t code = 0;                                                               \
  HUdfMount* m = Lookup(Letter(path), code);                                      \
  if (!m) return Result(code);                                                    \
  return Result(InNewSession(Letter(path), m, [&](HUdfMount& v) { return expr; }))

bool HUDFFile::MakeDir(const char* path) { UDF_PATH_CALL(makeDir(v, inner)); }
bool HUDFFile::RemoveDir(const char* path) { UDF_PATH_CALL(udf_removefile(v, inner, true)); }
bool HUDFFile::DeleteFile(const char* path) { UDF_PATH_CALL(udf_removefile(v, inner, false)); }
bool HUDFFile::Remove(const char* path) { UDF_PATH_CALL(udf_removefile(v, inner, true)); }

bool HUDFFile::Rename(const char* oldPath, const char* newPath) {
  const char* path = oldPath;
  if (!newPath) return Result(3);
  std::string to = newPath;
  const size_t slash = to.rfind('\\');
  if (slash != std::string::npos) to = to.substr(slash + 1);
  UDF_PATH_CALL(udfRename(v, inner, to));
}

bool HUDFFile::Replace(const char* fromPath, const char* toPath) {
  if (!fromPath || !toPath) return Result(3);
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (Test(toPath, true)) {
    m_error = FILE_ERR_EXISTS;
    return false;
  }
  if (Test(toPath, false) && !DeleteFile(toPath)) return false;
  return Rename(fromPath, toPath);
}

bool HUDFFile::IsFileExist(const char* path) { return Test(path, false); }
bool HUDFFile::IsDirectory(const char* path) { return Test(path, true); }

bool HUDFFile::Test(const char* path, bool directory) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  std::string inner;
  int32_t code = 0;
  if (!InnerPath(path, inner)) return Result(31);
  HUdfMount* m = Lookup(Letter(path), code);
  if (!m) return Result(code);
  HUdfEntry e;
  code = udfStat(*m, inner, e);
  if (!code && e.directory != directory) code = e.directory ? 33 : 34;
  return Result(code);
}

bool HUDFFile::CheckName(const char* name) {
  if (!name) return Result(3);
  const std::string n = name;
  if (n.size() > 127) return Result(32);
  if (!UdfNameUsable(n) || n.find_first_of("*?\"<>|") != std::string::npos) return Result(31);
  return Result(0);
}

bool HUDFFile::FindFirst(const char* pattern, HFindRecord& record) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (!pattern) return Result(3);
  std::string inner;
  if (!InnerPath(pattern, inner)) return Result(31);
  int32_t code = 0;
  HUdfMount* m = Lookup(Letter(pattern), code);
  if (!m) return Result(code);
  m_listing.clear();
  m_next = 0;
  std::string folder = inner;
  const bool all = inner.size() >= 3 && inner.compare(inner.size() - 3, 3, "*.*") == 0;
  if (all) {
    folder = inner.substr(0, inner.size() - 3);
    if (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    if (folder.empty()) folder = "\\";
  } else if (inner.find_first_of("*?") != std::string::npos) {
    return Result(31);
  }
  HUdfEntry self;
  if ((code = udfStat(*m, folder, self))) return Result(code);
  std::vector<HUdfEntry> entries;
  if (all) {
    if (!self.directory) return Result(31);
    if ((code = udfListDirectory(*m, folder, entries))) return Result(code);
  } else {
    entries.push_back(self);
  }
  for (const HUdfEntry& e : entries) {
    HFindRecord r;
    FillRecord(e, r);
    m_listing.push_back(r);
  }
  if (m_listing.empty()) return Result(37);
  record = m_listing[0];
  m_next = 1;
  return Result(0);
}

bool HUDFFile::FindNext(HFindRecord& record) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (m_next >= m_listing.size()) return Result(37);
  record = m_listing[m_next++];
  return Result(0);
}

bool HUDFFile::FindClose() {
  m_listing.clear();
  m_next = 0;
  return Result(0);
}

bool HUDFFile::Open(const char* path, uint32_t mode) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (m_file) Close();
  std::string inner;
  if (!path) return Result(3);
  if (!InnerPath(path, inner)) return Result(31);
  int32_t code = 0;
  HUdfMount* m = Lookup(Letter(path), code);
  if (!m) return Result(code);
  code = InNewSession(Letter(path), m, [&](HUdfMount& v) { return openfile(v, inner, mode & 0x30B, m_file); });
  if (code) return Result(code);
  m_fileDrive = Letter(path);
  m_path = path;
  m_position = 0;
  return Result(0);
}

bool HUDFFile::Close() {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (!m_file) return Result(42);
  int32_t code = 0;
  HUdfMount* m = Lookup(m_fileDrive, code);
  if (m) code = closefile(*m, m_file);
  m_file = nullptr;
  m_path.clear();
  return Result(code);
}

int64_t HUDFFile::GetSize() {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (!m_file) {
    Result(42);
    return -1;
  }
  return static_cast<int64_t>(udfFileSize(m_file));
}

int32_t HUDFFile::Read(void* buffer, int32_t count) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (!m_file) return Result(42), -1;
  if (!buffer || count < 0) return Result(3), -1;
  int32_t code = 0;
  HUdfMount* m = Lookup(m_fileDrive, code);
  if (!m) return Result(code), -1;
  uint32_t got = 0;
  code = readfile(*m, m_file, m_position, static_cast<uint8_t*>(buffer), static_cast<uint32_t>(count), got);
  m_position += got;
  Result(code);
  return code ? -1 : static_cast<int32_t>(got);
}

int32_t HUDFFile::Write(const void* buffer, int32_t count) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (!m_file) return Result(42), -1;
  if (!buffer || count < 0) return Result(3), -1;
  int32_t code = 0;
  HUdfMount* m = Lookup(m_fileDrive, code);
  if (!m) return Result(code), -1;
  code = writefile(*m, m_file, static_cast<const uint8_t*>(buffer), static_cast<uint32_t>(count));
  Result(code);
  if (code) return -1;
  m_position += static_cast<uint32_t>(count);
  return count;
}

int64_t HUDFFile::Seek(int64_t offset, int32_t whence) {
  std::lock_guard<std::recursive_mutex> g(UdfLock());
  if (!m_file) return Result(42), -1;
  const int64_t size = static_cast<int64_t>(udfFileSize(m_file));
  int64_t base = whence == 1 ? static_cast<int64_t>(m_position) : whence == 2 ? size : 0;
  const int64_t to = base + offset;
  if (to < 0) return Result(3), -1;
  m_position = static_cast<uint64_t>(to);
  Result(0);
  return to;
}

HMediumFile* CreateUdfMediumFile() { return new HUDFFile(); }
