/*
 * Supplies the word tables behind the position, side and wall converters, hands out the one shared
 * converter set, and turns a converter's raw character buffer into a string.
 */
#include "zivudid/component/measure/HMeasConverters.h"

#include <memory>

namespace {
const char* const kLocConverterWords[] = {"Far", "Mid", "Prox"};
const char* const kSideConverterWords[] = {"Left", "Right"};
const char* const kWallConverterWords[] = {"Near", "Far#2"};
}  // namespace

HLocToStr::HLocToStr() : HStrArrayToStr(3, kLocConverterWords, 1) {}
HSideToStr::HSideToStr() : HStrArrayToStr(2, kSideConverterWords, 1) {}
HWallToStr::HWallToStr() : HStrArrayToStr(2, kWallConverterWords, 1) {}

// The caller frees the result with delete[], so even "no text" is a newly allocated, zeroed
// one-character array.
char* HSeekScreenToStr::Convert(intptr_t) const { return new char[1](); }

const HMeasConverters& MeasConverters() {
  static const HMeasConverters converters;
  return converters;
}

std::string ConvertedText(const HParamToStr& converter, intptr_t value) {
  // Takes ownership of the converter's buffer; a null buffer becomes an empty string.
  const std::unique_ptr<char[]> text(converter.Convert(value));
  return text ? std::string(text.get()) : std::string();
}
