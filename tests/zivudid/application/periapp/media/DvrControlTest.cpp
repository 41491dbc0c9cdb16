// The recorder's state as the help bar, the status icon and the record
// menu show it; the recording time on a clock driven by hand; the record
// medium and the recorder settings between the peripheral record, the
// published item and the serial context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MenuRows.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/media/HDvrDataMngDlg.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "src/kernel/HResManager.h"

namespace {

HDvrStatus Status(int32_t state, int32_t medium = 0, uint16_t op = 0, bool preparing = false) {
  HDvrStatus s;
  s.state = state;
  s.medium = medium;
  s.discOperation = op;
  s.preparing = preparing;
  return s;
}

TEST(DvrStatus, TheHelpBarTextFollowsStateMediumAndDiscOperation) {
  HDvrStatus full = Status(7);
  full.stopReason = 3;
  HDvrStatus noSignal = Status(5, 1);
  noSignal.pauseReason = 1;
  HDvrStatus wrongSystem = Status(5);
  wrongSystem.pauseReason = 2;
  const struct {
    HDvrStatus status;
    const char* text;
  } cases[] = {
      {Status(1), ""},
      {Status(2), "(Media: DVD)DVR Record Preparing.."},
      {Status(3, 1), "(Media: HDD)DVR Recording.."},
      {Status(4), "(Media: DVD)DVR Record Waiting..(Please Check Video Signal Connection, DVR TV-System PAL/NTSC "
                  "Setting or Replace a new disc)"},
      {noSignal, "(Media: HDD)DVR Record Pause(Pause Reason: No Signal)"},
      {wrongSystem, "(Media: DVD)DVR Record Pause(Pause Reason: Wrong TV-System PAL/NTSC)"},
      {Status(5), "(Media: DVD)DVR Record Pause"},
      {Status(6, 1), "(Media: HDD)DVR Record Stopping.."},
      {Status(0), "(Media: DVD)DVR Record Stop"},
      {full, "(Media: DVD)DVR Record Stop(Stop Reason: Disc Is Full)"},
      {Status(7, 0, 0, true), ""},
      {Status(7, 0, 4), "(Media: DVD)DVR Erasing Disc.."},
      {Status(7, 0, 0x104), "(Media: HDD)DVR Erasing Disk.."},
      {Status(0, 0, 5), "(Media: DVD)DVR Finalizing Disc.."},
      {Status(3, 2), ""},
  };
  for (const auto& c : cases) {
    bool recovering = false;
    EXPECT_EQ(DvrStatusText(c.status, recovering), c.text) << "state " << c.status.state;
  }
  // A recovery: its running text, then once the recorder stops, its end.
  bool recovering = false;
  EXPECT_EQ(DvrStatusText(Status(7, 0, 8), recovering), "(Media: DVD)DVR Recovering Disc..");
  EXPECT_TRUE(recovering);
  EXPECT_EQ(DvrStatusText(Status(7), recovering), "(Media: DVD)DVR Recovered Disc");
  EXPECT_FALSE(recovering);
  EXPECT_EQ(DvrStatusText(Status(7), recovering), "(Media: DVD)DVR Record Stop");
}

TEST(DvrStatus, TheIconAndTheRecordMenuFollowTheState) {
  const struct {
    HDvrStatus status;
    const char* icon;
    std::vector<int32_t> on;  // items switched on; empty with unchanged false
    bool changed;
  } cases[] = {
      {Status(2), "dvr_stop", {57413, 57414, 57415, 57416, 57417, 57426, 57427, 57428, 57429}, true},
      {Status(3), "dvr_recording", {57413, 57416, 57417, 57426, 57427, 57428, 57429}, true},
      {Status(4), "dvr_abnormal", {57413, 57414, 57416, 57417, 57426, 57427, 57428, 57429}, true},
      {Status(5), "dvr_pause", {57414, 57416, 57417, 57426, 57427, 57428, 57429}, true},
      {Status(6), "dvr_processing", {57413, 57414, 57415, 57416, 57417, 57426, 57427, 57428, 57429}, true},
      {Status(7), "dvr_stop", {}, true},
      {Status(7, 0, 0, true), nullptr, {}, false},
      {Status(0, 0, 5), "dvr_processing", {57413, 57414, 57415, 57416, 57417, 57426, 57427, 57428, 57429}, true},
      {Status(3, 0, 4), nullptr, {}, false},
      {Status(0), nullptr, {}, false},
  };
  for (const auto& c : cases) {
    const char* icon = DvrStatusIcon(c.status);
    EXPECT_EQ(std::string(icon ? icon : "-"), std::string(c.icon ? c.icon : "-")) << "state " << c.status.state;
    std::vector<HDvrItemState> items;
    ASSERT_EQ(DvrMenuItems(c.status, items), c.changed) << "state " << c.status.state;
    if (!c.changed) continue;
    std::vector<int32_t> on;
    for (const HDvrItemState& i : items)
      if (i.on) on.push_back(i.item);
    EXPECT_EQ(on, c.on) << "state " << c.status.state;
    EXPECT_EQ(items.size(), 10u) << "57425 always off";
  }
}

// The screen object: keeps the recording time's mails.
class Screen : public HObject {
 public:
  explicit Screen(HObject* parent) : HObject(parent, SCREEN_OBJECT_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == VIEW_RECORD_MAIL_TIME) times.emplace_back(reinterpret_cast<const char*>(r.data));
    else mails.push_back(r.mailId);
  }
  std::vector<std::string> times;
  std::vector<int32_t> mails;
};

