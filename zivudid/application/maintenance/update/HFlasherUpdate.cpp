/*
 * Writes FPGA images and the LCD parameter block into serial flashes over two routes: the
 * multi-function board's byte port, and SPI masters reached through the backbone board's
 * registers. The low-level helpers answer true or false and are chained with &&, so the first
 * failed register access ends a command. Either route erases a sector, programs it in pages and
 * compares it with the source before going on to the next. Backbone register failures are latched
 * in g_backboneFailed, which has to be cleared before an image and tested along the way. DoUpdate
 * picks the image for the board's version and flashes the four in turn.
 */
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pal/HLog.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/periapp/HLCDMonitor.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/application/sysutil/HSpiFlash.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr uint32_t kSector = 0x10000, kPage = 256;
// Six sectors of 0x10000. An image flashed from address 0 thus ends at 0x60000 at the latest and
// cannot reach the LCD parameter block at 0x70000.
constexpr uint32_t kMultiImageLimit = 0x60000;
constexpr uint32_t kDspCore = 0x040F0000, kBeamformerCore = 0x02400300, kTransmitCore = 0x00200100;
constexpr uint32_t kBoardVersionRegister = 2;

// ---------------------------------------------------- multi-function port

HMultiFunDev& Board() { return HMultiFunDev::Instance(); }

bool Put(uint32_t reg, uint32_t value) { return Board().WriteReg(reg, value); }

// Each poll reads the status twice and tests the second value.
bool WaitStatus(uint8_t bit) {
  // A failed register read ends the wait at once; only a bit that stays clear uses up the polls.
  for (int32_t polls = 0; polls <= HMultiBoardFlash::kMaxPolls; ++polls) {
    uint8_t status = 0;
    if (!Board().ReadReg(MFB_FLASH_STATUS, &status) || !Board().ReadReg(MFB_FLASH_STATUS, &status)) return false;
    if (status & bit) return true;
  }
  return false;
}
bool WaitToSend() { return WaitStatus(0x40); }
bool WaitToReceive() { return WaitStatus(0x80); }
// Waits until the byte is out before returning, so that calls can be chained without overrunning
// the port.
bool Send(uint8_t byte) { return Put(MFB_FLASH_SEND, byte) && WaitToSend(); }
bool Select() { return Put(MFB_FLASH_SELECT_A, 5) && Put(MFB_FLASH_SELECT_B, 0xF8); }
bool Deselect() { return Put(MFB_FLASH_SELECT_A, 1) && Put(MFB_FLASH_SELECT_B, 0xF8); }
// Three bytes, highest first: 0x070100 goes out as 07, 01, 00. Bits above the 24th are dropped.
bool SendAddress(uint32_t address) {
  return Send(static_cast<uint8_t>(address >> 16)) && Send(static_cast<uint8_t>(address >> 8)) &&
         Send(static_cast<uint8_t>(address));
}
// Reads the register twice and keeps the second value, as WaitStatus does with the status.
bool Received(uint8_t& byte) { return Board().ReadReg(MFB_FLASH_RECEIVE, &byte) && Board().ReadReg(MFB_FLASH_RECEIVE, &byte); }

// Read Status until the chip's busy bit is clear, at most 30000 rounds.
bool StatusPoll() {
  // The zero byte only clocks the answer in. The chip stays selected, so each further zero brings
  // a fresh status byte without the command being sent again; the callers deselect afterwards.
  if (!Select() || !Send(0x05) || !Put(MFB_FLASH_SEND, 0) || !WaitToReceive()) return false;
  for (int32_t round = 0; round <= HMultiBoardFlash::kMaxPolls; ++round) {
    uint8_t status = 0xFF;
    if (!Received(status)) return false;
    if (!(status & 1)) return true;
    if (!Put(MFB_FLASH_SEND, 0) || !WaitToReceive()) return false;
  }
  return false;
}

// Serial flashes drop their write enable after each erase or program, so this has to precede every
// single one of them. The command takes effect on the deselect.
bool WriteEnableCommand() { return Select() && Send(0x06) && Deselect(); }

