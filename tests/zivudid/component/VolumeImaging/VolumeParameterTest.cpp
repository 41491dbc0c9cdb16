// The volume parameter family: the int controls step, clamp and wrap at
// their limits and answer their lists; the bool kind's operations; a float
// set through its address; record values (the render rectangle, the scene
// size, the curve point) taken only when they differ, then applied, told to
// the owner, published and recorded into the change batch in that order;
// and the signature-guarded records of a tagged data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/VolumeImaging/HVolumeParamRecord.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// The owner, the taps and the recorder all write through this pointer. It is null outside a
// running test, so each of them checks it first.
std::vector<std::string>* g_log = nullptr;  // the running test's log

// The owner: notes the change notices that reach it.
struct NoticeOwner : HObject {
  NoticeOwner() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& record) override {
    // Parameters also ask their owner questions through this call, such as the preset channel, so
    // other mails must pass without a log entry.
    if (record.mailId != kVolumeParaPeers.changed || !g_log) return;
    const auto* n = reinterpret_cast<const HVolumeParaNotice*>(record.data);
    g_log->push_back("notice " + std::to_string(n->publishMail) + " " + std::to_string(n->channel));
  }
};

// Notes the publications of one mail.
struct PublishTap : HObject {
  // The subscription is for one mail from one sender id; the destructor has to give back the same
  // pair.
  PublishTap(int32_t mail, int32_t from) : HObject(nullptr, HObject::AutoId{}), m_mail(mail), m_from(from) {
    SubscribeMail(mail, from);
  }
  ~PublishTap() override { UnsubscribeMail(m_mail, m_from); }
  void OnMail(HMessage& record) override {
    if (g_log && record.mailId == m_mail) g_log->push_back("publish " + std::to_string(record.param));
  }
  int32_t m_mail, m_from;
};

struct VolumeParameters : ::testing::Test {
  std::vector<std::string> log;
  NoticeOwner owner;
  HObject sender{nullptr, HObject::AutoId{}};
  void SetUp() override {
    g_log = &log;
    // The recorder is global and the lambda captures nothing, so it finds the log through g_log.
    // It notes the mail, the param and the size in bytes.
    SetVolumeChangeRecorder([](int32_t, int32_t mail, uint16_t param, const void*, int32_t bytes) {
      if (g_log) g_log->push_back("record " + std::to_string(mail) + " " + std::to_string(param) + " " +
                                  std::to_string(bytes));
    });
  }
  // The log dies with the fixture, so both globals are cleared here; a later change would
  // otherwise write into a destroyed vector.
  void TearDown() override {
    SetVolumeChangeRecorder(nullptr);
    g_log = nullptr;
  }
  // The param carries the operation in its low byte and a view's channel in its high byte. The
  // answer is a plain value or an address, depending on the parameter kind and the operation.
  intptr_t Mail(int32_t mail, uint16_t param, intptr_t data = 0) { return sender.SendMail(kId, mail, param, data); }
  static constexpr int32_t kId = 7601;
};

// A render rectangle whose Apply is noted.
struct NotedRenderRect : IVolumeImageRenderRect {
  NotedRenderRect(HObject* parent, uint8_t view) : IVolumeImageRenderRect(parent, view, VolumeParameters::kId) {}
  // Replaces the base's Apply, so the log shows when it is called relative to the notice, the
  // publication and the record.
  void Apply() override {
    if (g_log) g_log->push_back("apply");
  }
};