class DvrControl : public PresetFixture {
 protected:
  DvrControl() {
    Start();
    store = presets->GetPeriAndNetStore()->GetPrinterStore();
  }
  HPrinterPresetServer* store = nullptr;
  HObject tree;
};

TEST_F(DvrControl, TheRecordingTimeCountsWhileRecordingKeepsInPauseAndEndsOnStop) {
  Screen screen(&tree);
  Hdvr dvr(&tree);
  dvr.SetStatusForTest(Status(3));
  dvr.CountRecordTime(1000);
  dvr.CountRecordTime(1000 + 3725400);
  EXPECT_EQ(screen.times, (std::vector<std::string>{"00:00:00", "01:02:05"}));
  EXPECT_EQ(screen.mails, std::vector<int32_t>{VIEW_RECORD_MAIL_LABEL_ON});
  dvr.SetStatusForTest(Status(5));
  dvr.CountRecordTime(1000 + 3800000);
  EXPECT_TRUE(dvr.TimeRunning());
  EXPECT_EQ(dvr.RecordedSeconds(), 3725);
  // The 400 ms carried over count towards the next second.
  dvr.SetStatusForTest(Status(3));
  dvr.CountRecordTime(1000 + 3800600);
  EXPECT_EQ(screen.times.back(), "01:02:06");
  dvr.SetStatusForTest(Status(7));
  dvr.CountRecordTime(1000 + 3900000);
  EXPECT_FALSE(dvr.TimeRunning());
  EXPECT_EQ(dvr.RecordedSeconds(), 0);
  EXPECT_EQ(screen.mails, (std::vector<int32_t>{VIEW_RECORD_MAIL_LABEL_ON, VIEW_RECORD_MAIL_LABEL_OFF}));
  EXPECT_EQ(DvrRecordTime(25 * 3600 + 61), "01:01:01") << "hours modulo 24";
}

TEST_F(DvrControl, TheRecordMediumIsStoredAndTheSettingsReachTheContext) {
  std::vector<uint8_t> record(kPeriPresetSize, 0);
  Mail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, record.data());
  const int32_t words[5] = {1, 1, 2, 1, 0};  // output NTSC, Chinese, EP, Video, DVD
  std::memcpy(record.data() + 48, words, sizeof words);
  Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 3, record.data());
  Hdvr dvr(&tree);
  const DvrSettings& d = dvr.Context()->Settings();
  EXPECT_EQ((std::vector<int>{d.item3, d.item1, d.item11, d.item4, d.item2}), (std::vector<int>{1, 0, 2, 1, 1}));
  dvr.SetRecordMedia(1);
  EXPECT_EQ(store->Word(64), 1);
  EXPECT_EQ(store->Word(56), 2) << "the other recorder words stay";
  EXPECT_EQ(d.item1, 1);
  HMessage ask{};
  ask.mailId = 518;
  dvr.SetStatusForTest(Status(3));
  dvr.OnMail(ask);
  EXPECT_EQ(ask.result, 0) << "no setup while recording";
  dvr.SetStatusForTest(Status(7));
  dvr.OnMail(ask);
  EXPECT_EQ(ask.result, 1);
}

// The recorder state's 20662 locks the record item while its parameter is
// not 0 and frees it with 0, through the UI centre's lock mail.
TEST_F(DvrControl, TheRecordItemIsLockedAndFreedAsTheRecorderStateSays) {
  class Centre : public HObject {
   public:
    explicit Centre(HObject* parent) : HObject(parent, UI_CENTER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == UI_MAIL_SET_OFF) got.push_back({r.param, *reinterpret_cast<const int32_t*>(r.data)});
    }
    std::vector<std::pair<uint16_t, int32_t>> got;
  } centre(&tree);
  Hdvr dvr(&tree);
  centre.got.clear();
  for (uint16_t param : {1, 0}) Mail(DVR_SCREEN_ID, DVR_MAIL_STATUS, param, intptr_t{0});
  EXPECT_EQ(centre.got, (std::vector<std::pair<uint16_t, int32_t>>{{0x101, Hdvr::kRecordItem}, {0x001, Hdvr::kRecordItem}}));
}