// ------------------------------------------------------ backbone cores

// Set once a register request of the flashing failed: the board is gone.
bool g_backboneFailed = false;

// Registers lie 4 apart, so register 3 is read at base + 12, and only the low 16 bits of the word
// are handed on.
uint16_t BackboneRead(uint32_t base, uint32_t reg) {
  uint32_t value = 0;
  if (!HBackboneDev::Instance().ReadRegs(base + 4 * reg, &value, 1)) {
    g_backboneFailed = true;
    // Ready, empty and a byte waiting: the transaction ends at once.
    return 0xFFFF;
  }
  return static_cast<uint16_t>(value);
}

// There is no result to return, so a failed write shows only in g_backboneFailed. Code that writes
// through here has to test the flag.
void BackboneWrite(uint32_t base, uint32_t reg, uint16_t value) {
  const uint32_t word = value;
  if (!HBackboneDev::Instance().WriteRegs(base + 4 * reg, &word, 1)) g_backboneFailed = true;
}

// The progress bar, stepped as the image goes in.
class Progress {
 public:
  // The bar is applied here and released by the destructor, so every early return of a flashing
  // function takes it down.
  explicit Progress(intptr_t steps) { m_sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, steps); }
  ~Progress() { m_sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0); }
  void Step() { m_sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0); }

 private:
  HObject m_sender;
};

// Expects the range to be erased already. data points to the start of the whole image, not of the
// sector, so offset is added on both the flash and the source side. All pages are written before
// the first is read back.
bool ProgramAndVerify(uint32_t base, const uint8_t* data, uint32_t offset, uint32_t length, Progress& progress) {
  std::vector<uint8_t> back(kPage);
  for (uint32_t at = 0; at < length; at += kPage) {
    // The last page may be short: 1000 bytes are written as 256, 256, 256 and 232.
    const uint32_t n = std::min(kPage, length - at);
    if (g_backboneFailed || SpiFlashWrite(base, offset + at, data + offset + at, n) != static_cast<int32_t>(n)) return false;
    progress.Step();
  }
  for (uint32_t at = 0; at < length; at += kPage) {
    const uint32_t n = std::min(kPage, length - at);
    // The flag is tested after the read, because a failed register access yields 0xFFFF, which
    // would otherwise pass as data.
    if (SpiFlashRead(base, offset + at, back.data(), n) != static_cast<int32_t>(n) || g_backboneFailed) return false;
    if (!std::equal(back.begin(), back.begin() + n, data + offset + at)) return false;
  }
  return true;
}

// The image file's bytes: whole, or at most limit of them; bits reversed
// when asked.
bool ReadImage(const std::string& path, uint32_t limit, bool reverse, std::vector<uint8_t>& image) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) {
    const std::string text = Translate("Fail to open the ") + path;
    ShowErrorBoxUi(text.c_str());
    return false;
  }
  const int64_t size = file.GetSize();
  // Read takes a signed 32-bit length, so larger files are refused before the cast below.
  if (size < 0 || size > 0x7FFFFFFF) return false;
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(size), limit);
  image.assign(n, 0);
  const bool ok = n == 0 || file.Read(image.data(), static_cast<int32_t>(n)) == static_cast<int32_t>(n);
  file.Close();
  if (reverse)
    for (uint8_t& b : image) b = ReverseBits(b);
  return ok;
}

// A null failure text suppresses the boxes for a missing board and a failed write; ReadImage still
// shows its own when the file cannot be opened.
bool FlashBackboneImage(const std::string& path, uint32_t base, bool reverse, const char* failure) {
  // The board must answer before anything is sent to it.
  if (!HBackboneDev::Instance().Open()) {
    HLogFormat(HLogLevel::Error, "No backbone board for %s.\n", path.c_str());
    if (failure) ShowErrorBoxUi(Translate(failure));
    return false;
  }
  // Both hooks have to be in place before FlashEpcsImage, and the flag is cleared so that a
  // failure during an earlier image does not condemn this one.
  SpiRegisterRead = &BackboneRead;
  SpiRegisterWrite = &BackboneWrite;
  g_backboneFailed = false;
  std::vector<uint8_t> image;
  bool ok = ReadImage(path, 0xFFFFFFFFu, reverse, image);
  if (!ok) return false;
  ok = FlashEpcsImage(base, image.data(), static_cast<uint32_t>(image.size()));
  if (!ok && failure) ShowErrorBoxUi(Translate(failure));
  return ok;
}
}  // namespace

