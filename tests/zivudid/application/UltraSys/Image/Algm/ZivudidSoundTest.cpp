// The PW and CW sound of the simulated vessel, end to end: the probe's I/Q
// samples (a PW gate in the vessel, a CW line across it) through the
// pre-processing into line records, each record's sound channels through the
// post-processing into the sound output, played by the null device on a fake
// clock that moves with the lines, and kept as a WAVE file. A numpy script
// reads the file (with Python's own WAVE reader) and finds its energy where
// the flow's Doppler shift puts it. A frozen PW range replayed through the
// PW image plays the same way.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "support/ClearImagingBlock.h"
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
#include "tools/probe_data/ProbeDataContent.h"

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
  int32_t silentLines;  // the blocks a start leaves silent (the restart's)
  int32_t SamplesPerLine() const { return static_cast<int32_t>(rateHz / 1000.0) * kLineMs; }
  // The rate of the values the sound is made of.
  double ValueRateHz() const { return rateHz / decimation; }
};
constexpr SoundKind kPwSound{false, HSimPhantom::kPrfHz, 1, 10};
// A higher PW scale: the probe samples at its PRF, and so does the stream.
constexpr SoundKind kPwHighScaleSound{false, 12000.0, 1, 10};
constexpr SoundKind kCwSound{true, HSimPhantom::kCwPrfHz, 10, 15};

