#pragma once
// Writes probe data packages: the ".pod" file (48-byte header, then the
// tagged data set with the package value under tag 4 and, under tag 7, the
// inner set "CNT", "FAT", "DAT") and the loose form (one file per section).
// Each section is a block: 8F 8F, the block id and the length (little-
// endian), then the block's bytes. Used by the build's probe data generator
// and by the tests and fuzz seeds that need packages of their own.
#include <cstdint>
#include <string>
#include <vector>

struct HPodSection {
  std::string name;  // section name, without the package name
  std::vector<uint8_t> bytes;
};

// A block section: header and data.
std::vector<uint8_t> MakeBlockSection(uint16_t id, const std::vector<uint8_t>& data);
// The bytes of a ".pod" file whose FAT names are packageName + section name.
std::vector<uint8_t> MakePodPackage(const std::string& packageName, const std::vector<HPodSection>& sections,
                                    uint32_t packageValue = 0x20240517);
bool WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);
