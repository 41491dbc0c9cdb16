// The Zivudid sound output on the null device and a fake clock: the stereo
// samples, the interpolator against the signal it raises, the chunks in the
// ring with playback starting on the second, the write position kept within
// its window of the play cursor, and the debug dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/SysCtrl/HDSoundOutput.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
class SoundOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<HNullSoundSink>(clock, "");
    ASSERT_EQ(device.Create(std::move(owned)), 0);
  }
  // count samples of each channel with first = value and second = 0.
  void Block(int32_t count, float value = 0.25f) {
    std::vector<float> a(static_cast<size_t>(count), value), b(static_cast<size_t>(count), 0.0f);
    output.WriteSamples(a.data(), b.data(), count, 1.0f, false, nullptr);
  }
  // One whole chunk at 8,000 Hz (2,048 stereo frames).
  void Chunk() { Block(2048); }

  FakeClock clock;
  HDirectSound device;
  HDSoundOutput output{&device};
};

// The factor-k output of a slow sine against the sine itself: output m·k+i
// stands for input time m - 3 - (k-1-i)/k.
double WorstInterpolationError(int32_t k) {
  HDSoundOutput::HChannel channel;
  std::vector<int16_t> in(400), out(static_cast<size_t>(k) * 400), work;
  const double w = 2 * M_PI * 0.03;
  for (size_t n = 0; n < in.size(); ++n) in[n] = static_cast<int16_t>(std::lround(10000 * std::sin(w * static_cast<double>(n))));
  const int32_t produced = HDSoundOutput::Interpolate(channel, k, in.data(), 400, out.data(), work);
  EXPECT_EQ(produced, 400 * k);
  double worst = 0;
  // From 10 inputs on the history of zeros has passed.
  for (int32_t m = 10; m < 400; ++m) {
    for (int32_t i = 0; i < k; ++i) {
      const double t = m - 3 - static_cast<double>(k - 1 - i) / k;
      worst = std::max(worst, std::fabs(out[static_cast<size_t>(m * k + i)] - 10000 * std::sin(w * t)));
    }
  }
  return worst;
}
}  // namespace

TEST(SoundOutputRates, TheFactorRaisesTheRateToAtLeastEightKilohertz) {
  const struct {
    int32_t rate, factor;
  } cases[] = {{1000, 8}, {2000, 8}, {2001, 4}, {4000, 4}, {4001, 2}, {7999, 2}, {8000, 1}, {44100, 1}};
  for (const auto& c : cases) EXPECT_EQ(HDSoundOutput::FactorOf(c.rate), c.factor) << c.rate;
}

TEST(SoundOutputSamples, FloatsBecomeClampedRoundedSixteenBitSamples) {
  const struct {
    float value;
    int16_t sample;
  } cases[] = {{0.0f, 0}, {1.0f, 32767}, {1.5f, 32767}, {-1.0f, -32767}, {-7.0f, -32767},
               {0.5f, 16384} /* 16383.5 to even */, {-0.5f, -16384}, {0.25f, 8192} /* 8191.75 */};
  for (const auto& c : cases) EXPECT_EQ(HDSoundOutput::ToSample(c.value), c.sample) << c.value;
}

TEST(SoundOutputInterpolation, EachFactorFollowsTheSignalItRaises) {
  // A wrong coefficient or a phase out of order shows as an error of
  // hundreds; the filters' own ripple stays far below that.
  for (int32_t k : {2, 4, 8}) EXPECT_LT(WorstInterpolationError(k), 60.0) << "factor " << k;
}

TEST(SoundOutputInterpolation, ShortBlocksAreHeldAndLeadTheNext) {
  HDSoundOutput::HChannel channel;
  std::vector<int16_t> out(64), work;
  const int16_t first[3] = {100, 200, 300}, second[4] = {400, 500, 600, 700}, third[1] = {800};
  EXPECT_EQ(HDSoundOutput::Interpolate(channel, 4, first, 3, out.data(), work), 0);
  EXPECT_EQ(HDSoundOutput::Interpolate(channel, 4, second, 4, out.data(), work), 0);
  ASSERT_EQ(HDSoundOutput::Interpolate(channel, 4, third, 1, out.data(), work), 32);
  // The last phase repeats the input 3 samples back; the history was zero.
  const int16_t lagged[8] = {0, 0, 0, 100, 200, 300, 400, 500};
  for (int32_t m = 0; m < 8; ++m) EXPECT_EQ(out[static_cast<size_t>(m * 4 + 3)], lagged[m]) << m;
  // The next block continues from the kept history.
  const int16_t fourth[8] = {900, 1000, 1100, 1200, 1300, 1400, 1500, 1600};
  ASSERT_EQ(HDSoundOutput::Interpolate(channel, 4, fourth, 8, out.data(), work), 32);
  EXPECT_EQ(out[3], 600);
  EXPECT_EQ(out[7], 700);
}

