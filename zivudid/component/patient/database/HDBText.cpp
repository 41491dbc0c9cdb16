#include "zivudid/component/patient/database/HDBText.h"

#include <cstring>

#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HDBValue.h"

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = text.find(find, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos);
    out += replacement;
    pos = hit + find.size();
  }
  out.append(text, pos, std::string::npos);
  return out;
}

bool ReplaceAll(char* text, int32_t size, const char* find, const char* replacement) {
  if (!text || !find || !replacement || size <= 0) return false;
  std::string r = ReplaceAll(std::string(text), find, replacement);
  if (r.size() + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(text, r.c_str(), r.size() + 1);
  return true;
}

std::string PrepareLikePattern(const std::string& text) {
  // "%" and "_" are escaped before "*" and "?" become them, so the user's
  // wildcards stay wildcards.
  std::string s = ReplaceAll(text, "!", "!!");
  s = ReplaceAll(s, "_", "!_");
  s = ReplaceAll(s, "%", "!%");
  s = ReplaceAll(s, "*", "%");
  return ReplaceAll(s, "?", "_");
}

bool PrepareLikePattern(char* text, int32_t size) {
  if (!text || size <= 0) return false;
  std::string r = PrepareLikePattern(std::string(text));
  if (r.size() + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(text, r.c_str(), r.size() + 1);
  return true;
}

bool IsPlainSqlName(const char* name, bool allowDot) {
  if (!name || !*name || (*name >= '0' && *name <= '9')) return false;
  for (const char* c = name; *c; ++c) {
    bool ok = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_' ||
              (allowDot && *c == '.');
    if (!ok) return false;
  }
  return true;
}

std::string MaskSqlLiterals(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\'') {
      out += text[i];
      continue;
    }
    // Skip to the closing quote; a doubled quote stays inside the literal.
    size_t j = i + 1;
    for (; j < text.size(); ++j) {
      if (text[j] != '\'') continue;
      if (j + 1 < text.size() && text[j + 1] == '\'') {
        ++j;
        continue;
      }
      break;
    }
    out += "'?'";
    i = j;
  }
  return out;
}

std::string Int64ToText(int64_t value, int32_t radix) {
  static const char kDigits[] = "0123456789abcdef";
  if (radix < 2 || radix > 16) radix = 10;
  // Work on the magnitude as unsigned so that the lowest value has one.
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char b[70];
  int32_t n = 0;
  do {
    b[n++] = kDigits[v % static_cast<uint64_t>(radix)];
    v /= static_cast<uint64_t>(radix);
  } while (v);
  std::string out = value < 0 ? "-" : "";
  while (n) out += b[--n];
  return out;
}

bool IsValidUtf8(const char* text, size_t length) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    const unsigned char c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence and the smallest code point it may carry,
    // so that overlong forms are refused.
    if (c < 0xC2 || c > 0xF4) return false;
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    const uint32_t least = n == 4 ? 0x10000 : n == 3 ? 0x800 : 0x80;
    uint32_t cp = c & (0x7F >> n);
    if (length - i < n) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b[i + k] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

uint32_t ReadUtf8(const std::string& text, size_t& at) {
  const auto c = static_cast<unsigned char>(text[at++]);
  if (c < 0x80) return c;
  const size_t n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  uint32_t cp = c & (0x3F >> n);
  for (size_t k = 0; k < n && at < text.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return cp;
}

namespace {
bool IsAscii(const char* text) {
  for (const char* c = text; *c; ++c)
    if (static_cast<unsigned char>(*c) >= 0x80) return false;
  return true;
}
}  // namespace

std::string ToStoredText(const char* text) {
  if (!text) return {};
  return IsAscii(text) ? std::string(text) : GetDBHost().LocalToUtf8(text);
}

const char* FromStoredText(const char* stored, std::string& buffer) {
  if (!stored || IsAscii(stored) || !IsValidUtf8(stored, std::strlen(stored))) return stored;
  buffer = GetDBHost().LocalFromUtf8(stored);
  return buffer.c_str();
}

void SetColumnAssignment(HDBColumnValue& entry, const char* column, const char* value, bool raw) {
  entry = HDBColumnValue(column, value, raw);
}

void SetColumnAssignment(HDBColumnValue& entry, const char* column, int32_t value) {
  entry = HDBColumnValue(column, value);
}

HSqlCondition SqlEqualsText(const char* column, const char* value) {
  if (!IsPlainSqlName(column, true)) return {};
  return {std::string(column) + "=?", {value ? value : ""}};
}

HSqlCondition SqlLikeText(const char* column, const char* userText) {
  if (!IsPlainSqlName(column, true)) return {};
  return {std::string(column) + " LIKE ? ESCAPE '!'", {PrepareLikePattern(std::string(userText ? userText : ""))}};
}

std::string SqlEqualsInt(const char* column, int32_t value) {
  if (!IsPlainSqlName(column, true)) return {};
  return std::string(column) + "=" + std::to_string(value);
}
