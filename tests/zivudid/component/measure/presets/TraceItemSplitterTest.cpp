// A spectrum trace split into measurements of its own results: the method
// each result gets, the curve entry copied into each, a calculated result
// with the results it is computed from, and a second split or an empty one
// taking the first one's measurements away.
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HTraceItemSplitter.h"

namespace trace_splitter_test {

HMeasPoolDefEx& Pool() { return *HMeasPoolDefEx::GetInstance(); }

// Items of the built-in spectrum trace.
constexpr int32_t kPS = 100136, kED = 100137, kTAMAX = 100139, kMPG = 100140, kVel = 100224;

struct Row {
  int32_t item, code;
  uint8_t a, b;
  bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "(" << r.item << "," << r.code << "," << int(r.a) << "," << int(r.b) << ")";
}

std::vector<Row> Rows(const HBaseMeasOpDef* def) {
  std::vector<Row> out;
  const auto* op = dynamic_cast<const HMeasOpDef*>(def);
  for (int32_t i = 0; op && i < op->GetEntryCount(); ++i) {
    const HMeasResultEntry* e = op->GetEntry(i);
    out.push_back({e->itemId, e->code, e->enabled, e->second});
  }
  return out;
}

class TraceItemSplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadBuiltinDefinitions();
    for (int32_t id : {kPS, kED, kTAMAX, kMPG, kVel}) ASSERT_NE(Pool().FindItemDef(id), nullptr) << id;
    // A calculated result read from PS and ED, and one more read from it.
    fromPsEd = AddCalc("PSED", {kPS, kED});
    fromCalc = AddCalc("Outer", {fromPsEd, kTAMAX});
    trace = new HMeasOpDefCustom(Pool().Generator()->NextId(2), "Spectrum", 7, -1);
    trace->SetMethod(65);
    for (int32_t k : {MEAS_PROP_LOC, MEAS_PROP_DIST, MEAS_PROP_FETUS, MEAS_PROP_ORDER}) trace->SetProperty(k, 20 + k);
    ASSERT_TRUE(Pool().AddOpDef(trace));
  }
  void TearDown() override { LoadBuiltinDefinitions(); }
  static int32_t AddCalc(const char* name, std::vector<int32_t> refs) {
    const int32_t id = Pool().Generator()->NextId(10);
    auto* calc = new HCalcItemDefCustomEx(id, name);
    auto formula = std::make_unique<HFormulaDefCustomEx>(13000, "A");
    for (int32_t item : refs) {
      HFormulaRef ref;
      ref.itemId = item;
      formula->AddVariable(ref);
    }
    calc->SetFormula(std::move(formula));
    EXPECT_TRUE(Pool().AddItemDef(calc));
    return id;
  }
  void SetEntries(const std::vector<Row>& rows) {
    trace->ClearEntries();
    for (const Row& r : rows) {
      HMeasResultEntry e;
      e.itemId = r.item;
      e.code = r.code;
      e.enabled = r.a;
      e.second = r.b;
      trace->AddEntry(e, -1);
    }
  }
  std::vector<int32_t> Split() {
    HTraceItemSplitter(trace).Split();
    std::vector<int32_t> ids;
    Pool().GetLinks(trace->GetId(), ids);
    return ids;
  }
  HMeasOpDefCustom* trace = nullptr;
  int32_t fromPsEd = -1, fromCalc = -1;
};

