#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "DBTestSupport.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HSqliteManage.h"

namespace {

// A patient record with its persist object, sharing the record kind's
// statements as the archive's records do.
struct Patient {
  HPatientBasicRecord record;
  HPersistObject object{PatientBasicInfoColumns(), kPatientBasicInfoColumnCount, &record};
  explicit Patient(const char* id = "", const char* last = "") {
    record.TAG_PatientID = id;
    record.TAG_PatientsLastName = last;
    object.SetStatementSlots(&PatientBasicKind().insertId, &PatientBasicKind().updateId);
    object.SetCachedSelect(&PatientBasicKind().select);
  }
};

class SessionTest : public DBTest {
 protected:
  void SetUp() override {
    DBTest::SetUp();
    db = std::make_unique<HDBSession>(File("p.db").c_str());
    ASSERT_TRUE(db->IsOpen());
    ASSERT_TRUE(db->CreateTable(PatientBasicInfo));
  }
  std::unique_ptr<HDBSession> db;
};

TEST_F(SessionTest, WithoutAnEngineEverythingFailsQuietly) {
  HDBSession none((root.Path() + "/no/such/folder/x.db").c_str());
  EXPECT_FALSE(none.IsOpen());
  EXPECT_TRUE(none.IsReadOnly());
  EXPECT_FALSE(none.BeginTransaction());
  EXPECT_EQ(none.GetUserVersion(), 0);
  Patient p("1");
  EXPECT_FALSE(none.SaveObject(&p.object));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(SessionTest, SavingInsertsThenUpdatesTheSameRow) {
  Patient p("ID-1", "Smith");
  p.record.TAG_PatientPath = "P1";
  ASSERT_TRUE(db->SaveObject(&p.object));
  EXPECT_EQ(p.object.GetRowId(), 1);
  EXPECT_EQ(p.record.TAG_PatientIndex, 1);
  const int32_t insertId = PatientBasicKind().insertId;
  EXPECT_GE(insertId, 0);

  p.record.TAG_PatientsLastName = "O'Brien";
  p.record.TAG_PatientID = "changed";  // written on insert only
  p.record.TAG_PatientPath = "elsewhere";
  ASSERT_TRUE(db->SaveObject(&p.object));
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT TAG_PatientIndex, TAG_PatientID, TAG_PatientPath, TAG_PatientsLastName "
                                 "FROM PatientBasicInfo;"),
            "1|ID-1|P1|O'Brien\n");

  // A forced insert adds a row and leaves the object's row id; a second
  // object of the kind reuses the compiled statement.
  ASSERT_TRUE(db->SaveObject(&p.object, true));
  EXPECT_EQ(p.object.GetRowId(), 1);
  Patient q("ID-2");
  ASSERT_TRUE(db->SaveObject(&q.object));
  EXPECT_EQ(PatientBasicKind().insertId, insertId);
  EXPECT_EQ(q.record.TAG_PatientIndex, 3);

  // After the engine closed, the same id compiles again.
  db->Close();
  ASSERT_TRUE(db->Open(File("p.db").c_str()));
  Patient r("ID-3");
  EXPECT_TRUE(db->SaveObject(&r.object));
  EXPECT_EQ(PatientBasicKind().insertId, insertId);
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT count(*) FROM PatientBasicInfo;"), "4\n");
}

