/*
 * Builds probe data packages in memory and writes byte buffers to disk. Block headers store their
 * numbers low byte first, while the package around them stores its own high byte first. The
 * package builder copies section bytes as given and adds no block header itself.
 */
#include "tools/probe_data/ProbeDataWriter.h"

#include <cstdio>
#include <filesystem>

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int32_t s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void PutLE(std::vector<uint8_t>& out, uint32_t v, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutStringTag(std::vector<uint8_t>& out, const char* tag) {
  for (const char* p = tag; *p; ++p) out.push_back(static_cast<uint8_t>(*p));
  out.push_back(0);
}

}  // namespace

// Puts an 8-byte header before the data: id 5 with 3 data bytes starts 8F 8F 05 00 03 00 00 00.
std::vector<uint8_t> MakeBlockSection(uint16_t id, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = {0x8F, 0x8F};
  PutLE(out, id, 2);
  PutLE(out, static_cast<uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> MakePodPackage(const std::string& packageName, const std::vector<HPodSection>& sections,
                                    uint32_t packageValue) {
  std::vector<uint8_t> fat, dat;
  for (const HPodSection& s : sections) {
    std::string full = packageName + s.name;
    uint8_t entry[80] = {};
    // Stopping at 71 bytes keeps the 72-byte name field zero-terminated; longer names are cut.
    for (size_t i = 0; i < full.size() && i < 71; ++i) entry[i] = static_cast<uint8_t>(full[i]);
    fat.insert(fat.end(), entry, entry + 72);
    PutBE32(fat, static_cast<uint32_t>(s.bytes.size()));
    // The offset counts from the start of the DAT payload, so it must be taken before the append:
    // sections of 10 and 20 bytes get offsets 0 and 10.
    PutBE32(fat, static_cast<uint32_t>(dat.size()));
    dat.insert(dat.end(), s.bytes.begin(), s.bytes.end());
  }
  std::vector<uint8_t> inner;
  PutStringTag(inner, "CNT");
  PutBE32(inner, 4);
  PutBE32(inner, static_cast<uint32_t>(sections.size()));
  PutStringTag(inner, "FAT");
  PutBE32(inner, static_cast<uint32_t>(fat.size()));
  inner.insert(inner.end(), fat.begin(), fat.end());
  PutStringTag(inner, "DAT");
  PutBE32(inner, static_cast<uint32_t>(dat.size()));
  inner.insert(inner.end(), dat.begin(), dat.end());

  // The mark is zero-padded to 48 bytes; five 32-bit words follow, so the inner part starts at
  // byte 68.
  std::vector<uint8_t> out(48, 0);
  const char kMark[] = "Halcyra probe data package";
  for (size_t i = 0; i < sizeof kMark - 1; ++i) out[i] = static_cast<uint8_t>(kMark[i]);
  PutBE32(out, 4);
  PutBE32(out, 4);
  PutBE32(out, packageValue);
  PutBE32(out, 7);
  PutBE32(out, static_cast<uint32_t>(inner.size()));
  out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // An error here is not checked, since a missing directory makes the open below fail.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the test so that the file is closed even after a short write, and a
  // failed final flush also returns false.
  return std::fclose(f) == 0 && ok;
}
