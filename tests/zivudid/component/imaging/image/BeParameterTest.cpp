// The back-end values' mail protocol: steps clamp or wrap, a change tells
// the image once (4024), a reset takes the preset's value for the image's
// kind and only stores it (4059), value lists and silent targets; the time
// marks and the Zivudid angle of the spectral images are built on it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HBeParameter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"

namespace {

constexpr int32_t kMail = 25999, kTarget = 2999, kKind = 3;

// The image a value reports to: it answers its kind and notes what it is
// told, as "4024 2999=7" (store and publish) or "4059 2999=7" (store only).
class NotedImage : public HObject {
 public:
  NotedImage() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId == 4010) {
      r.result = kKind;
      return;
    }
    if (r.mailId != HImgIds::kNoteDispValue && r.mailId != HImgIds::kNoteStoreDispValue) return;
    const auto* v = reinterpret_cast<const HImgParaValue*>(r.data);
    told.push_back(std::to_string(r.mailId) + " " + std::to_string(v->paraId) + "=" + std::to_string(v->value));
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(told);
    return out;
  }
  std::vector<std::string> told;
};

// The preset proxy: the values it names, by mail id, for kind kKind only.
class Presets : public HObject {
 public:
  Presets() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
  void OnMail(HMessage& r) override {
    if (ParaOpOf(r) != ParaOp::kDefaultQuery || (r.param >> 8) != kKind || !values.count(r.mailId)) return;
    *reinterpret_cast<int32_t*>(r.data) = 1;
    r.result = values[r.mailId];
  }
  std::map<int32_t, intptr_t> values;
};

class BeParameters : public ::testing::Test {
 protected:
  ~BeParameters() override { ResetObjectIds(); }
  intptr_t Send(HObject& value, uint16_t op, intptr_t data = 0) {
    HMessage m(nullptr, 0, kMail, op, data);
    m.result = -7;
    value.OnMail(m);
    return m.result;
  }
  Presets presets;
  NotedImage image;
};

struct IntStep {
  bool wrap;
  int32_t from;
  uint16_t op;
  int32_t to;
  std::vector<std::string> told;
};