// Swaps the nibbles, then the bit pairs in each nibble, then neighbouring bits: 0x12 becomes 0x21,
// 0x84 and finally 0x48.
uint8_t ReverseBits(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Every flash operation below calls this first, so they need no set-up from their callers. It
// opens the board if necessary, sets up the port and sends one write enable.
int32_t HMultiBoardFlash::EnableAccess() {
  if (!Board().IsOpen() && !Board().Open()) return 0;
  const bool ok = Put(MFB_FLASH_SETUP, 0) && Put(MFB_FLASH_STATUS, 0) && Put(MFB_FLASH_SETUP_2, 0) &&
                  Put(MFB_FLASH_SETUP_3, 1) && Deselect() && Select() && Send(0x06) && Deselect();
  return ok ? 1 : 0;
}

int32_t HMultiBoardFlash::EraseSector(uint32_t address) {
  if (!EnableAccess()) return 0;
  // 216 is 0xD8, the sector erase. The erase begins when the chip is deselected, so Deselect has
  // to come before StatusPoll, which then waits for its end.
  const bool ok = WriteEnableCommand() && Select() && Send(216) && SendAddress(address) && Deselect() && StatusPoll();
  // Closes the status read, and also runs when a step above failed, so the chip is not left
  // selected.
  Deselect();
  return ok ? 1 : 0;
}

// The range must lie within one 256-byte page, as a serial flash wraps round to the page's start
// beyond it. Programming only clears bits, so the page has to be erased beforehand.
int32_t HMultiBoardFlash::ProgramPage(uint32_t address, uint32_t length, const uint8_t* data) {
  if (!EnableAccess()) return 0;
  bool ok = WriteEnableCommand() && Select() && Send(0x02) && SendAddress(address);
  for (uint32_t i = 0; ok && i < length; ++i) ok = Send(data[i]);
  // Deselect stands first so that it runs even after a failed byte; the wait for the busy bit is
  // then skipped.
  ok = Deselect() && ok && StatusPoll();
  Deselect();
  return ok ? 1 : 0;
}

int32_t HMultiBoardFlash::Read(uint32_t address, uint32_t length, uint8_t* buffer) {
  if (!EnableAccess()) return 0;
  bool ok = Select() && Send(0x03) && SendAddress(address) && Put(MFB_FLASH_SETUP, 0) && Put(MFB_FLASH_STATUS, 0);
  // The chip advances the address itself, so one command serves any length, with a zero sent for
  // each byte to clock it in.
  for (uint32_t i = 0; ok && i < length; ++i) ok = Put(MFB_FLASH_SEND, 0) && WaitToReceive() && Received(buffer[i]);
  ok = Deselect() && ok;
  return ok ? 1 : 0;
}

namespace {
const char* g_lcdError = "";
}  // namespace

const char* HMultiBoardFlash::LastLcdError() { return g_lcdError; }

int32_t HMultiBoardFlash::UpdateLcdParameters() {
  // The block is split into a head of 92 bytes and six full pages, 92 + 6 * 256 = 1628. The head
  // goes to 0x70000 and the rest starts on the next page, 0x70100, which leaves the 164 bytes
  // between them erased.
  constexpr uint32_t kBlock = 1628, kHead = 92, kAt = 0x70000, kPage = 256, kPages = 6;
  const auto fail = [](const char* text) {
    // Only the pointer is kept and LastLcdError hands it out later, so the texts have to be string
    // literals.
    g_lcdError = text;
    HLogFormat(HLogLevel::Warning, "%s\n", text);
    return 0;
  };
  g_lcdError = "";
  HSmbusDev& bus = HSmbusDev::Instance();
  std::vector<uint8_t> record(2048, 0);
  if ((!bus.IsOpen() && !bus.Open()) || !bus.ReadEepromBytes(0, 2048, record.data()))
    return fail("Update LCD. Read E2prom data error.");
  // The plain sum of the block's 1628 bytes must equal the little-endian word in the record's last
  // four bytes. It is checked before the erase, so a damaged record leaves the flash as it was.
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kBlock; ++i) sum += record[i];
  if (sum != GetLE32(record.data() + 2044)) return fail("Update LCD. E2prom data checksum error.");
  if (!EraseSector(kAt)) return fail("Update LCD. Flash erase error.");
  bool written = ProgramPage(kAt, kHead, record.data()) != 0;
  for (uint32_t p = 0; written && p < kPages; ++p)
    written = ProgramPage(kAt + kPage * (p + 1), kPage, record.data() + kHead + kPage * p) != 0;
  if (!written) return fail("Update LCD. Flash write error.");
  std::vector<uint8_t> back(2048, 0);
  // Two reads skip the gap after the head and join the parts again, so that the block can be
  // compared in one piece.
  if (!Read(kAt, kHead, back.data()) || !Read(kAt + kPage, kPage * kPages, back.data() + kHead))
    return fail("Update LCD. Flash read error.");
  if (!std::equal(back.begin(), back.begin() + kBlock, record.begin())) {
    // A block that reads back wrong is erased, so that it does not stay where the display hardware
    // looks for it.
    EraseSector(kAt);
    return fail("Update LCD. Flash data rereaded disagree with written.");
  }
  return 1;
}

