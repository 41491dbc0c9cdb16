#include "zivudid/application/setup/HManualInfoList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HMediumFile.h"

namespace {
constexpr uint8_t kFolderBit = 0x10, kVolumeBit = 0x08;
constexpr size_t kMaxFolderText = 255;

// The name without its extension; a dot in front does not start one.
std::string Stem(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
}  // namespace

HManualInfoList::HManualInfoList(const std::string& path) {
  if (!path.empty()) Load(path);
}

void HManualInfoList::Load(const std::string& path) {
  m_entries.clear();
  m_nextPage = 1;
  ScanManual(path);
  m_current = 0;
}

void HManualInfoList::ScanManual(const std::string& folder) {
  for (const char* format : {"%s\\0_%02d*", "%s\\%02d*"}) {
    for (int n = 1;; ++n) {
      char pattern[600];
      std::snprintf(pattern, sizeof pattern, format, folder.c_str(), n);
      HFileFind find;
      HFindRecord record;
      const bool found = find.FindFirst(pattern, record);
      const bool isFolder = found && (record.attribute & kFolderBit);
      const std::string name = record.name;
      if (find.IsSearching()) find.Close();
      if (!isFolder) break;
      ScanFolder(folder + "\\" + name, true);
    }
  }
}

void HManualInfoList::ScanFolder(const std::string& folder, bool fullPaths) {
  if (folder.empty() || folder.size() > kMaxFolderText) return;
  const std::string pattern = folder + (folder.back() == '\\' ? "" : "\\") + "*.*";
  std::vector<std::string> files;
  HFileFind find;
  HFsObj fs;
  HFindRecord record;
  for (bool more = find.FindFirst(pattern.c_str(), record); more; more = find.FindNext(record)) {
    const std::string name = record.name;
    if (record.attribute & kFolderBit) {
      // A sub-folder's pages come before those of the folder holding it.
      if (!name.empty() && name[0] != '.') ScanFolder(folder + "\\" + name, fullPaths);
      continue;
    }
    if (record.attribute & kVolumeBit) continue;
    const std::string stem = Stem(name);
    if (stem.empty() || !fs.CheckName(folder.c_str(), stem.c_str())) continue;
    files.push_back(fullPaths ? folder + "\\" + name : name);
  }
  if (find.IsSearching()) find.Close();
  if (files.empty()) return;
  AddEntry(folder.substr(folder.rfind('\\') + 1), true);
  // Byte order, unsigned: "10.bmp" before "2.bmp", capitals before small letters.
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  for (const std::string& f : files) AddEntry(f, false);
}

std::string HManualInfoList::ChapterCaption(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
    if (i + 1 < text.size() && text[i + 1] == '_') return i + 5 < text.size() ? text.substr(i + 5) : std::string();
    if (c >= '0' && c <= '9') return text.substr(i);
  }
  return {};
}

void HManualInfoList::AddEntry(const std::string& text, bool chapter) {
  if (text.empty()) return;
  MANUAL_INFO_ entry;
  entry.page = !chapter;
  if (chapter) {
    entry.name = ChapterCaption(text);
  } else {
    entry.name = text;
    entry.pageNumber = m_nextPage++;
  }
  entry.caption = entry.name;
  m_entries.push_back(entry);
}

void HManualInfoList::Step(bool forward) {
  if (m_entries.size() == 1) {
    m_current = 0;
    return;
  }
  if (forward && m_current + 1 < m_entries.size()) ++m_current;
  else if (!forward && m_current > 0) --m_current;
}

void HManualInfoList::StepToPage(bool forward) {
  if (m_entries.empty()) return;
  // Nothing lies beyond the last page, nor before page 1.
  while (!(forward ? IsAtLast() : m_current <= 1)) {
    Step(forward);
    if (m_entries[m_current].page) return;
  }
}

bool HManualInfoList::GoToFirstPage() {
  if (m_entries.empty()) return false;
  m_current = 0;
  StepToPage(true);
  return m_entries[m_current].page;
}
