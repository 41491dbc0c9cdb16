#pragma once
// The process-wide sound device: one looping ring of 16-bit stereo PCM with
// its play and write cursors, a playback frequency, volume and pan. What
// plays it is a sink: an SDL audio device, whose callback takes the frames
// at the play cursor, or a null device, which moves the play cursor on by
// the clock whenever the cursors are read and can keep what it played as a
// WAVE file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pal/HLock.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/CWaveFile.h"

namespace HOperationSystem {
class HMonotonicClock;
}

class HDirectSound;

class HSoundSink {
 public:
  virtual ~HSoundSink() = default;
  virtual const char* Name() const = 0;
  // 0, or a failure code when the sink cannot play.
  virtual int32_t Open(HDirectSound& device, uint32_t frequency) = 0;
  virtual void Close() = 0;
  // Both come with the device stopped or about to start.
  virtual void SetFrequency(uint32_t hertz) = 0;
  virtual void SetRunning(bool on) = 0;
  // Brings the play cursor up to now (the null device plays by the clock; a
  // real device plays on its own thread).
  virtual void Advance() {}
  // Bytes past the play cursor that the sink has already taken.
  virtual uint32_t Ahead() const { return 0; }
};

class HDirectSound {
 public:
  static constexpr uint32_t kRingBytes = 311296;
  static constexpr uint32_t kFrameBytes = 4;
  static constexpr uint32_t kCreateRate = 22050;
  static constexpr uint32_t kPlayLooping = 1;
  // For a stream written just ahead of the play cursor: what has been played
  // goes silent, so a cursor that overtakes a writer fallen behind plays
  // silence, not the sound written a ring earlier.
  static constexpr uint32_t kPlayClearsPlayed = 2;
  static constexpr int32_t kNoDevice = -1;

  static HDirectSound& GetInstance();
  HDirectSound();
  // A device whose ring holds ringBytes (whole frames).
  explicit HDirectSound(uint32_t ringBytes);
  ~HDirectSound();
  HDirectSound(const HDirectSound&) = delete;
  HDirectSound& operator=(const HDirectSound&) = delete;

  // Plays through the given sink; 0, or the sink's failure code.
  int32_t Create(std::unique_ptr<HSoundSink> sink);
  // The sink HALCYRA_SOUND names ("sdl" or "null"); without it the null
  // device for a headless display or a host without sound output, and SDL
  // otherwise, falling back to the null device when SDL has no audio.
  int32_t Create(const char* displayName);
  void Release();
  bool IsCreated() const;
  const char* SinkName() const;
  uint32_t GetRingBytes() const { return m_ringBytes; }

  void Play(uint32_t flags);
  void Stop();
  void SetFrequency(uint32_t hertz);
  uint32_t GetFrequency() const;
  bool IsPlaying() const;
  void GetCurrentPosition(uint32_t* play, uint32_t* write);
  // Never wraps: offset + bytes must not pass the end of the ring.
  void Write(const void* data, uint32_t bytes, uint32_t offset);
  // Hundredths of a decibel: volume -10000..0, pan -10000..10000.
  void SetVolume(int32_t value);
  int32_t GetVolume() const;
  void SetPan(int32_t value);
  int32_t GetPan() const;
  static void FillFormat(HWaveFormat& format, uint32_t samplesPerSecond);

  // The sink takes the next bytes the device plays (whole frames) from the
  // play cursor, with volume, pan and the mixer applied; silence when
  // stopped.
  void Render(uint8_t* out, uint32_t bytes);

 private:
  mutable HOperationSystem::HLock m_lock;
  const uint32_t m_ringBytes;
  std::vector<uint8_t> m_ring;
  // Shared so that a call made outside the lock (a sink may block, or call
  // Render back) keeps its sink alive through a Release on another thread.
  std::shared_ptr<HSoundSink> m_sink;
  uint32_t m_play = 0;
  bool m_playing = false;
  bool m_looping = false;
  bool m_clearsPlayed = false;
  uint32_t m_frequency = kCreateRate;
  int32_t m_volume = 0;
  int32_t m_pan = 0;
};

// A device that plays by the clock: every Advance moves the play cursor by
// the frames due since the last one; with a file name it keeps what it
// played (up to a limit) and writes it as a WAVE file when it closes.
class HNullSoundSink : public HSoundSink {
 public:
  // Played sound kept for the file at most (about 8 minutes at 22,050 Hz).
  static constexpr size_t kMaxKeptBytes = 42u * 1024 * 1024;

  // waveHostPath: a host file name, or empty to keep nothing.
  HNullSoundSink(HOperationSystem::HMonotonicClock& clock, std::string waveHostPath);
  ~HNullSoundSink() override;
  const char* Name() const override { return "null"; }
  int32_t Open(HDirectSound& device, uint32_t frequency) override;
  void Close() override;
  void SetFrequency(uint32_t hertz) override;
  void SetRunning(bool on) override;
  void Advance() override;
  // The bytes kept so far and the rate they were played at.
  const std::vector<uint8_t>& Kept() const { return m_kept; }
  uint32_t KeptRate() const { return m_keptRate; }
  // Writes what was kept; false when there is nothing or the file failed.
  bool WriteWave();

 private:
  HOperationSystem::HMonotonicClock& m_clock;
  std::string m_path;
  HDirectSound* m_device = nullptr;
  uint32_t m_frequency = 0;
  bool m_running = false;
  int64_t m_startUs = 0;
  int64_t m_framesPlayed = 0;
  std::vector<uint8_t> m_scratch;
  std::vector<uint8_t> m_kept;
  uint32_t m_keptRate = 0;
};

// The USB sound output: a device of its own beside the Zivudid audio's, with
// one 128 KiB buffer of 22,050 Hz 16-bit stereo. The main window's creation
// opens it (the same kind of sink as the Zivudid audio's) and the program's
// end releases it; releasing twice is harmless.
class HUsbDirectSound {
 public:
  static constexpr uint32_t kBufferBytes = 0x20000;
  static HUsbDirectSound& GetInstance();
  int32_t Create(const char* displayName) { return m_device.Create(displayName); }
  void Release() { m_device.Release(); }
  bool IsCreated() const { return m_device.IsCreated(); }
  HDirectSound& GetDevice() { return m_device; }

 private:
  HUsbDirectSound() : m_device(kBufferBytes) {}
  HDirectSound m_device;
};

// An SDL audio device fed by SDL's callback from the ring.
std::unique_ptr<HSoundSink> CreateSdlSoundSink();

// Whether the host has something to play through: an audio driver chosen
// for SDL, a sound server's socket in the runtime folder, or a card in the
// kernel's card list (cardsFile). Opening audio on a host without any of
// them only fills the console with the sound library's complaints.
bool HostOffersSound(const char* cardsFile, const char* runtimeDir);

// Writes bytes to a host file through a temporary beside it and a rename.
bool WriteHostFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes);