class PwSound : public ZivudidStream {
 protected:
  void SetUp() override {
    ZivudidStream::SetUp();
    ASSERT_TRUE(HImgUpLoadBuffer::GetInstance().Register(TIMELINE_KIND_CW, 200, HSpectralLine::kBytes));
    ClearImagingBlock();
    dir = fs::temp_directory_path() / ("pw_sound_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    HDirectSound::GetInstance().Release();
    ClearImagingBlock();
    fs::remove_all(dir);
    HImgUpLoadBuffer::GetInstance().Unregister(TIMELINE_KIND_CW);
    ZivudidStream::TearDown();
  }

  // Runs the simulated gate (or line) of the kind through the pre stage;
  // each line record made goes to take, and the clock moves on by the line.
  // Both kinds' blocks at the kind's rate and decimation (PW's rate and
  // quadrature filter set from the PRF, as the front end sets them); CW's
  // quadrature filter as long as its sound's rate asks.
  static void ConfigureKind(const SoundKind& kind) {
    if (kind.cw) {
      Configure(static_cast<float>(kind.rateHz / 1000.0), kLineMs, kind.decimation, 4.0f);
    } else {
      Configure(HZivudidProcPara{}.sampleRate, kLineMs, kind.decimation, 4.0f);
      HFeImgParam::GetInstance().SetPwPrf(static_cast<float>(kind.rateHz));
    }
    HZivudidProcPara& cw = HFeImgParam::GetInstance().m_CwProc;
    cw = HFeImgParam::GetInstance().m_PwProc;
    cw.quadratureLength = HFeImgParam::CwQuadratureLength(cw.sampleRate, cw.decimation);
  }

  // The shipped probes' PW wall filter of the level as the probe data
  // holds it: its cut-off (a fraction of the PRF), then a0..a8 and b0..b8.
  static double ProbeWallFilter(int32_t level, double a[9], double b[9]) {
    const std::vector<uint8_t> table = MakeBlockBytes(1795, 1064, nullptr);
    const uint8_t* at = table.data() + 152 * level;
    double cutOff = 0;
    std::memcpy(&cutOff, at, 8);
    std::memcpy(a, at + 8, 72);
    std::memcpy(b, at + 80, 72);
    return cutOff;
  }

  void Run(const SoundKind& kind, const std::function<void(const uint8_t*)>& take) {
    ConfigureKind(kind);
    // As the engine does when the mode starts: the restart publishes the
    // rate.
    HPwImgPreprocAlgm pwPre;
    HCwImgPreprocAlgm cwPre;
    HDImgPreprocAlgm& pre = kind.cw ? static_cast<HDImgPreprocAlgm&>(cwPre) : pwPre;
    pre.Reset();
    // The PW filter comes as the front end sets it, after the stage started:
    // the stream starts over with it.
    if (wallFilterLevel >= 0) {
      double a[9], b[9];
      ProbeWallFilter(wallFilterLevel, a, b);
      HFeImgParam& fe = HFeImgParam::GetInstance();
      ASSERT_TRUE(kind.cw ? fe.SetCwWallFilter(a, b) : fe.SetPwWallFilter(a, b));
    }
    HSimPhantom phantom(7);
    ASSERT_TRUE(phantom.SetZivudidBeam(beam));
    const int32_t n = kind.SamplesPerLine();
    std::vector<uint8_t> iq(static_cast<size_t>(n) * 8);
    for (int32_t line = 0; line < kLines; ++line) {
      const int32_t first = line * n;
      if (kind.cw)
        phantom.MakeCwSamples(iq.data(), first, n, kind.rateHz);
      else
        phantom.MakePwSamples(iq.data(), first, n, kind.rateHz);
      const auto records = Records(first, n, [&](int32_t k) {
        const uint8_t* s = iq.data() + 8 * (k - first);
        return std::complex<double>(static_cast<int32_t>(GetLE32(s)), static_cast<int32_t>(GetLE32(s + 4)));
      });
      ASSERT_TRUE(pre.ProcessSamples(records.data(), n));
      HTImgBuffer* ring = HImgUpLoadBuffer::GetInstance().GetBuffer(kind.cw ? TIMELINE_KIND_CW : TIMELINE_KIND_PW);
      std::vector<uint8_t> record(HSpectralLine::kBytes);
      ring->Lock();
      while (ring->Read(record.data(), 1)) take(record.data());
      ring->Unlock();
      clock.Advance(kLineMs);
    }
  }

  // Runs the simulated gate (or line) through the chain of the kind; the
  // sound kept in wave.
  void Play(const fs::path& wave, const SoundKind& kind = kPwSound) {
    ASSERT_EQ(HDirectSound::GetInstance().Create(std::make_unique<HNullSoundSink>(clock, wave.string())), 0);
    ConfigureKind(kind);
    HPwImgPostprocAlgm pwPost;
    HCwImgPostprocAlgm cwPost;
    HDImgPostprocAlgm& post = kind.cw ? static_cast<HDImgPostprocAlgm&>(cwPost) : pwPost;
    post.SetDisplayBlock(block);
    Run(kind, [&](const uint8_t* record) { post.FeedAudio(record); });
    EXPECT_FLOAT_EQ(post.AudioRate(), static_cast<float>(2 * kind.ValueRateHz() / 1000.0))
        << "two sound samples for every I/Q value";
    EXPECT_TRUE(post.SoundOutput().IsPlaying());
    HDirectSound::GetInstance().Release();
  }

  // What the flow implies for the sound's values of lines first to last:
  // velocities up to half the centre's peak (the beams meet the flow at 60
  // degrees), each shifted by 2 v f0 / c and aliased by the rate of the
  // sound's values.
  void WriteShifts(const fs::path& path, const SoundKind& kind, int32_t first, int32_t last) const {
    std::ofstream out(path);
    out.precision(9);
    out << kind.ValueRateHz() << '\n';
    const HSimHeart heart;
    const int32_t perLine = kind.SamplesPerLine() / kind.decimation;
    for (int32_t s = first * perLine; s < (last + 1) * perLine; ++s) {
      const double v = 0.5 * heart.PeakVelocity(s * 1000.0 / kind.ValueRateHz());
      out << 2.0 * v * HSimPhantom::kTransmitHz / kSoundSpeed << '\n';
    }
  }

  // The numpy check of the wave against the shifts.
  // More checks the script makes: what the wall filter leaves below its
  // cut-off, which channel the flow is heard on.
  static void ExpectTheFlowsShifts(const fs::path& wave, const fs::path& shifts, const SoundKind& kind,
                                   const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"/usr/bin/python3",
                                  std::string(HALCYRA_SOURCE_DIR) +
                                      "/tests/zivudid/application/UltraSys/Image/Algm/zivudid_sound_reference.py",
                                  wave.string(), shifts.string()};
    // PW's gate holds the lumen's whole chord as CW's line does.
    args.emplace_back("chord");
    args.insert(args.end(), more.begin(), more.end());
    const ProgramResult r = RunProgram(args, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
  }

  // The script's verdict on the sound of the kind.
  void ExpectEnergyAtTheShift(const SoundKind& kind) {
    const fs::path wave = dir / "sound.wav";
    Play(wave, kind);
    ASSERT_TRUE(fs::exists(wave));
    WriteShifts(dir / "shift.txt", kind, kind.silentLines, kLines - 1);
    ExpectTheFlowsShifts(wave, dir / "shift.txt", kind);
  }

  FakeClock clock;
  HZivudidDisplayBlock block;
  fs::path dir;
  int32_t wallFilterLevel = -1;  // none: the block's pass-through sections
  HSimZivudidBeam beam;          // the probe's own gate round the vessel
};

bool HaveNumpy() { return RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status == 0; }
}  // namespace