void ShowLcdUpdateResult(bool succeeded) {
  ShowMessageBoxUi(succeeded ? Translate("Updating LCD succeeded. Please restart to work well.")
                             : Translate("Updating LCD failed. May affect display."),
                   Translate("Information"));
}

namespace {
bool RunLcdUpdate() { return HMultiBoardFlash::UpdateLcdParameters() == 1; }
void TellLcdUpdate(bool succeeded, bool later) {
  if (!later) {
    ShowLcdUpdateResult(succeeded);
    return;
  }
  // Posted: the box comes up once the loop serves mails, after the start.
  HObject sender;
  sender.PostMail(HLCDMonitor::kId, HLCDMonitor::kUpdateResultMail, succeeded ? 1 : 0, 0);
}
}  // namespace

void InstallLcdFirmwareService() {
  HLcdFirmwareService service;
  service.update = &RunLcdUpdate;
  service.tell = &TellLcdUpdate;
  GetBrightnessSetting().SetLcdFirmwareService(service);
}

bool UpdateLcdController() {
  GetBrightnessSetting().UpdateLcdFirmware();
  return true;
}

bool FlashEpcsImage(uint32_t base, const uint8_t* data, uint32_t length) {
  // Whole pages plus one, so a short last page has its step too: 1000 bytes give 3 + 1 = 4.
  const uint32_t pages = length / kPage;
  Progress progress(static_cast<intptr_t>(pages) + 1);
  for (uint32_t offset = 0; offset < length; offset += kSector) {
    const uint32_t n = std::min(kSector, length - offset);
    // The write enable has to come right before the erase. The flag is tested as well, since a
    // failed register write shows nowhere else.
    if (!SpiFlashWriteEnable(base) || !SpiFlashEraseSector(base, offset) || g_backboneFailed) return false;
    if (!ProgramAndVerify(base, data, offset, n, progress)) return false;
    std::printf("\n");
  }
  return !g_backboneFailed;
}

