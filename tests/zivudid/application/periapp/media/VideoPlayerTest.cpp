// The players behind the video key against the stand-in playback program:
// with no recorder the video player starts the program with the start record
// its settings give and turns the panel to the playback until the key comes
// again; the VCR's control answers the recorder's status, keeps its icons
// and enters VCR mode; the DVR's title name from the patient's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MenuRows.h"
#include "support/BoxRecorder.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

constexpr int32_t kOtherItem = 45062;

// Counts the mails it gets and keeps mail 631's icon names.
class Listener : public HObject {
 public:
  Listener(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    if (r.mailId == HVcr::kIconMail) icons.push_back(reinterpret_cast<const char*>(r.data));
  }
  std::vector<int32_t> mails;
  std::vector<std::string> icons;
};

class VideoPlayers : public PresetFixture {
 protected:
  VideoPlayers() {
    Start();
    HFuncItem item;
    item.Set(kOtherItem, 21, 0, 1, 1, 0, 0, 0, "Other", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  ~VideoPlayers() override {
    HVideoPlayback::Instance().Stop();
    GetFuncItemCatalog().RemoveItem(kOtherItem);
    HEnvironmentConfig::Instance().Reset();
  }
  // The playback program as the configuration names it; none when empty.
  void UseProgram(const std::string& path) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nVIDEOPLAYBACKPROCESSPATH=" + path + "\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  void SetWords(std::initializer_list<std::pair<uint32_t, int32_t>> words) {
    std::vector<uint8_t> record(kPeriPresetSize, 0);
    Mail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, record.data());
    for (const auto& [offset, value] : words) std::memcpy(record.data() + offset, &value, 4);
    Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 15, record.data());
  }
  // The start record the running program was given.
  static std::vector<int> StartRecord() {
    const uint8_t* view = HVideoPlayback::Instance().View();
    return view ? std::vector<int>(view + 248, view + 252) : std::vector<int>{};
  }
  static bool Masked(int32_t item) { return GetFuncItemCatalog().IsItemMasked(item); }

  BoxRecorder boxes;
  HObject tree;
  HUICenter centre{&tree, nullptr};
  HVideoDispatch dispatch{&tree};
};

