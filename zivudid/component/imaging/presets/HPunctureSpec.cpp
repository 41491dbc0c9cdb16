#include "zivudid/component/imaging/presets/HPunctureSpec.h"

#include <cmath>

#include "zivudid/application/UltraSys/probedata/HProbeData.h"

void HPunctureShelfSpec::HThimble::HFactor::SetRange(float lo, float up) {
  lower = std::isnan(lo) ? 0.0f : lo;
  upper = std::isnan(up) ? (lower > 0 ? lower : 0.0f) : up;
  SetValue(value);
}

void HPunctureShelfSpec::HThimble::HFactor::SetValue(float v) {
  if (std::isnan(v) || v < lower) value = lower;
  else if (v > upper) value = upper;
  else value = v;
}

HPuncturePresetSpec::HProbeSpec* HPuncturePresetSpec::FindProbe(int32_t probeId) {
  for (HProbeSpec& p : probes)
    if (p.probeId == static_cast<uint16_t>(probeId)) return &p;
  return nullptr;
}

bool GetProbeShelfSpecs(std::vector<HPunctureShelfSpec>& list, int32_t probeId) {
  const HProbeDataEntry* probe = HFeParamFacade::GetInstance().FindProbe(probeId);
  if (!probe || !probe->hasBiopsyBlock) return false;
  list.clear();
  for (const HProbeBracket& b : probe->brackets) {
    HPunctureShelfSpec shelf;
    shelf.name = b.name;
    for (const HProbeBracketChannel& c : b.channels) {
      HPunctureShelfSpec::HThimble t;
      for (int i = 0; i < 3; ++i) {
        t.factors[i].step = c.factors[i].step;
        t.factors[i].SetRange(c.factors[i].lower, c.factors[i].upper);
        t.factors[i].SetValue(c.factors[i].value);
      }
      shelf.thimbles.push_back(t);
    }
    list.push_back(std::move(shelf));
  }
  return true;
}

const HPunctureShelfSpec* HPunctureShelf::FindSpec(const std::vector<HPunctureShelfSpec>& list, const std::string& name) {
  for (const HPunctureShelfSpec& s : list)
    if (s.name == name) return &s;
  return nullptr;
}
