#pragma once
// Probe data packages as the PC's tuning tool sends them: the 27-byte head
// (sync, length, probe id, packet count) and the block packets, each
// 8F 8F, id, length, data, byte sum.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/probedata/HPodPackage.h"
#include "zivudid/peripheral/file/HByteOrder.h"

struct PodPackageBlock {
  uint16_t id;
  std::vector<uint8_t> data;
  bool badChecksum = false;
};

inline std::vector<uint8_t> PodPackage(uint16_t probe, const std::vector<PodPackageBlock>& blocks) {
  std::vector<uint8_t> p(27, 0);
  for (int i = 0; i < 4; ++i) p[static_cast<size_t>(i)] = 0xF0;
  PutLE16(&p[8], probe);
  p[26] = static_cast<uint8_t>(blocks.size());
  for (const PodPackageBlock& b : blocks) {
    uint8_t head[8];
    BuildPodBlockHeader(head, b.id, static_cast<uint32_t>(b.data.size()));
    p.insert(p.end(), head, head + 8);
    p.insert(p.end(), b.data.begin(), b.data.end());
    uint32_t sum = 0;
    for (uint8_t v : b.data) sum += v;
    uint8_t tail[4];
    PutLE32(tail, sum + (b.badChecksum ? 1 : 0));
    p.insert(p.end(), tail, tail + 4);
  }
  PutLE32(&p[4], static_cast<uint32_t>(p.size() - 27));
  return p;
}

inline std::string HexOf(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

// The package as the client's message: the link's own header, then all
// but the package's first 8 bytes.
inline std::string PodPackageMessage(const std::vector<uint8_t>& package) {
  return "F0F0F0F0:package:" + HexOf(package).substr(16);
}
