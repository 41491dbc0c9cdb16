#include "zivudid/framework/widgets/ime/HPinYinTool.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <cstring>
#include <memory>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/component/patient/database/HDBText.h"
#include "zivudid/framework/widgets/HViewHeader.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
constexpr int32_t kTableSize = 0xFEA3 - 0x8140 + 1;
constexpr int64_t kMaxMapFile = 16 * 1024 * 1024;

struct Tables {
  int32_t refs = 0;
  std::array<std::string, HPinYinTool::kSyllableSlots> syllables;
  std::vector<std::vector<uint16_t>> readings = std::vector<std::vector<uint16_t>>(kTableSize);
  std::unique_ptr<HPYComparer> comparer;
};
Tables& T() {
  static Tables tables;
  return tables;
}
std::array<HPinYinQuerySlot, HPinYinTool::kQuerySlots>& Slots() {
  static std::array<HPinYinQuerySlot, HPinYinTool::kQuerySlots> slots;
  return slots;
}

uint16_t CodeOf(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1]));
}
bool InRange(uint16_t code) { return code >= HPinYinTool::kFirstCode && code <= HPinYinTool::kLastCode; }
const std::vector<uint16_t>& ReadingsOf(uint16_t code) { return T().readings[code - HPinYinTool::kFirstCode]; }

// The header's sorting reads a character's pinyin from here; one without a
// reading has none.
bool HeaderReadings(const char* text, std::vector<std::string>& out, int32_t count) {
  return HPinYinTool::ToAllPinyin(text, out, count) && !out.empty() && !out.back().empty();
}
}  // namespace

HPinYinTool::HPinYinTool() { Load(); }
HPinYinTool::~HPinYinTool() { Unload(); }

HPinYinTool& HPinYinTool::GetInstance() {
  static HPinYinTool tool;
  return tool;
}

bool HPinYinTool::ReadMapFile(std::vector<char>& buffer) {
  buffer.clear();
  const char* path = HEnvironmentConfig::Instance().GetValue("pinyinmap");
  HFile file;
  if (!path || !file.Open(path, HFile::MODE_READ)) return false;
  const int64_t size = file.GetSize();
  if (size <= 0 || size > kMaxMapFile) return false;
  buffer.resize(static_cast<size_t>(size));
  const bool whole = file.Read(buffer.data(), static_cast<int32_t>(size)) == size;
  if (!whole) buffer.clear();
  return whole;
}

void HPinYinTool::Load() {
  Tables& t = T();
  if (++t.refs != 1) return;
  for (auto& s : t.syllables) s.clear();
  for (auto& r : t.readings) r.clear();
  std::vector<char> buffer;
  if (ReadMapFile(buffer)) {
    size_t start = 0;
    for (int32_t line = 0; line < kSyllableSlots; ++line) {
      size_t end = start;
      while (end + 1 < buffer.size() && !(buffer[end] == '\r' && buffer[end + 1] == '\n')) ++end;
      if (end + 1 >= buffer.size()) break;  // the last line lacks its CR LF
      const std::string text(buffer.data() + start, end - start);
      start = end + 2;
      const size_t tab = text.find('\t');
      if (tab == std::string::npos) continue;
      t.syllables[line] = text.substr(0, tab);
      for (size_t p = tab + 1; p + 1 < text.size(); p += 2) {
        const uint16_t code = CodeOf(text.data() + p);
        // Pairs the table cannot hold are left out.
        if (code < kFirstCode || code > 0xFEA3) continue;
        t.readings[code - kFirstCode].push_back(static_cast<uint16_t>(line));
      }
    }
  }
  t.comparer = std::make_unique<HPYComparer>(new HPYNameCompare);
  SetPinyinReader(&HeaderReadings);
}

void HPinYinTool::Unload() {
  Tables& t = T();
  if (--t.refs > 0) return;
  SetPinyinReader(nullptr);
  for (auto& s : t.syllables) s.clear();
  for (auto& r : t.readings) r.clear();
  t.comparer.reset();
}

bool HPinYinTool::IsChineseText(const char* text) {
  if (!text) return false;
  bool any = false;
  for (const char* p = text; *p;) {
    if (!p[1]) break;
    const uint16_t code = CodeOf(p);
    if (!InRange(code) || ReadingsOf(code).empty()) return false;
    any = true;
    p += 2;
  }
  return any;
}

void HPinYinTool::ToFirstPinyin(const char* text, char* out, int32_t size) {
  if (!out || size < 1) return;
  std::string result;
  for (const char* p = text; p && *p;) {
    if (p[1] && InRange(CodeOf(p))) {
      const auto& r = ReadingsOf(CodeOf(p));
      if (!r.empty()) result += T().syllables[r[0]];
      p += 2;
    } else {
      result += *p++;
    }
  }
  const size_t n = std::min(result.size(), static_cast<size_t>(size - 1));
  std::memset(out, 0, static_cast<size_t>(size));
  std::memcpy(out, result.data(), n);
}

