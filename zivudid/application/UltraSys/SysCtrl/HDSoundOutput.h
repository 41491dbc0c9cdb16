#pragma once
// The Zivudid sound: every processed block's two channels become a stereo
// 16-bit stream (their difference left, their sum right), raised to at least
// 8,000 Hz by a polyphase interpolator, collected in chunks and written into
// the sound device's looping ring just ahead of its play cursor. The write
// position is kept within a window of the play cursor and jumps back into it
// when it drifts out; what the device has played goes silent, so a write
// position that fell behind is heard as a gap. As a debug aid the stream can
// be dumped to "DSound.bin" and "DSound.wav" in the folder of the setting
// "PresetTempDir".
// Everything runs on the thread that processes the Zivudid lines.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/sound/HSoundMixer.h"

class HDirectSound;

class HDSoundOutput {
 public:
  static constexpr int32_t kRingBytes = 311296;
  static constexpr int32_t kRingSamples = kRingBytes / 2;
  static constexpr int32_t kChunkSamples = 4096;
  static constexpr int32_t kDumpSamples = 131072;
  static constexpr int32_t kInitialRate = 3600;
  static constexpr int32_t kTaps = 8;
  static constexpr int32_t kHistory = kTaps - 1;

  // The interpolator of one output channel.
  struct HChannel {
    int16_t history[kHistory] = {};
    int16_t pending[kHistory] = {};
    int32_t pendingCount = 0;
  };

  explicit HDSoundOutput(HDirectSound* device = nullptr);
  virtual ~HDSoundOutput();
  HDSoundOutput(const HDSoundOutput&) = delete;
  HDSoundOutput& operator=(const HDSoundOutput&) = delete;

  virtual void Reset(int32_t rate);
  // count samples of each channel; the dump buffer holds kDumpSamples.
  virtual void WriteSamples(const float* first, const float* second, int32_t count, float gain, bool dump,
                            int16_t* dumpBuffer);
  virtual void Stop();
  virtual void SetSampleRate(int32_t rate);
  virtual void UpdatePlayPosition();
  virtual bool IsLatencyOutOfRange(int32_t lag) const;
  virtual void Resync(uint32_t playPosition);
  virtual void WriteToDevice(const uint8_t* bytes, int32_t length);
  virtual void DumpRaw(int16_t* dumpBuffer, const int16_t* samples, int32_t count);
  virtual void DumpWave(const uint8_t* bytes, int32_t length);

  // The interpolation factor of a rate: the device plays at factor × rate.
  static int32_t FactorOf(int32_t rate);
  // One channel through the interpolator: the output samples (factor × the
  // samples taken, or 0 while fewer than 8 are held).
  static int32_t Interpolate(HChannel& channel, int32_t factor, const int16_t* in, int32_t n, int16_t* out,
                             std::vector<int16_t>& work);
  // A float sample as a 16-bit one: clamped to [-1, 1], × 32,767, rounded
  // half to even.
  static int16_t ToSample(float value);

  int32_t SampleRate() const { return m_rate; }
  int32_t ChunkSize() const { return m_chunk; }
  int32_t StagingFill() const { return m_fill; }
  int32_t WritePosition() const { return m_writePosition; }
  int32_t DumpCount() const { return m_dumpCount; }
  bool IsPlaying() const { return m_playing; }
  int32_t WriteWraps() const { return m_writeWraps; }
  int32_t PlayWraps() const { return m_playWraps; }
  const int16_t* Staging() const { return m_staging.data(); }

 private:
  HDirectSound& Device();
  void Queue(const int16_t* frames, int32_t samples, bool dump, int16_t* dumpBuffer);

  HDirectSound* m_device;
  int32_t m_rate = kInitialRate;
  int32_t m_fill = 0;
  int32_t m_dumpCount = 0;
  std::vector<int16_t> m_staging;
  int32_t m_chunk = 0;
  int32_t m_writePosition = 0;
  int32_t m_preRoll = 0;
  uint32_t m_previousWrite = 0;
  uint32_t m_previousPlay = 0;
  int32_t m_writeWraps = 0;
  int32_t m_playWraps = 0;
  uint32_t m_updates = 0;
  HSoundMixer m_mixer;
  bool m_playing = false;
  HChannel m_channels[2];
  // Working arrays of one block, grown to the largest block seen.
  std::vector<int16_t> m_in[2], m_out[2], m_frames, m_work;
  std::vector<uint8_t> m_bytes;
};