TEST_F(BeParameters, IntegerStepsClampOrWrapAndTellTheImageOfAChangeOnce) {
  const IntStep steps[] = {
      {false, 9, ParaOp::kStepUp, 10, {"4024 2999=10"}},
      {false, 10, ParaOp::kStepUp, 10, {}},
      {true, 9, ParaOp::kStepUp, 0, {"4024 2999=0"}},
      {true, 0, ParaOp::kStepDown, 10, {"4024 2999=10"}},
      {false, 3, ParaOp::kSet, 6, {"4024 2999=6"}},
  };
  for (const IntStep& s : steps) {
    SCOPED_TRACE(testing::Message() << "wrap " << s.wrap << " from " << s.from << " op " << s.op);
    HBeIntParameter value(&image, 16000, kMail, kTarget, 10, 0, 3, s.wrap);
    value.AddRaw(s.from);
    EXPECT_EQ(Send(value, s.op, 6), s.to);
    EXPECT_EQ(value.GetValue(), s.to);
    EXPECT_EQ(image.Take(), s.told);
  }
  HBeIntParameter value(&image, 16000, kMail, kTarget, 10, 0, 3);
  EXPECT_EQ(Send(value, ParaOp::kMaximum), 10);
  EXPECT_EQ(Send(value, ParaOp::kStep), 3);
  for (const uint16_t unknown : {ParaOp::kNext, ParaOp::kPrevious, ParaOp::kQueryAlt})
    EXPECT_EQ(Send(value, unknown, 1), -7) << "op " << unknown << " is not a back-end value's";
  // Op 82: every third value; the record's earlier list is let go.
  HParamValueList list;
  Send(value, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  ASSERT_NE(list.IntValues(), nullptr);
  const std::vector<int32_t>* first = list.IntValues();
  EXPECT_EQ(*first, (std::vector<int32_t>{0, 3, 6, 9}));
  Send(value, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  EXPECT_EQ(*list.IntValues(), (std::vector<int32_t>{0, 3, 6, 9}));
  // A value without a target changes silently.
  HBeIntParameter silent(&image, 16001, kMail, -1, 10, 0);
  Send(silent, ParaOp::kSet, 4);
  EXPECT_EQ(silent.GetValue(), 4);
  EXPECT_EQ(image.Take(), std::vector<std::string>{});
}

// A float value: ops 0 to 4 clamp or wrap, a change smaller than the
// tolerance stores nothing and tells no one, a step or set without its
// float changes nothing; the answers point to the value's own fields.
TEST_F(BeParameters, FloatStepsClampOrWrapAndAChangeWithinTheToleranceTellsNoOne) {
  const float none = -1.0f;  // no argument
  const struct {
    bool wrap;
    float from;
    uint16_t op;
    float argument, to;
    size_t told;
  } steps[] = {
      {false, 1.0f, ParaOp::kSet, 1.0000005f, 1.0f, 0},  {false, 1.0f, ParaOp::kSet, 1.1f, 1.1f, 1},
      {false, 9.75f, ParaOp::kStepUp, 0.0f, 10.0f, 1},   {false, 10.0f, ParaOp::kStepUp, 0.0f, 10.0f, 0},
      {true, 10.0f, ParaOp::kStepUp, 0.0f, 0.0f, 1},     {true, 0.0f, ParaOp::kStepDown, 0.0f, 10.0f, 1},
      {false, 2.0f, ParaOp::kStepUpBy, 1.25f, 3.25f, 1}, {false, 2.0f, ParaOp::kStepDownBy, 3.0f, 0.0f, 1},
      {false, 2.0f, ParaOp::kSet, none, 2.0f, 0},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(testing::Message() << "wrap " << st.wrap << " from " << st.from << " op " << st.op);
    HBeFloatParameter value(&image, 16003, kMail, kTarget, 10.0f, 0.0f, 0.5f, st.wrap);
    value.AddRaw(st.from);
    const intptr_t result = Send(value, st.op, st.argument == none ? 0 : reinterpret_cast<intptr_t>(&st.argument));
    EXPECT_FLOAT_EQ(value.GetValue(), st.to);
    if (st.argument == none)
      EXPECT_EQ(result, -7) << "no float, no answer";
    else
      EXPECT_EQ(*reinterpret_cast<const float*>(result), value.GetValue());
    EXPECT_EQ(image.Take().size(), st.told);
  }
  HBeFloatParameter value(&image, 16003, kMail, kTarget, 10.0f, 2.0f, 0.5f);
  const auto answered = [&](uint16_t op) { return *reinterpret_cast<const float*>(Send(value, op)); };
  EXPECT_FLOAT_EQ(answered(ParaOp::kMaximum), 10.0f);
  EXPECT_FLOAT_EQ(answered(ParaOp::kMinimum), 2.0f);
  EXPECT_FLOAT_EQ(answered(ParaOp::kStep), 0.5f);
  // A wider tolerance swallows a change a narrower one would tell.
  value.SetValue(4.0f);
  image.Take();
  value.SetTolerance(0.2f);
  value.SetValue(4.1f);
  EXPECT_FLOAT_EQ(answered(ParaOp::kQuery), 4.0f);
  EXPECT_TRUE(image.Take().empty());
  // Narrowed limits pull the value in and tell the image.
  value.SetRange(3.0f, 2.0f);
  EXPECT_FLOAT_EQ(value.GetValue(), 3.0f);
  EXPECT_EQ(image.Take().size(), 1u);
  // Op 82: the floats apart with their indices; an inverted range none.
  HParamValueList list;
  Send(value, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  ASSERT_TRUE(list.apart && list.values && list.entries);
  EXPECT_EQ(*list.values, (std::vector<float>{2.0f, 2.5f, 3.0f}));
  EXPECT_EQ(*list.entries, (std::vector<int32_t>{0, 1, 2}));
  value.SetRange(1.0f, 2.0f);
  EXPECT_EQ(Send(value, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list)), 0);
  // Op 69 without a preset value: the middle of the range, only stored.
  HBeFloatParameter reset(&image, 16004, kMail, kTarget, 10.0f, 2.0f);
  image.Take();
  Send(reset, ParaOp::kReset);
  EXPECT_FLOAT_EQ(reset.GetValue(), 6.0f);
  const std::vector<std::string> told = image.Take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("4059 2999=", 0), 0u) << told[0];
}

// Op 69: the preset's value for the image's kind (wrapped when out of the
// range and the value wraps), else the minimum for an integer and off for
// a switch; the image only stores it.
TEST_F(BeParameters, AResetTakesThePresetsValueAndOnlyStoresIt) {
  HBeIntParameter wrapped(&image, 16000, kMail, kTarget, 10, 2, 1, true);
  wrapped.AddRaw(5);
  Send(wrapped, ParaOp::kReset);
  EXPECT_EQ(wrapped.GetValue(), 2) << "no preset value: the minimum";
  presets.values[kMail] = 12;
  Send(wrapped, ParaOp::kReset);
  EXPECT_EQ(wrapped.GetValue(), 2) << "12 wraps to the minimum";
  presets.values[kMail] = 7;
  Send(wrapped, ParaOp::kReset);
  EXPECT_EQ(wrapped.GetValue(), 7);
  EXPECT_EQ(image.Take(), (std::vector<std::string>{"4059 2999=2", "4059 2999=2", "4059 2999=7"}));

  HBeBoolParameter on(&image, 16002, kMail, kTarget);
  on.SwitchOn();
  image.Take();
  presets.values.clear();
  Send(on, ParaOp::kReset);
  EXPECT_FALSE(on.IsOn());
  EXPECT_EQ(image.Take(), std::vector<std::string>{"4059 2999=0"});
}

// A switch: op 4 tells the image again though the value stays, op 7 only
// when it changes; the steps toggle.
TEST_F(BeParameters, SwitchesTellAgainOnSetButNotOnAnOnThatChangesNothing) {
  HBeBoolParameter value(&image, 16002, kMail, kTarget);
  const struct {
    uint16_t op;
    intptr_t data;
    bool on;
    std::vector<std::string> told;
  } steps[] = {
      {ParaOp::kOn, 0, true, {"4024 2999=1"}},   {ParaOp::kSet, 1, true, {"4024 2999=1"}},
      {ParaOp::kOn, 0, true, {}},                {ParaOp::kStepUp, 0, false, {"4024 2999=0"}},
      {ParaOp::kOff, 0, false, {}},              {ParaOp::kToggle, 0, true, {"4024 2999=1"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "op " << s.op);
    EXPECT_EQ(Send(value, s.op, s.data), s.on ? 1 : 0);
    EXPECT_EQ(image.Take(), s.told);
  }
}

// The spectral time mark and angle take their presets for the kind their
// image answers, and a reset leaves the image's publications alone.
TEST_F(BeParameters, TheTimeMarkAndTheAngleResetToTheirImagesKindsPresets) {
  HDTimeMark mark(&image, HDTimeMark::kM);
  HDAngle angle(&image, 0);
  presets.values[HDTimeMark::kM.mailId] = 1;
  mark.ResetToDefault();
  angle.ResetToDefault();
  EXPECT_TRUE(mark.IsOn());
  EXPECT_EQ(angle.GetValue(), 0) << "an angle the preset does not name is none";
  presets.values[HDAngle::kMailId] = -30;
  HMessage reset(nullptr, 0, HDAngle::kMailId, ParaOp::kReset, 0);
  angle.OnMail(reset);
  EXPECT_EQ(angle.GetValue(), -30);
  EXPECT_EQ(image.Take(), (std::vector<std::string>{"4059 2246=1", "4059 2264=0", "4059 2264=-30"}));
  // The keys step the angle round; a stored angle is held at the limits.
  angle.SetValue(80);
  HMessage up(nullptr, 0, HDAngle::kMailId, ParaOp::kStepUp, 0);
  angle.OnMail(up);
  EXPECT_EQ(angle.GetValue(), -80);
  angle.SetValue(95);
  EXPECT_EQ(angle.GetValue(), 80);
}

}  // namespace
