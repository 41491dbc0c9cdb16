// Report item trees: the items' own rules, and the manager's index through
// building, copying and removing.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/report/presets/HReportCustomStudyList.h"
#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportStudyItems.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

HReportItemDataDef* Group(int32_t id, const char* name = "g", const char* alias = "") {
  return CreateReportItem(id, name, alias, REPORT_ITEM_GROUP, 0);
}
HReportItemDataDef* Leaf(int32_t id, const char* name = "l", const char* alias = "") {
  return CreateReportItem(id, name, alias, REPORT_ITEM_MEASURE, 0);
}

// The tree as ids in document order, groups' children in brackets.
std::string Shape(const HReportItemDataDef* item) {
  std::string s = std::to_string(item->GetId());
  if (item->GetChildCount() == 0) return s;
  s += "[";
  for (int32_t i = 0; i < item->GetChildCount(); ++i) s += (i ? " " : "") + Shape(item->GetChild(i));
  return s + "]";
}

TEST(ReportItem, PropertiesKeepTheFirstValueAndRefuseMinusOne) {
  std::unique_ptr<HReportItemDataDef> item(Leaf(5));
  item->AddProperty(REPORT_PROP_SIDE, -1);
  EXPECT_FALSE(item->HasProperty(REPORT_PROP_SIDE));
  EXPECT_EQ(item->GetProperty(REPORT_PROP_SIDE), -1);
  item->AddProperty(REPORT_PROP_POSITION, 1);
  item->AddProperty(REPORT_PROP_POSITION, 2);
  EXPECT_EQ(item->GetProperty(REPORT_PROP_POSITION), 1);
  EXPECT_EQ(item->Properties().size(), 1u);
}

TEST(ReportItem, ChildrenInsertRemoveAndFind) {
  struct Case {
    int32_t position;
    const char* shape;
  } cases[] = {{0, "1[9 2 3]"}, {1, "1[2 9 3]"}, {2, "1[2 3 9]"}, {-1, "1[2 3 9]"}, {7, "1[2 3 9]"}};
  for (const Case& c : cases) {
    std::unique_ptr<HReportItemDataDef> g(Group(1));
    g->AddChild(Leaf(2, "a"));
    g->AddChild(Leaf(3, "b"));
    g->InsertChild(Leaf(9, "c"), c.position);
    EXPECT_EQ(Shape(g.get()), c.shape) << c.position;
  }
  // Direct children are searched before grandchildren; RemoveChild takes
  // only the first child of an id.
  std::unique_ptr<HReportItemDataDef> root(Group(0));
  HReportItemDataDef* inner = Group(4);
  inner->AddChild(Leaf(7, "deep"));
  root->AddChild(inner);
  root->AddChild(Leaf(7, "near"));
  root->AddChild(Leaf(7, "twin"));
  EXPECT_STREQ(root->FindItem(7)->GetName(), "near");
  std::unique_ptr<HReportItemDataDef> probe(Leaf(7));
  root->RemoveChild(probe.get());
  EXPECT_EQ(Shape(root.get()), "0[4[7] 7]");
  EXPECT_STREQ(root->FindItem(7)->GetName(), "twin");
  EXPECT_EQ(root->FindItem(0), nullptr);
}

TEST(ReportItem, ConflictsByIdNameOrNonEmptyAlias) {
  std::unique_ptr<HReportItemDataDef> parent(Group(1));
  parent->AddChild(Leaf(2, "BPD", ""));
  parent->AddChild(Leaf(3, "HC", "OB.HC"));
  struct Case {
    int32_t id;
    const char* name;
    const char* alias;
    bool allowed;
  } cases[] = {{9, "AC", "", true}, {2, "AC", "", false}, {9, "BPD", "", false}, {9, "AC", "OB.HC", false},
               {9, "AC", "OB.AC", true}};
  for (const Case& c : cases) {
    std::unique_ptr<HReportItemDataDef> item(Leaf(c.id, c.name, c.alias));
    EXPECT_EQ(parent->CanAddChild(item.get()), c.allowed) << c.id << c.name << c.alias;
  }
  for (int32_t type : {0, 2, 4}) EXPECT_FALSE(std::unique_ptr<HReportItemDataDef>(CreateReportItem(1, "", "", type, 0))->IsGroup());
  for (int32_t type : {1, 8}) EXPECT_TRUE(std::unique_ptr<HReportItemDataDef>(CreateReportItem(1, "", "", type, 0))->IsGroup());
}