TEST_F(VolumeParameters, TheIntControlsStepClampAndWrapAtTheirLimits) {
  struct Case {
    const char* name;
    // Each row builds a different class, hence a factory. The loop owns the result and destroys it
    // before the next row registers under the same id.
    std::function<HVolumeIntParameter*(HObject*)> make;
    int32_t initial, from;
    uint8_t op;
    int32_t expected;
  };
  // The two view controls and the initial rotation move round or onward: 270 + 90 wraps to 0, 0
  // down wraps to 5, and 90 goes to 180. Zoom and quality stop at their limits, so 400, 20 and 4
  // stay.
  const Case cases[] = {
      {"rotation up from 270", [](HObject* p) { return new IVolumeRenderViewRotation(p, kId); }, 0, 270,
       VolumeParaOp::kStepUp, 0},
      {"direction down from 0", [](HObject* p) { return new IVolumeRenderViewDirection(p, kId); }, 3, 0,
       VolumeParaOp::kStepDown, 5},
      {"zoom up from 400", [](HObject* p) { return new I3DZoomScaling(p, kId); }, 100, 400, VolumeParaOp::kStepUp,
       400},
      {"zoom down from 20", [](HObject* p) { return new I3DZoomScaling(p, kId); }, 100, 20, VolumeParaOp::kStepDown,
       20},
      {"initial rotation up from 90", [](HObject* p) { return new IVolumeInitialRotation(p, kId); }, 0, 90,
       VolumeParaOp::kStepUp, 180},
      {"freehand quality up from 4", [](HObject* p) { return new IFreehand3DImagingQuality(p, kId); }, 2, 4,
       VolumeParaOp::kStepUp, 4},
  };
  for (const Case& c : cases) {
    std::unique_ptr<HVolumeIntParameter> p(c.make(&owner));
    EXPECT_EQ(p->Value(), c.initial) << c.name;
    // Puts the control at the row's starting value, so the step's answer does not depend on the
    // initial one.
    Mail(p->ParaMail(), VolumeParaOp::kSet, c.from);
    EXPECT_EQ(Mail(p->ParaMail(), c.op), c.expected) << c.name;
  }
}

TEST_F(VolumeParameters, TheRotationListsItsFourTurnsAndTheZoomAllItsValues) {
  {
    IVolumeRenderViewRotation rotation(&owner, kId);
    // A list is answered as the address of its first int, which is the count; the values follow.
    // Four turns therefore take five ints.
    const auto* turns = reinterpret_cast<const int32_t*>(Mail(24924, VolumeParaOp::kAllowedList));
    ASSERT_NE(turns, nullptr);
    EXPECT_EQ(std::vector<int32_t>(turns, turns + 5), (std::vector<int32_t>{4, 0, 90, 180, 270}));
  }
  I3DZoomScaling zoom(&owner, kId);
  EXPECT_EQ(Mail(24891, VolumeParaOp::kAllowedList), 0) << "the zoom has no allowed list";
  const auto* all = reinterpret_cast<const int32_t*>(Mail(24891, VolumeParaOp::kValueList));
  ASSERT_NE(all, nullptr);
  // (400 - 20) / 20 + 1 gives 20 values, so the last one stands at index 20, after the count.
  ASSERT_EQ(all[0], 20) << "20 to 400 by 20";
  EXPECT_EQ(all[1], 20);
  EXPECT_EQ(all[20], 400);
}

TEST_F(VolumeParameters, TheBoolKindTogglesSetsAndClears) {
  IVolumeImageRenderValid valid(&owner, 2, kId);
  struct Case {
    uint8_t op;
    intptr_t data;
    intptr_t expected;
  };
  // The rows build on each other, and the first seven each flip the value. A step down by 0 still
  // switches off, and any nonzero set value, such as 5, is held as 1.
  const Case cases[] = {{VolumeParaOp::kStepUp, 0, 1},  {VolumeParaOp::kStepDownBy, 0, 0}, {VolumeParaOp::kToggle, 0, 1},
                        {VolumeParaOp::kSet, 0, 0},     {VolumeParaOp::kSet, 5, 1},        {VolumeParaOp::kClear, 0, 0},
                        {VolumeParaOp::kSetOn, 0, 1},   {VolumeParaOp::kQuery, 0, 1}};
  // These mails leave the high byte 0 and are still taken by the parameter of view 2; the 2 in the
  // notices comes from the parameter and not from the mail.
  for (const Case& c : cases) EXPECT_EQ(Mail(24898, c.op, c.data), c.expected) << "op " << int(c.op);
  const auto* both = reinterpret_cast<const int32_t*>(Mail(24898, VolumeParaOp::kValueList));
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(std::vector<int32_t>(both, both + 3), (std::vector<int32_t>{2, 0, 1}));
  // Changes are told with the view's channel and published; nothing joins
  // the change batch.
  EXPECT_EQ(std::count(log.begin(), log.end(), "notice 2151 2"), 7);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("record", 0) == 0; }), 0);
}

