#include "zivudid/application/UltraSys/FeCalc/HFeMemoryDump.h"

#include <cstdio>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace HFeMemoryDump {
namespace {

// Register selector of the probe face, and the registers the gather uses.
constexpr int32_t kSelector = 0x12;
constexpr int32_t kRunRegister = 15, kGatherRegister = 12;
constexpr uint32_t kStop = 2, kRun = 1;
constexpr int32_t kSettleMs = 200, kGatherMs = 5000;

HOperationSystem::HLocalTime Now() {
  HOperationSystem::HLocalTime now;
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return now;
  now.year = tm.tm_year + 1900;
  now.month = tm.tm_mon + 1;
  now.day = tm.tm_mday;
  now.hour = tm.tm_hour;
  now.minute = tm.tm_min;
  now.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return now;
}

// One stage's gather: its size, bit of the gather word, file prefix,
// wait, and whether it writes the selector fields; and the lines it tells
// the console once the front end runs for it and once its data is read
// (none: nothing).
struct Stage {
  uint32_t bytes;
  uint32_t bit;
  const char* prefix;
  int32_t waitMs;
  bool selectors;
  const char* runningNote;
  const char* readNote;
};
constexpr Stage kAd{kCaptureBytes, 2, "c:\\AD_Data", kGatherMs, true, nullptr, nullptr};
constexpr Stage kBf{kCaptureBytes, 4, "c:\\BF_Data", kGatherMs, true, "Rate Start. \n", "ReadImg End. \n"};
constexpr Stage kDe{kCaptureBytes, 0x400000, "c:\\Dedata", kGatherMs, true, nullptr, nullptr};
constexpr Stage kDs{kCaptureBytes, 0x800000, "c:\\Dsdata", kGatherMs, true, nullptr, nullptr};
constexpr Stage kIq{kCaptureBytes, 0x1000000, "c:\\IQdata", kGatherMs, false, nullptr, nullptr};
constexpr Stage kFpga{kGatherBytes, kMemoryGatherBit, "c:\\FPGARam", kGatherMs, false, nullptr, nullptr};
constexpr Stage kDsc{kDscCaptureBytes, 0x2000000, "d:\\DSC_Data", 1000, false, nullptr, nullptr};
constexpr uint32_t kSelectorFields = 0x3Fu << 16;

uint32_t SelectorFields(uint32_t a, uint32_t b) { return (a & 7u) << 16 | (b & 7u) << 19; }

// Shown at once: the engineer watches the console while the gather waits.
void Note(const char* line) {
  if (!line) return;
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// The stage's data as the board delivered it: its DMA area when the
// backbone board is there, else what the probe last handed over.
std::vector<uint8_t> ReadCapture(uint32_t bytes) {
  std::vector<uint8_t> data(bytes, 0);
  HBackboneDev& board = HBackboneDev::Instance();
  if (board.IsOpen()) {
    std::vector<uint32_t> words(bytes / 4, 0);
    if (board.ReadDmaBlock(kCaptureDmaArea, 0, bytes / 4, words.data()))
      for (size_t i = 0; i < words.size(); ++i) PutLE32(data.data() + 4 * i, words[i]);
  } else {
    HBackboneDev::ReadProbeBuffer(data.data(), static_cast<int32_t>(bytes));
  }
  return data;
}

// The gather itself: stopped, its bit and selector fields in the gather
// word (the AD gather its channel in the channel word), gathering on, run
// for the wait, the data read, then stopped again with the bit cleared
// (the selectors stay), gathering off, the channel word back to none, and
// running. header1 is the header's second word; the first is the front
// end's mode code unless given.
bool RunGather(const Stage& stage, uint32_t fields, uint32_t header1, const uint32_t* header0 = nullptr,
               const uint32_t* channel = nullptr) {
  HBackboneDev& board = HBackboneDev::Instance();
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  HFeRegImage& image = GetFeRegImage();
  HFeCtrlParams& control = HFeCtrlParams::GetInstance();
  board.WriteCtrlReg(kSelector, kRunRegister, kStop);
  clock.SleepMs(kSettleMs);
  if (channel) image.SetCtrl(kChannelWord, *channel);
  const uint32_t word = stage.selectors ? (image.Ctrl(kGatherWord) & ~kSelectorFields) | fields : image.Ctrl(kGatherWord);
  image.SetCtrl(kGatherWord, word | stage.bit);
  board.WriteCtrlReg(kSelector, kGatherRegister, 1);
  control.WriteControlBlock();
  board.WriteCtrlReg(kSelector, kRunRegister, kRun);
  Note(stage.runningNote);
  clock.SleepMs(stage.waitMs);
  const std::vector<uint8_t> data = ReadCapture(stage.bytes);
  Note(stage.readNote);
  const uint32_t header[2] = {header0 ? *header0 : ModeCode(), header1};
  const bool written = WriteDumpFile(stage.prefix, data.data(), stage.bytes, header, Now());
  // The front end goes back to imaging whatever became of the file.
  board.WriteCtrlReg(kSelector, kRunRegister, kStop);
  image.SetCtrl(kGatherWord, image.Ctrl(kGatherWord) & ~stage.bit);
  board.WriteCtrlReg(kSelector, kGatherRegister, 0);
  if (channel) image.SetCtrl(kChannelWord, 0xFFFFFFFFu);
  control.WriteControlBlock();
  board.WriteCtrlReg(kSelector, kRunRegister, kRun);
  return written;
}

constexpr int32_t kMaxDumpNames = 99;

bool WriteWhole(HFile& file, const void* bytes, uint32_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const auto chunk = static_cast<int32_t>(std::min<uint32_t>(count, 1u << 20));
    if (file.Write(p, chunk) != chunk) return false;
    p += chunk;
    count -= static_cast<uint32_t>(chunk);
  }
  return true;
}

template <typename Words>
std::vector<uint8_t> LittleEndian(const Words& read, size_t count) {
  std::vector<uint8_t> bytes(count * 4);
  for (size_t i = 0; i < count; ++i) PutLE32(bytes.data() + 4 * i, read(i));
  return bytes;
}

}  // namespace

