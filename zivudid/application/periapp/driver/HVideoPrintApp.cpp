/*
 * Turns incoming mail into a board update, a trigger pulse or a printed page. VideoOutputModeOf is
 * the table both halves share: ApplyMode programs the output from it and RenderScreen cuts its
 * rectangle out of the screen, so a change there moves both. The stored mode is fetched by mail at
 * each use and not cached. A page print goes from the service lookup through the device context
 * and document start to the drawn page, with m_printer owning the context meanwhile.
 */
#include "zivudid/application/periapp/driver/HVideoPrintApp.h"

#include <algorithm>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/peripheral/Print/localprint/HPrintDC.h"

namespace {

constexpr int32_t kScreenWidth = 1368, kScreenHeight = 768;
// Board registers: revision, trigger line, output origin, size, standard.
constexpr uint32_t kRevisionReg = 2, kTriggerReg = 3, kOriginReg = 84, kSizeReg = 88, kStandardReg = 90;
constexpr uint8_t kFirstRegisterRevision = 48;

}  // namespace

// Modes 0 to 2 are NTSC and 3 to 5 PAL, and the remainder by 3 picks the size: mode 4 is PAL with
// 4 % 3 = 1, so 800 x 600 with size code 1. Each rectangle must stay inside the 1368 x 768 screen,
// because RenderScreen indexes the screen by it without a check.
HVideoOutputMode VideoOutputModeOf(int32_t mode) {
  HVideoOutputMode m;
  if (mode < 0 || mode > 5) return m;  // 800 x 600 of PAL with size code 0
  m.ntsc = mode < 3;
  switch (mode % 3) {
    case 0: m = {161, 61, 640, 480, 2, m.ntsc}; break;
    case 1: m = {0, 0, 800, 600, 1, m.ntsc}; break;
    default: m = {0, 0, 1024, 768, 0, m.ntsc}; break;
  }
  return m;
}

HVideoPrintApp::HVideoPrintApp(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(MAIL_VIDEO_PRINT, ANY_SENDER);
  SubscribeMail(POWER_MAIL_SAVE_STATE, ANY_SENDER);
  ApplyMode(StoredMode());
}

HVideoPrintApp::~HVideoPrintApp() {
  UnsubscribeMail(POWER_MAIL_SAVE_STATE, ANY_SENDER);
  UnsubscribeMail(MAIL_VIDEO_PRINT, ANY_SENDER);
}

int32_t HVideoPrintApp::StoredMode() {
  // The store's factory mode when no store answers.
  int32_t mode = 5;
  // The mail carries the address of a local variable, so a receiver has to write the mode before
  // SendMail returns and must not keep the pointer.
  SendMail(PRINTER_STORE_ID, MAIL_PERI_VIDEO_OUTPUT, 0, reinterpret_cast<intptr_t>(&mode));
  return mode;
}

void HVideoPrintApp::ApplyMode(int32_t mode) {
  const HVideoOutputMode m = VideoOutputModeOf(mode);
  HMultiFunDev& board = HMultiFunDev::Instance();
  // Starting at 0 means a read that stores nothing leads to the path for older boards.
  uint8_t revision = 0;
  board.ReadReg(kRevisionReg, &revision);
  if (revision >= kFirstRegisterRevision) {
    // The origin goes out high byte first into registers 84 to 87: x = 161 and y = 61 become 0,
    // 161, 0, 61.
    const uint8_t origin[] = {uint8_t(m.x >> 8), uint8_t(m.x & 0xFF), uint8_t(m.y >> 8), uint8_t(m.y & 0xFF)};
    for (uint32_t i = 0; i < 4; ++i) board.WriteReg(kOriginReg + i, origin[i]);
    board.WriteReg(kSizeReg, m.sizeCode);
    board.WriteReg(kStandardReg, m.ntsc ? 1 : 0);
    return;
  }
  // Older boards take only the standard, through the graphics driver's
  // television output.
  m_tvStandard = m.ntsc ? 1 : 4;
}

// Raises bit 0 of the trigger register for 10 ms and lowers it again, writing the other bits back
// as read: 6 becomes 7, then 6. The caller is blocked for the length of the pulse.
void HVideoPrintApp::PulseTrigger() {
  HMultiFunDev& board = HMultiFunDev::Instance();
  uint8_t value = 0;
  board.ReadReg(kTriggerReg, &value);
  board.WriteReg(kTriggerReg, value | 1u);
  HOperationSystem::GetMonotonicClock().SleepMs(10);
  board.WriteReg(kTriggerReg, value & ~1u);
}

