// The PW sound of a gate in the simulated vessel, end to end: the probe's
// I/Q samples through the pre-processing into line records, each record's
// sound channels through the post-processing into the sound output, played
// by the null device on a fake clock that moves with the lines, and kept as
// a WAVE file. A numpy script reads the file (with Python's own WAVE reader)
// and finds its energy where the flow's Doppler shift puts it. A frozen
// range replayed through the PW image plays the same way.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "zivudid/application/UltraSys/Image/Algm/ZivudidLineFixture.h"
#include "support/FakeClock.h"
#include "support/MemoryCine.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPostprocAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/SurfaceRecorder.h"
#include "zivudid/application/UltraSys/SysCtrl/HDSoundOutput.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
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

  // Runs the simulated gate through the pre stage; each line record made
  // goes to take, and the clock moves on by the line.
  void Run(const std::function<void(const uint8_t*)>& take) {
    Configure(HSimPhantom::kPrfHz / 1000.0f, 10, 1, 4.0f);
    HPwImgPreprocAlgm pre;
    // As the engine does when PW starts: the PW restart publishes the rate.
    pre.Reset();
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
      while (ring->Read(record.data(), 1)) take(record.data());
      ring->Unlock();
      clock.Advance(10);
    }
  }

  // Runs the simulated gate through the chain; the sound kept in wave.
  void Play(const fs::path& wave) {
    ASSERT_EQ(HDirectSound::GetInstance().Create(std::make_unique<HNullSoundSink>(clock, wave.string())), 0);
    HPwImgPostprocAlgm post;
    post.SetDisplayBlock(block);
    Run([&](const uint8_t* record) { post.FeedAudio(record); });
    EXPECT_FLOAT_EQ(post.AudioRate(), 8.0f) << "two sound samples for every I/Q sample";
    EXPECT_TRUE(post.SoundOutput().IsPlaying());
    HDirectSound::GetInstance().Release();
  }

  // What the flow implies for the I/Q samples of lines first to last: the
  // gate sees velocities spread from 0 to half the centre's peak, each
  // shifted by 2 v f0 / c and aliased by the PRF.
  void WriteShifts(const fs::path& path, int32_t first, int32_t last) const {
    std::ofstream out(path);
    out.precision(9);
    out << HSimPhantom::kPrfHz << '\n';
    const HSimHeart heart;
    for (int32_t s = first * kSamplesPerLine; s < (last + 1) * kSamplesPerLine; ++s) {
      const double v = 0.5 * heart.PeakVelocity(s * 1000.0 / HSimPhantom::kPrfHz);
      out << 2.0 * v * HSimPhantom::kTransmitHz / kSoundSpeed << '\n';
    }
  }

  // The numpy check of the wave against the shifts.
  static void ExpectTheFlowsShifts(const fs::path& wave, const fs::path& shifts) {
    const ProgramResult r = RunProgram({"/usr/bin/python3",
                                        std::string(HALCYRA_SOURCE_DIR) +
                                            "/tests/zivudid/application/UltraSys/Image/Algm/pw_sound_reference.py",
                                        wave.string(), shifts.string()},
                                       "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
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
  WriteShifts(dir / "shift.txt", 0, kLines - 1);
  ExpectTheFlowsShifts(wave, dir / "shift.txt");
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

namespace {
class LinePostFactory : public HImgFactory {
 public:
  HTImgPostprocAlgm* CreatePwPostproc() override { return new HPwImgPostprocAlgm; }
};

// The vessel's lines stored in the PW cine as the live image stores them,
// and a PW strip of kWidth columns to replay them into.
class PwReplaySound : public PwSound {
 protected:
  static constexpr int32_t kWidth = 20;
  void SetUp() override {
    PwSound::SetUp();
    HImgFactory::Install(&factory);
    HBeImgParam::ResetTimeLineRecords();
    ASSERT_TRUE(CreateMemoryCine(cine, CINE_KIND_PW, 0, HSpectralLine::kBytes, kLines));
    Run([](const uint8_t* record) {
      HCineMemoryAccess memory(CINE_KIND_PW, 0);
      memory->WriteFrame(record, HSpectralLine::kBytes, -1);
    });
    const int32_t sn = HBaseImgParam::AddPwParam();
    HBaseImgParam::SetPwRect(sn, 0, 0, kWidth, 200);
    HBaseImgParam::SetPwShow(sn, true);
    HRealDImgBePara* r = HBeImgParam::GetPwPara(0);
    r->ProcSound = true;
    r->SoundGain = 1;
  }
  void TearDown() override {
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_PW, -1);
    HBeImgParam::ResetTimeLineRecords();
    HImgFactory::Install(nullptr);
    PwSound::TearDown();
  }
  // Plays lines first to last back as the cine player does, a line every
  // 10 ms with the strip's window ending at it; the sound kept in wave.
  // False when the sound output never played.
  bool Replay(int32_t first, int32_t last, const fs::path& wave) {
    EXPECT_EQ(HDirectSound::GetInstance().Create(std::make_unique<HNullSoundSink>(clock, wave.string())), 0);
    HRealPWImg pw;
    for (int32_t line = first; line <= last; ++line) {
      TImgPageRange pages;
      pages.StartPage = std::max(first, line - kWidth + 1);
      pages.EndPage = line;
      pages.SoundPage = line;
      pw.OnRequest(1030, reinterpret_cast<intptr_t>(&pages));
      clock.Advance(10);
    }
    const bool played = HDirectSound::GetInstance().IsPlaying();
    HDirectSound::GetInstance().Release();
    return played;
  }

  LinePostFactory factory;
  HSurfaceRecorder surface;
  std::vector<uint8_t> cine;
};
}  // namespace

// Played back with its sound switched on, a range sounds as its lines did
// live: the energy lies at the Doppler shifts of the lines replayed (and of
// the lead of lines the sound runs ahead by).
TEST_F(PwReplaySound, AReplayedRangeSoundsAtTheDopplerShiftOfItsLines) {
  if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0)
    GTEST_SKIP() << "python3 with numpy is not installed";
  HBeImgParam::SetPwIsPlayBackSound(0, true);
  const fs::path wave = dir / "replay.wav";
  ASSERT_TRUE(Replay(100, 299, wave));
  const int32_t lead = HDImgPostprocAlgm::kSoundLeadMs / 10;
  WriteShifts(dir / "shift.txt", 100, 299 + lead);
  ExpectTheFlowsShifts(wave, dir / "shift.txt");
}

TEST_F(PwReplaySound, WithoutThePlaybackSoundAReplayIsSilent) {
  HBeImgParam::SetPwIsPlayBackSound(0, false);
  EXPECT_FALSE(Replay(100, 160, dir / "quiet.wav"));
}
