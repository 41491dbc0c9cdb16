#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HSoundMixer.h"
#include "zivudid/peripheral/file/HByteOrder.h"

using HOperationSystem::HLockGuard;

namespace {
float DecibelGain(int32_t hundredths) { return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f); }

int16_t Scaled(int16_t sample, float gain) {
  const float v = std::nearbyint(static_cast<float>(sample) * gain);
  return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}
}  // namespace

HDirectSound& HDirectSound::GetInstance() {
  static HDirectSound instance;
  return instance;
}

HDirectSound::HDirectSound() : HDirectSound(kRingBytes) {}

HDirectSound::HDirectSound(uint32_t ringBytes) : m_ringBytes(ringBytes / kFrameBytes * kFrameBytes) {}

HUsbDirectSound& HUsbDirectSound::GetInstance() {
  static HUsbDirectSound instance;
  return instance;
}

HDirectSound::~HDirectSound() { Release(); }

int32_t HDirectSound::Create(std::unique_ptr<HSoundSink> sink) {
  Release();
  if (!sink) return kNoDevice;
  {
    HLockGuard guard(m_lock);
    m_ring.assign(m_ringBytes, 0);
    m_play = 0;
    m_playing = false;
    m_frequency = kCreateRate;
    m_volume = 0;
    m_pan = 0;
  }
  if (const int32_t code = sink->Open(*this, kCreateRate)) {
    HLockGuard guard(m_lock);
    m_ring.clear();
    return code;
  }
  HLockGuard guard(m_lock);
  m_sink = std::move(sink);
  return 0;
}

int32_t HDirectSound::Create(const char* displayName) {
  const char* choice = std::getenv("HALCYRA_SOUND");
  const bool headless = displayName && std::strcmp(displayName, "headless") == 0;
  const bool wantSdl = choice ? std::strcmp(choice, "sdl") == 0
                              : !headless && HostOffersSound("/proc/asound/cards", std::getenv("XDG_RUNTIME_DIR"));
  if (wantSdl && Create(CreateSdlSoundSink()) == 0) return 0;
  const char* wave = std::getenv("HALCYRA_SOUND_WAVE");
  return Create(std::make_unique<HNullSoundSink>(HOperationSystem::GetMonotonicClock(), wave ? wave : ""));
}

bool HostOffersSound(const char* cardsFile, const char* runtimeDir) {
  for (const char* chosen : {"SDL_AUDIODRIVER", "PULSE_SERVER"}) {
    const char* value = std::getenv(chosen);
    if (value && *value) return true;
  }
  if (runtimeDir && *runtimeDir) {
    for (const char* socket : {"/pulse/native", "/pipewire-0"})
      if (access((std::string(runtimeDir) + socket).c_str(), F_OK) == 0) return true;
  }
  // The list numbers each card at the start of its first line.
  std::FILE* cards = cardsFile ? std::fopen(cardsFile, "r") : nullptr;
  if (!cards) return false;
  bool found = false;
  char line[256];
  while (!found && std::fgets(line, sizeof line, cards)) {
    const char* p = line;
    while (*p == ' ') ++p;
    found = *p >= '0' && *p <= '9';
  }
  std::fclose(cards);
  return found;
}

void HDirectSound::Release() {
  std::shared_ptr<HSoundSink> sink;
  {
    HLockGuard guard(m_lock);
    sink = std::move(m_sink);
    m_playing = false;
  }
  // The sink's own thread may be in Render: it is closed without the lock.
  if (sink) sink->Close();
  HLockGuard guard(m_lock);
  m_ring.clear();
  m_play = 0;
}

bool HDirectSound::IsCreated() const {
  HLockGuard guard(m_lock);
  return m_sink != nullptr;
}

const char* HDirectSound::SinkName() const {
  HLockGuard guard(m_lock);
  return m_sink ? m_sink->Name() : "";
}

