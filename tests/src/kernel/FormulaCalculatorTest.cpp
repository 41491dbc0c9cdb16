#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/framework/commontool/HStringList.h"

namespace {

float Eval(const char* formula, const HVarTable& table) {
  HCalculator calc;
  return calc.Evaluate(formula, table);
}

float Eval(const char* formula) {
  HVarTable table;
  return Eval(formula, table);
}

struct ValueCase {
  const char* formula;
  float expected;
};

class FormulaValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValueTest, Evaluates) {
  const ValueCase& c = GetParam();
  EXPECT_FLOAT_EQ(Eval(c.formula), c.expected) << c.formula;
}

INSTANTIATE_TEST_SUITE_P(
    Operators, FormulaValueTest,
    testing::Values(ValueCase{"1+2*3", 7}, ValueCase{"(1+2)*3", 9}, ValueCase{"2^3^2", 64}, ValueCase{"-2^2", 4},
                    ValueCase{"-3+5", 2}, ValueCase{"2*(-3)", -6}, ValueCase{"7 MOD 3", 1},
                    ValueCase{"-7 MOD 3", -1}, ValueCase{"1e3", 1000}, ValueCase{".5*2", 1},
                    ValueCase{"1.5E+2", 150}, ValueCase{"8/4-1", 1}, ValueCase{"+4", 4},
                    ValueCase{"  3  *  ( 2 + 1 ) ", 9}, ValueCase{"((((2))))", 2}));

INSTANTIATE_TEST_SUITE_P(
    Functions, FormulaValueTest,
    testing::Values(ValueCase{"SIN(30)", 0.5f}, ValueCase{"SIN(150)", 0.5f}, ValueCase{"SIN(-90)", -1},
                    ValueCase{"SIN(540)", 0}, ValueCase{"COS(-60)", 0.5f}, ValueCase{"COS(240)", -0.5f},
                    ValueCase{"TAN(45)", 1}, ValueCase{"TAN(-45)", -1}, ValueCase{"ATAN(1)", 45},
                    ValueCase{"ATAN(-1)", -45}, ValueCase{"MAX(1+2*3,4)", 7}, ValueCase{"MIN(3,-1,2)", -1},
                    ValueCase{"AVG(2)", 2}, ValueCase{"AVG(1,2,3,4)", 2.5f}, ValueCase{"POW(2,10)", 1024},
                    ValueCase{"pow(2,3)", 8}, ValueCase{"Sqrt(16)", 4}, ValueCase{"SQR(3)", 9},
                    ValueCase{"ABS(-2.5)", 2.5f}, ValueCase{"LOG(1000)", 3}, ValueCase{"LN(1)", 0},
                    ValueCase{"EXP(0)", 1}, ValueCase{"SQRT(MAX(4,9))+1", 4}, ValueCase{"MAX(SIN(30),2)", 2}));

class FormulaNoValueTest : public testing::TestWithParam<const char*> {};

