#pragma once
// The eight TGC slider values the program shares (zone 0 first, each
// 0..100, all 50 at start): the on-screen TGC panel edits and keeps them,
// and whenever the set is sent the control-panel path reads it, as it reads
// the hardware sliders, after the input event that tells it so. Beside the
// TGC curve that shows what they made of the depth gain. Application thread
// only.
#include <array>
#include <cstdint>

#include "zivudid/framework/simulator/HInputCapture.h"

constexpr int32_t TGC_ZONES = 8;
constexpr int32_t TGC_DEFAULT_VALUE = kSliderRestPosition;
constexpr int32_t TGC_MAX_VALUE = 100;

std::array<uint8_t, TGC_ZONES>& GetTgcArray();

// All eight to 50; sent unless the probe is linked without wires (the probe
// takes its values from the panel itself).
void ResetTgcValues();
// One zone's value, limited to 0..100; sent only over a wired link.
void SetTgcValue(int32_t value, int32_t index);
// One zone's value moved by delta, limited to 0..100; always sent.
void AdjustTgcValue(int32_t delta, int32_t index);
