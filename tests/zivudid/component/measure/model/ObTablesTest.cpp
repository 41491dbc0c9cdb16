// Obstetric tables and the GA calculator's store of the user's tables: the
// size-to-GA interpolation against numpy, the range allowance, growth
// lookups, registration rules and the table ids; and the two numberings of
// OB items.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "support/ObAuthorRows.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"

namespace {

HObTableHeader Header(float lo, float hi, int32_t unit, int32_t sd, int32_t rows) {
  HObTableHeader h;
  h.minValue = lo;
  h.maxValue = hi;
  h.valueUnit = unit;
  h.sdType = sd;
  h.rowCount = rows;
  return h;
}

// Sizes in mm against days, with a spread.
const std::vector<HGATableRow> kGaRows = {{10, 0, 30, 2}, {12, 0, 34, 3}, {15, 0, 40, 5}, {21, 0, 49, 6}};
HGATable GaTable() { return HGATable(Header(10, 21, 3002, 1, 4), kGaRows); }

HCustomObTable Stored(int32_t tableId, int32_t itemId, bool ga, bool growth) {
  HCustomObTable t;
  t.tableId = tableId;
  t.itemId = itemId;
  std::snprintf(t.name, sizeof t.name, "Site %d", tableId);
  if (ga) {
    t.gaHeader = Header(10, 21, 3002, 1, 4);
    t.gaRows = kGaRows;
  }
  if (growth) {
    t.fgHeader = Header(10, 21, 3002, 1, 3);
    t.fgRows = {{30, 8, 10, 12}, {40, 13, 15, 17}, {50, 19, 21, 24}};
  }
  return t;
}

TEST(ObTables, GaLookupInterpolatesAsNumpy) {
  const HGATable t = GaTable();
  const float sizes[] = {10.0f, 10.5f, 11.3f, 12.0f, 13.7f, 14.99f, 17.2f, 20.9f, 21.0f};
  std::ostringstream py;
  py << "import numpy as np\nk=[10,12,15,21];g=[30,34,40,49];s=[2,3,5,6]\nfor x in [";
  for (float x : sizes) py << x << ",";
  py << "]:\n  print(int(np.interp(x,k,g)+0.5), round(float(np.interp(x,k,s)),4))\n";
  ProgramResult r = RunProgram({"/usr/bin/python3", "-c", py.str()});
  ASSERT_EQ(r.status, 0) << r.out;
  std::istringstream want(r.out);
  for (float x : sizes) {
    SCOPED_TRACE(x);
    int ga = 0;
    float sd = 0;
    want >> ga >> sd;
    int16_t got = -9;
    float gotSd = -9;
    bool hasSd = false;
    t.LookUpGa(x, 3002, got, gotSd, hasSd);
    EXPECT_EQ(got, ga);
    EXPECT_NEAR(gotSd, sd, 1e-3);
    EXPECT_TRUE(hasSd);
  }
  // The same size in cm converts first.
  int16_t ga = 0;
  float sd = 0;
  bool hasSd = false;
  t.LookUpGa(1.2f, 3001, ga, sd, hasSd);
  EXPECT_EQ(ga, 34);
}

TEST(ObTables, RangeAllowsHalfAStepOfTheUnit) {
  const HGATable t = GaTable();
  EXPECT_TRUE(t.IsInRange(9.96f));
  EXPECT_FALSE(t.IsInRange(9.94f));
  int16_t ga = -1;
  float sd = -1;
  bool hasSd = false;
  t.LookUpGa(9.94f, 3002, ga, sd, hasSd);
  EXPECT_EQ(ga, 0);
  EXPECT_EQ(sd, 0);
  t.LookUpGa(9.96f, 3002, ga, sd, hasSd);
  EXPECT_EQ(ga, 30);
}

TEST(ObTables, EqualNeighbourKeysGiveTheLowerRow) {
  const HGATable t(Header(10, 12, 3002, 0, 3), {{10, 0, 30, 0}, {12, 0, 34, 0}, {12, 0, 36, 0}});
  int16_t ga = 0;
  float sd = 1;
  t.FindGa(12.5f, 0, 2, ga, sd);
  EXPECT_EQ(ga, 36);
  t.FindGa(11.0f, 0, 2, ga, sd);
  EXPECT_EQ(ga, 32);
  EXPECT_EQ(sd, 0);
}

TEST(ObTables, GrowthTablesAndEntries) {
  HObTableEntry e(Stored(80, 110513, true, true));
  EXPECT_EQ(e.GetTableKind(), OB_TABLE_GA);
  const HObTable* fg = e.GetTable(OB_TABLE_GROWTH);
  ASSERT_NE(fg, nullptr);
  EXPECT_FLOAT_EQ(fg->GetSd(1), 2.0f);
  EXPECT_FLOAT_EQ(e.GetTable(OB_TABLE_GA)->GetSd(1), 3.0f);
  EXPECT_FLOAT_EQ(fg->FindValueAtGa(45, 0, 2), 18.0f);
  EXPECT_FLOAT_EQ(fg->FindValueAtGa(40, 0, 2), 15.0f);
  HObCurveData curve;
  fg->FillCurve(curve);
  EXPECT_EQ(curve.unit, 3002);
  EXPECT_EQ(curve.gaDays, (std::vector<uint16_t>{30, 40, 50}));
  EXPECT_EQ(curve.highs.size(), 3u);
  // A copy is deep; replacing the growth part leaves the GA part.
  HObTableEntry copy = e;
  copy.SetTable(HFGTable(Header(1, 2, 3002, 0, 1), {{30, 0, 1, 0}}));
  EXPECT_EQ(e.GetTable(OB_TABLE_GROWTH)->RowCount(), 3);
  EXPECT_EQ(copy.GetTable(OB_TABLE_GROWTH)->RowCount(), 1);
  EXPECT_EQ(copy.GetTable(OB_TABLE_GA)->RowCount(), 4);
  // A table without rows is no table, and is not removed either.
  copy.SetTable(HGATable(Header(0, 0, 3002, 0, 0), {}));
  EXPECT_EQ(copy.GetTable(OB_TABLE_GA), nullptr);
  EXPECT_TRUE(copy.HasGaTable());
  copy.RemoveTable(OB_TABLE_GA);
  EXPECT_TRUE(copy.HasGaTable());
  // A count in the header beyond the rows given reads only those rows.
  const HGATable shortTable(Header(10, 21, 3002, 1, 40), kGaRows);
  EXPECT_EQ(shortTable.RowCount(), 4);
}

class ObTableStoreCalc : public ::testing::Test {
 protected:
  void TearDown() override { SetMeasPatientQuestion(nullptr); }
  HGACalculator calc{nullptr, 0};
  HObTableStore& store = calc.Store();
};

TEST_F(ObTableStoreCalc, EntriesWithBothPartsDateOnly) {
  const HCustomObTable both = Stored(72, 110513, true, true);
  store.Register(both);
  store.Register(Stored(73, 110514, false, true));
  store.Register(Stored(90, 110514, false, false));
  EXPECT_EQ(store.GaEntryCount(), 1u);
  EXPECT_EQ(store.GrowthEntryCount(), 1u);
  EXPECT_FALSE(store.IsIdUsed(90));
  HObSizeAtGaRequest size;
  size.tableId = 72;
  size.gaDays = 40;
  EXPECT_FALSE(store.SizeAtGa(size));
  EXPECT_EQ(size.value, -1);
  size.tableId = 73;
  EXPECT_TRUE(store.SizeAtGa(size));
  EXPECT_FLOAT_EQ(size.value, 15.0f);
  EXPECT_EQ(size.unit, 3002);
  size.gaDays = 60;
  EXPECT_TRUE(store.SizeAtGa(size));
  EXPECT_EQ(size.value, -1);
  EXPECT_TRUE(store.HasTable(72, 0));
  EXPECT_FALSE(store.HasTable(72, 1));
  EXPECT_TRUE(store.HasTable(73, 1));
  EXPECT_TRUE(store.HasTable(10073, 5));
  HObTableQuery q;
  q.tableId = 72;
  q.kind = OB_TABLE_GA;
  store.CopyTable(q);
  ASSERT_NE(q.table, nullptr);
  EXPECT_EQ(q.table->RowCount(), 4);
  q.kind = OB_TABLE_GROWTH;
  store.CopyTable(q);
  EXPECT_EQ(q.table, nullptr);
}

TEST_F(ObTableStoreCalc, UserTablesAnswerAloneAndFollowThePatientQuestion) {
  store.Register(Stored(72, 30001, true, false));
  // The entry keeps the old item number; the request speaks the new one.
  HObGaRequest r{110513, 72, 13.7f, 3002};
  ASSERT_TRUE(calc.LookUpRowGa(r));
  EXPECT_EQ(r.gaDays, 37);
  EXPECT_EQ(r.hasSd, 1);
  EXPECT_EQ(r.patientFlag, 1);
  HObGaRequest otherItem{110514, 72, 13.7f, 3002};
  EXPECT_FALSE(calc.LookUpRowGa(otherItem));
  SetMeasPatientQuestion([] { return false; });
  HObGaRequest growth{110513, 72, 13.7f, 3002};
  EXPECT_TRUE(calc.LookUpRowGa(growth));
  EXPECT_EQ(growth.gaDays, -1);
  EXPECT_EQ(growth.patientFlag, 0);
}

TEST_F(ObTableStoreCalc, TableIdsAndRemovalByMail) {
  store.Register(Stored(72, 1, true, false));
  store.Register(Stored(73, 1, false, true));
  auto mail = [&](int32_t id, intptr_t data, uint16_t param = 0) {
    HMessage m;
    m.mailId = id;
    m.data = data;
    m.param = param;
    calc.OnMail(m);
    return m.result;
  };
  EXPECT_EQ(mail(GA_MAIL_FREE_TABLE_ID, 0), 74);
  HObTablePartRemoval removal{72, OB_TABLE_GA};
  mail(GA_MAIL_REMOVE_TABLE, reinterpret_cast<intptr_t>(&removal));
  EXPECT_EQ(store.GaEntryCount(), 0u);
  EXPECT_EQ(mail(GA_MAIL_FREE_TABLE_ID, 0), 72);
  mail(GA_MAIL_MARK_TABLE_ID, 5, 72);
  EXPECT_EQ(mail(GA_MAIL_FREE_TABLE_ID, 0), 74);
  // Ids outside the user range are never written.
  mail(GA_MAIL_MARK_TABLE_ID, 5, 71);
  mail(GA_MAIL_MARK_TABLE_ID, 5, 10072);
  // A change for another item of the same id leaves the entry.
  HCustomObTable changed = Stored(73, 2, false, true);
  EXPECT_EQ(mail(GA_MAIL_CHANGE_TABLE, reinterpret_cast<intptr_t>(&changed)), 0);
  changed.itemId = 1;
  changed.fgRows.pop_back();
  EXPECT_EQ(mail(GA_MAIL_CHANGE_TABLE, reinterpret_cast<intptr_t>(&changed)), 1);
  HObCurveData curve;
  curve.tableId = 73;
  EXPECT_EQ(mail(GA_MAIL_FILL_CURVE, reinterpret_cast<intptr_t>(&curve)), 1);
  EXPECT_EQ(curve.means.size(), 2u);
  mail(GA_MAIL_DROP_TABLES, 0);
  EXPECT_EQ(store.GrowthEntryCount(), 0u);
  EXPECT_EQ(mail(GA_MAIL_FREE_TABLE_ID, 0), 72);
  EXPECT_EQ(mail(GA_MAIL_FILL_CURVE, reinterpret_cast<intptr_t>(&curve)), 0);
}

TEST(ObItemIds, TwoNumberings) {
  EXPECT_EQ(ConvertToNewMeasId(38000), 100034);
  EXPECT_EQ(ConvertToOldMeasId(100034), 38000);
  EXPECT_EQ(ConvertToNewMeasId(38001), 38001);
  EXPECT_EQ(ConvertToOldMeasId(100136), 100136);
  EXPECT_EQ(ConvertToNewMeasId(38012), 110372);
  EXPECT_FALSE(IsRegularOBItem(100211));
  EXPECT_FALSE(IsRegularOBItem(38001));
  EXPECT_TRUE(IsRegularOBItem(110509));
  EXPECT_TRUE(IsOBStudyItemId(8050));
  EXPECT_FALSE(IsOBStudyItemId(8052));
  HObMeasStudyDef study;
  EXPECT_EQ(study.GetItemNameByOldId(-1), nullptr);
  EXPECT_EQ(study.GetOBStudyId(), 8052);
  std::vector<int32_t> ids = {1};
  study.GetOBStudyItemIds(ids);
  EXPECT_EQ(ids, (std::vector<int32_t>{8046, 8047, 8048, 8049, 8050}));
}

}  // namespace

