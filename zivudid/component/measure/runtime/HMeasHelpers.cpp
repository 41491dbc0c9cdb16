#include "zivudid/component/measure/runtime/HMeasHelpers.h"

bool SampleToVelocity(float minimum, float maximum, uint8_t sample, float& value) {
  if (sample == 128) {
    value = 0.0f;
    return true;
  }
  const float step = (maximum - minimum) / 256.0f;
  if (!(step != 0.0f)) return false;
  const auto baseline = static_cast<int32_t>((minimum + maximum) / 2.0f / step + 0.5f);
  const int32_t wrapped = ((sample - baseline) % 256 + 256) % 256;
  value = static_cast<float>(baseline + wrapped - 128) * step;
  return true;
}