TEST_F(SoundOutput, LeftIsTheDifferenceRightTheSumAndAtEightKilohertzNothingIsDelayed) {
  output.Reset(8000);
  const float a[2] = {0.5f, 2.0f}, b[2] = {0.25f, -0.5f};
  output.WriteSamples(a, b, 2, 0.5f, false, nullptr);
  ASSERT_EQ(output.StagingFill(), 4);
  const int16_t* s = output.Staging();
  EXPECT_EQ(s[0], HDSoundOutput::ToSample(0.125f));
  EXPECT_EQ(s[1], HDSoundOutput::ToSample(0.375f));
  EXPECT_EQ(s[2], 32767) << "(2 + 0.5) x 0.5 clips";
  EXPECT_EQ(s[3], HDSoundOutput::ToSample(0.75f));
  EXPECT_EQ(device.GetFrequency(), 8000u);
  output.Reset(3000);
  EXPECT_EQ(device.GetFrequency(), 12000u) << "the device plays at factor x rate";
  EXPECT_EQ(output.StagingFill(), 0);
}

TEST_F(SoundOutput, BeforeTheFirstResetNothingIsQueued) {
  Block(100);
  EXPECT_EQ(output.StagingFill(), 0);
  EXPECT_EQ(output.ChunkSize(), 0);
}

TEST_F(SoundOutput, ChunksFillTheRingAndPlaybackStartsWithTheSecond) {
  output.Reset(8000);
  for (int32_t i = 0; i < 3; ++i) Block(512);
  EXPECT_EQ(output.StagingFill(), 3072);
  Block(512);
  EXPECT_EQ(output.StagingFill(), 0) << "a block that fills the chunk exactly flushes it";
  EXPECT_EQ(output.WritePosition(), 8192);
  EXPECT_FALSE(device.IsPlaying());
  Chunk();
  EXPECT_EQ(output.WritePosition(), 16384);
  EXPECT_TRUE(device.IsPlaying());
  EXPECT_TRUE(output.IsPlaying());
  output.Stop();
  EXPECT_FALSE(device.IsPlaying());
  Chunk();
  EXPECT_TRUE(device.IsPlaying()) << "after a stop the next chunk restarts playback at once";
  // A block larger than a chunk and what is left in it flushes every whole
  // chunk it fills.
  Block(5000);
  EXPECT_EQ(output.WritePosition(), 24576 + 8192 * 2);
  EXPECT_EQ(output.StagingFill(), 2 * 5000 - 2 * 4096);
}

TEST_F(SoundOutput, AChunkCrossingTheEndOfTheRingIsWrittenInTwoPieces) {
  output.Reset(8000);
  Chunk();
  output.Resync(290000);  // the write position moves to 306,384
  ASSERT_EQ(output.WritePosition(), 306384);
  std::vector<float> a(2048), b(2048, 0.0f);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i) / 4096.0f;
  output.WriteSamples(a.data(), b.data(), 2048, 1.0f, false, nullptr);
  EXPECT_EQ(output.WritePosition(), 8192 - (311296 - 306384));
  // Play the whole ring once and look where the frames landed.
  const std::string keep = (std::filesystem::temp_directory_path() / ("cross_" + std::to_string(getpid()) + ".wav")).string();
  auto* sink = new HNullSoundSink(clock, keep);
  ASSERT_EQ(device.Create(std::unique_ptr<HSoundSink>(sink)), 0);
  // The new device starts with an empty ring: write the chunk again there.
  output.Reset(8000);
  output.Resync(290000);
  output.WriteSamples(a.data(), b.data(), 2048, 1.0f, false, nullptr);
  device.Play(HDirectSound::kPlayLooping);
  clock.Advance(9728);
  uint32_t play = 0;
  device.GetCurrentPosition(&play, nullptr);
  const std::vector<uint8_t>& kept = sink->Kept();
  ASSERT_EQ(kept.size(), 311296u);
  auto leftOfFrame = [&](uint32_t ringFrame) { return static_cast<int16_t>(GetLE16(kept.data() + 4 * ringFrame)); };
  EXPECT_EQ(leftOfFrame(306384 / 4), HDSoundOutput::ToSample(0.0f));
  EXPECT_EQ(leftOfFrame(306384 / 4 + 1), HDSoundOutput::ToSample(1.0f / 4096));
  EXPECT_EQ(leftOfFrame(0), HDSoundOutput::ToSample(1228.0f / 4096)) << "frame 1,228 of the chunk starts the ring";
  EXPECT_EQ(leftOfFrame(819), HDSoundOutput::ToSample(2047.0f / 4096));
  EXPECT_EQ(leftOfFrame(820), 0) << "nothing was written after the chunk";
  device.Release();
  std::filesystem::remove(keep);
}