TEST_P(FormulaNoValueTest, GivesNoValue) {
  float v = Eval(GetParam());
  EXPECT_TRUE(IsNoValue(v)) << GetParam() << " = " << v;
  EXPECT_EQ(v, kNoValue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaNoValueTest,
    testing::Values("", "2*-3", "7.5 MOD 2", "7 MOD 0", "7MOD3", "7 mod 3", "1/0", "SQRT(-1)", "LOG(0)", "LN(-2)",
                    "SQR(-2)", "TAN(90)", "TAN(270)", "5%2", "1.2.3", "1.e5", "MAX(5)", "(1", "1)", "1,2",
                    "SIN 30", "SIN", "EXP(100)", "10^20", "1e16", "1e20*1e20", "XIGMA(0,3)", "POW(2)",
                    "SIN(1e16)", "()", "(,)", "@", "1@2"));

TEST(FormulaParser, ErrorTexts) {
  struct Case {
    const char* formula;
    const char* error;
  } cases[] = {
      {"2*-3", "Expression Error!"},     {"1.2.3", "more dot in a constant!"}, {"(A", "No matched )"},
      {"A)", "No matched ("},            {"A,B", "Separator Error"},          {"SIN 30", "Expression Error!"},
      {"SIN 30", "Function Error!"},     {"SIN", "Expression error!"},        {"MAX(5)", "Parameters Error!"},
      {"*2", "Expression error!"},       {"2+", "Expression error!"},         {"F(,2)", "Expression Error!"},
      {"MAX(1,,2)", "Expression Error!"}, {"MAX(1,*2)", "Expression error!"}, {"Q", "Variable Error!"},
  };
  HVarTable table;
  table.SetValue("A", 1);
  table.SetValue("B", 2);
  for (const Case& c : cases) {
    HExpressionParser p;
    EXPECT_FALSE(p.Parse(c.formula, table)) << c.formula;
    EXPECT_TRUE(p.HasError(c.error)) << c.formula << " lacks " << c.error;
  }
}

TEST(FormulaParser, ErrorPositionsPointAtTheOffendingToken) {
  HVarTable table;
  HExpressionParser p;
  p.Parse("2*-3", table);
  ASSERT_EQ(p.ErrorCount(), 1);
  EXPECT_EQ(p.Error(0).position, 2);
  p.Parse("((1)", table);
  ASSERT_GE(p.ErrorCount(), 1);
  EXPECT_STREQ(p.Error(0).text, "No matched )");
  EXPECT_EQ(p.Error(0).position, 0);
}

TEST(FormulaVariables, ValuesConstantsAndDeclarations) {
  HVarTable table;
  ASSERT_NE(table.SetValue("D1", 3), -1);
  table.SetValue("D2", 5);
  EXPECT_FLOAT_EQ(Eval("(D1+D2)/2", table), 4);
  table.SetValue("D1", 7);  // a scalar takes the new value
  EXPECT_FLOAT_EQ(Eval("(D1+D2)/2", table), 6);

  // Declared without a value: an array set on a scalar changes nothing, and
  // a name made by SetArray with a scalar already there keeps the scalar.
  const float arr[2] = {1, 2};
  table.SetArray("D2", 2, arr);
  EXPECT_FALSE(table.IsArray("D2"));

  HCalculator::RegisterConstant("KPI", 3.1415925f);
  HCalculator::RegisterConstant("KPI", 3.0f);
  EXPECT_FLOAT_EQ(HVarTable::GetConstant("KPI"), 3.0f);
  table.SetValue("KPI", 100);
  EXPECT_FLOAT_EQ(Eval("KPI*2", table), 6.0f);  // the constant shadows the variable
  EXPECT_TRUE(IsNoValue(HVarTable::GetConstant("NOPE")));

  HExpressionParser p;
  EXPECT_FALSE(p.Parse("UNKNOWN+1", table));
  EXPECT_TRUE(p.HasError("Variable Error!"));
}

TEST(FormulaVariables, TableHoldsTwentyVariables) {
  HVarTable table;
  for (int i = 0; i < 20; ++i) EXPECT_NE(table.SetValue(("V" + std::to_string(i)).c_str(), 1.0f * i), -1);
  EXPECT_EQ(table.SetValue("V20", 1), -1);
  EXPECT_EQ(table.SetArray("V21", 0, nullptr), -1);
  EXPECT_NE(table.SetValue("V3", 9), -1);  // an existing name still takes values
  EXPECT_FLOAT_EQ(Eval("V3+V19", table), 28);
  HExpressionParser p;
  EXPECT_FALSE(p.Parse("V20", table));
  EXPECT_TRUE(p.HasError("Variable Error!"));
}

TEST(FormulaVariables, ArraysOnlyInsideSums) {
  HVarTable table;
  const float a[3] = {1, 2, 3};
  table.SetArray("A", 3, a);
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,2,A*2)", table), 12);
  EXPECT_TRUE(IsNoValue(Eval("XIGMA(0,3,A)", table)));
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,2,A)+1", table), 7);
  EXPECT_FLOAT_EQ(Eval("XIGMA(1,2,A*A)", table), 13);
  EXPECT_TRUE(IsNoValue(Eval("A+1", table)));
  EXPECT_TRUE(IsNoValue(Eval("XIGMA(2,1,A)", table)));
  EXPECT_TRUE(IsNoValue(Eval("XIGMA(-1,1,A)", table)));
  // The bounds become whole numbers before they are checked.
  EXPECT_FLOAT_EQ(Eval("XIGMA(1.7,1.2,A)", table), 2);
  EXPECT_FLOAT_EQ(Eval("XIGMA(0.5,2.9,A)", table), 6);
  // A sum inside a sum runs over its own index: the outer one adds the inner
  // sum (6) once per term.
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,1,XIGMA(0,2,A))", table), 12);
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,2,A*XIGMA(0,1,A))", table), 18);

  HVarTable small;
  const float b[1] = {0.004f};
  small.SetArray("A", 1, b);
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,0,A)", small), 0);  // elements enter rounded to two decimals
}

TEST(FormulaVariables, DeclaredWithoutValue) {
  HVarTable table;
  table.SetArray("Z", -1, nullptr);  // no values given: the name is only declared
  HValueRecord r;
  ASSERT_TRUE(table.GetValue("Z", r));
  EXPECT_EQ(r.kind, HValueRecord::kDeclared);
  HExpressionParser p;
  EXPECT_FALSE(p.Parse("Z+1", table));
  EXPECT_TRUE(p.HasError("Variable hasn't Value !"));
  table.SetValue("Z", 2);
  EXPECT_FLOAT_EQ(Eval("Z+1", table), 3);
}

TEST(FormulaParser, VariableNamesInOrderWithoutConstants) {
  HCalculator::RegisterConstant("PI", 3.1415925f);
  HExpressionParser p;
  HStringList names;
  p.GetVariableNames("B*PI+A+B+SQRT(C)", names);
  ASSERT_EQ(names.GetCount(), 3);
  EXPECT_STREQ(names.GetAt(0), "B");
  EXPECT_STREQ(names.GetAt(1), "A");
  EXPECT_STREQ(names.GetAt(2), "C");
  p.GetVariableNames("XIGMA(0,2,GA*2)", names);
  ASSERT_EQ(names.GetCount(), 1);
  EXPECT_STREQ(names.GetAt(0), "GA");
  p.GetVariableNames("B+", names);
  EXPECT_EQ(names.GetCount(), 0);
}

