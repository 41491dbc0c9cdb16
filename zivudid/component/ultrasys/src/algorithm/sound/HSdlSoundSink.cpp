// The SDL audio device behind the sound ring: SDL's callback takes the frames
// at the play cursor. A new frequency opens the device again at that rate
// (the device is stopped then anyway).
#include <SDL.h>

#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"

namespace {
constexpr uint16_t kDeviceFrames = 1024;

class HSdlSoundSink : public HSoundSink {
 public:
  ~HSdlSoundSink() override { Close(); }
  const char* Name() const override { return "sdl"; }

  int32_t Open(HDirectSound& device, uint32_t frequency) override {
    m_device = &device;
    if (!m_subsystem) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
      m_subsystem = true;
    }
    return OpenDevice(frequency) ? 0 : -1;
  }

  void Close() override {
    CloseDevice();
    if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_subsystem = false;
    m_device = nullptr;
  }

  void SetFrequency(uint32_t hertz) override {
    if (!m_subsystem) return;
    CloseDevice();
    OpenDevice(hertz);
  }

  void SetRunning(bool on) override {
    if (m_id) SDL_PauseAudioDevice(m_id, on ? 0 : 1);
  }

  uint32_t Ahead() const override { return m_frames * HDirectSound::kFrameBytes; }

 private:
  static void Callback(void* self, Uint8* stream, int len) {
    auto* sink = static_cast<HSdlSoundSink*>(self);
    sink->m_device->Render(stream, static_cast<uint32_t>(len));
  }

  bool OpenDevice(uint32_t frequency) {
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(frequency);
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &HSdlSoundSink::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to what the hardware takes, so the ring keeps its format.
    m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    m_frames = m_id ? have.samples : 0;
    return m_id != 0;
  }

  void CloseDevice() {
    if (m_id) SDL_CloseAudioDevice(m_id);
    m_id = 0;
  }

  HDirectSound* m_device = nullptr;
  SDL_AudioDeviceID m_id = 0;
  uint32_t m_frames = 0;
  bool m_subsystem = false;
};
}  // namespace

std::unique_ptr<HSoundSink> CreateSdlSoundSink() { return std::make_unique<HSdlSoundSink>(); }
