#pragma once
// The user manual as the help browser reads it: a folder of page pictures,
// chapter folders numbered by their names ("0_01_Introduction", then
// "01_Basics", ...), each chapter followed by its pages in name order, the
// pages numbered through the whole manual. The folder and file names alone
// make the manual; nothing is written to it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MANUAL_INFO_ {
  bool page = false;
  int32_t pageNumber = 0;  // 0 for a chapter
  std::string name;        // a chapter's caption, a page's file path
  std::string caption;
};

class HManualInfoList {
 public:
  using Position = size_t;
  explicit HManualInfoList(const std::string& path = {});
  void Load(const std::string& path);

  const std::vector<MANUAL_INFO_>& Entries() const { return m_entries; }
  MANUAL_INFO_ GetCurrent() const { return m_current < m_entries.size() ? m_entries[m_current] : MANUAL_INFO_{}; }
  Position GetCurrentPosition() const { return m_current; }
  void SetCurrent(Position at) { m_current = at; }
  Position GetLast() const { return m_entries.empty() ? 0 : m_entries.size() - 1; }
  bool IsAtLast() const { return !m_entries.empty() && m_current == m_entries.size() - 1; }
  bool IsAtFirstPage() const { return m_current == 1 && m_entries.size() > 1; }
  void Step(bool forward);
  void StepToPage(bool forward);
  bool GoToFirstPage();

  // The caption a chapter folder's name gives ("0_01_Introduction" gives
  // "Introduction", "01_Basics" stays as it is).
  static std::string ChapterCaption(const std::string& folderName);

 private:
  void ScanManual(const std::string& folder);
  void ScanFolder(const std::string& folder, bool fullPaths);
  void AddEntry(const std::string& text, bool chapter);
  std::vector<MANUAL_INFO_> m_entries;
  Position m_current = 0;
  int32_t m_nextPage = 1;
};
