// The print keys in the running program: the panel's second print key
// (Shift+Print Screen on the PC keyboard), given a digital print service in
// the key settings, prints the screen's video output on that service's CUPS
// queue (a private scheduler; poppler reads the page that reached it);
// given an analog service, it pulses the video printer's trigger line.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "KeyPresetSteps.h"
#include "PrintServices.h"
#include "support/PrivateCupsd.h"
#include "support/RunProgram.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"
#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

constexpr int32_t kSecondPrintKey = 22;
constexpr uint8_t kShift = 1;

class VideoPrintRoad : public AppFixture {
 protected:
  static void GiveSecondPrintKey(int32_t function) { GivePanelKey(kSecondPrintKey, function); }
};

TEST_F(VideoPrintRoad, ThePrintKeyPrintsTheScreenOnItsServicesQueueOrPulsesTheVideoPrinter) {
  for (const char* tool : {"pdfinfo", "pdftoppm"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  PrivateCupsd cupsd;
  if (!cupsd.Running()) GTEST_SKIP() << cupsd.Problem();
  GetPageDeviceSettings().printServer = cupsd.Server();
  AddDigitalPrintService(2, "Ward Laser", 1, 1, false, "Ready");
  StorePrintService(3, PRINT_SERVICE_ANALOG, "Video", "", {{PRINT_ENTRY_ANALOG_TYPE, 1}});
  ASSERT_TRUE(UntilLive());
  ASSERT_NO_FATAL_FAILURE(GiveSecondPrintKey(PRINT_KEY_FIRST_FUNC + 2));
  Key(SDLK_PRINTSCREEN, kShift);
  const std::string printed = cupsd.WaitForOutput("Ready");
  ASSERT_EQ(printed.rfind("%PDF", 0), 0u) << "the page reached the queue";
  const std::string pdf = root.Path() + "/printed.pdf";
  std::ofstream(pdf, std::ios::binary) << printed;
  const ProgramResult info = RunProgram({"pdfinfo", pdf});
  ASSERT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("(A4)"), std::string::npos) << info.out;
  int64_t total = 0;
  const int64_t dark = DarkPixelsOfPage(pdf, 1, root.Path() + "/printed", &total);
  EXPECT_GT(dark, total / 10) << "the ultrasound screen on the page: " << dark << " of " << total;
  // The screen's texts are light on its dark ground: the picture is the
  // drawn screen, not a black frame. A4 portrait at 30 dpi: the 4:3 picture
  // fills the width and stands in the page's middle rows.
  std::vector<uint32_t> page;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(root.Path() + "/printed.png", page, w, h));
  int64_t light = 0;
  for (int32_t y = h / 2 - w * 3 / 8 + 4; y < h / 2 + w * 3 / 8 - 4; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t p = page[size_t(y) * size_t(w) + size_t(x)];
      light += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 3 * 128;
    }
  EXPECT_GT(light, 20) << "texts of the screen inside the picture";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});

  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  ASSERT_NO_FATAL_FAILURE(GiveSecondPrintKey(PRINT_KEY_FIRST_FUNC + 3));
  const size_t before = board.RegisterWrites().size();
  // Register 3's writes only: the board serves others meanwhile.
  std::vector<std::pair<uint32_t, uint8_t>> trigger;
  const auto triggerWrites = [&] {
    const auto writes = board.RegisterWrites();
    trigger.clear();
    for (size_t i = before; i < writes.size(); ++i)
      if (writes[i].first == 3) trigger.push_back(writes[i]);
    return trigger.size() >= 2;
  };
  Key(SDLK_PRINTSCREEN, kShift);
  ASSERT_TRUE(Eventually(triggerWrites));
  EXPECT_EQ(trigger, (std::vector<std::pair<uint32_t, uint8_t>>{{3, 1}, {3, 0}}));
}

}  // namespace
