// The biopsy guide controller: its biopsy and verify modes with the run
// mode, the menu and the Exit key; the choices it passes on; the verify
// reminder; and the texts of the guide's menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ImageFixture.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HPuncture.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/imaging/image/HPunctureTexts.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/widgets/HMenuResManager.h"

namespace {

// Answers the B image's proxy as the image transmitter does.
class Transmitter : public HObject {
 public:
  explicit Transmitter(const HBCImg& image) : HObject(nullptr, B_TRANSMITTER_ID), m_image(image) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY) r.result = reinterpret_cast<intptr_t>(m_image.GetQueryProxy());
  }

 private:
  const HBCImg& m_image;
};

// Notes every mail it is sent, as "mail:param:data".
class Recorder : public HObject {
 public:
  explicit Recorder(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == COMMON_DLG_MAIL_WARNING) {
      std::unique_ptr<MUFBoxInfo> box(reinterpret_cast<MUFBoxInfo*>(r.data));
      mails.push_back(box->GetText());
      return;
    }
    mails.push_back(std::to_string(r.mailId) + ":" + std::to_string(r.param) + ":" + std::to_string(r.data));
    if (r.mailId == UI_MAIL_PUSH_MASK) {
      const auto* mask = reinterpret_cast<const HMaskFuncReqParam*>(r.data);
      masked.assign(mask->ids, mask->ids + mask->count);
    }
    // As the bracket parameter answers its list of the probe's brackets.
    if (r.mailId == HPunctureShelf::kListMail) r.result = reinterpret_cast<intptr_t>(table);
  }
  const std::vector<HPunctureShelfSpec>* table = nullptr;
  std::vector<int32_t> masked;
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(mails);
    return out;
  }
  std::vector<std::string> mails;
};

class BiopsyController : public ImageFixture {
 protected:
  BiopsyController() {
    SetApplicationThreadId(KernelCurrentThreadId());
    HPunctureCurrentStatus::Get() = HPunctureCurrentStatus();
    image.Unfreeze();
  }
  ~BiopsyController() override { SetApplicationThreadId(0); }
  intptr_t Send(int32_t mail, uint16_t param = 0, intptr_t data = 0) {
    HObject sender;
    return sender.SendMail(HPuncture::kObjectId, mail, param, data);
  }
  int32_t Mode() const { return HPunctureCurrentStatus::Get().mode; }
  // The bracket the image shows, with n channels, and the guide shown.
  void ShowBracket(int32_t n, int32_t selected) {
    bracket.probe = 7;
    bracket.name = "Kit";
    bracket.thimbles.assign(static_cast<size_t>(n), HPunctureShelfSpec::HThimble());
    bracket.selectedChannel = selected;
    HObject sender;
    HImgParaValue v{2039, 0, reinterpret_cast<intptr_t>(&bracket)};
    sender.SendMail(3737, 25026, 0, reinterpret_cast<intptr_t>(&v));
    HImgParaValue shown{2281, 0, 1};
    image.StoreDispParaValue(&shown);
  }

  HBCImg image{nullptr, 3737};
  Transmitter transmitter{image};
  Recorder ui{UI_CENTER_ID};
  Recorder boxes{COMMON_DLG_MANAGER_ID};
  Recorder shelf{HPunctureShelf::kObjectId};
  HModeResManager modes{nullptr};
  // Not the system layer itself: no panel is put up without the toolkit.
  HGraphGroup system{nullptr, 0, 0, 0, 1368, 768};
  HMenuResManager menus{&system};
  UltraImgSysChiefCtrl chief{nullptr};
  HPunctureShelfSpec bracket;
  // As the imaging root answers the list the verify mode leaves usable.
  struct Root : HObject {
    Root() : HObject(nullptr, 0) {}
    void OnChildNotify(HChildMessage& r) override {
      if (r.mailId != HPunctureCalibrate::kVerifyKeys) return;
      auto* list = reinterpret_cast<HFuncItemList*>(r.data);
      list->ids = ids;
      list->count = 3;
      r.result = 1;
    }
    const int32_t ids[3] = {45120, 53332, 45093};
  } root;
  HPuncture puncture{&root};
};

