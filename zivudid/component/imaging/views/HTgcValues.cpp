#include "zivudid/component/imaging/views/HTgcValues.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {
uint8_t Limited(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, TGC_MAX_VALUE)); }

bool InZones(int32_t index) { return index >= 0 && index < TGC_ZONES; }

// The event only says that the values changed: the ring's record has no
// room for an address, so the panel path reads the window's sliders, which
// these values stand in.
void SendTgcValues() {
  std::memcpy(GetSliderArray(), GetTgcArray().data(), TGC_ZONES);
  PostInputEvent(INPUT_ADJUST, 0, 0, 0);
}

int32_t LinkType() { return HProbeLink::GetInstance().GetLinkType(); }
}  // namespace

std::array<uint8_t, TGC_ZONES>& GetTgcArray() {
  static std::array<uint8_t, TGC_ZONES> values = [] {
    std::array<uint8_t, TGC_ZONES> v{};
    v.fill(TGC_DEFAULT_VALUE);
    return v;
  }();
  return values;
}

void ResetTgcValues() {
  GetTgcArray().fill(TGC_DEFAULT_VALUE);
  const int32_t link = LinkType();
  if (link != 2 && link != 3) SendTgcValues();
}

void SetTgcValue(int32_t value, int32_t index) {
  if (!InZones(index)) return;
  GetTgcArray()[static_cast<size_t>(index)] = Limited(value);
  const int32_t link = LinkType();
  if (link != 0 && link != 2 && link != 3) SendTgcValues();
}

void AdjustTgcValue(int32_t delta, int32_t index) {
  if (!InZones(index)) return;
  uint8_t& stored = GetTgcArray()[static_cast<size_t>(index)];
  stored = Limited(stored + delta);
  SendTgcValues();
}
