// The sound ring played by the null device on a fake clock: the play cursor
// follows the clock and loops, what is played is what was written (scaled by
// volume, pan and the mixer), and what was played comes back from the WAVE
// file it keeps. The WAVE reader and writer on their own, and SDL's dummy
// driver behind the same ring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HSoundMixer.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace fs = std::filesystem;

namespace {
// A ring of frames whose left sample is the frame number and right its
// negation, so every played byte tells where it came from.
std::vector<uint8_t> NumberedFrames(uint32_t frames, int32_t start = 0) {
  // Two signed 16-bit samples make a frame, so frame f starts at byte 4 * f: left in the first two
  // bytes, right in the next two.
  std::vector<uint8_t> out(frames * 4);
  for (uint32_t f = 0; f < frames; ++f) {
    // The remainder keeps the value inside int16_t, and its negation too. Frames 30000 apart
    // therefore hold equal samples: frame 30001 reads 1 again.
    const auto v = static_cast<int16_t>((start + static_cast<int32_t>(f)) % 30000);
    PutLE16(out.data() + 4 * f, static_cast<uint16_t>(v));
    PutLE16(out.data() + 4 * f + 2, static_cast<uint16_t>(-v));
  }
  return out;
}

// The index counts frames, not bytes. Channel 0 is the left sample and channel 1 the right, which
// lies two bytes further on.
int16_t SampleAt(const std::vector<uint8_t>& bytes, size_t frame, int32_t channel) {
  return static_cast<int16_t>(GetLE16(bytes.data() + 4 * frame + 2 * channel));
}

// A file that cannot be opened gives an empty vector, so callers notice it by the size or by a
// failed parse.
std::vector<uint8_t> ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Puts a device on a null sink driven by the fake clock. At 8000 Hz with 4-byte frames a
// millisecond is 32 bytes, the figure behind the positions and sizes in these tests.
class NullDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mixer settings are shared by the whole process, so they are reset before and after each
    // test. Otherwise a mute left by one test would silence the next.
    HSoundMixer::ResetAll();
    auto owned = std::make_unique<HNullSoundSink>(clock, keepPath);
    // The device takes ownership on the next line. This plain pointer is kept only to look at the
    // recorded bytes, and must not be used once the device has been released.
    sink = owned.get();
    ASSERT_EQ(device.Create(std::move(owned)), 0);
    device.SetFrequency(8000);
  }
  void TearDown() override {
    // The device is released before the file is removed, because the recording is only expected to
    // be complete on disk after the release.
    device.Release();
    HSoundMixer::ResetAll();
    std::remove(keepPath.c_str());
  }
  // Asking for the position also brings the null sink up to the fake clock. Tests that look at
  // Kept() after moving the clock call this first, even when they ignore the result.
  uint32_t Play() {
    uint32_t play = 0, write = 0;
    device.GetCurrentPosition(&play, &write);
    EXPECT_EQ(write, play) << "the null device takes nothing ahead of its cursor";
    return play;
  }

  // The process number in the name keeps test processes running side by side from writing to the
  // same file.
  std::string keepPath = (fs::temp_directory_path() / ("ring_" + std::to_string(getpid()) + ".wav")).string();
  // Declared before the device so that it is destroyed after it: the sink inside the device goes
  // on reading this clock.
  FakeClock clock;
  HDirectSound device;
  HNullSoundSink* sink = nullptr;
};
}  // namespace

TEST_F(NullDevice, ThePlayCursorFollowsTheClockLoopsAndRewindsOnStop) {
  EXPECT_EQ(Play(), 0u);
  clock.Advance(500);
  EXPECT_EQ(Play(), 0u) << "not playing: the cursor stays";
  device.Play(HDirectSound::kPlayLooping);
  // The advances add up, so the rows depend on their order: 1 + 999 + 8728 = 9728 ms, and 9728 *
  // 32 = 311296 bytes, where the cursor is back at 0. The last row lets no time pass and must not
  // move it.
  struct Step {
    int64_t advanceMs;
    uint32_t play;
  } steps[] = {
      {1, 32},          // 8 frames a millisecond
      {999, 32000},
      {8728, 0},  // 9.728 s is exactly the ring of 77,824 frames
      {1, 32},
      {0, 32},
  };
  for (const Step& s : steps) {
    clock.Advance(s.advanceMs);
    EXPECT_EQ(Play(), s.play) << "after " << s.advanceMs << " ms";
  }
  device.Stop();
  EXPECT_EQ(Play(), 0u);
  EXPECT_FALSE(device.IsPlaying());
  device.Play(0);
  // 20000 ms is more than two rings of sound, so a device that looped by mistake would still be
  // playing here.
  clock.Advance(20000);
  EXPECT_EQ(Play(), 0u) << "without looping it plays the ring once and stops at its start";
  EXPECT_FALSE(device.IsPlaying());
}

