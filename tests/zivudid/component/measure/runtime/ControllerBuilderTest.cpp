// The controller builder: the result codes a ruler reports, which methods
// are typed in and which codes a trace's envelope has.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/runtime/HMeasControllerBuilder.h"

namespace {

// One operation to build and the code list expected from it. An entry starts with its item, its
// code and whether it is measured, while an expected pair has the code first and then the item,
// with item 0 for a code that no entry supplied.
struct CodeCase {
  const char* name;
  int32_t method;
  int32_t traceSub;  // property 13
  std::vector<HMeasResultEntry> entries;
  std::vector<HRulerCode> codes;
};

TEST(ControllerBuilder, ARulerReportsTheCodesOfItsOperationWithATracesOwnResults) {
  // The lists are compared in order, so position counts as much as content. In the third case no
  // entry has 41, 42, 43 or 70, so 41 is added after item 8's code 3, then 69 follows, and item
  // 7's 45 comes last although its entry was first.
  const CodeCase cases[] = {
      {"trace keeps its first envelope code and adds 69", 18, 0, {{5, 42, 1, 0}, {6, 70, 1, 0}}, {{42, 5}, {69, 0}}},
      {"trace skips an envelope code not measured", 18, 0, {{5, 42, 0, 0}, {6, 70, 1, 0}}, {{70, 6}, {69, 0}}},
      {"trace without an envelope code gets 41, then its held-back 45", 18, 0,
       {{7, 45, 1, 0}, {8, 3, 1, 0}}, {{3, 8}, {41, 0}, {69, 0}, {45, 7}}},
      {"trace whose envelope is not 41 drops 45", 18, 0, {{7, 45, 1, 0}, {5, 43, 1, 0}}, {{43, 5}, {69, 0}}},
      {"trace with its own 69 gets no second", 18, 0, {{5, 41, 1, 0}, {9, 69, 1, 0}}, {{41, 5}, {69, 9}}},
      {"plain operation keeps its codes, 45 last, no 69", 1, 0, {{7, 45, 1, 0}, {8, 3, 1, 0}, {9, 42, 1, 0}},
       {{3, 8}, {42, 9}, {45, 7}}},
      {"property 13 adds 69 to a plain operation", 1, 1, {{8, 3, 1, 0}}, {{3, 8}, {69, 0}}},
  };
  for (const CodeCase& c : cases) {
    HMeasOpDefCustom op(990201, "codes", 1, -1);
    op.ClearEntries();
    for (const HMeasResultEntry& e : c.entries) op.AddEntry(e, -1);
    // Set only when nonzero, so the other cases run with the property absent rather than stored as
    // 0.
    if (c.traceSub) op.SetProperty(MEAS_PROP_TRACE_SUB, c.traceSub);
    EXPECT_EQ(HMeasControllerBuilder::RulerCodesOf(op, c.method), c.codes) << c.name;
  }
}

TEST(ControllerBuilder, TheEnvelopeCodesAndTheTypedInMethodsAreKnown) {
  // Going through 0 to 99 checks the refused codes too, among them 45 and 69, which a trace also
  // reports but which are not envelope codes.
  for (int32_t code = 0; code < 100; ++code)
    EXPECT_EQ(IsTraceResultCode(code), code == 70 || code == 41 || code == 42 || code == 43) << code;
  const std::vector<int32_t> typed = {22, 23, 25, 26, 27, 28, 88, 89};
  for (int32_t method = 0; method < 100; ++method)
    EXPECT_EQ(IsValueEntryMethod(method), std::find(typed.begin(), typed.end(), method) != typed.end()) << method;
}

}  // namespace