namespace {

TEST(ObAuthors, FormulaRowsAndSpeciesTables) {
  EXPECT_EQ(FindObSpeciesTable("DOG.OB.Dog.HD.BD"), 10077);
  EXPECT_EQ(FindObSpeciesTable("dog.ob.dog.hd.bd"), kNoObTable);
  EXPECT_EQ(FindObSpeciesTable("OVINE.OB.Ovine.BPD"), 10086);
  EXPECT_EQ(FindObSpeciesTable(nullptr), kNoObTable);
  EXPECT_EQ(GetObSpeciesTableMap().size(), 14u);
  for (const char* name : SpeciesGAItemNames()) EXPECT_NE(FindObSpeciesTable(name), kNoObTable) << name;
  EXPECT_EQ(MapSwitchablePseudoId(38041), 112434);
  EXPECT_EQ(MapSwitchablePseudoId(38040), 100034);
  EXPECT_EQ(MapSwitchablePseudoId(38000), -1);
  EXPECT_TRUE(IsSwitchableFormulaItem(100034));
  EXPECT_FALSE(IsSwitchableFormulaItem(100012));
  EXPECT_TRUE(IsObTableItemId(100032));
  EXPECT_FALSE(IsObTableItemId(100033));
  EXPECT_TRUE(IsObTableOpId(112422));
  EXPECT_TRUE(IsObUnlistedItem(112441));
  EXPECT_FALSE(IsObUnlistedItem(112434));
  EXPECT_FLOAT_EQ(GetAuthorDeviation(61), 0.154f);
  EXPECT_EQ(GetAuthorDeviation(66), kNoObDeviation);
  HMeasPoolDefEx::GetInstance()->Clear();
  EXPECT_FALSE(IsDogHeadBodyItem(108953));
  LoadBuiltinDefinitions();
  EXPECT_TRUE(IsDogHeadBodyItem(108953));
  EXPECT_FALSE(IsDogHeadBodyItem(100005));
  HMeasPoolDefEx::GetInstance()->Clear();
}

}  // namespace

