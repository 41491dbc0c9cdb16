/*
 * Turns blocks of two float channels into 16-bit stereo and feeds them to a looping device ring.
 * WriteSamples mixes, interpolates and interleaves a block, Queue gathers the result in m_staging,
 * and each full chunk goes through WriteToDevice, which also starts playback. After each chunk
 * UpdatePlayPosition tracks the distance between writer and play cursor and lets Resync move the
 * writer when it leaves the window. Reset or SetSampleRate has to come first, because m_chunk
 * starts at 0 and WriteSamples does nothing until it is set.
 */
#include "zivudid/application/UltraSys/SysCtrl/HDSoundOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/CWaveFile.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
// Phase rows of 8 taps (oldest input first); the last phase of every factor
// is the input itself, 3 samples back.
constexpr float kFactor2[1][8] = {{-0.01221f, 0.048102f, -0.153257f, 0.614813f, 0.614813f, -0.153257f, 0.048102f, -0.01221f}};
// The rows lie a quarter, a half and three quarters of the way from the fourth tap to the fifth,
// so the last row is the first one reversed.
constexpr float kFactor4[3][8] = {
    {-0.00829f, 0.0398f, -0.13865f, 0.89127f, 0.27374f, -0.07564f, 0.019f, -0.0048f},
    {-0.00819f, 0.03947f, -0.14476f, 0.6113f, 0.6113f, -0.14476f, 0.03947f, -0.00819f},
    {-0.0048f, 0.019f, -0.07564f, 0.27374f, 0.89127f, -0.13865f, 0.0398f, -0.00829f}};
// Row 3, the halfway point, equals the single row of factor 2, and rows 4 to 6 are rows 2 to 0
// reversed. An edit to one row has to be repeated in its mirror.
constexpr float kFactor8[7][8] = {
    {-0.00788f, 0.028999f, -0.090463f, 0.972384f, 0.124994f, -0.038597f, 0.011208f, -0.003212f},
    {-0.012178f, 0.046237f, -0.144052f, 0.892532f, 0.277346f, -0.08203f, 0.024554f, -0.006521f},
    {-0.013343f, 0.051928f, -0.163001f, 0.769018f, 0.445526f, -0.123175f, 0.037852f, -0.009685f},
    {-0.01221f, 0.048102f, -0.153257f, 0.614813f, 0.614813f, -0.153257f, 0.048102f, -0.01221f},
    {-0.009685f, 0.037852f, -0.123175f, 0.445526f, 0.769018f, -0.163001f, 0.051928f, -0.013343f},
    {-0.006521f, 0.024554f, -0.08203f, 0.277346f, 0.892532f, -0.144052f, 0.046237f, -0.012178f},
    {-0.003212f, 0.011208f, -0.038597f, 0.124994f, 0.972384f, -0.090463f, 0.028999f, -0.00788f}};

// The phase must be below factor - 1, as the last phase has no row. Factor 1 does not get here,
// because WriteSamples then skips the interpolator.
const float* PhaseRow(int32_t factor, int32_t phase) {
  switch (factor) {
    case 2: return kFactor2[phase];
    case 4: return kFactor4[phase];
    default: return kFactor8[phase];
  }
}

// May be null, which the callers check. They join the file name straight on, so the text must end
// in a path separator for the file to land inside the folder.
const char* TempFolder() { return HEnvironmentConfig::Instance().GetValue("PresetTempDir"); }
}  // namespace

HDSoundOutput::HDSoundOutput(HDirectSound* device) : m_device(device), m_staging(kRingSamples, 0) {
  m_mixer.SetMute(HSoundMixer::LINE_SPEAKERS, false);
  m_mixer.SetMute(HSoundMixer::LINE_WAVE, false);
  m_mixer.SetVolume(HSoundMixer::LINE_WAVE, 100);
}

HDSoundOutput::~HDSoundOutput() = default;

// Looked up on each use; without a device given to the constructor the shared instance serves.
HDirectSound& HDSoundOutput::Device() { return m_device ? *m_device : HDirectSound::GetInstance(); }

// A rate of 2,000 plays at 16,000 Hz, 2,001 at 8,004 Hz and 4,001 at 8,002 Hz; from 8,000 on the
// input is played as it is.
int32_t HDSoundOutput::FactorOf(int32_t rate) {
  if (rate <= 2000) return 8;
  if (rate <= 4000) return 4;
  if (rate < 8000) return 2;
  return 1;
}

