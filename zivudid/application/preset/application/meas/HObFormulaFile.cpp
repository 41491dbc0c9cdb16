#include "zivudid/application/preset/application/meas/HObFormulaFile.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <map>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {
// An exchange file is a few thousand lines at most (499 rows of four).
constexpr int64_t kMaxObFileBytes = 1 << 20;

bool IsSign(char c) {
  return c == '%' || c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies the text, replacing each identifier that the map names. The text is
// cut into numbers and identifiers as the formula calculator cuts it, so an
// exponent ("2e5") or a name's tail is never taken for a name of its own.
std::string ReplaceIdentifiers(const std::string& s, const std::map<std::string, std::string>& names) {
  std::string out;
  const size_t n = s.size();
  size_t i = 0;
  // Each pass moves i on by at least one character, which is what ends the loop: the characters
  // that stop the identifier scan are exactly those the first two branches take. A replacement
  // goes straight to out and is not scanned again.
  while (i < n) {
    const char c = s[i];
    const size_t start = i;
    if (c == ' ' || c == ',' || IsSign(c)) {
      ++i;
    } else if (IsDigit(c) || c == '.') {
      // In "2e5+M0" the e stands between two digits, so i jumps over "e5" and the number is "2e5".
      // In "2ex" it does not, so the number ends after "2" and "ex" is looked up as a name.
      while (i < n) {
        const char d = s[i];
        if (IsDigit(d) || d == '.') {
          ++i;
        } else if ((d == 'e' || d == 'E') && i > start && IsDigit(s[i - 1]) && i + 1 < n &&
                   (s[i + 1] == '+' || s[i + 1] == '-' || IsDigit(s[i + 1]))) {
          i += 2;
        } else {
          break;
        }
      }
    } else {
      while (i < n && s[i] != '.' && s[i] != ',' && s[i] != ' ' && !IsSign(s[i])) ++i;
      // The whole run must equal a key: with "M0" in the map, "M01" is copied unchanged.
      const auto it = names.find(s.substr(start, i - start));
      if (it != names.end()) {
        out += it->second;
        continue;
      }
    }
    out.append(s, start, i - start);
  }
  return out;
}

std::string Placeholder(int32_t j) { return "M" + std::to_string(j); }

// The bounded length keeps the read inside the array even when the text fills it without a
// terminator.
std::string BlockText(const HObFormulaExpression& b) { return std::string(b.text, strnlen(b.text, sizeof b.text)); }

// Created on the first call and kept for the life of the process. It fixes the decimal point to
// '.', whatever locale the program runs in.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// The leading number of a line as the C library reads it (0 when none);
// false for a value the field cannot hold.
bool ReadInt(const std::string& line, int64_t low, int64_t high, int32_t& out) {
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good line. For a 16-bit field "40000" parses but exceeds 32767 and is refused, leaving out
  // untouched.
  errno = 0;
  const long long v = std::strtoll(line.c_str(), nullptr, 10);
  if (errno == ERANGE || v < low || v > high) return false;
  out = static_cast<int32_t>(v);
  return true;
}
bool ReadInt32(const std::string& line, int32_t& out) {
  return ReadInt(line, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), out);
}
bool ReadInt16(const std::string& line, int16_t& out) {
  int32_t v = 0;
  if (!ReadInt(line, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), v)) return false;
  out = static_cast<int16_t>(v);
  return true;
}
// A 32-bit float; no number is 0, a value no float holds (or NaN) is refused.
bool ReadFloat(const std::string& line, float& out) {
  const double v = strtod_l(line.c_str(), nullptr, CLocale());
  // The range is tested before the cast because converting a double beyond the float range is
  // undefined. "1e39" is a finite double but larger than any float, so it is refused.
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(v);
  return true;
}