namespace {

TEST(ObTableLists, BuiltinTableFirstThenTheItemsUserTablesUpToTwenty) {
  HMeasPoolDefEx::GetInstance()->Clear();
  LoadBuiltinDefinitions();
  HGACalculator calc(nullptr, 0);
  const int32_t hdbd = 108953;
  for (int32_t i = 0; i < 25; ++i) calc.Store().Register(Stored(72 + i, hdbd, true, false));
  calc.Store().Register(Stored(200, 5, true, false));
  calc.Store().Register(Stored(201, hdbd, false, true));
  HObTableList list;
  list.itemId = hdbd;
  HMessage mail;
  mail.mailId = GA_MAIL_LIST_GA_TABLES;
  mail.data = reinterpret_cast<intptr_t>(&list);
  calc.OnMail(mail);
  ASSERT_EQ(list.count, HObTableList::kMaxEntries);
  EXPECT_EQ(list.entries[0].tableId, 10077);
  EXPECT_EQ(list.entries[1].tableId, 72);
  EXPECT_STREQ(list.entries[1].name, "Site 72");
  EXPECT_EQ(list.entries[19].tableId, 90);
  mail.mailId = GA_MAIL_LIST_GROWTH_TABLES;
  calc.OnMail(mail);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.entries[0].tableId, 201);
  // An item the pool lacks lists only its user tables.
  list.itemId = 5;
  mail.mailId = GA_MAIL_LIST_GA_TABLES;
  calc.OnMail(mail);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.entries[0].tableId, 200);
  HMeasPoolDefEx::GetInstance()->Clear();
}

}  // namespace

