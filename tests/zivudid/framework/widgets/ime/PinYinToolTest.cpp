// The pinyin tool over a small map of its own, and a real SQLite database
// searched by pinyin through bound parameters.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ImeStandIns.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/framework/widgets/ime/HPinYinTool.h"
#include "zivudid/framework/widgets/HViewHeader.h"

namespace {
// GBK: 长 B3A4 (chang, zhang), 张 D5C5, 三 C8FD, 李 C0EE, 西 CEF7, 安 B0B2,
// 行 D0D0 (xing, hang), 好 BAC3 (hao).
constexpr const char* kChang = "\xB3\xA4";
constexpr const char* kZhang = "\xD5\xC5";
constexpr const char* kSan = "\xC8\xFD";
constexpr const char* kXi = "\xCE\xF7";
constexpr const char* kAn = "\xB0\xB2";
constexpr const char* kXing = "\xD0\xD0";

struct PinYinTool : ::testing::Test {
  PinYinTool() {
    // Each map line is a reading, a tab, the characters and CR LF. One character stands under both
    // chang and zhang, another under both hang and xing, which gives the tests characters with two
    // readings.
    ConfigurePinYinMap(root, std::string("an\t") + kAn + "\r\nchang\t" + kChang + "\r\nhang\t" + kXing +
                                 "\r\nli\t\xC0\xEE\r\nsan\t" + kSan + "\r\nxi\t" + kXi + "\r\nxing\t" + kXing +
                                 "\r\nzhang\t" + kZhang + kChang + "\r\nhao\t\xBA\xC3");  // no CR LF: not read
    HPinYinTool::Load();
  }
  ~PinYinTool() override {
    // Balances the Load of the constructor, so a test that unloads the map itself has to load it
    // again before it ends.
    HPinYinTool::Unload();
    HEnvironmentConfig::Instance().Reset();
  }
  static std::string First(const std::string& text, int32_t size = 255) {
    // The buffer is exactly `size` bytes and filled with 'x', so the result reads correctly only
    // if the tool writes its own terminator within that size.
    std::vector<char> out(static_cast<size_t>(size), 'x');
    HPinYinTool::ToFirstPinyin(text.c_str(), out.data(), size);
    return out.data();
  }
  TempRoot root;
};

// SQL passes the text first and the pattern second, the reverse of LikeMatch. A null argument
// counts as no match.
void CharLike(sqlite3_context* c, int, sqlite3_value** v) {
  const char* text = DBArgText(v[0]);
  const char* pattern = DBArgText(v[1]);
  DBResultInt(c, text && pattern && LikeMatch(pattern, text, true) ? 1 : 0);
}
}  // namespace

// The list headers sort Chinese names by the readings of this one tool's map.
TEST_F(PinYinTool, HeadersReadTheLoadedMap) {
  std::vector<std::string> list;
  EXPECT_TRUE(PinyinReadingsOf(kChang, list, 1));
  EXPECT_EQ(list, (std::vector<std::string>{"chang", "zhang"}));
  EXPECT_FALSE(PinyinReadingsOf("\xB0\xA1", list, 1)) << "a character the map leaves out has no reading";
  HPinYinTool::Unload();
  EXPECT_FALSE(PinyinReadingsOf(kChang, list, 1)) << "no map, no reading";
  // Gives the fixture's destructor a loaded map to unload.
  HPinYinTool::Load();
}

TEST_F(PinYinTool, ConvertsByFirstOrEveryReading) {
  EXPECT_EQ(First(kChang), "chang");
  EXPECT_EQ(First(std::string("Li") + "\xB0\xA1" + "x"), "Lix");  // an unlisted character is dropped
  // The size includes the terminator: 3 bytes hold "Li" and its zero, and the x no longer fits.
  EXPECT_EQ(First(std::string("Li") + "\xB0\xA1" + "x", 3), "Li");
  EXPECT_EQ(First("\xBA\xC3"), "");  // the map's last line lacked its CR LF

  std::vector<std::string> list;
  EXPECT_TRUE(HPinYinTool::ToAllPinyin(kChang, list, 0));
  EXPECT_EQ(list, (std::vector<std::string>{"chang", "zhang"}));
  list.clear();
  EXPECT_TRUE(HPinYinTool::ToAllPinyin((std::string(kChang) + kXing).c_str(), list, 0));
  // Two characters with two readings each give 2 x 2 = 4 spellings; the first character's reading
  // changes slowest, and readings follow the order of the map.
  EXPECT_EQ(list, (std::vector<std::string>{"changhang", "changxing", "zhanghang", "zhangxing"}));
  list.clear();
  EXPECT_FALSE(HPinYinTool::ToAllPinyin("ab", list, 0));
  EXPECT_TRUE(list.empty());
  list = {"kept"};
  EXPECT_FALSE(HPinYinTool::ToAllPinyin("a", list, 0));
  // Text without a Chinese character fails and leaves the caller's list as it was.
  EXPECT_EQ(list, std::vector<std::string>{"kept"});

  // Only the start of the text decides: a Chinese character followed by a letter counts, the
  // reverse does not.
  EXPECT_TRUE(HPinYinTool::IsChineseText((std::string(kZhang) + "a").c_str()));
  EXPECT_FALSE(HPinYinTool::IsChineseText((std::string("a") + kZhang).c_str()));
  EXPECT_FALSE(HPinYinTool::IsChineseText(""));
  // Each dot, backslash and slash becomes one underscore, so the run "..\" turns into three.
  EXPECT_EQ(PinYinFolderName("zhang..\\san/x"), "zhang___san_x");
}

