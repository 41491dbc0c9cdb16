#include "zivudid/component/ultrasys/src/algorithm/sound/HSoundMixer.h"

#include <algorithm>

namespace {
struct MixerLine {
  std::atomic<bool> mute{false};
  std::atomic<uint32_t> value{HSoundMixer::kControlMaximum};
};
// The one mixer device of the process.
MixerLine g_lines[HSoundMixer::kLines];

bool Valid(int32_t line) { return line >= 0 && line < HSoundMixer::kLines; }
}  // namespace

bool HSoundMixer::GetMute(int32_t line) const { return Valid(line) && g_lines[line].mute.load(); }

bool HSoundMixer::SetMute(int32_t line, bool on) {
  if (!Valid(line)) return false;
  g_lines[line].mute = on;
  return true;
}

int32_t HSoundMixer::GetVolume(int32_t line) const {
  if (!Valid(line)) return 0;
  return static_cast<int32_t>(static_cast<uint64_t>(g_lines[line].value.load()) * 100 / kControlMaximum);
}

bool HSoundMixer::SetVolume(int32_t line, int32_t percent) {
  if (!Valid(line)) return false;
  const auto p = static_cast<uint32_t>(std::clamp(percent, 0, 100));
  g_lines[line].value = static_cast<uint32_t>(static_cast<uint64_t>(p) * kControlMaximum / 100);
  return true;
}

uint32_t HSoundMixer::GetControlValue(int32_t line) const { return Valid(line) ? g_lines[line].value.load() : 0; }

bool HSoundMixer::SetControlValue(int32_t line, uint32_t value) {
  if (!Valid(line)) return false;
  g_lines[line].value = std::min(value, kControlMaximum);
  return true;
}

float HSoundMixer::OutputGain() {
  float gain = 1.0f;
  for (int32_t line : {LINE_SPEAKERS, LINE_WAVE}) {
    if (g_lines[line].mute.load()) return 0.0f;
    gain *= static_cast<float>(g_lines[line].value.load()) / static_cast<float>(kControlMaximum);
  }
  return gain;
}

void HSoundMixer::ResetAll() {
  for (MixerLine& l : g_lines) {
    l.mute = false;
    l.value = kControlMaximum;
  }
}
