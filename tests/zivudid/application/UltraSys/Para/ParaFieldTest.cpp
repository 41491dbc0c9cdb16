// Embedded value fields: the ops applied to a value their owner keeps.
#include <gtest/gtest.h>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HParaField.h"

namespace {

constexpr int32_t kFieldMail = 24487;
// A result no row expects from a handled op, so a mail the field leaves alone can be told from one
// answered with 0.
constexpr intptr_t kFieldUntouched = -777;

HMessage FieldMail(int32_t mailId, uint8_t op, intptr_t data) {
  return HMessage(nullptr, 0, mailId, op, data, 0, kFieldUntouched);
}

// Each row sends one mail to a field whose value lives in v, then checks the answer and the value
// apart: a limit query on 7 answers 16 or 0 but leaves 7. Set with 40 stores 16, and 3 steps up
// from 15 with wrap land on 0.
TEST(ParaIntField, OpsMoveTheOwnersValue) {
  struct Case {
    const char* what;
    bool wrap;
    int32_t start;
    int32_t mailId;
    uint8_t op;
    intptr_t data;
    int32_t value;
    intptr_t result;
  };
  // Limits 0..16, step 1.
  const Case cases[] = {
      {"step up wraps at the maximum", true, 16, kFieldMail, 0, 0, 0, 0},
      {"n steps wrap to the minimum, not on by the rest", true, 15, kFieldMail, 2, 3, 0, 0},
      {"step down is limited", false, 0, kFieldMail, 1, 0, 0, 0},
      {"next value moves the value by n steps", false, 3, kFieldMail, 16, 2, 5, 5},
      {"previous value moves it back", false, 3, kFieldMail, 17, 2, 1, 1},
      {"n steps down", false, 9, kFieldMail, 3, 4, 5, 5},
      {"set is clamped", false, 3, kFieldMail, 4, 40, 16, 16},
      {"query", false, 7, kFieldMail, 9, 0, 7, 7},
      {"maximum", false, 7, kFieldMail, 76, 0, 7, 16},
      {"minimum", false, 7, kFieldMail, 77, 0, 7, 0},
      {"step", false, 7, kFieldMail, 78, 0, 7, 1},
      {"an unknown op", false, 7, kFieldMail, 8, 0, 7, kFieldUntouched},
      {"an op above the last", false, 7, kFieldMail, 83, 0, 7, kFieldUntouched},
      {"another mail id", false, 7, kFieldMail + 1, 0, 0, 7, kFieldUntouched},
  };
  HParaIntField field;
  field.Init(16, 0, 1, false, kFieldMail, 901);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each row, so the wrap switched on for the first two rows does not carry
    // over into the limited ones.
    HParaIntField f = field;
    if (c.wrap) f.Init(16, 0, 1, true, kFieldMail, 901);
    int32_t v = c.start;
    HMessage r = FieldMail(c.mailId, c.op, c.data);
    EXPECT_EQ(f.Handle(r, v), c.result);
    // The answer must also stand in the record, since a sender by mail reads it there and not from
    // the return value.
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(v, c.value);
  }
  EXPECT_EQ(field.GetBackEndId(), 901);
}

TEST(ParaIntField, RangeLeavesTheValueAndListsFollowTheLimits) {
  HParaIntField f;
  f.Init(16, 0, 4, false, kFieldMail, 901);
  // The maximum comes first, as in Init. With step 4 the list runs 2, 6 and stops, because 10
  // would pass 8.
  f.SetRange(8, 2);
  int32_t v = 12;
  HParamValueList list;
  HMessage r = FieldMail(kFieldMail, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  f.Handle(r, v);
  EXPECT_EQ(v, 12) << "the owner's value is not touched";
  ASSERT_TRUE(list.IntValues());
  EXPECT_EQ(*list.IntValues(), (std::vector<int32_t>{2, 6}));
  f.SetStep(0);
  // The same record is sent again and still points at list. Seven entries, 2 to 8, show that the
  // earlier two were replaced and not added to.
  f.Handle(r, v);
  EXPECT_EQ(list.IntValues()->size(), 7u) << "a step of 0 lists by 1";
  // Unlike SetRange, this writes the owner's value: 1 lies below the minimum and becomes 2.
  f.SetClamped(v, 1);
  EXPECT_EQ(v, 2);
}

TEST(ParaSwitchField, OpsSwitchTheOwnersValue) {
  struct Case {
    const char* what;
    uint8_t start;
    int32_t mailId;
    uint8_t op;
    intptr_t data;
    uint8_t value;
    intptr_t result;
  };
  const Case cases[] = {
      {"step up toggles", 0, kFieldMail, 0, 0, 1, 1},
      {"n steps down toggle like a step", 1, kFieldMail, 3, 0, 0, 0},
      {"toggle", 0, kFieldMail, 8, 0, 1, 1},
      {"set any non-zero is on", 0, kFieldMail, 4, 5, 1, 1},
      {"off", 1, kFieldMail, 6, 0, 0, 0},
      {"on", 0, kFieldMail, 7, 0, 1, 1},
      {"query", 1, kFieldMail, 79, 0, 1, 1},
      {"an unknown op", 1, kFieldMail, 76, 0, 1, kFieldUntouched},
      {"another mail id", 1, kFieldMail + 1, 0, 0, 1, kFieldUntouched},
  };
  // One const field serves all rows because the state switched is v, not the field.
  const HParaSwitchField field(kFieldMail, 902);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t v = c.start;
    HMessage r = FieldMail(c.mailId, c.op, c.data);
    EXPECT_EQ(field.Handle(r, v), c.result);
    EXPECT_EQ(v, c.value);
  }
  HParamValueList list;
  uint8_t v = 0;
  HMessage r = FieldMail(kFieldMail, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  EXPECT_EQ(field.Handle(r, v), reinterpret_cast<intptr_t>(&list));
  EXPECT_EQ(*list.IntValues(), (std::vector<int32_t>{0, 1}));
  // A default-constructed switch field has mail id -1 until it is given one.
  EXPECT_EQ(HParaSwitchField().GetMailId(), -1);
}

}  // namespace
