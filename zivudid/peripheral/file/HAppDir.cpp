#include "zivudid/peripheral/file/HAppDir.h"

#include "zivudid/peripheral/file/HFileFind.h"

HAppDir& HAppDir::GetInstance() {
  static HAppDir dir(kProgramFolder);
  return dir;
}

HAppDir::HAppDir(const std::string& folder) : m_folder(folder) {
  if (m_folder.empty() || m_folder.back() != '\\') m_folder.push_back('\\');
  // Each backslash after the drive's ends a folder that must be there.
  HFsObj fs;
  const size_t first = m_folder.find('\\');
  for (size_t at = m_folder.find('\\', first + 1); at != std::string::npos; at = m_folder.find('\\', at + 1)) {
    const std::string part = m_folder.substr(0, at);
    if (!fs.IsDirectory(part.c_str()) && !fs.MakeDir(part.c_str())) {
      m_folder.clear();
      return;
    }
  }
}

std::string HAppDir::MakePath(const char* name) const { return m_folder.empty() ? std::string() : m_folder + (name ? name : ""); }

bool HAppDir::Trace(const char*) const { return true; }
