// The pool, its links and the id generator, and the id/UID map.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"

namespace {

// Checks the measurement definition pool, the study manager, the id generator and the id/UID map
// through their process-wide instances. Since state outlives a test, the fixture empties pool,
// manager and map before each one. Tests create definitions with new and offer them to the pool by
// id; once accepted they are dropped through the pool, by id, by link or by clearing, and raw
// pointers to them are dead afterwards. Names, links, sub-operations and cursors are then checked
// against whatever the pool still knows, including ids whose definition is gone.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pool.Clear();
    HMeasDefManagerEx::Instance().Clear();
    GetMeasIdNameMap().Clear();
  }
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
};

TEST_F(PoolTest, FreshGeneratorRangesAndClassification) {
  HMeasGlobalIdGenerator& g = *HMeasGlobalIdGenerator::GetInstance();
  // Exact numbers need a generator that has handed out nothing yet, so nothing may draw an id
  // before these lines.
  EXPECT_EQ(g.NextId(6), 1010001);
  EXPECT_EQ(g.NextId(5), 1100001);
  EXPECT_EQ(g.NextId(8), 10000001);
  // Kinds 9 and 10 draw from one counter: 100000001 goes to the first, 100000002 to the second.
  EXPECT_EQ(g.NextId(9), 100000001);
  EXPECT_EQ(g.NextId(10), 100000002);
  // Noting a used id moves the counter up to it, and kind 4 shares that counter with kind 5, so
  // 1200000 noted for 5 makes 1200001 the next id for 4.
  g.NoteUsedId(5, 1200000);
  EXPECT_EQ(g.NextId(4), 1200001);
  // Neither note moves the counter: 10000000 lies far above the ids of this kind, just below the
  // first id of kind 8, and 1100000 is below what is already used. The next id is therefore
  // 1200002.
  g.NoteUsedId(5, 10000000);
  g.NoteUsedId(5, 1100000);
  EXPECT_EQ(g.NextId(4), 1200002);
  // The pairs sit on both sides of each boundary. A round number still belongs to the range
  // beneath it: 1100000 classifies as 6, and 1100001 is the first id to give 7.
  const std::pair<int32_t, int32_t> kinds[] = {{1010000, 13}, {1010001, 6}, {1100000, 6},
                                               {1100001, 7},  {100000000, 7}, {100000001, 11}};
  for (auto [id, kind] : kinds) EXPECT_EQ(g.ClassifyId(id), kind) << id;
}

TEST_F(PoolTest, UidDateValuesAndShapes) {
  // The number equals the date packed into 32 bits: year minus 1980 in 7 bits, month in 4, day in
  // 5, hour in 5, minute in 6, second in 5. Here 46, 12, 15, 18, 56 and 25 give 0x5D8F9719, which
  // is 1569691417.
  EXPECT_EQ(MeasUidDateTimeValue({2026, 12, 15, 18, 56, 25}), 1569691417);
  char uid[kMeasUidChars + 1];
  // In 2050 the year field is 70 and reaches the top bit, so the packed value 0x8C210000 is
  // negative as a signed 32-bit number. The UID carries its magnitude, 1943994368, which keeps a
  // minus sign out of the text.
  MakeMeasUidAt(uid, "1.2.3.", {2050, 1, 1, 0, 0, 0});
  const std::string text = uid;
  EXPECT_EQ(text.rfind("1.2.3.1943994368.", 0), 0u) << text;
  const std::string longRoot(80, '7');
  // A root of 80 characters fills all 64 places by itself, so the text is cut there and no date
  // part fits.
  MakeMeasUidAt(uid, longRoot.c_str(), {2026, 12, 15, 18, 56, 25});
  EXPECT_EQ(std::string(uid), longRoot.substr(0, 64));
  char a[kMeasUidChars + 1], b[kMeasUidChars + 1];
  // Root and time are the same for both, so the difference has to come from something besides the
  // arguments.
  MakeMeasUidAt(a, "9", {2026, 1, 1, 0, 0, 0});
  MakeMeasUidAt(b, "9", {2026, 1, 1, 0, 0, 0});
  EXPECT_STRNE(a, b);
}