// Leaving the biopsy or the verify mode by any road ends the Exit key's
// listening, so that later Exit keys reach their other listeners.
TEST_F(BiopsyController, EveryWayOutOfTheModesStopsHearingTheExitKey) {
  struct Case {
    const char* road;
    bool verify;
    int32_t mail;
    intptr_t data;
  };
  const Case cases[] = {
      {"Exit item", false, HPuncture::kExitMail, 0},
      {"Exit key", false, 8, 0},
      {"mode lost", false, RES_MAIL_LOST, MODE_MANAGER_ID},
      {"probe change", false, 1977, 0},
      {"reset", false, 0, 0},
      {"mode lost while verifying", true, RES_MAIL_LOST, MODE_MANAGER_ID},
      {"probe change while verifying", true, 1977, 0},
      {"reset while verifying", true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road);
    Send(HPuncture::kOpenMail);
    ASSERT_EQ(Mode(), 1);
    ASSERT_TRUE(puncture.IsListeningExitKey());
    EXPECT_EQ(puncture.Query(), 2) << "the run mode is held";
    if (c.verify) {
      Send(HPuncture::kVerifyMail);
      ASSERT_EQ(Mode(), 2);
    }
    ui.Take();
    if (c.mail == 0) puncture.Reset();
    else Send(c.mail, 0, c.data);
    EXPECT_EQ(Mode(), 0);
    if (c.verify) {
      const std::vector<std::string> after = ui.Take();
      const std::string pop = std::to_string(UI_MAIL_POP_MASK) + ":";
      EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const std::string& m) { return m.rfind(pop, 0) == 0; }))
          << "the verify mask is given back";
    }
    EXPECT_FALSE(puncture.IsListeningExitKey());
    if (c.mail != 0) {
      EXPECT_EQ(puncture.Query(), 0) << "the run mode is given back";
    }
    puncture.Leave();
  }
  // An Exit key another listener already took leaves the mode alone.
  Send(HPuncture::kOpenMail);
  HMessage taken(nullptr, 0, 8, 0, 0, 1);
  puncture.OnMail(taken);
  EXPECT_EQ(Mode(), 1);
}

// The verify mode masks all but the items of the imaging root's list and
// gives the channel and display back as they were; "Save" and "Load
// Factory" are the bracket parameter's commands 3 and 2.
TEST_F(BiopsyController, TheVerifyModeMasksTheOtherItemsAndSavesThroughTheBracketParameter) {
  ShowBracket(3, 3);
  Send(HPuncture::kOpenMail);
  ui.Take();
  shelf.Take();
  Send(HPuncture::kVerifyMail);
  EXPECT_EQ(Mode(), 2);
  const std::vector<std::string> pushed = ui.Take();
  ASSERT_FALSE(pushed.empty());
  EXPECT_EQ(pushed.front().rfind(std::to_string(UI_MAIL_PUSH_MASK) + ":", 0), 0u);
  EXPECT_EQ(ui.masked, (std::vector<int32_t>{45120, 53332, 45093})) << "not the root's list";
  Send(HPuncture::kSaveMail);
  Send(HPuncture::kFactoryMail);
  EXPECT_EQ(shelf.Take(), (std::vector<std::string>{"24536:772:0", "24536:516:0"}));
  Send(HPuncture::kVerifyExitMail);
  EXPECT_EQ(Mode(), 1);
  EXPECT_EQ(shelf.Take(), (std::vector<std::string>{"24537:4:3"})) << "the channel chosen before";
  const std::vector<std::string> popped = ui.Take();
  ASSERT_FALSE(popped.empty());
  EXPECT_EQ(popped.front().rfind(std::to_string(UI_MAIL_POP_MASK) + ":", 0), 0u);
}

TEST_F(BiopsyController, OnlyChoicesArePassedOnToTheBracketParameter) {
  for (uint16_t op : {0, 1, 2, 9, 37}) {
    Send(HPunctureShelf::kChannelMail, op, 1);
    Send(HPunctureShelf::kBracketMail, op, 1);
  }
  EXPECT_TRUE(shelf.Take().empty());
  Send(HPunctureShelf::kChannelMail, 4, 2);
  Send(HPunctureShelf::kBracketMail, 4, 1);
  EXPECT_EQ(shelf.Take(), (std::vector<std::string>{"24537:4:2", "24540:4:1"}));
}