TEST(ReportItem, ACopyIsDeepAndIndependent) {
  std::unique_ptr<HReportItemDataDef> src(Group(1, "top", "T"));
  HReportItemDataDef* mid = CreateReportItem(2, "mid", "M", REPORT_ITEM_MEAS_GROUP, 77);
  mid->AddProperty(REPORT_PROP_SIDE, 2);
  mid->AddChild(Leaf(3, "leaf"));
  src->AddChild(mid);
  src->SetHidden(true);
  src->SetNote("key");
  std::unique_ptr<HReportItemDataDef> copy(CloneItem(src.get()));
  EXPECT_EQ(Shape(copy.get()), "1[2[3]]");
  EXPECT_FALSE(copy->IsHidden());
  EXPECT_EQ(copy->GetNote(), "");
  EXPECT_EQ(copy->GetChild(0)->GetMeasId(), 77);
  EXPECT_EQ(copy->GetChild(0)->GetProperty(REPORT_PROP_SIDE), 2);
  EXPECT_STREQ(copy->GetChild(0)->GetAlias(), "M");
  copy->GetChild(0)->SetName("changed");
  copy->GetChild(0)->AddChild(Leaf(4));
  EXPECT_STREQ(src->GetChild(0)->GetName(), "mid");
  EXPECT_EQ(Shape(src.get()), "1[2[3]]");
  // Copying a subtree of itself over an item keeps the bytes valid.
  auto* self = static_cast<HReportItemCompatibleDataDef*>(src.get());
  self->CopyFrom(src->GetChild(0));
  EXPECT_EQ(Shape(src.get()), "2[3]");
}

TEST(ReportItem, NewIdsLieAboveEveryIdGivenSoFar) {
  HMeasGlobalIdGenerator* ids = HMeasGlobalIdGenerator::GetInstance();
  ASSERT_NE(ids, nullptr);
  const int32_t before = ids->NextId(0);
  std::unique_ptr<HReportItemDataDef> item(Leaf(before + 50));
  EXPECT_EQ(ids->NextId(0), before + 51);
}

TEST(ReportItemManager, ANewManagerHasItsRoot) {
  HCompatibleItemManager m;
  HReportItemDataDef* root = m.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetId(), 0);
  EXPECT_EQ(root->GetType(), REPORT_ITEM_GROUP);
  EXPECT_STREQ(root->GetAlias(), "root");
  EXPECT_STREQ(root->GetName(), "");
  EXPECT_EQ(m.FindItem(0), root);
}