int16_t HDSoundOutput::ToSample(float value) {
  // Sound replayed from a cine record may hold anything: no number is silence.
  if (std::isnan(value)) return 0;
  // Scaling by 32,767 keeps the range symmetric: -1 becomes -32,767, so -32,768 is never produced.
  const float v = std::clamp(value, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::nearbyint(v));
}

void HDSoundOutput::Reset(int32_t rate) {
  SetSampleRate(rate);
  std::fill(m_staging.begin(), m_staging.end(), int16_t{0});
  m_fill = 0;
  m_dumpCount = 0;
  m_preRoll = 0;
  m_writePosition = 0;
  m_previousWrite = m_previousPlay = 0;
  m_writeWraps = m_playWraps = 0;
  m_updates = 0;
  m_playing = false;
  // Clears the history and the pending samples, so the next sound is not filtered together with
  // the end of the last one.
  for (HChannel& c : m_channels) c = HChannel{};
}

void HDSoundOutput::SetSampleRate(int32_t rate) {
  m_chunk = kChunkSamples;
  // The device runs at the rate after interpolation: 3,600 has factor 4 and gives 14,400 Hz. A
  // negative rate is passed on as 0.
  Device().SetFrequency(static_cast<uint32_t>(std::max(0, FactorOf(rate) * rate)));
  m_rate = rate;
}

void HDSoundOutput::Stop() {
  Device().Stop();
  // m_preRoll is kept, so the next chunk written starts the device again without waiting for a
  // second one.
  m_playing = false;
}

int32_t HDSoundOutput::Interpolate(HChannel& channel, int32_t factor, const int16_t* in, int32_t n, int16_t* out,
                                   std::vector<int16_t>& work) {
  const int32_t c = channel.pendingCount;
  // Fewer than 8 samples are only stored, so pending never needs more than 7 places. With 5
  // pending and 10 new ones, all 15 are processed and factor 4 yields 60 outputs.
  if (c + n < kTaps) {
    std::copy_n(in, n, channel.pending + c);
    channel.pendingCount = c + n;
    return 0;
  }
  const int32_t total = c + n;
  // The working sequence with the history before it: w[-7] is work[0].
  work.resize(static_cast<size_t>(kHistory + total));
  std::copy_n(channel.history, kHistory, work.begin());
  std::copy_n(channel.pending, c, work.begin() + kHistory);
  std::copy_n(in, n, work.begin() + kHistory + c);
  channel.pendingCount = 0;
  for (int32_t m = 0; m < total; ++m) {
    for (int32_t i = 0; i < factor; ++i) {
      int16_t value;
      if (i == factor - 1) {
        // The newest sample in reach is m + 7, so this is the input 3 back. The rows before it
        // fill the gap between m + 3 and m + 4, and this sample closes it.
        value = work[static_cast<size_t>(m + 4)];
      } else {
        const float* row = PhaseRow(factor, i);
        float sum = 0.0f;
        for (int32_t t = 0; t < kTaps; ++t) sum += row[t] * static_cast<float>(work[static_cast<size_t>(m + t)]);
        // The weights of a row add up to more than 1 in magnitude, so loud input can overshoot the
        // 16-bit range. Without the clamp the cast would not keep the value.
        value = static_cast<int16_t>(std::clamp(std::trunc(sum), -32767.0f, 32767.0f));
      }
      out[m * factor + i] = value;
    }
  }
  // The last 7 samples become the history of the next call, so the filter runs across block
  // borders without a seam.
  std::copy_n(work.begin() + total, kHistory, channel.history);
  return factor * total;
}