// After a reset the first idle moment with a guide on the live image reminds
// once; with none shown the reminder is dropped without a word.
TEST_F(BiopsyController, TheResetRemindsOnceAtTheFirstIdleMomentWithAGuideShown) {
  const std::string reminder = "Please verify guidelines before biopsy.";
  // The loop's idle mail, as the chief controller hands it to its listeners.
  const auto idle = [&] {
    HMessage record(nullptr, 0, LOOP_MAIL_LONG_IDLE, 0, 0);
    chief.ProcessMail(record);
    return boxes.Take();
  };
  puncture.Reset();
  EXPECT_TRUE(idle().empty()) << "no guide shown";
  ShowBracket(1, 0);
  EXPECT_TRUE(idle().empty()) << "the reminder was dropped";

  puncture.Reset();
  EXPECT_EQ(idle(), std::vector<std::string>{reminder});
  EXPECT_TRUE(idle().empty()) << "once";
}

// The help bar's notice that the probe has no bracket, put up when the
// guide is to show without one, goes five seconds later by the loop's
// clock, not before; a second notice starts the five seconds again.
TEST_F(BiopsyController, TheNoBracketNoticeGoesFiveSecondsAfterItWasPut) {
  struct HelpBar : HObject {
    HelpBar() : HObject(nullptr, HELP_BAR_MANAGER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == RES_MAIL_APPLY && r.data) texts.emplace_back(reinterpret_cast<const char*>(r.data));
      if (r.mailId == RES_MAIL_RELEASE) ++clears;
    }
    std::vector<std::string> texts;
    int32_t clears = 0;
  } help;
  // The store holds a guide for the exam and shows it.
  struct Store : HObject {
    Store() : HObject(nullptr, PUNCTURE_STORE_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == MAIL_PUNCTURE_SPEC || r.mailId == MAIL_PUNCTURE_SHOWN) r.result = 1;
    }
  } store;
  HManualCommonTimerImp clock;
  InstallCommonTimer(&clock);
  InitTimers();
  const auto pass = [&](uint32_t us) {
    clock.Advance(us);
    ServiceTimers();
  };
  puncture.Reset();
  ASSERT_EQ(help.texts, std::vector<std::string>{"Current probe does not support biopsy!"});
  const int32_t cleared = help.clears;
  pass(HPunctureInfoAlarmee::kPeriod - 1000);
  EXPECT_EQ(help.clears, cleared) << "gone before its time";
  puncture.Reset();
  pass(HPunctureInfoAlarmee::kPeriod - 1000);
  EXPECT_EQ(help.clears, cleared + 1) << "only the reset's own clearing: the second notice started the time again";
  pass(1000);
  EXPECT_EQ(help.clears, cleared + 2) << "the notice stays";
  pass(HPunctureInfoAlarmee::kPeriod);
  EXPECT_EQ(help.clears, cleared + 2) << "cleared once";
  StopAllTimers();
  InstallCommonTimer(nullptr);
}

// The kit list offers every bracket, a bracket of several channels as "All"
// and each channel; a choice made switches the live guide to it, a step
// through the list does not.
TEST_F(BiopsyController, TheKitListNamesEachBracketAndChannelAndAChoiceSwitchesTheGuide) {
  std::vector<HPunctureShelfSpec> table(2);
  table[0].name = "CB-1 Single Needle Kit";
  table[0].thimbles.resize(1);
  table[1].name = "CB-3";
  table[1].thimbles.resize(3);
  shelf.table = &table;
  auto* kit = static_cast<HBePunctureShelfParam*>(image.FindChildById(HBePunctureShelfParam::kLocalId));
  ASSERT_NE(kit, nullptr);
  kit->BuildItems();
  EXPECT_EQ(kit->GetMaximum(), 0) << "no bracket on the image: Off alone";
  ShowBracket(1, 0);
  kit->BuildItems();
  std::vector<std::string> names;
  for (const auto& item : kit->GetItems()) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Off", "CB-1 Single Needle ", "All", "CB-3/A", "CB-3/B", "CB-3/C"}))
      << "names held with their end";
  EXPECT_EQ(kit->GetItems()[2].channel, 3) << "All is the channel count";
  shelf.Take();
  // As the image's parameter link hands a kit mail to it.
  const auto kitMail = [&](uint16_t op, intptr_t data) {
    HImgParaQuery query{op, HBePunctureShelfParam::kOwnMail, data, -5};
    HObject sender;
    sender.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query));
  };
  kitMail(4, 4);
  const std::vector<std::string> sent = shelf.Take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2),
            (std::vector<std::string>{"24540:4:1", "24537:4:1"}));
  EXPECT_EQ(image.GetDispParaRec().kitSelection, 4) << "the image keeps the choice";
  shelf.Take();
  kitMail(0, 0);
  kitMail(0, 0);
  EXPECT_EQ(kit->GetValue(), 0) << "past the last entry: Off";
  EXPECT_TRUE(shelf.Take().empty()) << "a step does not switch the guide";
  kitMail(4, 0);
  EXPECT_TRUE(shelf.Take().empty()) << "Off with the guide already off sends nothing";
}

