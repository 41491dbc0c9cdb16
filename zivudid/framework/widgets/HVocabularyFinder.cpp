#include "zivudid/framework/widgets/HVocabularyFinder.h"

#include <algorithm>
#include <cstring>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/Hfontdesc.h"

namespace {
constexpr uint32_t kSpace = ' ';
const void* g_dictData = nullptr;
int32_t g_dictSize = 0;
HVocabularyFinder::ChineseStrategyMaker g_makeChinese = nullptr;

HCharsetCodec* CodecFor(const HFontDescriptor* font) {
  return font ? font->GetCodec() : HCharsetCodecRegistry::Instance().GetCodec();
}
}  // namespace

// ---------------------------------------------------------------- strategy

std::vector<HVocabularyFindStrategy::Char> HVocabularyFindStrategy::Chars(const HFontDescriptor* font,
                                                                          const char* text) {
  std::vector<Char> chars;
  const HCharsetCodec* codec = CodecFor(font);
  for (const char* p = text; p && *p;) {
    const int32_t width = p[1] ? std::max(1, codec->CharLength(p)) : 1;
    chars.push_back({width == 1 ? static_cast<uint8_t>(p[0]) : codec->Decode(p), width});
    p += width;
  }
  return chars;
}

HVocabularyFindStrategy::Char HVocabularyFindStrategy::CharAt(const HFontDescriptor* font, const char* text,
                                                              int32_t i) {
  const std::vector<Char> chars = Chars(font, text);
  return i >= 0 && i < static_cast<int32_t>(chars.size()) ? chars[static_cast<size_t>(i)] : Char{0, 0};
}

int32_t HVocabularyFindStrategy::FindStart(const HFontDescriptor* font, const char* text, int32_t pos) {
  const std::vector<Char> c = Chars(font, text);
  const auto n = static_cast<int32_t>(c.size());
  if (pos >= n) return 0;
  auto runStart = [&](int32_t i, int32_t width) {
    while (i > 0 && IsWordChar(c[static_cast<size_t>(i - 1)], width)) --i;
    return i;
  };
  const Char& at = c[static_cast<size_t>(pos)];
  if (at.code != kSpace) return IsDelimiter(at.code) ? pos : runStart(pos, at.width);
  int32_t j = pos;
  while (j > 0 && c[static_cast<size_t>(j - 1)].code == kSpace) --j;
  if (j == 0) return 0;
  const Char& before = c[static_cast<size_t>(j - 1)];
  if (before.width != 1) return j;
  if (IsDelimiter(before.code)) return j - 1;
  return runStart(j - 1, before.width);
}

int32_t HVocabularyFindStrategy::FindEnd(const HFontDescriptor* font, const char* text, int32_t pos) {
  const std::vector<Char> c = Chars(font, text);
  const auto n = static_cast<int32_t>(c.size());
  if (pos >= n) return pos;
  auto afterSpaces = [&](int32_t i) {
    while (i < n && c[static_cast<size_t>(i)].code == kSpace) ++i;
    return i;
  };
  const Char& at = c[static_cast<size_t>(pos)];
  if (at.code == kSpace) return afterSpaces(pos);
  if (IsDelimiter(at.code)) return pos + 1;
  int32_t i = pos;
  while (i < n && IsWordChar(c[static_cast<size_t>(i)], at.width)) ++i;
  if (i == n) return i;
  const Char& next = c[static_cast<size_t>(i)];
  // A Latin word takes the spaces after it; a Chinese run does not.
  if (next.code == kSpace && next.width == at.width) return afterSpaces(i);
  return i;
}

SubStringInfo HEnVocabularyFindStrategy::Find(const HFontDescriptor* font, const char* text, int32_t pos) {
  return {FindStart(font, text, pos), FindEnd(font, text, pos), static_cast<int16_t>(CharAt(font, text, pos).width)};
}

bool HEnVocabularyFindStrategy::IsDelimiter(uint32_t code) {
  static constexpr char kDelimiters[] = "[];',./-=~!@#$%&*()+|{}:\"<>?";
  static_assert(sizeof(kDelimiters) - 1 == 28);
  if (code >= '0' && code <= '9') return true;
  return code != 0 && code < 0x80 && std::strchr(kDelimiters, static_cast<int>(code)) != nullptr;
}

SubStringInfo HNumFindStrategy::Find(const HFontDescriptor* font, const char* text, int32_t pos) {
  return {FindStart(font, text, pos), FindEnd(font, text, pos), 1};
}

// ------------------------------------------------------------------ finder

HVocabularyFinder& HVocabularyFinder::Instance() {
  static HVocabularyFinder finder;
  return finder;
}

void HVocabularyFinder::SetDictionaryImage(const void* data, int32_t size) {
  g_dictData = data;
  g_dictSize = size;
}
const void* HVocabularyFinder::GetDictionaryData() { return g_dictData; }
int32_t HVocabularyFinder::GetDictionarySize() { return g_dictSize; }
void HVocabularyFinder::SetChineseStrategyMaker(ChineseStrategyMaker maker) { g_makeChinese = maker; }

void HVocabularyFinder::FindWord(const char* text, int32_t pos, const HFontDescriptor* font, int32_t& start,
                                 int32_t& end) {
  start = end = 0;
  if (!text || !*text) return;
  const std::vector<HVocabularyFindStrategy::Char> chars = HVocabularyFindStrategy::Chars(font, text);
  const auto n = static_cast<int32_t>(chars.size());
  m_pStrategy.reset();
  // The caret after the last character takes the last character.
  pos = std::clamp(pos, 0, n - 1);
  const HVocabularyFindStrategy::Char& at = chars[static_cast<size_t>(pos)];
  if (at.width == 1)
    m_pStrategy.reset((at.code >= '0' && at.code <= '9') || at.code == '.'
                          ? static_cast<HVocabularyFindStrategy*>(new HNumFindStrategy)
                          : new HEnVocabularyFindStrategy);
  else if (g_makeChinese)
    m_pStrategy.reset(g_makeChinese());
  if (!m_pStrategy) {
    // Without the dictionary's strategy a Chinese character is a word.
    start = pos;
    end = pos + 1;
    return;
  }
  const SubStringInfo r = m_pStrategy->Find(font, text, pos);
  start = r.start;
  end = r.end;
}