TEST_F(NullDevice, PlaysWhatWasWrittenWhereItWasWrittenAndKeepsItAsAWaveFile) {
  const std::vector<uint8_t> ring = NumberedFrames(HDirectSound::kRingBytes / 4);
  // The last write ends exactly at the end of the ring; one past it is
  // refused whole.
  device.Write(ring.data(), 300000, 0);
  // The first write covers bytes 0 to 299999 and this one the other 11296, which together fill the
  // ring of 311296 bytes.
  device.Write(ring.data() + 300000, HDirectSound::kRingBytes - 300000, 300000);
  const std::vector<uint8_t> junk(16, 0x55);
  // Half of these 16 bytes would fit before the end. Had they been stored, or wrapped to the
  // start, the 0x55 bytes would break the comparison with the ring below.
  device.Write(junk.data(), 16, HDirectSound::kRingBytes - 8);
  device.Write(junk.data(), 16, HDirectSound::kRingBytes + 4);
  device.Play(HDirectSound::kPlayLooping);
  clock.Advance(9728 + 1000);  // the whole ring and one more second
  Play();
  const std::vector<uint8_t>& kept = sink->Kept();
  // 10728 ms at 32 bytes each are 343296 bytes: one ring of 311296 and 32000 of the second pass.
  ASSERT_EQ(kept.size(), HDirectSound::kRingBytes + 32000u);
  EXPECT_TRUE(std::equal(ring.begin(), ring.end(), kept.begin()));
  EXPECT_TRUE(std::equal(kept.begin() + HDirectSound::kRingBytes, kept.end(), ring.begin())) << "it loops";
  // The size is copied now because the reference above belongs to the sink, which the release on
  // the next line may destroy.
  const size_t played = kept.size();
  device.Release();
  const std::vector<uint8_t> file = ReadHost(keepPath);
  HWaveFormat format;
  size_t offset = 0;
  uint32_t bytes = 0;
  ASSERT_TRUE(ParseWaveFile(file.data(), file.size(), &format, &offset, &bytes, nullptr));
  EXPECT_EQ(format.samplesPerSec, 8000u);
  EXPECT_EQ(format.avgBytesPerSec, 32000u);
  ASSERT_EQ(bytes, played);
  // The offset found by the parser is where the samples begin, behind the headers. Only the first
  // pass is compared; the length check above covers the rest.
  EXPECT_TRUE(std::equal(ring.begin(), ring.end(), file.begin() + static_cast<std::ptrdiff_t>(offset)));
}

// A stream's device plays each byte written once: its second pass over the
// ring is silent but for what the writer put there since.
TEST_F(NullDevice, AStreamsRingGoesSilentWhereItWasPlayed) {
  const std::vector<uint8_t> ring = NumberedFrames(HDirectSound::kRingBytes / 4);
  device.Write(ring.data(), HDirectSound::kRingBytes, 0);
  device.Play(HDirectSound::kPlayLooping | HDirectSound::kPlayClearsPlayed);
  clock.Advance(9728 + 1000);
  // The cursor is 32000 bytes into the second pass, so the write at 48000 below lands 16000 bytes
  // ahead of it and is still to be played.
  ASSERT_EQ(Play(), 32000u);
  const std::vector<uint8_t> fresh = NumberedFrames(8, 20000);
  device.Write(fresh.data(), 32, 48000);
  clock.Advance(1000);
  Play();
  const std::vector<uint8_t>& kept = sink->Kept();
  ASSERT_EQ(kept.size(), HDirectSound::kRingBytes + 64000u);
  EXPECT_TRUE(std::equal(ring.begin(), ring.end(), kept.begin())) << "the first pass plays what was written";
  // The expected second pass, indexed by ring offset: 64000 bytes of silence, with the 32 fresh
  // bytes at 48000, the same offset at which they were written.
  std::vector<uint8_t> second(64000, 0);
  std::copy(fresh.begin(), fresh.end(), second.begin() + 48000);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), kept.begin() + HDirectSound::kRingBytes))
      << "the second pass plays only the new frames";
}