TEST_F(VolumeParameters, AFloatIsSetThroughItsAddressClampedAndNeverToNoNumber) {
  // The four numbers are the first value 1.0, the limits 0.5 and 2.0, and the step 0.25.
  HVolumeFloatParameter level(&owner, kId, 24999, 2999, {1.0F, 0.5F, 2.0F, 0.25F});
  float v = 3.0F;
  // A float does not travel in the mail's integer data, so its address is sent. The answer is
  // likewise the address of a float with the clamped value.
  const auto* held = reinterpret_cast<const float*>(Mail(24999, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&v)));
  ASSERT_FLOAT_EQ(*held, level.Value());
  EXPECT_FLOAT_EQ(*held, 2.0F);
  // NaN compares false with both limits, so a clamp made of comparisons alone would let it
  // through; the held 2.0 has to stay.
  v = std::nanf("");
  Mail(24999, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&v));
  EXPECT_FLOAT_EQ(level.Value(), 2.0F);
  // The data is a number of steps here and not an address: 2.0 - 2 * 0.25 = 1.5.
  Mail(24999, VolumeParaOp::kStepDownBy, 2);
  EXPECT_FLOAT_EQ(level.Value(), 1.5F);
}

// The image preset proxy: answers the default-value query of the mails it
// holds, setting the caller's found flag, and a junk word for the others
// without setting it.
struct PresetProxyStandIn : HObject {
  // Registers under the id at which the parameters look for the preset proxy, so their queries
  // arrive here.
  PresetProxyStandIn() : HObject(nullptr, kVolumeParaPeers.presetProxy) {}
  void OnMail(HMessage& record) override {
    // Only the low byte is compared, because int and on/off queries may carry a preset number in
    // the high byte.
    if ((record.param & 0xFF) != VolumeParaOp::kDefaultQuery) return;
    auto* found = reinterpret_cast<int32_t*>(record.data);
    // The junk answer is set before the found flag is looked at, so a parameter that ignored the
    // flag would end up with 5.
    record.result = 5;
    if (!found || !holding) return;
    *found = 1;
    // Int and on/off defaults are the result itself, while the float and the rectangle are
    // answered by address, so those members must outlive the query.
    switch (record.mailId) {
      case 24990: record.result = -7; break;
      case 24991: record.result = 1; break;
      case 24999: record.result = reinterpret_cast<intptr_t>(&level); break;
      case 24899: record.result = reinterpret_cast<intptr_t>(&rect); break;
      // Takes back the flag set above, which leaves an unknown mail with the junk word and nothing
      // found.
      default: *found = 0; break;
    }
  }
  bool holding = true;
  float level = 1.75F;
  HRect rect{1, 2, 41, 32};
};

TEST_F(VolumeParameters, ARestoredDefaultIsThePresetsValueOnlyWhenThePresetHoldsOne) {
  struct Case {
    bool holding;
    int32_t intValue;
    bool boolValue;
    float floatValue;
    HRect rectValue;
  };
  const HRect held{10, 20, 330, 260};
  const Case cases[] = {
      {true, -7, true, 1.75F, HRect{1, 2, 41, 32}},
      // Without a stored value: the int kind's minimum, off, the float's
      // first value and the held rectangle.
      {false, -10, false, 1.0F, held},
  };
  PresetProxyStandIn proxy;
  for (const Case& c : cases) {
    proxy.holding = c.holding;
    // First value 0, limits -10 and 10. Restoring without a preset gives -10 and not 0, whereas
    // the float below goes back to its first value 1.0 and not to its minimum 0.5.
    HVolumeIntParameter number(&owner, kId, 24990, 2990, {0, -10, 10, 1, false});
    HVolumeBoolParameter on(&owner, kId + 1, 24991, 2991, false);
    HVolumeFloatParameter level(&owner, kId + 2, 24999, 2999, {1.0F, 0.5F, 2.0F, 0.25F});
    IVolumeImageRenderRect rect(&owner, 0, kId + 3);
    // A non-empty rectangle is set first, so that keeping the held one can be told apart from
    // falling back to an empty one.
    rect.SetValue(held);
    // Pairs of object id and mail. Each parameter has its own id, so a restore mail reaches just
    // one of them.
    const int32_t targets[][2] = {{kId, 24990}, {kId + 1, 24991}, {kId + 2, 24999}, {kId + 3, 24899}};
    for (const auto& t : targets) sender.SendMail(t[0], t[1], VolumeParaOp::kRestoreDefault, 0);
    EXPECT_EQ(number.Value(), c.intValue) << "holding " << c.holding;
    EXPECT_EQ(on.Value(), c.boolValue) << "holding " << c.holding;
    EXPECT_FLOAT_EQ(level.Value(), c.floatValue) << "holding " << c.holding;
    EXPECT_EQ(rect.Value(), c.rectValue) << "holding " << c.holding;
  }
}

