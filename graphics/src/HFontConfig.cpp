/*
 * Turns font-group text into pairs of font requests kept in one multimap under the group's name,
 * narrow first and wide second. Load reads the bytes, LoadText skips the header and hands each
 * later line to ParseLine, and AddGroup stores the result. The getters depend on that order of the
 * pair. When a line gives two different faces but no combined offset, AddGroup asks the installed
 * font manager for it, so the manager has to be set before the groups are read.
 */
#include "graphics/src/HFontConfig.h"

#include <cstdlib>
#include <vector>

#include "zivudid/peripheral/file/HFile.h"

namespace {

// atoi over a bounded field: spaces, a sign, then digits; no digits gives 0.
// Values beyond the 32-bit range saturate instead of overflowing.
int32_t FieldInt(const std::string& s, size_t pos) {
  size_t i = pos;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // Capping after each digit keeps v * 10 within 64 bits however long the number is. The cap is
    // one above INT32_MAX so that "-2147483648" survives exactly; "9999999999" ends as 2147483647.
    if (v > 0x80000000LL) v = 0x80000000LL;
  }
  if (neg) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

// Cursor over one line: fields end at the next ','.
struct Fields {
  // Only a reference is held, so the line must outlive the cursor.
  const std::string& s;
  size_t pos;
  // The field's start; pos moves past its ','. npos when the line has ended.
  size_t Take() {
    if (pos == std::string::npos || pos > s.size()) return std::string::npos;
    size_t start = pos;
    size_t comma = s.find(',', pos);
    // After the last field pos is npos, and each further Take answers npos, which the readers
    // treat as a missing field.
    pos = comma == std::string::npos ? std::string::npos : comma + 1;
    return start;
  }
  std::string Text(size_t start) const {
    if (start == std::string::npos) return {};
    size_t comma = s.find(',', start);
    return s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
  }
};

// Only a '0' as the field's very first character reads as false. A field the line does not have
// reads as true.
bool Flag(const std::string& s, size_t start) {
  return start == std::string::npos || start >= s.size() || s[start] != '0';
}

// Nine fields after a '{': face, size, bold, italic, underline, strike-out, A, B, offset.
void ParseAttribute(Fields& f, HFontAttribute& a) {
  size_t p = f.Take();
  a.face = f.Text(p);
  // Declarators are initialised from left to right, so their order here is the order of the fields
  // in the line.
  size_t size = f.Take(), bold = f.Take(), italic = f.Take(), under = f.Take(), strike = f.Take();
  size_t pa = f.Take(), pb = f.Take(), off = f.Take();
  auto num = [&](size_t at) { return at == std::string::npos ? 0 : FieldInt(f.s, at); };
  a.size = num(size);
  a.bold = Flag(f.s, bold);
  a.italic = Flag(f.s, italic);
  a.underline = Flag(f.s, under);
  a.strikeOut = Flag(f.s, strike);
  a.paramA = num(pa);
  a.paramB = num(pb);
  a.offset = num(off);
}

}  // namespace

HFontConfig& HFontConfig::Instance() {
  static HFontConfig config;
  return config;
}

HFontAttribute HFontConfig::NarrowDefault() {
  HFontAttribute a;
  a.face = "GRID_ENGLISH";
  a.size = 14;
  a.bold = true;
  return a;
}

HFontAttribute HFontConfig::WideDefault() {
  HFontAttribute a = NarrowDefault();
  a.face = "GRID_SIM_CHINESE";
  return a;
}

bool HFontConfig::ParseLine(const std::string& raw, std::string& name, HFontAttribute& narrow, HFontAttribute& wide) {
  std::string line = raw.substr(0, kMaxLine);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  size_t comma = line.find(',');
  if (comma == std::string::npos || comma == 0) return false;
  name = line.substr(0, comma);
  narrow = HFontAttribute{};
  size_t brace = line.find('{', comma + 1);
  if (brace == std::string::npos) return false;
  // In "System,{GRID_ENGLISH,14,1,0,0,0,0,0,0},{..." the comma is at 6 and the brace at 7, so
  // fields start at 8. The ninth is "0}", read as 0 because FieldInt stops at the first non-digit.
  Fields f{line, brace + 1};
  ParseAttribute(f, narrow);
  // A line with one face uses it for both widths; the two then compare equal and AddGroup measures
  // no offset.
  wide = narrow;
  if (f.pos == std::string::npos) return true;
  size_t wideBrace = line.find('{', f.pos);
  if (wideBrace == std::string::npos || wideBrace + 1 > line.size()) return true;
  Fields g{line, wideBrace + 1};
  wide = HFontAttribute{};
  ParseAttribute(g, wide);
  if (g.pos == std::string::npos) return true;
  size_t kBrace = line.find('{', g.pos);
  if (kBrace == std::string::npos || kBrace + 1 >= line.size()) return true;
  int32_t k = FieldInt(line, kBrace + 1);
  // The number after a third '{' completes the offset: 2 for narrow, 1 for wide and "{3}" give 6.
  // Setting offsetGiven keeps AddGroup from replacing it with a measured value.
  narrow.offset = static_cast<int32_t>(static_cast<int64_t>(narrow.offset) + wide.offset + k);
  narrow.offsetGiven = true;
  return true;
}

void HFontConfig::AddGroup(const std::string& name, HFontAttribute narrow, const HFontAttribute& wide) {
  // Dropping both old entries first lets a later definition replace an earlier one and keeps
  // exactly two entries per name, which GroupCount relies on.
  m_groups.erase(name);
  if (!(narrow == wide) && !narrow.offsetGiven) {
    HFontManager* m = GetFontManager();
    // The null descriptor means nothing is bound; only the baseline offset is wanted. Without a
    // manager it is 0.
    narrow.offset = m ? m->LoadFontPair(narrow, wide, nullptr) : 0;
    narrow.offsetGiven = true;
  }
  m_groups.emplace(name, narrow);
  m_groups.emplace(name, wide);
}

void HFontConfig::LoadText(const std::string& bytes) {
  bool header = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    size_t end = nl == std::string::npos ? bytes.size() : nl + 1;
    std::string line = bytes.substr(pos, end - pos);
    pos = end;
    if (!header) {
      // The header ends with the first line naming the format.
      header = line.substr(0, kMaxLine).find("FontConfig") != std::string::npos;
      continue;
    }
    std::string name;
    HFontAttribute narrow, wide;
    if (ParseLine(line, name, narrow, wide)) AddGroup(name, narrow, wide);
  }
}

void HFontConfig::Load(const char* path) {
  if (!path || !*path) return;
  HFile file;
  if (!file.Open(path, 0)) return;
  int64_t size = file.GetSize();
  // The file is a short text; anything beyond a megabyte is not one.
  if (size <= 0 || size > (1 << 20)) {
    file.Close();
    return;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  int32_t got = file.Read(bytes.data(), static_cast<int32_t>(size));
  file.Close();
  if (got <= 0) return;
  // After a short read the unread zero bytes are cut off so that they are not parsed as text.
  bytes.resize(static_cast<size_t>(got));
  LoadText(bytes);
}

HFontAttribute HFontConfig::GetEnglishFont(const std::string& name) const {
  auto it = m_groups.find(name);
  return it == m_groups.end() ? NarrowDefault() : it->second;
}

HFontAttribute HFontConfig::GetChineseFont(const std::string& name) const {
  auto it = m_groups.find(name);
  if (it == m_groups.end()) return WideDefault();
  ++it;
  // The entry after the found one may belong to the next group, so its name is checked.
  return (it != m_groups.end() && it->first == name) ? it->second : WideDefault();
}