TEST_F(NullDevice, VolumePanAndTheMixerScaleWhatIsPlayed) {
  const std::vector<uint8_t> frames = NumberedFrames(8, 10000);
  // Volume and pan are in hundredths of a decibel, so the gain is 10^(value / 2000): -600 gives
  // 0.50119. A positive pan lowers the left channel and a negative one the right: 2000 gives 10^-1
  // = 0.1 on the left. The mixer percentage scales linearly.
  struct Case {
    int32_t volume, pan;
    bool muteWave;
    int32_t wavePercent;
    double left, right;
  } cases[] = {
      {0, 0, false, 100, 1.0, 1.0},
      {-600, 0, false, 100, 0.50119, 0.50119},
      {0, 2000, false, 100, 0.1, 1.0},
      {0, -10000, false, 100, 1.0, 0.0},
      {-20000, 0, false, 100, 1e-5, 1e-5},  // clamped to -10000 (-100 dB)
      {0, 0, true, 100, 0.0, 0.0},
      {0, 0, false, 50, 0.5, 0.5},
  };
  // This object is never handed to the device. Its settings reach playback through the state that
  // mixers share.
  HSoundMixer mixer;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan << " mute " << c.muteWave << " wave "
                                    << c.wavePercent);
    device.SetVolume(c.volume);
    device.SetPan(c.pan);
    mixer.SetMute(HSoundMixer::LINE_WAVE, c.muteWave);
    mixer.SetVolume(HSoundMixer::LINE_WAVE, c.wavePercent);
    // Stop rewinds the cursor, so each case writes its frames at offset 0 and plays them from
    // there.
    device.Write(frames.data(), 32, 0);
    device.Play(HDirectSound::kPlayLooping);
    // The recording keeps growing from case to case, so each case looks only at the 32 bytes (8
    // frames, 1 ms) added after this point.
    const size_t before = sink->Kept().size();
    clock.Advance(1);
    Play();
    device.Stop();
    const std::vector<uint8_t>& kept = sink->Kept();
    ASSERT_EQ(kept.size(), before + 32);
    for (size_t f = 0; f < 8; ++f) {
      const double v = 10000.0 + static_cast<double>(f);
      // The tolerance covers rounding to whole samples and the shortened decibel factors in the
      // table: 2 steps at a level of 10000.
      EXPECT_NEAR(SampleAt(kept, before / 4 + f, 0), v * c.left, 1.0 + v * 1e-4) << "frame " << f;
      EXPECT_NEAR(SampleAt(kept, before / 4 + f, 1), -v * c.right, 1.0 + v * 1e-4);
    }
  }
  // The last case played at half level through the mixer alone, which must not show up in the
  // device's own volume.
  EXPECT_EQ(device.GetVolume(), 0);
}

TEST(SoundDevice, WithoutASinkNothingPlaysAndTheCursorsReadZero) {
  HDirectSound device;
  const std::vector<uint8_t> frames = NumberedFrames(4);
  device.Write(frames.data(), 16, 0);
  device.Play(HDirectSound::kPlayLooping);
  device.SetVolume(-100);
  // Both start at 7 so that the zeros below prove that the call wrote them.
  uint32_t play = 7, write = 7;
  device.GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 0u);
  EXPECT_FALSE(device.IsPlaying());
  // The -100 set above was not kept, as there was no sink to take it.
  EXPECT_EQ(device.GetVolume(), 0);
  HWaveFormat f;
  HDirectSound::FillFormat(f, 22050);
  EXPECT_EQ(f.avgBytesPerSec, 88200u);
  EXPECT_EQ(f.blockAlign, 4);
}