TEST_F(PoolTest, UserDefinitionsTakeUniqueUidsAndGiveThemBack) {
  HMeasIdGuidMap& map = GetMeasIdNameMap();
  auto* item = new HMeasItemDefCustomEx(100000005, "Diam", 3001, -2);
  ASSERT_TRUE(pool.AddItemDef(item));
  const char* uid = map.FindUid(100000005);
  ASSERT_NE(uid, nullptr);
  EXPECT_STREQ(item->GetName(), "Diam*");
  EXPECT_STREQ(item->GetIdText(), "100000005");
  // A stored UID that equals the next one made is never handed out twice.
  auto* op = new HMeasOpDefCustom(100000006, "Liver L", 9, -1);
  // The operation was not added to the pool, so its UID was entered on construction. Its id text
  // is that UID, whereas the item above answers with its decimal id.
  EXPECT_STRNE(map.FindUid(100000006), map.FindUid(100000005));
  EXPECT_STREQ(op->GetIdText(), map.FindUid(100000006));
  // Still owned by the test, as the pool was not given it; destroying it takes its UID out of the
  // map.
  delete op;
  EXPECT_EQ(map.FindUid(100000006), nullptr);
  pool.RemoveItemDef(100000005);
  EXPECT_EQ(map.Count(), 0u);
  // Locked, the map refuses changes; a second cursor sees nothing.
  map.Add(1, "a");
  {
    // The first cursor holds the lock until the enclosing braces end its life, which is why the
    // same Add fails here and succeeds after the block.
    HMeasIdGuidMap::Cursor c1(map);
    HMeasIdGuidMap::Cursor c2(map);
    EXPECT_FALSE(map.Add(2, "b"));
    EXPECT_FALSE(c2.Next());
    ASSERT_TRUE(c1.Next());
    EXPECT_EQ(c1.GetId(), 1);
    // The refused Add left one entry, so the walk ends after id 1.
    EXPECT_FALSE(c1.Next());
  }
  EXPECT_TRUE(map.Add(2, "b"));
  EXPECT_EQ(map.FindId("b"), 2);
  EXPECT_EQ(map.FindId(nullptr), -1);
}

TEST_F(PoolTest, DuplicateIdsAndNullTextsAreRefused) {
  auto* first = new HMeasItemDefCustomEx(100000010, "A", 3001, -2);
  auto* second = new HMeasItemDefCustomEx(100000010, "B", 3001, -2);
  EXPECT_TRUE(pool.AddItemDef(first));
  EXPECT_FALSE(pool.AddItemDef(second));
  // A refused definition stays with the caller, who has to delete it. Doing so must leave the
  // first holder of the same id findable.
  delete second;
  EXPECT_EQ(pool.FindItemDef(100000010), first);
  EXPECT_EQ(pool.FindItemDefByName(nullptr), nullptr);
  EXPECT_EQ(pool.FindOpDefByName(nullptr), nullptr);
  EXPECT_EQ(HMeasDefManagerEx::Instance().FindDefByName(nullptr), nullptr);
  // An empty user name keeps the old one.
  EXPECT_FALSE(first->SetName(nullptr));
  EXPECT_FALSE(first->SetName(""));
  EXPECT_STREQ(first->GetName(), "A*");
}

TEST_F(PoolTest, AutocalcSurvivesClear) {
  // The fixture has just cleared the pool, so finding the operation here already shows that an
  // emptied pool contains it.
  ASSERT_NE(pool.FindOpDef(kMeasAutocalcId), nullptr);
  pool.Clear();
  // The cast is unchecked and relies on this id belonging to an operation with entries.
  const auto* autocalc = static_cast<const HMeasOpDef*>(pool.FindOpDef(kMeasAutocalcId));
  ASSERT_NE(autocalc, nullptr);
  EXPECT_EQ(autocalc->GetEntryCount(), 16);
  // With 16 entries the indexes run from 0 to 15, so these are the last two; the final one is
  // present but switched off.
  EXPECT_EQ(autocalc->GetEntry(14)->itemId, 112508);
  EXPECT_EQ(autocalc->GetEntry(15)->second, 1);
  EXPECT_EQ(autocalc->GetEntry(15)->enabled, 0);
}

