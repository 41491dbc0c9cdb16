/*
 * Lists, measures, copies and deletes files and folder trees named by backslash paths. Copying and
 * deleting several sources runs in two phases: CollectSources first turns the sources into
 * FilePath lists, and only then does CopyFilesTo or DeleteFiles change the disc, so a bad name or
 * an overlong source path stops the job early. Entry names in those lists are relative to the
 * parent of the source, which lets the same list serve for source and target paths. Progress and
 * questions go through the two pointers set by Install, and Report keeps the running count. The
 * reason for a failure is mostly left in m_error.
 */
#include "zivudid/peripheral/file/HFileUtil.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>
#include <deque>
#include <vector>

#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HPathTool.h"

namespace {

// Weight of a folder in totals that otherwise count file bytes, so that making an empty folder
// still moves the progress on.
constexpr uint64_t kFolderEntrySize = 20;
// Bounds the recursion of CollectInto. The start folder has depth 0, so depth 128 is still walked
// and depth 129 fails the whole walk.
constexpr int32_t kMaxWalkDepth = 128;

bool IsDots(const char* n) { return std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0; }

// Removes one backslash at most, and only if it is a character of its own: where 0x5C is a trail
// byte, StrLastChLocal yields the lead byte and the text stays whole. "C:\" becomes "C:".
std::string StripTrailingBackslash(std::string p) {
  if (!p.empty() && StrLastChLocal(p.c_str()) == '\\') p.pop_back();
  return p;
}

// Avoids a doubled separator after a root such as "C:\". An empty folder still gets the backslash
// in front of the name.
std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && StrLastChLocal(folder.c_str()) == '\\') return folder + name;
  return folder + "\\" + name;
}

// A path that ends in a backslash would give an empty name, so callers strip that backslash first.
std::string NameOf(const std::string& path) {
  const char* slash = StrRChrLocal(path.c_str(), '\\');
  return slash ? std::string(slash + 1) : path;
}

// "C:\a\b" gives "C:\a", without the separator; a path with no backslash gives an empty string.
std::string ParentOf(const std::string& path) {
  const char* slash = StrRChrLocal(path.c_str(), '\\');
  return slash ? path.substr(0, static_cast<size_t>(slash - path.c_str())) : std::string();
}

std::string BaseNameOf(const std::string& name) {
  char buf[kMaxFilePath + 1];
  // The cut keeps the text handed to StripSuffix within buf, which has one more byte for the
  // terminator.
  std::string n = name.substr(0, kMaxFilePath);
  HPathTool::StripSuffix(n.c_str(), buf);
  return buf;
}

// Entries of one folder ("." and ".." left out); false with the search's
// error when the folder cannot be searched (an empty folder is fine).
bool ListEntries(const std::string& folder, std::vector<HFindRecord>& out, int32_t& error) {
  out.clear();
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst(Join(folder, "*.*").c_str(), r)) {
    error = find.GetError();
    // An empty folder returns true, yet error then holds FILE_ERR_NOT_FOUND. Callers must
    // therefore look at error only after false.
    return error == FILE_ERR_NOT_FOUND;
  }
  do {
    if (!IsDots(r.name)) out.push_back(r);
  } while (find.FindNext(r));
  // The entries are copied out and the search is closed before the caller acts on them, so a
  // recursive walk does not hold one open search per level.
  find.Close();
  return true;
}

}  // namespace

// A null path gives 0. GetDiscDataSize derives the nesting level of a folder from this count, so
// trail bytes must not be counted.
int32_t CountBackslashes(const char* path) {
  int32_t n = 0;
  for (const char* p = path; p && *p;) {
    int s = CharSize(p);
    if (s == 1 && *p == '\\') ++n;
    p += s;
  }
  return n;
}

HFileUtil::HFileUtil()
    : m_defaultProgress(std::make_unique<HFileUtilProgressNotify>()),
      m_defaultInquiry(std::make_unique<HFileUtilInquire>(false, false)) {
  // The defaults are owned by this object, while m_progress and m_inquiry only borrow. They start
  // out non-null, and Install keeps them so, which is why they are called without a check.
  m_progress = m_defaultProgress.get();
  m_inquiry = m_defaultInquiry.get();
}

HFileUtil::~HFileUtil() = default;

// The caller keeps ownership of both objects. They stay installed after the operation until the
// next Install, so they must live as long as this object may still use them. A null argument
// brings back the default.
void HFileUtil::Install(HFileUtilProgressNotify* progress, HFileUtilInquire* inquiry) {
  m_progress = progress ? progress : m_defaultProgress.get();
  m_inquiry = inquiry ? inquiry : m_defaultInquiry.get();
}