// A sink whose cursor update waits until the test lets it go, standing in
// for a real device's thread being slow while the device is released.
class HeldSink : public HSoundSink {
 public:
  // The flags live outside the sink because the test reads destroyed after the sink is gone. The
  // one mutex guards them all, and the one condition variable serves both directions, each waiter
  // checking its own flag.
  struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool inAdvance = false, open = false, destroyed = false, closed = false;
  };
  explicit HeldSink(Gate& gate) : m_gate(gate) {}
  ~HeldSink() override {
    std::lock_guard<std::mutex> lock(m_gate.m);
    m_gate.destroyed = true;
  }
  const char* Name() const override { return "held"; }
  int32_t Open(HDirectSound&, uint32_t) override { return 0; }
  // This can take the mutex while another thread is held in Advance, since waiting on the
  // condition variable gives the mutex up.
  void Close() override {
    std::lock_guard<std::mutex> lock(m_gate.m);
    m_gate.closed = true;
  }
  void SetFrequency(uint32_t) override {}
  void SetRunning(bool) override {}
  void Advance() override {
    std::unique_lock<std::mutex> lock(m_gate.m);
    m_gate.inAdvance = true;
    m_gate.cv.notify_all();
    // The gate stays open once opened, so a later call passes straight through. The predicate also
    // covers a gate opened before the wait begins.
    m_gate.cv.wait(lock, [this] { return m_gate.open; });
  }

 private:
  Gate& m_gate;
};

TEST(SoundDevice, AReleaseWhileAnotherThreadPlaysKeepsTheSinkUntilThatCallReturns) {
  HDirectSound device;
  HeldSink::Gate gate;
  ASSERT_EQ(device.Create(std::make_unique<HeldSink>(gate)), 0);
  std::thread player([&] { device.Play(HDirectSound::kPlayLooping); });
  {
    std::unique_lock<std::mutex> lock(gate.m);
    // Without this wait the release could run before the player had entered the sink, and the test
    // would prove nothing.
    gate.cv.wait(lock, [&] { return gate.inAdvance; });
  }
  // The player is inside the sink, outside the device's lock.
  device.Release();
  {
    std::lock_guard<std::mutex> lock(gate.m);
    EXPECT_TRUE(gate.closed);
    EXPECT_FALSE(gate.destroyed) << "the sink went while a call was still in it";
    gate.open = true;
  }
  gate.cv.notify_all();
  // The join makes sure that the player's call has ended, and with it its hold on the sink, before
  // destroyed is read.
  player.join();
  std::lock_guard<std::mutex> lock(gate.m);
  EXPECT_TRUE(gate.destroyed) << "the last call's end lets the sink go";
  EXPECT_FALSE(device.IsCreated());
}

TEST(SoundDevice, SdlsDummyDriverPlaysTheSameRing) {
  // The dummy driver needs no sound hardware; it plays on SDL's own thread,
  // so only opening, reopening at a new rate and closing are checked here.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  HDirectSound device;
  ASSERT_EQ(device.Create(CreateSdlSoundSink()), 0);
  EXPECT_STREQ(device.SinkName(), "sdl");
  device.SetFrequency(16000);
  EXPECT_EQ(device.GetFrequency(), 16000u);
  const std::vector<uint8_t> frames = NumberedFrames(1024);
  device.Write(frames.data(), static_cast<uint32_t>(frames.size()), 0);
  device.Play(HDirectSound::kPlayLooping);
  uint32_t play = 0, write = 0;
  device.GetCurrentPosition(&play, &write);
  EXPECT_LT(play, HDirectSound::kRingBytes);
  // The ring size is added before subtracting because write may already have wrapped to a smaller
  // value than play. With play 311288 and write 8 the lead is 16 bytes, a whole number of frames.
  EXPECT_EQ((write + HDirectSound::kRingBytes - play) % HDirectSound::kRingBytes % 4, 0u);
  device.Stop();
  device.Release();
  EXPECT_FALSE(device.IsCreated());
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundDevice, TheChoiceFollowsTheSettingAndTheDisplay) {
  // A null sound means that the variable is unset, and only then does the display decide. The
  // first and last rows set it against what the display would suggest, and the setting wins.
  struct Case {
    const char* sound;
    const char* display;
    const char* sink;
  } cases[] = {{"null", "sdl", "null"}, {nullptr, "headless", "null"}, {"sdl", "headless", "sdl"}};
  // The environment belongs to the whole process, so it is put back at the end. The dummy driver
  // lets the "sdl" row open on a machine without a sound card.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const Case& c : cases) {
    if (c.sound) setenv("HALCYRA_SOUND", c.sound, 1);
    else unsetenv("HALCYRA_SOUND");
    HDirectSound device;
    ASSERT_EQ(device.Create(c.display), 0);
    EXPECT_STREQ(device.SinkName(), c.sink) << (c.sound ? c.sound : "-") << " " << c.display;
    device.Release();
  }
  unsetenv("HALCYRA_SOUND");
  unsetenv("SDL_AUDIODRIVER");
}

