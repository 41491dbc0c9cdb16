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

void HMemSimIO::WriteWord(uint32_t address, uint32_t value) {
  if (m_imageEnabled) m_image[address / 4] = value;
}

uint32_t HMemSimIO::ReadWord(uint32_t address) const {
  auto it = m_image.find(address / 4);
  return it == m_image.end() ? 0 : it->second;
}

void HMemSimIO::ReadWords(uint32_t address, uint32_t* out, uint32_t count) const {
  for (uint32_t i = 0; i < count; ++i) out[i] = ReadWord(address + 4 * i);
}

void HMemSimIO::WriteWordsMasked(uint32_t address, const uint32_t* data, uint32_t count, uint32_t mask) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t a = address + 4 * i;
    WriteWord(a, (data[i] & mask) | (ReadWord(a) & ~mask));
  }
}
