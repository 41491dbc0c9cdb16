#pragma once
// The ordered media files a slide-show player steps through: built from a
// folder (its sub-folders too) or from a list of folders and files, stepped
// by time or key, wrapping at the ends when it loops, with files that cannot
// be shown dropped on the way. The folder scanner and the small path tests
// the players and the demo folder dialog share stand beside it.
#include <cstdint>
#include <string>
#include <vector>

// The media types a scan takes, '|' after each.
constexpr const char kMediaTypeList[] = "ALL|BMP|JPG|AVI|MFR|SFR|DCM|TIF|";

class HMediaPlayList {
 public:
  // entries: folders and files; the list starts at the first file the start
  // entry gave (the first file when it gave none).
  HMediaPlayList(const std::vector<std::string>& entries, int32_t startEntry, bool loop);
  HMediaPlayList(const std::string& path, bool loop);

  // 1 forward, 0 backward; nothing while the hold flag is set.
  void Step(int32_t direction);
  // Drops the current file; the next step in the direction reaches the file
  // that followed (or preceded) it.
  void EraseCurrent(int32_t direction);
  bool First();
  bool Last();
  void ToggleLoop() { m_loop = !m_loop; }
  bool IsLooping() const { return m_loop; }
  int32_t GetIndex() const { return m_current; }
  std::string GetCurrent() const;
  // -1: the first file.
  void SetPosition(int32_t index);
  bool IsHeld() const { return m_hold; }
  void SetHold(bool hold) { m_hold = hold; }
  const std::vector<std::string>& GetFiles() const { return m_files; }
  bool IsEmpty() const { return m_files.empty(); }

 private:
  void BuildFromPath(const std::string& path);
  void BuildFromList(const std::vector<std::string>& entries, int32_t startEntry);
  void StepClamped(int32_t direction);
  void StepWrapped(int32_t direction);

  std::vector<std::string> m_files;
  int32_t m_current = 0;
  std::vector<std::string> m_types;
  bool m_loop;
  bool m_hold = true;
};

// Appends the folder's media files of the types (and of its sub-folders but
// those whose names begin with '.'), as "folder\name" or bare names; false
// when the folder cannot be listed.
bool ScanMediaFolder(const std::string& folder, std::vector<std::string>& out, const std::vector<std::string>& types,
                     bool fullPaths);
// Each text closed by '|' is one entry; a text at the end without one is
// not.
void SplitTypeList(const char* text, std::vector<std::string>& out);
// Whether the extension is among the types (any when there are none),
// without regard to case.
bool IsTypeListed(const std::vector<std::string>& types, const char* extension);
// The text after the last '.', null without one.
const char* GetExtension(const char* path);
bool IsMediaFileExist(const char* path);
// Whether the path (no trailing backslash, at most 255 characters) names a
// folder.
bool IsFolderPath(const std::string& path);