namespace {

// A switchable fetal-weight item takes the chosen author's formula and
// operands under its own id and name; an author without definitions leaves
// it without operands, and items that are not switchable change nothing.
TEST(ObAuthors, SelectingAnAuthorGivesTheSwitchableItemItsFormula) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  pool->Clear();
  const ObAuthorRows rows;
  const HMeasCatalogue& cat = rows.catalogue;
  HObAuthorTable& table = GetObAuthorTable();
  ASSERT_EQ(table.Authors().size(), 11u);
  EXPECT_STREQ(table.Authors()[10].name, "Campbell");
  EXPECT_EQ(table.GetSelectedAuthor(112434), -1) << "nothing chosen yet";
  std::vector<int32_t> switchable;
  table.ListSwitchableItems(switchable);
  EXPECT_EQ(switchable, (std::vector<int32_t>{100034, 112434}));

  struct Case {
    int32_t author;
    bool enabled;
    const char* formula;  // of the pool's item 100034
    size_t operands;
    float deviation;
    int32_t unit;  // the author's, else the item's own (grams)
  };
  const Case cases[] = {
      {61, true, cat.calcItems[1].formula.c_str(), 2, 0.154f, 8000},
      {66, true, "", 0, kNoObDeviation, 8001},  // no definitions registered
      {61, true, cat.calcItems[1].formula.c_str(), 2, 0.154f, 8000},
      {-1, false, "", 0, kNoObDeviation, 8001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.author);
    table.SelectAuthor(c.author, 100034, c.enabled);
    const auto* item = dynamic_cast<const HCalcItemDefEx*>(pool->FindItemDef(100034));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->GetName(), "EFW") << "its own name";
    EXPECT_STREQ(item->GetIdText(), "OB.EFW");
    EXPECT_STREQ(item->GetFormulaText(), c.formula);
    EXPECT_EQ(item->FormulaRefs().size(), c.operands);
    EXPECT_EQ(item->GetUnit(), c.unit);
    EXPECT_EQ(item->GetProperty(MEAS_PROP_PACKAGE), 7);
    const auto* op = dynamic_cast<const HCalcOpDef*>(pool->FindOpDef(100035));
    ASSERT_NE(op, nullptr);
    EXPECT_STREQ(op->GetIdText(), "COPID.OB.EFW");
    ASSERT_EQ(op->items.size(), c.author == 61 ? 1u : 0u);
    if (!op->items.empty()) {
      EXPECT_EQ(op->items[0].first, 100034) << "the result is the switchable item";
    }
    EXPECT_EQ(table.GetSelectedAuthor(100034), c.author);
    EXPECT_EQ(table.GetSelectedDeviation(100034), c.deviation);
    EXPECT_EQ(table.IsSwitchableItemEnabled(100034), c.enabled);
  }
  EXPECT_EQ(pool->FindItemDef(100012), nullptr) << "an author's own definitions stay out of the pool";
  const size_t items = pool->Items().size();
  table.SelectAuthor(61, 100012, true);
  EXPECT_EQ(table.GetSelectedAuthor(100012), -1);
  EXPECT_EQ(pool->Items().size(), items) << "an author's own item is no switchable item";
  // The second item's own definitions are not registered: the choice is
  // kept, the pool is left.
  table.SelectAuthor(62, 112434, true);
  EXPECT_EQ(table.GetSelectedAuthor(112434), 62);
  EXPECT_EQ(pool->FindItemDef(112434), nullptr);
  EXPECT_FALSE(table.IsSwitchableItemEnabled(100012));
  pool->Clear();
}

}  // namespace