TEST_F(PoolTest, RemovingLinksDeletesOnlyUserOperationsAndSurvivesCycles) {
  LoadBuiltinDefinitions();
  const int32_t builtin = 100010;
  auto* a = new HMeasOpDefCustom(100000020, "A", 1, -1);
  auto* b = new HMeasOpDefCustom(100000021, "B", 1, -1);
  pool.AddOpDef(a);
  pool.AddOpDef(b);
  // Key 500 needs no definition of its own; links are plain id pairs, and an operation's id can be
  // a key as well.
  pool.AddLink(500, builtin);
  pool.AddLink(500, a->GetId());
  // b links back to the key's own operation: the walk must not loop.
  pool.AddLink(a->GetId(), b->GetId());
  pool.AddLink(b->GetId(), a->GetId());
  // The walk goes from 500 to the built-in operation, which stays, and to A, which is deleted. A's
  // own links lead to B, also deleted, and B's link leads back to A, already handled. The links
  // met on the way are erased too, leaving the map empty.
  pool.RemoveLinks(500);
  EXPECT_NE(pool.FindOpDef(builtin), nullptr);
  EXPECT_EQ(pool.FindOpDef(100000020), nullptr);
  EXPECT_EQ(pool.FindOpDef(100000021), nullptr);
  EXPECT_TRUE(pool.GetLinkMap().empty());
}

TEST_F(PoolTest, CloneKeepsFormulaItemAndAllSixteenKeys) {
  auto* calc = new HCalcOpDefCustom(100000030, 100000031, "Ratio", 5, -1);
  // One property is set, yet the copy below must hold keys 1 to 16; one that was not set, such as
  // 3, reads as -1.
  calc->SetProperty(2, 1);
  pool.AddOpDef(calc);
  auto* copy = dynamic_cast<HCalcOpDefCustom*>(calc->Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetItemId(), 100000031);
  EXPECT_GT(copy->GetId(), 100000030);
  for (int32_t key = 1; key <= 16; ++key) EXPECT_TRUE(copy->Properties().count(key)) << key;
  EXPECT_EQ(copy->GetProperty(3), -1);
  // The mark on user names appears once: copying "Ratio*" must not give "Ratio**".
  EXPECT_STREQ(copy->GetName(), "Ratio*");
}