// The bracket in force reaching the image after its parameters were set up
// builds the kit list for it (the menu offers the kit key by the list's
// length); a bracket without channels leaves "Off" alone, and a choice the
// new list lacks falls back to "Off".
TEST_F(BiopsyController, TheKitListFollowsTheBracketInForceThatReachesTheImage) {
  std::vector<HPunctureShelfSpec> table(2);
  table[0].thimbles.resize(1);
  table[1].thimbles.resize(3);
  shelf.table = &table;
  auto* kit = static_cast<HBePunctureShelfParam*>(image.FindChildById(HBePunctureShelfParam::kLocalId));
  ASSERT_NE(kit, nullptr);
  kit->Init();
  ASSERT_EQ(kit->GetMaximum(), 0) << "no bracket on the image yet";
  ShowBracket(1, 0);
  EXPECT_EQ(kit->GetMaximum(), 5);
  HImgParaQuery choose{4, HBePunctureShelfParam::kOwnMail, 5, -5};
  HObject sender;
  sender.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&choose));
  ASSERT_EQ(image.GetDispParaRec().kitSelection, 5);
  ShowBracket(0, 0);
  EXPECT_EQ(kit->GetMaximum(), 0);
  EXPECT_EQ(kit->GetValue(), 0);
  EXPECT_EQ(image.GetDispParaRec().kitSelection, 0) << "the image keeps the choice the list still holds";
}

// A stored bracket without channels still names one entry, and the range
// the menu and the soft key are given counts it: every entry of the list can
// be chosen, the last one too, and a step past it wraps to "Off".
TEST_F(BiopsyController, ABracketWithoutChannelsIsOneEntryOfTheKitListsRange) {
  std::vector<HPunctureShelfSpec> table(2);
  table[0].name = "Bare";
  table[1].name = "CB-3";
  table[1].thimbles.resize(3);
  shelf.table = &table;
  auto* kit = static_cast<HBePunctureShelfParam*>(image.FindChildById(HBePunctureShelfParam::kLocalId));
  ASSERT_NE(kit, nullptr);
  // The kit mail's operations: step up, set, maximum, list of values.
  constexpr uint16_t kUp = 0, kSet = 4, kMaximum = 76, kValueList = 37;
  ShowBracket(1, 0);
  std::vector<std::string> names;
  for (const auto& item : kit->GetItems()) names.push_back(item.name);
  ASSERT_EQ(names, (std::vector<std::string>{"Off", "Bare", "All", "CB-3/A", "CB-3/B", "CB-3/C"}));
  // As the image's parameter link hands a kit mail to it.
  const auto kitMail = [&](int32_t mail, uint16_t op, intptr_t data) {
    HImgParaQuery query{op, mail, data, -5};
    HObject sender;
    sender.SendMail(3737, 25018, 0, reinterpret_cast<intptr_t>(&query));
    return query.result;
  };
  EXPECT_EQ(kitMail(HBePunctureShelfParam::kMaximumMail, 0, 0), 5) << "the soft key's maximum";
  EXPECT_EQ(kitMail(HBePunctureShelfParam::kOwnMail, kMaximum, 0), 5);
  const auto* list = reinterpret_cast<const int32_t*>(kitMail(HBePunctureShelfParam::kOwnMail, kValueList, 0));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::vector<int32_t>(list, list + 1 + list[0]), (std::vector<int32_t>{6, 0, 1, 2, 3, 4, 5}))
      << "the menu's list of values";
  shelf.Take();
  kitMail(HBePunctureShelfParam::kOwnMail, kSet, 5);
  EXPECT_EQ(kit->GetValue(), 5) << "the last channel can be chosen";
  EXPECT_EQ(image.GetDispParaRec().kitSelection, 5);
  std::vector<std::string> sent = shelf.Take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2), (std::vector<std::string>{"24540:4:1", "24537:4:2"}));
  kitMail(HBePunctureShelfParam::kOwnMail, kSet, 1);
  sent = shelf.Take();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 2), (std::vector<std::string>{"24540:4:0", "24537:4:0"}))
      << "the bare bracket, channel 0";
  kitMail(HBePunctureShelfParam::kOwnMail, kSet, 5);
  kitMail(HBePunctureShelfParam::kOwnMail, kUp, 0);
  EXPECT_EQ(kit->GetValue(), 0) << "past the last entry: Off";
}