class TripleFunction : public HFunctionDef {
 public:
  TripleFunction() : HFunctionDef("PCTL", 3) {}
  float Compute(const float* v) const override { return v[2] * 100 + v[1] * 10 + v[0]; }
};

TEST(FormulaFunctions, AddedFunctionsReceiveArgumentsLastFirst) {
  HFunctionManager& fm = HFunctionManager::GetInstance();
  auto* def = new TripleFunction;
  if (!fm.AddFunction(def)) delete def;
  auto* twin = new TripleFunction;
  EXPECT_FALSE(fm.AddFunction(twin));
  delete twin;
  EXPECT_EQ(fm.GetId("pctl"), fm.GetId("PCTL"));
  EXPECT_FLOAT_EQ(Eval("PCTL(1,2,3)"), 123);
  EXPECT_FLOAT_EQ(Eval("pctl(1,2,3)+1"), 124);
  EXPECT_TRUE(IsNoValue(Eval("PCTL(1,2,1e16)")));
  EXPECT_EQ(fm.GetId("NOSUCH"), -1);
}

TEST(FormulaLimits, LongFormulasAreRefusedNotOverrun) {
  // 99 tokens fit, the hundredth is refused.
  std::string ok = "1";
  for (int i = 0; i < 49; ++i) ok += "+1";
  EXPECT_FLOAT_EQ(Eval(ok.c_str()), 50);
  std::string tooLong = ok + "+1";
  HVarTable table;
  HExpressionParser p;
  EXPECT_FALSE(p.Parse(tooLong.c_str(), table));
  EXPECT_TRUE(p.HasError("Too many tokens!"));
  EXPECT_TRUE(IsNoValue(Eval(tooLong.c_str())));

  // Deep nesting exceeds the 50-entry operator stack within 99 tokens.
  std::string deep;
  for (int i = 0; i < 32; ++i) deep += "-(";
  deep += "1";
  deep += std::string(32, ')');
  HCalculator calc;
  EXPECT_TRUE(IsNoValue(calc.Evaluate(deep.c_str(), table)));
  EXPECT_EQ(calc.LastError(), "Expression too complex!");

  // Scanning ends at the limit: nothing after it is looked at (no second
  // error for the bad number there), and a text of 200000 "(" is refused
  // after its first 99 without walking the rest.
  HExpressionParser cut;
  EXPECT_FALSE(cut.Parse((tooLong + "+1.2.3").c_str(), table));
  EXPECT_TRUE(cut.HasError("Too many tokens!"));
  EXPECT_FALSE(cut.HasError("more dot in a constant!"));
  HExpressionParser opens;
  EXPECT_FALSE(opens.Parse(std::string(200000, '(').c_str(), table));
  EXPECT_TRUE(opens.HasError("Too many tokens!"));
  EXPECT_TRUE(IsNoValue(Eval(std::string(200000, '(').c_str())));

  // A very long name is cut, and a huge text of spaces is just spaces.
  std::string name(5000, 'N');
  EXPECT_TRUE(IsNoValue(Eval(name.c_str())));
  std::string spaces(100000, ' ');
  spaces += "2";
  EXPECT_FLOAT_EQ(Eval(spaces.c_str()), 2);
}

TEST(FormulaLimits, HugeSumRangesEnd) {
  EXPECT_TRUE(IsNoValue(Eval("XIGMA(0,1e9,1)")));
  // Found by fuzzing: a range of a million terms ran for many seconds.
  EXPECT_TRUE(IsNoValue(Eval("2+XIGMA(0,1111111,11111+2-112+2)")));
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,999999,1)"), 1000000);
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,1000,XIGMA(0,1000,1))"), 1002001);
  // Terms that differ are evaluated one by one, up to a budget.
  std::vector<float> many(20000, 1.0f);
  HVarTable big;
  big.SetArray("A", static_cast<int32_t>(many.size()), many.data());
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,999,A)", big), 1000);
  EXPECT_TRUE(IsNoValue(Eval("XIGMA(0,19999,A)", big)));
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,9,2)"), 20);
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,1,XIGMA(0,2,1))"), 6);
}

TEST(FormulaLimits, ManyArgumentsAndSumReferences) {
  std::string f = "MAX(";
  for (int i = 0; i < 39; ++i) f += std::to_string(i) + ",";
  f += "39)";
  EXPECT_FLOAT_EQ(Eval(f.c_str()), 39);
  HVarTable table;
  const float a[2] = {1, 2};
  table.SetArray("A", 2, a);
  EXPECT_TRUE(IsNoValue(Eval("XIGMA(0,1,A+A+A+A+A+A+A+A+A+A+A)", table)));  // 11 references
  EXPECT_FLOAT_EQ(Eval("XIGMA(0,1,A+A)", table), 6);
}

}  // namespace