// The USB sound output's device: its own 128 KiB buffer at 22,050 Hz beside
// the Zivudid audio's, opened on SDL's dummy driver and on the null device,
// its cursors inside that buffer; releasing twice is harmless and leaves the
// Zivudid audio's device alone.
TEST(SoundDevice, TheUsbSoundOutputHasABufferOfItsOwn) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  HUsbDirectSound& usb = HUsbDirectSound::GetInstance();
  // Both passes use the same single instance, so the second also checks that it can be created
  // again after a release. The display argument stays "sdl"; the setting alone changes the sink.
  for (const char* sound : {"sdl", "null"}) {
    setenv("HALCYRA_SOUND", sound, 1);
    ASSERT_EQ(usb.Create("sdl"), 0) << sound;
    HDirectSound& device = usb.GetDevice();
    EXPECT_STREQ(device.SinkName(), sound);
    EXPECT_EQ(device.GetRingBytes(), 0x20000u);
    EXPECT_EQ(device.GetFrequency(), 22050u);
    EXPECT_NE(&device, &HDirectSound::GetInstance());
    // 0x20000 bytes are 32768 frames, which fill this buffer exactly in one write at offset 0.
    const std::vector<uint8_t> frames = NumberedFrames(0x20000 / 4);
    device.Write(frames.data(), 0x20000, 0);
    device.Play(HDirectSound::kPlayLooping);
    uint32_t play = 0, write = 0;
    device.GetCurrentPosition(&play, &write);
    EXPECT_LT(play, 0x20000u);
    EXPECT_LT(write, 0x20000u);
    usb.Release();
    usb.Release();
    EXPECT_FALSE(usb.IsCreated());
  }
  EXPECT_FALSE(HDirectSound::GetInstance().IsCreated());
  unsetenv("HALCYRA_SOUND");
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundDevice, TheHostOffersSoundOnlyWithACardASoundServerOrAChosenDriver) {
  // Sound settings of the machine running the test must not answer in place of the files that each
  // row lays out.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("PULSE_SERVER");
  TempRoot root;
  const std::string cards = root.Path() + "/cards", runtime = root.Path() + "/run";
  // The folder has to exist beforehand, since opening a file for writing does not create its
  // parent folders.
  fs::create_directories(runtime + "/pulse");
  struct Case {
    const char* cards;  // null: no card list at all
    const char* socket;
    bool offered;
  } cases[] = {
      {nullptr, nullptr, false},
      {"--- no soundcards ---\n", nullptr, false},
      {" 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n                      HDA Intel PCH at 0xf7f10000\n",
       nullptr, true},
      {nullptr, "/pulse/native", true},
      {"--- no soundcards ---\n", "/pipewire-0", true},
  };
  for (const Case& c : cases) {
    // What the previous row left is removed first. Removing a file that is not there is no error,
    // so the first row needs no special case.
    fs::remove(cards);
    fs::remove(runtime + "/pulse/native");
    fs::remove(runtime + "/pipewire-0");
    if (c.cards) std::ofstream(cards) << c.cards;
    // An ordinary empty file takes the socket's place: the row expects its presence at that path
    // to be enough.
    if (c.socket) std::ofstream(runtime + c.socket) << "";
    EXPECT_EQ(HostOffersSound(cards.c_str(), runtime.c_str()), c.offered)
        << (c.cards ? c.cards : "no list") << (c.socket ? c.socket : "");
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(HostOffersSound(nullptr, nullptr)) << "a driver chosen for SDL is taken as it is";
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundMixer, VolumesAreInPercentOfTheControlMaximum) {
  HSoundMixer::ResetAll();
  HSoundMixer mixer;
  ASSERT_TRUE(mixer.SetControlValue(HSoundMixer::LINE_WAVE, 32767));
  // 32767 of 65535 is 49.998 percent, and the fraction is dropped rather than rounded up to 50.
  EXPECT_EQ(mixer.GetVolume(HSoundMixer::LINE_WAVE), 49);
  ASSERT_TRUE(mixer.SetVolume(HSoundMixer::LINE_WAVE, 100));
  EXPECT_EQ(mixer.GetControlValue(HSoundMixer::LINE_WAVE), 65535u);
  EXPECT_TRUE(mixer.SetMute(HSoundMixer::LINE_MICROPHONE, true));
  EXPECT_TRUE(mixer.GetMute(HSoundMixer::LINE_MICROPHONE));
  EXPECT_FLOAT_EQ(HSoundMixer::OutputGain(), 1.0f) << "the microphone is not played";
  // Line numbers just outside the range are refused by the setters, and the getters answer with
  // unmuted and 0.
  for (int32_t line : {-1, 4}) {
    EXPECT_FALSE(mixer.SetMute(line, true));
    EXPECT_FALSE(mixer.GetMute(line));
    EXPECT_FALSE(mixer.SetVolume(line, 10));
    EXPECT_EQ(mixer.GetVolume(line), 0);
  }
  HSoundMixer::ResetAll();
}

TEST(WaveFile, TenBytesMakeASixtySixByteFileThatReadsBack) {
  TempRoot root;
  // This puts the folder in place that the wave file is then created in.
  root.WriteFile("E:\\dump\\keep.txt", "");
  HWaveFormat format;
  HDirectSound::FillFormat(format, 8000);
  const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  {
    CWaveFile wave;
    ASSERT_EQ(wave.Open("E:\\dump\\ten.wav", &format, CWaveFile::kModeWrite), HWaveResult::kOk);
    uint32_t written = 0;
    ASSERT_EQ(wave.Write(10, ten, &written), HWaveResult::kOk);
    EXPECT_EQ(written, 10u);
    ASSERT_EQ(wave.Close(), HWaveResult::kOk);
  }
  const std::string bytes = root.ReadFile("E:\\dump\\ten.wav");
  // The 66 bytes are 12 for the RIFF header, 24 for the fmt chunk, 12 for fact, 8 for the data
  // header and 10 of samples. The RIFF size leaves out its own first 8 bytes, hence 58.
  ASSERT_EQ(bytes.size(), 66u);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(std::string(bytes, 0, 4), "RIFF");
  EXPECT_EQ(GetLE32(p + 4), 58u);
  EXPECT_EQ(std::string(bytes, 36, 4), "fact");
  EXPECT_EQ(GetLE32(p + 44), 0u);
  EXPECT_EQ(std::string(bytes, 48, 4), "data");
  EXPECT_EQ(GetLE32(p + 52), 10u);
  EXPECT_EQ(GetLE32(p + 24), 8000u);

  CWaveFile reader;
  ASSERT_EQ(reader.Open("E:\\dump\\ten.wav", nullptr, CWaveFile::kModeRead), HWaveResult::kOk);
  EXPECT_EQ(reader.GetSize(), 10u);
  ASSERT_NE(reader.GetFormat(), nullptr);
  EXPECT_EQ(reader.GetFormat()->samplesPerSec, 8000u);
  uint8_t back[16] = {};
  uint32_t got = 0;
  ASSERT_EQ(reader.Read(back, 16, &got), HWaveResult::kOk);
  ASSERT_EQ(got, 10u);
  EXPECT_TRUE(std::equal(ten, ten + 10, back));
  // Reaching the end is not an error: the read succeeds and reports 0 bytes, so a reading loop has
  // to stop on the count.
  ASSERT_EQ(reader.Read(back, 16, &got), HWaveResult::kOk);
  EXPECT_EQ(got, 0u) << "nothing after the data";
  EXPECT_EQ(reader.Read(nullptr, 16, &got), HWaveResult::kInvalidArgument);
  EXPECT_EQ(reader.Write(1, ten, &got), HWaveResult::kNotInitialized);
  EXPECT_NE(reader.Open("E:\\dump\\absent.wav", nullptr, CWaveFile::kModeRead), HWaveResult::kOk);

  CWaveFile memory;
  EXPECT_EQ(memory.OpenFromMemory(ten, 10, &format, CWaveFile::kModeWrite), HWaveResult::kNotImplemented);
  ASSERT_EQ(memory.OpenFromMemory(ten, 10, &format, CWaveFile::kModeRead), HWaveResult::kOk);
  ASSERT_EQ(memory.Read(back, 4, &got), HWaveResult::kOk);
  ASSERT_EQ(memory.Read(back, 16, &got), HWaveResult::kOk);
  // The first read took 4 of the 10 bytes. This one asks for 16, gets the 6 that are left, and
  // starts with the fifth byte.
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(back[0], 5);
  EXPECT_EQ(memory.Write(1, ten, &got), HWaveResult::kNotImplemented);
}

TEST(WaveFile, TheReaderChecksEverySizeAgainstTheBytesPresent) {
  HWaveFormat pcm;
  HDirectSound::FillFormat(pcm, 11025);
  const std::vector<uint8_t> samples = NumberedFrames(5);
  const std::vector<uint8_t> good = BuildWaveFile(pcm, samples.data(), 20);
  HWaveFormat other = pcm;
  other.tag = 2;
  other.extra = {9, 8, 7};
  const std::vector<uint8_t> extra = BuildWaveFile(other, samples.data(), 20);
  // The vector is taken by value, so each edit works on a copy and the good file stays whole for
  // the other rows.
  auto edited = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    PutLE32(b.data() + at, v);
    return b;
  };
  // The offsets follow the writer's layout: fmt size at 16, extra size at 36, data header at 48,
  // data size at 52. An overlong data chunk is cut to what is there (20 bytes less 6 leaves 14),
  // while an overlong fmt chunk or extra size fails. For a failure, step names the stage that gave
  // up.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool ok;
    uint32_t dataBytes;
    const char* step;
  } cases[] = {
      {"whole", good, true, 20, nullptr},
      {"non-PCM with extra bytes", extra, true, 20, nullptr},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 10), false, 0, "mmioDescend"},
      {"not WAVE", edited(good, 8, 0x45564157u ^ 1u), false, 0, "mmioFOURCC"},
      {"fmt shorter than 16", edited(good, 16, 14), false, 0, "sizeof(PCMWAVEFORMAT)"},
      {"fmt longer than the file", edited(good, 16, 0x7FFFFFF0u), false, 0, "mmioDescend"},
      {"data longer than the file", edited(good, 52, 0xFFFFFFF0u), true, 20, nullptr},
      {"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 6), true, 14, nullptr},
      {"extra size beyond its chunk", edited(extra, 36, 0x0000FFFFu), false, 0, "mmioRead"},
      {"no data chunk", std::vector<uint8_t>(good.begin(), good.begin() + 48), false, 0, "mmioDescend"},
  };
  for (const Case& c : cases) {
    HWaveFormat f;
    size_t offset = 0;
    uint32_t bytes = 0;
    const char* step = nullptr;
    const bool ok = ParseWaveFile(c.bytes.data(), c.bytes.size(), &f, &offset, &bytes, &step);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (ok) {
      EXPECT_EQ(bytes, c.dataBytes) << c.what;
      // Whatever size the header claims, the reported range must lie inside the buffer, since
      // callers index by it directly.
      EXPECT_LE(offset + bytes, c.bytes.size()) << c.what;
      EXPECT_EQ(f.samplesPerSec, 11025u) << c.what;
    } else {
      EXPECT_STREQ(step, c.step) << c.what;
    }
  }
  HWaveFormat f;
  // The offset, size and step outputs may be null when the caller wants only the format.
  ASSERT_TRUE(ParseWaveFile(extra.data(), extra.size(), &f, nullptr, nullptr, nullptr));
  EXPECT_EQ(f.extra, (std::vector<uint8_t>{9, 8, 7}));
}