// The pilot takes the preset's switch and line style (wrapped) and, on an
// image whose bracket has no channel, shows the guide only with the
// image's guide flag.
TEST_F(BiopsyController, ThePilotTakesThePresetsSwitchAndStyle) {
  struct Preset : HObject {
    Preset() : HObject(nullptr, PUNCTURE_STORE_ID) {}
    void OnMail(HMessage& r) override { r.result = r.mailId == MAIL_PUNCTURE_SHOWN ? 1 : r.mailId == MAIL_PUNCTURE_LINE_STYLE ? 5 : 0; }
  } preset;
  auto* pilot = static_cast<HPuncturePilot*>(image.FindChildById(HPuncturePilot::kLocalId));
  ASSERT_NE(pilot, nullptr);
  pilot->Init();
  EXPECT_EQ(pilot->GetLineStyle(), 0) << "5 wraps past the maximum";
  EXPECT_FALSE(pilot->IsShown()) << "no bracket and no guide flag";
  ShowBracket(2, 2);
  pilot->Init();
  EXPECT_TRUE(pilot->IsShown());
}

std::string Text(const HParamToStr& c, intptr_t v) {
  std::unique_ptr<char[]> t(c.Convert(v));
  return t ? std::string(t.get()) : std::string("(none)");
}

TEST_F(BiopsyController, TheGuideMenusTexts) {
  ShowBracket(3, 1);
  const HPunctureThimbleSelectionMenuStr channels;
  EXPECT_EQ(Text(channels, 0), "A");
  EXPECT_EQ(Text(channels, 2), "C");
  EXPECT_EQ(Text(channels, 3), "All");
  EXPECT_EQ(Text(channels, 4), "");
  EXPECT_EQ(Text(channels, -1), "");
  const float position = 1.25f, angle = -12.5f;
  EXPECT_EQ(Text(HPunctureThimbleLocationMenuStr(), reinterpret_cast<intptr_t>(&position)), "12.5mm");
  EXPECT_EQ(Text(HPunctureThimbleAngleMenuStr(), reinterpret_cast<intptr_t>(&angle)), "-12.5\x0C");
  ShowBracket(3, 3);
  EXPECT_EQ(Text(HPunctureThimbleLocationMenuStr(), reinterpret_cast<intptr_t>(&position)), "") << "All of three";
  ShowBracket(1, 1);
  EXPECT_EQ(Text(HPunctureThimbleLocationMenuStr(), reinterpret_cast<intptr_t>(&position)), "12.5mm") << "the only one";
  const float wide = 123456.0f;
  EXPECT_LE(Text(HPunctureThimbleLocationMenuStr(), reinterpret_cast<intptr_t>(&wide)).size(), 11u);

  const HPuncturePilotSpec::HLineStyleToStr styles;
  EXPECT_EQ(Text(styles, 0), "Thin");
  EXPECT_EQ(Text(styles, 2), "Thick");
  EXPECT_EQ(Text(styles, 3), "(none)");
  EXPECT_EQ(Text(styles, -1), "(none)");
  const std::vector<HPunctureShelfModelMapItem> names{{"CB-1"}, {"CB-3"}};
  const HPunctureShelfModelIndexToStr brackets(names);
  EXPECT_EQ(Text(brackets, 1), "CB-3");
  EXPECT_EQ(Text(brackets, 2), "(none)");
}

}  // namespace
