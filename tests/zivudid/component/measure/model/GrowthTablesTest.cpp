// The compiled-in fetal growth tables of the dog's and cat's OB items: each
// day's mean dates back to that day by the item's own GA formula (the
// program's calculator), the band is the stated 10 per cent, the table runs
// to the species' gestation, and the generator, run again over the sources,
// writes exactly the committed file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "src/kernel/HFormulaCalculator.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HGrowthTables.h"

namespace {

TEST(GrowthTables, EachMeanDatesBackToItsDayWithinTheStatedBand) {
  const struct {
    int32_t table;
    const char* item;
  } items[] = {{10073, "DOG.OB.Dog.CRL"}, {10074, "DOG.OB.Dog.GS"}, {10075, "DOG.OB.Dog.HD"},
               {10076, "DOG.OB.Dog.BD"},  {10077, "DOG.OB.Dog.HD.BD"}, {10078, "CAT.OB.Cat.BD"},
               {10079, "CAT.OB.Cat.HD"}};
  EXPECT_EQ(BuiltinGrowthTables().size(), std::size(items));
  for (const auto& it : items) {
    const HGrowthTable* t = FindGrowthTable(it.table);
    ASSERT_NE(t, nullptr) << it.item;
    EXPECT_EQ(t->itemKey, it.item);
    const HGAFormulaRow* formula = nullptr;
    for (const HGAFormulaRow& row : BuiltinGAFormulas())
      if (row.tableId == it.table) formula = &row;
    ASSERT_NE(formula, nullptr);
    ASSERT_FALSE(t->rows.empty());
    EXPECT_EQ(t->rows.back().day, formula->days) << "to the species' gestation";
    int32_t day = t->rows.front().day - 1;
    for (const HGrowthRow& r : t->rows) {
      EXPECT_EQ(r.day, ++day) << it.item << ": one row a day";
      HVarTable vars;
      vars.SetValue("M", r.mean);
      HCalculator calculator;
      EXPECT_NEAR(calculator.Evaluate(formula->formula, vars), r.day, 0.01) << it.item << " day " << r.day;
      EXPECT_NEAR(r.lower, 0.9f * r.mean, 1e-4f);
      EXPECT_NEAR(r.upper, 1.1f * r.mean, 1e-4f);
    }
  }
  EXPECT_EQ(FindGrowthTable(10080), nullptr) << "no table for the equine's";
}

TEST(GrowthTables, LinesThatDoNotParseAreLeftOut) {
  const std::string text =
      "# comment\n10073\tA\t28\t0.3\t0.33\t0.37\n10073\tA\t29\tx\t0.66\t0.7\n10073\tA\t30\t0.9\t1\t1.1\textra\n"
      "\n10074\tB\t20\t0.1\t0.2\t0.3";
  const std::vector<HGrowthTable> t = ParseGrowthTables(text.data(), text.size());
  ASSERT_EQ(t.size(), 2u);
  ASSERT_EQ(t[0].rows.size(), 1u);
  EXPECT_EQ(t[0].rows[0].day, 28);
  EXPECT_FLOAT_EQ(t[0].rows[0].mean, 0.33f);
  ASSERT_EQ(t[1].rows.size(), 1u) << "a last line without its newline";
  EXPECT_TRUE(ParseGrowthTables(nullptr, 5).empty());
}

TEST(GrowthTables, TheGeneratorWritesTheCommittedFile) {
  const std::string tool = std::string(HALCYRA_SOURCE_DIR) + "/tools/growth_tables/make_growth_tables.py";
  const ProgramResult r = RunProgram({"/usr/bin/python3", tool, "--check"});
  EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
