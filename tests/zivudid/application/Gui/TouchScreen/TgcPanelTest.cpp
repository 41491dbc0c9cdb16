// The TGC panel: its values in the settings file and the TGC array, what a
// slider, the reset and the imaging parameters' values do, who is told for
// which probe link, and when the panel shows and hides.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TouchFixture.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/TouchScreen/HTGCDialog.h"
#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
class TgcPanelTest : public TouchTest {
 protected:
  HTGCDialog* Panel() const { return manager->GetTgcPanel(); }
  std::vector<int32_t> Sliders() const {
    std::vector<int32_t> v;
    for (int32_t k = 0; k < TGC_ZONES; ++k) v.push_back(Panel()->GetSlider(k)->GetPosition());
    return v;
  }
  std::string TgcArray() const {
    const auto& a = GetTgcArray();
    return std::string(a.begin(), a.end());
  }
  // A slider moved by the user: what it tells its panel.
  void MoveSlider(int32_t zone, int32_t value) {
    HHSliderBar* slider = Panel()->GetSlider(zone);
    slider->SetPosition(value);
    slider->UpdateThumb();
    slider->NotifyParentAsync(WN_SLIDER_END, 0, value);
    Settle();
  }
  int32_t AdjustEvents() {
    int32_t n = 0;
    HInputEvent e;
    while (PopInputEventIfType(e, INPUT_ADJUST)) ++n;
    return n;
  }
  void ShowMail(uint16_t param, intptr_t data = 0) {
    Mail(HGainTableParameter::kTouchMail, param, data);
    Settle();
  }
};

const std::string kFifties(TGC_ZONES, static_cast<char>(TGC_DEFAULT_VALUE));
}  // namespace

TEST_F(TgcPanelTest, TheSettingsFileGivesTheStartValuesAndAMissingOrShortOneIsWrittenWhole) {
  const std::string stored("\x00\x0a\x14\x1e\x28\x32\x3c\x64", 8);
  const struct {
    bool present;
    std::string file, values, after;
  } cases[] = {
      {false, "", kFifties, kFifties},
      // Stray bytes of a short file would shift the values read at the next
      // start: the file is written again from its start.
      {true, "\x0a\x14", kFifties, kFifties},
      {true, stored, stored, stored},
      // Longer files are read from their first eight bytes; stored values
      // beyond the range are clamped when taken.
      {true, "\x01\x02\x03\x04\x05\x06\x07\xC8\x09", "\x01\x02\x03\x04\x05\x06\x07\x64",
       "\x01\x02\x03\x04\x05\x06\x07\xC8\x09"},
  };
  for (const auto& c : cases) {
    if (c.present) root.WriteFile(kTgcFile, c.file);
    GetTgcArray().fill(TGC_DEFAULT_VALUE);
    MakeManager();
    EXPECT_EQ(TgcArray(), c.values);
    std::vector<int32_t> expected;
    for (char v : c.values) expected.push_back(static_cast<uint8_t>(v));
    EXPECT_EQ(Sliders(), expected);
    EXPECT_EQ(FileBytes(kTgcFile), c.after);
    EXPECT_FALSE(Panel()->IsShown());
    DropManager();
  }
}