TEST_F(PwSound, TheWaveFileHasItsEnergyAtTheDopplerShiftOfTheSimulatedFlow) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  for (const SoundKind& kind : {kPwSound, kPwHighScaleSound}) {
    SCOPED_TRACE(testing::Message() << kind.rateHz << " Hz");
    ExpectEnergyAtTheShift(kind);
  }
}

// The wall beside the gate sends a strong, slow clutter (tens of Hz, far
// above the flow): through the probe's lowest wall filter the sound is the
// flow's, nothing of the clutter is left below the filter's cut-off, and the
// flow towards the probe (sum of the channels) is heard on the right, well
// apart from the left (without the filter both sides carried the clutter
// alike).
TEST_F(PwSound, ThroughTheWallFilterTheSoundIsTheFlowsOnItsSide) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  wallFilterLevel = 0;
  double a[9], b[9];
  const double cutOffHz = ProbeWallFilter(0, a, b) * kPwSound.ValueRateHz();
  const fs::path wave = dir / "sound.wav";
  Play(wave);
  WriteShifts(dir / "shift.txt", kPwSound, kPwSound.silentLines, kLines - 1);
  ExpectTheFlowsShifts(wave, dir / "shift.txt", kPwSound, {"cutoff=" + std::to_string(cutOffHz), "side=1"});
}

// CW hears the whole line and samples far faster: the systolic shifts that
// PW aliases are heard where they are, most of the energy near the axis's.
TEST_F(PwSound, TheCwWaveFileHasItsEnergyAtTheShiftAlongTheLine) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  ExpectEnergyAtTheShift(kCwSound);
}

// CW hears the slow echoes of the walls all along its line: unfiltered,
// most of its sound lies below 100 Hz; through the probe's lowest wall
// filter at CW's own value rate (numpy's FFT of both channels) next to
// nothing is left there, while the flow's sound above twice the cut-off
// keeps most of its power.
TEST_F(PwSound, TheCwSoundThroughTheWallFilterIsTheFlowsNotTheWalls) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  const fs::path raw = dir / "raw.wav", filtered = dir / "filtered.wav";
  Play(raw, kCwSound);
  wallFilterLevel = 0;
  Play(filtered, kCwSound);
  double a[9], b[9];
  const double cutOffHz = ProbeWallFilter(0, a, b) * kCwSound.ValueRateHz();
  const char* script =
      "import sys, wave, numpy as np\n"
      "def spectrum(path):\n"
      "    w = wave.open(path)\n"
      "    x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, 2).astype(float)\n"
      "    f = np.fft.rfftfreq(len(x), 1.0 / w.getframerate())\n"
      "    return f, sum(np.abs(np.fft.rfft(x[:, c])) ** 2 for c in range(2))\n"
      "(f, a), (g, b) = spectrum(sys.argv[1]), spectrum(sys.argv[2])\n"
      "cut = float(sys.argv[3])\n"
      "low_a, low_b = a[f < 100].sum() / a.sum(), b[g < 100].sum() / b.sum()\n"
      "kept = b[g > 2 * cut].sum() / a[f > 2 * cut].sum()\n"
      "print('below 100 Hz: unfiltered %.3f, filtered %.4f; flow kept %.2f' % (low_a, low_b, kept))\n"
      "sys.exit(0 if low_a > 0.5 and low_b < 0.02 and kept > 0.5 else 1)\n";
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3", "-c", script, raw.string(), filtered.string(), std::to_string(cutOffHz)}, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  const double pass[9] = {1, 0, 0, 1, 0, 0, 1, 0, 0};
  HFeImgParam::GetInstance().SetCwWallFilter(pass, pass);
}