// The lines of a file, read front to back; any read past the end fails.
class LineReader {
 public:
  // Keeps a reference, so the vector must outlive the reader and stay unchanged while pointers
  // from Next() are in use.
  explicit LineReader(const std::vector<std::string>& lines) : m_lines(lines) {}
  bool Left(size_t count) const { return m_at <= m_lines.size() && m_lines.size() - m_at >= count; }
  const std::string* Next() { return m_at < m_lines.size() ? &m_lines[m_at++] : nullptr; }
  bool Int(int32_t& v) {
    const std::string* l = Next();
    return l && ReadInt32(*l, v);
  }
  bool Int16(int16_t& v) {
    const std::string* l = Next();
    return l && ReadInt16(*l, v);
  }
  bool Float(float& v) {
    const std::string* l = Next();
    return l && ReadFloat(*l, v);
  }
  // A line that is too long is consumed all the same, and v keeps its old value.
  bool Text(size_t most, std::string& v) {
    const std::string* l = Next();
    if (!l || l->size() > most) return false;
    v = *l;
    return true;
  }

 private:
  const std::vector<std::string>& m_lines;
  size_t m_at = 0;
};

template <size_t N>
void CopyText(char (&out)[N], const std::string& text) {
  // Zeroing the whole array and copying at most N - 1 bytes keeps the text terminated. Longer text
  // would be cut silently, so the callers check the length first.
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

bool ReadBlock(LineReader& in, HObFormulaExpression& b) {
  // The count is checked before it bounds the loops over itemIds and units. All ids precede all
  // units: a count of 2 takes six lines (count, two ids, two units, text), a count of 0 takes two.
  if (!in.Int(b.variableCount) || b.variableCount < 0 || b.variableCount > 2) return false;
  for (int32_t i = 0; i < b.variableCount; ++i)
    if (!in.Int(b.itemIds[i])) return false;
  for (int32_t i = 0; i < b.variableCount; ++i)
    if (!in.Int(b.units[i])) return false;
  std::string text;
  if (!in.Text(kObFormulaTextChars, text)) return false;
  CopyText(b.text, text);
  return true;
}

// Reads kind, item, name, parameters and expression blocks in file order. The kind is not judged
// here; ImportObExchangeFile compares it with the data's kind.
const char* ReadFormula(LineReader& in, HObExchangeFile& out) {
  HCustomObFormulaInfo& f = out.formula;
  f = HCustomObFormulaInfo();
  std::string name;
  if (!in.Int(out.kind) || !in.Int(f.itemId) || !in.Text(kObFormulaNameChars, name)) return kObFileInvalid;
  for (int32_t& p : f.params)
    if (!in.Int(p)) return kObFileInvalid;
  for (HObFormulaExpression& b : f.expressions)
    if (!ReadBlock(in, b)) return kObFileInvalid;
  f.kind = out.kind;
  CopyText(f.name, name);
  f.formulaId = kObNewAuthorId;
  f.isNew = 1;
  f.imported = 1;
  return nullptr;
}

const char* ReadTable(LineReader& in, HObExchangeFile& out) {
  // The kind line must hold the number: an empty one is no growth table.
  const std::string* kind = in.Next();
  if (!kind) return kObFileInvalid;
  if (kind->empty() || !ReadInt32(*kind, out.kind) || (out.kind != 0 && out.kind != 1))
    return kObTableFileError;
  HObTableHeader& h = out.header;
  // The table list keeps names of at most 19 characters.
  if (!in.Float(h.minValue) || !in.Float(h.maxValue) || !in.Int(h.valueUnit) || !in.Int(h.sdType) ||
      !in.Int(h.rowCount) || !in.Text(kObTableNameBytes - 1, out.tableName) || !in.Int(h.itemId) ||
      !in.Int(h.ageUnit) || !in.Int(h.secondUnit))
    return kObFileInvalid;
  h.tableId = kObNewAuthorId;
  // Rows only as many as the file holds lines for and the store can keep.
  if (h.rowCount < 0 || h.rowCount > kObTableMaxRows || !in.Left(static_cast<size_t>(h.rowCount) * 4))
    return kObFileInvalid;
  // Four lines make a row, so a count of 3 needs 12 lines left. The column order depends on the
  // kind: a GA row starts with its value, a growth row with its days. Lines after the last row are
  // ignored.
  for (int32_t r = 0; r < h.rowCount; ++r) {
    if (out.kind == 1) {
      HGATableRow row;
      if (!in.Float(row.value) || !in.Int16(row.lowDays) || !in.Int16(row.gaDays) || !in.Int16(row.highDays))
        return kObFileInvalid;
      out.gaRows.push_back(row);
    } else {
      HFGTableRow row;
      if (!in.Int16(row.gaDays) || !in.Float(row.low) || !in.Float(row.mean) || !in.Float(row.high))
        return kObFileInvalid;
      out.fgRows.push_back(row);
    }
  }
  return nullptr;
}

// False for two equal ids, so callers test equality first.
bool Interchangeable(int32_t a, int32_t b) {
  return (a == kObInterchangeItemA && b == kObInterchangeItemB) || (a == kObInterchangeItemB && b == kObInterchangeItemA);
}
}  // namespace

