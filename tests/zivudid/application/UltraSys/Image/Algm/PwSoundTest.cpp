// The PW sound of a gate in the simulated vessel, end to end: the probe's
// I/Q samples through the pre-processing into line records, each record's
// sound channels through the post-processing into the sound output, played
// by the null device on a fake clock that moves with the lines, and kept as
// a WAVE file. A numpy script reads the file (with Python's own WAVE reader)
// and finds its energy where the flow's Doppler shift puts it.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/SysCtrl/HDSoundOutput.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"

namespace fs = std::filesystem;

namespace {
constexpr double kSoundSpeed = 1540.0;  // m/s in tissue
constexpr int32_t kSamplesPerLine = 40;  // 4 samples a millisecond, 10 ms lines
constexpr int32_t kLines = 400;          // five heart beats

class PwSound : public ZivudidStream {
 protected:
  void SetUp() override {
    ZivudidStream::SetUp();
    HBeImgParam::GetInstance()->Clear();
    dir = fs::temp_directory_path() / ("pw_sound_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    HDirectSound::GetInstance().Release();
    HBeImgParam::GetInstance()->Clear();
    fs::remove_all(dir);
    ZivudidStream::TearDown();
  }

  // Runs the simulated gate through the chain; the sound kept in wave.
  void Play(const fs::path& wave) {
    ASSERT_EQ(HDirectSound::GetInstance().Create(std::make_unique<HNullSoundSink>(clock, wave.string())), 0);
    Configure(HSimPhantom::kPrfHz / 1000.0f, 10, 1, 4.0f);
    HPwImgPreprocAlgm pre;
    // As the engine does when PW starts: the PW restart publishes the rate.
    pre.Reset();
    HPwImgPostprocAlgm post;
    post.SetDisplayBlock(block);
    HSimPhantom phantom(7);
    std::vector<uint8_t> iq(kSamplesPerLine * 8);
    for (int32_t line = 0; line < kLines; ++line) {
      const int32_t first = line * kSamplesPerLine;
      phantom.MakePwSamples(iq.data(), first, kSamplesPerLine);
      const auto records = Records(first, kSamplesPerLine, [&](int32_t n) {
        const uint8_t* s = iq.data() + 8 * (n - first);
        return std::complex<double>(static_cast<int32_t>(GetLE32(s)), static_cast<int32_t>(GetLE32(s + 4)));
      });
      ASSERT_TRUE(pre.ProcessSamples(records.data(), kSamplesPerLine));
      HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(TIMELINE_KIND_PW);
      std::vector<uint8_t> record(HSpectralLine::kBytes);
      ring->Lock();
      while (ring->Read(record.data(), 1)) post.FeedAudio(record.data());
      ring->Unlock();
      clock.Advance(10);
    }
    EXPECT_FLOAT_EQ(post.AudioRate(), 8.0f) << "two sound samples for every I/Q sample";
    EXPECT_TRUE(post.SoundOutput().IsPlaying());
    HDirectSound::GetInstance().Release();
  }

  FakeClock clock;
  HZivudidDisplayBlock block;
  fs::path dir;
};
}  // namespace

TEST_F(PwSound, TheWaveFileHasItsEnergyAtTheDopplerShiftOfTheSimulatedFlow) {
  if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0)
    GTEST_SKIP() << "python3 with numpy is not installed";
  const fs::path wave = dir / "pw.wav";
  Play(wave);
  ASSERT_TRUE(fs::exists(wave));
  // What the flow implies: the gate sees velocities spread from 0 to half
  // the centre's peak, each shifted by 2 v f0 / c and aliased by the PRF.
  {
    std::ofstream out(dir / "shift.txt");
    out.precision(9);
    out << HSimPhantom::kPrfHz << '\n';
    const HSimHeart heart;
    for (int32_t s = 0; s < kLines * kSamplesPerLine; ++s) {
      const double v = 0.5 * heart.PeakVelocity(s * 1000.0 / HSimPhantom::kPrfHz);
      out << 2.0 * v * HSimPhantom::kTransmitHz / kSoundSpeed << '\n';
    }
  }
  const ProgramResult r = RunProgram({"/usr/bin/python3",
                                      std::string(HALCYRA_SOURCE_DIR) +
                                          "/tests/zivudid/application/UltraSys/Image/Algm/pw_sound_reference.py",
                                      wave.string(), (dir / "shift.txt").string()},
                                     "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(PwSound, MutedOrSwitchedOffTheChainPlaysSilence) {
  const struct {
    bool mute, on;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    HBeImgParam::GetInstance()->SetZivudidAudioMute(c.mute);
    block.audioOn = c.on;
    const fs::path wave = dir / "quiet.wav";
    Play(wave);
    std::ifstream in(wave, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), static_cast<size_t>(kWaveHeaderBytes) + 10000) << "it played";
    EXPECT_TRUE(std::all_of(bytes.begin() + kWaveHeaderBytes, bytes.end(), [](char b) { return b == 0; }))
        << "mute " << c.mute << " on " << c.on;
  }
}
