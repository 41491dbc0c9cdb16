/*
 * Turns values into texts for the annotation tools and keeps the one set of shared converter
 * objects. The library and page converters build their text through CopyCut, so what they hand
 * back is a new array of bounded length. The size word goes through translation and the plain text
 * converter instead. InstallAnnotationConverters makes the shared set; until it has run,
 * AnnotationConverters and CommentValueConverter answer null.
 */
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The result is a new char array that belongs to the caller. The cut counts bytes: "(100/1000)"
// with a limit of 9 becomes "(100/1000".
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

char* HLibIndexToStr::Convert(intptr_t index) const {
  // The list is built anew on each call, so the same index can name another library once the exam
  // has changed.
  HCommentLibDefPool::ProbeLibIteratorForMenu libs(GetCommentPresetParamCheck().GetCurrentExamKey(), true);
  const HCommentLibDef* lib =
      index >= 0 && index < libs.GetCount() ? libs.GetAt(static_cast<int32_t>(index)) : nullptr;
  return CopyCut(lib && lib->GetName() ? lib->GetName() : "", kMaxChars);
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

// The translated text's pointer travels inside the intptr_t that the base converter takes.
char* HSizeToStr::Convert(intptr_t) const { return HStrToStr::Convert(reinterpret_cast<intptr_t>(Translate(Word(m_index)))); }

HAnnotationConverters& InstallAnnotationConverters() {
  if (!Shared()) Shared() = std::make_unique<HAnnotationConverters>();
  return *Shared();
}

HAnnotationConverters* AnnotationConverters() { return Shared().get(); }

const HParamToStr* CommentValueConverter(int32_t function) {
  HAnnotationConverters* shown = AnnotationConverters();
  if (!shown) return nullptr;
  switch (function) {
    case COMMENT_FUNC_FONT_SIZE: return &shown->commentText;
    case COMMENT_FUNC_ABC_DISPLAY: return &shown->commentSwitch;
    case COMMENT_FUNC_ARROW_SIZE: return &shown->arrowSize;
    case COMMENT_FUNC_ENGLISH: return &shown->commentEnglish;
    default: return nullptr;
  }
}
