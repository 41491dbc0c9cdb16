// Calculated items' formulas evaluated over the items their variables are
// bound to, against Python evaluating the same texts with the same values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "src/kernel/HFormulaCalculator.h"
#include "support/RunProgram.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasFormulaEval.h"

namespace {

struct Input {
  float value;
  int32_t unit;
};
using Inputs = std::map<int32_t, Input>;

HFormulaInputSource SourceOf(const Inputs& inputs) {
  return [&inputs](int32_t item, float& value, int32_t& unit) {
    auto it = inputs.find(item);
    if (it == inputs.end()) return false;
    value = it->second.value;
    unit = it->second.unit;
    return true;
  };
}

// Python's value of each text with its names bound, one a line; the
// calculator's "^" is Python's "**".
std::vector<double> PythonValues(const std::vector<std::pair<std::string, std::map<std::string, double>>>& cases) {
  std::ostringstream py;
  py.precision(9);
  py << "import math\nfns={'ABS':abs,'SQRT':math.sqrt,'POW':pow,'MAX':max,'MIN':min,'EXP':math.exp,'LOG':math.log10,'LN':math.log}\nfor f,v in [";
  for (const auto& [text, names] : cases) {
    py << "('" << text << "',{";
    for (const auto& [name, value] : names) py << "'" << name << "':" << value << ",";
    py << "}),";
  }
  py << "]:\n  print(repr(float(eval(f.replace('^','**'),fns,v))))\n";
  ProgramResult r = RunProgram({"/usr/bin/python3", "-c", py.str()});
  EXPECT_EQ(r.status, 0) << py.str() << r.out;
  std::istringstream in(r.out);
  std::vector<double> out;
  for (double d; in >> d;) out.push_back(d);
  return out;
}

// Every built-in formula that names its items computes from them: each
// variable gets a value of its own, in its item's unit, and the result
// equals Python's.
TEST(FormulaEval, EveryBoundBuiltInFormulaAgreesWithPython) {
  const HMeasCatalogue& cat = GetMeasCatalogue();
  std::vector<std::unique_ptr<HCalcItemDefStdEx>> items;
  std::vector<Inputs> inputs;
  std::vector<std::pair<std::string, std::map<std::string, double>>> cases;
  for (const HMeasCatalogueCalcItem& row : cat.calcItems) {
    if (row.vars.empty()) continue;
    items.push_back(std::make_unique<HCalcItemDefStdEx>(&row));
    Inputs in;
    std::map<std::string, double> names;
    for (size_t i = 0; i < row.vars.size(); ++i) {
      // Distinct values, so that a variable read in another's place shows.
      const float v = 7.0f - 1.25f * static_cast<float>(i) + 0.01f * static_cast<float>(items.size() % 7);
      in[row.vars[i].itemId] = {v, row.vars[i].unit};
      names[row.vars[i].name] = v;
    }
    inputs.push_back(std::move(in));
    cases.emplace_back(row.formula, std::move(names));
  }
  ASSERT_GE(items.size(), 50u) << "the volumes and ratios of the application packages";
  const std::vector<double> want = PythonValues(cases);
  ASSERT_EQ(want.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]->GetIdText());
    const float got = EvaluateBoundFormula(*items[i], SourceOf(inputs[i]));
    ASSERT_FALSE(IsNoValue(got)) << cases[i].first;
    EXPECT_NEAR(got, want[i], 1e-5 * std::fabs(want[i]) + 1e-6) << cases[i].first;
  }
}

// A user's formula over the calculator's functions, its variables bound to
// items whose values are converted into the variables' units first.
TEST(FormulaEval, UserFormulasWithFunctionsAndUnitsAgreeWithPython) {
  constexpr int32_t kA = 100005, kB = 100011;
  struct Case {
    const char* text;
    Input a, b;
    double pyA, pyB;  // the values in the variables' unit, centimetres
  };
  const Case table[] = {
      {"SQRT(A*A+B*B)", {3, 3001}, {4, 3001}, 3, 4},
      {"ABS(A-B)/MAX(A,B)", {25, 3002}, {4, 3001}, 2.5, 4},  // A in millimetres
      {"POW(A,3)-MIN(A,B)*2", {1.5f, 3001}, {0.02f, 3000}, 1.5, 2},  // B in metres
      {"(A+B)^2/3-A*B", {2, 3001}, {5, 3001}, 2, 5},
      {"0.523*A*B*(A+B)/2", {3.5f, 3001}, {41, 3002}, 3.5, 4.1},
  };
  std::vector<std::pair<std::string, std::map<std::string, double>>> cases;
  for (const Case& c : table) cases.push_back({c.text, {{"A", c.pyA}, {"B", c.pyB}}});
  const std::vector<double> want = PythonValues(cases);
  ASSERT_EQ(want.size(), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i) {
    const Case& c = table[i];
    SCOPED_TRACE(c.text);
    HCalcItemDefCustomEx item(9001001, "Calc");
    auto formula = std::make_unique<HFormulaDefCustomEx>(13000, c.text);
    for (auto [name, id] : {std::pair<const char*, int32_t>{"A", kA}, {"B", kB}}) {
      HFormulaRef ref;
      ref.itemId = id;
      ref.unit = 3001;
      ref.low = {-kMeasNoLimit, 3001};
      ref.high = {kMeasNoLimit, 3001};
      ref.varName = name;
      formula->AddVariable(ref);
    }
    item.SetFormula(std::move(formula));
    const Inputs in = {{kA, c.a}, {kB, c.b}};
    EXPECT_NEAR(EvaluateBoundFormula(item, SourceOf(in)), want[i], 1e-5 * std::fabs(want[i]));
  }
}

