// The hardware commands of the test scripts: registers and device memory to
// and from files of the service folder, the capture, the system snapshot,
// file uploads and the transmit supply. Every argument is checked before
// the device is touched, and a command whose argument did not convert runs
// nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/SysCtrl/HVoltAdjuster.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HFeRegOverrides.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

// Word counts from 0x40000000 on cannot even be held; none of the devices
// spans more than 0x10000000 bytes, so a transfer stays below that.
constexpr uint32_t kCountLimit = 0x4000000;
constexpr uint32_t kDmaChunkType1 = 0xE0000;
constexpr uint32_t kDmaChunk = 0x200000;
constexpr int32_t kPolls = 15;
constexpr int32_t kPollMs = 1000;
constexpr uint32_t kIqFull = 1u << 0;
constexpr uint32_t kRfCapturing = 1u << 12;
constexpr size_t kVoltInfoBytes = 264;

bool BoardOpen() { return HBackboneDev::Instance().IsOpen(); }

// A number argument, or its warning.
bool Number(const std::string& word, const char* warning, int32_t& value) {
  if (ParseScriptNumber(word, value)) return true;
  ScriptWarning(warning);
  return false;
}

// A word count: a number, above 0 and below what can be held.
bool Count(const std::string& word, uint32_t& count) {
  int32_t v = 0;
  if (!ParseScriptNumber(word, v) || v <= 0 || static_cast<uint32_t>(v) >= kCountLimit) {
    ScriptWarning("len error");
    return false;
  }
  count = static_cast<uint32_t>(v);
  return true;
}

bool Words(std::vector<uint32_t>& words, uint32_t count) {
  try {
    words.assign(count, 0);
    return true;
  } catch (const std::bad_alloc&) {
    ScriptWarning("len error");
    return false;
  }
}

// The words as little-endian bytes, written whole or not at all.
void WriteWordsFile(const std::string& name, const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes(words.size() * 4);
  for (size_t i = 0; i < words.size(); ++i) PutLE32(&bytes[4 * i], words[i]);
  if (!WriteServiceFile(name, bytes.data(), bytes.size())) ScriptWarning("create file fail");
}

void OpenFileWarning(const std::string& name) { ScriptWarning(("Open File:" + name + "is error!").c_str()); }

// The whole file of the service folder, or false with its warning.
bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
  std::string path;
  HFile file;
  if (!ResolveServicePath(name, path) || !file.Open(path.c_str(), HFile::MODE_READ)) {
    OpenFileWarning(name);
    return false;
  }
  int64_t size = file.GetSize();
  if (size < 0 || size >= static_cast<int64_t>(kCountLimit)) {
    OpenFileWarning(name);
    return false;
  }
  bytes.assign(static_cast<size_t>(size), 0);
  int64_t done = 0;
  while (done < size) {
    int32_t got = file.Read(bytes.data() + done, static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 20)));
    if (got <= 0) {
      OpenFileWarning(name);
      return false;
    }
    done += got;
  }
  return true;
}

// --- registers and device memory ---

void WriteReg(const ScriptArgs& a) {
  int32_t address = 0, value = 0;
  if (!Number(a[0], "address error", address) || !Number(a[1], "data error", value)) return;
  uint32_t word = static_cast<uint32_t>(value);
  if (BoardOpen()) HBackboneDev::Instance().WriteRegs(static_cast<uint32_t>(address), &word, 1);
  HMemSimIO::GetInstance().WriteWord(static_cast<uint32_t>(address), word);
}

void ReadFpgaToFile(const ScriptArgs& a) {
  int32_t address = 0;
  uint32_t count = 0;
  if (!Number(a[1], "address error", address) || !Count(a[2], count)) return;
  std::vector<uint32_t> words;
  if (!Words(words, count)) return;
  if (BoardOpen())
    HBackboneDev::Instance().ReadRegs(static_cast<uint32_t>(address), words.data(), count);
  else
    HMemSimIO::GetInstance().ReadWords(static_cast<uint32_t>(address), words.data(), count);
  WriteWordsFile(a[0], words);
}

