// Probe data tuned from a service PC in the whole running program on the
// simulated probe: a package of the connected probe's apodisation block and
// pulser switch byte, sent on the tuning link, reaches the probe's receive
// apodisation curves (0xAC00: B's curve in the first half, colour's in the
// second), its apodisation steps (0xA800, colour's in the high halves) and
// its pulser switch (link register 16) while the program scans on.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "support/ConsoleClient.h"
#include "support/PodPackage.h"
#include "zivudid/application/UltraSys/FeConsole/HPodAdjust.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/framework/commontool/ui/HShell.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

void WithTuningLink(const TempRoot& root) {
  AppFixture::WithProbeData(root);
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nPID_TUNE_ADDRESS=127.0.0.1\nPID_TUNE_PORT=0\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
}

class ProbeTuneLive : public AppFixture {
 protected:
  ProbeTuneLive() : AppFixture(WithTuningLink) {}
  static std::vector<uint8_t> Bytes(const HPod& block) {
    return std::vector<uint8_t>(block.Data(), block.Data() + block.GetSize());
  }
  static uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<uint32_t>(b[at + 3]) << 24;
  }
  // The last word the probe received at each address so far.
  void TakeLog(HSimProbe& probe) {
    for (const HSimProbe::RegisterWrite& w : probe.TakeWriteLog()) received[w.address] = w.value;
  }
  bool Holds(uint32_t address, uint32_t value, uint32_t mask = 0xFFFFFFFFu) {
    const auto it = received.find(address);
    return it != received.end() && (it->second & mask) == (value & mask);
  }
  std::map<uint32_t, uint32_t> received;
};

TEST_F(ProbeTuneLive, ATunedApodisationBlockAndPulserSwitchReachTheScanningProbe) {
  constexpr uint32_t kApodisation = 0xAC00, kApoSteps = 0xA800;
  constexpr size_t kCurveBytes = 0x1600;  // the apodisation block's two curve bytes follow its steps
  Pump();
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(HPidNetServer::GetInstance().IsListening());
  HProbePodSet* set = GetCurProbePodSet();
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(Eventually([&] { return probe->IsRunning(); }));

  // B's and colour's curves swapped (another curve for B where the two
  // were one), new colour steps, another switch byte.
  const std::vector<uint8_t> library = Bytes(set->m_library.m_ApoCurveLib);
  const size_t curves = library.size() / 512;
  ASSERT_GE(curves, 2u);
  std::vector<uint8_t> apodize = Bytes(set->m_ApodizePara);
  ASSERT_EQ(apodize.size(), kCurveBytes + 2);
  const uint8_t b = apodize[kCurveBytes + 1] != apodize[kCurveBytes] ? apodize[kCurveBytes + 1]
                                                                     : static_cast<uint8_t>((apodize[kCurveBytes] + 1) % curves);
  const uint8_t c = apodize[kCurveBytes];
  ASSERT_LT(b, curves);
  ASSERT_LT(c, curves);
  ASSERT_NE(Le32(library, 512u * b), Le32(library, 512u * c)) << "the two curves must tell apart";
  apodize[kCurveBytes] = b;
  apodize[kCurveBytes + 1] = c;
  const size_t colourSteps = 512u * static_cast<size_t>(GetFeParaInfo().C_Freq + 6);
  for (size_t i = 0; i < 256; ++i) PutLE16(&apodize[colourSteps + 2 * i], static_cast<uint16_t>(0x2345 + i));
  std::vector<uint8_t> chip = Bytes(set->m_TxChipCtrl);
  chip[0] ^= 0x5A;

  TakeLog(*probe);
  ASSERT_FALSE(Holds(kApodisation, Le32(library, 512u * b)) && Holds(kApodisation + 4 * 128, Le32(library, 512u * c)));
  const std::vector<uint8_t> package = PodPackage(
      static_cast<uint16_t>(GetFeParaInfo().ProbeCode),
      {{set->m_ApodizePara.GetId(), apodize}, {set->m_TxChipCtrl.GetId(), chip}});
  // A probe data package needs the service login, as the console's shell
  // does.
  SetServiceShellAllowed(true);
  struct LoggedOut {
    ~LoggedOut() { SetServiceShellAllowed(false); }
  } loggedOut;
  EXPECT_EQ(RunConsoleClient(HPidNetServer::GetInstance().GetPort(), {"raw", PodPackageMessage(package)},
                             [&](const std::atomic<bool>& done) { EXPECT_TRUE(Eventually([&] { return done.load(); }, 60)); }),
            std::vector<std::string>{"RAW 4f4b"});
  EXPECT_EQ(Bytes(set->m_ApodizePara), apodize);

  EXPECT_TRUE(Eventually([&] {
    TakeLog(*probe);
    return Holds(kApodisation, Le32(library, 512u * b)) && Holds(kApodisation + 4 * 127, Le32(library, 512u * b + 508)) &&
           Holds(kApodisation + 4 * 128, Le32(library, 512u * c)) &&
           Holds(kApodisation + 4 * 255, Le32(library, 512u * c + 508));
  })) << "the probe's curves are not the tuned block's";
  EXPECT_TRUE(Holds(kApoSteps, 0x2345u << 16, 0xFFFF0000u) && Holds(kApoSteps + 4 * 255, (0x2345u + 255) << 16, 0xFFFF0000u))
      << "colour's steps";
  EXPECT_EQ(probe->Register(16), chip[0]) << "the pulser's switch";
  EXPECT_TRUE(Eventually([&] { return probe->IsRunning(); })) << "the probe scans again";
}

}  // namespace
