#pragma once
// The program folder, process-wide: the running program's own folder with a
// trailing backslash, every folder on the way to it made when missing. The
// start-up steps pass their progress texts to its trace hook, which keeps
// nothing in this build.
#include <string>

class HAppDir {
 public:
  static constexpr const char* kProgramFolder = "C:\\Corbanite\\app\\exe\\";

  // Built on first use for the program folder.
  static HAppDir& GetInstance();
  // folder: a drive-letter path ending in a backslash.
  explicit HAppDir(const std::string& folder);

  // The folder, empty when one of its folders could not be made.
  const std::string& GetFolder() const { return m_folder; }
  bool IsValid() const { return !m_folder.empty(); }
  // The folder and a file name in it.
  std::string MakePath(const char* name) const;
  bool Trace(const char* text) const;

 private:
  std::string m_folder;
};
