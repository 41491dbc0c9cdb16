#include "zivudid/application/UltraSys/Para/HParaFunctions.h"

#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"

// The whole number itself: adding a half before truncating, as the tables'
// own code did, would round a negative one up by one.
int32_t CeilToInt(float x) { return static_cast<int32_t>(std::ceil(x)); }
int32_t FloorToInt(float x) { return static_cast<int32_t>(std::floor(x)); }

uint32_t PackSixteenthsPair(float a, float b) {
  const auto sixteenths = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 16.0f + 0.5f)); };
  return sixteenths(b) << 16 | (sixteenths(a) & 0xFFFF);
}

int32_t StepOfRange(int32_t v) {
  // Bit 27 is the sign of the 28-bit number.
  const auto low = static_cast<uint32_t>(v) & 0x0FFFFFFFu;
  const int32_t signedLow = static_cast<int32_t>(low ^ 0x08000000u) - 0x08000000;
  const int32_t step = signedLow / 50;
  return step == 0 ? 1 : step;
}

int32_t ProbeLinkType() { return HFeParamFacade::GetLinkStatus(); }

void HIndexedTable::TrimToAvailable(int32_t first, int32_t& last) const {
  if (last < first) return;
  for (int32_t i = first; i <= last; ++i)
    if (!Available(i)) {
      last = i - 1;
      return;
    }
}
