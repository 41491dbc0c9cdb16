#include "zivudid/framework/arch/HParamToStr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {

char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* out = new char[n];
  std::memcpy(out, text, n);
  return out;
}

// Upper half exactly 1 (65536..131071 read unsigned) marks "no value".
bool IsNoValue(intptr_t value) { return (static_cast<uint32_t>(value) >> 16) == 1; }

char* FormatNumber(intptr_t value, size_t size, const char* suffix) {
  char* out = new char[size]();
  if (!IsNoValue(value)) std::snprintf(out, size, "%d%s", static_cast<int32_t>(value), suffix);
  return out;
}

}  // namespace

char* HIntToStr::Convert(intptr_t value) const { return FormatNumber(value, 12, ""); }

char* HPercentToStr::Convert(intptr_t value) const { return FormatNumber(value, 15, "%"); }

char* HBoolToStr::Convert(intptr_t value) const {
  return CopyText(Translate(static_cast<int32_t>(value) != 0 ? m_trueText : m_falseText));
}

char* HStrArrayToStr::Convert(intptr_t value) const {
  const intptr_t place = value - m_first;
  const bool inside = m_texts && place >= 0 && place < m_count && m_texts[place];
  return CopyText(inside ? Translate(m_texts[place]) : "");
}

char* HStrToStr::Convert(intptr_t value) const { return CopyText(reinterpret_cast<const char*>(value)); }

char* HFloatToStr::FloatToStr(float value) const {
  if (!(value >= 0 && value <= 100000)) value = 0;
  char* out = new char[20]();
  std::snprintf(out, 20, "%.1f", static_cast<double>(value));
  return out;
}