void HVideoPrintApp::ReadScreen(std::vector<uint32_t>& pixels) {
  // A buffer that is too small is left as it was, since the drawing call gets only a bare pointer
  // and the full screen size.
  if (pixels.size() < size_t(kScreenWidth) * kScreenHeight) return;
  DrawScreenOverImaging(*this, pixels.data(), kScreenWidth, kScreenHeight);
}

void HVideoPrintApp::ShowError(const char* text) { ShowErrorBoxUi(text); }

void HVideoPrintApp::PrintDigital(const char* serviceName) {
  if (!serviceName || !*serviceName) return;
  // Releases a context that a failed StartDoc left behind before a new one is created.
  m_printer.reset();
  PrintServiceInfo service;
  std::strncpy(service.name, serviceName, sizeof service.name - 1);
  if (SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_FIND, reinterpret_cast<intptr_t>(&service)) == 0)
    return;  // no user service of that name (any more)
  const HPaperSettings paper{service.paperCode, service.orientation};
  m_printer.reset(PrintDCCreatorTable::Instance().CreatePrintDC(service.printer, &paper));
  if (!m_printer) {
    ShowError(Translate(PrintErrorMessage(PRINT_ERR_FAILED)));
    return;
  }
  if (!m_printer->StartDoc()) {
    // Kept until the next request, as the failed print's record.
    ShowError(Translate(PrintErrorMessage(m_printer->GetLastError())));
    return;
  }
  m_printer->StartPage();
  RenderScreen(*m_printer);
  m_printer->EndPage();
  m_printer->EndDoc();
  m_printer.reset();
}

void HVideoPrintApp::RenderScreen(HPrintDC& dc) {
  std::vector<uint32_t> screen(size_t{kScreenWidth} * kScreenHeight, 0);
  ReadScreen(screen);
  const HVideoOutputMode m = VideoOutputModeOf(StoredMode());
  // Blue, green, red per pixel, rows top first.
  std::vector<uint8_t> bits(size_t(m.width) * m.height * 3, 0);
  for (int32_t y = 0; y < m.height; ++y)
    for (int32_t x = 0; x < m.width; ++x) {
      // The capture's pixel (0, 0) is the screen's (m.x, m.y); in mode 0 that is index 61 * 1368 +
      // 161 = 83609.
      const uint32_t p = screen[size_t(m.y + y) * kScreenWidth + size_t(m.x + x)];
      uint8_t* d = bits.data() + (size_t(y) * m.width + x) * 3;
      d[0] = uint8_t(p), d[1] = uint8_t(p >> 8), d[2] = uint8_t(p >> 16);
    }
  // HDIB takes the height before the width. Rows are packed without padding, and each mode's row
  // length (1920, 2400 or 3072 bytes) is a multiple of four.
  const HDIB dib(m.height, m.width, 24, bits.data());
  std::unique_ptr<HPrintContext> context(PrintDCCreatorTable::Instance().CreatePrintContext());
  if (!context) return;
  // The usable width is the smaller of the printable width and the paper less its offset on both
  // sides, which keeps the centred image clear of the margins.
  const int32_t w = std::min(context->GetHorzRes(), context->GetPhysicalWidth() - 2 * context->GetPhysicalOffsetX());
  const int32_t h = std::min(context->GetVertRes(), context->GetPhysicalHeight() - 2 * context->GetPhysicalOffsetY());
  context.reset();
  if (w <= 0 || h <= 0) return;
  // The smaller ratio keeps the proportions and fits both ways: 800 x 600 on an area of 2000 x
  // 3000 gives s = 2.5, an image of 2000 x 1500 and the position (0, 750).
  const double s = std::min(double(w) / m.width, double(h) / m.height);
  const auto dw = static_cast<int32_t>(m.width * s), dh = static_cast<int32_t>(m.height * s);
  dc.DrawImage(w / 2 - dw / 2, h / 2 - dh / 2, dw, dh, 0, 0, &dib);
}

void HVideoPrintApp::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case MAIL_VIDEO_PRINT:
      // For the page print, params 2 to 4, data must point to the service name; a param above 4
      // does nothing.
      if (mail.param <= 1)
        PulseTrigger();
      else if (mail.param <= 4)
        PrintDigital(reinterpret_cast<const char*>(mail.data));
      return;
    // Reading the stored mode again also replaces a mode that MAIL_VIDEO_PRINT_MODE had set
    // without storing it.
    case POWER_MAIL_SAVE_STATE: ApplyMode(StoredMode()); return;
    case MAIL_VIDEO_PRINT_MODE: ApplyMode(static_cast<int32_t>(mail.data)); return;
    default: HObject::OnMail(mail); return;
  }
}