// Only a group directly under the root counts, by the same bytes.
TEST(ReportItemManager, AGroupNameExistsOnlyAsADirectGroupOfTheRoot) {
  HCompatibleItemManager m;
  m.AddItem(Group(70, "Organs"), 0);
  m.AddItem(CreateReportItem(71, "Heart", "", REPORT_ITEM_MEAS_GROUP, 0), 0);
  m.AddItem(Leaf(72, "Liver"), 0);
  m.AddItem(Group(73, "Kidney"), 70);
  const HReportCustomStudyList list(&m);
  const struct {
    const char* name;
    bool exists;
  } cases[] = {{"Organs", true}, {"Heart", true}, {"Liver", false}, {"Kidney", false}, {"organs", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(ReportGroupNameExists(&list, c.name), c.exists) << c.name;
  EXPECT_FALSE(ReportGroupNameExists(nullptr, "Organs"));
  EXPECT_FALSE(ReportGroupNameExists(&list, std::string("Organs") + '\0'));
}

TEST(ReportItemManager, BuildsFromAFlatListWithACursor) {
  HCompatibleItemManager m;
  // (id, parent, group): a study with two leaves and a nested group.
  const struct {
    int32_t id, parent;
    bool group;
  } rows[] = {{10, 0, true}, {11, 10, false}, {12, 10, false}, {13, 10, true}, {14, 13, false}, {20, 0, true}};
  HReportItemDataDef* cursor = m.GetRoot();
  for (const auto& r : rows) {
    HReportItemDataDef* item = r.group ? Group(r.id, std::to_string(r.id).c_str()) : Leaf(r.id);
    cursor = cursor->GetId() == r.parent ? m.AttachChild(cursor, item) : m.AddItem(item, r.parent);
  }
  EXPECT_EQ(Shape(m.GetRoot()), "0[10[11 12 13[14]] 20]");
  EXPECT_EQ(m.FindItem(14)->GetId(), 14);
  std::unique_ptr<HReportItemDataDef> refused(Leaf(98));
  EXPECT_FALSE(m.InsertItem(refused.get(), 555, 0));
  EXPECT_EQ(m.FindItem(98), nullptr);
}

TEST(ReportItemManager, RemoveItemDetachesAndUnindexesItsSubtreeAndTheRootStays) {
  HCompatibleItemManager m;
  HReportItemDataDef* study = m.AttachChild(m.GetRoot(), Group(10));
  HReportItemDataDef* inner = m.AttachChild(study, CreateReportItem(11, "m", "", REPORT_ITEM_MEAS_GROUP, 5));
  m.AttachChild(inner, Leaf(12));
  m.AttachChild(m.GetRoot(), Leaf(30, "a"));
  m.AttachChild(m.GetRoot(), Leaf(30, "b"));
  std::unique_ptr<HReportItemDataDef> probe(Group(10));
  EXPECT_FALSE(m.RemoveItem(probe.get(), 0));
  EXPECT_EQ(Shape(m.GetRoot()), "0[30 30]");
  EXPECT_EQ(m.FindItem(10), nullptr);
  EXPECT_EQ(m.FindItem(11), nullptr);
  EXPECT_EQ(m.FindItem(12), nullptr);
  // A leaf with its parent's id: only the first of two goes.
  std::unique_ptr<HReportItemDataDef> leaf(Leaf(30));
  EXPECT_FALSE(m.RemoveItem(leaf.get(), 0));
  EXPECT_EQ(Shape(m.GetRoot()), "0[30]");
  EXPECT_STREQ(m.FindItem(30)->GetName(), "b");
  // The root is never removed.
  EXPECT_FALSE(m.RemoveItem(m.GetRoot(), 0));
  ASSERT_NE(m.GetRoot(), nullptr);
  // A nested group removed by id alone.
  HReportItemDataDef* again = m.AttachChild(m.GetRoot(), Group(40));
  m.AttachChild(again, Group(41));
  std::unique_ptr<HReportItemDataDef> nested(Group(41));
  m.RemoveItem(nested.get(), -5);
  EXPECT_EQ(Shape(m.GetRoot()), "0[30 40]");
  EXPECT_EQ(m.FindItem(41), nullptr);
}

TEST(ReportItemManager, OrphansAreOwnedFoundAndRemovable) {
  auto m = std::make_unique<HCompatibleItemManager>();
  HReportItemDataDef* orphan = m->AddItem(Group(70), 7);
  EXPECT_EQ(m->FindItem(70), orphan);
  EXPECT_EQ(m->GetRoot()->GetChildCount(), 0);
  m->AttachChild(orphan, Leaf(71));
  ASSERT_EQ(m->Orphans().size(), 1u);
  HReportItemDataDef* second = m->AddItem(Group(80), 8);
  std::unique_ptr<HReportItemDataDef> probe(Group(80));
  m->RemoveItem(probe.get(), 8);
  EXPECT_EQ(m->FindItem(80), nullptr);
  EXPECT_EQ(m->Orphans(), std::vector<HReportItemDataDef*>{orphan});
  (void)second;
  m.reset();  // the sanitizer's leak check sees the orphan go with it
}

TEST(ReportItemManager, CopyIndexesEveryGroupAndClearEmpties) {
  HCompatibleItemManager src;
  HReportItemDataDef* a = src.AttachChild(src.GetRoot(), Group(10));
  HReportItemDataDef* b = src.AttachChild(a, Group(11));
  src.AttachChild(b, Group(12));
  src.AttachChild(b, Leaf(13));
  HCompatibleItemManager copy;
  EXPECT_FALSE(copy.CopyFrom(&src));
  EXPECT_EQ(Shape(copy.GetRoot()), "0[10[11[12 13]]]");
  for (int32_t id : {10, 11, 12, 13}) {
    ASSERT_NE(copy.FindItem(id), nullptr) << id;
    EXPECT_NE(copy.FindItem(id), src.FindItem(id)) << id;
  }
  copy.Clear();
  EXPECT_EQ(copy.GetRoot(), nullptr);
  EXPECT_EQ(copy.FindItem(10), nullptr);
  EXPECT_EQ(Shape(src.GetRoot()), "0[10[11[12 13]]]");
}

}  // namespace

namespace {

std::vector<std::string> ResolvedNames(const HReportItemResolveManager& resolver, int32_t package, int32_t kind) {
  std::vector<std::string> names;
  HReportItemResolveManager::ResolvedItemIterator it(resolver, package, kind);
  while (it.Next()) names.push_back(it.Current()->GetName());
  return names;
}

// A definition kept per side and position gives six items, Right before
// Left and Prox before Mid before Far, each named with its words and
// carrying its side and position.
TEST(ReportItemVariants, SideAndPositionGiveSixNamedItemsInOrder) {
  HMeasItemDefCustomEx cca(990001, "CCA", 3001, -2);
  cca.SetProperty(REPORT_PROP_SIDE, 1);
  cca.SetProperty(REPORT_PROP_POSITION, 1);
  HCompatibleItemManager manager;
  AddItemWithVariants(manager, cca, REPORT_ITEM_MEASURE);
  const std::string name = cca.GetName();
  const struct {
    const char* side;
    const char* position;
    int32_t sideValue, positionValue;
  } expected[] = {{"Right", "Prox", 2, 3}, {"Right", "Mid", 2, 2}, {"Right", "Far", 2, 1},
                  {"Left", "Prox", 1, 3},  {"Left", "Mid", 1, 2},  {"Left", "Far", 1, 1}};
  HReportItemDataDef* root = manager.GetRoot();
  ASSERT_EQ(root->GetChildCount(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    const HReportItemDataDef* item = root->GetChild(i);
    EXPECT_EQ(item->GetName(), std::string(Translate(expected[i].side)) + " " + Translate(expected[i].position) + " " + name);
    EXPECT_EQ(item->GetProperty(REPORT_PROP_SIDE), expected[i].sideValue);
    EXPECT_EQ(item->GetProperty(REPORT_PROP_POSITION), expected[i].positionValue);
    EXPECT_EQ(item->GetMeasId(), 990001);
  }
  // Values outside the words' range add no word.
  std::unique_ptr<HReportItemDataDef> odd(CreateReportItem(1, "X", "", REPORT_ITEM_MEASURE, 1));
  odd->AddProperty(REPORT_PROP_SIDE, 0);
  odd->AddProperty(REPORT_PROP_POSITION, 5);
  PrefixSideNames(odd.get());
  EXPECT_STREQ(odd->GetName(), "X");
}

// The resolver: an ovary's length (per side) becomes its Right and Left
// items, a distance one plain item, each once however often asked; an id no
// definition knows is remembered as resolved; the general package is never
// resolved item by item.
TEST(ReportItemResolver, ItemsResolveToTheirVariantsOnce) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(101699)) LoadBuiltinDefinitions();
  HReportItemResolveManager resolver;
  for (int pass = 0; pass < 2; ++pass) {
    resolver.ResolveItem(5, 101699, REPORT_ITEM_MEASURE);
    resolver.ResolveItem(5, 100005, REPORT_ITEM_MEASURE);
    resolver.ResolveItem(5, 999999, REPORT_ITEM_MEASURE);
  }
  const std::string length = HMeasPoolDefEx::GetInstance()->FindItemDef(101699)->GetName();
  EXPECT_EQ(ResolvedNames(resolver, 5, REPORT_ITEM_MEASURE),
            (std::vector<std::string>{std::string(Translate("Right")) + " " + length,
                                      std::string(Translate("Left")) + " " + length, "Dist"}));
  EXPECT_TRUE(ResolvedNames(resolver, 5, REPORT_ITEM_CALC).empty());
  EXPECT_EQ(ResolvedNames(resolver, 5, 14).size(), 3u);
  EXPECT_TRUE(resolver.IsResolved(5, 999999));
  resolver.ResolveItem(1, 100005, REPORT_ITEM_MEASURE);
  EXPECT_EQ(resolver.GetManager(1), nullptr);
  EXPECT_FALSE(resolver.IsResolved(1, 100005));
  // A measured item is no calculation.
  resolver.ResolveItem(6, 100005, REPORT_ITEM_CALC);
  EXPECT_TRUE(ResolvedNames(resolver, 6, 14).empty());
}

// Names follow the definitions by where an item stands: under the root (or
// a folder) the qualified name with the side word, under a group standing
// for a measurement the plain name without words; a leaf whose id text
// nothing knows is named by its measurement, a group never is, and an item
// nothing knows keeps its name.
TEST(ReportItemNames, RefreshedFromTheDefinitionsByWhereTheItemStands) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(101699)) LoadBuiltinDefinitions();
  if (!HMeasDefManagerEx::Instance().FindRptStudyDef(109900)) BuildStandardMeasDefinitions({});
  const HBaseMeasItemDefEx* ovary = HMeasPoolDefEx::GetInstance()->FindItemDef(101699);
  std::unique_ptr<HReportItemDataDef> root(Group(0, "", "root"));
  HReportItemDataDef* sided = Leaf(1, "stale", "GYN.Ovary.L");
  sided->AddProperty(REPORT_PROP_SIDE, 2);
  root->AddChild(sided);
  HReportItemDataDef* study = Group(2, "old", "SID.OB.Dog.Sac");
  root->AddChild(study);
  HReportItemDataDef* measured = CreateReportItem(3, "Keep", "no.such.key", REPORT_ITEM_MEAS_GROUP, 42);
  root->AddChild(measured);
  HReportItemDataDef* inner = Leaf(4, "stale", "GYN.Ovary.L");
  inner->AddProperty(REPORT_PROP_SIDE, 1);
  measured->AddChild(inner);
  root->AddChild(CreateReportItem(5, "stale", "no.such.key", REPORT_ITEM_MEASURE, 101699));
  root->AddChild(Leaf(6, "Mine", "no.such.key"));

  RefreshItemNames(root.get(), false);
  EXPECT_EQ(std::string(sided->GetName()), std::string(Translate("Right")) + " " + ovary->GetName());
  EXPECT_STREQ(study->GetName(), HMeasDefManagerEx::Instance().FindRptStudyDefByName("SID.OB.Dog.Sac")->GetName());
  EXPECT_STREQ(measured->GetName(), "Keep");
  EXPECT_STREQ(inner->GetName(), ovary->GetShortName());
  EXPECT_STREQ(root->GetChild(3)->GetName(), ovary->GetLabel());
  EXPECT_STREQ(root->GetChild(4)->GetName(), "Mine");
  EXPECT_STRNE(ovary->GetName(), ovary->GetShortName());

  // The walk takes the children there were when it began.
  int32_t visited = 0;
  for (ReportItemIterator it(root.get()); it.Next(); ++visited)
    if (visited == 0) root->AddChild(Leaf(7));
  EXPECT_EQ(visited, 5);
  EXPECT_FALSE(ReportItemIterator(inner).Next());
}