TEST_F(SessionTest, QueryLoopsAndCursors) {
  for (const char* id : {"A", "B", "C"}) {
    Patient p(id);
    ASSERT_TRUE(db->SaveObject(&p.object));
  }
  Patient out;
  HQueryExpression all(1);
  HDBPropertyExp byId(1);
  byId.AddOrderByDesc("TAG_PatientID");
  std::string seen;
  for (bool more = db->Query(&all, &out.object, &byId); more; more = db->Query(nullptr, &out.object))
    seen += out.record.TAG_PatientID + std::to_string(out.object.GetRowId());
  EXPECT_EQ(seen, "C3B2A1");
  HQueryExpression none(1);
  none.AddAnd(MakeCharEqual("TAG_PatientID", "nobody"));
  EXPECT_FALSE(db->Query(&none, &out.object));
  EXPECT_FALSE(db->Query(nullptr, &out.object));

  // A reader with a cursor of its own keeps reading while other statements run.
  HPatientBasicRecord row;
  HObjectReader own(PatientBasicInfoColumns(), kPatientBasicInfoColumnCount, &row);
  own.SetOwnCursor(true);
  ASSERT_TRUE(db->QueryRecords(&all, &own));
  Patient other;
  EXPECT_TRUE(db->Query(&all, &other.object));
  EXPECT_TRUE(db->QueryRecords(nullptr, &own));
  EXPECT_TRUE(db->QueryRecords(nullptr, &own));
  EXPECT_FALSE(db->QueryRecords(nullptr, &own));
  // Reading on through the own cursor compiled nothing: the shared loop of
  // Query goes on, until another statement is compiled.
  EXPECT_TRUE(db->Query(nullptr, &other.object));
  int32_t count = 0;
  EXPECT_TRUE(db->SelectValue(&count, DB_TYPE_INT, "PatientBasicInfo", "count(*)", &all));
  EXPECT_FALSE(db->Query(nullptr, &other.object));
}

TEST_F(SessionTest, ValuesDeletesAndFixedTexts) {
  for (const char* id : {"A", "B", "C"}) {
    Patient p(id, std::string(40, id[0]).c_str());
    ASSERT_TRUE(db->SaveObject(&p.object));
  }
  char fixed[HDBSession::kFixedTextSize];
  std::memset(fixed, 'z', sizeof fixed);
  HQueryExpression byId(1);
  byId.AddAnd(MakeCharEqual("TAG_PatientID", "A"));
  ASSERT_TRUE(db->SelectValue(fixed, DB_TYPE_CHARS, "PatientBasicInfo", "TAG_PatientsLastName", &byId));
  EXPECT_EQ(std::string(fixed), std::string(31, 'A'));  // cut to the array, never past it
  ASSERT_TRUE(db->SelectValue(fixed, DB_TYPE_CHARS, "PatientBasicInfo", "TAG_PatientComment", &byId));
  EXPECT_STREQ(fixed, "");

  HDBColumnValue assignment[] = {{"TAG_PatientComment", "seen", false}, {"TAG_AnimalSpecies", "TAG_AnimalSpecies+2", true}};
  HQueryExpression notA(1);
  notA.AddAnd(MakeCharNotEqual("TAG_PatientID", "A"));
  ASSERT_TRUE(db->UpdateRecords("PatientBasicInfo", assignment, 2, &notA));
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT TAG_PatientID, TAG_PatientComment, TAG_AnimalSpecies FROM PatientBasicInfo;"),
            "A||-1\nB|seen|1\nC|seen|1\n");

  int32_t deleteId = -1;
  HQueryExpression placeholder(1);
  placeholder.AddAnd(MakeColumnEqual("TAG_PatientID", "?1"));
  HDBColumnValue key("TAG_PatientID", "B", false);
  ASSERT_TRUE(db->DeleteRecords("PatientBasicInfo", &placeholder, &key, 1, &deleteId));
  EXPECT_GE(deleteId, 0);
  key = HDBColumnValue("TAG_PatientID", "C", false);
  ASSERT_TRUE(db->DeleteRecords("PatientBasicInfo", &placeholder, &key, 1, &deleteId));
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT TAG_PatientID FROM PatientBasicInfo;"), "A\n");
  HDBColumnValue a("TAG_PatientID", "A", false);
  HDBRecordSet* rows = db->SelectPrepared("PatientBasicInfo", "TAG_PatientID", &placeholder, nullptr, &a, 1, nullptr);
  ASSERT_NE(rows, nullptr);
  EXPECT_STREQ(rows->GetText(0, ""), "A");
  EXPECT_TRUE(db->RecordExists("PatientBasicInfo", &byId));
}

