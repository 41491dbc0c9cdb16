// The three typed parameters driven by their mails: stepping, setting and
// limits per type, the change sequence each change runs (one begin notice,
// one publication, one end notice, none when the value stays), presets and
// value lists.
#include <gtest/gtest.h>

#include <cstring>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HFloatParameter.h"

namespace {

// The id a parameter listens on and the id it publishes under are separate numbers, so a test can
// drive it with kMail while PublishTap hears only kTarget. kParaId is the object's own id and
// comes back as the first half of each notice to the parent.
constexpr int32_t kMail = 24343;
constexpr int32_t kTarget = 1900;
constexpr int32_t kParaId = 3565;
// Stands for "no answer was written". A 0 would not do, because 0 is both a legal value and a
// legal answer in these tables.
constexpr intptr_t kUntouched = -777;

// One row is one mail sent to a freshly configured parameter. The stored value, the answer and the
// data word are checked separately because an op may change one and leave the others: op 16
// answers a computed value without storing it.
struct IntCase {
  const char* what;
  bool wrap;
  int32_t start;
  uint8_t op;
  intptr_t data;
  int32_t value;     // afterwards
  intptr_t result;   // the mail's answer
  // Normally the word comes back as sent. Op 16 overwrites it with its answer: 9 plus the step 3
  // is 12, so 9 comes back as 0 with wrap on and as 10 with wrap off.
  intptr_t dataOut;  // the data word afterwards
  // Depends on the value, not on whether the op ran: a step up from 10 is limited to 10 again, so
  // it counts as no change.
  bool changes;
};

// Wrapping jumps to the opposite limit and drops the excess. From 9 a step gives 12, which becomes
// 10 when limited and 0 when wrapped, never 2. The ops by n multiply: 3 steps from 0 add 3 * 3 =
// 9.
TEST(DataParameter, OperationsStepSetAndLimitTheValue) {
  // Limits 0..10, step 3.
  const IntCase cases[] = {
      {"step up is clamped, not snapped", false, 9, 0, 0, 10, 10, 0, true},
      {"step up at the maximum stays", false, 10, 0, 0, 10, 10, 0, false},
      {"step up past the maximum wraps to the minimum", true, 9, 0, 0, 0, 0, 0, true},
      {"step down past the minimum wraps to the maximum", true, 0, 1, 0, 10, 10, 0, true},
      {"n steps add n times the step", false, 0, 2, 3, 9, 9, 3, true},
      {"n steps down", false, 9, 3, 2, 3, 3, 2, true},
      {"set", false, 2, 4, 5, 5, 5, 5, true},
      {"set the current value", false, 5, 4, 5, 5, 5, 5, false},
      {"set above the maximum is limited", false, 0, 4, 20, 10, 10, 20, true},
      {"set above the maximum wraps", true, 5, 4, 20, 0, 0, 20, true},
      {"set below the minimum wraps", true, 5, 4, -5, 10, 10, -5, true},
      {"next value wraps and the value stays", true, 4, 16, 9, 4, 0, 0, false},
      {"next value is limited", false, 4, 16, 9, 4, 10, 10, false},
      {"previous value", false, 4, 17, 0, 4, 0, 0, false},
      {"query", false, 7, 9, 0, 7, 7, 0, false},
      {"second query", false, 7, 79, 0, 7, 7, 0, false},
      {"maximum", false, 7, 76, 0, 7, 10, 0, false},
      {"minimum", false, 7, 77, 0, 7, 0, 0, false},
      {"step", false, 7, 78, 0, 7, 3, 0, false},
      {"an op of no type leaves the answer", false, 7, 5, 0, 7, kUntouched, 0, false},
      {"on is not an integer op", false, 7, 7, 0, 7, kUntouched, 0, false},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Parent, tap and parameter are new for each row, so notices never carry over. The parent is
    // declared before p because p holds its address and locals are destroyed in reverse order.
    ChangeWatch parent;
    PublishTap tap(kTarget);
    HDataParameter p(&parent, kParaId);
    // The maximum comes before the minimum in this call. The watch already listens here, so the
    // rows without a change also show that Configure itself sends no notices.
    p.Configure(kMail, kTarget, 10, 0, 3, c.wrap, c.start);
    HMessage r = SendParaMail(p, kMail, c.op, c.data);
    EXPECT_EQ(p.GetValue(), c.value);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.data, c.dataOut);
    using Notice = std::pair<int32_t, int32_t>;
    // The whole vector is compared, which pins the order, the object id and the number of notices
    // at once.
    const std::vector<Notice> sequence{{kParaId, kParaChangeBegin}, {kParaId, kParaChangeEnd}};
    EXPECT_EQ(parent.notices, c.changes ? sequence : std::vector<Notice>{});
    using Publication = std::pair<uint16_t, intptr_t>;
    // What is published is the value after limiting: setting 20 publishes 10.
    const std::vector<Publication> published{{ParaOp::kPublish, c.value}};
    EXPECT_EQ(tap.seen, c.changes ? published : std::vector<Publication>{});
  }
}

