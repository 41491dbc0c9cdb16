#include "zivudid/application/UltraSys/FeCalc/HFeMemoryDump.h"

#include <cstdio>
#include <algorithm>
#include <ctime>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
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

void WriteControlBlock(const HFeRegImage& image) {
  uint32_t words[HFeRegImage::kControlWords];
  for (int32_t i = 0; i < HFeRegImage::kControlWords; ++i) words[i] = image.Ctrl(i);
  HBackboneDev::WriteProbeRegs(HFeRegImage::kControlBase, words, HFeRegImage::kControlWords);
}

// One stage's capture: its size, bit, file prefix and wait.
struct Stage {
  uint32_t bytes;
  int32_t bit;
  const char* prefix;
  int32_t waitMs;
};
constexpr Stage kAd{kCaptureBytes, 1, "c:\\AD_Data", kGatherMs};
constexpr Stage kBf{kCaptureBytes, 2, "c:\\BF_Data", kGatherMs};
constexpr Stage kDe{kCaptureBytes, 22, "c:\\Dedata", kGatherMs};
constexpr Stage kDs{kCaptureBytes, 23, "c:\\Dsdata", kGatherMs};
constexpr Stage kIq{kCaptureBytes, 24, "c:\\IQdata", kGatherMs};
constexpr Stage kRf{kCaptureBytes, 3, "c:\\FPGARam", kGatherMs};
constexpr Stage kDsc{kDscCaptureBytes, 25, "d:\\DSC_Data", 1000};
constexpr uint32_t kSelectorFields = 0x3Fu << 16;

uint32_t SelectorFields(uint32_t a, uint32_t b) { return (a & 7u) << 16 | (b & 7u) << 19; }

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

// The capture itself; afterwards word 76 is as it was. tail (when given)
// is written after the stage's data.
bool RunCapture(const Stage& stage, uint32_t fields, const std::vector<uint8_t>* tail = nullptr) {
  HBackboneDev& board = HBackboneDev::Instance();
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  HFeRegImage& image = GetFeRegImage();
  HFeCtrlParams& control = HFeCtrlParams::GetInstance();
  const uint32_t kept = image.Ctrl(kCaptureWord);
  board.WriteCtrlReg(kSelector, kRunRegister, kStop);
  clock.SleepMs(kSettleMs);
  image.SetCtrl(kCaptureWord, (kept & ~kSelectorFields) | fields | 1u << stage.bit);
  control.WriteControlBlock();
  board.WriteCtrlReg(kSelector, kRunRegister, kRun);
  clock.SleepMs(stage.waitMs);
  std::vector<uint8_t> data = ReadCapture(stage.bytes);
  if (tail) data.insert(data.end(), tail->begin(), tail->end());
  const uint32_t header[2] = {static_cast<uint32_t>(data.size()), static_cast<uint32_t>(stage.bit)};
  const bool written = WriteDumpFile(stage.prefix, data.data(), static_cast<uint32_t>(data.size()), header, Now());
  // The front end goes back to imaging whatever became of the file.
  image.SetCtrl(kCaptureWord, kept);
  control.WriteControlBlock();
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
  HBackboneDev& board = HBackboneDev::Instance();
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  HFeRegImage& image = GetFeRegImage();
  std::vector<uint8_t> buffer(kGatherBytes, 0);
  board.WriteCtrlReg(kSelector, kRunRegister, kStop);
  clock.SleepMs(kSettleMs);
  image.SetCtrl(kGatherWord, image.Ctrl(kGatherWord) | kMemoryGatherBit);
  board.WriteCtrlReg(kSelector, kGatherRegister, 1);
  WriteControlBlock(image);
  board.WriteCtrlReg(kSelector, kRunRegister, kRun);
  clock.SleepMs(kGatherMs);
  HBackboneDev::ReadProbeBuffer(buffer.data(), static_cast<int32_t>(buffer.size()));
  const uint32_t header[2] = {kGatherBytes, 0};
  const bool written = WriteDumpFile("c:\\FPGARam", buffer.data(), kGatherBytes, header, Now());
  // The front end goes back to imaging whatever became of the file.
  board.WriteCtrlReg(kSelector, kRunRegister, kStop);
  image.SetCtrl(kGatherWord, image.Ctrl(kGatherWord) & ~kMemoryGatherBit);
  board.WriteCtrlReg(kSelector, kGatherRegister, 0);
  WriteControlBlock(image);
  board.WriteCtrlReg(kSelector, kRunRegister, kRun);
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

bool CaptureAdData(uint32_t value, uint32_t selector) {
  HFeRegImage& image = GetFeRegImage();
  image.SetCtrl(kAdValueWord, value);
  const bool written = RunCapture(kAd, SelectorFields(selector, 0));
  image.SetCtrl(kAdValueWord, 0xFFFFFFFFu);
  HFeCtrlParams::GetInstance().WriteControlBlock();
  return written;
}

bool CaptureBfData(uint32_t a, uint32_t b) {
  std::fputs("Rate Start. \n", stdout);
  const bool written = RunCapture(kBf, SelectorFields(a, b));
  std::fputs("ReadImg End. \n", stdout);
  return written;
}

bool CaptureDeData(uint32_t a, uint32_t b) { return RunCapture(kDe, SelectorFields(a, b)); }
bool CaptureDsData(uint32_t a, uint32_t b) { return RunCapture(kDs, SelectorFields(a, b)); }
bool CaptureIqData() { return RunCapture(kIq, 0); }

bool CaptureRfData() {
  // The control block as it stood before the capture bit went in.
  const HFeRegImage& image = GetFeRegImage();
  const std::vector<uint8_t> ram =
      LittleEndian([&image](size_t i) { return image.Word(static_cast<uint32_t>(4 * i)); }, kFpgaRamBytes / 4);
  const bool written = RunCapture(kRf, 0, &ram);
  return SaveScanParameters() && written;
}

bool CaptureDscData() { return RunCapture(kDsc, 0); }

bool SaveScanParameters() { return SaveParaMemories(); }

bool GetAllParaForFpga() { return true; }
void SetScanTestMode(int32_t) {}
void RunPowerTest(int32_t, int32_t) {}
bool DumpFpgaRegisters(const char*) { return false; }
void SaveSysInfoScript(const char*) {}

}  // namespace HFeMemoryDump