TEST_F(PinYinTool, SqliteFindsChineseNamesByTypedPinyinThroughBoundParameters) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((root.Path() + "/patients.db").c_str(), &db), SQLITE_OK);
  // SQLite refuses to prepare a statement that names an unknown function, so both are registered
  // before the first search.
  sqlite3_create_function_v2(db, "CmpHzToPy", 2, SQLITE_ANY, nullptr, &HPinYinTool::CmpHzToPy, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "CharLike", 2, SQLITE_ANY, nullptr, &CharLike, nullptr, nullptr, nullptr);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Patient(Name TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
  // The last name holds a quote and a percent sign, to show that neither acts as SQL or as a
  // wildcard.
  const std::string names[] = {std::string(kZhang) + kSan, std::string(kXi) + kAn, "Smith", "O'Brien%"};
  for (const std::string& n : names) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Patient VALUES(?);", -1, &s, nullptr);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
    sqlite3_bind_text(s, 1, n.c_str(), -1, SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
    sqlite3_finalize(s);
  }
  // Runs one search as a caller would: the tool fills in the condition and its values, which are
  // then bound in the same order. Names come back in order of insertion.
  auto find = [&](const char* typed) {
    int32_t slot = 0;
    std::string condition;
    std::vector<std::string> params;
    EXPECT_TRUE(AddPinYinSearchCondition("Name", typed, slot, condition, params));
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT Name FROM Patient WHERE " + condition + " ORDER BY rowid;").c_str(), -1,
                                 &s, nullptr),
              SQLITE_OK);
    // SQLite numbers parameters from 1, the vector from 0.
    for (size_t i = 0; i < params.size(); ++i)
      sqlite3_bind_text(s, static_cast<int>(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> found;
    while (sqlite3_step(s) == SQLITE_ROW) found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return found;
  };
  const std::string zhangsan = names[0], xian = names[1];
  // "zs" splits into z and s, "zhs" into zh and s, and each piece is a prefix of zhang or san.
  // "zh" is a single piece, so only the first character is converted and compared.
  for (const char* typed : {"zs", "zhs", "zhangs", "zhangsan", "zh", "ZS"})
    EXPECT_EQ(find(typed), std::vector<std::string>{zhangsan}) << typed;
  // "xa" makes two pieces, x and a, but the name's reading "xian" splits back into one, so the
  // counts differ and nothing is found.
  EXPECT_TRUE(find("xa").empty());   // xi + an read together split as xian
  EXPECT_TRUE(find("xian").empty());  // one piece converts only xi
  EXPECT_EQ(find("xi"), std::vector<std::string>{xian});
  EXPECT_EQ(find("mit"), std::vector<std::string>{"Smith"});  // contains, any case
  EXPECT_TRUE(find("xyz").empty());
  // Quotes and wildcards typed by the user are plain text of a bound value.
  EXPECT_EQ(find("'Brien%"), std::vector<std::string>{"O'Brien%"});
  EXPECT_TRUE(find("n' OR '1'='1").empty());
  EXPECT_EQ(find("%"), std::vector<std::string>{"O'Brien%"});  // a literal %, not "anything"
  std::string condition;
  std::vector<std::string> params;
  int32_t slot = 0;
  // A column name cannot be bound as a parameter, so one that is not a plain name is refused with
  // false.
  EXPECT_FALSE(AddPinYinSearchCondition("Name) OR (1", "zs", slot, condition, params));
  // Each search has finalized its statement by now; sqlite3_close would fail with one still open.
  sqlite3_close(db);
}