TEST(DataParameter, AnotherMailIdIsIgnored) {
  ChangeWatch parent;
  HDataParameter p(&parent, kParaId);
  p.Configure(kMail, kTarget, 10, 0, 1, false, 3);
  // The data 8 lies within 0..10 and differs from the start value 3, so a missing id check would
  // show: op 4 would store 8 and op 0 would step to 4.
  for (uint8_t op : {0, 4, 9, 69, 82}) {
    HMessage r = SendParaMail(p, kMail + 1, op, 8);
    EXPECT_EQ(r.result, kUntouched);
  }
  EXPECT_EQ(p.GetValue(), 3);
  EXPECT_TRUE(parent.notices.empty());
}

TEST(DataParameter, RangeChangesClampAtOnceAndCrossedLimitsChangeNothing) {
  ChangeWatch parent;
  HDataParameter p(&parent, kParaId);
  p.Configure(kMail, 0, 10, 0, 1, false, 8);
  // SetRange takes the maximum first, so this asks for a maximum of 1 and a minimum of 5. Such
  // crossed limits are dropped whole, and the value 8 stays.
  p.SetRange(1, 5);
  EXPECT_EQ(p.GetValue(), 8);
  EXPECT_TRUE(parent.notices.empty());
  // The new limits 1..5 exclude the current 8, so the value falls to 5 at once and the change
  // sequence runs although no mail was sent.
  p.SetRange(5, 1);
  EXPECT_EQ(p.GetValue(), 5);
  EXPECT_EQ(parent.Count(kParaChangeEnd), 1);
  int32_t maximum = 0, minimum = 0;
  p.GetRange(maximum, minimum);
  EXPECT_EQ(maximum, 5);
  EXPECT_EQ(minimum, 1);
}

TEST(DataParameter, ATargetMailIdOfZeroPublishesNothing) {
  ChangeWatch parent;
  PublishTap tap(kTarget);
  HDataParameter p(&parent, kParaId);
  p.Configure(kMail, 0, 10, 0, 1, false, 0);
  SendParaMail(p, kMail, ParaOp::kStepUp, 0);
  EXPECT_EQ(p.GetValue(), 1);
  // The target id governs publishing only: the step from 0 to 1 is still stored and the parent is
  // still told.
  EXPECT_EQ(parent.Count(kParaChangeEnd), 1);
  EXPECT_TRUE(tap.seen.empty());
}

// INT32_MAX + 1 must come out as INT32_MIN, which lies inside the limits and so is not clamped,
// although wrap is off. A sum kept in a wider type would be limited to INT32_MAX and fail here,
// while plain signed overflow is undefined in C++. The second step gives -2147483648 + 2147483647
// = -1.
TEST(DataParameter, ExtremeStepsWrapInThirtyTwoBitsWithoutFault) {
  ChangeWatch parent;
  HDataParameter p(&parent, kParaId);
  p.Configure(kMail, 0, INT32_MAX, INT32_MIN, 1, false, INT32_MAX);
  SendParaMail(p, kMail, ParaOp::kStepUp, 0);
  EXPECT_EQ(p.GetValue(), INT32_MIN);
  SendParaMail(p, kMail, ParaOp::kStepUpBy, INT32_MAX);
  EXPECT_EQ(p.GetValue(), -1);
}

struct FloatCase {
  const char* what;
  bool wrap;
  float start;
  uint8_t op;
  // Passed to the parameter by address, not in the data word itself.
  float argument;
  float value;
  bool changes;
};