// The owner names which of its preset values an int or on/off default
// means (an image its type): that number is the preset query's high byte.
// The float and record kinds ask without one.
TEST_F(VolumeParameters, TheIntAndBoolDefaultQueriesCarryTheOwnersAnswerInTheHighByte) {
  struct KindOwner : HObject {
    KindOwner() : HObject(nullptr, HObject::AutoId{}) {}
    void OnChildNotify(HChildMessage& record) override {
      // Answers 3 as the preset number; a parameter that asks its owner has to put it into the
      // query's high byte.
      if (record.mailId == kVolumeParaPeers.presetChannel) record.result = 3;
    }
  } typed;
  struct AskedProxy : HObject {
    AskedProxy() : HObject(nullptr, kVolumeParaPeers.presetProxy) {}
    // Only notes what was asked and leaves the found flag alone, so no default is supplied.
    void OnMail(HMessage& record) override { params[record.mailId] = record.param; }
    std::map<int32_t, uint16_t> params;
  } proxy;
  HVolumeIntParameter number(&typed, kId, 24990, 2990, {0, -10, 10, 1, false});
  HVolumeBoolParameter on(&typed, kId + 1, 24991, 2991, false);
  HVolumeFloatParameter level(&typed, kId + 2, 24999, 2999, {1.0F, 0.5F, 2.0F, 0.25F});
  IVolumeImageRenderRect rect(&typed, 0, kId + 3);
  const struct {
    int32_t object, mail;
    // The expected query param: 3 << 8 | 24 is 792, with the owner's 3 above the operation 24. The
    // float and the rectangle send a bare 24.
    uint16_t asked;
  } cases[] = {{kId, 24990, 3 << 8 | 24}, {kId + 1, 24991, 3 << 8 | 24}, {kId + 2, 24999, 24}, {kId + 3, 24899, 24}};
  for (const auto& c : cases) {
    sender.SendMail(c.object, c.mail, VolumeParaOp::kRestoreDefault, 0);
    // A mail that was never asked would read as 0 from the map, which matches no row, so a missing
    // query fails as well.
    EXPECT_EQ(proxy.params[c.mail], c.asked) << c.mail;
  }
}

TEST_F(VolumeParameters, ARectangleIsTakenOnlyWhenItDiffersThenAppliedToldPublishedAndRecorded) {
  NotedRenderRect rect(&owner, 1);
  PublishTap subscriber(2152, kId);
  // Left equals right, so the rectangle has no width. It counts as equal to the empty one held at
  // the start although its numbers differ.
  const HRect emptyElsewhere{5, 5, 5, 9};
  Mail(24899, 1 << 8 | VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&emptyElsewhere));
  EXPECT_TRUE(log.empty()) << "an empty rectangle is the held empty one";
  const HRect r{10, 20, 330, 260};
  Mail(24899, 2 << 8 | VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&r));
  EXPECT_TRUE(log.empty()) << "another view's channel is not this parameter's";
  Mail(24899, 1 << 8 | VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&r));
  // The order is part of the contract. 321 is 1 << 8 | 65, with view 1 in the high byte, and 16 is
  // the size of the rectangle's four 4-byte numbers.
  EXPECT_EQ(log, (std::vector<std::string>{"apply", "notice 2152 1", "publish 321", "record 2152 321 16"}));
  const auto* held = reinterpret_cast<const HRect*>(Mail(24899, 1 << 8 | VolumeParaOp::kQuery));
  // The query gives the address of the parameter's own value and not of a copy, so it is only good
  // while the parameter lives.
  ASSERT_EQ(held, &rect.Value());
  EXPECT_EQ(*held, r);
  log.clear();
  Mail(24899, 1 << 8 | VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&r));
  EXPECT_TRUE(log.empty()) << "the same rectangle again changes nothing";
}