// Two mails are needed: the first asks for a free id, the second marks it. An answer outside the
// user range yields -1 and nothing is marked.
int32_t AllocObAuthorId(int32_t itemId) {
  HObject asker;
  const intptr_t id = asker.SendMail(kGACalculatorId, GA_MAIL_FREE_TABLE_ID, 0, itemId);
  if (id < kFirstUserObTableId || id >= kFirstUserObTableId + kUserObTableIds) return -1;
  asker.SendMail(kGACalculatorId, GA_MAIL_MARK_TABLE_ID, static_cast<uint16_t>(id), itemId);
  return static_cast<int32_t>(id);
}

std::string ObVariableDisplayName(int32_t itemId) {
  if (itemId == kObGaItemId) return "GA";
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const HBaseMeasItemDefEx* def = pool ? pool->FindItemDef(itemId) : nullptr;
  // An id the pool does not find is tried once more in its converted form before the name falls
  // back to empty.
  if (!def && pool) def = pool->FindItemDef(ConvertToNewMeasId(itemId));
  return ObDisplayName(def ? def->GetName() : nullptr);
}

std::string ObDisplayName(const char* definitionName) {
  std::string name = definitionName ? definitionName : "";
  for (char& c : name)
    if (c == ' ' || c == '.' || c == '-' || c == '+' || c == '*' || c == '/') c = '_';
  return name;
}

// Typed "BPD*2+HC" with refs BPD and HC is stored as "M0*2+M1". Null refs are skipped without
// using up a slot. If two refs share a name, emplace keeps the first, so the text refers to M0
// although both slots are filled.
std::unique_ptr<HObFormulaExpression> CompileFormula(const char* text, const HFormulaRefs& refs,
                                                     const HObNameOf& nameOf) {
  auto block = std::make_unique<HObFormulaExpression>();
  std::map<std::string, std::string> names;
  for (const auto& ref : refs) {
    if (!ref || block->variableCount == 2) continue;
    const int32_t j = block->variableCount++;
    block->itemIds[j] = ref->itemId;
    block->units[j] = ref->unit;
    // The name the parser found is the one the text holds.
    const std::string name = ref->varName.empty() ? nameOf(ref->itemId) : ref->varName;
    if (!name.empty()) names.emplace(name, Placeholder(j));
  }
  const std::string stored = ReplaceIdentifiers(text ? text : "", names);
  // The limit applies after replacement, so a long typed text still fits if its placeholders
  // shorten it to 199 characters.
  if (stored.size() > kObFormulaTextChars) return nullptr;
  CopyText(block->text, stored);
  return block;
}

std::string DecompileFormula(const HObFormulaExpression& block, const HObNameOf& nameOf) {
  std::map<std::string, std::string> names;
  // The clamp keeps j inside itemIds whatever count the block carries. A placeholder beyond the
  // count stays in the text as it is.
  const int32_t n = std::clamp(block.variableCount, 0, 2);
  for (int32_t j = 0; j < n; ++j) names.emplace(Placeholder(j), nameOf(block.itemIds[j]));
  return ReplaceIdentifiers(BlockText(block), names);
}

