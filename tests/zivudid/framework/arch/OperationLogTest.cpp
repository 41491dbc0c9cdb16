/*
 * Checks how user operations become lines of text. A subclass of the logger collects finished
 * lines in a vector, and the fixture fills the global item catalogue that supplies names. Tests
 * feed in records of item, action and value and compare whole lines, including the summing of
 * mouse moves, the decoding of keys, translation and the length limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/framework/arch/HOperationLog.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

class LineLog : public HOperationLog {
 public:
  void WriteLine() override { lines.push_back(GetLine()); }
  // The packed form holds 4 bits followed by four 7-bit numbers. 0x9A2B4C5D splits into 9, then
  // 1010001, 0101101, 0011000 and 1011101, printed as "9: 81,45,24,93".
  void AppendValue(const HStandardUi& record) override {
    if (record.itemId == 0xd103)
      AppendPackedSliderValue(record.value);
    else
      HOperationLog::AppendValue(record);
  }
  std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

class OperationLogTest : public ::testing::Test {
 protected:
  // The catalogue is global, so it is emptied before and after each test. One item gets an empty
  // name, which must log the same "No Name" as an id that is not in the catalogue.
  OperationLogTest() {
    GetFuncItemCatalog().Reset();
    HFuncItem freeze;
    freeze.Set(0xb011, 6, 0, 20, 0x5000, 0, 0, 0, "Freeze", 0, "", 0);
    GetFuncItemCatalog().AddItem(freeze);
    HFuncItem unnamed;
    unnamed.Set(0xb012, 6, 0, 20, 0x5001, 0, 0, 0, "", 0, "", 0);
    GetFuncItemCatalog().AddItem(unnamed);
  }
  ~OperationLogTest() override {
    GetFuncItemCatalog().Reset();
    // Drops the dictionary a test may have loaded, which would otherwise translate key names in
    // later tests.
    UnloadLanguage();
  }
  void Log(int32_t item, int32_t action, int32_t value) { log.Log(HStandardUi{item, action, value}); }
  // Packs x into the low and y into the high 16 bits. Going through uint16_t keeps the sign of a
  // negative x out of y: Move(-1, 4) is 0x0004FFFF.
  static int32_t Move(int16_t x, int16_t y) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
  }
  LineLog log;
};

TEST_F(OperationLogTest, MovesAreSummedIntoOneLineBeforeTheNextOperation) {
  Log(0x8007, 4, Move(2, -1));
  Log(0x8007, 4, Move(3, 0));
  Log(0x8007, 4, Move(-1, 4));
  // Moves are held back until another operation arrives. Here x is 2 + 3 - 1 = 4 and y is -1 + 0 +
  // 4 = 3.
  EXPECT_TRUE(log.lines.empty());
  Log(0xb011, 2, 0);
  EXPECT_EQ(log.lines, (Lines{"8007[Mouse Move]\t\t+4\t+3\r\n", "b011[Freeze]\tClick\r\n"}));

  // Moves that cancel out write nothing.
  log.lines.clear();
  Log(0x8007, 4, Move(5, 5));
  Log(0x8007, 4, Move(-5, -5));
  Log(0xb011, 0, 0);
  EXPECT_EQ(log.lines, (Lines{"b011[Freeze]\tDown\r\n"}));
}

TEST_F(OperationLogTest, LinesPerItemKindAndAction) {
  struct Case {
    // For characters the low byte is the key and the high byte a modifier code: 0x0161 is "a" with
    // Shift, 0x0520 is Space with Ctrl and Shift. The code is matched as a whole, since 0x63 has
    // Shift's bit set yet prints nothing.
    int32_t item, action, value;
    std::string line;
  } cases[] = {
      {0x8003, 2, 0x0161, "8003[Input Character]\tClick\t[a + Shift]\r\n"},
      {0x8008, 0, 0x000d, "8008[Input Character]\tDown\t[Enter]\r\n"},
      {0x8003, 2, 0x0520, "8003[Input Character]\tClick\t[Space + Ctrl + Shift]\r\n"},
      {0x8003, 2, 0x6341, "8003[Input Character]\tClick\t[A]\r\n"},  // 0x63 names nothing
      {0x8004, 0, 0x0004, "8004[Mouse Left Button]\tDown\tCtrl\r\n"},
      {0x8005, 1, 0x0000, "8005[Mouse Right Button]\tUp\r\n"},
      {0xb011, 5, -7, "b011[Freeze]\tSet Value\t-7\r\n"},
      {0xb011, 4, 3, "b011[Freeze]\tInc/Dec\t+3\r\n"},
      {0xb011, 3, 9, "b011[Freeze]\tDouble Click\r\n"},
      {0xb012, 2, 0, "b012[No Name]\tClick\r\n"},
      {0xc999, 2, 0, "c999[No Name]\tClick\r\n"},
      {-10, 2, 0, "fffffff6[dialog funcitem]\tClick\r\n"},
      {0xd103, 5, static_cast<int32_t>(0x9A2B4C5Du), "d103[No Name]\tSet Value\t9: 81,45,24,93\r\n"},
  };
  for (const Case& c : cases) {
    log.lines.clear();
    Log(c.item, c.action, c.value);
    ASSERT_EQ(log.lines.size(), 1u) << c.line;
    EXPECT_EQ(log.lines[0], c.line);
  }
}

TEST_F(OperationLogTest, KeyNamesAreTranslatedAndLinesAreCutAt99Characters) {
  static const char kLanguage[] = "Shift\0Umschalt\0Enter\0Eingabe\0";
  // The dictionary is a run of text and translation pairs, each ended by a zero byte. The minus
  // one drops the literal's implicit terminator and keeps the explicit one after the last entry.
  LoadDictionary(kLanguage, sizeof kLanguage - 1);
  EXPECT_STREQ(HOperationLog::GetKeyName(1), "Umschalt");
  EXPECT_STREQ(HOperationLog::GetKeyName(10), "Insert#02");
  EXPECT_EQ(HOperationLog::GetKeyName(0), nullptr);
  Log(0x8003, 2, 0x0161);
  EXPECT_EQ(log.lines.back(), "8003[Input Character]\tClick\t[a + Umschalt]\r\n");

  HFuncItem longName;
  longName.Set(0xb013, 6, 0, 20, 0x5002, 0, 0, 0, std::string(150, 'n').c_str(), 0, "", 0);
  GetFuncItemCatalog().AddItem(longName);
  Log(0xb013, 5, 12);
  // The prefix "b013[" and the 150 letters already exceed the limit, so the cut falls inside the
  // name.
  ASSERT_EQ(log.lines.back().size(), 99u);
  EXPECT_EQ(log.lines.back().substr(0, 6), "b013[n");
}

}  // namespace