void ReadFileToFpga(const ScriptArgs& a) {
  int32_t address = 0, mask = 0;
  uint32_t count = 0;
  if (!Number(a[1], "address error", address) || !Count(a[2], count) || !Number(a[3], "bit_mask error", mask))
    return;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(a[0], bytes)) return;
  if (bytes.size() / 4 < count) {
    ScriptWarning("len error");
    return;
  }
  std::vector<uint32_t> data(count);
  for (uint32_t i = 0; i < count; ++i) data[i] = GetLE32(&bytes[4 * i]);
  const uint32_t at = static_cast<uint32_t>(address), m = static_cast<uint32_t>(mask);
  if (BoardOpen()) {
    std::vector<uint32_t> words(count);
    HBackboneDev::Instance().ReadRegs(at, words.data(), count);
    for (uint32_t i = 0; i < count; ++i) words[i] = (data[i] & m) | (words[i] & ~m);
    HBackboneDev::Instance().WriteRegs(at, words.data(), count);
  }
  HMemSimIO::GetInstance().WriteWordsMasked(at, data.data(), count, m);
  // The front end's own registers are the probe's: the forced bits go
  // there too, and are kept to be forced again after a low-power phase.
  HFeRegOverrides::GetInstance().Force(at, data.data(), count, m);
}

// The memory arguments of both directions: address, count, type 0..4.
bool MemoryArgs(const ScriptArgs& a, uint32_t& address, uint32_t& count, uint32_t& type) {
  int32_t at = 0, kind = 0;
  if (!Number(a[1], "address error", at) || !Count(a[2], count)) return false;
  if (!ParseScriptNumber(a[3], kind) || kind < 0 || kind > 4) {
    ScriptWarning("ddr type error");
    return false;
  }
  address = static_cast<uint32_t>(at);
  type = static_cast<uint32_t>(kind);
  return true;
}

void ReadDdrToFile(const ScriptArgs& a) {
  uint32_t address = 0, count = 0, type = 0;
  if (!MemoryArgs(a, address, count, type)) return;
  std::vector<uint32_t> words;
  if (!Words(words, count)) return;
  const uint32_t chunk = type == 1 ? kDmaChunkType1 : kDmaChunk;
  for (uint32_t done = 0; done < count;) {
    uint32_t n = std::min(chunk, count - done);
    const uint64_t at = address + 4ULL * done;
    bool ok = at <= UINT32_MAX &&
              HBackboneDev::Instance().ReadDmaBlock(type, static_cast<uint32_t>(at), n, words.data() + done);
    if (!ok && BoardOpen()) ScriptWarning("DMA Read Failed");
    done += n;
  }
  WriteWordsFile(a[0], words);
}

void ReadFileToDdr(const ScriptArgs& a) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(a[0], bytes)) return;
  uint32_t address = 0, count = 0, type = 0;
  if (!MemoryArgs(a, address, count, type)) return;
  if (bytes.size() / 4 < count) ScriptWarning("len error");
  // No device memory write is built: the checks alone run.
}

void Ignored(const ScriptArgs&) {}

// --- capture ---

void SamplingDsp(const ScriptArgs& a) {
  int32_t type = 0, length = 0, second = 0;
  if (!Number(a[0], "cap type error", type) || !Number(a[1], "b length error", length) ||
      !Number(a[2], "b length error", second))
    return;
  HFeCtrlParams& ctrl = HFeCtrlParams::GetInstance();
  ctrl.SetRunMode(0);
  // No board here raises the capture event: both steps report it.
  if (!BoardOpen()) ScriptWarning("reset event error");
  ctrl.SetRunMode(2);
  if (!BoardOpen()) ScriptWarning("wait for event error");
  ctrl.SetRunMode(0);
}

void PollStatus(bool (*done)(uint32_t status)) {
  for (int32_t i = 0; i < kPolls; ++i) {
    ScriptSleep(kPollMs);
    if (done(HMemSimIO::GetInstance().CaptureStatus())) return;
  }
}

void WaitForIqRamFull(const ScriptArgs&) {
  PollStatus([](uint32_t s) { return (s & kIqFull) != 0; });
}

void WaitForRfCapFinish(const ScriptArgs&) {
  PollStatus([](uint32_t s) { return (s & kRfCapturing) == 0; });
}

void CapHrdImgData(const ScriptArgs&) {
  HConsoleDataBlock block;
  if (CaptureImageData(block))
    HFeNetServer::GetInstance().Queue(block.bytes.data(), static_cast<uint32_t>(block.bytes.size()), FE_NET_CAPTURE);
}