TEST_F(SoundOutput, TheLatencyWindowIsAQuarterChunkToFourChunks) {
  output.Reset(8000);
  const struct {
    int32_t lag;
    bool out;
  } cases[] = {{1023, true}, {1024, false}, {16384, false}, {16385, true}, {-5, true}};
  for (const auto& c : cases) EXPECT_EQ(output.IsLatencyOutOfRange(c.lag), c.out) << c.lag;
}

TEST_F(SoundOutput, AWritePositionThatDriftsOutOfItsWindowJumpsBackAheadOfThePlayCursor) {
  // With the clock standing still the play cursor stays at 0 and the lag
  // grows by a chunk each time: the check on the twelfth chunk finds it too
  // large and puts the write position two chunks (16,384 bytes) ahead.
  output.Reset(8000);
  for (int32_t i = 0; i < 11; ++i) Chunk();
  EXPECT_EQ(output.WritePosition(), 11 * 8192);
  Chunk();
  EXPECT_EQ(output.WritePosition(), 16384);
  // The jump back counts as a write wrap on the next update, so the next
  // check (ten chunks on) finds more than a ring of lag and jumps again.
  Chunk();
  EXPECT_EQ(output.WriteWraps(), 1);
  for (int32_t i = 0; i < 9; ++i) Chunk();
  EXPECT_EQ(output.WritePosition(), 16384);
  EXPECT_EQ(output.WriteWraps(), 0);
}

TEST_F(SoundOutput, AClockInStepWithTheStreamNeedsNoResync) {
  output.Reset(8000);
  Chunk();
  Chunk();
  // Each further chunk (2,048 frames at 8,000 Hz) takes 256 ms to play.
  int32_t expected = 16384;
  for (int32_t i = 0; i < 60; ++i) {
    clock.Advance(256);
    Chunk();
    // The position may stand at the very end of the ring; the next chunk
    // then goes whole to its start.
    expected = expected + 8192 > 311296 ? expected + 8192 - 311296 : expected + 8192;
    ASSERT_EQ(output.WritePosition(), expected) << "chunk " << i;
  }
}

// A writer that falls behind the device (a machine under load): the play
// cursor overtakes the last chunk written and runs on into sound it played a
// ring earlier. That sound must not come again: the loudspeaker would play a
// gate the user has left. What plays there is silence.
TEST_F(SoundOutput, AWriterFallenBehindIsHeardAsSilenceNeverAsAChunkPlayedBefore) {
  const std::string keep = (std::filesystem::temp_directory_path() / ("behind_" + std::to_string(getpid()) + ".wav")).string();
  auto* sink = new HNullSoundSink(clock, keep);
  ASSERT_EQ(device.Create(std::unique_ptr<HSoundSink>(sink)), 0);
  output.Reset(8000);
  // Every chunk at a level of its own, so each played frame tells its chunk.
  int32_t chunks = 0;
  const auto numbered = [&] { Block(2048, static_cast<float>(++chunks) / 1000.0f); };
  numbered();
  numbered();
  // In step for more than a ring (9.728 s), then a chunk every 600 ms where
  // the device plays one in 256 ms.
  for (int32_t i = 0; i < 45; ++i) {
    clock.Advance(256);
    numbered();
  }
  for (int32_t i = 0; i < 25; ++i) {
    clock.Advance(600);
    numbered();
  }
  uint32_t play = 0;
  device.GetCurrentPosition(&play, nullptr);
  const std::vector<uint8_t>& kept = sink->Kept();
  ASSERT_GT(kept.size(), 2 * 311296u) << "the device played past a ring";
  std::map<int16_t, int32_t> framesOf;
  size_t silent = 0;
  for (size_t f = 0; f < kept.size() / 4; ++f) {
    const auto left = static_cast<int16_t>(GetLE16(kept.data() + 4 * f));
    if (left == 0) {
      ++silent;
    } else {
      ++framesOf[left];
    }
  }
  EXPECT_GE(framesOf.size(), 60u) << "most chunks were heard";
  for (const auto& [level, frames] : framesOf) EXPECT_LE(frames, 2048) << "the chunk at level " << level << " played again";
  EXPECT_GT(silent, 2048u * 10) << "the gaps behind the slow writer are silent";
  device.Release();
  std::filesystem::remove(keep);
}