TEST_F(VideoPlayers, TheVideoKeyPlaysTheInputItsSettingsNameAndTheNextKeyEndsIt) {
  UseProgram(VIDEO_STANDIN);
  Listener camera(&tree, 337);
  HVideo video(&tree);
  const struct {
    int32_t source, standard, recorder;
    std::vector<int> record;  // empty: nothing starts
  } cases[] = {
      // device, mode, type, channel (none asked yet: 0xFF)
      {1, 1, 0, {1, 0, 1, 0xFF}},
      {2, 2, 0, {1, 1, 0, 0xFF}},
      {3, 1, 2, {2, 1, 1, 0xFF}},
      {5, 1, 0, {}},
      {4, 1, 0, {}},
  };
  for (const auto& c : cases) {
    SetWords({{PERI_VIDEO_INPUT_PORT, c.source}, {PERI_INPUT_MODE, c.standard}, {PERI_CURRENT_RECORDER, c.recorder}});
    camera.mails.clear();
    Mail(HVideo::kId, VIDEO_MAIL_TOGGLE, 0, intptr_t{0});
    EXPECT_EQ(StartRecord(), c.record) << "source " << c.source;
    EXPECT_EQ(video.Playing(), !c.record.empty());
    EXPECT_EQ(Masked(kOtherItem), !c.record.empty()) << "only the playback's keys act while it runs";
    EXPECT_FALSE(Masked(VIDEO_KEY_FUNC));
    EXPECT_EQ(camera.mails, std::vector<int32_t>(c.source == 5 ? 1 : 0, 20494));
    if (c.record.empty()) continue;
    Mail(HVideo::kId, VIDEO_MAIL_TOGGLE, 0, intptr_t{0});
    EXPECT_FALSE(HVideoPlayback::Instance().IsRunning()) << "source " << c.source;
    EXPECT_FALSE(video.Playing());
    EXPECT_FALSE(Masked(kOtherItem));
  }
  // A power-off ends a running playback.
  SetWords({{PERI_VIDEO_INPUT_PORT, 1}});
  Mail(HVideo::kId, VIDEO_MAIL_TOGGLE, 0, intptr_t{0});
  ASSERT_TRUE(video.Playing());
  tree.PublishMail(POWER_MAIL_OFF, 0, 0);
  EXPECT_FALSE(HVideoPlayback::Instance().IsRunning());
  EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(VideoPlayers, APlaybackThatCannotStartSaysSoAndGivesThePanelBack) {
  UseProgram("");
  HVideo video(&tree);
  SetWords({{PERI_VIDEO_INPUT_PORT, 1}});
  Mail(HVideoDispatch::kId, VIDEO_MAIL_NOTICE, 2, intptr_t{1});
  EXPECT_FALSE(video.Playing());
  EXPECT_FALSE(Masked(kOtherItem));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Enter DVR Playback Mode Failed!"});
}

// The recorder's status answer by the state it finds, with a command waiting.
TEST_F(VideoPlayers, TheVcrsStatusAnswerWarnsOrGoesOnByItsState) {
  HVcr vcr(&tree);
  HVcrContext& context = *vcr.Context();
  const struct {
    HVcrState* state;
    int32_t waiting;
    bool warns;
    HVcrState* after;
    int32_t executed;
  } cases[] = {
      {&VcrRecord(), 20747, true, &VcrIdle(), 0},
      {&VcrIdle(), 20747, true, &VcrIdle(), 0},
      {&VcrPlay(), 20736, false, &VcrIdle(), 20736},
      {&VcrPlay(), 20747, false, &VcrStop(), 0},
  };
  for (const auto& c : cases) {
    boxes.texts.clear();
    context.SetStateSilently(*c.state);
    uint8_t packet[8] = {};
    Mail(HVcr::kId, c.waiting, 0, packet);
    const int32_t before = vcr.LastExecuted();
    Mail(HVcr::kId, VCR_MAIL_STATUS_ALERT, 0, intptr_t{0});
    EXPECT_EQ(boxes.texts.size(), c.warns ? 1u : 0u) << c.waiting;
    if (c.warns) {
      EXPECT_EQ(boxes.texts[0], "Operation failed. Please check cassette and connection.");
    }
    EXPECT_EQ(&context.Current(), c.after) << c.waiting;
    EXPECT_EQ(vcr.LastExecuted() == before ? 0 : vcr.LastExecuted(), c.executed);
    EXPECT_EQ(vcr.Waiting(), 0);
    EXPECT_FALSE(vcr.Busy());
  }
}

TEST_F(VideoPlayers, TheVcrsRecordKeyTogglesItsIconsAndVcrModeTakesThePanel) {
  HVcr vcr(&tree);
  Listener icons(&tree, 1200);
  icons.SubscribeMail(HVcr::kIconMail, ANY_SENDER);
  const HVcr::VCR_Msg record{20769, 0, 0}, abnormal{20735, 0, 0};
  vcr.Execute(record);  // none shown before: the first sets the state only
  vcr.Execute(record);
  vcr.Execute(record);
  vcr.Execute(abnormal);
  EXPECT_EQ(icons.icons, (std::vector<std::string>{"dvr_pause", "dvr_recording", "dvr_abnormal"}));
  EXPECT_EQ(vcr.IconState(), HVcr::kAbnormalIcon);
  vcr.Execute(HVcr::VCR_Msg{20755, 0, 0});
  EXPECT_EQ(vcr.IconState(), HVcr::kNoIcon) << "any other command clears it";

  Mail(HVcr::kId, VCR_MAIL_REPLAY, 1, intptr_t{0});
  EXPECT_TRUE(vcr.InVcrMode());
  EXPECT_TRUE(Masked(kOtherItem));
  EXPECT_FALSE(Masked(VIDEO_KEY_FUNC));
  Mail(HVcr::kId, VCR_MAIL_REPLAY, 0, intptr_t{0});
  EXPECT_FALSE(vcr.InVcrMode());
  EXPECT_FALSE(Masked(kOtherItem));
  icons.UnsubscribeMail(HVcr::kIconMail, ANY_SENDER);
}

// VCR mode takes the pointer for the recorder's tool buttons and gives it
// back at its end; hearing that another took the pointer is no recorder
// command; the control's menu goes at a reset.
TEST_F(VideoPlayers, VcrModeHoldsThePointerAndAResetGivesTheMenuBack) {
  HResManager pointer(&tree, MOUSE_MANAGER_ID);
  HResManager menus(&tree, kMenuManagerId);
  HVcr vcr(&tree);
  Mail(HVcr::kId, VCR_MAIL_REPLAY, 1, intptr_t{0});
  ASSERT_NE(pointer.GetHolder(), nullptr);
  EXPECT_EQ(pointer.GetHolder()->applicant, vcr.MouseApplicant());
  HObject other(&tree, 1201);
  HMouseResApplicant dialog(&other);
  dialog.Apply(true, true, 0, RES_DEFAULT_PRIORITY + 1, true, nullptr, true, nullptr, 0);
  EXPECT_EQ(pointer.GetHolder()->applicant, &dialog);
  EXPECT_EQ(vcr.Waiting(), 0) << "the lost pointer is not queued for the recorder";
  EXPECT_FALSE(vcr.Busy());
  dialog.Release(RES_TAG_ANY);
  Mail(HVcr::kId, VCR_MAIL_REPLAY, 0, intptr_t{0});
  EXPECT_EQ(pointer.GetHolder(), nullptr);

  const HCascadingMenuSpec menu("VCR", 4);
  vcr.MenuApplicant()->ApplyAt(0, &menu, 0, RES_DEFAULT_PRIORITY);
  ASSERT_NE(menus.GetHolder(), nullptr);
  vcr.Reset();
  EXPECT_EQ(menus.GetHolder(), nullptr);
  EXPECT_EQ(vcr.Waiting(), 0);
}

// VCR mode shows the VCR's menu: its transport rows, record, the blank
// search and the video key, which ends the replay. Each row's item sends its
// command, which goes to the recorder once it answers, and moves the tape
// as the row names; leaving the mode gives the menu back, and the items go
// with the control.
TEST_F(VideoPlayers, VcrModesMenuRowsMoveTheTapeAsTheyName) {
  HResManager menus(&tree, kMenuManagerId);
  auto shownMenu = [&]() -> std::string {
    const auto* holder = dynamic_cast<const MenuResUserInfo*>(menus.GetHolder());
    const auto* spec = holder ? dynamic_cast<const HCascadingMenuSpec*>(holder->menuSpec) : nullptr;
    return spec ? std::string(spec->GetTitle()) + ": " + Rows(*spec) : std::string();
  };
  {
    HVcr vcr(&tree);
    HVcrContext& context = *vcr.Context();
    EXPECT_EQ(shownMenu(), "");
    Mail(HVcr::kId, VCR_MAIL_REPLAY, 1, intptr_t{0});
    EXPECT_TRUE(vcr.MenuShown());
    EXPECT_EQ(shownMenu(), "VCR Mode: 57430 57431 57433 57432 57434 57362 57359 36880");
    const struct {
      int32_t function;
      HVcrState* from;
      int32_t command;
      HVcrState* after;
    } rows[] = {
        {VCR_FUNC_PLAY, &VcrStop(), 20750, &VcrPlay()},
        {VCR_FUNC_PAUSE, &VcrPlay(), 20754, &VcrPlayPause()},
        {VCR_FUNC_FORWARD, &VcrStop(), 20747, &VcrFastForward()},
        {VCR_FUNC_REWIND, &VcrStop(), 20751, &VcrRewind()},
        {VCR_FUNC_STOP, &VcrPlay(), 20755, &VcrStop()},
        {VCR_FUNC_RECORD, &VcrStop(), 20737, &VcrRecord()},
        {VCR_FUNC_BLANK_SEARCH, &VcrStop(), 20752, &VcrBlankSearch()},
    };
    for (const auto& r : rows) {
      context.SetStateSilently(*r.from);
      HFuncItem item;
      ASSERT_TRUE(GetFuncItemCatalog().Exists(r.function)) << r.function;
      GetFuncItemCatalog().Find(item, r.function);
      EXPECT_EQ(VcrFuncMail(r.function), r.command);
      Mail(item.receiver, item.mail, item.param, item.data);
      EXPECT_EQ(vcr.Waiting(), 1) << r.function << " waits for the recorder's answer";
      EXPECT_TRUE(vcr.Busy());
      Mail(HVcr::kId, VCR_MAIL_STATUS, 0, intptr_t{0});
      EXPECT_EQ(vcr.LastExecuted(), r.command) << r.function;
      EXPECT_EQ(&context.Current(), r.after) << r.function;
    }
    Mail(HVcr::kId, VCR_MAIL_REPLAY, 0, intptr_t{0});
    EXPECT_FALSE(vcr.MenuShown());
    EXPECT_EQ(shownMenu(), "");
    Mail(HVcr::kId, VCR_MAIL_REPLAY, 1, intptr_t{0});
    EXPECT_NE(shownMenu(), "");
  }
  EXPECT_EQ(shownMenu(), "") << "the control's end gives the menu back";
  for (int32_t f = VCR_FUNC_PLAY; f <= VCR_FUNC_STOP; ++f) EXPECT_FALSE(GetFuncItemCatalog().Exists(f)) << f;
  EXPECT_FALSE(GetFuncItemCatalog().Exists(VCR_FUNC_RECORD));
}

TEST(DvrTitleName, ThePatientsIdAndNameInUtf8CutOnACharactersStart) {
  const struct {
    std::string id, last, first, name;
  } cases[] = {
      {"P1", "Doe", "Rex", "P1 Doe Rex"},
      {"P1", "", "Rex", "P1 Rex"},
      {"", "", "", ""},
      {"P2", "Caf\xE9", "", "P2 Caf\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hdvr::TitleNameOf(c.id, c.last, c.first), c.name);
  // 61 ASCII bytes, a space and a two-byte character: it does not fit whole.
  EXPECT_EQ(Hdvr::TitleNameOf(std::string(61, 'a'), "\xE9", ""), std::string(61, 'a') + " ");
}

}  // namespace
