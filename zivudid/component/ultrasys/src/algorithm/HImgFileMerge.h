#pragma once
// The table of cine headers a save fills, and the merge that joins the part
// files of a save into "TmpImage.bin" with that table at 1024 and writes
// "PageNum.txt" beside it: one "<key><area>=<count>" line per section.
#include <cstdint>
#include <string>

#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

class HFileInterface;

// One kind of saved data: its row in the header table and the parameter
// store, the cine kind of its partitions, its part-file names by image area
// and its key in "PageNum.txt".
struct HSaveGroup {
  int32_t group;
  int32_t cineKind;
  const char* names[4];
  const char* pageKey;
};

namespace HSaveGroups {
constexpr int32_t kBc = 0, kEcg = 1, kM = 2, kPw = 3, kCw = 4, kAm = 5, kVolume = 6;
constexpr int32_t kCount = 7;
constexpr int32_t kAreas = 4;
const HSaveGroup& Get(int32_t group);
}  // namespace HSaveGroups

// Nine groups of four 96-byte headers, an unused word and the cine tag.
class HCineBlockTable {
 public:
  static constexpr int32_t kGroups = 9;
  static constexpr int32_t kBytes = kGroups * 4 * CINE_HEADER_BYTES + 8;
  static_assert(kBytes == 3464, "the header table's size on disk");
  void Clear();
  HRealCineFileHeader& Header(int32_t group, int32_t area) { return m_headers[group][area]; }
  void SetCineTag(int32_t tag) { m_cineTag = tag; }
  void Encode(uint8_t* out) const;

 private:
  HRealCineFileHeader m_headers[kGroups][4];
  int32_t m_cineTag = 0;
};

class HImgBlockInfo {
 public:
  explicit HImgBlockInfo(HCineBlockTable* table) : m_table(table) {}
  virtual ~HImgBlockInfo() = default;
  static void InitHeader(HRealCineFileHeader& header, int32_t frameSize, int64_t dataOffset);
  // Clears the table, then starts a header for every partition there is.
  void ResetAll(int64_t dataOffset);
  // Clears the table, then starts a header for every range asked for
  // (56 words: 7 groups x 4 areas x {first, last}); a missing partition
  // leaves its header at frame size 0.
  void ResetForRanges(const int32_t* ranges, int64_t dataOffset);

 private:
  HCineBlockTable* m_table;
};

class HImgFileMerge {
 public:
  static constexpr int32_t kMaxParts = 28;
  static constexpr int32_t kChunkBytes = 10485760;
  static constexpr int64_t kTableOffset = 1024;
  explicit HImgFileMerge(HCineBlockTable* table) : m_table(table) {}
  virtual ~HImgFileMerge() = default;
  // Joins the parts named by the table's headers that hold frames (4-D:
  // volumes) in the folder. On failure nothing of the save stays behind:
  // neither the parts, nor "TmpImage.bin", nor "PageNum.txt".
  bool Merge(const char* folder);
  // "<folder>\<name>" with one backslash between them.
  static std::string PathIn(const std::string& folder, const char* name);
  // The text of "PageNum.txt" for the table's headers.
  static std::string PageNumText(HCineBlockTable& table);
  // Whether a file name is one a save writes only while it runs (the parts,
  // "TmpImage.bin", "PageNum.txt" and their replacements being written).
  static bool IsTemporaryName(const char* name);

 private:
  HCineBlockTable* m_table;
};
