#include "zivudid/component/patient/database/HDBText.h"

#include <cstring>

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

void SetColumnAssignment(HDBColumnValue& entry, const char* column, const char* value, bool raw) {
  entry = HDBColumnValue(column, value, raw);
}

void SetColumnAssignment(HDBColumnValue& entry, const char* column, int32_t value) {
  entry = HDBColumnValue(column, value);
}
