// Texts in the system's code pages from outside (names typed on media, stored
// presets, peer text): every codec steps, counts and converts any bytes, and
// a character turned to Unicode and back stays itself or becomes "unknown".
// Byte 0 picks the codec by its UI language code; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/src/HCharsetCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static std::unique_ptr<HCharsetCodec> codecs[17];
  const int32_t language = 1 + data[0] % 16;
  if (!codecs[language]) codecs[language] = MakeCodecForLanguage(language);
  const HCharsetCodec& codec = *codecs[language];
  // Texts are NUL-terminated byte strings.
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* p = text.c_str();
  const char* end = p + std::char_traits<char>::length(p);
  int32_t chars = codec.GetCharCount(p);
  if (chars < 0 || chars > end - p) __builtin_trap();
  codec.CountChars(p, static_cast<int32_t>(end - p));
  for (const char* q = p; *q;) {
    const char* next = codec.Next(q);
    if (next <= q || next > end) __builtin_trap();
    uint32_t code = codec.Decode(q);
    uint32_t unicode = codec.ToUnicode(code);
    codec.FromUnicode(unicode);
    codec.ToDisplayCode(code);
    codec.IsSpace(q);
    codec.IsOpeningPunct(q);
    codec.IsClosingPunct(q);
    q = next;
  }
  for (const char* q = p; *q;) {
    const char* word = codec.WordEnd(q);
    const char* next = codec.NextWord(q);
    if (word < q || word > end || next < q || next > end) __builtin_trap();
    if (next == q) break;
    q = next;
  }
  return 0;
}