void HDSoundOutput::WriteSamples(const float* first, const float* second, int32_t count, float gain, bool dump,
                                 int16_t* dumpBuffer) {
  // Silent until a rate and a chunk size are set.
  if (m_chunk <= 0 || count <= 0 || !first || !second) return;
  const int32_t k = FactorOf(m_rate);
  for (auto& v : m_in) v.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // Gain is applied before the limit in ToSample: 0.8 and 0.6 at gain 1 add up to 1.4, which is
    // clipped to 32,767.
    m_in[0][static_cast<size_t>(i)] = ToSample((first[i] - second[i]) * gain);
    m_in[1][static_cast<size_t>(i)] = ToSample((first[i] + second[i]) * gain);
  }
  int32_t produced = count;
  const int16_t* channel[2] = {m_in[0].data(), m_in[1].data()};
  if (k > 1) {
    for (int32_t c = 0; c < 2; ++c) {
      // Up to 7 pending samples can come out together with the new ones, so room for count alone
      // would be too small.
      m_out[c].resize(static_cast<size_t>(k) * static_cast<size_t>(count + kTaps));
      // Both channels get the same count and factor on each call, so their pending counts move
      // together and one produced value serves both. It is 0 while samples are only being stored.
      produced = Interpolate(m_channels[c], k, m_in[c].data(), count, m_out[c].data(), m_work);
      channel[c] = m_out[c].data();
    }
  }
  m_frames.resize(static_cast<size_t>(2 * produced));
  for (int32_t i = 0; i < produced; ++i) {
    m_frames[static_cast<size_t>(2 * i)] = channel[0][i];
    m_frames[static_cast<size_t>(2 * i + 1)] = channel[1][i];
  }
  Queue(m_frames.data(), 2 * produced, dump, dumpBuffer);
}

void HDSoundOutput::Queue(const int16_t* frames, int32_t samples, bool dump, int16_t* dumpBuffer) {
  int32_t taken = 0;
  // A block larger than one chunk flushes as many whole chunks as it fills,
  // so that no sound is dropped.
  while (samples - taken >= m_chunk - m_fill) {
    // With 3,000 samples staged, 6,000 new ones first fill the remaining 1,096, then a whole chunk
    // of 4,096, and leave 808 staged. The loop ends with m_fill below m_chunk.
    const int32_t room = m_chunk - m_fill;
    std::copy_n(frames + taken, room, m_staging.begin() + m_fill);
    taken += room;
    // Sized on each pass, because DumpRaw uses the same array and may leave it with another
    // length.
    m_bytes.resize(static_cast<size_t>(2 * m_chunk));
    for (int32_t i = 0; i < m_chunk; ++i)
      PutLE16(m_bytes.data() + 2 * i, static_cast<uint16_t>(m_staging[static_cast<size_t>(i)]));
    WriteToDevice(m_bytes.data(), 2 * m_chunk);
    if (dump && dumpBuffer) DumpRaw(dumpBuffer, m_staging.data(), m_chunk);
    std::fill_n(m_staging.begin(), m_chunk, int16_t{0});
    m_fill = 0;
  }
  std::copy_n(frames + taken, samples - taken, m_staging.begin() + m_fill);
  m_fill += samples - taken;
}

void HDSoundOutput::WriteToDevice(const uint8_t* bytes, int32_t length) {
  HDirectSound& device = Device();
  if (kRingBytes - m_writePosition >= length) {
    device.Write(bytes, static_cast<uint32_t>(length), static_cast<uint32_t>(m_writePosition));
    m_writePosition += length;
  } else {
    // Resync can put the writer at any place in the ring, so a chunk may cross its end; the part
    // that does not fit continues at 0.
    const int32_t head = kRingBytes - m_writePosition;
    device.Write(bytes, static_cast<uint32_t>(head), static_cast<uint32_t>(m_writePosition));
    device.Write(bytes + head, static_cast<uint32_t>(length - head), 0);
    m_writePosition = length - head;
  }
  // The first chunk only counts as pre-roll. Playback starts once the second is in the ring, so
  // the cursor does not begin right behind the writer.
  if (m_preRoll < length) {
    m_preRoll += length;
  } else if (!m_playing) {
    // The cursor may overtake a writer held up on a loaded machine: it then
    // plays silence until the next check, not the ring's old sound.
    device.Play(HDirectSound::kPlayLooping | HDirectSound::kPlayClearsPlayed);
    m_playing = true;
  }
  UpdatePlayPosition();
}

