// The main view's trackball curve, step by step with its carried fractions,
// and the system information dialog's contents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/application/Gui/HCheckInfoDlg.h"
#include "zivudid/application/Gui/HDiffConicAcceleratorStrategy.h"
#include "zivudid/application/shellbase/HOsVersion.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

struct Move {
  int16_t dx, dy;
  int16_t outX, outY;  // 99: the axis stays unwritten
};

// Runs the moves one after another from cleared fractions.
void ExpectMoves(int32_t level, const std::vector<Move>& moves) {
  HDiffConicAcceleratorStrategy::ResetRemainders();
  HDiffConicAcceleratorStrategy s;
  s.SetLevel(level);
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    int16_t x = 99, y = 99;
    s.Accelerate(m.dx, m.dy, x, y);
    EXPECT_EQ(x, m.outX) << "level " << level << " move " << i;
    EXPECT_EQ(y, m.outY) << "level " << level << " move " << i;
  }
}

TEST(DiffConicCurve, SingleAxisMovesFollowTheQuadraticAndCarryTheirFractions) {
  // Level 0: s = 0.005 m^2 + 0.5 m + 0.495; one count is one step.
  ExpectMoves(0, {{1, 0, 1, 99}, {0, -1, 99, -1}, {2, 0, 1, 99}, {2, 0, 2, 99}, {10, 0, 6, 99}});
  // Level 2: s = 0.02 m^2 + 0.88 m + 0.1; 10 counts give 10.9, the 0.9 waits.
  ExpectMoves(2, {{1, 0, 1, 99}, {10, 0, 10, 99}, {10, 0, 11, 99}, {0, 3, 99, 2}, {0, 3, 99, 3}});
}

TEST(DiffConicCurve, ATurnDropsThatAxisFractionOnly) {
  // 3 counts at level 0 are 2.04 steps; the 0.04 is dropped by the turn
  // left, whose 1.0 step then leaves nothing to carry.
  ExpectMoves(0, {{3, 0, 2, 99}, {-1, 0, -1, 99}, {-3, 0, -2, 99}, {-3, 0, -2, 99}});
  // Level 2, x carries 0.9 from 10 counts; a move down keeps it, the turn on x clears it.
  ExpectMoves(2, {{10, 0, 10, 99}, {0, -1, 99, -1}, {-1, 0, -1, 99}});
}

TEST(DiffConicCurve, DiagonalMovesScaleBothAxesByTheLengthsGain) {
  // r = 5, k = 0.02 * 5 + 0.88 + 0.1 / 5 = 1.0: counts pass through.
  ExpectMoves(2, {{3, 4, 3, 4}, {-3, -4, -3, -4}});
  // r = 50, k = 1 + 0.88 + 0.002 = 1.882: 30 -> 56.46, 40 -> 75.28; then the fractions carry.
  ExpectMoves(2, {{30, 40, 56, 75}, {30, 40, 56, 75}, {30, 40, 57, 75}});
  // Nothing moves: nothing is written.
  ExpectMoves(0, {{0, 0, 99, 99}});
}

TEST(DiffConicCurve, LevelOnePassesEveryCountAndLevelsAreClamped) {
  HDiffConicAcceleratorStrategy::ResetRemainders();
  HDiffConicAcceleratorStrategy fast;
  fast.SetLevel(2);
  int16_t x = 0, y = 0;
  fast.Accelerate(10, 0, x, y);  // leaves a fraction on x
  ExpectMoves(1, {{7, -3, 7, -3}, {0, 0, 0, 0}, {32767, -32768, 32767, -32768}});
  const struct {
    int32_t asked, level;
    float a, b, c;
  } levels[] = {{-3, 0, 0.005f, 0.5f, 0.495f}, {1, 1, 0.0f, 1.0f, 0.0f}, {7, 2, 0.02f, 0.88f, 0.1f}};
  for (const auto& l : levels) {
    HDiffConicAcceleratorStrategy s;
    s.SetLevel(l.asked);
    std::unique_ptr<HMouseAcceleratorStrategy> copy(s.Clone());
    auto* c = dynamic_cast<HDiffConicAcceleratorStrategy*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetLevel(), l.level) << l.asked;
    EXPECT_EQ(c->GetA(), l.a);
    EXPECT_EQ(c->GetB(), l.b);
    EXPECT_EQ(c->GetC(), l.c);
  }
  // Coefficients of one's own keep the level; a huge report saturates.
  HDiffConicAcceleratorStrategy custom;
  custom.SetLevel(0);
  custom.SetCoefficients(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(custom.GetLevel(), 0);
  HDiffConicAcceleratorStrategy::ResetRemainders();
  custom.Accelerate(30000, 0, x, y);
  EXPECT_EQ(x, INT16_MAX);
}

