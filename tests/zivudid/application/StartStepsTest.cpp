// The peripheral's and the platform's start steps, each on its own: the
// saved brightness and the panel's start, a pending update of the display's
// firmware (told after the start, never during it), and the notice of an
// update that stopped half-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "support/TempRoot.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/periapp/HLCDMonitor.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

namespace {

class MailLog : public HObject {
 public:
  explicit MailLog(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    if (!info || (r.mailId != COMMON_DLG_MAIL_WARNING && r.mailId != COMMON_DLG_MAIL_ERROR)) return;
    if (r.mailId == COMMON_DLG_MAIL_WARNING) texts.push_back(info->GetText());
    delete info;  // box records are taken over
  }
  std::vector<int32_t> mails;
  std::vector<std::string> texts;
};

class StartSteps : public ::testing::Test {
 protected:
  StartSteps() {
    ResetObjectIds();
    RecordApplicationThread();
    HEnvironmentConfig::Instance().Reset();
  }
  ~StartSteps() override {
    HEnvironmentConfig::Instance().Reset();
    SetApplicationThreadId(0);
    ResetObjectIds();
  }
  void Configure(const std::string& lines) {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
  TempRoot root;
};

TEST_F(StartSteps, TheSavedBrightnessIsAppliedAndThePanelStarts) {
  Configure("BRIGHTNESS_PATH=C:\\\\data\\\\bright.bin\n");
  struct Case {
    std::string bytes;
    int32_t level;  // what the setting holds afterwards
  };
  const Case cases[] = {{std::string("\x07\x00\x00\x00", 4), 7},
                        {std::string("\xff\xff\xff\xff", 4), 0},  // none saved
                        {std::string("\x09\x00", 2), 0}};         // short file
  for (const Case& c : cases) {
    GetBrightnessSetting().SetLevel(0);
    root.WriteFile("C:\\data\\bright.bin", c.bytes);
    MailLog panel(10);
    HObject machine;
    HZivudidPeripheral peripheral(&machine);
    peripheral.Start();
    EXPECT_EQ(GetBrightnessSetting().GetLevel(), c.level);
    ASSERT_FALSE(panel.mails.empty());
    EXPECT_EQ(panel.mails.back(), 517);
    EXPECT_EQ(panel.mails.size(), c.level ? 2u : 1u);  // the level goes to the panel first
  }
}

// The board's side of the display update: what register 61 answers and
// whether it lets the host claim its flash (66).
struct DisplayBoard : HBrightnessDriver {
  bool SetDisplayBrightness(int32_t) override { return true; }
  bool ReadDisplayUpdatePending(uint8_t* value) override {
    *value = pending;
    return readable;
  }
  bool SetDisplayUpdating(bool on) override {
    claims.push_back(on);
    return !on || claimable;
  }
  bool ReadDisplayMode(uint8_t* value) override {
    *value = mode;
    return true;
  }
  bool WriteDisplayMode(uint8_t value) override {
    modes.push_back(value);
    mode = value;
    return true;
  }
  uint8_t pending = 0;
  bool readable = true, claimable = true;
  std::vector<bool> claims;
  uint8_t mode = 0;
  std::vector<uint8_t> modes;  // written
};

struct FirmwareUpdate {
  static inline int runs = 0;
  static inline bool succeeds = true;
  static inline std::vector<std::pair<bool, bool>> told;
  static bool Run() { return ++runs, succeeds; }
  static void Tell(bool succeeded, bool later) { told.emplace_back(succeeded, later); }
};

TEST_F(StartSteps, APendingDisplayUpdateRunsAtTheStartAndItsResultIsToldAfterIt) {
  struct Case {
    const char* what;
    uint8_t pending;
    bool readable, claimable, succeeds;
    std::vector<bool> claims;  // the host's claims on the board's flash
    int runs;
  };
  const Case cases[] = {{"none pending", 0, true, true, true, {}, 0},
                        {"another value", 2, true, true, true, {}, 0},
                        {"the register unreadable", 1, false, true, true, {}, 0},
                        {"the claim refused", 1, true, false, true, {true}, 0},
                        {"updated", 1, true, true, true, {true, false}, 1},
                        {"the update failed", 1, true, true, false, {true, false}, 1}};
  HBrightnessSetting& setting = GetBrightnessSetting();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayBoard board;
    board.pending = c.pending;
    board.readable = c.readable;
    board.claimable = c.claimable;
    setting.SetDriver(&board);
    HLcdFirmwareService service;
    service.update = &FirmwareUpdate::Run;
    service.tell = &FirmwareUpdate::Tell;
    setting.SetLcdFirmwareService(service);
    FirmwareUpdate::runs = 0;
    FirmwareUpdate::succeeds = c.succeeds;
    FirmwareUpdate::told.clear();
    HObject machine;
    HZivudidPeripheral peripheral(&machine);
    peripheral.Start();
    EXPECT_EQ(board.claims, c.claims);
    EXPECT_EQ(FirmwareUpdate::runs, c.runs);
    // An update that ran is told, and told for later: the start goes on.
    const std::vector<std::pair<bool, bool>> told =
        c.runs ? std::vector<std::pair<bool, bool>>{{c.succeeds, true}} : std::vector<std::pair<bool, bool>>{};
    EXPECT_EQ(FirmwareUpdate::told, told);
    // The user's own update is told at once, and the claim refused stops it.
    FirmwareUpdate::told.clear();
    board.claims.clear();
    EXPECT_EQ(setting.UpdateLcdFirmware(), c.claimable && c.succeeds);
    const std::vector<bool> claimed = c.claimable ? std::vector<bool>{true, false} : std::vector<bool>{true};
    EXPECT_EQ(board.claims, claimed);
    EXPECT_EQ(FirmwareUpdate::told.size(), c.claimable ? 1u : 0u);
    if (!FirmwareUpdate::told.empty()) {
      EXPECT_FALSE(FirmwareUpdate::told[0].second);
    }
    setting.SetDriver(nullptr);
    setting.SetLcdFirmwareService({});
  }
}

// The display's monitor shows the result of the start's update when the
// loop hands it the posted mail.
TEST_F(StartSteps, TheStartsDisplayUpdateIsShownFromTheMailQueue) {
  ResetInputQueues();
  MailLog boxes(COMMON_DLG_MANAGER_ID);
  HObject machine;
  HLCDMonitor monitor(&machine);
  for (const bool succeeded : {true, false}) {
    HObject sender;
    sender.PostMail(HLCDMonitor::kId, HLCDMonitor::kUpdateResultMail, succeeded, 0);
    HMessage record;
    ASSERT_TRUE(PopMail(record));
    sender.SendMail(static_cast<int32_t>(record.receiver), record.mailId, record.param, record.data);
  }
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Updating LCD succeeded. Please restart to work well.",
                                                   "Updating LCD failed. May affect display."}));
}

