/*
 * Turns folders and files into one flat, ordered list of media paths and keeps a current position
 * in it. The list is built in the constructors: a folder is scanned, a file is taken when its
 * extension is listed, and the position is set last. Later calls only move the position, set the
 * loop and hold flags or erase files. The position stays a valid index while the list holds a
 * file, which GetCurrent relies on without a test.
 */
#include "zivudid/application/periapp/player/HMediaPlayList.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "zivudid/peripheral/file/HFileFind.h"

namespace {

constexpr size_t kMaxMediaPath = 255;
constexpr uint8_t kMediaFolderFlag = 0x10, kMediaLabelFlag = 0x08;

struct MediaEntry {
  std::string name;
  uint8_t attribute;
};

}  // namespace

void SplitTypeList(const char* text, std::vector<std::string>& out) {
  out.clear();
  if (!text) return;
  for (const char* bar = std::strchr(text, '|'); bar; bar = std::strchr(text, '|')) {
    out.emplace_back(text, bar);
    text = bar + 1;
  }
}

// A name without a dot is refused even when the type list is empty, as the null test comes first.
// ScanMediaFolder counts on that dot when it cuts the stem.
bool IsTypeListed(const std::vector<std::string>& types, const char* extension) {
  if (!extension) return false;
  if (types.empty()) return true;
  return std::any_of(types.begin(), types.end(),
                     [&](const std::string& t) { return strcasecmp(t.c_str(), extension) == 0; });
}

const char* GetExtension(const char* path) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  return dot ? dot + 1 : nullptr;
}

bool IsMediaFileExist(const char* path) {
  if (!path || !*path) return false;
  HFsObj fs;
  return fs.IsFileExist(path) && !fs.IsDirectory(path);
}

bool IsFolderPath(const std::string& path) {
  if (path.empty() || path.size() > kMaxMediaPath || path.back() == '\\') return false;
  HFileFind find;
  HFindRecord r;
  const bool found = find.FindFirst(path.c_str(), r) && (r.attribute & kMediaFolderFlag);
  find.Close();
  // A drive's root is a folder that no search names.
  return found || (path.size() == 2 && path[1] == ':' && HFsObj().IsDirectory((path + "\\").c_str()));
}