TEST_F(SessionTest, UpgradeKeepsSharedColumnsAndRenamesInPlace) {
  Sqlite(File("p.db"), "DROP TABLE PatientBasicInfo; CREATE TABLE PatientBasicInfo (TAG_PatientIndex INTEGER PRIMARY "
                       "KEY, TAG_PatientID, Obsolete); INSERT INTO PatientBasicInfo VALUES (5,'kept','gone');");
  EXPECT_FALSE(db->TableMatchesDescriptor(PatientBasicInfo));
  ASSERT_TRUE(db->UpgradeTable(PatientBasicInfo));
  EXPECT_TRUE(db->TableMatchesDescriptor(PatientBasicInfo));
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT TAG_PatientIndex, TAG_PatientID, TAG_AnimalSpecies FROM PatientBasicInfo;"),
            "5|kept|0\n");
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT name FROM sqlite_master WHERE type='index' ORDER BY name;"),
            "PatientBasicInfo_INDEX\nPatientBasicInfo_INDEX1\n");
  ASSERT_TRUE(db->UpgradeTable(ExamFiles));  // a missing table is only created
  EXPECT_TRUE(db->TableMatchesDescriptor(ExamFiles));

  Sqlite(File("p.db"), "CREATE TABLE R (a, b); INSERT INTO R VALUES (1, 2); CREATE TABLE Ra (a);");
  const char* const from[] = {"a"};
  const char* const to[] = {"first"};
  ASSERT_TRUE(db->RenameColumns("R", from, to, 1));
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT name FROM pragma_table_info('R');"), "first\nb\n");
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT name FROM pragma_table_info('Ra');"), "a\n");
  const char* const hostile[] = {"b TO x; DROP TABLE R; --"};
  EXPECT_FALSE(db->RenameColumns("R", hostile, to, 1));
  EXPECT_FALSE(db->RenameColumns("Missing", from, to, 1));
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT * FROM R;"), "1|2\n");

  // A changed index is dropped and made again; a missing one is made.
  Sqlite(File("p.db"), "DROP INDEX PatientBasicInfo_INDEX1; DROP INDEX PatientBasicInfo_INDEX;"
                       " CREATE INDEX PatientBasicInfo_INDEX ON PatientBasicInfo(TAG_PatientsLastName);");
  ASSERT_TRUE(db->SyncIndexes(PatientBasicInfo));
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT name FROM pragma_index_info('PatientBasicInfo_INDEX');"), "TAG_PatientID\n");
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT name FROM pragma_index_info('PatientBasicInfo_INDEX1');"), "TAG_Birth\n");
  EXPECT_TRUE(db->CreateIndexes(TeleArchivesList));
}

// A full disk and a busy database: the layer's errors, and nothing lost.
TEST_F(SessionTest, FullDiskFailsTheWriteAndKeepsWhatWasThere) {
  Patient first("before");
  ASSERT_TRUE(db->SaveObject(&first.object));
  const std::string before = Snapshot(File("p.db"));
  ASSERT_TRUE(db->Execute(("PRAGMA max_page_count = " + std::to_string(db->PageCount())).c_str()));
  ASSERT_TRUE(db->BeginTransaction());
  bool saved = true;
  for (int i = 0; i < 200 && saved; ++i) {
    Patient p(std::string(500, 'x').c_str());
    saved = db->SaveObject(&p.object);
  }
  EXPECT_FALSE(saved);
  EXPECT_NE(host.log.find("DB_FULL[13]"), std::string::npos);
  EXPECT_TRUE(db->Rollback());
  EXPECT_EQ(Snapshot(File("p.db")), before);
}