TEST_F(TgcPanelTest, ASliderStoresItsZoneAndTellsTheInputPathOrTheWirelessProbeByLinkKind) {
  const struct {
    int32_t link;
    int32_t events;
    bool probeTold;
  } cases[] = {{0, 0, false}, {4, 1, false}, {5, 1, false}, {2, 0, true}, {3, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // From no link: a USB link would not give way to a wireless one.
    HProbeLink::GetInstance().SetLinkType(0);
    HProbeLink::GetInstance().SetLinkType(c.link);
    MailRecorder probe(App(), 930);
    MakeManager();
    AdjustEvents();
    MoveSlider(3, 72);
    EXPECT_EQ(GetTgcArray()[3], 72);
    EXPECT_EQ(FileBytes(kTgcFile), std::string("\x32\x32\x32\x48\x32\x32\x32\x32"));
    EXPECT_EQ(AdjustEvents(), c.events);
    EXPECT_EQ(probe.mails, c.probeTold ? std::vector<std::string>{"660/5"} : std::vector<std::string>{});
    MoveSlider(3, TGC_DEFAULT_VALUE);
    DropManager();
  }
}

TEST_F(TgcPanelTest, ResetPutsEveryZoneBackToFifty) {
  HProbeLink::GetInstance().SetLinkType(4);
  MakeManager();
  MoveSlider(0, 10);
  MoveSlider(7, 90);
  AdjustEvents();
  Panel()->GetResetButton()->NotifyParentAsync(WN_CLICK, 0, 0);
  Settle();
  EXPECT_EQ(TgcArray(), kFifties);
  EXPECT_EQ(Sliders(), std::vector<int32_t>(TGC_ZONES, TGC_DEFAULT_VALUE));
  EXPECT_EQ(FileBytes(kTgcFile), kFifties);
  EXPECT_EQ(AdjustEvents(), 1);
}

TEST_F(TgcPanelTest, ValuesFromTheImagingParametersAreClampedToTheSliderRange) {
  MakeManager();
  const int32_t values[TGC_ZONES] = {-5, 0, 50, 100, 101, 300, 72, 1000};
  const std::vector<int32_t> clamped = {0, 0, 50, 100, 100, 100, 72, 100};
  App()->SendMail(TOUCH_TGC_PANEL_ID, TGC_MAIL_EXTERNAL_VALUES, 0, reinterpret_cast<intptr_t>(values));
  EXPECT_EQ(Sliders(), clamped);
  std::vector<int32_t> stored;
  for (uint8_t v : GetTgcArray()) stored.push_back(v);
  EXPECT_EQ(stored, clamped);
  std::vector<int32_t> file;
  for (char v : FileBytes(kTgcFile)) file.push_back(static_cast<uint8_t>(v));
  EXPECT_EQ(file, clamped);
  EXPECT_EQ(AdjustEvents(), 0);
  // The same values again (as every start applies them) leave the file as
  // it is: it is not replaced by the same bytes.
  std::string host;
  ASSERT_TRUE(HHostPath::ToHost(kTgcFile, host));
  auto inode = [&] {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
  };
  const ino_t written = inode();
  App()->SendMail(TOUCH_TGC_PANEL_ID, TGC_MAIL_EXTERNAL_VALUES, 0, reinterpret_cast<intptr_t>(values));
  EXPECT_EQ(inode(), written);
  // Over a wireless link the file is left as it was.
  HProbeLink::GetInstance().SetLinkType(2);
  const int32_t again[TGC_ZONES] = {1, 2, 3, 4, 5, 6, 7, 8};
  App()->SendMail(TOUCH_TGC_PANEL_ID, TGC_MAIL_EXTERNAL_VALUES, 0, reinterpret_cast<intptr_t>(again));
  EXPECT_EQ(Sliders(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  file.clear();
  for (char v : FileBytes(kTgcFile)) file.push_back(static_cast<uint8_t>(v));
  EXPECT_EQ(file, clamped);
}

TEST_F(TgcPanelTest, ShowAndHideRequestsTheCloseKeyAndTheIdleTicks) {
  MakeManager();
  ShowMail(1);
  EXPECT_TRUE(Panel()->IsShown());
  ShowMail(0, 1);  // a hide that also swallows the next show
  EXPECT_FALSE(Panel()->IsShown());
  ShowMail(1);
  EXPECT_FALSE(Panel()->IsShown());
  ShowMail(1);
  EXPECT_TRUE(Panel()->IsShown());
  ShowMail(0);
  ShowMail(1);
  EXPECT_TRUE(Panel()->IsShown());
  // The 402nd idle tick after the last slider movement hides it.
  MoveSlider(1, 60);
  Idle(1, 401);
  EXPECT_TRUE(Panel()->IsShown());
  Idle(1);
  EXPECT_FALSE(Panel()->IsShown());
  ShowMail(1);
  App()->PublishMail(INPUT_MAIL_CLOSE2, 0, 0);
  EXPECT_FALSE(Panel()->IsShown());
  ShowMail(1);
  Panel()->GetCloseButton()->NotifyParentAsync(WN_CLICK, 0, 0);
  Settle();
  EXPECT_FALSE(Panel()->IsShown());
}

TEST_F(TgcPanelTest, GoldenFrameOfTheShownPanel) {
  MakeManager();
  MoveSlider(2, 20);
  MoveSlider(5, 85);
  ShowMail(1);
  const HRect rect(kTgcX, kTgcY, kTgcX + Panel()->GetWidth(), kTgcY + Panel()->GetHeight());
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/Gui/golden/touch_tgc_panel.png",
                    Capture(rect), rect.Width(), rect.Height());
}
