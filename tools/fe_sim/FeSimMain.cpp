// fe_sim: the front-end computation against the simulated probe, from the
// probe selection through every scan mode and a depth and a gain batch.
//   fe_sim <drive tree root> <dump file>
// Prints, per step, each transfer the probe received (address, words, MD5
// of the words), how many whole register images went out and the frame
// rate of the scan sequence; writes the parameter dump of the last step, in
// its code page, to the dump file.
#include <cstdio>
#include <string>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HMd5.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// Time moves only when someone waits, so every run prints the same.
class StepClock : public HOperationSystem::HMonotonicClock {
 public:
  int64_t NowMs() override { return m_us / 1000; }
  int64_t NowUs() override { return m_us; }
  int32_t SleepMs(int32_t ms) override {
    m_us += static_cast<int64_t>(ms) * 1000 + 1;
    return 0;
  }

 private:
  int64_t m_us = 0;
};

std::string Md5Hex(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes;
  for (uint32_t w : words)
    for (int32_t i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return Md5BytesHexLower(bytes.data(), bytes.size());
}

// One line per transfer: runs of consecutive addresses.
void PrintStep(const char* name, HSimProbe& sim) {
  const std::vector<HSimProbe::RegisterWrite> log = sim.TakeWriteLog();
  std::printf("step %s\n", name);
  int32_t images = 0;
  for (size_t i = 0; i < log.size();) {
    size_t j = i + 1;
    while (j < log.size() && log[j].address == log[j - 1].address + 4) ++j;
    std::vector<uint32_t> words;
    for (size_t k = i; k < j; ++k) words.push_back(log[k].value);
    if (log[i].address == 0 && j - i >= 8192) ++images;
    std::printf("write %05x words %zu md5 %s\n", log[i].address, j - i, Md5Hex(words).c_str());
    i = j;
  }
  std::printf("images %d frame rate %.3f samples %d\n", images, static_cast<double>(GetFeRegImage().GetFrameRate()),
              sim.SamplesPerLine());
}

// The imaging parameter system's batch around one change.
template <typename Change>
void Batch(Change change) {
  HFeParamFacade::BeginDeferredUpdates();
  HFeParamFacade::BeginParaChange();
  change();
  HFeParamFacade::EndDeferredUpdates();
  HFeParamFacade::EndParaChange();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fe_sim <drive tree root> <dump file>\n");
    return 2;
  }
  HHostPath::SetRoot(argv[1]);
  StepClock clock;
  HOperationSystem::InstallMonotonicClock(&clock);
  HSimProbe sim(HSimProbeConfig{}, clock);
  InstallUsbTransport(&sim);
  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  if (mng->BuildProbeList() != 1) {
    std::fprintf(stderr, "fe_sim: the simulated probe is not there\n");
    return 1;
  }
  mng->SelectProbe(0, "", 1);
  sim.TakeWriteLog();
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  FeParaInfo& info = GetFeParaInfo();
  info.ProbeCode = mng->GetProbeId(false);
  info.DisplayH_Level = 5;
  calc->SelectProbe(0);
  calc->RunProbeComputations();
  calc->EndParaChange();
  PrintStep("select", sim);
  for (int32_t mode : {0, 1, 5, 7, 8, 9}) {
    if (mode == 5) {
      // What the PW preset brings along: a gate of 5 mm at 10 mm.
      info.PW_GatePos = 1.0f;
      info.PW_GateSize = 0.5f;
    }
    Batch([&] { calc->SetScanMode(mode); });
    const std::string name = "mode " + std::to_string(mode);
    PrintStep(name.c_str(), sim);
  }
  Batch([&] { calc->SetScanMode(0); });
  PrintStep("back to mode 0", sim);
  Batch([&] { calc->SetDepth(8); });
  PrintStep("depth 8", sim);
  Batch([&] { calc->SetBGain(30); });
  PrintStep("gain 30", sim);

  FILE* dump = std::fopen(argv[2], "wb");
  const std::string& text = HMemSimIO::GetInstance().ParaInfo();
  const bool written = dump && std::fwrite(text.data(), 1, text.size(), dump) == text.size();
  if (dump) std::fclose(dump);
  HFeParamCalc::DeleteInstance();
  HUsbProbeMng::DestroyInstance();
  InstallUsbTransport(nullptr);
  HOperationSystem::InstallMonotonicClock(nullptr);
  ReleasePodStore();
  return written ? 0 : 1;
}