// The data manager's packets and the front panel's title keys give the
// serial context the block it sends with (16, 8): the operation first, the
// title number, a new name after the operation; a disc name goes to item 19.
// (The context merges a repeated command, so the queue is not counted here.)
TEST_F(DvrControl, TitlePacketsFillTheBlockTheRecorderCommandCarries) {
  Hdvr dvr(&tree);
  const DvrSettings& d = dvr.Context()->Settings();
  const struct {
    int32_t mail;
    HDvrPacket packet;
    uint8_t code;
    uint16_t value;
    std::string data;
  } cases[] = {
      {20643, MakeDvrPacket(16, 8, DVR_TITLE_RENAME, 0x0102, "Winter"), 4, 0x0102, std::string("\x04") + "Winter"},
      {20643, MakeDvrPacket(16, 8, DVR_TITLE_ERASE, 3), 6, 3, "\x06"},
      {20643, MakeDvrPacket(16, 8, DVR_TITLE_EXPORT, 2, "ignored"), 5, 2, "\x05"},
      {605, HDvrPacket{30, 7, 1}, 3, 0x0107, "\x03"},
      {605, HDvrPacket{31, 9, 0}, 10, 9, "\x0a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Mail(DVR_SCREEN_ID, c.mail, 0, c.packet.data());
    EXPECT_EQ(d.blockCode, c.code);
    EXPECT_EQ(d.blockValue, c.value);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.blockData), d.blockLength), c.data);
  }
  Mail(DVR_SCREEN_ID, 20643, 0, MakeDvrPacket(16, 19, 0, 0, "Holiday 2").data());
  EXPECT_STREQ(d.item19, "Holiday 2");
}

// The soft keys the control asks for, as the bar would get them.
struct SoftKeys : HDvrSoftKeys {
  void Show(const char* name, const std::vector<int32_t>& functions) override {
    shown = name;
    keys = functions;
  }
  void Release() override { shown.clear(), keys.clear(); }
  static SoftKeys* last;
  std::string shown;
  std::vector<int32_t> keys;
};
SoftKeys* SoftKeys::last = nullptr;

// The record command's reply shows the record menu with the "Record" keys;
// the end key gives both back; mail 20650 shows and hides the playback menu
// with the "Play" keys. Each of the control's items presses its mail on the
// control, and the items go with the control.
TEST_F(DvrControl, TheMenusAndTheirSoftKeysComeAndGoWithTheRecorderMode) {
  SetDvrSoftKeysMaker([](HObject*) -> HDvrSoftKeys* { return SoftKeys::last = new SoftKeys; });
  HResManager menus(&tree, kMenuManagerId);
  auto shownMenu = [&]() -> std::string {
    const auto* holder = dynamic_cast<const MenuResUserInfo*>(menus.GetHolder());
    const auto* spec = holder ? dynamic_cast<const HCascadingMenuSpec*>(holder->menuSpec) : nullptr;
    return spec ? std::string(spec->GetTitle()) + ": " + Rows(*spec) : std::string();
  };
  {
    Hdvr dvr(&tree);
    SetDvrSoftKeysMaker(nullptr);
    ASSERT_NE(SoftKeys::last, nullptr);
    SoftKeys& keys = *SoftKeys::last;
    Mail(DVR_SCREEN_ID, DVR_MAIL_REPLY_3, 0, intptr_t{0});
    EXPECT_TRUE(dvr.RecordMenuShown());
    EXPECT_EQ(shownMenu(), "DVR Record Mode: 57413 57414 57415 57416 57417{57427 57428} 57426 57429 57425");
    EXPECT_EQ(keys.shown, "Record");
    EXPECT_EQ(keys.keys, (std::vector<int32_t>{57413, 57414, 57415, 57416, 57417, 57422, 57423, 57425}));
    Mail(DVR_SCREEN_ID, 77, 0, intptr_t{0});
    EXPECT_FALSE(dvr.RecordMenuShown());
    EXPECT_EQ(shownMenu(), "");
    EXPECT_EQ(keys.shown, "");

    Mail(DVR_SCREEN_ID, 20650, 0, intptr_t{0});
    EXPECT_EQ(shownMenu(),
              "DVR Playback Mode: 57412 57414 57418 57419 57420 57421 57415 57416 57417 Disc Operation[57422 57423] 57424");
    EXPECT_EQ(keys.shown, "Play");
    EXPECT_EQ(keys.keys,
              (std::vector<int32_t>{57412, 57414, 57418, 57419, 57420, 57421, 57415, 57416, 57417, 57422, 57423, 57424}));
    Mail(DVR_SCREEN_ID, 20650, 0, intptr_t{0});
    EXPECT_EQ(shownMenu(), "");
    EXPECT_EQ(keys.shown, "");

    // The record key and the title item are the two ways to start recording.
    for (const auto& [function, mail] : {std::pair{DVR_FUNC_RECORD, 20769}, std::pair{DVR_FUNC_TITLE_RECORD, 20653}}) {
      HFuncItem item;
      GetFuncItemCatalog().Find(item, function);
      EXPECT_EQ(item.receiver, DVR_SCREEN_ID) << function;
      EXPECT_EQ(item.mail, mail) << function;
    }
    Mail(DVR_SCREEN_ID, DVR_MAIL_REPLY_3, 0, intptr_t{0});
  }
  EXPECT_EQ(shownMenu(), "") << "the control's end gives the menu back";
  for (int32_t f = DVR_FUNC_PLAY; f <= DVR_FUNC_EXIT_RECORD; ++f) EXPECT_FALSE(GetFuncItemCatalog().Exists(f)) << f;
}

}  // namespace
