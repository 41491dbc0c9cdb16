/*
 * Exercises the database engine through its public calls, with real sqlite files in a temporary
 * folder. Apart from the pattern-matching test, each test starts from an open engine on a fresh
 * e.db holding the same three-row table, so row numbers and values in the checks refer to that
 * table. Results are checked through return codes, the error kept until TakeLastError, the
 * recorded log, the commit counter, the sqlite3 shell and the raw bytes of the file. Several tests
 * close and reopen the engine, because what survives a close is part of what they check.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "DBTestSupport.h"
#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/component/patient/database/HSqliteManage.h"

namespace {

class CountingNotify : public HDBEventNotify {
 public:
  // Holds only a pointer to the fixture's counter, so the counter has to outlive the engine that
  // is given this object.
  explicit CountingNotify(int32_t* commits) : m_commits(commits) {}
  void OnCommit() override { ++*m_commits; }

 private:
  int32_t* m_commits;
};

class EngineTest : public DBTest {
 protected:
  // The base SetUp goes first so that the recording host is installed before the engine exists.
  // Row 2 carries both the NULL name and the two-byte blob that the field tests rely on.
  void SetUp() override {
    DBTest::SetUp();
    engine.reset(CreateDatabaseEngine("Sqlite", new CountingNotify(&commits)));
    ASSERT_EQ(engine->Open(File("e.db").c_str()), 0);
    ASSERT_EQ(engine->Execute("CREATE TABLE T (Id INTEGER PRIMARY KEY, Name, Data); "
                              "INSERT INTO T VALUES (1,'a',NULL),(2,NULL,x'0102'),(3,'c',NULL);"),
              0);
  }
  // Fills the file with more pages and overwrites two of them; the engine
  // is left closed.
  void DamageTheFile() {
    // 2000 blobs of 100 bytes are about 200,000 bytes, so the file reaches well past the bytes
    // overwritten below.
    engine->Execute("CREATE TABLE Big (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                    "INSERT INTO Big SELECT randomblob(100) FROM n;");
    // Closing first means the overwriting is done on a file the engine no longer holds open.
    engine->Close();
    // Opening for both reading and writing keeps the existing content; output mode alone would
    // truncate the file.
    std::fstream f(File("e.db"), std::ios::in | std::ios::out | std::ios::binary);
    // With 4096-byte pages the junk covers bytes 12288 to 20479, the fourth and fifth pages. The
    // file header on the first page stays intact, so the file still looks like a database.
    f.seekp(4096 * 3);
    const std::string junk(4096 * 2, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  // Declared before the engine, so it is destroyed after it and the notifier's pointer stays valid
  // throughout.
  int32_t commits = 0;
  std::unique_ptr<HDBManage> engine;
};

TEST_F(EngineTest, DriversAndTransactions) {
  // Driver names compare exactly: "Sqlite" is known, "sqlite" gives null.
  EXPECT_EQ(CreateDatabaseEngine("sqlite", nullptr), nullptr);
  EXPECT_EQ(engine->Commit(), 0);  // outside a transaction: nothing
  EXPECT_EQ(commits, 0);
  EXPECT_EQ(engine->Begin(), 0);
  // The inner begin adds no nesting level, so the single Commit below ends the transaction and
  // notifies once.
  EXPECT_EQ(engine->BeginImmediate(), 0);  // inside one: nothing
  EXPECT_TRUE(engine->InTransaction());
  EXPECT_EQ(engine->Execute("INSERT INTO T VALUES (4,'d',NULL);"), 0);
  EXPECT_EQ(engine->Commit(), 0);
  EXPECT_EQ(commits, 1);
  EXPECT_FALSE(engine->InTransaction());
  EXPECT_EQ(engine->GetUserVersion(), 0);
  EXPECT_EQ(engine->SetUserVersion(10200), 0);
  EXPECT_EQ(engine->GetUserVersion(), 10200);
  engine->Close();
  // A closed engine still answers: -1 for the version, 1 for a begin, and read-only.
  EXPECT_EQ(engine->GetUserVersion(), -1);
  EXPECT_EQ(engine->Begin(), 1);
  EXPECT_TRUE(engine->IsReadOnly());
}

TEST_F(EngineTest, SharedAndDetachedCursors) {
  HDBRecordSet* shared = engine->Query("SELECT Id FROM T ORDER BY Id;", false);
  ASSERT_NE(shared, nullptr);
  HDBRecordSet* detached = engine->Query("SELECT Name FROM T ORDER BY Id;", true);
  ASSERT_NE(detached, nullptr);
  // The next compile ends the shared cursor; the detached one reads on.
  EXPECT_TRUE(shared->IsEOF());
  // A query that matches no row returns null instead of an empty record set.
  EXPECT_EQ(engine->Query("SELECT Id FROM T WHERE Id > 99;", false), nullptr);
  EXPECT_STREQ(detached->GetText(0, "-"), "a");
  // 100 and 101 are sqlite's row and done codes. Query already stands on the first row, so the
  // moves go from 'a' to NULL, to 'c', and then to the end.
  EXPECT_EQ(detached->MoveNext(), 100);
  EXPECT_STREQ(detached->GetText(0, "-"), "-");  // NULL gives the default
  EXPECT_EQ(detached->GetInt(0, 7), 0);           // but a number reads 0
  EXPECT_EQ(detached->MoveNext(), 100);
  EXPECT_EQ(detached->MoveNext(), 101);
  EXPECT_TRUE(detached->IsEOF());
  EXPECT_STREQ(detached->GetText(0, "-"), "-");  // finalized at the end
  EXPECT_EQ(engine->ReleaseRecordSet(detached), 0);
}

TEST_F(EngineTest, FieldAccessReportsBadIndexesAndNames) {
  HDBRecordSet* rows = engine->Query("SELECT Id, Name, Data FROM T WHERE Id = 2;", false);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->FieldCount(), 3);
  EXPECT_STREQ(rows->GetText(-1, "dflt"), "dflt");
  EXPECT_EQ(engine->TakeLastError(), DB_RESULT_INVALID_FIELD);
  EXPECT_NE(host.log.find("DB_ERROR[1024]: Invalid field index requested"), std::string::npos);
  EXPECT_EQ(rows->FieldIndex("name"), -1);  // names compare exactly
  EXPECT_STREQ(rows->GetTextByName("name", "dflt"), "dflt");
  // Zero shows two things: the earlier take cleared the index error, and an unknown name gives the
  // default without recording an error.
  EXPECT_EQ(engine->TakeLastError(), 0);
  EXPECT_EQ(rows->FieldType(1), DB_FIELD_NULL);
  EXPECT_TRUE(rows->IsNullByName("Name"));
  int32_t length = -1;
  const char fallback[] = "f";
  EXPECT_EQ(rows->GetBlobByName("Name", length, fallback), nullptr);  // NULL: none, not the default
  EXPECT_EQ(length, 0);
  // The 9 is a marker: an unknown name returns the fallback pointer itself and leaves the length
  // untouched, whereas a NULL field sets it to 0.
  length = 9;
  EXPECT_EQ(rows->GetBlobByName("Nope", length, fallback), fallback);
  EXPECT_EQ(length, 9);
  const auto* blob = static_cast<const uint8_t*>(rows->GetBlob(2, length, nullptr));
  ASSERT_EQ(length, 2);
  EXPECT_EQ(blob[1], 2);
}

TEST_F(EngineTest, StatementsRerunCacheAndDieOnBadBinds) {
  HDBStatement* insert = engine->Prepare("INSERT INTO T (Name) VALUES (?1);", -1, true);
  ASSERT_NE(insert, nullptr);
  insert->BindText(1, "x");
  // An INSERT yields no rows, so null is not a failure here; the error check after the second run
  // tells the difference.
  EXPECT_EQ(insert->Execute(), nullptr);
  EXPECT_EQ(insert->Reset(), 0);
  insert->BindText(1, "y");
  insert->Execute();
  EXPECT_EQ(engine->TakeLastError(), 0);
  EXPECT_NE(insert->BindInt(0, 1), 0);  // out of range: reported and finalized
  EXPECT_FALSE(insert->IsValid());
  engine->ReleaseStatement(insert);
  // The shell is a separate process, so a count of 2 shows both inserts reached the file.
  EXPECT_EQ(Sqlite(File("e.db"), "SELECT count(*) FROM T WHERE Name IN ('x','y');"), "2\n");

  const int32_t id = NewStatementId();
  HDBStatement* cached = engine->Prepare("SELECT Name FROM T WHERE Id = ?1;", id, false);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(engine->GetCachedStatement(id), cached);
  cached->BindInt(1, 3);
  HDBRecordSet* rows = cached->Execute();
  ASSERT_NE(rows, nullptr);
  EXPECT_STREQ(rows->GetText(0, ""), "c");
  EXPECT_EQ(rows->MoveNext(), 101);
  EXPECT_TRUE(cached->IsValid());  // cached statements outlive their rows
  engine->Close();
  ASSERT_EQ(engine->Open(File("e.db").c_str()), 0);
  // Closing empties the cache, so an id kept across a reopen needs a new Prepare.
  EXPECT_EQ(engine->GetCachedStatement(id), nullptr);
}

// Negating the smallest 64-bit integer has no 64-bit result, so sqlite's abs fails on row 3. The
// loop counts rows 1 and 2, then the failed move makes IsEOF true. The loop therefore ends just as
// it would after the last row, and only TakeLastError reveals the failure.
TEST_F(EngineTest, AFailedStepEndsTheReadingLoop) {
  // The third row's value overflows, which fails that step.
  HDBRecordSet* rows =
      engine->Query("SELECT CASE WHEN Id = 3 THEN abs(-9223372036854775807 - 1) ELSE Id END FROM T ORDER BY Id;", true);
  ASSERT_NE(rows, nullptr);
  int32_t seen = 0;
  while (!rows->IsEOF()) {
    ++seen;
    rows->MoveNext();
  }
  EXPECT_EQ(seen, 2);
  EXPECT_NE(engine->TakeLastError(), 0);
  engine->ReleaseRecordSet(rows);
}

TEST_F(EngineTest, CatalogueAndPragmaQuestionsBindTheirNames) {
  EXPECT_TRUE(engine->TableExists("T", nullptr));
  EXPECT_TRUE(engine->TableExists("T", "main"));
  // Pasted into the SQL text, this name would make the condition true; bound as a value, it is
  // merely a table that does not exist.
  EXPECT_FALSE(engine->TableExists("T' OR '1'='1", nullptr));
  EXPECT_FALSE(engine->TableExists("T", "main.x; --"));
  std::vector<std::string> names;
  EXPECT_EQ(engine->GetColumnNames("T", names), 3);
  EXPECT_EQ(names[1], "Name");
  EXPECT_EQ(engine->GetColumnNames("T) ; DROP TABLE T; --", names), 0);

  // Attach paths are values: a quote in the file name is just a character.
  const std::string other = File("it's.db");
  EXPECT_EQ(engine->Attach(other.c_str(), "other"), 0);
  EXPECT_EQ(engine->Execute("CREATE TABLE other.O (x);"), 0);
  // Detaching an unknown name counts as success, and the next line shows that names match
  // regardless of case. The failing SELECT then proves the database is really gone.
  EXPECT_EQ(engine->Detach("nothere"), 0);
  EXPECT_EQ(engine->Detach("OTHER"), 0);
  EXPECT_NE(engine->Execute("SELECT * FROM other.O;"), 0);
  EXPECT_NE(engine->Attach(other.c_str(), "x; DROP TABLE T"), 0);
  EXPECT_TRUE(engine->TableExists("T", nullptr));

  // AUTOINCREMENT matters, since sqlite keeps a stored sequence only for such tables.
  EXPECT_EQ(engine->Execute("CREATE TABLE S (Id INTEGER PRIMARY KEY AUTOINCREMENT, v); INSERT INTO S (v) VALUES (1);"), 0);
  EXPECT_EQ(engine->GetSequence("S", nullptr), 1);
  EXPECT_EQ(engine->SetSequence("S", 0, nullptr), 1);
  EXPECT_EQ(engine->SetSequence("S", 40, "main"), 0);
  EXPECT_EQ(engine->GetSequence("S", "main"), 40);

  EXPECT_FALSE(engine->SetJournalMode(nullptr, DB_JOURNAL_DELETE));
  EXPECT_FALSE(engine->SetJournalMode(nullptr, 7));
  EXPECT_EQ(engine->GetJournalMode(nullptr), DB_JOURNAL_DELETE);
  EXPECT_TRUE(engine->SetJournalMode("main", DB_JOURNAL_TRUNCATE));
  EXPECT_EQ(engine->GetJournalMode("main"), DB_JOURNAL_TRUNCATE);
  // An in-memory sqlite database cannot use the file-based journal modes, so MEMORY is tried on an
  // engine of its own.
  std::unique_ptr<HDBManage> memory(CreateDatabaseEngine("Sqlite", nullptr));
  ASSERT_EQ(memory->Open(":memory:"), 0);
  EXPECT_TRUE(memory->SetJournalMode(nullptr, DB_JOURNAL_MEMORY));

  std::string report;
  EXPECT_TRUE(engine->IntegrityCheck(&report));
  EXPECT_EQ(report, "ok");
  EXPECT_GT(engine->PageCount(), 0);
}

TEST_F(EngineTest, DamagedFileFailsTheIntegrityCheck) {
  DamageTheFile();
  // The ordinary Open accepts the damaged file, and the harm shows only in IntegrityCheck;
  // OpenReadOnly refuses the same file in a later test.
  ASSERT_EQ(engine->Open(File("e.db").c_str()), 0);
  std::string report;
  EXPECT_FALSE(engine->IntegrityCheck(&report));
  EXPECT_FALSE(report.empty());
  EXPECT_NE(report, "ok");
}

namespace {
// A file that cannot be opened reads as an empty string, which lets the missing-file case use the
// same before-and-after comparison.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

// A medium's database read in place: rows read as ever, a write is refused
// and leaves every byte of the file as it was, and what the file itself
// holds (a view calling one of the program's functions) does not run.
TEST_F(EngineTest, AReadOnlyOpeningReadsButNeitherWritesNorTrustsTheFile) {
  ASSERT_EQ(engine->Execute("CREATE VIEW Liked AS SELECT Id FROM T WHERE CharLike('a%', Name);"), 0);
  // Running the view here first shows it is valid, so its failure after the read-only opening
  // comes from that opening.
  ASSERT_EQ(engine->Execute("SELECT * FROM Liked;"), 0) << "the view runs where the file is trusted";
  engine->Close();
  const std::string before = FileBytes(File("e.db"));
  ASSERT_EQ(engine->OpenReadOnly(File("e.db").c_str()), 0);
  EXPECT_TRUE(engine->IsReadOnly());
  HDBRecordSet* rows = engine->Query("SELECT count(*) FROM T;", false);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->GetInt(0, -1), 3);
  EXPECT_NE(engine->Execute("INSERT INTO T VALUES (9,'z',NULL);"), 0);
  EXPECT_NE(engine->Execute("UPDATE T SET Name = 'x';"), 0);
  EXPECT_NE(engine->SetUserVersion(7), 0);
  EXPECT_NE(engine->Execute("SELECT * FROM Liked;"), 0) << "the file's view ran a program function";
  engine->Close();
  EXPECT_EQ(FileBytes(File("e.db")), before);
}

// What a read-only opening refuses, each with the engine left closed and
// no file made or changed.
TEST_F(EngineTest, AReadOnlyOpeningRefusesWhatIsNotASoundDatabase) {
  DamageTheFile();
  // The temporary stream is destroyed at the end of this statement, so the text is written out
  // before the engine opens the file.
  std::ofstream(File("text.db")) << "not a database, only some words of text and then more of them";
  const struct {
    const char* file;
    int32_t code;
  } kCases[] = {{"e.db", SQLITE_CORRUPT}, {"text.db", SQLITE_NOTADB}, {"missing.db", SQLITE_CANTOPEN}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string before = FileBytes(File(c.file));
    // The mask reduces an extended sqlite code to its primary one: 526, a variant of
    // SQLITE_CANTOPEN, becomes 14.
    EXPECT_EQ(engine->OpenReadOnly(File(c.file).c_str()) & 0xFF, c.code);
    EXPECT_FALSE(engine->IsOpen());
    EXPECT_EQ(FileBytes(File(c.file)), before);
  }
  EXPECT_FALSE(std::ifstream(File("missing.db")).good());
}

// Prepare and Query draw on the same fixed number of places, so once every place is held both
// return null. The statement objects remain the caller's to release even after Close.
TEST_F(EngineTest, AFullStatementTableRefusesInsteadOfOverrunning) {
  std::vector<HDBStatement*> held;
  for (int32_t i = 0; i < HDBManage::kStatementPlaces; ++i) {
    HDBStatement* s = engine->Prepare("SELECT 1;", -1, true);
    ASSERT_NE(s, nullptr);
    held.push_back(s);
  }
  EXPECT_EQ(engine->Prepare("SELECT 1;", -1, true), nullptr);
  EXPECT_EQ(engine->Query("SELECT 1;", true), nullptr);
  engine->Close();  // finalizes every place; the objects answer as empty
  EXPECT_FALSE(held[0]->IsValid());
  EXPECT_EQ(held[0]->Execute(), nullptr);
  for (HDBStatement* s : held) engine->ReleaseStatement(s);
}

// '!' escapes the next pattern character, so "a%!%" needs a literal percent sign at the end and
// matches "a50%". Byte mode compares case exactly; the other mode ignores case and reads UTF-8, so
// the two bytes c3 a9 count as one character and '_' takes the x.
TEST(CharLike, MatchesAsTheFunctionDoes) {
  struct Case {
    const char* pattern;
    const char* text;
    bool byteMode;
    bool match;
  } cases[] = {
      {"%ab!_c%", "xxab_cyy", true, true}, {"%ab!_c%", "xxabXcyy", true, false}, {"a_c", "abc", true, true},
      {"a_c", "ac", true, false},          {"", "", true, true},                  {"", "a", true, false},
      {"ABC", "abc", false, true},         {"ABC", "abc", true, false},           {"%", "", true, true},
      {"a%%_", "ab", true, true},          {"a%!%", "a50%", true, true},          {"!", "", true, true},
      {"\xc3\xa9_", "\xc3\xa9x", false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(LikeMatch(c.pattern, c.text, c.byteMode), c.match) << c.pattern;
  const char* next = nullptr;
  // The bytes c3 a9 decode as 3 * 64 + 0x29 = 0xE9. By the same sum c1 81 would be 0x41, which
  // fits in one byte, so the two-byte form is rejected and read as the replacement character.
  EXPECT_EQ(ReadPatternChar("\xc3\xa9", nullptr, &next, false), 0xE9u);
  EXPECT_EQ(ReadPatternChar("\xc1\x81", nullptr, &next, false), 0xFFFDu);  // over-long form
}

}  // namespace