// --- system information and files ---

void GetCurSysStatus(const ScriptArgs& a) {
  uint8_t snapshot[kParaSnapshotBytes];
  FillParaSnapshot(GetFeParaInfo(), snapshot);
  // With a name the snapshot was to go to a file first: nothing is sent.
  if (a.empty()) HFeNetServer::GetInstance().Queue(snapshot, sizeof snapshot, FE_NET_STATUS);
}

void UpLoadNetFile(const ScriptArgs& a) {
  HConsoleDataBlock block;
  if (BuildFilePacket(block, a[0].c_str(), a[1].c_str()))
    HFeNetServer::GetInstance().Queue(block.bytes.data(), static_cast<uint32_t>(block.bytes.size()), FE_NET_FILE);
}

// --- transmit supply ---

void SetPowerVolt(const ScriptArgs& a) {
  uint8_t reply[16] = {};
  if (a.size() >= 4) {
    float in[4], out[4];
    for (int i = 0; i < 4; ++i) in[i] = ScriptReal(a[i]);
    HVoltAdjuster::GetInstance().SetVolts(in, GetFeParaInfo().CurScanMode == 4, out);
    for (int i = 0; i < 4; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &out[i], 4);
      PutLE32(reply + 4 * i, bits);
    }
  }
  HFeNetServer::GetInstance().Queue(reply, sizeof reply, FE_NET_VOLTS);
}

void SetAutoVoltAjust(const ScriptArgs& a) { HVoltAdjuster::GetInstance().SetAutomatic(ScriptInteger(a[0]) > 0); }
void SetVoltDebugDisp(const ScriptArgs& a) { HVoltAdjuster::GetInstance().SetDebugDisplay(ScriptInteger(a[0]) > 0); }

void GetVoltAjustInfo(const ScriptArgs&) {
  // Nothing fills the block: it goes out as zeros, never as stale memory.
  const uint8_t info[kVoltInfoBytes] = {};
  HFeNetServer::GetInstance().Queue(info, sizeof info, FE_NET_VOLT_INFO);
}

void PowerTest(const ScriptArgs& a) {
  if (a[0] != "FDA") return;
  HFeParamFacade::BeginParaChange();
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  calc->UpdateBTxWave();
  calc->UpdateCDTxWave();
  HCineInterface::GetInstance().ClearAllMemories();
  HFeParamFacade::EndParaChange();
}

void DisableEmitVolt(const ScriptArgs&) { HFeParamFacade::DisableEmitVolt(); }
void EnableEmitVolt(const ScriptArgs&) { HFeParamFacade::EnableEmitVolt(); }

const HScriptCommand kHardware[] = {
    {"CMDWriteReg", &WriteReg, 2},
    {"ReadFPGAToFile", &ReadFpgaToFile, 3},
    {"ReadFileToFPGA", &ReadFileToFpga, 4},
    {"ReadDDRToFile", &ReadDdrToFile, 4},
    {"ReadFileToDDR", &ReadFileToDdr, 4},
    {"IQDDRCtrl", &Ignored, 0},
    {"SamplingDSP", &SamplingDsp, 3},
    {"InitCapHrdEvr", &Ignored, 0},
    {"WaitForIQRamFull", &WaitForIqRamFull, 0},
    {"WaitForRfCapFinish", &WaitForRfCapFinish, 0},
    {"CapHrdImgData", &CapHrdImgData, 0},
    {"GetCurSysStatus", &GetCurSysStatus, 0},
    {"UpLoadNetFile", &UpLoadNetFile, 2},
    {"SetPowerVolt", &SetPowerVolt, 0},
    {"SetAutoVoltAjust", &SetAutoVoltAjust, 1},
    {"SetVoltDebugDisp", &SetVoltDebugDisp, 1},
    {"GetVoltAjustInfo", &GetVoltAjustInfo, 0},
    {"PowerTest", &PowerTest, 1},
    {"DisableEmitVolt", &DisableEmitVolt, 0},
    {"EnableEmitVolt", &EnableEmitVolt, 0},
};

}  // namespace

const HScriptCommand* HardwareScriptCommands(size_t& count) {
  count = std::size(kHardware);
  return kHardware;
}
