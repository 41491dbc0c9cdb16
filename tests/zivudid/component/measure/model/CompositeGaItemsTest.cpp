// The composite ultrasound age's four items: their flags, ids, names and
// the age formula of every combination, evaluated against Python.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "src/kernel/HFormulaCalculator.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/model/HCompositeGaItems.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/framework/commontool/HStringList.h"

namespace {

const char* const kNames[] = {"OB.BPD", "OB.HC", "OB.AC", "OB.FL"};

HStringList ListOf(std::initializer_list<const char*> names) {
  HStringList list;
  for (const char* n : names) list.Add(n);
  return list;
}

std::vector<std::string> Names(const HStringList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.GetCount(); ++i) out.emplace_back(list.GetAt(i));
  return out;
}

// Every combination's formula, with sizes in centimetres, gives the age in
// weeks that Python gives for the same text.
TEST(CompositeGa, EveryCombinationsFormulaAgreesWithPython) {
  const float sizes[] = {8.5f, 31.2f, 28.4f, 6.7f};  // BPD, HC, AC, FL
  HVarTable table;
  for (int i = 0; i < 4; ++i) table.SetValue(GetCompositeItemLabel(kNames[i]), sizes[i]);
  std::ostringstream py;
  py << "BPD,HC,AC,FL=" << sizes[0] << "," << sizes[1] << "," << sizes[2] << "," << sizes[3] << "\nfor f in [";
  std::vector<std::string> formulas;
  for (int mask = 1; mask < 16; ++mask) {
    HStringList names;
    for (int i = 0; i < 4; ++i)
      if (mask & (1 << i)) names.Add(kNames[i]);
    formulas.emplace_back(GetCompositeGaFormula(names));
    py << "'" << formulas.back() << "',";
  }
  py << "]:\n  print(repr(eval(f,{'POW':pow},dict(BPD=BPD,HC=HC,AC=AC,FL=FL))))\n";
  ProgramResult r = RunProgram({"/usr/bin/python3", "-c", py.str()});
  ASSERT_EQ(r.status, 0) << py.str() << r.out;
  std::istringstream in(r.out);
  for (const std::string& f : formulas) {
    SCOPED_TRACE(f);
    double want = 0;
    ASSERT_TRUE(in >> want);
    HCalculator calculator;
    EXPECT_NEAR(calculator.Evaluate(f.c_str(), table), want, 1e-4 * want);
  }
  EXPECT_STREQ(GetCompositeGaFormula(ListOf({"OB.BPD", "OB.FL"})), "10.50+0.197*BPD*FL+0.9500*FL+0.7300*BPD");
  EXPECT_STREQ(GetCompositeGaFormula(HStringList()), "");
  EXPECT_STREQ(GetCompositeGaFormula(ListOf({"OB.AC", "OB.AC"})), "") << "not FL's formula";
  EXPECT_STREQ(GetCompositeGaFormula(ListOf({"OB.FL", "OB.CRL"})), "10.35+2.460*FL+0.170*POW(FL,2)")
      << "a name of no row adds nothing";
}

// The flags select the names listed and collected; ids are looked up in the
// pool once, and a name the pool lacks stays unknown.
TEST(CompositeGa, FlagsNamesIdsAndTables) {
  const char* text =
      "package\t7\tOB\n"
      "item\t7\t9200\tOB.HC\tHC\t-\t-\t3001\t0\t99\t-1\t-\n"
      "item\t7\t9201\tOB.FL\tFL\t-\t-\t3001\t0\t99\t-1\t-\n"
      "item\t7\t9202\tOB.AC\tAC\t-\t-\t3001\t0\t99\t-1\t-\n";
  HMeasCatalogue cat;
  std::string error;
  ASSERT_TRUE(ParseMeasCatalogue(text, std::strlen(text), cat, error)) << error;
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  pool->Clear();
  for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(pool->AddItemDef(new HMeasItemDefEx(&cat.items[i])));

  EnableAllCompositeItems();
  HStringList list;
  ListEnabledCompositeItems(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"OB.BPD", "OB.HC", "OB.AC", "OB.FL"}));
  DisableAllCompositeItems();
  SetCompositeItemEnabled("OB.FL", true);
  SetCompositeItemEnabled("OB.HC", true);
  SetCompositeItemEnabled("OB.CRL", true);
  ListEnabledCompositeItems(list);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"OB.HC", "OB.FL"}));
  CollectObItemDefs(list, {9201, 9200, 9201, 5, 9202});
  EXPECT_EQ(Names(list), (std::vector<std::string>{"OB.HC", "OB.FL", "OB.FL"})) << "rows in order, ids given twice twice";
  EnableAllCompositeItems();

  EXPECT_EQ(GetCompositeItemId("OB.FL"), 9201);
  EXPECT_EQ(GetCompositeItemId("OB.AC"), kCompositeItemNotFound);
  ASSERT_TRUE(pool->AddItemDef(new HMeasItemDefEx(&cat.items[2])));
  EXPECT_EQ(GetCompositeItemId("OB.AC"), kCompositeItemNotFound) << "looked up once";
  EXPECT_EQ(GetCompositeItemId("OB.CRL"), -1);
  EXPECT_STREQ(GetCompositeItemLabel("OB.HC"), "HC");
  EXPECT_EQ(GetCompositeItemLabel("OB.CRL"), nullptr);
  EXPECT_TRUE(IsHadlockTable("OB.HC", 24));
  EXPECT_FALSE(IsHadlockTable("OB.HC", 16));
  EXPECT_FALSE(IsHadlockTable("OB.CRL", 24));
  pool->Clear();
}

}  // namespace