class CheckInfoTest : public WidgetHarness {};

TEST(DeviceSerialNumber, IsTheFirstRealAdaptersAddressInCapitals) {
  namespace fs = std::filesystem;
  const fs::path net = fs::temp_directory_path() / ("net_" + std::to_string(getpid()));
  const auto adapter = [&](const char* name, const char* address) {
    fs::create_directories(net / name);
    std::ofstream(net / name / "address") << address << "\n";
  };
  EXPECT_EQ(GetDeviceSerialNumber(net.string()), "") << "no adapter list";
  adapter("lo", "00:00:00:00:00:00");
  EXPECT_EQ(GetDeviceSerialNumber(net.string()), "");
  adapter("wlan0", "3c:a9:f4:00:be:ef");
  adapter("eth0", "52:54:00:12:34:5a");
  adapter("dummy", "garbage");
  EXPECT_EQ(GetDeviceSerialNumber(net.string()), "52540012345A");
  fs::remove_all(net);
}

TEST_F(CheckInfoTest, TheDialogListsVersionResolutionAndSystemAndNotesASmallDisplay) {
  const struct {
    int32_t w, h;
    const char* resolution;
    bool note;
  } displays[] = {{1366, 768, "1366x768", false}, {1280, 1024, "1280x1024", true}, {1920, 720, "1920x720", true}};
  for (const auto& d : displays) {
    HCheckInfoDlg dialog(d.w, d.h);
    EXPECT_EQ(dialog.GetWidth(), HCheckInfoDlg::kWidth);
    EXPECT_EQ(dialog.GetHeight(), HCheckInfoDlg::kHeight);
    const struct {
      int32_t id;
      std::string text;
    } labels[] = {{CHECKINFO_VERSION_CAPTION, "App Ver:"}, {CHECKINFO_VERSION, "V2.3.17"},
                  {CHECKINFO_RESOLUTION, d.resolution},     {CHECKINFO_OS, GetOsVersionText()},
                  {CHECKINFO_PRODUCT_CAPTION, "Product No.:"}, {CHECKINFO_PRODUCT, GetDeviceSerialNumber()}};
    for (const auto& l : labels) {
      ASSERT_NE(dialog.GetLabel(l.id), nullptr) << l.id;
      EXPECT_EQ(std::string(dialog.GetLabel(l.id)->GetText()), l.text) << l.id;
    }
    EXPECT_EQ(dialog.GetLabel(CHECKINFO_RESOLUTION_NOTE) != nullptr, d.note) << d.resolution;
  }
  EXPECT_NE(GetOsVersionText().find(' '), std::string::npos);
}

TEST_F(CheckInfoTest, OkClosesTheDialogWithOk) {
  HCheckInfoDlg dialog;
  EXPECT_EQ(std::string(dialog.GetLabel(CHECKINFO_RESOLUTION)->GetText()),
            std::to_string(Screen()->GetWidth()) + "x" + std::to_string(Screen()->GetHeight()));
  Script({[&] {
    HButton* ok = dialog.GetOkButton();
    Click(ok->GetX() + ok->GetWidth() / 2, ok->GetY() + ok->GetHeight() / 2);
  }});
  EXPECT_EQ(dialog.DoModal(), DIALOG_OK);
  EXPECT_TRUE(ScriptDone());
}

}  // namespace
