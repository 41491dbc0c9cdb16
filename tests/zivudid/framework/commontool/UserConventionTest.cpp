/*
 * Checks a key and value store kept in an SQLite file, and the helpers that build SQL conditions
 * from user input. The store tests write through HUserConvention inside a temporary root and then
 * read the same file with the sqlite3 shell, so an error shared by the store's reader and writer
 * cannot hide. The setters return whether the key was there already, so false after a first write
 * is the expected answer. The store's path comes from the process-wide environment configuration,
 * which must be set before a store is constructed. The last test runs the conditions against a
 * real table, since only the matched rows show that the escaping works.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "support/RunProgram.h"

namespace {

// The sqlite3 shell as an independent reader of the store's file.
std::string Sqlite(const std::string& hostFile, const std::string& sql) {
  // The shell must be installed at this path. A failed status is reported without ending the test,
  // and the output is returned either way.
  ProgramResult r = RunProgram({"/usr/bin/sqlite3", hostFile, sql});
  EXPECT_EQ(r.status, 0) << sql;
  return r.out;
}

// The configuration is a singleton, so it is reset on both sides of each test: a path set by one
// test would otherwise lead the next store to the wrong file.
class UserConventionTest : public ::testing::Test {
 protected:
  void SetUp() override { HEnvironmentConfig::Instance().Reset(); }
  void TearDown() override { HEnvironmentConfig::Instance().Reset(); }
  TempRoot root;
};

TEST_F(UserConventionTest, DefaultFileHoldsOneRowPerKeyReadableBySqliteShell) {
  std::string host = root.Host(HUserConvention::kDefaultPath);
  {
    // The inner scope closes the store before the shell opens the file.
    HUserConvention store;
    ASSERT_TRUE(store.IsReady());
    EXPECT_EQ(store.GetPath(), "D:\\T7\\temporary\\UTemp.UDB");
    EXPECT_FALSE(store.SetInt("TAG_SendMediumType", 3));  // new key: insert
    EXPECT_TRUE(store.SetInt("TAG_SendMediumType", -12));  // existing key: update
    EXPECT_FALSE(store.SetString("TAG_SendInitPath", "E:\\O'Brien"));
    // Doubles are stored as text with seven decimals, which is why the shell later shows
    // 0.5000000.
    EXPECT_FALSE(store.SetDouble("TAG_Ratio", 0.5));
    int32_t v = 0;
    EXPECT_TRUE(store.GetInt("TAG_SendMediumType", v));
    EXPECT_EQ(v, -12);
  }
  EXPECT_EQ(Sqlite(host, "SELECT name FROM pragma_table_info('UserInfo');"), "TAG_UserInfoID\nTAG_UserInfoValue\n");
  EXPECT_EQ(Sqlite(host, "SELECT TAG_UserInfoID || '=' || TAG_UserInfoValue FROM UserInfo ORDER BY rowid;"),
            "TAG_SendMediumType=-12\nTAG_SendInitPath=E:\\O'Brien\nTAG_Ratio=0.5000000\n");

  // A row written by the shell is read back by a new store.
  Sqlite(host, "INSERT INTO UserInfo VALUES ('TAG_Wide', '70000');");
  HUserConvention again;
  int16_t s = 0;
  // The text 70000 is too wide for 16 bits and is narrowed without an error: 70000 - 65536 = 4464.
  EXPECT_TRUE(again.GetShort("TAG_Wide", s));
  EXPECT_EQ(s, 4464);
  double d = 0;
  EXPECT_TRUE(again.GetDouble("TAG_Ratio", d));
  EXPECT_DOUBLE_EQ(d, 0.5);
}

TEST_F(UserConventionTest, KeysAreDataNeverSql) {
  HUserConvention store;
  ASSERT_TRUE(store.IsReady());
  store.SetString("plain", "kept");
  // A key shaped like an SQL condition matches nothing and changes nothing.
  const char* hostile = "x' OR '1'='1";
  char buf[256] = "untouched";
  // A missed read must leave the caller's buffer alone, so callers can preset a default.
  EXPECT_FALSE(store.GetString(hostile, buf, 255));
  EXPECT_STREQ(buf, "untouched");
  // False says that a new row was inserted. Had the key acted as a condition, the row "plain"
  // would have been overwritten; instead the table ends with two rows.
  EXPECT_FALSE(store.SetString(hostile, "evil"));
  EXPECT_TRUE(store.GetString("plain", buf, 255));
  EXPECT_STREQ(buf, "kept");
  EXPECT_TRUE(store.GetString(hostile, buf, 255));
  EXPECT_STREQ(buf, "evil");
  EXPECT_EQ(Sqlite(root.Host(store.GetPath()), "SELECT count(*) FROM UserInfo;"), "2\n");
}

TEST_F(UserConventionTest, StringCapacityAndAbsentKeys) {
  HUserConvention store;
  store.SetString("k255", std::string(255, 'a').c_str());
  store.SetString("k256", std::string(256, 'b').c_str());
  // The capacity passed to GetString leaves out the terminator, so 255 goes with a buffer of 256
  // bytes. A value of 256 characters is refused and not cut.
  char buf[256];
  EXPECT_TRUE(store.GetString("k255", buf, 255));
  EXPECT_EQ(std::string(buf), std::string(255, 'a'));
  EXPECT_FALSE(store.GetString("k256", buf, 255));
  int32_t v = 77;
  EXPECT_FALSE(store.GetInt("missing", v));
  EXPECT_EQ(v, 77);
  // With a null buffer the call only tells whether the key exists.
  EXPECT_TRUE(store.GetString("k255", nullptr, 255));
}

TEST_F(UserConventionTest, ConfiguredPathAndDamagedFileIsRebuilt) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nUserConvention_PID=E:\\Prefs\\u.udb\n");
  // SetFile and Load must both come before the store is constructed, or it would open the default
  // path.
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  // The file exists but has no SQLite header, so opening alone cannot succeed: the store has to
  // replace the file to become ready.
  root.WriteFile("E:\\Prefs\\u.udb", std::string(4096, 'Z'));  // not a database
  {
    HUserConvention store;
    EXPECT_EQ(store.GetPath(), "E:\\Prefs\\u.udb");
    ASSERT_TRUE(store.IsReady());
    EXPECT_FALSE(store.SetInt("a", 1));
    EXPECT_TRUE(store.Begin());
    EXPECT_TRUE(store.SetInt("a", 2));
    EXPECT_TRUE(store.Commit());
  }
  // One row with 2 shows that the second write updated the row and that the transaction reached
  // the file.
  EXPECT_EQ(Sqlite(root.Host("E:\\Prefs\\u.udb"), "SELECT TAG_UserInfoValue FROM UserInfo;"), "2\n");
}

// Programs started together (or stores opened on several threads) find no
// file, and each makes the table: the later ones must take the table the
// first made, not give up on the store for their whole run.
TEST_F(UserConventionTest, StoresOpenedTogetherOnAFreshFileAllWork) {
  const std::string host = root.Host(HUserConvention::kDefaultPath);
  constexpr int kStores = 4;
  for (int round = 0; round < 25; ++round) {
    // Each round must begin without a file, since the race to create the table exists only then.
    // In the first round there is nothing to remove, and the result is ignored.
    std::remove(host.c_str());
    std::atomic<int> waiting{kStores};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kStores; ++i)
      threads.emplace_back([&, i] {
        // The counter acts as a starting gate: each thread takes one off and waits for zero, so
        // the four constructors begin as close together as possible.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
        HUserConvention store;
        // Every thread writes a key of its own, so SetInt has to report an insert. A store that
        // failed to open or a key already present leaves the count below four.
        if (store.IsReady() && !store.SetInt(("k" + std::to_string(i)).c_str(), i)) ready.fetch_add(1);
      });
    for (auto& t : threads) t.join();
    ASSERT_EQ(ready.load(), kStores) << "round " << round;
    ASSERT_EQ(Sqlite(host, "SELECT count(*) FROM UserInfo;"), std::to_string(kStores) + "\n") << "round " << round;
  }
}

}  // namespace

#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/framework/commontool/HToolkit.h"

namespace {

// The condition helpers against a real SQLite database: hostile values stay
// values, and LIKE wildcards typed by the user are the only wildcards.
TEST(SqlConditions, BoundValuesAndEscapedLike) {
  // Declared before the database, so the database is closed before the folder goes away.
  TempRoot root;
  HDBSession db((root.Path() + "/t.db").c_str());
  ASSERT_TRUE(db.IsOpen());
  ASSERT_TRUE(db.Execute("CREATE TABLE P (Name TEXT);"));
  // Prepares, binds, runs and counts the rows, and releases the statement before returning. It
  // serves the inserts as well, whose count is not used.
  auto run = [&](const std::string& sql, const std::vector<std::string>& params) {
    HDBStatement* s = db.GetEngine()->Prepare(sql.c_str(), -1, true);
    EXPECT_NE(s, nullptr) << sql;
    size_t rows = 0;
    if (!s) return rows;
    // SQLite numbers its placeholders from 1, the vector from 0.
    for (size_t i = 0; i < params.size(); ++i) s->BindText(static_cast<int32_t>(i + 1), params[i].c_str());
    for (HDBRecordSet* r = s->Execute(); r && !r->IsEOF(); r->MoveNext()) ++rows;
    db.GetEngine()->ReleaseStatement(s);
    return rows;
  };
  for (const char* n : {"O'Brien", "50% off", "500 off", "a_b", "axb", "x' OR '1'='1"}) run("INSERT INTO P VALUES (?);", {n});
  auto count = [&](const HSqlCondition& c) { return run("SELECT Name FROM P WHERE " + c.text + ";", c.params); };
  EXPECT_EQ(count(SqlEqualsText("Name", "O'Brien")), 1u);
  EXPECT_EQ(count(SqlEqualsText("Name", "x' OR '1'='1")), 1u);
  EXPECT_EQ(count(SqlEqualsText("Name", "nobody' OR '1'='1")), 0u);
  // The pattern becomes 50!%%, where only the last % is a wildcard: it finds "50% off" but not
  // "500 off".
  EXPECT_EQ(count(SqlLikeText("Name", "50%*")), 1u);  // % is literal
  EXPECT_EQ(count(SqlLikeText("Name", "a_b")), 1u);   // _ is literal
  EXPECT_EQ(count(SqlLikeText("Name", "a?b")), 2u);   // ? is the user's one-character wildcard
  EXPECT_EQ(count(SqlLikeText("Name", "O'*")), 1u);
  EXPECT_EQ(SqlLikeText("Name;DROP TABLE P", "x").text, "");
}

}  // namespace