void HDirectSound::Play(uint32_t flags) {
  std::shared_ptr<HSoundSink> sink;
  {
    HLockGuard guard(m_lock);
    if (!m_sink) return;
    sink = m_sink;
  }
  sink->Advance();
  {
    HLockGuard guard(m_lock);
    m_play = 0;
    m_looping = (flags & kPlayLooping) != 0;
    m_clearsPlayed = (flags & kPlayClearsPlayed) != 0;
    m_playing = true;
  }
  sink->SetRunning(true);
}

void HDirectSound::Stop() {
  std::shared_ptr<HSoundSink> sink;
  {
    HLockGuard guard(m_lock);
    if (!m_sink) return;
    sink = m_sink;
  }
  sink->Advance();
  sink->SetRunning(false);
  HLockGuard guard(m_lock);
  m_playing = false;
  m_play = 0;
}

void HDirectSound::SetFrequency(uint32_t hertz) {
  Stop();
  std::shared_ptr<HSoundSink> sink;
  {
    HLockGuard guard(m_lock);
    if (!m_sink || hertz == 0) return;
    m_frequency = hertz;
    sink = m_sink;
  }
  sink->SetFrequency(hertz);
}

uint32_t HDirectSound::GetFrequency() const {
  HLockGuard guard(m_lock);
  return m_frequency;
}

bool HDirectSound::IsPlaying() const {
  HLockGuard guard(m_lock);
  return m_playing;
}

void HDirectSound::GetCurrentPosition(uint32_t* play, uint32_t* write) {
  std::shared_ptr<HSoundSink> sink;
  {
    HLockGuard guard(m_lock);
    sink = m_sink;
  }
  if (sink) sink->Advance();
  HLockGuard guard(m_lock);
  const uint32_t p = m_sink ? m_play : 0;
  if (play) *play = p;
  if (write) *write = m_sink ? (p + (m_playing ? m_sink->Ahead() : 0)) % m_ringBytes : 0;
}

void HDirectSound::Write(const void* data, uint32_t bytes, uint32_t offset) {
  HLockGuard guard(m_lock);
  // A write past the end is the caller's fault: it is refused rather than
  // cut, so no byte lands where the caller did not mean it to.
  if (!m_sink || !data || offset > m_ringBytes || bytes > m_ringBytes - offset) return;
  std::memcpy(m_ring.data() + offset, data, bytes);
}

void HDirectSound::SetVolume(int32_t value) {
  HLockGuard guard(m_lock);
  if (m_sink) m_volume = std::clamp(value, -10000, 0);
}

int32_t HDirectSound::GetVolume() const {
  HLockGuard guard(m_lock);
  return m_sink ? m_volume : 0;
}

void HDirectSound::SetPan(int32_t value) {
  HLockGuard guard(m_lock);
  if (m_sink) m_pan = std::clamp(value, -10000, 10000);
}

int32_t HDirectSound::GetPan() const {
  HLockGuard guard(m_lock);
  return m_sink ? m_pan : 0;
}

void HDirectSound::FillFormat(HWaveFormat& format, uint32_t samplesPerSecond) {
  format = HWaveFormat{};
  format.tag = 1;
  format.channels = 2;
  format.samplesPerSec = samplesPerSecond;
  format.avgBytesPerSec = samplesPerSecond * kFrameBytes;
  format.blockAlign = 4;
  format.bitsPerSample = 16;
}