TEST_F(SessionTest, ABusyDatabaseWaitsThenFailsWithoutAMessage) {
  Patient first("before");
  ASSERT_TRUE(db->SaveObject(&first.object));
  db->GetEngine()->SetBusyTimeout(20);
  {
    SqliteShell shell(File("p.db"));
    ASSERT_NE(shell.Run("BEGIN EXCLUSIVE; INSERT INTO PatientBasicInfo (TAG_PatientID) VALUES ('shell');")
                  .find("done-marker"),
              std::string::npos);
    EXPECT_FALSE(db->BeginTransaction());
    EXPECT_NE(host.log.find("DB_BUSY[5]"), std::string::npos);
    Patient p("blocked");
    EXPECT_FALSE(db->SaveObject(&p.object));
    shell.Run("ROLLBACK;");
  }
  EXPECT_TRUE(host.errors.empty());
  EXPECT_TRUE(db->BeginTransaction());
  Patient p("after");
  EXPECT_TRUE(db->SaveObject(&p.object));
  EXPECT_TRUE(db->Commit());
  EXPECT_EQ(Sqlite(File("p.db"), "SELECT TAG_PatientID FROM PatientBasicInfo ORDER BY rowid;"), "before\nafter\n");
}

// An engine whose commit fails as a full or write-protected disk does.
class FailingCommit : public HSqliteManage {
 public:
  FailingCommit(int32_t code, HDBEventNotify* notify) : HSqliteManage(notify), m_code(code) {}
  int32_t Commit() override {
    GetNotify()->OnError(m_code, "simulated", "COMMIT;");
    return m_code;
  }

 private:
  int32_t m_code;
};

TEST_F(SessionTest, FailedCommitsShowTheirMessageOnce) {
  struct Case {
    int32_t code;
    const char* message;
  } cases[] = {{13, "Operation failed. No enough space. Please clean the disk and retry."},
               {8, "Operation failed. Disk is in write-protect."},
               {5, nullptr}};
  for (const Case& c : cases) {
    host.errors.clear();
    FailingCommit engine(c.code, nullptr);
    ASSERT_EQ(engine.Open(File("p.db").c_str()), 0);
    HDBSession session(&engine, nullptr);
    ASSERT_TRUE(session.BeginTransaction());
    EXPECT_FALSE(session.Commit());
    EXPECT_TRUE(session.InTransaction());  // no rollback of its own
    if (c.message) {
      ASSERT_EQ(host.errors.size(), 1u);
      EXPECT_EQ(host.errors[0], c.message);
    } else {
      EXPECT_TRUE(host.errors.empty());
    }
    session.Rollback();
  }
}

TEST_F(SessionTest, ErrorLogEntriesAndTheirNames) {
  EXPECT_STREQ(ResultCodeName(1024), "DB_ERROR");
  EXPECT_STREQ(ResultCodeName(1), "DB_ERROR");
  EXPECT_STREQ(ResultCodeName(27), "UNKNOWN_ERROR");
  EXPECT_STREQ(ResultCodeName(-1), "UNKNOWN_ERROR");
  EXPECT_STREQ(ResultCodeName(101), "DB_DONE");

  HDBEventNotify notify;
  notify.OnError(1024, "Invalid field index requested", nullptr);
  EXPECT_EQ(host.log, "2010-03-04 05:06:07\nDB_ERROR[1024]: Invalid field index requested\n\n");
  EXPECT_EQ(host.logPath, "D:\\sqlite_error.txt");
  EXPECT_EQ(notify.TakeLastError(), 1024);
  EXPECT_EQ(notify.TakeLastError(), 0);
  EXPECT_EQ(notify.TakeLastMessage(), "DB_ERROR[1024]: Invalid field index requested");

  // Whatever a caller wrote into its own statement stays out of the log.
  host.log.clear();
  host.config["UDBTempDir"] = "D:\\T7\\temporary\\";
  EXPECT_FALSE(db->Execute("INSERT INTO NoSuchTable VALUES ('Secret Owner');"));
  EXPECT_EQ(host.logPath, "D:\\T7\\temporary\\sqlite_error.txt");
  EXPECT_EQ(host.log.find("Secret"), std::string::npos);
  EXPECT_NE(host.log.find("INSERT INTO NoSuchTable VALUES ('?');"), std::string::npos);
}

}  // namespace
