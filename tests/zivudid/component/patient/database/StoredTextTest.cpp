// Text crosses into the database as UTF-8 and comes back in the program's
// code page (ISO-8859-1 under the layer's default host); the sqlite3 shell
// and Python's sqlite3 module read what the layer wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DBTestSupport.h"
#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/component/patient/database/HDBText.h"

namespace {

// "Müller" as the program holds it and as the store must hold it.
const std::string kLocal = "M\xFCller";
const char* const kStoredHex = "4DC3BC6C6C6572";

class StoredTextTest : public DBTest {
 protected:
  void SetUp() override {
    DBTest::SetUp();
    engine.reset(CreateDatabaseEngine("Sqlite", nullptr));
    ASSERT_EQ(engine->Open(File("t.db").c_str()), 0);
    ASSERT_EQ(engine->Execute("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name);"), 0);
  }
  // Every Name as the layer reads it, by Id.
  std::vector<std::string> ReadNames() {
    std::vector<std::string> names;
    for (HDBRecordSet* r = engine->Query("SELECT Name FROM T ORDER BY Id;", false); r && !r->IsEOF();
         r->MoveNext()) {
      // Asked twice: the first answer must still hold after the second.
      const char* first = r->GetText(0, "");
      r->GetTextByName("Name", "");
      names.emplace_back(first);
    }
    return names;
  }
  std::unique_ptr<HDBManage> engine;
};

// A function of the program's that echoes its argument, as the program sees it.
void Echo(sqlite3_context* context, int, sqlite3_value** argv) { DBResultText(context, DBArgText(argv[0])); }

TEST_F(StoredTextTest, EveryWayInStoresUtf8AndEveryWayOutGivesTheProgramsBytes) {
  ASSERT_EQ(engine->CreateFunction("Echo", nullptr, &Echo, 1), 0);
  // A literal in the statement, a bound value, and a function's result.
  ASSERT_EQ(engine->Execute(("INSERT INTO T VALUES (1, '" + kLocal + "');").c_str()), 0);
  HDBStatement* insert = engine->Prepare("INSERT INTO T VALUES (?1, ?2);", -1, true);
  ASSERT_NE(insert, nullptr);
  ASSERT_EQ(insert->BindInt(1, 2), 0);
  ASSERT_EQ(insert->BindText(2, kLocal.c_str()), 0);
  EXPECT_EQ(insert->Execute(), nullptr);
  engine->ReleaseStatement(insert);
  ASSERT_EQ(engine->Execute(("INSERT INTO T VALUES (3, Echo('" + kLocal + "'));").c_str()), 0);

  const std::string row = std::string(kStoredHex) + "|6\n";
  EXPECT_EQ(Sqlite(File("t.db"), "SELECT hex(Name) || '|' || length(Name) FROM T ORDER BY Id;"), row + row + row);
  ProgramResult python = RunProgram({"python3", "-c",
                                     "import sqlite3, sys\n"
                                     "for (n,) in sqlite3.connect(sys.argv[1]).execute('SELECT Name FROM T'):\n"
                                     "  print(n == 'M\\u00fcller')\n",
                                     File("t.db")});
  EXPECT_EQ(python.status, 0);
  EXPECT_EQ(python.out, "True\nTrue\nTrue\n");

  EXPECT_EQ(ReadNames(), std::vector<std::string>(3, kLocal));
  std::vector<std::string> rows;
  engine->Execute(
      "SELECT Name FROM T;",
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->emplace_back(values[0]);
        return 0;
      },
      &rows);
  EXPECT_EQ(rows, std::vector<std::string>(3, kLocal));
  // Searches match characters, whichever side they come from.
  HDBStatement* find = engine->Prepare("SELECT count(*) FROM T WHERE Name LIKE ?1 AND CharLike(Name, ?2);", -1, true);
  ASSERT_NE(find, nullptr);
  find->BindText(1, "M_ller");
  find->BindText(2, "M_ller");
  HDBRecordSet* found = find->Execute();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetInt(0, -1), 3);
  engine->ReleaseStatement(find);
}

TEST_F(StoredTextTest, RowsWrittenByOthersReadAsTheyWereWritten) {
  engine->Close();
  // Older rows in the program's own bytes beside a peer's UTF-8 rows; a
  // character the code page lacks ("名") cannot come back as itself.
  Sqlite(File("t.db"),
         "INSERT INTO T VALUES (1, CAST(X'4DFC6C6C6572' AS TEXT)), (2, 'M\xC3\xBCller'), (3, 'x\xE5\x90\x8D'),"
         " (4, 'plain');");
  ASSERT_EQ(engine->Open(File("t.db").c_str()), 0);
  EXPECT_EQ(ReadNames(), (std::vector<std::string>{kLocal, kLocal, "x?", "plain"}));
}

TEST(StoredText, OnlyWellFormedUtf8CountsAsUtf8) {
  struct Case {
    const char* bytes;
    bool valid;
  } cases[] = {
      {"plain", true},           {"M\xC3\xBCller", true},  {"\xE5\x90\x8D", true},  {"\xF0\x9F\x98\x80", true},
      {"M\xFCller", false},      {"\xD5\xC5\xC8\xFD", false},  // GBK, as older rows hold it
      {"\xC1\x81", false},       {"\xE0\x80\x80", false},  {"\xED\xA0\x80", false},  // over-long, surrogate
      {"\xF4\x90\x80\x80", false}, {"\xE5\x90", false},                                // beyond U+10FFFF, cut
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes, std::strlen(c.bytes)), c.valid) << c.bytes;
}

}  // namespace
