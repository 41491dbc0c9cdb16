#include "zivudid/application/UltraSys/Para/HParaFunctions.h"

#include <cmath>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"

// The whole number itself: adding a half before truncating, as the tables'
// own code did, would round a negative one up by one.
int32_t CeilToInt(float x) { return static_cast<int32_t>(std::ceil(x)); }
int32_t FloorToInt(float x) { return static_cast<int32_t>(std::floor(x)); }

uint32_t PackSixteenthsPair(float a, float b) {
  const auto sixteenths = [](float v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 16.0f + 0.5f)); };
  return sixteenths(b) << 16 | (sixteenths(a) & 0xFFFF);
}

uint32_t PairToSixteenths(uint32_t v) {
  return PackSixteenthsPair(static_cast<float>(v & 0xFFFF), static_cast<float>(v >> 16 & 0xFFFF));
}

uint32_t PairFromSixteenths(uint32_t v) {
  const auto whole = [](uint32_t h) { return static_cast<uint32_t>(static_cast<float>(h) * 0.0625f); };
  return whole(v >> 16 & 0xFFFF) << 16 | (whole(v & 0xFFFF) & 0xFFFF);
}

int32_t StepOfRange(int32_t v) {
  // Bit 27 is the sign of the 28-bit number.
  const auto low = static_cast<uint32_t>(v) & 0x0FFFFFFFu;
  const int32_t signedLow = static_cast<int32_t>(low ^ 0x08000000u) - 0x08000000;
  const int32_t step = signedLow / 50;
  return step == 0 ? 1 : step;
}

int32_t ProbeLinkType() { return HFeParamFacade::GetLinkStatus(); }

void FitWindow(float& low, float& high, float minimum, float maximum, float minimumSpanTenths) {
  FitWindow(low, high, minimum, maximum, minimumSpanTenths, ProbeLinkType());
}

void FitWindow(float& low, float& high, float minimum, float maximum, float minimumSpanTenths, int32_t linkType) {
  const float narrowest = minimumSpanTenths / 10.0f;
  if (high - low < narrowest) {
    const float grow = (narrowest - (high - low)) / 2.0f;
    low -= grow;
    high += grow;
  }
  auto widest = static_cast<int32_t>(maximum - minimum);
  if (IsHalvingLink(linkType)) widest /= 2;
  if (high - low > static_cast<float>(widest)) {
    const float shrink = (high - low - static_cast<float>(widest)) / 2.0f;
    low += shrink;
    high -= shrink;
  }
  if (low < minimum) {
    high += minimum - low;
    low = minimum;
  }
  if (high > maximum) {
    low -= high - maximum;
    high = maximum;
  }
}

void HIndexedTable::TrimToAvailable(int32_t first, int32_t& last) const {
  if (last < first) return;
  for (int32_t i = first; i <= last; ++i)
    if (!Available(i)) {
      last = i - 1;
      return;
    }
}

bool HIndexedTable::BuildCodedValueList(HParamValueList& list, int32_t first, int32_t last, int32_t step) const {
  return BuildValueList(list, first, last, step, true);
}

bool HIndexedTable::BuildIndexedValueList(HParamValueList& list, int32_t first, int32_t last, int32_t step) const {
  return BuildValueList(list, first, last, step, false);
}

bool HIndexedTable::BuildValueList(HParamValueList& list, int32_t first, int32_t last, int32_t step,
                                   bool coded) const {
  list.Release();
  // A step that is not positive would never end; indices outside the table
  // have no value.
  if (step <= 0) step = 1;
  auto entries = std::make_unique<std::vector<int32_t>>();
  auto listed = std::make_unique<std::vector<float>>();
  for (int64_t i = first; i <= last; i += step) {
    if (i < 0 || i >= count) continue;
    const auto at = static_cast<size_t>(i);
    entries->push_back(coded ? codes[at] : static_cast<int32_t>(i));
    listed->push_back(values[at]);
  }
  if (entries->empty()) return false;
  list.entries = std::move(entries);
  list.values = std::move(listed);
  list.apart = 1;
  return true;
}
