/*
 * Converts a code-page text to UTF-16 through iconv, in one pass over a buffer large enough for
 * the longest result.
 */
#include "zivudid/framework/commontool/HWideText.h"

#include <iconv.h>

#include <cstring>
#include <vector>

#include "zivudid/peripheral/file/HFileText.h"

std::unique_ptr<char16_t[]> ToWide(const char* text) {
  if (!text) return nullptr;
  iconv_t cd = iconv_open("UTF-16LE", IsDoubleByteCodePage() ? "GB18030" : "ISO-8859-1");
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  const size_t length = std::strlen(text);
  // Every byte gives at most one UTF-16 unit in both code pages (a
  // four-byte character two).
  std::vector<char> out(2 * length + 2);
  char* in = const_cast<char*>(text);
  size_t inLeft = length, outLeft = out.size();
  char* at = out.data();
  const size_t r = iconv(cd, &in, &inLeft, &at, &outLeft);
  iconv_close(cd);
  // A half character at the end of the text also fails here, so no partly converted text is
  // returned.
  if (r == static_cast<size_t>(-1) || inLeft != 0) return nullptr;
  const size_t units = static_cast<size_t>(at - out.data()) / 2;
  auto wide = std::make_unique<char16_t[]>(units + 1);
  // Units are joined from low and high byte, so the result does not depend on the machine's byte
  // order: 0x41, 0x00 gives 0x0041.
  for (size_t i = 0; i < units; ++i)
    wide[i] = static_cast<char16_t>(static_cast<uint8_t>(out[2 * i]) | static_cast<uint8_t>(out[2 * i + 1]) << 8);
  wide[units] = 0;
  return wide;
}
