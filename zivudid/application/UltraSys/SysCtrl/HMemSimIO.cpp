#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"

#include <cstdio>
#include <cstring>

HMemSimIO& HMemSimIO::GetInstance() {
  static HMemSimIO io;
  return io;
}

void HMemSimIO::Append(std::string line, size_t limit, const char* end) {
  const size_t endLen = std::strlen(end);
  if (line.size() + endLen > limit) line.resize(limit - endLen);
  line += end;
  if (m_paraInfo.size() + line.size() > kParaInfoCapacity) return;
  m_paraInfo += line;
}

void HMemSimIO::WriteParaSection(const char* title) {
  Append(std::string(";") + (title ? title : ""), kSectionLineMax, "\r\n");
}

void HMemSimIO::WriteParaValue(const char* key, double value, const char* comment) {
  char head[400];  // a float of any size fits
  std::snprintf(head, sizeof head, "%-30s %-10f ;", key ? key : "", value);
  Append(std::string(head) + (comment ? comment : ""), kValueLineMax, "\n");
}

void HMemSimIO::Store1DScanFrame(const uint32_t* words, size_t count) {
  m_scanFrame1D.clear();
  if (!words || count == 0 || count > kScanFrameCapacity / sizeof(uint32_t)) return;
  m_scanFrame1D.assign(words, words + count);
}