TEST_F(VolumeParameters, TheSceneSizeAndTheCurvePointStartAtTheirFirstValues) {
  IVolumeSceneRenderWidesweep scene(&owner, kId);
  EXPECT_EQ(scene.Value(), (IVolumeSceneModelInterface::HSceneRenderWidesweep{320, 240, 0}));
  EXPECT_EQ(scene.ParaMail(), 24850);
  EXPECT_EQ(scene.PublishMailId(), 2165);
  IVoiCurver curve(&owner);
  EXPECT_EQ(curve.Value(), (H3DCoordinate<float>{0.0F, 0.5F, 0.0F}));
  EXPECT_EQ(curve.ParaMail(), 24873);
  // The bytes of -0 and 0 differ, so this would count as a change if the points were compared byte
  // by byte.
  curve.SetValue({0.0F, 0.5F, -0.0F});
  EXPECT_TRUE(log.empty()) << "-0 is neither greater nor less than 0";
  curve.SetValue({0.0F, 0.25F, 0.0F});
  // The record comes last of a change's entries. Its 65 has no channel in the high byte, and 12 is
  // the size of three 4-byte floats.
  EXPECT_EQ(log.back(), "record 2178 65 12");
}

TEST(VolumeParamRecord, SignatureGuardedArraysAndTriplesReadBackOnlyWhenTheyMatch) {
  HDataSet set(TAG_KIND_INT);
  std::vector<uint8_t> payload(120);
  // Gives neighbouring bytes different values, so shifted or swapped words would show when the
  // payload is read back.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(AddVolumeParamSignature(&set, 5, VolumeParamSignatures::kCoordinateSystem, payload.data(), 120));
  EXPECT_FALSE(AddVolumeParamSignature(&set, 6, VolumeParamSignatures::kEightByFive, payload.data(), 120))
      << "a payload of another size than the signature's";
  // The -1 checks that a negative number survives being stored.
  const int32_t triple[3] = {320, 240, -1};
  ASSERT_TRUE(AddVolumeParamTriple(&set, 12, triple));

  std::vector<uint8_t> back(120, 0);
  EXPECT_TRUE(GetVolumeParamSignature(&set, 5, VolumeParamSignatures::kCoordinateSystem, back.data(), 120));
  EXPECT_EQ(back, payload);
  std::vector<uint8_t> other(120, 0);
  // The signature decides the return value but does not stop the copy: on false the destination
  // may already be overwritten, so a caller has to check the result before using it.
  EXPECT_FALSE(GetVolumeParamSignature(&set, 5, VolumeParamSignatures::kVoiBox, other.data(), 120))
      << "another signature";
  EXPECT_EQ(other, payload) << "the payload is still read";
  // Filled with 9 so that any write would show; unlike a wrong signature, a missing group leaves
  // the buffer alone.
  std::vector<uint8_t> untouched(120, 9);
  EXPECT_FALSE(GetVolumeParamSignature(&set, 7, VolumeParamSignatures::kThirtyWords, untouched.data(), 120));
  EXPECT_EQ(untouched, std::vector<uint8_t>(120, 9)) << "a missing group leaves the destination";
  int32_t got[3] = {};
  EXPECT_TRUE(GetVolumeParamTriple(&set, 12, got));
  EXPECT_EQ(std::vector<int32_t>(got, got + 3), std::vector<int32_t>(triple, triple + 3));
  // The words are little-endian 4-byte values under tags 1 to n.
  HGroupElement* words = FindIntTagGroup(FindIntTagGroup(&set, 5), 1);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->GetChildCount(), 5u);
  // The first word is read as raw bytes, which shows its stored order: 30 with the lowest byte
  // first.
  uint8_t first[4] = {};
  ASSERT_TRUE(GetIntTagValue(first, 4, 1, words));
  EXPECT_EQ(std::vector<uint8_t>(first, first + 4), (std::vector<uint8_t>{30, 0, 0, 0}));
}

}  // namespace