// A writer in step with the device but half a chunk late: the cursor takes
// each chunk's first half before it comes. Read after the write the lag is
// still half a chunk, inside the window, so nothing in the lag alone tells;
// the check must, or half of every chunk plays as silence for ever.
TEST_F(SoundOutput, AWriterInStepButHalfAChunkLateIsPutAheadOfTheCursor) {
  const std::string keep = (std::filesystem::temp_directory_path() / ("late_" + std::to_string(getpid()) + ".wav")).string();
  auto* sink = new HNullSoundSink(clock, keep);
  ASSERT_EQ(device.Create(std::unique_ptr<HSoundSink>(sink)), 0);
  output.Reset(8000);
  Chunk();
  Chunk();
  // The device takes its frames before each chunk comes, as a callback on
  // its own thread does: two chunks and a half (640 ms) first, so that the
  // cursor stands 1,024 frames past the written sound, then a chunk's worth
  // every 256 ms, each just before the chunk.
  uint32_t play = 0;
  clock.Advance(640);
  for (int32_t i = 0; i < 30; ++i) {
    device.GetCurrentPosition(&play, nullptr);
    Chunk();
    clock.Advance(256);
  }
  device.GetCurrentPosition(&play, nullptr);
  // The last 10 chunks played (after the check on the twelfth chunk) hold
  // no silent frame.
  const std::vector<uint8_t>& kept = sink->Kept();
  ASSERT_GT(kept.size(), 4u * 2048 * 10);
  size_t silent = 0;
  for (size_t f = kept.size() / 4 - 2048 * 10; f < kept.size() / 4; ++f)
    if (GetLE16(kept.data() + 4 * f) == 0) ++silent;
  EXPECT_EQ(silent, 0u) << "the first half of each late chunk plays as silence";
  device.Release();
  std::filesystem::remove(keep);
}

TEST_F(SoundOutput, TheThirtySecondDumpedChunkWritesBothFiles) {
  struct Case {
    const char* config;
    bool files;
  } cases[] = {{"[CONFIG]\nPresetTempDir=E:\\dump\\\n", true}, {"[CONFIG]\n", false}};
  for (const Case& c : cases) {
    TempRoot root;
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", c.config);
    root.WriteFile("E:\\dump\\keep.txt", "");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    output.Reset(3000);  // factor 4: 512 inputs make one chunk
    std::vector<int16_t> dump(HDSoundOutput::kDumpSamples);
    std::vector<float> a(512), b(512, 0.0f);
    for (int32_t chunk = 0; chunk < 32; ++chunk) {
      for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(chunk) / 64.0f;
      output.WriteSamples(a.data(), b.data(), 512, 1.0f, true, dump.data());
    }
    EXPECT_EQ(output.DumpCount(), 0);
    const std::filesystem::path dir = root.Host("E:\\dump");
    EXPECT_EQ(std::filesystem::exists(dir / "DSound.bin"), c.files);
    if (!c.files) continue;
    EXPECT_EQ(std::filesystem::file_size(dir / "DSound.bin"), 253952u);
    const std::string wave = root.ReadFile("E:\\dump\\DSound.wav");
    HWaveFormat format;
    size_t offset = 0;
    uint32_t bytes = 0;
    ASSERT_TRUE(ParseWaveFile(reinterpret_cast<const uint8_t*>(wave.data()), wave.size(), &format, &offset, &bytes, nullptr));
    EXPECT_EQ(bytes, 253952u);
    EXPECT_EQ(format.samplesPerSec, 12000u) << "the rate the device plays";
    // The last kept chunk is the thirty-first (value 30/64 leads it, after
    // the interpolator's delay); the thirty-second was dropped.
    const auto* last = reinterpret_cast<const uint8_t*>(wave.data()) + offset + bytes - 4;
    EXPECT_EQ(static_cast<int16_t>(GetLE16(last)), HDSoundOutput::ToSample(30.0f / 64));
  }
  HEnvironmentConfig::Instance().Reset();
}
