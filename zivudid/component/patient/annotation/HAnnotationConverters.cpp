#include "zivudid/component/patient/annotation/HAnnotationConverters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

char* CopyCut(const std::string& text, size_t maxChars) {
  const size_t n = std::min(text.size(), maxChars);
  char* out = new char[n + 1];
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return out;
}

std::unique_ptr<HAnnotationConverters>& Shared() {
  static std::unique_ptr<HAnnotationConverters> shared;
  return shared;
}

}  // namespace

char* HLibIdToStr::Convert(intptr_t libraryId) const {
  const HBodyMarkLibDef* lib = libraryId != 0 ? HBodyMarkLibPool::Instance().Find(static_cast<int32_t>(libraryId)) : nullptr;
  return CopyCut(lib ? lib->GetName() : std::string(), kMaxChars);
}

char* HLibPageToStr::Convert(intptr_t) const {
  char text[32];
  std::snprintf(text, sizeof text, "(%d/%d)", m_page, m_count);
  return CopyCut(text, kMaxChars);
}

const char* HSizeToStr::Word(int32_t index) {
  static const char* const kWords[kSizes] = {"Small", "Mid", "Big"};
  return index >= 0 && index < kSizes ? kWords[index] : "";
}

char* HSizeToStr::Convert(intptr_t) const { return HStrToStr::Convert(reinterpret_cast<intptr_t>(Translate(Word(m_index)))); }

HAnnotationConverters& InstallAnnotationConverters() {
  if (!Shared()) Shared() = std::make_unique<HAnnotationConverters>();
  return *Shared();
}

HAnnotationConverters* AnnotationConverters() { return Shared().get(); }
