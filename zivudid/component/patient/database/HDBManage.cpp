/*
 * Makes and releases engines by driver name, hands out statement ids and matches CharLike
 * patterns. LikeMatch reads both pattern and text through ReadPatternChar, so the two are always
 * split into characters the same way.
 */
#include "zivudid/component/patient/database/HDBManage.h"

#include <atomic>
#include <cstring>

#include "zivudid/component/patient/database/HSqliteManage.h"

HDBManage::HDBManage(HDBEventNotify* notify) : m_notify(notify ? notify : new HDBEventNotify) {}

HDBManage::~HDBManage() = default;

HDBManage* CreateDatabaseEngine(const char* driver, HDBEventNotify* notify) {
  if (driver && std::strcmp(driver, "Sqlite") == 0) return new HSqliteManage(notify);
  delete notify;
  return nullptr;
}

void ReleaseDatabaseEngine(HDBManage* engine) {
  // Close is virtual and has to run while the whole engine object still exists, before the delete.
  if (engine) engine->Close();
  delete engine;
}

int32_t NewStatementId() {
  static std::atomic<int32_t> next{0};
  return next++;
}

// ------------------------------------------------------------- CharLike

uint32_t ReadPatternChar(const char* text, const char* end, const char** next, bool byteMode) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  if (!p || (e && p >= e) || *p == 0) {
    // At the end next stays on the same place, so reading again gives 0 again instead of running
    // past the text.
    if (next) *next = text;
    return 0;
  }
  uint32_t c = *p++;
  if (!byteMode && c >= 192) {
    // Payload bits of the lead byte, then six bits of each continuation byte.
    c = c >= 0xF0 ? c & 0x07 : c >= 0xE0 ? c & 0x0F : c & 0x1F;
    while ((!e || p < e) && (*p & 0xC0) == 0x80) c = (c << 6) | (*p++ & 0x3F);
    // C3 A9 gives 3, then 3 * 64 + 41 = 0xE9. Overlong forms, surrogates and the two noncharacters
    // become U+FFFD, so C1 81 cannot pass for "A".
    if (c < 128 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
  }
  if (next) *next = reinterpret_cast<const char*>(p);
  return c;
}

namespace {
bool SameChar(uint32_t a, uint32_t b, bool byteMode) {
  if (!byteMode) {
    if (a >= 'A' && a <= 'Z') a += 'a' - 'A';
    if (b >= 'A' && b <= 'Z') b += 'a' - 'A';
  }
  return a == b;
}
}  // namespace

bool LikeMatch(const char* pattern, const char* text, bool byteMode) {
  if (!pattern || !text) return false;
  const char* p = pattern;
  const char* t = text;
  for (;;) {
    uint32_t c = ReadPatternChar(p, nullptr, &p, byteMode);
    if (c == 0) return *t == 0;
    bool literal = false;
    if (c == '!') {
      c = ReadPatternChar(p, nullptr, &p, byteMode);
      if (c == 0) return *t == 0;
      literal = true;
    }
    if (!literal && c == '%') {
      // Folds a run of wildcards into one: further "%" add nothing, while each "_" uses up one
      // character, so "%_" needs at least one.
      for (;;) {
        c = ReadPatternChar(p, nullptr, &p, byteMode);
        if (c == '%') continue;
        if (c == '_') {
          if (*t == 0) return false;
          ReadPatternChar(t, nullptr, &t, byteMode);
          continue;
        }
        break;
      }
      if (c == 0) return true;
      if (c == '!') {
        c = ReadPatternChar(p, nullptr, &p, byteMode);
        if (c == 0) return false;
      }
      // Tries each place where the character after the wildcards occurs and matches the rest from
      // there by recursion. For "a%c" on "abcc" the first "c" leaves a "c" over and fails; the
      // second reaches the end and matches.
      while (*t) {
        uint32_t tc = ReadPatternChar(t, nullptr, &t, byteMode);
        if (SameChar(tc, c, byteMode) && LikeMatch(p, t, byteMode)) return true;
      }
      return false;
    }
    if (!literal && c == '_') {
      if (*t == 0) return false;
      ReadPatternChar(t, nullptr, &t, byteMode);
      continue;
    }
    if (*t == 0) return false;
    uint32_t tc = ReadPatternChar(t, nullptr, &t, byteMode);
    if (!SameChar(tc, c, byteMode)) return false;
  }
}
