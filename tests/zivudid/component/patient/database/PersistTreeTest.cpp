#include <gtest/gtest.h>

#include "DBTestSupport.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HPersistTree.h"

namespace {

std::unique_ptr<HPersistTree> MakeTree(const HDBTableDef& table, int32_t id) {
  auto tree = std::make_unique<HPersistTree>(TreeTableColumns(table), kTreeColumnCount, 1);
  tree->SetTable(&table);
  tree->SetTreeId(id);
  return tree;
}

TEST(PersistTree, NodesValuesAndUids) {
  auto tree = MakeTree(PatientStudyInfoEx, 1);
  HPersistTreeNode* top = tree->AddNode(0x00081110, nullptr);
  EXPECT_EQ(top->GetUid(), 0);
  tree->SetInt(5, -7, top, 0);
  HPersistTreeNode* child = tree->FindNode(5, top);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(top->GetUid(), 1);  // a node gets its UID with its first child
  EXPECT_EQ(child->GetParentUid(), 1);
  EXPECT_EQ(child->GetUid(), 0);
  EXPECT_EQ(tree->GetInt64(5, top, 0), -7);
  EXPECT_EQ(tree->GetValueKind(5, top, 0), DB_TYPE_INT64);
  tree->SetString(5, "text", top, 0);  // a value answers only to its kind
  EXPECT_EQ(tree->GetInt(5, top, 0), -7);
  EXPECT_EQ(tree->GetString(5, top, 0), nullptr);
  tree->SetString(5, "second", top, 2);  // beyond the next index: nothing
  EXPECT_EQ(tree->GetValueKind(5, top, 2), DB_TYPE_NONE);
  EXPECT_EQ(tree->GetInt(99, nullptr, 0), 0);
  EXPECT_EQ(tree->GetValueKind(99, nullptr, 0), DB_TYPE_NONE);

  uint8_t bytes[] = {1, 2, 3};
  tree->SetBlob(6, bytes, 3, top, 0);
  HPersistTree copy(*tree);
  int32_t n = 0;
  const auto* got = static_cast<const uint8_t*>(copy.GetBlob(6, n, copy.FindNode(0x00081110, nullptr), 0));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(got[2], 3);
  for (const auto& node : copy.Nodes()) EXPECT_EQ(node->GetRowId(), 0);
  EXPECT_GT(copy.FindNode(0x00081110, nullptr)->GetUid(), tree->GetHighestUid() - 1);
}

TEST(PersistTree, RelinkingLoadedRows) {
  auto tree = MakeTree(PatientSeriesInfoEx, 2);
  auto add = [&](int64_t tag, int32_t uid, int32_t parent) {
    tree->AppendLoadedNode(std::make_unique<HPersistTreeNode>(tag, uid, parent, 1));
  };
  add(10, 3, 0);
  add(11, 7, 3);
  add(12, 0, 7);
  add(13, 0, 44);  // its parent is not in the tree
  add(10, 0, 0);   // a second sibling of the same tag: the first one stays
  tree->RebuildLinks();
  HPersistTreeNode* a = tree->FindNode(10, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetUid(), 3);
  ASSERT_NE(tree->FindNode(12, tree->FindNode(11, a)), nullptr);
  EXPECT_EQ(tree->FindNode(13, nullptr), nullptr);
  EXPECT_EQ(tree->Nodes().size(), 5u);
  HPersistTreeNode* parent = tree->AddNode(20, nullptr);
  tree->AddNode(21, parent);
  EXPECT_EQ(parent->GetUid(), 8);
}

class PersistTreeOnDisk : public DBTest {};

TEST_F(PersistTreeOnDisk, SavesLoadsAndEndsOnDamagedLinks) {
  HDBSession db(File("t.db").c_str());
  ASSERT_TRUE(db.CreateTable(PatientStudyInfoEx));
  int32_t insertId = -1, updateId = -1;
  auto tree = MakeTree(PatientStudyInfoEx, 4);
  tree->SetStatementSlots(&insertId, &updateId);
  HPersistTreeNode* top = tree->AddNode(1, nullptr);
  tree->SetString(0x100000000LL, "big tag", top, 0);
  tree->AddNode(3, nullptr);  // no value: stored as 0
  ASSERT_TRUE(db.SaveObjects(tree.get()));
  for (const auto& node : tree->Nodes()) EXPECT_GT(node->GetRowId(), 0);
  tree->SetString(0x100000000LL, "changed", top, 0);
  ASSERT_TRUE(db.SaveObjects(tree.get()));  // updates by row id
  EXPECT_EQ(Sqlite(File("t.db"), "SELECT TAG_Tag, TAG_Value FROM PatientStudyInfoEx ORDER BY rowid;"),
            "1|0\n4294967296|changed\n3|0\n");

  auto loaded = MakeTree(PatientStudyInfoEx, 0);
  HQueryExpression byId(1);
  byId.AddAnd(MakeIntEqual("TAG_TreeID", 4));
  ASSERT_TRUE(db.ReadTree(&byId, loaded.get()));
  EXPECT_EQ(loaded->GetTreeId(), 4);
  EXPECT_STREQ(loaded->GetString(0x100000000LL, loaded->FindNode(1, nullptr), 0), "changed");

  // No rows: false, and the tree keeps its nodes.
  HQueryExpression none(1);
  none.AddAnd(MakeIntEqual("TAG_TreeID", 99));
  EXPECT_FALSE(db.ReadTree(&none, loaded.get()));
  EXPECT_EQ(loaded->Nodes().size(), 3u);

  // Rows whose parent links loop (written by another program) still load.
  Sqlite(File("t.db"),
         "INSERT INTO PatientStudyInfoEx VALUES (5,5,0,1,'a'),(5,6,5,2,'b'),(5,5,6,3,'c'),(5,9,9,4,'d');");
  HQueryExpression damaged(1);
  damaged.AddAnd(MakeIntEqual("TAG_TreeID", 5));
  ASSERT_TRUE(db.ReadTree(&damaged, loaded.get()));
  EXPECT_EQ(loaded->Nodes().size(), 4u);
  EXPECT_NE(loaded->FindNode(3, loaded->FindNode(2, loaded->FindNode(1, nullptr))), nullptr);
  EXPECT_EQ(loaded->FindNode(4, nullptr), nullptr);
}

}  // namespace