void HDSoundOutput::UpdatePlayPosition() {
  uint32_t play = 0;
  Device().GetCurrentPosition(&play, nullptr);
  const auto write = static_cast<uint32_t>(m_writePosition);
  // A position lower than the last one seen counts as one lap, so this has to run at least once
  // per lap of either cursor.
  if (write < m_previousWrite) ++m_writeWraps;
  if (play < m_previousPlay) ++m_playWraps;
  // The first check comes on the 12th update after a Reset, later ones every 10 updates.
  if (m_updates > 10) {
    m_updates = 1;
    // In samples. With the writer one lap ahead at byte 4,096 and the cursor at byte 307,200, it
    // is 155,648 + 2,048 - 153,600 = 4,096.
    const int64_t lag = static_cast<int64_t>(m_writeWraps - m_playWraps) * kRingSamples + write / 2 - play / 2;
    // The lag is read just after a chunk went in, so the chunk itself is in
    // it: the margin the cursor had when the chunk came is one chunk less.
    // A cursor that takes whole blocks (an SDL callback) can settle half a
    // chunk past the writer, where every chunk's first half plays silent
    // and the lag after the write still looks in the window.
    const int64_t lead = lag - m_chunk;
    // The lower limit is tested on the lead and the upper one on the lag. A lag of 5,000 leaves a
    // lead of 904, below 1,024, and resyncs; a lag of 6,144 leaves 2,048 and passes.
    const int64_t judged = lead < m_chunk / 4 ? lead : lag;
    if (IsLatencyOutOfRange(static_cast<int32_t>(std::clamp<int64_t>(judged, INT32_MIN, INT32_MAX)))) Resync(play);
  }
  ++m_updates;
  m_previousWrite = write;
  m_previousPlay = play;
}

// With chunks of 4,096 samples, 1,024 to 16,384 is accepted, both ends included.
bool HDSoundOutput::IsLatencyOutOfRange(int32_t lag) const { return lag < m_chunk / 4 || lag > 4 * m_chunk; }

void HDSoundOutput::Resync(uint32_t playPosition) {
  m_writeWraps = m_playWraps = 0;
  // Four times the chunk size, counted in bytes, is two chunks of 16-bit samples. A cursor at
  // 300,000 gives 316,384, which wraps to 5,088.
  int64_t position = static_cast<int64_t>(playPosition) + 4 * static_cast<int64_t>(m_chunk);
  if (position > kRingBytes) position -= kRingBytes;
  m_writePosition = static_cast<int32_t>(position);
}

// m_dumpCount indexes the caller's buffer, so the same buffer must be passed until the dump is
// written. The chunk that would fill it to the last sample triggers the write instead: with chunks
// of 4,096 the files hold 31 chunks, or 126,976 samples.
void HDSoundOutput::DumpRaw(int16_t* dumpBuffer, const int16_t* samples, int32_t count) {
  if (count < kDumpSamples - m_dumpCount) {
    std::copy_n(samples, count, dumpBuffer + m_dumpCount);
    m_dumpCount += count;
    return;
  }
  m_bytes.resize(static_cast<size_t>(2 * m_dumpCount));
  for (int32_t i = 0; i < m_dumpCount; ++i) PutLE16(m_bytes.data() + 2 * i, static_cast<uint16_t>(dumpBuffer[i]));
  if (const char* folder = TempFolder()) {
    const std::string path = std::string(folder) + "DSound.bin";
    // A file that cannot be written is skipped: this is a debug aid.
    WriteFileReplacing(path.c_str(), [&](HFile& f) {
      return f.Write(m_bytes.data(), static_cast<int32_t>(m_bytes.size())) == static_cast<int32_t>(m_bytes.size());
    });
  }
  const std::vector<uint8_t> bytes = m_bytes;
  DumpWave(bytes.data(), static_cast<int32_t>(bytes.size()));
  m_dumpCount = 0;
}

void HDSoundOutput::DumpWave(const uint8_t* bytes, int32_t length) {
  const char* folder = TempFolder();
  if (!folder || length < 0) return;
  HWaveFormat format;
  // The samples were taken after interpolation, so the format needs the device rate and not
  // m_rate, or the file would play too slowly.
  HDirectSound::FillFormat(format, static_cast<uint32_t>(FactorOf(m_rate) * m_rate));
  CWaveFile wave;
  const std::string path = std::string(folder) + "DSound.wav";
  if (wave.Open(path.c_str(), &format, CWaveFile::kModeWrite) != HWaveResult::kOk) return;
  uint32_t written = 0;
  wave.Write(static_cast<uint32_t>(length), bytes, &written);
  wave.Close();
}
