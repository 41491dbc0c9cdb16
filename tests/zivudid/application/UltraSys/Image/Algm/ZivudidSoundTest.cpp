// The PW and CW sound of the simulated vessel, end to end: the probe's I/Q
// samples (a PW gate in the vessel, a CW line across it) through the
// pre-processing into line records, each record's sound channels through the
// post-processing into the sound output, played by the null device on a fake
// clock that moves with the lines, and kept as a WAVE file. A numpy script
// reads the file (with Python's own WAVE reader) and finds its energy where
// the flow's Doppler shift puts it.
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
constexpr int32_t kLineMs = 10;
constexpr int32_t kLines = 400;  // five heart beats

// What tells the two sounds apart: the stream's rate, the decimation and
// the probe's samples.
struct SoundKind {
  bool cw;
  double rateHz;
  int32_t decimation;
  int32_t SamplesPerLine() const { return static_cast<int32_t>(rateHz / 1000.0) * kLineMs; }
  // The rate of the values the sound is made of.
  double ValueRateHz() const { return rateHz / decimation; }
};
constexpr SoundKind kPwSound{false, HSimPhantom::kPrfHz, 1};
constexpr SoundKind kCwSound{true, HSimPhantom::kCwPrfHz, 10};

class PwSound : public ZivudidStream {
 protected:
  void SetUp() override {
    ZivudidStream::SetUp();
    ASSERT_TRUE(HImgUpLoadBuffer::GetInstance().Register(TIMELINE_KIND_CW, 200, HSpectralLine::kBytes));
    HBeImgParam::GetInstance()->Clear();
    dir = fs::temp_directory_path() / ("pw_sound_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    HDirectSound::GetInstance().Release();
    HBeImgParam::GetInstance()->Clear();
    fs::remove_all(dir);
    HImgUpLoadBuffer::GetInstance().Unregister(TIMELINE_KIND_CW);
    ZivudidStream::TearDown();
  }

  // Runs the simulated gate (or line) through the chain of the kind; the
  // sound kept in wave.
  void Play(const fs::path& wave, const SoundKind& kind = kPwSound) {
    ASSERT_EQ(HDirectSound::GetInstance().Create(std::make_unique<HNullSoundSink>(clock, wave.string())), 0);
    Configure(static_cast<float>(kind.rateHz / 1000.0), kLineMs, kind.decimation, 4.0f);
    HFeImgParam::GetInstance().m_CwProc = HFeImgParam::GetInstance().m_PwProc;
    // As the engine does when the mode starts: the restart publishes the
    // rate.
    HPwImgPreprocAlgm pwPre;
    HCwImgPreprocAlgm cwPre;
    HDImgPreprocAlgm& pre = kind.cw ? static_cast<HDImgPreprocAlgm&>(cwPre) : pwPre;
    pre.Reset();
    HPwImgPostprocAlgm pwPost;
    HCwImgPostprocAlgm cwPost;
    HDImgPostprocAlgm& post = kind.cw ? static_cast<HDImgPostprocAlgm&>(cwPost) : pwPost;
    post.SetDisplayBlock(block);
    HSimPhantom phantom(7);
    const int32_t n = kind.SamplesPerLine();
    std::vector<uint8_t> iq(static_cast<size_t>(n) * 8);
    for (int32_t line = 0; line < kLines; ++line) {
      const int32_t first = line * n;
      if (kind.cw)
        phantom.MakeCwSamples(iq.data(), first, n, kind.rateHz);
      else
        phantom.MakePwSamples(iq.data(), first, n);
      const auto records = Records(first, n, [&](int32_t k) {
        const uint8_t* s = iq.data() + 8 * (k - first);
        return std::complex<double>(static_cast<int32_t>(GetLE32(s)), static_cast<int32_t>(GetLE32(s + 4)));
      });
      ASSERT_TRUE(pre.ProcessSamples(records.data(), n));
      HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(kind.cw ? TIMELINE_KIND_CW : TIMELINE_KIND_PW);
      std::vector<uint8_t> record(HSpectralLine::kBytes);
      ring->Lock();
      while (ring->Read(record.data(), 1)) post.FeedAudio(record.data());
      ring->Unlock();
      clock.Advance(kLineMs);
    }
    EXPECT_FLOAT_EQ(post.AudioRate(), static_cast<float>(2 * kind.ValueRateHz() / 1000.0))
        << "two sound samples for every I/Q value";
    EXPECT_TRUE(post.SoundOutput().IsPlaying());
    HDirectSound::GetInstance().Release();
  }

  // The script's verdict on the sound of the kind.
  void ExpectEnergyAtTheShift(const SoundKind& kind) {
    const fs::path wave = dir / "sound.wav";
    Play(wave, kind);
    ASSERT_TRUE(fs::exists(wave));
    // What the flow implies: velocities up to half the centre's peak (the
    // beams meet the flow at 60 degrees), each shifted by 2 v f0 / c and
    // aliased by the rate of the sound's values.
    {
      std::ofstream out(dir / "shift.txt");
      out.precision(9);
      out << kind.ValueRateHz() << '\n';
      const HSimHeart heart;
      const int32_t values = kLines * kind.SamplesPerLine() / kind.decimation;
      for (int32_t s = 0; s < values; ++s) {
        const double v = 0.5 * heart.PeakVelocity(s * 1000.0 / kind.ValueRateHz());
        out << 2.0 * v * HSimPhantom::kTransmitHz / kSoundSpeed << '\n';
      }
    }
    std::vector<std::string> args{"/usr/bin/python3",
                                  std::string(HALCYRA_SOURCE_DIR) +
                                      "/tests/zivudid/application/UltraSys/Image/Algm/zivudid_sound_reference.py",
                                  wave.string(), (dir / "shift.txt").string()};
    if (kind.cw) args.emplace_back("chord");
    const ProgramResult r = RunProgram(args, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
  }

  FakeClock clock;
  HZivudidDisplayBlock block;
  fs::path dir;
};

bool HaveNumpy() { return RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status == 0; }
}  // namespace

TEST_F(PwSound, TheWaveFileHasItsEnergyAtTheDopplerShiftOfTheSimulatedFlow) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  ExpectEnergyAtTheShift(kPwSound);
}

// CW hears the whole line and samples far faster: the systolic shifts that
// PW aliases are heard where they are, most of the energy near the axis's.
TEST_F(PwSound, TheCwWaveFileHasItsEnergyAtTheShiftAlongTheLine) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  ExpectEnergyAtTheShift(kCwSound);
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