// "a\r\n\r\nb" gives "a", "" and "b". A lone LF does not split and stays in its line.
std::vector<std::string> SplitObFileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t from = 0, at;
  while ((at = bytes.find("\r\n", from)) != std::string::npos) {
    lines.push_back(bytes.substr(from, at - from));
    from = at + 2;
  }
  // What follows the last CR LF is a line of its own; after a complete
  // file's closing CR LF there is nothing, and no value of 0 is made up.
  if (from < bytes.size()) lines.push_back(bytes.substr(from));
  return lines;
}

const char* ReadObExchangeFile(const std::string& bytes, HObExchangeFile& out) {
  // Starting from a fresh record matters because ReadTable appends rows and would otherwise add to
  // those of an earlier read.
  out = HObExchangeFile();
  const std::vector<std::string> lines = SplitObFileLines(bytes);
  if (lines.empty()) return kObFileInvalid;
  LineReader in(lines);
  const std::string& keyword = *in.Next();
  if (keyword == "TABLE") {
    out.isTable = true;
    return ReadTable(in, out);
  }
  if (keyword == "FORMULA") return ReadFormula(in, out);
  return kObFileInvalid;
}

const char* ImportObExchangeFile(const std::string& bytes, HOBPresetDataInterface& data, int32_t itemId) {
  HObExchangeFile file;
  if (const char* refused = ReadObExchangeFile(bytes, file)) return refused;
  const int32_t kindCode = data.GetKindCode();
  if (file.isTable) {
    if (kindCode != file.kind) return kObTableNotMatched;
    if (file.header.itemId != itemId && !Interchangeable(file.header.itemId, itemId)) return kObTableNotMatched;
    // The header takes the dialog's item before it is copied, so an interchanged table is stored
    // under the item it was imported for.
    file.header.itemId = itemId;
    HCustomObTable* table = GetCustomObTableList().Create(itemId, kObNewAuthorId, file.tableName.c_str());
    if (file.kind == 1) {
      table->gaHeader = file.header;
      table->gaRows = file.gaRows;
    } else {
      table->fgHeader = file.header;
      table->fgRows = file.fgRows;
    }
    data.AddCustomTable(table);
    data.NotifyTableAdded(table);
    return nullptr;
  }
  if (kindCode != OB_KIND_GA && kindCode != OB_KIND_FG) return kObFormulaFileError;
  if (file.kind != kindCode) return kObFormulaNotMatched;
  HCustomObFormulaInfo& f = file.formula;
  if (f.itemId != itemId) {
    if (!Interchangeable(f.itemId, itemId)) return kObFormulaNotMatched;
    // The variables follow the item the formula now belongs to.
    const int32_t from = ConvertToNewMeasId(f.itemId), to = ConvertToNewMeasId(itemId);
    for (HObFormulaExpression& b : f.expressions)
      for (int32_t& id : b.itemIds)
        if (id == from) id = to;
    f.itemId = itemId;
  }
  data.AddCustomFormula(new HCustomObFormulaInfo(f));
  return nullptr;
}

bool ImportObExchangeFileAt(const char* path, HOBPresetDataInterface& data, int32_t itemId) {
  HFile file;
  if (!path || !file.Open(path, HFile::MODE_READ)) {
    ShowErrorBox(HFileErrInfo::GetErrorText(file.GetError()));
    return false;
  }
  const int64_t size = file.GetSize();
  std::string bytes;
  // The cap also keeps the int32_t cast exact. An empty file skips the read and is refused later
  // because it has no lines; one over the cap is refused without being read.
  if (size > 0 && size <= kMaxObFileBytes) {
    bytes.resize(static_cast<size_t>(size));
    if (file.Read(bytes.data(), static_cast<int32_t>(size)) != size) {
      ShowErrorBox(HFileErrInfo::GetErrorText(file.GetError()));
      return false;
    }
  }
  const char* refused = size > kMaxObFileBytes ? kObFileInvalid : ImportObExchangeFile(bytes, data, itemId);
  if (refused) ShowErrorBox(Translate(refused));
  return !refused;
}
