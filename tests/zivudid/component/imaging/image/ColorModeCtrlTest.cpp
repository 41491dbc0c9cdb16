// The colour, power and tissue keys: what each makes of the colour-mode
// values in each display mode, where a frozen key goes, and the return to
// plain B when colour goes off in the B and colour side-by-side layout;
// the colour box holds the trackball while colour is on and live.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"

namespace {

using Ctrl = HColorModeCtrl;
using Key = Ctrl::Key;
using State = Ctrl::State;
using Values = Ctrl::Values;

// LiveKey works on the values alone, so these cases need no controller and no mail. The keys of a
// case run in order on one set of values and only the end is compared.
TEST(ColorModeKeys, EachDisplayModeHasItsOwnKeyRules) {
  struct Case {
    const char* name;
    State state;
    bool bLive;
    std::vector<Key> keys;
    // As the cases use them, the first and third values are tissue flags, the second is the colour
    // kind (1 colour, 2 power, 3 tissue velocity, 4 power with tissue) and the fourth is the kind
    // in M.
    Values start, end;
  };
  // A key for another kind switches over, and the key of the kind already shown turns it off:
  // colour, power, colour, colour takes the second value from 0 through 1, 2 and 1 back to 0.
  const Case cases[] = {
      {"colour on", State::kB, true, {Key::kColour}, {0, 0, 0, 0}, {0, 1, 0, 0}},
      {"colour, power, colour, colour", State::kB, true, {Key::kColour, Key::kPower, Key::kColour, Key::kColour},
       {0, 0, 0, 0}, {0, 0, 0, 0}},
      {"colour then power", State::kB, true, {Key::kColour, Key::kPower}, {0, 0, 0, 0}, {0, 2, 0, 0}},
      {"colour ends tissue velocity", State::kB, true, {Key::kColour}, {1, 3, 0, 0}, {0, 0, 0, 0}},
      {"tissue from power", State::kB, true, {Key::kTissue}, {0, 2, 0, 0}, {1, 4, 0, 0}},
      {"CW: colour on", State::kCwB, true, {Key::kColour}, {0, 0, 0, 0}, {0, 1, 0, 0}},
      {"CW: no tissue", State::kCwB, true, {Key::kTissue}, {0, 1, 0, 0}, {0, 1, 0, 0}},
      {"PW: colour with tissue on", State::kPwB, true, {Key::kColour}, {1, 0, 0, 0}, {1, 3, 0, 0}},
      {"PW: power from tissue velocity", State::kPwB, true, {Key::kPower}, {1, 3, 0, 0}, {1, 4, 0, 0}},
      {"PW: tissue from power", State::kPwB, true, {Key::kTissue}, {0, 2, 0, 0}, {1, 4, 0, 0}},
      {"PW, B frozen: tissue swaps both flags", State::kPwB, false, {Key::kTissue}, {1, 3, 1, 0}, {0, 3, 0, 0}},
      {"PW dual: colour without B", State::kPwBDual, false, {Key::kColour}, {0, 2, 0, 0}, {0, 1, 0, 0}},
      {"M: colour M", State::kM, true, {Key::kColour}, {0, 1, 0, 0}, {0, 1, 0, 1}},
      {"M: tissue M", State::kM, true, {Key::kTissue}, {0, 0, 0, 1}, {1, 0, 0, 3}},
      {"PW alone: tissue", State::kSinglePw, true, {Key::kTissue}, {0, 0, 0, 0}, {1, 0, 1, 0}},
      {"nothing in other modes", State::kNull, true, {Key::kColour, Key::kTissue}, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Values v = c.start;
    for (Key k : c.keys) Ctrl::LiveKey(c.state, k, c.bLive, v);
    EXPECT_EQ(v, c.end);
  }
}

// In hex, 5121 is 0x1401, 16396 is 0x400C, 16397 is 0x400D, 20484 is 0x5004 and 20492 is 0x500C.
// The low byte alone does not decide: 0x4004 and 0x5004 give different states, and so do 0x400C
// and 0x500C.
TEST(ColorModeKeys, DisplayCodesChooseTheRules) {
  struct Case {
    int32_t code;
    State state;
  };
  for (const Case& c : {Case{0x1101, State::kB}, Case{5121, State::kB}, Case{0x2001, State::kM},
                        Case{0x4004, State::kPwB}, Case{0x4008, State::kPwB}, Case{16396, State::kPwBDual},
                        Case{16397, State::kSinglePw}, Case{20484, State::kCwB}, Case{20492, State::kNull},
                        Case{0, State::kNull}})
    EXPECT_EQ(Ctrl::StateOf(c.code), c.state) << c.code;
}

// The objects the controller asks: display-mode context, imaging root,
// colour-mode parameter and the current B image.
class ColourKeyPeer : public HObject {
 public:
  // The log is borrowed and must outlive the peer; two peers may share one.
  ColourKeyPeer(int32_t id, std::vector<int32_t>* log) : HObject(nullptr, id), m_log(log) {}
  // Every mail is logged before it is answered, queries included. Mail 24440 goes both ways: param
  // 9 copies the values out to the caller's buffer and param 4 copies four integers back in, so
  // data must point to room for four.
  void OnMail(HMessage& record) override {
    m_log->push_back(record.mailId);
    if (record.mailId == 25048) record.result = code;
    if (record.mailId == 24973) record.result = frozen;
    if (record.mailId == 24440 && record.param == 9) std::copy(values.begin(), values.end(), reinterpret_cast<int32_t*>(record.data));
    if (record.mailId == 24440 && record.param == 4) std::copy_n(reinterpret_cast<int32_t*>(record.data), 4, values.begin());
  }
  // This code stands for State::kB, so a test that sets nothing starts in plain B.
  int32_t code = 0x1101;
  bool frozen = false;
  Values values{};

 private:
  std::vector<int32_t>* m_log;
};

class ColorModeCtrlTest : public ::testing::Test {
 protected:
  // Inside the fixture this name hides the Key alias above, so the tests pass mail ids from Ctrl
  // and not key values.
  intptr_t Key(int32_t mail) { return asker.SendMail(Ctrl::kObjectId, mail, 0, 0); }
  // Members are built in this order and destroyed in reverse: the logs come before the peers that
  // point to them, and the controller comes last, so its peers are there for its whole life.
  std::vector<int32_t> contextMails, bMails, other;
  ColourKeyPeer context{3803, &contextMails}, root{3761, &other}, colour{3668, &other}, bImage{3794, &bMails};
  HObject asker{nullptr, HObject::AutoId{}};
  Ctrl ctrl{nullptr};
};

TEST_F(ColorModeCtrlTest, TheColourKeyWritesTheValuesOrGoesToTheFrozenImage) {
  Key(Ctrl::kColourKey);
  EXPECT_EQ(colour.values, (Values{0, 1, 0, 0}));
  root.frozen = true;
  Key(Ctrl::kColourKey);
  EXPECT_EQ(colour.values, (Values{0, 1, 0, 0})) << "a frozen key leaves the front end alone";
  // Exactly one mail also shows that the first, live press sent the B image nothing.
  EXPECT_EQ(bMails, std::vector<int32_t>{Ctrl::kColourKey});
}

TEST_F(ColorModeCtrlTest, ColourOffInTheSideBySideLayoutReturnsToB) {
  // This code shares State::kB with the default one, so the colour kind goes from 1 to 0 by the
  // plain B rules, and the B key to the context comes on top.
  context.code = 5121;
  colour.values = {0, 1, 0, 0};
  Key(Ctrl::kColourKey);
  EXPECT_EQ(colour.values, (Values{0, 0, 0, 0}));
  // Only the last mail is compared, because the context logs queries for its display code as well.
  EXPECT_EQ(contextMails.back(), Ctrl::kBKey) << "no B image answers with colour on";
}

TEST_F(ColorModeCtrlTest, TheBKeyInBTurnsEveryColourKindOffAndKeysWaitForAModeChange) {
  // All four values start nonzero, so one left uncleared would show.
  colour.values = {1, 3, 1, 3};
  Key(Ctrl::kBKey);
  EXPECT_EQ(colour.values, (Values{0, 0, 0, 0}));
  // Mail 2314 makes the controller ignore keys and 2313 lets them through again; the same press
  // from the same zero values is tried on both sides.
  HMessage changing(nullptr, Ctrl::kObjectId, 2314, 0, 0);
  ctrl.OnMail(changing);
  Key(Ctrl::kColourKey);
  EXPECT_EQ(colour.values, (Values{0, 0, 0, 0})) << "ignored while the display mode changes";
  HMessage changed(nullptr, Ctrl::kObjectId, 2313, 0, 0);
  ctrl.OnMail(changed);
  Key(Ctrl::kColourKey);
  EXPECT_EQ(colour.values, (Values{0, 1, 0, 0}));
}

TEST_F(ColorModeCtrlTest, TheBoxTakesTheTrackballWhileColourIsOnAndLiveOrWhenAsked) {
  std::vector<int32_t> finderMails, screenMails;
  ColourKeyPeer finder{3846, &finderMails}, screen{2, &screenMails};
  auto tell = [&](int32_t mail, intptr_t data) {
    HMessage record(nullptr, Ctrl::kObjectId, mail, 0, data);
    ctrl.OnMail(record);
  };
  constexpr int32_t kColourKind = 2011, kFreeze = 2243, kTake = 2308, kGive = 2309;
  // Kind 1 takes the trackball, kind 2 changes nothing, and the freeze gives it back, so kind 0
  // has nothing left to give.
  tell(kColourKind, 1);
  tell(kColourKind, 2);  // shown already: the trackball stays where the user put it
  tell(kFreeze, 1);
  tell(kColourKind, 0);
  root.frozen = true;
  tell(kColourKind, 1);  // frozen: the trackball reviews the cine
  // No mail announces the thaw; the root's answer is enough for the next colour kind to take the
  // trackball again.
  root.frozen = false;
  tell(kColourKind, 1);
  tell(kColourKind, 0);
  EXPECT_EQ(finderMails, (std::vector<int32_t>{kTake, kGive, kTake, kGive}));
  // Frozen, the screen repaints at once, without the outline.
  EXPECT_EQ(screenMails, std::vector<int32_t>{0x4006});
  // Asked for, the box shows and hides whatever the colour kind.
  constexpr int32_t kShowBox = 25234;
  // The last kind told was 0, so the take below comes from the request alone, and asking twice
  // takes once.
  finderMails.clear();
  tell(kShowBox, 1);
  tell(kShowBox, 1);
  tell(kShowBox, 0);
  EXPECT_EQ(finderMails, (std::vector<int32_t>{kTake, kGive}));
}

}  // namespace
