#pragma once
// Chinese (GBK) text to pinyin from the character map named by the
// setting "pinyinmap": folder names from patients' names, searches of
// Chinese names by pinyin typed on a Latin keyboard (whole syllables or
// initials) through the SQL function CmpHzToPy, sorting by reading.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/ime/HPinYinSyllable.h"

struct sqlite3_context;
struct sqlite3_value;

struct HPinYinQuerySlot {
  HSyllableList syllables;
  std::string text;
};

class HPinYinTool {
 public:
  static constexpr int32_t kSyllableSlots = 506;
  static constexpr int32_t kQuerySlots = 5;
  static constexpr uint16_t kFirstCode = 0x8140;
  static constexpr uint16_t kLastCode = 0xFEA0;

  static HPinYinTool& GetInstance();
  virtual ~HPinYinTool();

  static void Load();
  static void Unload();
  static bool ReadMapFile(std::vector<char>& buffer);
  static bool IsChineseText(const char* text);
  static void ToFirstPinyin(const char* text, char* out, int32_t size);
  static bool ToAllPinyin(const char* text, std::vector<std::string>& list, int32_t count);
  static HPinYinQuerySlot& GetQuerySlot(int32_t i);
  static void SetQueryText(const char* text, int32_t i);
  static void CmpHzToPy(sqlite3_context* context, int argc, sqlite3_value** argv);
  // The SQL collation "PinYin": stored names in the order of their
  // readings (each Chinese character its first one, letters without case),
  // equal readings by their bytes.
  static constexpr const char* kCollation = "PinYin";
  static int ComparePinyin(void* context, int lengthA, const void* a, int lengthB, const void* b);
  // A name as the collation orders it.
  static std::string SortKey(const char* text);

 private:
  HPinYinTool();
};

// The condition a query adds for a name column searched by a typed text:
// pinyin through CmpHzToPy in the next free query slot, otherwise "contains"
// through CharLike. The typed text is always a bound parameter: the
// condition holds "?" and params receives the value. False (and nothing
// added) for a column that is not a plain name.
bool AddPinYinSearchCondition(const char* column, const char* text, int32_t& nextSlot, std::string& condition,
                              std::vector<std::string>& params);
// A folder name made from a name's pinyin: Chinese characters become their
// first reading, then only letters, digits, '-' and '_' are kept (others
// become '_'), so it never leaves its parent folder.
std::string PinYinFolderName(const char* name, size_t maxLength = 64);