bool HPinYinTool::ToAllPinyin(const char* text, std::vector<std::string>& list, int32_t count) {
  if (!text || std::strlen(text) < 2) return false;
  if (count < 1) count = static_cast<int32_t>(std::strlen(text) / 2);
  list.emplace_back();
  int32_t taken = 0;
  for (const char* p = text; p[0] && p[1] && taken < count; p += 2, ++taken) {
    const uint16_t code = CodeOf(p);
    if (!InRange(code)) {
      list.clear();
      return false;
    }
    const auto& r = ReadingsOf(code);
    if (r.empty()) continue;
    if (r.size() == 1) {
      for (auto& s : list) s += T().syllables[r[0]];
      continue;
    }
    std::vector<std::string> next;
    next.reserve(list.size() * r.size());
    for (const auto& s : list)
      for (uint16_t reading : r) next.push_back(s + T().syllables[reading]);
    list.swap(next);
  }
  return true;
}

HPinYinQuerySlot& HPinYinTool::GetQuerySlot(int32_t i) {
  return Slots()[static_cast<size_t>(std::clamp(i, 0, kQuerySlots - 1))];
}

void HPinYinTool::SetQueryText(const char* text, int32_t i) {
  HPinYinQuerySlot& slot = GetQuerySlot(i);
  if (!text || text == slot.text.c_str()) return;
  slot.text = text;
}

std::string HPinYinTool::SortKey(const char* text) {
  std::string key;
  for (const char* p = text; p && *p;) {
    const std::vector<uint16_t>* readings = p[1] && InRange(CodeOf(p)) ? &ReadingsOf(CodeOf(p)) : nullptr;
    if (readings && !readings->empty()) {
      key += T().syllables[(*readings)[0]];
      p += 2;
      continue;
    }
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p++)));
  }
  return key;
}

int HPinYinTool::ComparePinyin(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const std::string storedA(static_cast<const char*>(a), static_cast<size_t>(std::max(lengthA, 0)));
  const std::string storedB(static_cast<const char*>(b), static_cast<size_t>(std::max(lengthB, 0)));
  std::string bufferA, bufferB;
  const int byKey = SortKey(FromStoredText(storedA.c_str(), bufferA)).compare(SortKey(FromStoredText(storedB.c_str(), bufferB)));
  if (byKey != 0) return byKey < 0 ? -1 : 1;
  const int byBytes = storedA.compare(storedB);
  return byBytes < 0 ? -1 : byBytes > 0 ? 1 : 0;
}

void HPinYinTool::CmpHzToPy(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 2) {
    DBResultInt(context, 0);
    return;
  }
  const char* name = DBArgText(argv[0]);
  const int32_t slotNumber = DBArgInt(argv[1]);
  if (!name || slotNumber < 0 || slotNumber >= kQuerySlots) {
    DBResultInt(context, 0);
    return;
  }
  const HPinYinQuerySlot& slot = GetQuerySlot(slotNumber);
  std::vector<std::string> readings;
  if (ToAllPinyin(name, readings, static_cast<int32_t>(slot.syllables.size()))) {
    HSyllableList pieces;
    for (const std::string& v : readings) {
      SplitSyllables(v.c_str(), pieces);
      if (T().comparer && T().comparer->Equal(slot.syllables, pieces)) {
        DBResultInt(context, 1);
        return;
      }
    }
    DBResultInt(context, 0);
    return;
  }
  const std::string pattern = "%" + slot.text + "%";
  DBResultInt(context, LikeMatch(pattern.c_str(), name, false) ? 1 : 0);
}

bool AddPinYinSearchCondition(const char* column, const char* text, int32_t& nextSlot, std::string& condition,
                              std::vector<std::string>& params) {
  if (!column || !text || !IsPlainSqlName(column, true)) return false;
  HSyllableList pieces;
  SplitSyllables(text, pieces);
  size_t consumed = 0;
  for (const std::string& p : pieces) consumed += p.size();
  if (!pieces.empty() && consumed == std::strlen(text) && nextSlot < HPinYinTool::kQuerySlots) {
    const int32_t n = nextSlot++;
    HPinYinTool::SetQueryText(text, n);
    SplitSyllables(text, HPinYinTool::GetQuerySlot(n).syllables);
    condition = "CmpHzToPy(" + std::string(column) + "," + std::to_string(n) + ")";
    return true;
  }
  // The typed text as a value: its own %, _ and ! are literal.
  std::string escaped;
  for (const char* p = text; *p; ++p) {
    if (*p == '%' || *p == '_' || *p == '!') escaped += '!';
    escaped += *p;
  }
  condition = "CharLike(" + std::string(column) + ",?)";
  params.push_back("%" + escaped + "%");
  return true;
}

std::string PinYinFolderName(const char* name, size_t maxLength) {
  std::string out;
  if (!name) return out;
  // Each double-byte character by its first reading (no syllable is longer
  // than six letters); the map stays loaded only while it is needed here.
  std::vector<char> spelled(std::strlen(name) * 4 + 1);
  HPinYinTool::Load();
  HPinYinTool::ToFirstPinyin(name, spelled.data(), static_cast<int32_t>(spelled.size()));
  HPinYinTool::Unload();
  for (const char* p = spelled.data(); *p && out.size() < maxLength; ++p) {
    const char c = *p;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += plain ? c : '_';
  }
  return out;
}