bool HFileUtil::Report(uint64_t amount) {
  // The amount is added before the call, so the notifier sees the finished step included. An
  // answer of 1 cancels, and the caller must then stop and pass the false on.
  m_done += amount;
  if (m_progress->OnProgress(m_total, m_done) == 1) {
    m_error = FILE_ERR_CANCELLED;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- walks

bool HFileUtil::CollectInto(const std::string& folder, const std::string& prefix, std::vector<FilePath>& list,
                            uint64_t& total, int32_t depth) {
  // Here folder is the place to search and prefix is the name used in the list. For C:\data the
  // prefix is "data", and a file in it is listed as "data\a.txt".
  if (depth > kMaxWalkDepth) {
    m_error = FILE_ERR_PATH_TOO_LONG;
    return false;
  }
  std::vector<HFindRecord> entries;
  int32_t err = FILE_ERR_NONE;
  if (!ListEntries(folder, entries, err)) {
    m_error = err;
    return false;
  }
  HFsObj fs;
  for (const HFindRecord& r : entries) {
    // One unacceptable name fails the whole walk, so copying or deleting does not begin on a tree
    // it could only handle in part.
    if (!fs.CheckName(folder.c_str(), BaseNameOf(r.name).c_str())) {
      m_error = FILE_ERR_BAD_NAME;
      return false;
    }
    std::string path = Join(folder, r.name);
    // The limit applies to the full path on the disc, not to the shorter relative name that goes
    // into the list.
    if (path.size() > static_cast<size_t>(kMaxFilePath)) {
      m_error = FILE_ERR_PATH_TOO_LONG;
      return false;
    }
    std::string rel = prefix + "\\" + r.name;
    if (r.attribute & FILE_ATTR_DIRECTORY) {
      // A folder is listed before its contents. CopyFilesTo relies on this to make a folder before
      // filling it, and DeleteFiles reads the list backwards to empty a folder before removing it.
      list.push_back(FilePath{kFolderEntrySize, rel, true});
      total += kFolderEntrySize;
      if (!CollectInto(path, rel, list, total, depth + 1)) return false;
    } else if (!(r.attribute & FILE_ATTR_VOLUME)) {
      list.push_back(FilePath{r.size, rel, false});
      total += r.size;
    }
  }
  return true;
}

// The first entry is the folder itself, so even an empty folder gives a list of one entry and a
// total of kFolderEntrySize. After a failure both results are empty again.
bool HFileUtil::CollectTree(const char* folder, std::vector<FilePath>& list, uint64_t& total) {
  list.clear();
  total = 0;
  if (!folder || std::strlen(folder) > static_cast<size_t>(kMaxFilePath)) {
    m_error = folder ? FILE_ERR_PATH_TOO_LONG : FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  // Without this step NameOf would return an empty name for "C:\data\", and all relative names
  // would start with a backslash.
  std::string f = StripTrailingBackslash(folder);
  std::string name = NameOf(f);
  list.push_back(FilePath{kFolderEntrySize, name, true});
  total = kFolderEntrySize;
  if (!CollectInto(f, name, list, total, 0)) {
    list.clear();
    total = 0;
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool HFileUtil::CollectSources(const std::vector<std::string>& paths, std::vector<std::vector<FilePath>>& lists,
                               uint64_t& total) {
  // The result runs parallel to paths: lists[i] belongs to paths[i] and holds at least one entry,
  // the source itself. CopyFilesTo depends on this when it reads list[0]. After a failure lists
  // may hold the sources done so far.
  lists.clear();
  total = 0;
  for (const std::string& raw : paths) {
    if (raw.empty()) {
      m_error = FILE_ERR_BAD_NAME;
      return false;
    }
    if (raw.size() > static_cast<size_t>(kMaxFilePath)) {
      m_error = FILE_ERR_PATH_TOO_LONG;
      return false;
    }
    std::string p = StripTrailingBackslash(raw);
    std::string name = NameOf(p);
    HFileFind find;
    HFindRecord r;
    // Refuses sources without a parent. "C:\" is stripped to "C:", which has no backslash and so
    // equals its own name; a lone "\" leaves an empty name.
    if (name.empty() || name == p) {
      m_error = FILE_ERR_BAD_NAME;
      return false;
    }
    if (!find.FindFirst(p.c_str(), r)) {
      m_error = find.GetError();
      return false;
    }
    // The search served only to learn the attributes and size of the source; it is closed before
    // CollectTree starts searches of its own.
    find.Close();
    std::vector<FilePath> list;
    uint64_t sub = 0;
    if (r.attribute & FILE_ATTR_DIRECTORY) {
      if (!CollectTree(p.c_str(), list, sub)) return false;
    } else if (r.attribute & FILE_ATTR_VOLUME) {
      m_error = FILE_ERR_BAD_NAME;
      return false;
    } else {
      // A plain file becomes a list of one entry, so later steps treat files and folders alike.
      list.push_back(FilePath{r.size, name, false});
      sub = r.size;
    }
    total += sub;
    lists.push_back(std::move(list));
  }
  m_error = FILE_ERR_NONE;
  return true;
}

// Walks breadth first with a queue instead of recursion and returns full paths of files, without
// folders. After a failure the list keeps the files found up to then.
bool HFileUtil::ListFiles(const char* folder, std::vector<std::string>& list) {
  list.clear();
  if (!folder) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::string start = StripTrailingBackslash(folder);
  // The queue holds names relative to this parent. For C:\data the parent is "C:", the first entry
  // is "data", and the two joined give C:\data again.
  std::string parent = ParentOf(start);
  std::deque<std::string> queue{NameOf(start)};
  HFsObj fs;
  while (!queue.empty()) {
    std::string rel = queue.front();
    queue.pop_front();
    std::string abs = parent + "\\" + rel;
    std::vector<HFindRecord> entries;
    int32_t err = FILE_ERR_NONE;
    if (!ListEntries(abs, entries, err)) {
      m_error = err;
      return false;
    }
    for (const HFindRecord& r : entries) {
      if (!fs.CheckName(abs.c_str(), BaseNameOf(r.name).c_str())) {
        m_error = FILE_ERR_BAD_NAME;
        return false;
      }
      std::string full = abs + "\\" + r.name;
      if (full.size() > static_cast<size_t>(kMaxFilePath)) {
        m_error = FILE_ERR_PATH_TOO_LONG;
        return false;
      }
      // Subfolders go to the back of the queue, so the files of a folder are listed before those
      // of its subfolders.
      if (r.attribute & FILE_ATTR_DIRECTORY) queue.push_back(rel + "\\" + r.name);
      else if (!(r.attribute & FILE_ATTR_VOLUME)) list.push_back(full);
    }
  }
  m_error = FILE_ERR_NONE;
  return true;
}

// Splits a filter such as "jpg|png" into upper-case rows JPG and PNG. The filter itself is changed
// to upper case, so it must be writable, and table needs room for nine rows.
bool HFileUtil::ParseExtensionFilter(char* filter, int32_t& count, char table[][8]) {
  count = 0;
  if (!filter) return false;
  char* part = filter;
  // Parts after the ninth are ignored without an error, which keeps count within the table.
  for (int32_t index = 0; part && index < 9; ++index) {
    char* bar = std::strchr(part, '|');
    size_t len = bar ? static_cast<size_t>(bar - part) : std::strlen(part);
    bool ok = len > 0;
    for (size_t i = 0; i < len; ++i) {
      if (!std::isalnum(static_cast<unsigned char>(part[i]))) ok = false;
    }
    // An empty part or one with other characters than letters and digits ends the parsing. It is
    // an error only in first place: "txt|a*|doc" succeeds with TXT alone, and "*|txt" fails.
    if (!ok) return index != 0;
    for (size_t i = 0; i < len; ++i) part[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[i])));
    // Rows are padded with zeros, but a part of eight or more characters fills the row and leaves
    // no terminator. Readers must bound their reads to 8.
    std::memset(table[count], 0, 8);
    std::memcpy(table[count], part, std::min<size_t>(len, 8));
    ++count;
    part = bar ? bar + 1 : nullptr;
  }
  return true;
}

// Looks at one folder without its subfolders. The hits are appended: unlike ListFiles, this method
// does not clear the list first. A null filter accepts all extensions.
bool HFileUtil::ListFilesByExtension(const char* folder, std::vector<std::string>& list, const char* filter) {
  if (!folder) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  if (std::strlen(folder) >= 256) {
    m_error = FILE_ERR_PATH_TOO_LONG;
    return false;
  }
  char table[9][8];
  int32_t count = 0;
  if (filter) {
    // The parser writes into its argument, so it gets a copy and the caller's filter stays as it
    // was.
    std::string copy(filter);
    if (!ParseExtensionFilter(copy.data(), count, table)) {
      m_error = FILE_ERR_GENERAL;
      return false;
    }
  }
  std::string f = StripTrailingBackslash(folder);
  std::vector<HFindRecord> entries;
  int32_t err = FILE_ERR_NONE;
  if (!ListEntries(f, entries, err)) {
    m_error = err;
    return false;
  }
  HFsObj fs;
  for (const HFindRecord& r : entries) {
    if (r.attribute & (FILE_ATTR_DIRECTORY | FILE_ATTR_VOLUME)) continue;
    // A file with an unacceptable name is left out here, whereas ListFiles fails on it.
    if (!fs.CheckName(f.c_str(), BaseNameOf(r.name).c_str())) continue;
    if (filter) {
      bool match = false;
      // The length test matters for full rows: DOCUMENT agrees with "documents" in the first 8
      // characters, but 8 and 9 differ, so it is no match. strnlen is needed because such a row
      // has no terminator.
      for (int32_t i = 0; i < count && !match; ++i) match = strncasecmp(table[i], r.ext, 8) == 0 && std::strlen(r.ext) == strnlen(table[i], 8);
      if (!match) continue;
    }
    list.push_back(f + "\\" + r.name);
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool HFileUtil::ListFilesInFolder(const char* folder, std::vector<std::string>& list) {
  if (!folder) return false;
  return ListFilesByExtension(folder, list, nullptr);
}

// Appends bare names, not paths, and leaves m_error alone, so a caller learns only that it failed.
bool HFileUtil::ListSubFolders(const char* folder, std::vector<std::string>& list) {
  HFsObj fs;
  if (!folder || !fs.IsDirectory(StripTrailingBackslash(folder).c_str())) return false;
  std::vector<HFindRecord> entries;
  int32_t err = FILE_ERR_NONE;
  if (!ListEntries(StripTrailingBackslash(folder), entries, err)) return false;
  for (const HFindRecord& r : entries)
    if (r.attribute & FILE_ATTR_DIRECTORY) list.emplace_back(r.name);
  return true;
}

// A null path, a path that is no folder and a folder that cannot be listed also count as empty.
// True is therefore no proof that the folder exists. A volume label does not make a folder
// non-empty.
bool HFileUtil::IsFolderEmpty(const char* folder) {
  HFsObj fs;
  if (!folder || !fs.IsDirectory(StripTrailingBackslash(folder).c_str())) return true;
  std::vector<HFindRecord> entries;
  int32_t err = FILE_ERR_NONE;
  if (!ListEntries(StripTrailingBackslash(folder), entries, err)) return true;
  for (const HFindRecord& r : entries)
    if (!(r.attribute & FILE_ATTR_VOLUME) || (r.attribute & FILE_ATTR_DIRECTORY)) return false;
  return true;
}

bool HFileUtil::MakeDirs(const char* path) {
  if (!path || std::strlen(path) < 3) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::string p(path);
  HFsObj fs;
  // Makes one level unless something of that name is found already. Prefixes of up to three
  // characters, such as "C:\", are taken as present.
  auto ensure = [&](const std::string& prefix) {
    if (prefix.size() <= 3) return true;
    HFileFind find;
    HFindRecord r;
    if (find.FindFirst(prefix.c_str(), r)) {
      find.Close();
      return true;
    }
    if (!fs.MakeDir(prefix.c_str())) {
      m_error = fs.GetError();
      return false;
    }
    return true;
  };
  // Starts behind the root and makes a folder at each separator, parents first. For "C:\a\b" the
  // backslash at index 4 makes "C:\a", and the last level is left to the call after the loop.
  for (size_t i = 3; i < p.size();) {
    int s = CharSize(p.c_str() + i);
    if (s == 1 && p[i] == '\\' && !ensure(p.substr(0, i))) return false;
    i += static_cast<size_t>(s > 0 ? s : 1);
  }
  // With a closing backslash the loop has already made the last level, so the full path is tried
  // only without one.
  if (StrLastChLocal(path) != '\\' && !ensure(p)) return false;
  m_error = FILE_ERR_NONE;
  return true;
}

// Adds up file sizes alone, without the folder weight that CollectTree counts. The depth is the
// number of levels below the start: 0 without subfolders, 1 with one level of them. After a
// failure both hold partial values.
bool HFileUtil::GetTotalSize(const char* folder, double& bytes, int32_t& depth) {
  bytes = 0;
  depth = 0;
  if (!folder) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::deque<std::pair<std::string, int32_t>> queue{{StripTrailingBackslash(folder), 0}};
  while (!queue.empty()) {
    // The front entry is copied by value, since pop_front destroys the original.
    auto [f, level] = queue.front();
    queue.pop_front();
    std::vector<HFindRecord> entries;
    int32_t err = FILE_ERR_NONE;
    if (!ListEntries(f, entries, err)) {
      m_error = err;
      return false;
    }
    for (const HFindRecord& r : entries) {
      if (r.name[0] == '\0') {
        m_error = FILE_ERR_BAD_NAME;
        return false;
      }
      std::string p = f + "\\" + r.name;
      if (p.size() > static_cast<size_t>(kMaxFilePath)) {
        m_error = FILE_ERR_PATH_TOO_LONG;
        return false;
      }
      if (r.attribute & FILE_ATTR_DIRECTORY) {
        depth = std::max(depth, level + 1);
        queue.emplace_back(p, level + 1);
      } else {
        bytes += r.size;
      }
    }
  }
  m_error = FILE_ERR_NONE;
  return true;
}

double HFileUtil::GetTotalSizeOf(const char* path) {
  double bytes = 0;
  int32_t depth = 0;
  // Failure is told by -1, so that an empty folder can still return 0.
  if (!path || !GetTotalSize(path, bytes, depth)) return -1;
  return bytes;
}

bool HFileUtil::GetPathSize(const char* path, int32_t& fileCount, uint64_t& bytes) {
  fileCount = 0;
  bytes = 0;
  if (!path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::string p = StripTrailingBackslash(path);
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst(p.c_str(), r)) {
    m_error = find.GetError();
    return false;
  }
  find.Close();
  if (r.attribute & FILE_ATTR_VOLUME) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  if (!(r.attribute & FILE_ATTR_DIRECTORY)) {
    fileCount = 1;
    bytes = r.size;
    m_error = FILE_ERR_NONE;
    return true;
  }
  std::vector<FilePath> list;
  // The size of a folder is the total of the walk and includes kFolderEntrySize for the folder and
  // each subfolder: a folder with a single file of 100 bytes gives 120. A plain file gives just
  // its own size.
  if (!CollectTree(p.c_str(), list, bytes)) return false;
  for (const FilePath& e : list)
    if (!e.folder) ++fileCount;
  return true;
}

// Rounds down, so 1023 bytes give 0 and 2047 give 1. On failure kib keeps its old value and
// m_error is not set; GetDiscDataSize sets the code itself.
bool HFileUtil::GetFileSizeKiB(const char* path, int32_t& kib) {
  HFileFind find;
  HFindRecord r;
  if (!path || !find.FindFirst(path, r)) return false;
  find.Close();
  kib = static_cast<int32_t>(r.size / 1024);
  return true;
}

bool HFileUtil::GetDiscDataSize(const char* path, int32_t& kib, int32_t& folderCounter, bool isFile,
                                int32_t baseDepth) {
  constexpr int32_t kMaxDiscFolders = 256;
  constexpr int32_t kMaxDiscLevels = 6;
  char recorders[27];
  int32_t count = 0;
  HDrvSymbol::Instance().GetDrivesOfKind(recorders, count, DRIVE_RECORDER);
  if (count < 2) {
    m_error = FILE_ERR_NO_RECORDERS;
    return false;
  }
  if (!path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  HFsObj fs;
  if (isFile) {
    if (!fs.IsFileExist(path)) {
      m_error = fs.GetError();
      return false;
    }
    // GetFileSizeKiB does not look at the name, so the check has to come before it.
    if (!fs.CheckName(path, BaseNameOf(NameOf(path)).c_str())) {
      m_error = FILE_ERR_BAD_NAME;
      return false;
    }
    if (!GetFileSizeKiB(path, kib)) {
      m_error = FILE_ERR_NOT_FOUND;
      return false;
    }
    m_error = FILE_ERR_NONE;
    return true;
  }
  kib = 0;
  // The counter is passed by reference through the whole recursion and includes the start folder.
  // From a start value of 0, the 257th folder fails.
  if (++folderCounter > kMaxDiscFolders) {
    m_error = FILE_ERR_TOO_MANY_FOLDERS;
    return false;
  }
  std::string folder = StripTrailingBackslash(path);
  std::vector<HFindRecord> entries;
  int32_t err = FILE_ERR_NONE;
  if (!ListEntries(folder, entries, err)) {
    m_error = err;
    return false;
  }
  // Sizes add up in 64 bits and are kept within the 32-bit result.
  int64_t total = 0;
  // Subfolders are set aside and entered only after all entries here have passed the checks on
  // name and length.
  std::vector<std::string> subFolders;
  for (const HFindRecord& r : entries) {
    if (!fs.CheckName(folder.c_str(), BaseNameOf(r.name).c_str())) {
      m_error = FILE_ERR_BAD_NAME;
      return false;
    }
    std::string sub = folder + "\\" + r.name;
    if (sub.size() > static_cast<size_t>(kMaxFilePath)) {
      m_error = FILE_ERR_PATH_TOO_LONG;
      return false;
    }
    if (r.attribute & FILE_ATTR_DIRECTORY)
      subFolders.push_back(sub);
    else if (!(r.attribute & FILE_ATTR_VOLUME))
      total += r.size / 1024;
  }
  for (const std::string& sub : subFolders) {
    // With a baseDepth of 1, a subfolder path with five backslashes gives 5 - 1 + 2 = 6 and is
    // accepted; one with six gives 7 and fails.
    if (CountBackslashes(sub.c_str()) - baseDepth + 2 > kMaxDiscLevels) {
      m_error = FILE_ERR_TOO_DEEP;
      return false;
    }
    int32_t part = 0;
    // The deeper call has already set m_error, so the failure is passed up unchanged.
    if (!GetDiscDataSize(sub.c_str(), part, folderCounter, false, baseDepth)) return false;
    if (part > 0) total += part;
  }
  kib = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  m_error = FILE_ERR_NONE;
  return true;
}

// ---------------------------------------------------------------- copy

namespace {
constexpr char kCopySuffix[] = ".~cp";
constexpr char kLongCopyName[] = "~copy.tmp";
}  // namespace

std::string HFileUtil::CopyTemporaryFor(const char* target) {
  std::string temp = std::string(target) + kCopySuffix;
  // A target close to kMaxFilePath has no room for the suffix. The fixed name is used then, still
  // in the folder of the target, so that the finished copy only has to take the target's place
  // there.
  if (temp.size() > static_cast<size_t>(kMaxFilePath)) temp = ParentOf(target) + "\\" + kLongCopyName;
  return temp;
}

bool HFileUtil::IsCopyTemporary(const std::string& name) {
  // The terminator is not part of the suffix, hence the -1. A name that consists of the suffix
  // alone is not taken for a temporary.
  const size_t n = sizeof kCopySuffix - 1;
  return name == kLongCopyName || (name.size() > n && name.compare(name.size() - n, n, kCopySuffix) == 0);
}

bool HFileUtil::CopyOneFile(const char* target, const char* source) {
  HFsObj fs;
  if (!target || !source) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  char name[kMaxFilePath + 1];
  HPathTool::GetBaseName(target, name);
  if (!fs.CheckName(source, name)) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  HFile in;
  // The source is opened before the temporary is made, so a source that cannot be read leaves
  // nothing behind beside the target.
  if (!in.Open(source, HFile::MODE_READ)) {
    m_error = in.GetError();
    return false;
  }
  if (std::strcmp(target, source) == 0) {
    m_error = FILE_ERR_COPY_ONTO_ITSELF;
    return false;
  }
  {
    // Two different texts may name the same file, so the medium is asked as well. Without a medium
    // object only the comparison of the texts counts.
    std::unique_ptr<HMediumFile> m(HDrvSymbol::Instance().CreateMediumFile(target[0]));
    if (m && m->IsSameFile(target, source)) {
      m_error = FILE_ERR_COPY_ONTO_ITSELF;
      return false;
    }
  }
  // The copy goes beside the target and replaces it only once it is whole, so
  // a failed copy never costs the file that was there.
  const std::string temp = CopyTemporaryFor(target);
  HFile out;
  if (!out.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) {
    m_error = out.GetError();
    return false;
  }
  // Both files are closed before the temporary is deleted. A code of FILE_ERR_NONE is turned into
  // FILE_ERR_GENERAL, so that false does not come with an error of "none".
  auto fail = [&](int32_t code) {
    out.Close();
    in.Close();
    fs.DeleteFile(temp.c_str());
    m_error = code == FILE_ERR_NONE ? FILE_ERR_GENERAL : code;
    return false;
  };
  int64_t size = in.GetSize();
  uint32_t freeKiB = 0;
  if (size < 0) return fail(in.GetError());
  // An existing target still takes up its space at this point, because the old file and the
  // temporary exist side by side until the replacement.
  if (!fs.GetDiskFreeSpace(target, freeKiB)) return fail(fs.GetError());
  if (static_cast<uint64_t>(freeKiB) < static_cast<uint64_t>(size) / 1024) return fail(FILE_ERR_NO_SPACE);
  std::vector<uint8_t> block(kCopyBlock);
  uint64_t whole = static_cast<uint64_t>(size) / kCopyBlock;
  int32_t rest = static_cast<int32_t>(static_cast<uint64_t>(size) % kCopyBlock);
  // Runs one turn more than there are whole blocks, and the last turn copies the rest. Two blocks
  // and 10 bytes take three turns. With a rest of 0 that turn only reports, so even an empty file
  // gives one progress call and can be cancelled.
  for (uint64_t i = 0; i <= whole; ++i) {
    int32_t n = i < whole ? static_cast<int32_t>(kCopyBlock) : rest;
    if (n > 0) {
      if (in.Read(block.data(), n) != n) return fail(in.GetError());
      if (out.Write(block.data(), n) != n) return fail(out.GetError());
    }
    if (!Report(static_cast<uint64_t>(n))) return fail(FILE_ERR_CANCELLED);
  }
  in.Close();
  // Closing can fail too, and then the copy may not be whole; the target is left alone in that
  // case.
  if (!out.Close()) return fail(out.GetError());
  int32_t attributes = 0;
  fs.GetAttributes(source, attributes);
  if (!fs.ReplaceFile(temp.c_str(), target)) {
    // The code is saved first because the deletion that follows could overwrite the error kept in
    // fs.
    int32_t code = fs.GetError();
    fs.DeleteFile(temp.c_str());
    m_error = code;
    return false;
  }
  // The attributes are set only now, on the final name, so a read-only source does not hinder
  // writing or replacing the copy.
  fs.SetAttributes(target, attributes & ~FILE_ATTR_DIRECTORY);
  m_error = FILE_ERR_NONE;
  return true;
}

bool HFileUtil::CopyFile(const char* target, const char* source, HFileUtilProgressNotify* progress,
                         HFileUtilInquire* inquiry) {
  if (!target || !source) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  Install(progress, inquiry);
  HFsObj fs;
  if (!fs.IsFileExist(source)) {
    m_error = fs.GetError();
    return false;
  }
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst(source, r)) {
    m_error = find.GetError();
    return false;
  }
  find.Close();
  if (fs.IsDirectory(target)) {
    m_error = FILE_ERR_EXISTS;
    return false;
  }
  if (fs.IsFileExist(target)) {
    int32_t answer = m_inquiry->AskReplace(target);
    // Answers 0 and 2 mean yes; with a single file there are no later ones for 2 to apply to.
    // Anything else ends as a cancellation.
    if (answer != 0 && answer != 2) {
      m_error = FILE_ERR_CANCELLED;
      return false;
    }
  }
  m_total = r.size;
  m_done = 0;
  return CopyOneFile(target, source);
}

bool HFileUtil::CopyFolderTo(const char* destination, const char* source, HFileUtilProgressNotify* progress,
                             HFileUtilInquire* inquiry) {
  HFsObj fs;
  if (!destination || !source || !fs.IsDirectory(destination) || !fs.IsDirectory(source)) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  // The source folder is made inside destination under its own name, not merged into destination
  // itself.
  return CopyFilesTo(destination, {source}, progress, inquiry);
}

bool HFileUtil::CopyFilesTo(const char* destination, const std::vector<std::string>& sources,
                            HFileUtilProgressNotify* progress, HFileUtilInquire* inquiry) {
  if (!destination || sources.empty()) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  Install(progress, inquiry);
  std::vector<std::vector<FilePath>> lists;
  uint64_t total = 0;
  if (!CollectSources(sources, lists, total)) return false;
  m_total = total;
  m_done = 0;
  std::string dest = destination;
  bool destSlash = StrLastChLocal(dest.c_str()) == '\\';
  int32_t remembered = -1;
  HFsObj fs;
  for (size_t s = 0; s < sources.size(); ++s) {
    std::string src = StripTrailingBackslash(sources[s]);
    const char* slash = StrRChrLocal(src.c_str(), '\\');
    if (!slash || slash[1] == '\0') {
      m_error = FILE_ERR_BAD_NAME;
      return false;
    }
    std::string parent = src.substr(0, static_cast<size_t>(slash - src.c_str()));
    // Brings the parent into the same form as dest. For C:\a\x.txt copied to "C:\a\", the parent
    // "C:\a" gains a backslash and the two compare equal.
    std::string parentCmp = destSlash ? parent + "\\" : parent;
    if (src == dest || parentCmp == dest) {
      m_error = FILE_ERR_COPY_ONTO_ITSELF;
      return false;
    }
    const std::vector<FilePath>& list = lists[s];
    std::string firstTarget = Join(dest, list[0].name);
    bool exists = list[0].folder ? fs.IsDirectory(firstTarget.c_str()) : fs.IsFileExist(firstTarget.c_str());
    if (exists) {
      // Answers 0 and 2 replace, 1 and 3 skip, 4 cancels; 2 and 3 are remembered for the remaining
      // sources. The question concerns only the top entry of a source: files inside an existing
      // folder are replaced without another one.
      int32_t answer = (remembered == 2 || remembered == 3) ? remembered : m_inquiry->AskReplace(firstTarget.c_str());
      if (answer == 2 || answer == 3) remembered = answer;
      if (answer == 4) {
        m_error = FILE_ERR_CANCELLED;
        return false;
      }
      if (answer == 1 || answer == 3) {
        // A single file that is refused ends the call as a success, with no progress reported.
        if (sources.size() == 1 && !list[0].folder) {
          m_error = FILE_ERR_NONE;
          return true;
        }
        uint64_t skipped = 0;
        // The skipped sizes are reported as done, as they are part of m_total; otherwise the
        // progress would not reach its end.
        for (const FilePath& e : list) skipped += e.size;
        if (!Report(skipped)) return false;
        continue;
      }
    }
    for (const FilePath& e : list) {
      std::string target = Join(dest, e.name);
      std::string from = parent + "\\" + e.name;
      if (e.folder) {
        // A folder that exists already is no error, since its contents are merged with the copied
        // ones.
        if (!fs.MakeDir(target.c_str()) && fs.GetError() != FILE_ERR_EXISTS) {
          m_error = fs.GetError();
          return false;
        }
        if (!Report(e.size)) return false;
      } else if (!CopyOneFile(target.c_str(), from.c_str())) {
        return false;
      }
    }
  }
  m_error = FILE_ERR_NONE;
  return true;
}

// ---------------------------------------------------------------- delete

bool HFileUtil::DeleteFiles(const std::vector<std::string>& paths, HFileUtilProgressNotify* progress,
                            HFileUtilInquire* inquiry) {
  if (paths.empty()) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  // Keeps drive roots out: "C:\" has three characters. All paths are checked before the first
  // deletion, so one bad path stops the whole call.
  for (const std::string& p : paths)
    if (p.size() < 4 || p.find('\\') == std::string::npos) {
      m_error = FILE_ERR_BAD_ARGUMENT;
      return false;
    }
  Install(progress, inquiry);
  int32_t remembered = -1;
  std::vector<std::vector<FilePath>> lists;
  uint64_t total = 0;
  if (!CollectSources(paths, lists, total)) return false;
  m_total = 0;
  m_done = 0;
  // Deletion counts entries, not bytes, so the byte total of CollectSources is dropped and Report
  // gets 1 per entry.
  for (const auto& l : lists) m_total += l.size();
  HFsObj fs;
  for (size_t s = 0; s < paths.size(); ++s) {
    std::string parent = ParentOf(StripTrailingBackslash(paths[s]));
    const std::vector<FilePath>& list = lists[s];
    // The special attributes of the folders are cleared in a pass of their own, before anything
    // inside them is deleted. This is done without a question; only files are asked about.
    for (const FilePath& e : list) {
      if (!e.folder) continue;
      std::string p = parent + "\\" + e.name;
      int32_t bits = 0;
      if (fs.GetAttributes(p.c_str(), bits)) {
        HFsObj::ClearSpecialAttributes(bits);
        fs.SetAttributes(p.c_str(), bits);
      }
    }
    // Reading backwards turns the order around: "data", "data\a", "data\a\f.txt" is deleted from
    // the file up, so a folder comes after its contents.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      std::string p = parent + "\\" + it->name;
      if (it->folder) {
        if (!fs.RemoveDir(p.c_str())) {
          m_error = fs.GetError();
          return false;
        }
      } else {
        int32_t bits = 0;
        bool special = fs.GetAttributes(p.c_str(), bits) && (bits & (FILE_ATTR_READONLY | FILE_ATTR_HIDDEN | FILE_ATTR_SYSTEM));
        bool remove = true;
        if (special) {
          // The answers are those of CopyFilesTo, and 2 or 3 holds for all later protected files
          // of this call, across sources. A cancellation does not bring back what is already
          // deleted.
          int32_t answer = (remembered == 2 || remembered == 3) ? remembered : m_inquiry->AskProtected(p.c_str());
          if (answer == 2 || answer == 3) remembered = answer;
          if (answer == 4) {
            m_error = FILE_ERR_CANCELLED;
            return false;
          }
          remove = answer == 0 || answer == 2;
          if (remove) {
            HFsObj::ClearSpecialAttributes(bits);
            fs.SetAttributes(p.c_str(), bits);
          }
        }
        if (remove && !fs.DeleteFile(p.c_str())) {
          m_error = fs.GetError();
          return false;
        }
      }
      // A file that was kept counts as done too, so the progress stays in step with m_total.
      if (!Report(1)) return false;
    }
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool HFileUtil::DeleteFolder(const char* folder, HFileUtilProgressNotify* progress, HFileUtilInquire* inquiry) {
  if (!folder) return false;
  std::string f = StripTrailingBackslash(folder);
  HFsObj fs;
  // A folder that is not there counts as deleted.
  if (!fs.IsDirectory(f.c_str())) return true;
  // A separate object does the work, so the installed pointers, counters and m_error of this one
  // do not change. A failure is visible here only as false.
  HFileUtil util;
  return util.DeleteFiles({f}, progress, inquiry);
}

bool HFileUtil::DeleteFile(const char* path, HFileUtilInquire* inquiry) {
  if (!path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  HFsObj fs;
  char name[kMaxFilePath + 1];
  HPathTool::GetBaseName(path, name);
  if (!fs.CheckName(path, name)) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  // Tries the deletion first and asks only if it is refused, so an ordinary file raises no
  // question.
  if (fs.DeleteFile(path)) {
    m_error = FILE_ERR_NONE;
    return true;
  }
  // Only a read-only refusal, or a failure without a code, goes on to the question; other errors
  // end here.
  if (fs.GetError() != FILE_ERR_READ_ONLY && fs.GetError() != 0) {
    m_error = fs.GetError();
    return false;
  }
  // The inquiry is used for this call alone and is not installed.
  HFileUtilInquire* ask = inquiry ? inquiry : m_defaultInquiry.get();
  int32_t answer = ask->AskProtected(path);
  if (answer != 0 && answer != 2) {
    m_error = FILE_ERR_CANCELLED;
    return false;
  }
  int32_t bits = 0;
  fs.GetAttributes(path, bits);
  HFsObj::ClearSpecialAttributes(bits);
  fs.SetAttributes(path, bits);
  bool ok = fs.DeleteFile(path);
  m_error = ok ? FILE_ERR_NONE : fs.GetError();
  return ok;
}

bool HFileUtil::PrepareTarget(const char* target, HFileUtilInquire* inquiry, uint32_t neededKiB) {
  if (!target || std::strlen(target) < 4) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  HFsObj fs;
  std::string t(target);
  std::string name = NameOf(t);
  // Cuts the last four bytes as a dot with a three-letter suffix: "disc.iso" is checked as "disc".
  // A name of four bytes or fewer is checked whole.
  std::string base = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
  if (!fs.CheckName(target, base.c_str())) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  if (fs.IsFileExist(target)) {
    HFileUtilInquire* ask = inquiry ? inquiry : m_defaultInquiry.get();
    int32_t answer = ask->AskReplace(target);
    if (answer != 0 && answer != 2) {
      m_error = FILE_ERR_REPLACE_REFUSED;
      return false;
    }
    int32_t bits = 0;
    fs.GetAttributes(target, bits);
    // Consent to replace does not cover a read-only target; it is refused here, while DeleteFile
    // clears the attribute after a yes.
    if (bits & FILE_ATTR_READONLY) {
      m_error = FILE_ERR_READ_ONLY;
      return false;
    }
    if (!fs.DeleteFile(target)) {
      m_error = fs.GetError();
      return false;
    }
  }
  // Checked after the old file is gone, so the space it took counts as free. A need of 0 skips the
  // check, and a failed query is treated like a lack of space.
  if (neededKiB > 0) {
    uint32_t freeKiB = 0;
    if (!fs.GetDiskFreeSpace(target, freeKiB) || freeKiB < neededKiB) {
      m_error = FILE_ERR_NO_SPACE;
      return false;
    }
  }
  m_error = FILE_ERR_NONE;
  return true;
}

bool CopyFileToPath(const char* target, const char* source, HFileUtilProgressNotify* progress) {
  if (!target || !source) return false;
  HFileUtil util;
  const std::string path = target;
  const size_t slash = path.rfind('\\');
  // The part handed over keeps its closing backslash: "C:\a\b.txt" gives "C:\a\", so MakeDirs
  // makes the folder and the file name is not taken for one.
  if (slash != std::string::npos && !util.MakeDirs(path.substr(0, slash + 1).c_str())) return false;
  HFsObj fs;
  int32_t bits = 0;
  // The attribute is cleared before the copy begins, so a target that cannot be made writable
  // fails without any data being written.
  if (fs.IsFileExist(target) && fs.GetAttributes(target, bits) && (bits & FILE_ATTR_READONLY) != 0 &&
      !fs.SetAttributes(target, bits & ~FILE_ATTR_READONLY))
    return false;
  // CopyFile installs a pointer to this object in util; both are local, so neither is used after
  // the return.
  HFileUtilInquire replace(true, true);
  return util.CopyFile(target, source, progress, &replace);
}