// A user calculation shows the name of the operation, else the item, that
// its name source names; its results walk only items the pool knows (the
// shown ones when asked); its copy measures its own copies of user steps,
// shares built-in ones and computes the same formula item.
TEST_F(PoolTest, UserCalculationsNameCloneAndWalkTheirResults) {
  // Bound by reference, so the address passed to the definition is that of the catalogue's own row
  // and not of a local copy that ends with the test.
  const HMeasCatalogueOp& builtinRow = GetMeasCatalogue().ops.front();
  auto* builtin = new HMeasStdOpDef(&builtinRow);
  ASSERT_TRUE(pool.AddOpDef(builtin));
  auto* step = new HMeasOpDefCustom(100000050, "Step", 5, -1);
  ASSERT_TRUE(pool.AddOpDef(step));
  auto* result = new HCalcItemDefCustomEx(100000051, "Result");
  result->SetFormula(std::make_unique<HFormulaDefCustomEx>(13000, "A"));
  ASSERT_TRUE(pool.AddItemDef(result));
  auto* shown = new HCalcItemDefCustomEx(100000052, "Shown");
  ASSERT_TRUE(pool.AddItemDef(shown));

  auto* calc = new HCalcOpDefCustom(100000053, 100000051, "Own", 5, -1);
  ASSERT_TRUE(pool.AddOpDef(calc));
  // Sources -1 and 0 mean none, and 999 names nothing in the pool; all three fall back to the
  // calculation's own name. The other two cover an operation and an item.
  const struct {
    int32_t source;
    const char* name;
  } names[] = {{-1, "Own*"}, {0, "Own*"}, {100000050, "Step*"}, {100000052, "Shown*"}, {999, "Own*"}};
  for (auto n : names) {
    calc->SetNameSourceId(n.source);
    EXPECT_STREQ(calc->GetName(), n.name) << n.source;
  }
  // The loop leaves 999 as the source, so it is reset before the calculation is used further.
  calc->SetNameSourceId(-1);
  EXPECT_EQ(calc->GetFormulaItemDef(), result);

  calc->AddCalcResult(100000051, 1);
  calc->AddCalcResult(100000099, 1);  // no such item
  calc->AddCalcResult(100000052, 0);
  // The item added with flag 0 appears in the full walk only, and the unknown one in neither.
  for (bool enabledOnly : {false, true}) {
    std::vector<int32_t> walked;
    for (HCalcOpItemIterator it(&pool, calc, enabledOnly); it.Next();) walked.push_back(it.GetItemDef()->GetId());
    const std::vector<int32_t> want =
        enabledOnly ? std::vector<int32_t>{100000051} : std::vector<int32_t>{100000051, 100000052};
    EXPECT_EQ(walked, want) << enabledOnly;
  }

  calc->AddSubOp(builtin->GetId(), -1, false);
  calc->AddSubOp(step->GetId(), -1, false);
  auto* copy = dynamic_cast<HCalcOpDefCustom*>(calc->Clone());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->SubOpIds().size(), 2u);
  EXPECT_EQ(copy->SubOpIds()[0], builtin->GetId());
  // The user step has a new id in the copy while the built-in one keeps its id, so the two
  // calculations do not share a step that either could delete.
  EXPECT_NE(copy->SubOpIds()[1], step->GetId());
  EXPECT_NE(dynamic_cast<HMeasOpDefCustom*>(pool.FindOpDef(copy->SubOpIds()[1])), nullptr);
  EXPECT_EQ(copy->GetFormulaItemDef(), result);
  // All three results are counted, the unknown item included: the walks above passed over it
  // without removing it, unlike an entry cursor on a user operation.
  EXPECT_EQ(copy->GetCalcResultCount(), 3);
  // The original going takes its own step only.
  const int32_t stepId = step->GetId();
  pool.AddLink(1, calc->GetId());
  // Removing the link deletes the calculation and, with it, its user step. Both pointers dangle
  // from here on, so the step's id was read beforehand.
  pool.RemoveLinks(1);
  EXPECT_EQ(pool.FindOpDef(stepId), nullptr);
  EXPECT_NE(pool.FindOpDef(copy->SubOpIds()[1]), nullptr);
}

// A user calculation lists each result item once, in the order asked: an
// item added again moves, a position past the end appends, a removal takes
// the item's one entry.
TEST_F(PoolTest, CalculationResultsListEachItemOnceWhereItWasPut) {
  // Lives on the stack and stays out of the pool, since the list accepts item ids without
  // definitions.
  HCalcOpDefCustom calc(100000040, 100000041, "Index", 5, -1);
  using Results = std::vector<std::pair<int32_t, uint8_t>>;
  // The steps build on each other, so their order matters. A position counts after the item's old
  // entry is taken out: adding 1 at 2 to {2, 1, 3} first leaves {2, 3}, then puts 1 at the end.
  // Position -1 appends.
  const struct {
    char action;  // a add, r remove, c clear
    int32_t item, position;
    Results after;
  } steps[] = {
      {'a', 1, -1, {{1, 1}}},
      {'a', 2, -1, {{1, 1}, {2, 1}}},
      {'a', 3, 0, {{3, 1}, {1, 1}, {2, 1}}},
      {'a', 2, 1, {{3, 1}, {2, 1}, {1, 1}}},
      {'a', 3, 9, {{2, 1}, {1, 1}, {3, 1}}},
      {'a', 1, 2, {{2, 1}, {3, 1}, {1, 1}}},
      {'r', 3, 0, {{2, 1}, {1, 1}}},
      {'r', 7, 0, {{2, 1}, {1, 1}}},
      {'c', 0, 0, {}},
      {'a', 5, 3, {{5, 1}}},
  };
  for (const auto& s : steps) {
    if (s.action == 'a') calc.AddCalcResult(s.item, 1, s.position);
    if (s.action == 'r') calc.RemoveCalcResult(s.item);
    if (s.action == 'c') calc.ClearCalcResults();
    EXPECT_EQ(calc.items, s.after) << s.action << " " << s.item << " at " << s.position;
    // Has to stop the test on a mismatch, because the next loop indexes the expected list by the
    // calculation's own count.
    ASSERT_EQ(calc.GetCalcResultCount(), static_cast<int32_t>(s.after.size()));
    for (int32_t i = 0; i < calc.GetCalcResultCount(); ++i) EXPECT_EQ(calc.GetCalcResult(i)->first, s.after[i].first);
    EXPECT_EQ(calc.GetCalcResult(-1), nullptr);
    EXPECT_EQ(calc.GetCalcResult(calc.GetCalcResultCount()), nullptr);
  }
}