int32_t g_presetMode = 0;

// The display's mode comes from the peripheral presets at start when they
// hold 0 or 1; a mode record is taken only with its marker, level first.
TEST_F(StartSteps, TheDisplaysModeFollowsThePresetsAndTheMarkedRecord) {
  Configure("BRIGHTNESS_PATH=C:\\data\\bright.bin\n");
  HBrightnessSetting& setting = GetBrightnessSetting();
  DisplayBoard board;
  setting.SetDriver(&board);
  setting.SetPresetLcdModeSource([] { return g_presetMode; });
  const struct {
    int32_t preset;
    std::vector<uint8_t> written;
  } presets[] = {{0, {0}}, {1, {1}}, {2, {}}, {-1, {}}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.preset);
    g_presetMode = p.preset;
    board.modes.clear();
    MailLog panel(10);
    HObject machine;
    HZivudidPeripheral peripheral(&machine);
    peripheral.Start();
    EXPECT_EQ(board.modes, p.written);
  }
  const struct {
    uint16_t code;
    uint8_t mode;
    bool taken;
    int32_t level;  // the setting's afterwards
  } records[] = {{0xAA07, 1, true, 7}, {0xAB09, 0, false, 7}, {0xAA15, 0, false, 7}, {0xAA03, 0, true, 3}};
  for (const auto& r : records) {
    SCOPED_TRACE(r.code);
    board.modes.clear();
    HLcdModeRecord record;
    record.code = r.code;
    record.mode = r.mode;
    EXPECT_EQ(setting.ApplyLcdMode(record), r.taken);
    EXPECT_EQ(board.modes, r.taken ? std::vector<uint8_t>{r.mode} : std::vector<uint8_t>{});
    EXPECT_EQ(setting.GetLevel(), r.level);
    HLcdModeRecord back;
    ASSERT_TRUE(setting.QueryLcdMode(back));
    EXPECT_EQ(back.code, 0xAA00 + (r.level & 0xFF));
    EXPECT_EQ(back.mode, board.mode);
  }
  setting.SetPresetLcdModeSource(nullptr);
  setting.SetDriver(nullptr);
  setting.SetLevel(0);
}

TEST_F(StartSteps, OnlyAnUnfinishedUpdateIsPointedOut) {
  Configure("UpdateStrategyFile=C:\\\\update\\\\strategy.ini\n");
  for (const char* status : {"NO_COMPLETE", "UPDATE_COMPLETE", "UPDATE_ERRO", ""}) {
    root.WriteFile("C:\\update\\strategy.ini",
                   std::string("[UpdateStrategy]\nStrategyStatus=") + status + "\nAttribute=Local\n");
    MailLog boxes(COMMON_DLG_MANAGER_ID);
    HObject machine;
    HZivudidPlatform platform(&machine);
    platform.Start();
    EXPECT_EQ(boxes.texts.size(), std::string(status) == "NO_COMPLETE" ? 1u : 0u) << status;
  }
}

}  // namespace