// No value comes of an input that is missing, marked as none or outside
// its variable's limits, of a formula that divides by nothing, or of an
// item that binds no variables. Limits that define no range (a negative
// maximum, or a minimum above the maximum) take any value.
TEST(FormulaEval, AMissingOrUnusableInputGivesNoValue) {
  constexpr int32_t kA = 100005, kB = 100011;
  struct Case {
    const char* text;
    Inputs inputs;
    bool has;
    HMeasLimit low{0, 3001}, high{500, 3002};
  };
  const Case cases[] = {
      {"A/B", {{kA, {60, 3001}}, {kB, {3, 3001}}}, true, {10, 3001}, {-1, 3001}},
      {"A/B", {{kA, {60, 3001}}, {kB, {3, 3001}}}, true, {10, 3001}, {5, 3001}},
      {"A/B", {{kA, {5, 3001}}, {kB, {3, 3001}}}, true, {50, 3002}, {100, 3002}},  // 50 mm holds the lower limit
      {"A/B", {{kA, {4.9f, 3001}}, {kB, {3, 3001}}}, false, {50, 3002}, {100, 3002}},
      {"A/B", {{kA, {6, 3001}}, {kB, {3, 3001}}}, true},
      {"A/B", {{kA, {6, 3001}}}, false},
      {"A/B", {{kA, {6, 3001}}, {kB, {1e16f, 3001}}}, false},
      {"A/B", {{kA, {6, 3001}}, {kB, {NAN, 3001}}}, false},
      {"A/B", {{kA, {6, 3001}}, {kB, {0, 3001}}}, false},
      {"A/B", {{kA, {60, 3001}}, {kB, {3, 3001}}}, false},  // above A's limit of 50 cm
      {"A/B", {{kA, {499, 3002}}, {kB, {3, 3001}}}, true},  // 49.9 cm
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.inputs.size() << " " << c.has);
    HCalcItemDefCustomEx item(9001002, "Ratio");
    auto formula = std::make_unique<HFormulaDefCustomEx>(13000, c.text);
    HFormulaRef a;
    a.itemId = kA;
    a.unit = 3001;
    a.low = c.low;
    a.high = c.high;
    a.varName = "A";
    formula->AddVariable(a);
    HFormulaRef b = a;
    b.itemId = kB;
    b.low = {0, 3001};
    b.high = {kMeasNoLimit, 3001};
    b.varName = "B";
    formula->AddVariable(b);
    item.SetFormula(std::move(formula));
    EXPECT_EQ(!IsNoValue(EvaluateBoundFormula(item, SourceOf(c.inputs))), c.has);
  }
  HCalcItemDefCustomEx unbound(9001003, "Unbound");
  unbound.SetFormula(std::make_unique<HFormulaDefCustomEx>(13000, "2*3"));
  EXPECT_TRUE(IsNoValue(EvaluateBoundFormula(unbound, SourceOf({}))));
}

// The table's variables name their items by key, in the item's unit, also
// an item further down the table.
TEST(FormulaEval, CatalogueVariablesNameTheirItemsByKey) {
  const char* text =
      "package\t1\tGeneral\n"
      "item\t1\t5\tA\tA\t-\t-\t3002\t0\t1\t-1\t-\n"
      "calcitem\t1\t7\tSUM\tSum\t3002\t0\t99\tA+C\t-\tA=A,C=C\n"
      "calcitem\t1\t8\tC\tC\t6000\t0\t99\t2*A\t-\tA=A\n"
      "calcitem\t1\t9\tOWN\tOwn\t13000\t0\t99\tM\t-\n";
  HMeasCatalogue cat;
  std::string error;
  ASSERT_TRUE(ParseMeasCatalogue(text, std::strlen(text), cat, error)) << error;
  ASSERT_EQ(cat.calcItems.size(), 3u);
  const auto& vars = cat.calcItems[0].vars;
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars[0].name, "A");
  EXPECT_EQ(vars[0].itemId, 5);
  EXPECT_EQ(vars[0].unit, 3002);
  EXPECT_EQ(vars[1].itemId, 8);
  EXPECT_EQ(vars[1].unit, 6000);
  EXPECT_TRUE(cat.calcItems[2].vars.empty());
  HCalcItemDefStdEx sum(&cat.calcItems[0]);
  const std::vector<HFormulaRef> refs = sum.FormulaRefs();
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[1].varName, "C");
  EXPECT_EQ(refs[1].itemId, 8);
}