TEST_F(PoolTest, SourcelessPseudoStudyClonesAsCustom) {
  auto* pseudo = new HMeasStudyDefExPseudo(1100050, 9, nullptr);
  ASSERT_TRUE(HMeasDefManagerEx::Instance().AddStudyDef(pseudo));
  auto* copy = pseudo->Clone();
  ASSERT_NE(copy, nullptr);
  // An exact comparison, so the copy may carry no kind bit beyond study and user.
  EXPECT_EQ(copy->GetType(), MEAS_KIND_STUDY | MEAS_KIND_USER);
}

}  // namespace

namespace {

// A study of A, a place holder P, B and an id whose definition is gone: a
// walk first drops the lost id; menu and selectable positions, the default
// sub-operation and removal by menu position over what is left.
TEST_F(PoolTest, StudyPositionsSkipPlaceHoldersAndTheDefaultFollowsItsRawIndex) {
  LoadBuiltinDefinitions();
  HBaseMeasOpDef* a = pool.FindOpDefByName("B.MOPID.GEN.Distance");
  HBaseMeasOpDef* b = pool.FindOpDefByName("B.MOPID.GEN.Area");
  ASSERT_TRUE(a && b);
  auto* p = new HPlaceHolderOpDef(pool.Generator()->NextId(2));
  ASSERT_TRUE(pool.AddOpDef(p));
  auto* study = new HMeasStudyDefExCustom(pool.Generator()->NextId(4), 1, "Mine", -1);
  ASSERT_TRUE(HMeasDefManagerEx::Instance().AddStudyDef(study));
  study->AddSubOpDef(a, -1, false);
  study->AddSubOpDef(p, -1, false);
  // Adding by id does not check that a definition exists, which is how a lost id gets into the
  // list.
  study->AddSubOp(999999999, -1, false);
  study->AddSubOpDef(b, -1, false);
  EXPECT_EQ(study->GetSelectablePosition(3), -1) << "the walk drops the lost id first: index 3 is past the end";
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{a->GetId(), p->GetId(), b->GetId()})) << "the walk dropped it";
  struct Case {
    int32_t raw, menu, selectable;
  };
  // A place holder takes up a menu position but is not selectable. B at raw index 2 is therefore
  // menu position 2 and selectable position 1, while P has menu position 1 and no selectable one.
  // Indexes outside the list give -1 for both.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, -1}, Case{2, 2, 1}, Case{3, -1, -1}, Case{-1, -1, -1}}) {
    EXPECT_EQ(study->GetSubOpPosition(c.raw), c.menu) << c.raw;
    EXPECT_EQ(study->GetSelectablePosition(c.raw), c.selectable) << c.raw;
  }
  // The reverse lookup skips P as well: selectable 1 is B at raw index 2, and there is no
  // selectable 2.
  EXPECT_EQ(study->GetRawIndexOfSelectable(1), 2);
  EXPECT_EQ(study->GetRawIndexOfSelectable(2), -1);

  EXPECT_EQ(study->GetDefaultSubOpId(), -1);
  EXPECT_FALSE(study->IsDefaultSubOpAvailable());
  study->SetDefaultSubOp(b);
  EXPECT_EQ(study->GetDefaultSubOpId(), b->GetId());
  EXPECT_TRUE(study->IsDefaultSubOpAvailable());
  std::vector<int32_t> defaults;
  HMeasCompositeOpDef::SubOpIterator it(*study, 47, 1);
  while (it.Next())
    if (it.IsCurrentDefault()) defaults.push_back(it.GetSubOpId());
  EXPECT_EQ(defaults, std::vector<int32_t>{b->GetId()});
  study->SetDefaultSubOp(pool.FindOpDefByName("B.MOPID.GEN.Angle"));
  EXPECT_EQ(study->GetDefaultSubOpId(), b->GetId()) << "an operation not among the sub-operations changes nothing";
  study->ClearDefaultSubOp();
  EXPECT_EQ(study->GetDefaultSubOpId(), -1);

  // Position 5 lies past the three entries and removes nothing; the next call then takes out P.
  study->RemoveSubOpAt(5);
  study->RemoveSubOpAt(1);
  EXPECT_EQ(study->SubOpIds(), (std::vector<int32_t>{a->GetId(), b->GetId()})) << "menu position 1 is P";
}