TEST(FloatParameter, OperationsStepByTheirAmountAndCompareWithinTheTolerance) {
  // Limits 0.0..2.0, step 0.5.
  const FloatCase cases[] = {
      {"step up", false, 1.0f, 0, 0.0f, 1.5f, true},
      {"step down", false, 1.0f, 1, 0.0f, 0.5f, true},
      {"up by the amount, not by steps", false, 1.0f, 2, 0.25f, 1.25f, true},
      {"down by the amount", false, 1.0f, 3, 0.75f, 0.25f, true},
      {"set within the tolerance stays", false, 1.0f, 4, 1.0000005f, 1.0f, false},
      {"set beyond it changes", false, 1.0f, 4, 1.1f, 1.1f, true},
      {"set above the maximum is limited", false, 1.0f, 4, 9.0f, 2.0f, true},
      {"set above the maximum wraps", true, 1.0f, 4, 9.0f, 0.0f, true},
      {"step down past the minimum wraps", true, 0.25f, 1, 0.0f, 2.0f, true},
      {"query", false, 1.0f, 9, 0.0f, 1.0f, false},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeWatch parent;
    PublishTap tap(kTarget);
    HFloatParameter p(&parent, kParaId);
    p.Configure(kMail, kTarget, 2.0f, 0.0f, 0.5f, c.wrap, c.start);
    // The data word carries this variable's address, so it has to live until the mail returns.
    float argument = c.argument;
    HMessage r = SendParaMail(p, kMail, c.op, reinterpret_cast<intptr_t>(&argument));
    EXPECT_FLOAT_EQ(p.GetValue(), c.value);
    // Float answers point at the parameter's own value.
    ASSERT_NE(r.result, 0);
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(r.result), c.value);
    // These counts prove the tolerance row, not the value check: 1.0000005f is four float steps
    // above 1.0f, which EXPECT_FLOAT_EQ still accepts as equal.
    EXPECT_EQ(parent.Count(kParaChangeBegin), c.changes ? 1 : 0);
    // Stops the test on a missing publication, because seen[0] is read next.
    ASSERT_EQ(tap.seen.size(), c.changes ? 1u : 0u);
    if (c.changes) {
      // The published word is an address too, so it is read while p is still alive.
      EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(tap.seen[0].second), c.value);
    }
  }
}

TEST(FloatParameter, LimitQueriesAnswerTheirFieldsAndANullArgumentIsRefused) {
  ChangeWatch parent;
  HFloatParameter p(&parent, kParaId);
  p.Configure(kMail, 0, 6.0f, 2.0f, 0.5f, false, 3.0f);
  // The three limits differ from each other and from the value 3.0, so an answer taken from the
  // wrong field would show.
  const std::pair<uint8_t, float> limits[] = {{76, 6.0f}, {77, 2.0f}, {78, 0.5f}};
  for (const auto& [op, expected] : limits)
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(SendParaMail(p, kMail, op, 0).result), expected);
  // For these ops a data word of 0 is a null address. They must give up before reading through it,
  // leaving the answer and the value as they were.
  for (uint8_t op : {2, 3, 4}) EXPECT_EQ(SendParaMail(p, kMail, op, 0).result, kUntouched);
  EXPECT_FLOAT_EQ(p.GetValue(), 3.0f);
  EXPECT_TRUE(parent.notices.empty());
}

struct BoolCase {
  const char* what;
  uint8_t start;
  uint8_t op;
  intptr_t data;
  uint8_t value;
  // Ops 6, 7 and 8 switch the value without writing an answer, so kUntouched can stand beside a
  // real change.
  intptr_t result;
  bool changes;
};

TEST(BoolParameter, OperationsSwitchAndToggle) {
  const BoolCase cases[] = {
      {"step up toggles", 0, 0, 0, 1, 1, true},
      {"step down toggles", 1, 1, 0, 0, 0, true},
      {"n steps toggle once", 0, 2, 5, 1, 1, true},
      {"n steps down toggle once", 1, 3, 5, 0, 0, true},
      {"set any non-zero is on", 0, 4, 7, 1, 1, true},
      {"set the current value", 0, 4, 0, 0, 0, false},
      {"off", 1, 6, 0, 0, kUntouched, true},
      {"off when off", 0, 6, 0, 0, kUntouched, false},
      {"on when on", 1, 7, 0, 1, kUntouched, false},
      {"toggle", 1, 8, 0, 0, kUntouched, true},
      {"query", 1, 9, 0, 1, 1, false},
      {"maximum is not an on/off op", 1, 76, 0, 1, kUntouched, false},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(c.what);
    ChangeWatch parent;
    PublishTap tap(kTarget);
    HBoolParameter p(&parent, kParaId);
    p.Configure(kMail, kTarget, c.start != 0);
    HMessage r = SendParaMail(p, kMail, c.op, c.data);
    EXPECT_EQ(p.GetValue(), c.value);
    EXPECT_EQ(r.result, c.result);
    // Five toggles from 0 would also end at 1, so a count of one is what shows that the ops by n
    // toggle once whatever n is.
    EXPECT_EQ(parent.Count(kParaChangeEnd), c.changes ? 1 : 0);
    EXPECT_EQ(tap.seen.size(), c.changes ? 1u : 0u);
  }
}