// The sound comes from the gate: moved from the lumen into the tissue below
// it (34 to 44 mm), the wave file's power above the wall clutter's band
// (numpy's FFT of both channels) falls fiftyfold and more.
TEST_F(PwSound, TheSoundFollowsTheGateOutOfTheVessel) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  // Through the probe's lowest wall filter, as the tissue's clutter wants.
  wallFilterLevel = 0;
  const fs::path inLumen = dir / "lumen.wav", inTissue = dir / "tissue.wav";
  beam.gateMm = 25.0;
  beam.gateLengthMm = 6.0;
  Play(inLumen);
  beam.gateMm = 39.0;
  beam.gateLengthMm = 10.0;
  Play(inTissue);
  const char* script =
      "import sys, wave, numpy as np\n"
      "def power(path):\n"
      "    w = wave.open(path)\n"
      "    rate, n, width = w.getframerate(), w.getnframes(), w.getsampwidth()\n"
      "    x = np.frombuffer(w.readframes(n), dtype=np.int16 if width == 2 else np.int32).astype(float)\n"
      "    x = x.reshape(-1, w.getnchannels())\n"
      "    f = np.fft.rfftfreq(len(x), 1.0 / rate)\n"
      "    return sum(np.sum(np.abs(np.fft.rfft(x[:, c]))[f > 150] ** 2) for c in range(x.shape[1]))\n"
      "a, b = power(sys.argv[1]), power(sys.argv[2])\n"
      "print(a, b)\n"
      "sys.exit(0 if a > 50 * b else 1)\n";
  const ProgramResult r = RunProgram({"/usr/bin/python3", "-c", script, inLumen.string(), inTissue.string()}, "", {}, true);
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

