/*
 * Steps through byte strings one character at a time, so that a byte inside a multi-byte character
 * is not taken for a separator. The searches advance by CharSize, which consults one process-wide
 * flag; with the flag off, each byte is a character of its own. The translator is a second
 * process-wide setting, and both are atomics.
 */
#include "zivudid/peripheral/file/HFileText.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<bool> g_doubleByte{false};
std::atomic<HFileTranslator> g_translator{nullptr};

bool IsLeadByte(unsigned char c) { return g_doubleByte.load(std::memory_order_relaxed) && c >= 0x81 && c <= 0xFE; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

void SetDoubleByteCodePage(bool on) { g_doubleByte = on; }
bool IsDoubleByteCodePage() { return g_doubleByte; }

int CharSize(const char* text) {
  if (!text || !*text) return 0;
  // A lead byte right before the terminator counts as one byte, so a step never jumps past the
  // end.
  if (!IsLeadByte(static_cast<unsigned char>(text[0])) || text[1] == '\0') return 1;
  // Four bytes: a digit after the lead, a lead byte and a digit again.
  if (IsDigit(text[1]))
    return IsLeadByte(static_cast<unsigned char>(text[2])) && IsDigit(text[3]) ? 4 : 1;
  // With the flag on, 0x81 0x5C gives 2, so that 0x5C is not seen as a backslash.
  return 2;
}

const char* StrRChrLocal(const char* text, char c) {
  if (!text) return nullptr;
  const char* found = nullptr;
  for (const char* p = text; *p;) {
    int n = CharSize(p);
    if (n == 1 && *p == c) found = p;
    p += n;
  }
  return found;
}

const char* StrPbrkLocal(const char* text, const char* set) {
  if (!text || !set) return nullptr;
  for (const char* p = text; *p;) {
    int n = CharSize(p);
    if (n == 1 && std::strchr(set, *p)) return p;
    p += n;
  }
  return nullptr;
}

char StrLastChLocal(const char* text) {
  if (!text) return 0;
  char last = 0;
  for (const char* p = text; *p;) {
    last = *p;
    p += CharSize(p);
  }
  return last;
}

void SetFileTranslator(HFileTranslator translator) { g_translator = translator; }

const char* FileTranslate(const char* text) {
  HFileTranslator t = g_translator.load();
  return t ? t(text) : text;
}