TEST_F(TraceItemSplitterTest, EachEnabledResultBecomesAMeasurementWithItsMethodAndTheCurveEntry) {
  SetEntries({{kPS, 41, 1, 1},
              {kED, 42, 0, 1},
              {kVel, 69, 1, 0},
              {kTAMAX, 44, 1, 0},
              {kMPG, 60, 1, 1},
              {fromPsEd, 46, 1, 0},
              {fromCalc, 255, 1, 0},
              {999999, 41, 1, 1}});
  const std::vector<int32_t> ids = Split();
  // Neither the disabled ED, the curve entry nor the unknown item makes one.
  ASSERT_EQ(ids.size(), 5u);
  struct Expect {
    int32_t source, method, secondMethod;
    std::vector<Row> rows;
  };
  const Row curve{kVel, 69, 0, 1};
  const Expect expected[] = {
      {kPS, 18, -1, {{kPS, 41, 1, 1}, curve}},
      // TAMAX's code stands for the trace mode, which a measurement of its own
      // measures as method 32.
      {kTAMAX, 32, -1, {{kTAMAX, 44, 1, 0}, curve}},
      {kMPG, 255, -1, {{kMPG, 60, 1, 1}, curve}},
      // A calculated result in the trace mode keeps it, with 32 beside it.
      {fromPsEd, 66, 32, {{kPS, 41, 0, 0}, {kED, 42, 0, 0}, {fromPsEd, 46, 1, 1}, curve}},
      // Through a calculated sub-item down to the measured ones; its own
      // code asks what they need together, and TAMAX needs the trace mode.
      {fromCalc, 66, 32, {{kPS, 41, 0, 0}, {kED, 42, 0, 0}, {fromPsEd, 46, 0, 0}, {kTAMAX, 44, 0, 0},
                           {fromCalc, 255, 1, 1}, curve}},
  };
  for (size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(i);
    auto* op = dynamic_cast<HMeasOpDefCustom*>(Pool().FindOpDef(ids[i]));
    ASSERT_NE(op, nullptr);
    const Expect& e = expected[i];
    EXPECT_EQ(op->GetSourceOpId(), e.source);
    EXPECT_STREQ(op->GetName(), Pool().FindItemDef(e.source)->GetName());
    EXPECT_EQ(op->GetMethod(), e.method);
    EXPECT_EQ(op->GetProperty(MEAS_PROP_SECOND_METHOD), e.secondMethod);
    EXPECT_EQ(Rows(op), e.rows);
    EXPECT_EQ(op->GetProperty(MEAS_PROP_PACKAGE), 7);
    EXPECT_EQ(op->GetProperty(MEAS_PROP_LOC), 22);
    EXPECT_EQ(op->GetProperty(MEAS_PROP_FETUS), 24);
    EXPECT_EQ(op->GetProperty(MEAS_PROP_ORDER), -1);
    EXPECT_EQ(op->GetProperty(MEAS_PROP_TRACE_SUB), 1);
  }
  EXPECT_EQ(dynamic_cast<HMeasOpDef*>(Pool().FindOpDef(ids[3]))->GetOpFlag(), 0);
}

TEST_F(TraceItemSplitterTest, ASecondSplitReplacesTheFirstAndAnEmptyOneLeavesNothing) {
  SetEntries({{kPS, 41, 1, 0}, {kTAMAX, 44, 1, 0}});
  const std::vector<int32_t> first = Split();
  ASSERT_EQ(first.size(), 2u);
  SetEntries({{kPS, 41, 0, 0}, {kTAMAX, 44, 1, 0}});
  const std::vector<int32_t> second = Split();
  ASSERT_EQ(second.size(), 1u);
  for (int32_t id : first) EXPECT_EQ(Pool().FindOpDef(id), nullptr) << id;
  EXPECT_EQ(dynamic_cast<HMeasOpDef*>(Pool().FindOpDef(second[0]))->GetMethod(), 32);
  SetEntries({{kPS, 41, 0, 0}, {kVel, 69, 1, 1}});
  EXPECT_TRUE(Split().empty());
  EXPECT_EQ(Pool().FindOpDef(second[0]), nullptr);
  EXPECT_EQ(Pool().GetLinkMap().count(trace->GetId()), 0u);
}

TEST_F(TraceItemSplitterTest, OnlyATraceIsSplitAndTheMethodTableAnswersUnknownItems) {
  SetEntries({{kPS, 41, 1, 0}, {kMPG, 48, 1, 0}, {kED, 53, 1, 0}, {kVel, 21, 1, 0}});
  const HTraceItemSplitter splitter(trace);
  for (auto [item, method] : {std::pair{kPS, 18}, std::pair{kMPG, 9}, std::pair{kED, 43}, std::pair{kVel, 11},
                              std::pair{kTAMAX, 255}})
    EXPECT_EQ(splitter.MethodCodeOf(item), method) << item;
  trace->SetMethod(1);
  EXPECT_TRUE(Split().empty());
  HTraceItemSplitter(nullptr).Split();
}

}  // namespace trace_splitter_test