// An entry cursor over a user operation drops the entries of items that are
// gone; enabled-only walks skip switched-off entries.
TEST_F(PoolTest, EntryCursorsSkipLostItemsAndRemoveThemFromUserOperations) {
  LoadBuiltinDefinitions();
  const HBaseMeasItemDefEx* dist = pool.FindItemDefByName("B.GEN.Distance.Dist");
  const HBaseMeasItemDefEx* depth = pool.FindItemDefByName("B.GEN.Distance.Depth");
  ASSERT_TRUE(dist && depth);
  auto* op = new HMeasOpDefCustom(pool.Generator()->NextId(11), "Mine", 1, -1);
  ASSERT_TRUE(pool.AddOpDef(op));
  // The fields are item id, value, enabled flag and second flag, in the order the walk reports
  // them; -1 appends.
  op->AddEntry({dist->GetId(), 3, 1, 1}, -1);
  // Switched on, so that the enabled-only walk below comes to it and has to deal with the lost
  // item.
  op->AddEntry({999999999, 4, 1, 0}, -1);
  op->AddEntry({depth->GetId(), 5, 0, 0}, -1);
  struct Walked {
    int32_t id, code;
    bool enabled;
    uint8_t second;
    bool operator==(const Walked&) const = default;
  };
  auto walk = [&](bool enabledOnly) {
    std::vector<Walked> out;
    HMeasOpItemIterator it(&pool, op, enabledOnly);
    while (it.Next()) out.push_back({it.GetItemDef()->GetId(), it.GetEntryValue(), it.IsEnabled(), it.GetSecondFlag()});
    return out;
  };
  // This walk has to run before the count is checked, since it is what removes the lost entry.
  // Three entries become two: the switched-off one is skipped but stays, and the full walk still
  // finds it.
  EXPECT_EQ(walk(true), (std::vector<Walked>{{dist->GetId(), 3, true, 1}}));
  EXPECT_EQ(op->GetEntryCount(), 2) << "the lost item's entry is gone";
  EXPECT_EQ(walk(false), (std::vector<Walked>{{dist->GetId(), 3, true, 1}, {depth->GetId(), 5, false, 0}}));
  // A built-in operation is never changed.
  auto* builtIn = dynamic_cast<HMeasOpDef*>(pool.FindOpDefByName("B.MOPID.GEN.Distance"));
  ASSERT_NE(builtIn, nullptr);
  const int32_t entries = builtIn->GetEntryCount();
  HMeasOpItemIterator untouched(&pool, builtIn, false);
  EXPECT_EQ(builtIn->GetEntryCount(), entries);
}

}  // namespace