bool FlashMultiBoardImage(uint32_t address, const uint8_t* data, uint32_t length) {
  const uint32_t sectors = length / kSector;
  // The host holds the flash from here until the 0 at the end. The loops therefore stop through ok
  // instead of returning, so that it is given back after a failure too.
  Put(MFB_FLASH_HOST, 1);
  bool ok = true;
  {
    Progress progress(static_cast<intptr_t>(sectors) + 1);
    std::vector<uint8_t> back(kPage);
    for (uint32_t offset = 0; ok && offset < length; offset += kSector) {
      const uint32_t n = std::min(kSector, length - offset);
      ok = HMultiBoardFlash::EraseSector(address + offset) == 1;
      for (uint32_t at = 0; ok && at < n; at += kPage)
        ok = HMultiBoardFlash::ProgramPage(address + offset + at, std::min(kPage, n - at), data + offset + at) == 1;
      // The whole sector is verified before the next is erased, so a fault leaves the later
      // sectors untouched.
      for (uint32_t at = 0; ok && at < n; at += kPage) {
        const uint32_t m = std::min(kPage, n - at);
        // Cleared each time so that bytes of the previous page cannot pass for this one's.
        std::fill(back.begin(), back.end(), 0);
        ok = HMultiBoardFlash::Read(address + offset + at, m, back.data()) == 1 &&
             std::equal(back.begin(), back.begin() + m, data + offset + at);
      }
      if (ok) progress.Step();
    }
    if (!ok) std::fprintf(stderr, "\nThe flash sector does not read back as written.\n");
  }
  Put(MFB_FLASH_HOST, 0);
  return ok;
}

bool FlashMultiFpga(const std::string& path) {
  std::vector<uint8_t> image;
  if (!ReadImage(path, kMultiImageLimit, true, image)) return false;
  const bool ok = FlashMultiBoardImage(0, image.data(), static_cast<uint32_t>(image.size()));
  if (!ok) ShowErrorBoxUi(Translate("Fail to write the multi FPGA data to the flash."));
  return ok;
}

bool FlashDspFpga(const std::string& path) { return FlashBackboneImage(path, kDspCore, true, nullptr); }
bool FlashBfFpga(const std::string& path) {
  return FlashBackboneImage(path, kBeamformerCore, true, "Fail to write the BF FPGA data to the flash.");
}
// The transmit image goes in with its bits as they are in the file; the other three are reversed
// byte by byte.
bool FlashTxFpga(const std::string& path) {
  return FlashBackboneImage(path, kTransmitCore, false, "Fail to write the TX FPGA data to the flash.");
}

// Succeeds only if all four images were flashed and the source folder, named by the type code
// under the work folder, could be removed.
bool HFlasherUpdate::DoUpdate() {
  m_sourceFolder = m_checker ? m_checker->GetWorkFolder() + m_info.typeCode : std::string();
  HFsObj fs;
  if (m_sourceFolder.empty() || !IsPathReachable(m_sourceFolder) || !fs.IsDirectory(m_sourceFolder.c_str()))
    return false;
  uint8_t version = 0;
  if (!Board().ReadReg(kBoardVersionRegister, &version)) return false;
  // The high nibble of the version selects the image: 0x31 gives 3 and the v20 file, 0x25 gives 2
  // and the plain one. 0x40 gives 4, which has no image, so nothing is flashed.
  const uint32_t kind = version >> 4;
  std::string multi;
  if (kind == 3) multi = "\\01_multifunc_fpga_v20.rpd";
  if (kind <= 2) multi = "\\01_multifunc_fpga.rpd";
  bool ok = !multi.empty();
  if (!ok) HLogFormat(HLogLevel::Error, "error, multi fpga type: %d.\n", static_cast<int>(kind));
  // Each step is guarded by ok, so the first failure skips the remaining images but still reaches
  // the clean-up below.
  ok = ok && FlashMultiFpga(m_sourceFolder + multi);
  ok = ok && FlashDspFpga(m_sourceFolder + "\\02_cbsp_fpga.rpd");
  ok = ok && FlashBfFpga(m_sourceFolder + "\\03_beamformer_fpga.rpd");
  ok = ok && FlashTxFpga(m_sourceFolder + "\\fpga_tx_xilinx.bin");
  if (ok) m_reboot = true;
  HFileUtilInquire inquiry(false, true);
  // The folder is removed after a failed flash as well.
  const bool deleted = HFileUtil::DeleteFolder(m_sourceFolder.c_str(), nullptr, &inquiry);
  return ok && deleted;
}

HUpdate* CreateFlasherUpdate() { return new HFlasherUpdate; }