void LoadDefinitions() {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(101699)) LoadBuiltinDefinitions();
  if (!HMeasDefManagerEx::Instance().FindRptStudyDef(109252)) BuildStandardMeasDefinitions({});
}

std::string TreeNames(const HReportItemDataDef* item) {
  std::string s = item->GetName();
  if (item->GetChildCount() == 0) return s;
  s += "[";
  for (int32_t i = 0; i < item->GetChildCount(); ++i) s += (i ? "|" : "") + TreeNames(item->GetChild(i));
  return s + "]";
}

// A report study kept per side and position gives six trees, Right before
// Left; a result kept per side takes the tree's side and its word, one that
// is not keeps its plain name; per position alone gives three trees without
// a side word. The per-fetus property goes with an item, a 0 does not.
TEST(ReportStudyItems, ASidedStudyGivesATreePerSideAndPosition) {
  LoadDefinitions();
  HMeasRptStudyDefEx* ovary = HMeasDefManagerEx::Instance().FindRptStudyDef(109252);
  ASSERT_NE(ovary, nullptr);
  const std::string study = ovary->GetName(), length = HMeasPoolDefEx::GetInstance()->FindItemDef(101699)->GetName();
  const std::string volume = HMeasPoolDefEx::GetInstance()->FindItemDef(101861)->GetName();
  const std::string right = Translate("Right"), left = Translate("Left");
  struct Case {
    bool sided, positional;
    std::vector<std::string> firstTree;
    size_t trees;
    int32_t fourthSide;
  } cases[] = {
      {true, true, {study + " " + right, length + " " + right, volume}, 6, 1},
      {true, false, {study + " " + right, length + " " + right, volume}, 2, -1},
      {false, true, {study, length, volume}, 3, -1},
      {false, false, {study, length, volume}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sided) + std::to_string(c.positional));
    if (c.sided) ovary->SetProperty(REPORT_PROP_SIDE, 1);
    if (c.positional) ovary->SetProperty(REPORT_PROP_POSITION, 1);
    std::vector<HReportItemDataDef*> trees;
    AppendReportStudyItemVariants(5, 109252, 0, trees);
    ovary->RemoveProperty(REPORT_PROP_SIDE);
    ovary->RemoveProperty(REPORT_PROP_POSITION);
    ASSERT_EQ(trees.size(), c.trees);
    const HReportItemDataDef* first = trees[0];
    EXPECT_EQ(first->GetName(), c.firstTree[0]) << TreeNames(first);
    EXPECT_EQ(first->GetChild(0)->GetName(), c.firstTree[1]);
    const HReportItemDataDef* vol = first->FindItem(101861);
    ASSERT_NE(vol, nullptr);
    EXPECT_EQ(vol->GetName(), c.firstTree[2]);
    EXPECT_FALSE(vol->HasProperty(REPORT_PROP_SIDE));
    if (c.fourthSide != -1) {
      EXPECT_EQ(trees[3]->GetName(), study + " " + left);
      EXPECT_EQ(trees[3]->GetChild(0)->GetProperty(REPORT_PROP_SIDE), c.fourthSide);
    }
    // Positions 3, 2, 1 in turn; the study's results are kept per side only.
    if (c.positional) {
      EXPECT_EQ(trees[0]->GetProperty(REPORT_PROP_POSITION), 3);
    }
    EXPECT_FALSE(first->GetChild(0)->HasProperty(REPORT_PROP_POSITION));
    for (HReportItemDataDef* t : trees) delete t;
  }
  // A study of another package yields nothing; the dog's sac carries the
  // per-fetus property of its items.
  std::vector<HReportItemDataDef*> none;
  AppendReportStudyItemVariants(10, 109252, 0, none);
  EXPECT_TRUE(none.empty());
  std::vector<HReportItemDataDef*> sac;
  AppendReportStudyItemVariants(10, 109900, 0, sac);
  ASSERT_EQ(sac.size(), 1u);
  ASSERT_GT(sac[0]->GetChildCount(), 0);
  EXPECT_EQ(sac[0]->GetChild(0)->GetProperty(REPORT_PROP_FURTHER), 1);
  EXPECT_FALSE(sac[0]->HasProperty(REPORT_PROP_FURTHER));
  delete sac[0];
}