TEST(BoolParameter, ToggleRunsTheSequenceEveryTime) {
  ChangeWatch parent;
  HBoolParameter p(&parent, kParaId);
  p.Configure(kMail, 0, false);
  // Called directly, without a mail. The value goes 0, 1, 0 and ends where it began, yet both
  // changes are announced.
  p.Toggle();
  p.Toggle();
  EXPECT_EQ(p.GetValue(), 0);
  EXPECT_EQ(parent.Count(kParaChangeEnd), 2);
}

// Op 69: the preset's value, or the fallback; limited, never wrapped; the
// sequence runs even when the value stays.
TEST(TypedParameters, ResetTakesThePresetOrTheFallbackAndAlwaysRunsTheSequence) {
  ChangeWatch parent;
  FakePresetProxy presets;
  HDataParameter wrapped(&parent, 3565);
  wrapped.Configure(24343, 0, 10, 0, 1, true, 3);
  HDataParameter same(&parent, 3581);
  same.Configure(24356, 0, 10, 0, 1, false, 4);
  HDataParameter unknown(&parent, 3633);
  unknown.Configure(24406, 0, 10, 2, 1, false, 7);
  HFloatParameter middle(&parent, 3612);
  middle.Configure(24397, 0, 6.0f, 2.0f, 1.0f, false, 5.0f);
  HFloatParameter preset(&parent, 3476);
  preset.Configure(24525, 0, 6.0f, 2.0f, 1.0f, false, 5.0f);
  HBoolParameter on(&parent, 3634);
  on.Configure(24429, 0, false);
  HBoolParameter off(&parent, 3731);
  off.Configure(24531, 0, true);
  // A float preset is handed over as an address, so the variable must outlive the resets that read
  // it; static storage ensures that.
  static float presetFloat = 2.5f;
  // Presets are looked up by mail id, which is why each parameter here has its own. 24406, 24397
  // and 24531 are left out on purpose and take the fallback of their type: the minimum 2, the
  // middle (2 + 6) / 2 = 4, and off.
  presets.values = {{24343, 20}, {24356, 4}, {24525, reinterpret_cast<intptr_t>(&presetFloat)}, {24429, 9}};

  for (HParameter* p : std::initializer_list<HParameter*>{&wrapped, &same, &unknown, &middle, &preset, &on, &off})
    SendParaMail(*p, p->GetMailId(), ParaOp::kReset, 0);
  // Wrap is on and the preset is 20, so wrapping would give 0. The next check makes sure that the
  // reset leaves the wrap setting on.
  EXPECT_EQ(wrapped.GetValue(), 10) << "limited, not wrapped";
  EXPECT_TRUE(wrapped.GetWrap());
  EXPECT_EQ(same.GetValue(), 4);
  EXPECT_EQ(unknown.GetValue(), 2) << "the minimum";
  EXPECT_FLOAT_EQ(middle.GetValue(), 4.0f) << "the middle of the range";
  EXPECT_FLOAT_EQ(preset.GetValue(), 2.5f);
  EXPECT_EQ(on.GetValue(), 1);
  EXPECT_EQ(off.GetValue(), 0);
  // One end notice for each of the seven, including the one whose preset 4 equals its current
  // value.
  EXPECT_EQ(parent.Count(kParaChangeEnd), 7);
}

TEST(TypedParameters, WithoutAPresetProxyTheFallbackHolds) {
  ChangeWatch parent;
  HDataParameter p(&parent, kParaId);
  p.Configure(kMail, 0, 10, 3, 1, false, 8);
  // No preset proxy exists in this test, so the reset falls to the minimum 3 instead of keeping
  // the start value 8.
  p.ResetToDefault();
  EXPECT_EQ(p.GetValue(), 3);
}

// Turns a missing list into an empty vector so that both kinds of row compare alike; HasLists is
// checked separately to tell the two apart.
std::vector<int32_t> IntList(const HParamValueList& list) {
  return list.IntValues() ? *list.IntValues() : std::vector<int32_t>{};
}

