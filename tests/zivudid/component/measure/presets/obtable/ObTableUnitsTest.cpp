// The OB table editor's units: GA texts in both forms, measured values
// between the two units of a family, the registry's tables and factories,
// the decimal limit and the SD type list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zivudid/component/measure/presets/obtable/HObTableCharFilters.h"
#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"

namespace {

// Calls the unit transformers, the unit registry, the decimal limit, the SD list and the week and
// day filter directly, with tables of inputs and expected results. TextCase is one text
// conversion: the input, the unit asked for and the text expected. The output holds "kept" before
// each such call, so an expected "kept" means the call wrote nothing. Unit 21000 is the form in
// days, 21004 the form in weeks and days. What the registry creates is owned by the tests, and
// null is its answer where it has nothing for a unit.
struct TextCase {
  const char* in;
  UnitType unit;
  const char* out;
};

TEST(ObGATransformer, ConvertsBetweenForms) {
  HGAUnitTransformer t;
  // 12w3d is 12 * 7 + 3 = 87 days, and 87 / 7 gives 12 weeks, rest 3. An empty text becomes 0w0d,
  // and a unit outside GA leaves the output alone.
  const TextCase cases[] = {{"12w3d", 21000, "87d"}, {"12w", 21000, "84d"}, {"87d", 21004, "12w3d"},
                            {"", 21004, "0w0d"},     {"3d", 21000, "3d"},   {"12w3d", 3001, "kept"}};
  for (const auto& c : cases) {
    std::string out = "kept";
    t.ConvertText(out, c.in, c.unit);
    EXPECT_EQ(out, c.out) << c.in << " to " << c.unit;
  }
}

TEST(ObGATransformer, CompletesTypedText) {
  HGAUnitTransformer t;
  // A missing part is filled in once a week number or a w is there: 12 becomes 12w0d and w3d
  // becomes 0w3d, but 3d stays 3d. A negative number writes nothing, although the call still
  // returns true.
  const TextCase cases[] = {{"12", 21004, "12w0d"}, {"12w", 21004, "12w0d"}, {"w3d", 21004, "0w3d"},
                            {"3d", 21004, "3d"},    {"87", 21000, "87d"},    {"87d", 21000, "87d"},
                            {"-4", 21000, "kept"}};
  for (const auto& c : cases) {
    std::string out = "kept";
    EXPECT_TRUE(t.NormalizeText(out, c.in, c.unit));
    EXPECT_EQ(out, c.out) << c.in << " in " << c.unit;
  }
}

TEST(ObGATransformer, ReadsAndFormatsDays) {
  HGAUnitTransformer t;
  struct {
    const char* text;
    UnitType unit;
    int16_t days;
  } reads[] = {{"12w3d", 21004, 87}, {"w3d", 21004, 0}, {"87d", 21000, 87}, {"87", 21000, 0}, {"87d", 3001, 0}};
  // ParseDays wants the complete form: w3d lacks its weeks and 87 lacks its d, so both read as 0,
  // as does a unit outside GA.
  for (const auto& r : reads) EXPECT_EQ(t.ParseDays(r.text, r.unit), r.days) << r.text;
  struct {
    double value;
    UnitType unit;
    const char* text;
  } formats[] = {{87.9, 21000, "87d"}, {-1, 21000, "d"}, {87, 21004, "12w3d"}, {365, 21004, "52w1d"}};
  for (const auto& f : formats) {
    std::string out;
    EXPECT_TRUE(t.FormatValue(out, f.value, f.unit));
    EXPECT_EQ(out, f.text) << f.value;
  }
  EXPECT_EQ(t.ConvertValue(87, 21000), 87);
}

TEST(ObMeasValueTransformer, ConvertsByFamilyFactor) {
  HMeasValueLengthUnitTransformer length;
  // The second argument is the unit wanted: 3001 divides by 10 and 3002 multiplies by 10. A unit
  // of another family leaves the number as it is.
  EXPECT_DOUBLE_EQ(length.ConvertValue(25, 3001), 2.5);
  EXPECT_DOUBLE_EQ(length.ConvertValue(2.5, 3002), 25);
  EXPECT_DOUBLE_EQ(length.ConvertValue(2.5, 21000), 2.5);
  HMeasValueAreaUnitTransformer area;
  EXPECT_DOUBLE_EQ(area.ConvertValue(3, 2003), 300);
  HMeasValueWeightUnitTransformer weight;
  EXPECT_DOUBLE_EQ(weight.ConvertValue(1500, 8000), 1.5);
  std::string out;
  length.ConvertText(out, "12.345", 3001);
  // 12.345 / 10 is 1.2345, written with two decimals.
  EXPECT_EQ(out, "1.23");
  HNullUnitTransformer plain;
  EXPECT_DOUBLE_EQ(plain.ConvertValue(7.25, 3002), 7.25);
  // No factor is applied, but the text still gets its two decimals.
  plain.ConvertText(out, "7", 13000);
  EXPECT_EQ(out, "7.00");
  // The largest value of the gram unit needs 11 bytes; nothing is cut.
  weight.ConvertText(out, "1000", 8001);
  // 1000 * 1000 with two decimals is ten characters, and the terminator makes the eleventh byte.
  EXPECT_EQ(out, "1000000.00");
  std::string before = out;
  // True does not mean that text was written: this transformer leaves the output as it was.
  EXPECT_TRUE(weight.FormatValue(out, 3, 8001));
  EXPECT_EQ(out, before);
}

TEST(ObUnitRegistry, TablesAndFactories) {
  HOBTableUnitRegistry r;
  EXPECT_EQ(r.GetMaxChars(3001), 7);
  EXPECT_EQ(r.GetMaxChars(3002), 8);
  EXPECT_EQ(r.GetMaxChars(2003), 9);
  EXPECT_EQ(r.GetMaxChars(21004), 10);
  EXPECT_EQ(r.GetCategory(2003), 2000);
  EXPECT_EQ(r.GetCategory(21004), 21000);
  EXPECT_FLOAT_EQ(r.GetMaxValue(8001), 1000000.f);
  // Unit 0 has a list to choose from but nothing to convert, so the transformer is null and the
  // list below is not.
  std::unique_ptr<HOBTableUnitTransformer> none(r.CreateUnitTransformer(0));
  EXPECT_EQ(none, nullptr);
  std::unique_ptr<HOBTableUnitTypeStrategy> fgNum(r.CreateUnitTypeStrategy(0));
  ASSERT_NE(fgNum, nullptr);
  EXPECT_EQ(fgNum->GetText(1), "4");
  std::unique_ptr<HOBTableCharFilterStrategy> f1(r.CreateCharFilter(21000)), f2(r.CreateCharFilter(21004)),
      f3(r.CreateCharFilter(3001));
  EXPECT_NE(f1, nullptr);
  EXPECT_NE(f2, nullptr);
  EXPECT_EQ(f3, nullptr);
  std::unique_ptr<HOBTableUnitTransformer> ga(r.CreateUnitTransformer(21004));
  EXPECT_NE(dynamic_cast<HGAUnitTransformer*>(ga.get()), nullptr);
  std::unique_ptr<HOBTableUnitTransformer> grams(r.CreateUnitTransformer(8001));
  // Has to stop the test on failure, because the static_cast below relies on this type.
  ASSERT_NE(dynamic_cast<HMeasValueUnitTransformer*>(grams.get()), nullptr);
  EXPECT_DOUBLE_EQ(static_cast<HMeasValueUnitTransformer*>(grams.get())->GetFactor(), 1000.0);
  std::unique_ptr<HOBTableUnitTypeStrategy> gaList(r.CreateUnitTypeStrategy(21000));
  EXPECT_EQ(gaList->IndexOfUnit(21004), 1);
  // A unit that is not in the list gives the index after 21004's, not -1.
  EXPECT_EQ(gaList->IndexOfUnit(3001), 2);
  EXPECT_EQ(gaList->GetText(0), "Days");
  std::unique_ptr<HOBTableUnitTypeStrategy> areas(r.CreateUnitTypeStrategy(2002));
  EXPECT_EQ(areas->GetText(0), "cm\x1a");
  EXPECT_EQ(areas->GetUnit(1), 2003);
}

TEST(ObUnitRegistry, UnknownUnitIsNoFamilyAndStaysUnknown) {
  HOBTableUnitRegistry r;
  // 3003 lies right beside the known 3002, so nearness to a family is not enough. Category and
  // maximum are 0 for such units, but the character limit is still 10.
  for (UnitType u : {1, 3003, 99999, -5}) {
    EXPECT_EQ(r.GetCategory(u), 0) << u;
    EXPECT_EQ(r.GetMaxValue(u), 0.f) << u;
    EXPECT_EQ(r.GetMaxChars(u), 10) << u;
    std::unique_ptr<HOBTableUnitTypeStrategy> list(r.CreateUnitTypeStrategy(u));
    std::unique_ptr<HOBTableUnitTransformer> t(r.CreateUnitTransformer(u));
    EXPECT_EQ(list, nullptr) << u;
    EXPECT_EQ(t, nullptr) << u;
    EXPECT_FALSE(r.IsKnownUnit(u));
  }
}

TEST(ObDotLimit, CutsSurplusDecimalsWithoutRounding) {
  struct {
    int32_t decimals;
    const char* in;
    const char* out;
    bool changed;
  } cases[] = {{2, "12.345", "12.34", true}, {2, "12.3", "12.3", false}, {2, "12.", "12.", false},
               {2, "12", "12", false},       {0, "12.5", "12.", true},   {2, "0.999", "0.99", true}};
  for (const auto& c : cases) {
    std::unique_ptr<HOBTableDotLimitStrategy> limit(HOBTableUnitRegistry::CreateDotLimitStrategy(c.decimals));
    std::string text = c.in;
    EXPECT_EQ(limit->Apply(text), c.changed) << c.in;
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(ObSdTypes, ListInIndexOrder) {
  HSDTypeStringMapMng sd;
  ASSERT_EQ(sd.GetCount(), 5);
  // The literals are split because a hex escape takes every hex digit that follows: "\x061SD"
  // would swallow the 1.
  const char* texts[] = {"None", "\x06" "1SD", "\x06" "2SD", "3%~97%", "5%~95%"};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(sd.GetText(i), texts[i]);
    EXPECT_EQ(sd.GetType(i), i);
  }
  EXPECT_EQ(sd.IndexOfType(3), 3);
  // An unknown type gives the count, 5, as its index. An index out of range gives type 0 and an
  // empty text.
  EXPECT_EQ(sd.IndexOfType(9), 5);
  EXPECT_EQ(sd.GetType(7), 0);
  EXPECT_EQ(sd.GetText(7), "");
}

// The filter chain alone, one call on a text and caret.
TEST(ObGAFilters, ChainRepairsText) {
  struct {
    const char* in;
    int32_t caret;
    UnitType unit;
    const char* out;
    int32_t caretOut;
  } cases[] = {{"12w34d", 5, 21004, "12w4", 4},  {"123w4d", 6, 21004, "12w4d", 4}, {"12w3dx", 6, 21004, "12w3d", 4},
               {"52w6", 4, 21004, "52w1d", 4},   {"1a2", 3, 21004, "12", 2},     {"400", 3, 21000, "365d", 3},
               {"8d7", 3, 21000, "8d", 2},       {"d", 1, 21000, "", 1},         {"1w", 2, 21000, "1", 1},
               {"12w3d", 5, 3001, "12w3d", 5}};
  // Filter changes text and caret in place. In weeks, 52w6 ends at 52w1d, which is 365 days, and
  // 400 days becomes 365d. Dropping the letter from 1a2 moves the caret from 3 to 2. Unit 3001
  // leaves both untouched.
  HWeekDayCharFilter f;
  for (const auto& c : cases) {
    std::string text = c.in;
    int32_t caret = c.caret;
    f.Filter(text, c.unit, caret);
    EXPECT_EQ(text, c.out) << c.in;
    EXPECT_EQ(caret, c.caretOut) << c.in;
  }
  std::string empty;
  int32_t caret = 0;
  f.Filter(empty, 21004, caret);
  EXPECT_EQ(empty, "");
  std::string days = "12";
  // NormalizeText turns 87 into 87d, but Complete leaves bare digits in the days unit alone and
  // returns false.
  EXPECT_FALSE(f.Complete(days, 21000, caret));
  EXPECT_EQ(days, "12");
}

}  // namespace
