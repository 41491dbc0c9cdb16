#pragma once
// A fresh drive tree under /tmp for one test, removed afterwards.
#include <string>

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& Path() const { return m_path; }
  // Host path of a system path inside this root ("C:\a\b" -> <root>/C/a/b).
  std::string Host(const std::string& systemPath) const;
  // Writes a file by its system path, creating folders on the way.
  void WriteFile(const std::string& systemPath, const std::string& bytes) const;
  std::string ReadFile(const std::string& systemPath) const;
  // The permission bits of a file or folder, and setting them.
  unsigned Mode(const std::string& systemPath) const;
  void SetMode(const std::string& systemPath, unsigned mode) const;
  // The modification time by the local clock's fields, so that a listing
  // shows the same date and time on every machine.
  void SetModified(const std::string& systemPath, int year, int month, int day, int hour, int minute) const;

 private:
  std::string m_path;
  std::string m_previousRoot;
};
