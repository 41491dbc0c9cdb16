/*
 * Turns a volume value into text: a converter hands back an array made with new[], and Text takes
 * ownership, copies it into a string and frees it; a null result becomes an empty string.
 */
#include "zivudid/component/imaging/views/HVolumeParameterToStr.h"

#include <memory>

char* HVolumeRenderSelectToStrABCD::Convert(intptr_t value) const {
  const auto v = static_cast<int32_t>(value);
  if (v <= 0) {
    char* text = new char[3];
    text[0] = '3', text[1] = 'D', text[2] = '\0';
    return text;
  }
  char* text = new char[2];
  // The letters repeat after three: 1 gives A, 3 gives C, 4 gives A again.
  text[0] = static_cast<char>('A' + (v - 1) % 3);
  text[1] = '\0';
  return text;
}

const HVolumeParameterToStr& HVolumeParameterToStr::GetInstance() {
  static const HVolumeParameterToStr holder;
  return holder;
}

std::string HVolumeParameterToStr::Text(const HParamToStr& converter, int32_t value) {
  const std::unique_ptr<char[]> text(converter.Convert(value));
  return text ? std::string(text.get()) : std::string();
}