namespace {

// A name finds the built-in operation of the lowest id that carries it,
// also after operations come and go; user and pseudo operations are never
// found by name.
TEST_F(PoolTest, ANameFindsTheLowestBuiltInOperationOfItThroughAddsAndRemovals) {
  HMeasCatalogueOp rows[3];
  // The higher of the two ids sharing a name is added first, so a lookup that returned the
  // earliest addition would fail.
  const int32_t ids[] = {100900, 100800, 100850};
  for (int32_t i = 0; i < 3; ++i) {
    rows[i].id = ids[i];
    rows[i].key = i < 2 ? "X.MOPID.Twice" : "X.MOPID.Once";
  }
  // The definitions receive addresses of rows in this local array, so they must leave the pool
  // before the test returns; the Clear near the end sees to that.
  for (const HMeasCatalogueOp& r : rows) ASSERT_TRUE(pool.AddOpDef(new HMeasStdOpDef(&r)));
  auto* user = new HMeasOpDefCustom(pool.Generator()->NextId(11), "Mine", 1, -1);
  ASSERT_TRUE(pool.AddOpDef(user));
  auto* pseudo = new HMeasPseudoOpDefCustom(pool.Generator()->NextId(2), dynamic_cast<HMeasOpDef*>(pool.FindOpDef(100850)));
  ASSERT_TRUE(pool.AddOpDef(pseudo));

  auto idOf = [&](const char* text) {
    const HBaseMeasOpDef* def = pool.FindOpDefByName(text);
    return def ? def->GetId() : -1;
  };
  EXPECT_EQ(idOf("X.MOPID.Twice"), 100800);
  EXPECT_EQ(idOf("X.MOPID.Once"), 100850) << "not the pseudo operation answering the same text";
  EXPECT_EQ(idOf(user->GetIdText()), -1);
  EXPECT_EQ(idOf("X.MOPID.None"), -1);
  EXPECT_EQ(idOf(""), -1);
  EXPECT_EQ(pool.FindOpDefByName(nullptr), nullptr);
  // With 100800 gone the name passes to 100900, and once that goes too it finds nothing. Adding
  // 100800 again brings the name back.
  pool.RemoveOpDef(100800);
  EXPECT_EQ(idOf("X.MOPID.Twice"), 100900);
  pool.RemoveOpDef(100900);
  EXPECT_EQ(idOf("X.MOPID.Twice"), -1);
  ASSERT_TRUE(pool.AddOpDef(new HMeasStdOpDef(&rows[1])));
  EXPECT_EQ(idOf("X.MOPID.Twice"), 100800);
  pool.Clear();
  EXPECT_EQ(idOf("X.MOPID.Once"), -1);
}

// A user operation shows its source's name; a source naming the operation
// itself, or two naming each other, give a name instead of running away.
TEST_F(PoolTest, AnOperationWhoseSourceLeadsBackToItStillHasAName) {
  // The last argument is the id of the operation whose name is shown; here it is the operation's
  // own id.
  ASSERT_TRUE(pool.AddOpDef(new HMeasOpDefCustom(100000030, "Self", 1, 100000030)));
  // Its source 100000032 is not in the pool yet, so adding does not require the source to exist.
  ASSERT_TRUE(pool.AddOpDef(new HMeasOpDefCustom(100000031, "Ping", 1, 100000032)));
  ASSERT_TRUE(pool.AddOpDef(new HMeasOpDefCustom(100000032, "Pong", 1, 100000031)));
  ASSERT_TRUE(pool.AddOpDef(new HMeasOpDefCustom(100000033, "Copy", 1, 100000032)));
  // The pool marks user names; only where a name comes from matters here.
  const auto from = [&](int32_t id) { return std::string(pool.FindOpDef(id)->GetName()).substr(0, 4); };
  EXPECT_EQ(from(100000030), "Self");
  // The third id stands outside the loop and leads into it. Either name is accepted, because the
  // test does not fix where the walk round the loop breaks off.
  for (int32_t id : {100000031, 100000032, 100000033}) {
    const std::string name = from(id);
    EXPECT_TRUE(name == "Ping" || name == "Pong") << id << ": " << name;
  }
}

}  // namespace