// A package resolved by kind: results named within a measurement stand as
// their operation, once each; others by their abbreviation; asking for
// every kind afterwards adds the calculations and the report studies but no
// second measured item; a study resolved alone adds its tree.
TEST(ReportItemResolver, KindsResolveOnceAndStudiesAsTrees) {
  LoadDefinitions();
  HReportItemResolveManager resolver;
  resolver.Resolve(5, REPORT_ITEM_MEASURE);
  const std::vector<std::string> measured = ResolvedNames(resolver, 5, REPORT_ITEM_MEASURE);
  HReportItemManager* tree = resolver.GetManager(5);
  ASSERT_NE(tree, nullptr);
  const HReportItemDataDef* first = tree->GetRoot()->GetChild(0);
  EXPECT_EQ(first->GetMeasId(), 101968);
  EXPECT_STREQ(first->GetAlias(), "MOPID.GYN.UT.L");
  const HReportItemDataDef* endo = tree->GetRoot()->GetChild(3);
  EXPECT_EQ(endo->GetMeasId(), 101693);
  EXPECT_STREQ(endo->GetName(), HMeasPoolDefEx::GetInstance()->FindItemDef(101693)->GetShortLabel());
  EXPECT_TRUE(ResolvedNames(resolver, 5, REPORT_ITEM_CALC).empty());

  resolver.Resolve(5, 14);
  resolver.Resolve(5, 14);
  EXPECT_EQ(ResolvedNames(resolver, 5, REPORT_ITEM_MEASURE), measured);
  EXPECT_FALSE(ResolvedNames(resolver, 5, REPORT_ITEM_CALC).empty());
  int32_t studies = 0;
  for (const auto& [id, study] : HMeasDefManagerEx::Instance().RptStudies()) studies += study->IsInPackage(5);
  std::vector<std::string> groups;
  for (int32_t i = 0; i < tree->GetRoot()->GetChildCount(); ++i)
    if (tree->GetRoot()->GetChild(i)->IsGroup()) groups.push_back(tree->GetRoot()->GetChild(i)->GetName());
  EXPECT_EQ(static_cast<int32_t>(groups.size()), studies);

  HReportItemResolveManager alone;
  alone.ResolveItem(5, 109252, REPORT_ITEM_MEAS_GROUP);
  alone.ResolveItem(5, 109252, REPORT_ITEM_MEAS_GROUP);
  ASSERT_NE(alone.GetManager(5), nullptr);
  ASSERT_EQ(alone.GetManager(5)->GetRoot()->GetChildCount(), 1);
  EXPECT_NE(alone.GetManager(5)->FindItem(101699), nullptr);
  alone.ResolveItem(1, 109252, REPORT_ITEM_MEAS_GROUP);
  EXPECT_EQ(alone.GetManager(1), nullptr);
}

}  // namespace