std::string DumpFileName(const char* prefix, const HOperationSystem::HLocalTime& when) {
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%d_%d_%d_%d_%d_%d.dat", when.year, when.month, when.day, when.hour, when.minute,
                when.second);
  return std::string(prefix) + stamp;
}

bool WriteDumpFile(const char* prefix, const void* data, uint32_t size, const uint32_t header[2],
                   const HOperationSystem::HLocalTime& when) {
  uint8_t head[8];
  PutLE32(head, header[0]);
  PutLE32(head + 4, header[1]);
  // A file of its own, never one already there (nor a link in its place):
  // a second dump in the same second takes the next free name.
  const std::string name = DumpFileName(prefix, when);
  const std::string stem = name.substr(0, name.size() - 4);
  std::string path = name;
  HFile file;
  bool open = file.Open(path.c_str(), HFile::MODE_CREATE_NEW | HFile::MODE_WRITE);
  // (The file layer refuses a link in the name's place as a bad name.)
  const auto taken = [&file] { return file.GetError() == FILE_ERR_EXISTS || file.GetError() == FILE_ERR_BAD_NAME; };
  for (int32_t i = 1; !open && taken() && i <= kMaxDumpNames; ++i) {
    path = stem + "_" + std::to_string(i) + ".dat";
    open = file.Open(path.c_str(), HFile::MODE_CREATE_NEW | HFile::MODE_WRITE);
  }
  if (!open) return false;
  const bool written = WriteWhole(file, head, sizeof head) && WriteWhole(file, data, size);
  if (file.Close() && written) return true;
  // What a failed write left is no dump.
  HFsObj().DeleteFile(path.c_str());
  return false;
}

bool GatherFpgaRam() {
  const uint32_t size = kGatherBytes;
  const bool written = RunGather(kFpga, 0, 0, &size);
  return SaveParaMemories() && written;
}

bool SaveParaMemories() {
  const HFeRegImage& image = GetFeRegImage();
  // Each snapshot is taken whole before any file is written.
  const uint32_t* ram = image.ScanRam();
  const uint32_t* tables = image.TableMemory();
  const std::vector<uint8_t> scan = LittleEndian([ram](size_t i) { return ram[i]; }, kScanRamBytes / 4);
  const std::vector<uint8_t> control =
      LittleEndian([&image](size_t i) { return image.Ctrl(static_cast<int32_t>(i)); }, kControlBytes / 4);
  const size_t tableWords = std::min<size_t>(kTableBytes / 4, HFeRegImage::TableWords());
  std::vector<uint8_t> table = LittleEndian([tables](size_t i) { return tables[i]; }, tableWords);
  table.resize(kTableBytes, 0);
  const HOperationSystem::HLocalTime now = Now();
  const uint32_t scanHeader[2] = {static_cast<uint32_t>(image.GetScanMode()), kScanRamBytes};
  const uint32_t controlHeader[2] = {0, kControlBytes};
  const uint32_t tableHeader[2] = {0, kTableBytes};
  // Each is written even when one before it failed.
  bool written = WriteDumpFile("c:\\ScanCtrlMem_", scan.data(), kScanRamBytes, scanHeader, now);
  written = WriteDumpFile("c:\\UnRealReg_", control.data(), kControlBytes, controlHeader, now) && written;
  return WriteDumpFile("c:\\UnRealMem_", table.data(), kTableBytes, tableHeader, now) && written;
}

uint32_t ModeCode() {
  const FeParaInfo& p = GetFeParaInfo();
  // The PW transmit frequency in the probe data's frequency codes (100 kHz).
  const auto pwCode = static_cast<uint32_t>(std::lround(p.PW_TxFreqHz / 1e5f));
  return (static_cast<uint32_t>(p.B_SSR) & 0xFFu) | (static_cast<uint32_t>(p.CSSRDown) & 0xFFu) << 8 |
         (pwCode & 0xFFu) << 16;
}

bool GatherAdData(uint32_t channel, uint32_t selector) {
  return RunGather(kAd, SelectorFields(selector, 0), channel, nullptr, &channel);
}

bool GatherBfData(uint32_t a, uint32_t b) { return RunGather(kBf, SelectorFields(a, b), 0); }

bool GatherDeData(uint32_t a, uint32_t b) { return RunGather(kDe, SelectorFields(a, b), 0); }
bool GatherDsData(uint32_t a, uint32_t b) { return RunGather(kDs, SelectorFields(a, b), 0); }
bool GatherIqData() { return RunGather(kIq, 0, 0); }

bool GatherDscData() {
  const uint32_t head = GetFeRegImage().Ctrl(kDscHeadWord);
  return RunGather(kDsc, 0, 0, &head);
}

bool SaveScanParameters() { return SaveParaMemories(); }

bool GetAllParaForFpga() { return true; }
void SetScanTestMode(int32_t) {}
void RunPowerTest(int32_t, int32_t) {}
bool DumpFpgaRegisters(const char*) { return false; }
void SaveSysInfoScript(const char*) {}

}  // namespace HFeMemoryDump
