#pragma once
// The data files of the colour and gray maps: read whole (up to a limit, so
// a damaged or foreign file never makes us allocate without bound) and
// replaced whole, so that a save never leaves half a file behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest map file read; bytes beyond it are not looked at.
constexpr size_t kMaxMapFileBytes = 16u << 20;

// The file's bytes, at most limit of them; false when it cannot be opened
// (for writing too, when forUpdate: a read-only file is not to be replaced).
bool ReadMapFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit = kMaxMapFileBytes,
                 bool forUpdate = false);
// Writes the bytes beside the file and puts them in its place.
bool ReplaceMapFile(const std::string& path, const std::vector<uint8_t>& bytes);
