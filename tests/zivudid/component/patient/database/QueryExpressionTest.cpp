#include <gtest/gtest.h>

#include "DBTestSupport.h"
#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HDBText.h"
#include "zivudid/component/patient/database/HQueryExpression.h"

namespace {

// The values a node hands out, as text, in parameter order.
std::string ValuesOf(const HQueryExpression& e) {
  std::string out;
  for (const auto& v : e.GetValues()) {
    if (!out.empty()) out += "|";
    if (v.type == DB_TYPE_STRING) out += "'" + v.text + "'";
    else if (v.type == DB_TYPE_FLOAT) out += std::to_string(v.real);
    else out += std::to_string(v.number);
  }
  return out;
}

TEST(QueryExpression, JoinsChildrenInSlotOrderWithBoundValues) {
  HQueryExpression root(10);
  root.AddAnd(MakeIntEqual("TAG_SeriesIndex", 5));
  root.AddAnd(MakeCharEqual("MeasGUId", "abc"));
  root.AddAnd(MakeIntNotEqual("MeasId", 0));
  root.AddAnd(MakeIntEqual("DataId", -1));
  EXPECT_STREQ(root.GetText(), "TAG_SeriesIndex=?1 AND MeasGUId=?2 AND MeasId!=?3 AND DataId=?4");
  EXPECT_EQ(ValuesOf(root), "5|'abc'|0|-1");
  // Numbering can start behind a statement's own parameters.
  EXPECT_STREQ(root.GetText(16), "TAG_SeriesIndex=?16 AND MeasGUId=?17 AND MeasId!=?18 AND DataId=?19");

  // A group is bracketed only when it joins several conditions beside others.
  HQueryExpression nested(10);
  nested.AddAnd(MakeIntEqual("A", 1));
  HQueryExpression* group = MakeQueryExpression(2);
  group->AddOr(MakeIntEqual("B", 2));
  group->AddOr(MakeIntEqual("C", 3));
  nested.AddAnd(group);
  EXPECT_STREQ(nested.GetText(), "A=?1 AND (B=?2 OR C=?3)");
  nested.RemoveChild(0);
  EXPECT_STREQ(nested.GetText(), "B=?1 OR C=?2");

  // Explicit slots render in slot order; a full node replaces slot 0.
  HQueryExpression slots(10);
  slots.AddAnd(MakeIntEqual("Late", 3), 3);
  slots.AddOr(MakeIntEqual("Early", 1));
  EXPECT_STREQ(slots.GetText(), "Early=?1 AND Late=?2");
  HQueryExpression full(2);
  full.AddAnd(MakeIntEqual("One", 1));
  full.AddAnd(MakeIntEqual("Two", 2));
  EXPECT_EQ(full.AddAndGetIndex(MakeIntEqual("Three", 3)), 0);
  EXPECT_STREQ(full.GetText(), "Three=?1 AND Two=?2");
  EXPECT_EQ(full.AddAndGetIndex(MakeIntEqual("Beyond", 4), 2), -1);

  slots.Clear();
  EXPECT_FALSE(slots.HasChildren());
  EXPECT_STREQ(slots.GetText(), "");
  slots.AddAnd(MakeIntGreater("Age", 5));
  EXPECT_STREQ(slots.GetText(), "Age>?1");
}

TEST(QueryExpression, LeavesWriteTheirOperatorAndBindTheirValues) {
  struct Case {
    HQueryExpression* leaf;
    const char* text;
    const char* values;
  } cases[] = {
      {MakeIntGreater("Age", 5), "Age>?1", "5"},
      {MakeInt64Less("Stamp", -9000000000LL), "Stamp<?1", "-9000000000"},
      {MakeFloatEqual("Weight", 12.5f), "Weight=?1", "12.500000"},
      {MakeCharEqual("Name", "O'Hara"), "Name=?1", "'O'Hara'"},
      {MakeColumnEqual("DataId", "?1"), "DataId=?1", ""},
      {MakeColumnLess("TAG_StudyIndex", "(SELECT max(TAG_StudyIndex) FROM T)"),
       "TAG_StudyIndex<(SELECT max(TAG_StudyIndex) FROM T)", ""},
      {MakeIntIn("Id", {1, 2, 3}), "Id IN (?1,?2,?3)", "1|2|3"},
      {MakeCharNotIn("Sex", {"M", "F"}, 1), "Sex NOT IN (?1,?2)", "'M'|'F'"},
      {MakeSqlIn("Id", "SELECT Id FROM T"), "Id IN (SELECT Id FROM T)", ""},
      {MakeIntBetween("Age", 1, 5), "Age BETWEEN ?1 AND ?2", "1|5"},
      {MakeCharNotBetween("Name", "a", "c"), "Name NOT BETWEEN ?1 AND ?2", "'a'|'c'"},
      {MakeLike("Name", "abc", true), "Name LIKE ?1 ", "'%abc%'"},
      {MakeLike("Name", "ab_c", true), "Name LIKE ?1  ESCAPE '!' ", "'%ab!_c%'"},
      {MakeNotLike("Name", "Sm*", false), "Name NOT LIKE ?1 ", "'Sm%'"},
      {MakeLike("Name", "A*?", true), "Name LIKE ?1 ", "'%A%_%'"},
      {MakeLike("Name", "it's", true), "Name LIKE ?1 ", "'%it's%'"},
      {MakeSqlExpression("ROWID=?15"), "ROWID=?15", ""},
  };
  for (const Case& c : cases) {
    HQueryExpression root(1);
    root.AddAnd(c.leaf);
    EXPECT_STREQ(root.GetText(), c.text);
    EXPECT_EQ(ValuesOf(root), c.values) << c.text;
  }
}

TEST(QueryExpression, TextHelpers) {
  EXPECT_EQ(PrepareLikePattern("a!b"), "a!!b");
  EXPECT_EQ(PrepareLikePattern("50%_*?"), "50!%!_%_");
  char small[4] = "a_b";
  EXPECT_FALSE(PrepareLikePattern(small, 4));  // "a!_b" does not fit
  EXPECT_STREQ(small, "a_b");
  EXPECT_EQ(ReplaceAll(std::string("aXa"), "a", "aa"), "aaXaa");
  EXPECT_EQ(Int64ToText(-255, 16), "-ff");
  EXPECT_EQ(Int64ToText(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(MaskSqlLiterals("WHERE Name='O''Hara' AND Id=3"), "WHERE Name='?' AND Id=3");
}

TEST(QueryTail, RendersClausesInOrderAndRefusesWhatIsTooLong) {
  HDBPropertyExp empty(5);
  EXPECT_STREQ(empty.GetText(), "");

  HDBPropertyExp order(5);
  order.AddOrderByDesc("ExamDate");
  order.SetLimit(10);
  EXPECT_STREQ(order.GetText(), " ORDER BY ExamDate DESC LIMIT 10");

  HDBPropertyExp grouped(5);
  grouped.AddGroupBy("A");
  grouped.AddGroupBy("B");
  grouped.AddOrderByAsc("A");
  grouped.AddOrderByCollate("B", "NOCASE");
  HQueryExpression having(1);
  having.AddAnd(MakeIntGreater("count(*)", 2));
  grouped.SetHaving(&having);
  grouped.SetOffset(3);
  EXPECT_STREQ(grouped.GetText(4), " GROUP BY A,B HAVING count(*)>?4 ORDER BY A ASC,B COLLATE NOCASE OFFSET 3");

  HDBPropertyExp full(2);
  full.AddOrderByAsc("A");
  full.AddOrderByAsc("B");
  full.AddOrderByAsc("C");
  EXPECT_STREQ(full.GetText(), " ORDER BY A ASC,B ASC");

  static const std::string longName(300, 'x');
  HDBPropertyExp tooLong(1);
  tooLong.AddGroupBy(longName.c_str());
  EXPECT_EQ(tooLong.GetText(), nullptr);
}

// Values reach a real database as values: hostile texts find only
// themselves, and the user's wildcards are the only wildcards.
class ConditionsOnSqlite : public DBTest {};

TEST_F(ConditionsOnSqlite, HostileValuesStayValues) {
  HDBSession db(File("c.db").c_str());
  ASSERT_TRUE(db.Execute("CREATE TABLE P (Name TEXT, Age INTEGER);"));
  int32_t age = 1;
  for (const char* n : {"O'Brien", "50% off", "500 off", "a_b", "axb", "x' OR '1'='1", "a!b"}) {
    HDBColumnValue values[] = {{"Name", n, false}, {"Age", age++}};
    HDBStatement* s = db.GetEngine()->Prepare("INSERT INTO P VALUES (?1, ?2);", -1, false);
    ASSERT_NE(s, nullptr);
    HDBSession::BindValues(s, values, 2);
    s->Execute();
  }
  auto count = [&](HQueryExpression* leaf) {
    HQueryExpression where(1);
    where.AddAnd(leaf);
    int32_t n = -1;
    EXPECT_TRUE(db.SelectValue(&n, DB_TYPE_INT, "P", "count(*)", &where));
    return n;
  };
  EXPECT_EQ(count(MakeCharEqual("Name", "O'Brien")), 1);
  EXPECT_EQ(count(MakeCharEqual("Name", "x' OR '1'='1")), 1);
  EXPECT_EQ(count(MakeCharEqual("Name", "nobody' OR '1'='1")), 0);
  EXPECT_EQ(count(MakeLike("Name", "50%*", false)), 1);
  EXPECT_EQ(count(MakeLike("Name", "a_b", false)), 1);
  EXPECT_EQ(count(MakeLike("Name", "a?b", false)), 3);
  EXPECT_EQ(count(MakeLike("Name", "!", true)), 1);
  EXPECT_EQ(count(MakeCharIn("Name", {"axb", "O'Brien", "none"}, 8)), 2);
  EXPECT_EQ(count(MakeIntBetween("Age", 2, 4)), 3);
  // CharLike is registered on every connection, in byte mode.
  EXPECT_TRUE(db.SelectValueBySql(&age, DB_TYPE_INT, "SELECT count(*) FROM P WHERE CharLike(Name, '%b!_%');"));
  EXPECT_EQ(age, 0);
  EXPECT_TRUE(db.SelectValueBySql(&age, DB_TYPE_INT, "SELECT count(*) FROM P WHERE CharLike(Name, 'a!_b');"));
  EXPECT_EQ(age, 1);
}

}  // namespace