// A built-in formula answers its row's variables in order through views made
// on first asking; its clone stands on the same row with as many views. A
// user formula starts unlimited in its unit, moves both limits with a new
// unit, cuts a long text, finds variables by exact name, and is not cloned.
TEST(FormulaDefs, BuiltInAndUserFormulasAnswerTheirParts) {
  const HMeasCatalogueCalcItem* row = nullptr;
  for (const HMeasCatalogueCalcItem& r : GetMeasCatalogue().calcItems)
    if (r.vars.size() == 3) row = &r;
  ASSERT_NE(row, nullptr) << "a built-in formula of three variables";
  HCalcItemDefStdEx item(row);
  HFormulaDefEx* f = item.GetFormula();
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetText(), row->formula.c_str());
  EXPECT_EQ(item.GetUnit(), row->unit);
  EXPECT_FLOAT_EQ(item.GetMaxValue().value, row->max);
  ASSERT_EQ(f->GetVariableCount(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(f->GetVariable(i), nullptr);
    EXPECT_EQ(f->GetVariable(i)->GetName(), row->vars[static_cast<size_t>(i)].name);
    EXPECT_EQ(f->GetVariable(i)->GetItemId(), row->vars[static_cast<size_t>(i)].itemId);
  }
  EXPECT_EQ(f->GetVariable(3), nullptr);
  EXPECT_EQ(f->GetVariable(-1), nullptr);
  f->GetVariable(1)->SetFollowsQualifier(MEAS_PROP_LOC, 1);
  EXPECT_EQ(f->GetVariable(1)->FollowsQualifier(MEAS_PROP_LOC), 0) << "the shipped table is read-only";
  const std::unique_ptr<HFormulaDefEx> clone = f->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->GetText(), f->GetText());
  EXPECT_EQ(clone->GetVariable(2)->GetName(), row->vars[2].name);

  HFormulaDefCustomEx user(13000, std::string(100, 'A').c_str());
  EXPECT_EQ(std::strlen(user.GetText()), 87u);
  EXPECT_FLOAT_EQ(user.GetMinValue().value, -1e15f);
  EXPECT_FLOAT_EQ(user.GetMaxValue().value, 1e15f);
  EXPECT_EQ(user.GetMinValue().unit, 13000);
  user.SetUnit(14000);
  EXPECT_EQ(user.GetUnit(), 14000);
  EXPECT_EQ(user.GetMinValue().unit, 14000);
  EXPECT_EQ(user.GetMaxValue().unit, 14000);
  EXPECT_EQ(user.Clone(), nullptr);
  HFormulaRef m1;
  m1.itemId = 100005;
  m1.varName = "M1";
  m1.lr = 1;
  user.AddVariable(m1);
  EXPECT_NE(user.FindVariable("M1"), nullptr);
  EXPECT_EQ(user.FindVariable("m1"), nullptr);
  EXPECT_EQ(user.FindVariable(nullptr), nullptr);
}

// Qualifier following answers the side flag for kind 2, the segment flag
// for kind 3 and nothing for other kinds; a view stays on its variable
// while more are added; a copy keeps the data and a cleared formula walks
// nothing.
TEST(FormulaDefs, VariableViewsFollowQualifiersAndOutliveGrowth) {
  HFormulaDefCustomEx f(13000, "A/B");
  HFormulaRef a;
  a.itemId = 100005;
  a.varName = "A";
  a.lr = 1;
  f.AddVariable(a);
  HFormulaDefEx::Variable* view = f.GetVariable(0);
  ASSERT_NE(view, nullptr);
  for (int32_t i = 0; i < 64; ++i) {
    HFormulaRef more = a;
    more.itemId = 200000 + i;
    more.lr = 0;
    f.AddVariable(more);
  }
  const struct {
    int32_t kind, want;
  } kinds[] = {{MEAS_PROP_LOC, 1}, {MEAS_PROP_DIST, 0}, {MEAS_PROP_FETUS, 0}, {14, 0}};
  for (auto k : kinds) EXPECT_EQ(view->FollowsQualifier(k.kind), k.want) << k.kind;
  view->SetFollowsQualifier(MEAS_PROP_DIST, 1);
  view->SetFollowsQualifier(MEAS_PROP_FETUS, 1);
  EXPECT_EQ(f.GetVariableRef(0)->fmn, 1);
  EXPECT_EQ(view->GetItemId(), 100005);
  EXPECT_EQ(f.GetVariable(64)->GetItemId(), 200063);
  std::vector<int32_t> walked;
  for (HFormulaVariableIterator it(f); it.Next();) walked.push_back(it.Current()->itemId);
  ASSERT_EQ(walked.size(), 65u);
  EXPECT_EQ(walked.front(), 100005);
  EXPECT_EQ(walked.back(), 200063);
  const HFormulaDefCustomEx copy(f);
  EXPECT_EQ(copy.GetVariableCount(), 65);
  EXPECT_EQ(copy.GetVariableRef(0)->fmn, 1);
  f.ClearVariables();
  HFormulaVariableIterator empty(f);
  EXPECT_FALSE(empty.Next());
  EXPECT_EQ(f.GetVariable(0), nullptr);
}

}  // namespace