TEST(ValueLists, IntegerListsFollowTheStepAndEmptyRangesLeaveNoList) {
  struct Case {
    const char* what;
    int32_t maximum, minimum, step;
    std::vector<int32_t> values;  // empty: no list, null answer
  };
  // The maximum is listed only when a step lands on it: from 0 by 3 the list ends at 9, since 12
  // is past 10. The widest range would need 2^32 entries, so it must be refused before anything is
  // built.
  const Case cases[] = {
      {"steps below the maximum", 10, 0, 3, {0, 3, 6, 9}},
      {"a single value", 4, 4, 2, {4}},
      {"inverted range", 0, 10, 3, {}},
      {"a step of 0 lists by 1", 3, 0, 0, {0, 1, 2, 3}},
      {"a negative step lists by 1", 1, -1, -2, {-1, 0, 1}},
      {"the widest range is refused", INT32_MAX, INT32_MIN, 1, {}},
  };
  ChangeWatch parent;
  HDataParameter p(&parent, kParaId);
  // One record serves all rows. The inverted range follows a row that filled it, so lists left
  // over from the row before would be noticed.
  HParamValueList list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.Configure(kMail, 0, c.maximum, c.minimum, c.step, false, c.minimum);
    HMessage r = SendParaMail(p, kMail, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
    // The record's earlier lists are gone whatever the answer.
    EXPECT_EQ(IntList(list), c.values);
    EXPECT_EQ(list.HasLists(), !c.values.empty());
    EXPECT_EQ(r.result, c.values.empty() ? 0 : reinterpret_cast<intptr_t>(&list));
    EXPECT_EQ(list.apart, 0);
  }
  EXPECT_TRUE(parent.notices.empty());
}

TEST(ValueLists, FloatListsKeepValuesApartFromTheirIndices) {
  struct Case {
    const char* what;
    float maximum, minimum, step;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"quarters", 1.0f, 0.0f, 0.25f, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
      {"a step of 0 lists by 1", 2.0f, 0.0f, 0.0f, {0.0f, 1.0f, 2.0f}},
  };
  ChangeWatch parent;
  HFloatParameter p(&parent, kParaId);
  HParamValueList list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.Configure(kMail, 0, c.maximum, c.minimum, c.step, false, c.minimum);
    SendParaMail(p, kMail, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
    ASSERT_TRUE(list.values);
    // Compared exactly, which works because quarters and whole numbers have no rounding error in
    // binary.
    EXPECT_EQ(*list.values, c.values);
    std::vector<int32_t> indices(c.values.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int32_t>(i);
    EXPECT_EQ(*list.entries, indices);
    // 1 marks that entries holds the indices 0..n-1 and the values stand in a list of their own;
    // integer lists leave it at 0.
    EXPECT_EQ(list.apart, 1);
  }
  // Inverted: no lists and a null answer.
  p.Configure(kMail, 0, 0.0f, 4.0f, 1.0f, false, 0.0f);
  EXPECT_EQ(SendParaMail(p, kMail, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list)).result, 0);
  EXPECT_FALSE(list.HasLists());
  EXPECT_FALSE(list.values);
}

TEST(ValueLists, AFloatStepTooSmallToMoveTheSumStillEnds) {
  ChangeWatch parent;
  HFloatParameter p(&parent, kParaId);
  // Near 1.0e8 neighbouring floats are 8 apart, so adding 1 gives the same number again. A loop
  // that only waited for the sum to pass the maximum would never end; the list has to stop after
  // its first value.
  p.Configure(kMail, 0, 1.0e9f, 1.0e8f, 1.0f, false, 1.0e8f);
  HParamValueList list;
  SendParaMail(p, kMail, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  ASSERT_TRUE(list.values);
  EXPECT_EQ(list.values->size(), 1u);
}

TEST(ValueLists, OnOffListsHoldOffAndOn) {
  ChangeWatch parent;
  HBoolParameter p(&parent, kParaId);
  p.Configure(kMail, 0, true);
  HParamValueList list;
  HMessage r = SendParaMail(p, kMail, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  EXPECT_EQ(r.result, reinterpret_cast<intptr_t>(&list));
  // Both states are listed although the parameter is currently on.
  EXPECT_EQ(IntList(list), (std::vector<int32_t>{0, 1}));
}

}  // namespace