void HDirectSound::Render(uint8_t* out, uint32_t bytes) {
  HLockGuard guard(m_lock);
  uint32_t done = 0;
  if (m_playing && m_ring.size() == m_ringBytes && m_ringBytes > 0) {
    const float mixer = HSoundMixer::OutputGain();
    const float base = DecibelGain(m_volume) * mixer;
    const float left = base * (m_pan > 0 ? DecibelGain(-m_pan) : 1.0f);
    const float right = base * (m_pan < 0 ? DecibelGain(m_pan) : 1.0f);
    const bool unity = left == 1.0f && right == 1.0f;
    while (done + kFrameBytes <= bytes && m_playing) {
      const uint32_t n = std::min(bytes - done, m_ringBytes - m_play) / kFrameBytes * kFrameBytes;
      const uint8_t* from = m_ring.data() + m_play;
      if (unity) {
        std::memcpy(out + done, from, n);
      } else {
        for (uint32_t k = 0; k < n; k += kFrameBytes) {
          PutLE16(out + done + k, static_cast<uint16_t>(Scaled(static_cast<int16_t>(GetLE16(from + k)), left)));
          PutLE16(out + done + k + 2, static_cast<uint16_t>(Scaled(static_cast<int16_t>(GetLE16(from + k + 2)), right)));
        }
      }
      if (m_clearsPlayed) std::memset(m_ring.data() + m_play, 0, n);
      done += n;
      m_play += n;
      if (m_play >= m_ringBytes) {
        m_play = 0;
        // Played once without looping, the buffer stops at its end.
        if (!m_looping) m_playing = false;
      }
    }
  }
  if (done < bytes) std::memset(out + done, 0, bytes - done);
}

HNullSoundSink::HNullSoundSink(HOperationSystem::HMonotonicClock& clock, std::string waveHostPath)
    : m_clock(clock), m_path(std::move(waveHostPath)), m_scratch(16384) {}

HNullSoundSink::~HNullSoundSink() { Close(); }

int32_t HNullSoundSink::Open(HDirectSound& device, uint32_t frequency) {
  m_device = &device;
  m_frequency = frequency;
  m_running = false;
  m_kept.clear();
  m_keptRate = frequency;
  return 0;
}

void HNullSoundSink::Close() {
  if (!m_device) return;
  Advance();
  if (!m_path.empty()) WriteWave();
  m_device = nullptr;
  m_running = false;
}

void HNullSoundSink::SetFrequency(uint32_t hertz) {
  Advance();
  m_frequency = hertz;
  m_startUs = m_clock.NowUs();
  m_framesPlayed = 0;
  // A file holds one rate: what was kept at another rate is dropped.
  if (hertz != m_keptRate) {
    m_kept.clear();
    m_keptRate = hertz;
  }
}

void HNullSoundSink::SetRunning(bool on) {
  Advance();
  m_running = on;
  m_startUs = m_clock.NowUs();
  m_framesPlayed = 0;
}

void HNullSoundSink::Advance() {
  if (!m_device || !m_running || m_frequency == 0) return;
  const int64_t elapsedUs = std::max<int64_t>(0, m_clock.NowUs() - m_startUs);
  const int64_t due = elapsedUs * m_frequency / 1000000 - m_framesPlayed;
  if (due <= 0) return;
  m_framesPlayed += due;
  int64_t left = due * HDirectSound::kFrameBytes;
  // After a long gap whole rings are skipped: they leave a looping cursor
  // where it was, and the time they took is not spent rendering them.
  const int64_t ring = m_device->GetRingBytes();
  if (ring > 0 && left > 2 * ring) left -= (left / ring - 1) * ring;
  while (left > 0) {
    const auto n = static_cast<uint32_t>(std::min<int64_t>(left, static_cast<int64_t>(m_scratch.size())));
    m_device->Render(m_scratch.data(), n);
    if (!m_path.empty() && m_kept.size() + n <= kMaxKeptBytes)
      m_kept.insert(m_kept.end(), m_scratch.begin(), m_scratch.begin() + n);
    left -= n;
  }
}

bool HNullSoundSink::WriteWave() {
  if (m_path.empty() || m_kept.empty()) return false;
  HWaveFormat format;
  HDirectSound::FillFormat(format, m_keptRate);
  return WriteHostFileReplacing(m_path, BuildWaveFile(format, m_kept.data(), static_cast<uint32_t>(m_kept.size())));
}

bool WriteHostFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}
