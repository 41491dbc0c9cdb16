#include "zivudid/application/periapp/player/HFileDlgConfig.h"

#include <cctype>


HFileDlgConfig& HFileDlgConfig::Instance() {
  static HFileDlgConfig config;
  return config;
}

void HFileDlgConfig::SetFileDlgOption(const char* folder) {
  m_current = std::string(folder ? folder : "").substr(0, kMaxFolderLength);
  m_default = m_current;
}

bool HFileDlgConfig::SetFileDlgMaskDrv(const char* letters) {
  m_mask.clear();
  const std::string text = letters ? letters : "";
  if (text.size() > kMaxMaskLength) return false;
  for (char c : text) m_mask.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return true;
}

void HFileDlgConfig::Reset() { *this = HFileDlgConfig(); }