namespace {

// A tree per built-in package and none for another until it is added;
// filling again starts from empty trees.
TEST(PackReportItemManagerMap, ATreePerBuiltInPackage) {
  HPackReportItemManagerMap map;
  std::set<HReportItemManager*> trees;
  int32_t packages = 0;
  for (PackageOrderIterator it(3); it.Next(); ++packages) {
    HReportItemManager* tree = map.Find(it.GetPackageId());
    ASSERT_NE(tree, nullptr) << it.GetPackageId();
    trees.insert(tree);
  }
  EXPECT_GT(packages, 1);
  EXPECT_EQ(trees.size(), static_cast<size_t>(packages));
  EXPECT_EQ(map.Find(987654), nullptr);
  HReportItemManager& added = map.FindOrAdd(987654);
  EXPECT_EQ(map.Find(987654), &added);
  map.Find(1)->AddItem(Leaf(5), 0);
  map.Fill();
  EXPECT_EQ(map.Find(987654), nullptr);
  EXPECT_EQ(map.Find(1)->GetRoot()->GetChildCount(), 0);
}

// The handle copies the chosen items of another tree under its root, and
// finds a name only among the root's own groups.
TEST(ReportItemManagerRef, CopiesChosenItemsAndFindsNamesUnderTheRoot) {
  HCompatibleItemManager source;
  HReportItemDataDef* study = source.AddItem(CreateReportItem(10, "Study", "", REPORT_ITEM_MEAS_GROUP, 0), 0);
  source.AttachChild(study, Leaf(12, "Deep"));
  source.AddItem(Leaf(11, "Dist"), 0);
  source.AddItem(Group(13, "Folder"), 0);

  HCompatibleItemManager target;
  HReportItemManagerRef ref;
  EXPECT_FALSE(ref.AddItems(source, {10}));
  ref.SetManager(&target);
  const struct {
    std::set<int32_t> ids;
    bool last;
    int32_t children;
  } cases[] = {{{}, false, 0}, {{10, 99}, false, 1}, {{11, 13}, true, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(ref.AddItems(source, c.ids), c.last) << c.children;
    EXPECT_EQ(target.GetRoot()->GetChildCount(), c.children);
  }
  // Copies, their children with them.
  ASSERT_NE(target.FindItem(10), nullptr);
  EXPECT_NE(target.FindItem(10), source.FindItem(10));
  EXPECT_EQ(Shape(target.GetRoot()), "0[10[12] 11 13]");
  const struct {
    const char* name;
    bool found;
  } names[] = {{"Study", true}, {"Folder", true}, {"Dist", false}, {"Deep", false}, {"study", false}};
  for (const auto& n : names) EXPECT_EQ(ref.HasItemNamed(n.name), n.found) << n.name;
  EXPECT_FALSE(ref.AddItemClone(nullptr));
}

}  // namespace