// Appends to out without clearing it, so the recursion and BuildFromList can gather several
// folders in one list. A sub-folder that cannot be listed adds nothing and does not make the
// result false.
bool ScanMediaFolder(const std::string& folder, std::vector<std::string>& out, const std::vector<std::string>& types,
                     bool fullPaths) {
  if (folder.empty() || folder.size() > kMaxMediaPath) return false;
  std::string base = folder;
  if (base.back() == '\\') base.pop_back();
  std::vector<MediaEntry> entries;
  HFileFind find;
  HFindRecord r;
  if (!find.FindFirst((base + "\\*.*").c_str(), r)) return false;
  // The whole listing is read and the search closed before a sub-folder is entered, so the
  // recursion holds no chain of open searches. Folders are sorted among the files: a.jpg, then the
  // files of folder b, then c.jpg.
  do {
    entries.push_back({r.name, r.attribute});
  } while (find.FindNext(r));
  find.Close();
  // The host lists a folder in no order of its own; the files go by name.
  std::sort(entries.begin(), entries.end(),
            [](const MediaEntry& a, const MediaEntry& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
  HFsObj fs;
  for (const MediaEntry& e : entries) {
    if (e.name.empty() || e.name.find('\\') != std::string::npos) continue;
    if (e.attribute & kMediaFolderFlag) {
      // Sub-folders too, but not the hidden ones (nor "." and "..").
      if (e.name[0] != '.') ScanMediaFolder(base + "\\" + e.name, out, types, fullPaths);
      continue;
    }
    if ((e.attribute & kMediaLabelFlag) || !IsTypeListed(types, GetExtension(e.name.c_str()))) continue;
    const std::string stem = e.name.substr(0, e.name.rfind('.'));
    if (!fs.CheckName(base.c_str(), stem.c_str())) continue;
    out.push_back(fullPaths ? base + "\\" + e.name : e.name);
  }
  return true;
}

HMediaPlayList::HMediaPlayList(const std::vector<std::string>& entries, int32_t startEntry, bool loop) : m_loop(loop) {
  if (!entries.empty()) BuildFromList(entries, startEntry);
}

HMediaPlayList::HMediaPlayList(const std::string& path, bool loop) : m_loop(loop) { BuildFromPath(path); }

void HMediaPlayList::BuildFromPath(const std::string& path) {
  SplitTypeList(kMediaTypeList, m_types);
  if (IsFolderPath(path)) {
    ScanMediaFolder(path, m_files, m_types, true);
  } else if (IsTypeListed(m_types, GetExtension(path.c_str()))) {
    m_files.push_back(path);
  }
  SetPosition(-1);
}

void HMediaPlayList::BuildFromList(const std::vector<std::string>& entries, int32_t startEntry) {
  SplitTypeList(kMediaTypeList, m_types);
  int32_t position = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool start = static_cast<int32_t>(i) == startEntry;
    const size_t before = m_files.size();
    // Turns a row of entries into an index of files. With three files from the folder in row 0 and
    // start entry 1, the position is 3, the first file row 1 adds. If that row adds none, -1 makes
    // SetPosition take the first file.
    if (start) position = static_cast<int32_t>(before);
    if (IsFolderPath(entries[i])) {
      ScanMediaFolder(entries[i], m_files, m_types, true);
    } else if (IsTypeListed(m_types, GetExtension(entries[i].c_str()))) {
      m_files.push_back(entries[i]);
    }
    if (start && m_files.size() == before) position = -1;
  }
  SetPosition(position);
}

void HMediaPlayList::SetPosition(int32_t index) {
  if (m_files.empty()) return;
  m_current = index < 0 || index >= static_cast<int32_t>(m_files.size()) ? 0 : index;
}

std::string HMediaPlayList::GetCurrent() const {
  return m_files.empty() ? std::string() : m_files[static_cast<size_t>(m_current)];
}

bool HMediaPlayList::First() {
  if (m_files.empty()) return false;
  m_current = 0;
  // The hold makes the next Step stay here, so a player that steps before it loads still gets this
  // file.
  m_hold = true;
  return true;
}

bool HMediaPlayList::Last() {
  if (m_files.empty()) return false;
  m_current = static_cast<int32_t>(m_files.size()) - 1;
  m_hold = true;
  return true;
}

void HMediaPlayList::Step(int32_t direction) {
  if (m_hold || m_files.empty()) return;
  if (m_loop) {
    StepWrapped(direction);
  } else {
    StepClamped(direction);
  }
}

void HMediaPlayList::StepClamped(int32_t direction) {
  const auto last = static_cast<int32_t>(m_files.size()) - 1;
  if (direction == 1) {
    if (m_current < last) ++m_current;
  } else if (m_current > 0) {
    --m_current;
  }
}

void HMediaPlayList::StepWrapped(int32_t direction) {
  const auto last = static_cast<int32_t>(m_files.size()) - 1;
  if (direction == 1) {
    m_current = m_current >= last ? 0 : m_current + 1;
  } else {
    m_current = m_current <= 0 ? last : m_current - 1;
  }
}

// The position is left one short of the neighbour, for the next Step to reach it. In A B C D with
// C current, forward leaves index 1 and the step reaches D at 2; backward leaves index 2, now D,
// and the step reaches B at 1.
void HMediaPlayList::EraseCurrent(int32_t direction) {
  if (m_files.empty()) return;
  const int32_t n = m_current;
  m_files.erase(m_files.begin() + n);
  const auto size = static_cast<int32_t>(m_files.size());
  if (size <= 1) {
    m_current = 0;
    return;
  }
  if (direction == 1) {
    m_current = n == size ? size - 1 : n == 0 ? 0 : n - 1;
  } else {
    m_current = n == 0 ? size - 1 : n == size ? 0 : n;
  }
}
