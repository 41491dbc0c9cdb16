// The video printer over the peripheral preset store and the print service
// manager: the video output mode programs the board (or, on old boards, the
// television standard only), an analog print pulses the trigger line, and a
// digital print puts the mode's part of the screen on the service's page,
// scaled and centred, or tells why the printer would not start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/application/PrintServices.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"
#include "zivudid/application/periapp/driver/HVideoPrintApp.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Writes = std::vector<std::pair<uint32_t, uint8_t>>;

constexpr uint32_t kGrey = 0x404040, kRed = 0xFF0000, kBlue = 0x0000FF;

// A screen of grey with the 640 x 480 output region red, its top-left
// 16 x 16 corner blue; the error boxes are kept instead of shown.
class TestVideoPrinter : public HVideoPrintApp {
 public:
  using HVideoPrintApp::HVideoPrintApp;
  std::vector<std::string> errors;

 protected:
  void ReadScreen(std::vector<uint32_t>& pixels) override {
    for (int32_t y = 0; y < 768; ++y)
      for (int32_t x = 0; x < 1368; ++x) {
        const bool region = x >= 161 && x < 161 + 640 && y >= 61 && y < 61 + 480;
        const bool corner = region && x < 161 + 16 && y < 61 + 16;
        pixels[size_t(y) * 1368 + size_t(x)] = corner ? kBlue : region ? kRed : kGrey;
      }
  }
  void ShowError(const char* text) override { errors.emplace_back(text); }
};

class Spooler : public HPrintSpooler {
 public:
  int32_t CheckPrinter(const std::string& name) override {
    return name == "Stopped" ? PRINT_ERR_OFFLINE : name == "Office" ? PRINT_ERR_NONE : PRINT_ERR_FAILED;
  }
  bool Submit(const std::string& name, const std::string&, const std::string&) override {
    submitted.push_back(name);
    return true;
  }
  bool ListPrinters(std::vector<std::string>&) override { return true; }
  std::vector<std::string> submitted;
};

class VideoPrintApp : public PresetFixture {
 protected:
  VideoPrintApp() {
    Start();
    GetPageDeviceSettings().spooler = &spooler;
    GetPageDeviceSettings().resolution = 100;
    manager = std::make_unique<HPrintServiceMng>(nullptr);
  }
  ~VideoPrintApp() override {
    printer.reset();
    manager.reset();
    GetPageDeviceSettings() = HPageDeviceSettings();
    board.SetRegister(2, 0);
    board.SetRegister(3, 0);
  }
  void StoreMode(int32_t mode) {
    std::vector<uint8_t> record(kPeriPresetSize);
    Mail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, record.data());
    PutLE32(record.data() + PERI_VIDEO_OUTPUT, static_cast<uint32_t>(mode));
    Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 15, record.data());
  }
  // A digital service at entry index, A4 landscape, on the given printer.
  void AddService(int32_t index, const char* name, const char* printerName) {
    StorePrintService(index, PRINT_SERVICE_DIGITAL, name, printerName,
                      {{PRINT_ENTRY_ORIENTATION, 2}, {PRINT_ENTRY_PAPER_CODE, 9}});
  }
  void Print(const char* name) { Mail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT, VIDEO_PRINT_BY_NAME, name); }
  Writes WritesSince(size_t from) {
    const Writes all = board.RegisterWrites();
    return Writes(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }

  Spooler spooler;
  HSimMultiFunBoard& board = HMultiFunDev::Instance().SimulatedBoard();
  std::unique_ptr<HPrintServiceMng> manager;
  std::unique_ptr<TestVideoPrinter> printer;
};

