#pragma once
// "PageNum.txt": how many frames of each kind and image area a saved frame
// file holds, one "<key><area>=<count>" line per section with frames. The
// engine writes it beside "TmpImage.bin"; the savers read it (and delete it)
// before they finish a file. Lines may end in LF or CRLF: files written on
// either kind of system are read alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace HCinePageCounts {
enum Row : int32_t { kBc = 0, kEcg, kM, kAm, kPw, kCw, kVolume, kRows };
constexpr int32_t kAreas = 4;
// -1 where the file has no line.
using Table = std::array<std::array<int32_t, kAreas>, kRows>;
constexpr char kFileName[] = "PageNum.txt";
// A line longer than this rejects the file.
constexpr size_t kMaxLine = 255;

Table Empty();
// "<folder>\PageNum.txt" (folder with or without its trailing backslash).
std::string PathIn(const std::string& folder);
// The text of a table: a line for every count above 0, rows in order.
std::string Format(const Table& table);
// False for the first line that is not "<key><area>=<count>" with one of
// the seven keys, an area 0..3 and a count above 0; table then undefined.
bool Parse(const char* text, size_t size, Table& table);
// Writes the file by temporary name and rename.
bool Write(const std::string& path, const Table& table);
// Reads the file and deletes it, read or not.
bool ReadAndDelete(const std::string& path, Table& table);
}  // namespace HCinePageCounts