namespace {
class LinePostFactory : public HImgFactory {
 public:
  HTImgPostprocAlgm* CreatePwPostproc() override { return new HPwImgPostprocAlgm; }
  HTImgPostprocAlgm* CreateCwPostproc() override { return new HCwImgPostprocAlgm; }
};

// The vessel's lines stored in the spectrum's cine as the live image stores
// them, and a strip of kWidth columns to replay them into.
class SpectrumReplaySound : public PwSound {
 protected:
  static constexpr int32_t kWidth = 20;
  explicit SpectrumReplaySound(const SoundKind& kind) : m_kind(kind) {}
  int32_t CineKind() const { return m_kind.cw ? CINE_KIND_CW : CINE_KIND_PW; }
  void SetUp() override {
    PwSound::SetUp();
    HImgFactory::Install(&factory);
    HBeImgParam::ResetTimeLineRecords();
    ASSERT_TRUE(CreateMemoryCine(cine, CineKind(), 0, HSpectralLine::kBytes, kLines));
    Run(m_kind, [this](const uint8_t* record) {
      HCineMemoryAccess memory(CineKind(), 0);
      memory->WriteFrame(record, HSpectralLine::kBytes, -1);
    });
    const int32_t sn = m_kind.cw ? HBaseImgParam::AddCwParam() : HBaseImgParam::AddPwParam();
    (m_kind.cw ? HBaseImgParam::SetCwRect : HBaseImgParam::SetPwRect)(sn, 0, 0, kWidth, 200);
    (m_kind.cw ? HBaseImgParam::SetCwShow : HBaseImgParam::SetPwShow)(sn, true);
    HRealDImgBePara* r = m_kind.cw ? HBeImgParam::GetCwPara(0) : HBeImgParam::GetPwPara(0);
    r->ProcSound = true;
    r->SoundGain = 1;
  }
  void TearDown() override {
    HRealCineDevice::GetInstance().RemovePartition(CineKind(), -1);
    HBeImgParam::ResetTimeLineRecords();
    HImgFactory::Install(nullptr);
    PwSound::TearDown();
  }
  void SetPlaybackSound(bool on) const {
    (m_kind.cw ? HBeImgParam::SetCwIsPlayBackSound : HBeImgParam::SetPwIsPlayBackSound)(0, on);
  }
  // Plays lines first to last back as the cine player does, a line every
  // 10 ms with the strip's window ending at it; the sound kept in wave.
  // False when the sound output never played.
  bool Replay(int32_t first, int32_t last, const fs::path& wave) {
    EXPECT_EQ(HDirectSound::GetInstance().Create(std::make_unique<HNullSoundSink>(clock, wave.string())), 0);
    HRealPWImg pw;
    HRealCWImg cw;
    HRealZivudidImg& image = m_kind.cw ? static_cast<HRealZivudidImg&>(cw) : pw;
    for (int32_t line = first; line <= last; ++line) {
      TImgPageRange pages;
      pages.StartPage = std::max(first, line - kWidth + 1);
      pages.EndPage = line;
      pages.SoundPage = line;
      image.OnRequest(1030, reinterpret_cast<intptr_t>(&pages));
      clock.Advance(10);
    }
    const bool played = HDirectSound::GetInstance().IsPlaying();
    HDirectSound::GetInstance().Release();
    return played;
  }
  // Played back with its sound switched on, a range sounds as its lines did
  // live: the energy lies at the Doppler shifts of the lines replayed (and
  // of the lead of lines the sound runs ahead by).
  void ExpectTheReplayedShifts() {
    SetPlaybackSound(true);
    const fs::path wave = dir / "replay.wav";
    ASSERT_TRUE(Replay(100, 299, wave));
    const int32_t lead = HDImgPostprocAlgm::kSoundLeadMs / 10;
    WriteShifts(dir / "shift.txt", m_kind, 100, 299 + lead);
    ExpectTheFlowsShifts(wave, dir / "shift.txt", m_kind);
  }

  LinePostFactory factory;
  HSurfaceRecorder surface;
  std::vector<uint8_t> cine;

 private:
  SoundKind m_kind;
};

class PwReplaySound : public SpectrumReplaySound {
 protected:
  PwReplaySound() : SpectrumReplaySound(kPwSound) {}
};
class CwReplaySound : public SpectrumReplaySound {
 protected:
  CwReplaySound() : SpectrumReplaySound(kCwSound) {}
};
}  // namespace

TEST_F(PwReplaySound, AReplayedRangeSoundsAtTheDopplerShiftOfItsLines) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  ExpectTheReplayedShifts();
}

// Replayed as live, the CW sound has the flow's pitch: its shifts from the
// slow diastolic flow up, each direction apart (a quadrature filter too short
// for CW's faster sound let the slow shifts' directions run together, and
// the sound sounded about 1.4 times too high).
TEST_F(CwReplaySound, AReplayedRangeSoundsAtTheDopplerShiftOfItsLines) {
  if (!HaveNumpy()) GTEST_SKIP() << "python3 with numpy is not installed";
  ExpectTheReplayedShifts();
}

// CW's replay sounds from its own cine (this fixture has no PW cine), and
// only with its playback sound on.
TEST_F(CwReplaySound, AReplaySoundsFromTheCwLines) {
  SetPlaybackSound(false);
  EXPECT_FALSE(Replay(100, 160, dir / "quiet.wav"));
  SetPlaybackSound(true);
  const fs::path wave = dir / "replay.wav";
  ASSERT_TRUE(Replay(100, 160, wave));
  std::ifstream in(wave, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(bytes.size(), static_cast<size_t>(kWaveHeaderBytes));
  EXPECT_FALSE(std::all_of(bytes.begin() + kWaveHeaderBytes, bytes.end(), [](char b) { return b == 0; }));
}

TEST_F(PwReplaySound, WithoutThePlaybackSoundAReplayIsSilent) {
  SetPlaybackSound(false);
  EXPECT_FALSE(Replay(100, 160, dir / "quiet.wav"));
}