TEST_F(VideoPrintApp, TheModeProgramsTheBoardAndAnAnalogPrintPulsesItsTriggerLine) {
  board.SetRegister(2, 48);
  const struct {
    int32_t mode;
    uint8_t x, y, size, standard;  // x and y below 256
  } cases[] = {{0, 161, 61, 2, 1}, {3, 161, 61, 2, 0}, {1, 0, 0, 1, 1}, {2, 0, 0, 0, 1},
               {4, 0, 0, 1, 0},    {5, 0, 0, 0, 0},    {7, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    StoreMode(c.mode);
    const size_t before = board.RegisterWrites().size();
    printer = std::make_unique<TestVideoPrinter>(nullptr);
    EXPECT_EQ(WritesSince(before), (Writes{{84, 0}, {85, c.x}, {86, 0}, {87, c.y}, {88, c.size}, {90, c.standard}}));
    printer.reset();
  }
  // A power notice reads the stored mode again; another screen's mode is
  // applied but not stored.
  StoreMode(0);
  printer = std::make_unique<TestVideoPrinter>(nullptr);
  StoreMode(2);
  size_t before = board.RegisterWrites().size();
  Mail(VIDEO_PRINT_SERVICE_ID, POWER_MAIL_SAVE_STATE, 0, intptr_t{0});
  EXPECT_EQ(WritesSince(before).at(4), (std::pair<uint32_t, uint8_t>{88, 0}));
  before = board.RegisterWrites().size();
  Mail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT_MODE, 0, intptr_t{4});
  EXPECT_EQ(WritesSince(before).at(4), (std::pair<uint32_t, uint8_t>{88, 1}));
  EXPECT_EQ(AskPeriPresetWord(&sender, PERI_VIDEO_OUTPUT), 2);

  // Either printer type, any port: bit 0 of register 3 up and down, the
  // other bits as they were.
  board.SetRegister(3, 0x80);
  for (uint16_t type : {0, 1}) {
    before = board.RegisterWrites().size();
    Mail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT, type, intptr_t{type * 3});
    EXPECT_EQ(WritesSince(before), (Writes{{3, 0x81}, {3, 0x80}})) << type;
  }

  // Boards before revision 48 take the standard only.
  board.SetRegister(2, 47);
  for (const auto& [mode, standard] : {std::pair{0, 1}, std::pair{5, 4}, std::pair{9, 4}}) {
    before = board.RegisterWrites().size();
    Mail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT_MODE, 0, intptr_t{mode});
    EXPECT_TRUE(WritesSince(before).empty());
    EXPECT_EQ(printer->GetTvStandard(), standard) << mode;
  }
}

TEST_F(VideoPrintApp, ADigitalPrintPutsTheOutputRegionOnThePageScaledAndCentred) {
  StoreMode(3);  // PAL 640 x 480 at (161, 61)
  AddService(2, "Screen", "");
  printer = std::make_unique<TestVideoPrinter>(nullptr);
  Print("Screen");
  ASSERT_TRUE(printer->errors.empty());
  const HPrintJobFiles& job = GetLastPrintJob();
  EXPECT_EQ(job.printer, kFilePrinterName);
  ASSERT_EQ(job.pages.size(), 1u);
  std::vector<uint32_t> page;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(root.Host(job.pages[0]), page, w, h));
  // A4 landscape at 100 dpi; the scale is the height's (1169 / 640 is more than 826 / 480).
  ASSERT_EQ(w, 1169);
  ASSERT_EQ(h, 826);
  const double s = 826.0 / 480;
  const int32_t dw = static_cast<int32_t>(640 * s), left = w / 2 - dw / 2;
  auto at = [&](int32_t x, int32_t y) { return page[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
  EXPECT_EQ(at(left - 2, h / 2), 0xFFFFFFu) << "blank beside the picture";
  EXPECT_EQ(at(left + 2, h / 2), kRed);
  EXPECT_EQ(at(left + dw - 2, h / 2), kRed);
  EXPECT_EQ(at(left + dw + 2, h / 2), 0xFFFFFFu);
  EXPECT_EQ(at(left + 2, 2), kBlue) << "the region's corner at the picture's";
  EXPECT_EQ(at(left + int32_t(17 * s), int32_t(17 * s)), kRed);
  for (uint32_t p : page) ASSERT_NE(p & 0xFFFFFF, kGrey) << "nothing outside the region is printed";
}

TEST_F(VideoPrintApp, APrinterThatWillNotStartSaysWhyAndAnUnknownServiceNothing) {
  AddService(1, "Stopped", "Stopped");
  AddService(2, "Gone", "Gone");
  AddService(3, "Office", "Office");
  printer = std::make_unique<TestVideoPrinter>(nullptr);
  const struct {
    const char* service;
    const char* error;  // null: printed
  } cases[] = {
      {"Stopped", "Printer is offline! Please check and try again."},
      {"Gone", "Print Error! Please check and try again."},
      {"Office", nullptr},
      {"Nobody", ""},  // no such service: silent, nothing printed
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service);
    printer->errors.clear();
    spooler.submitted.clear();
    Print(c.service);
    if (c.error && *c.error) {
      EXPECT_EQ(printer->errors, std::vector<std::string>{c.error});
    } else {
      EXPECT_TRUE(printer->errors.empty());
    }
    EXPECT_EQ(spooler.submitted, c.error ? std::vector<std::string>{} : std::vector<std::string>{"Office"});
  }
  EXPECT_STREQ(PrintErrorMessage(7), "No printer found! Please make sure the printer is connected to our machine, "
                                       "and the power is on.");
  EXPECT_STREQ(PrintErrorMessage(15), "Print Error! Please check and try again.");
}

}  // namespace
