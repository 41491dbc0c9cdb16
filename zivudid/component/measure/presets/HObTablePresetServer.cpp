// The machine's custom OB tables and formulas in "ObGAFGTable.PSD". Every
// record is read field by field, its length checked against what its tag
// holds, so that a damaged or hostile file drops what it cannot prove and
// keeps the rest.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// A record whose length field holds this value opens a group, and a record with the same tag and
// length 0 closes it. The tags stand in stored files; the readers pass over a tag they do not
// expect, so a changed number would leave older data unread.
constexpr uint32_t kGroup = 0xFFFFFFFFu;
constexpr uint32_t kTableCountGroup = 0x01012001, kTableCount = 0x01012003, kTableList = 0x01012002;
constexpr uint32_t kTableGroup = 0x0101200E, kCheck = 0x0101200F, kItemId = 0x01012006, kTableId = 0x01012007;
constexpr uint32_t kName = 0x01012004, kGAHeader = 0x01012008, kGARows = 0x0101200A, kFGHeader = 0x01012009;
constexpr uint32_t kFGRows = 0x0101200B, kFormulaCountGroup = 0x01012010, kFormulaCount = 0x01012011;
constexpr uint32_t kFormulaList = 0x01012012, kFormula = 0x01012013;

float GetFloat(const uint8_t* p) {
  const uint32_t bits = GetLE32(p);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
void PutFloat(uint8_t* p, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  PutLE32(p, bits);
}
int32_t GetI32(const uint8_t* p) { return static_cast<int32_t>(GetLE32(p)); }
int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetLE16(p)); }

// Truncation toward zero that any float survives.
uint32_t Trunc(float v) {
  // The upper limit is excluded because 2147483648.0f is 2^31, one more than int32_t holds, while
  // -2^31 itself fits. 12.9 gives 12, -12.9 gives -12 as an unsigned word, and NaN gives 0.
  // Without the test the cast would be undefined for such values.
  if (!std::isfinite(v) || v >= 2147483648.0f || v < -2147483648.0f) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(v));
}

void DecodeHeader(const uint8_t* b, HObTableHeader& h) {
  h.minValue = GetFloat(b);
  h.maxValue = GetFloat(b + 4);
  h.valueUnit = GetI32(b + 8);
  h.sdType = GetI32(b + 12);
  h.rowCount = GetI32(b + 16);
  h.tableId = GetI32(b + 20);
  h.itemId = GetI32(b + 24);
  h.ageUnit = GetI32(b + 28);
  h.secondUnit = GetI32(b + 32);
}
// The row count comes from the caller, not from h.rowCount: the reader accepts rows only if their
// length is exactly rowCount times the row size, so the number written has to be that of the rows
// that follow. The two floats and seven words fill 36 bytes in DecodeHeader's order.
void EncodeHeader(const HObTableHeader& h, int32_t rows, uint8_t* b) {
  PutFloat(b, h.minValue);
  PutFloat(b + 4, h.maxValue);
  const int32_t words[] = {h.valueUnit, h.sdType, rows, h.tableId, h.itemId, h.ageUnit, h.secondUnit};
  for (int i = 0; i < 7; ++i) PutLE32(b + 8 + 4 * i, static_cast<uint32_t>(words[i]));
}

bool IsAgeUnit(int32_t u) { return u >= 21000 && u <= 21004; }

// ageUnit and secondUnit are left out of the sum, which lets ReadTableGroup replace an unknown
// unit without making the table fail its check. The sum is unsigned, so it wraps instead of
// overflowing.
uint32_t PartSum(const HObTableHeader& h, int32_t rows) {
  return Trunc(h.minValue) + Trunc(h.maxValue) + static_cast<uint32_t>(h.valueUnit) + static_cast<uint32_t>(h.sdType) +
         static_cast<uint32_t>(rows) + static_cast<uint32_t>(h.tableId) + static_cast<uint32_t>(h.itemId);
}

bool WriteWord(HIOBuffer& s, uint32_t tag, uint32_t value) {
  uint8_t b[4];
  PutLE32(b, value);
  return WritePresetRecord(s, tag, 4, b);
}

// Reads a 4-byte record's value; a record of another length is skipped.
bool ReadWord(HIOBuffer& s, uint32_t length, int32_t& out, bool& ok) {
  ok = false;
  if (length != 4) return SkipPresetRecord(s, length);
  uint8_t b[4];
  if (!ReadPresetBytes(s, 4, b)) return false;
  out = GetI32(b);
  ok = true;
  return true;
}
}  // namespace

// ------------------------------------------------------------- records

int32_t ObTableCheckValue(const HCustomObTable& t) {
  // The sum takes whole numbers only and skips the low and high limits of the rows. Item 30000,
  // table 72 and a 4-character name give 30076; a GA header with the same ids, limits 10.5 and
  // 90.2, unit 2001, sdType 1 and one row adds 32175; that row, 10.5 at 84 days, adds 94, in all
  // 62345. Summing anything else would make tables already stored fail the comparison.
  uint32_t sum = static_cast<uint32_t>(t.itemId) + static_cast<uint32_t>(t.tableId) +
                 static_cast<uint32_t>(strnlen(t.name, kObTableNameBytes));
  if (t.HasGA()) {
    sum += PartSum(t.gaHeader, static_cast<int32_t>(t.gaRows.size()));
    for (const HGATableRow& r : t.gaRows) sum += Trunc(r.value) + static_cast<uint32_t>(r.gaDays);
  }
  if (t.HasFG()) {
    sum += PartSum(t.fgHeader, static_cast<int32_t>(t.fgRows.size()));
    for (const HFGTableRow& r : t.fgRows) sum += Trunc(r.mean) + static_cast<uint32_t>(r.gaDays);
  }
  return static_cast<int32_t>(sum);
}

// The block is cleared first so that bytes belonging to no field hold 0. An expression takes 220
// bytes, five words and then the text at 20; the three start at 48, 268 and 488, and the last ends
// at 708, where the two flags stand. DecodeObFormula reads the same offsets, so the two must
// change together.
void EncodeObFormula(const HCustomObFormulaInfo& f, uint8_t* out) {
  std::memset(out, 0, kObFormulaBytes);
  PutLE32(out, static_cast<uint32_t>(f.kind));
  PutLE32(out + 4, static_cast<uint32_t>(f.itemId));
  PutLE32(out + 8, static_cast<uint32_t>(f.formulaId));
  std::memcpy(out + 12, f.name, sizeof f.name);
  out[12 + sizeof f.name - 1] = 0;
  for (int i = 0; i < 3; ++i) PutLE32(out + 36 + 4 * i, static_cast<uint32_t>(f.params[i]));
  for (int e = 0; e < 3; ++e) {
    uint8_t* b = out + 48 + 220 * e;
    const HObFormulaExpression& x = f.expressions[e];
    PutLE32(b, static_cast<uint32_t>(x.variableCount));
    PutLE32(b + 4, static_cast<uint32_t>(x.itemIds[0]));
    PutLE32(b + 8, static_cast<uint32_t>(x.itemIds[1]));
    PutLE32(b + 12, static_cast<uint32_t>(x.units[0]));
    PutLE32(b + 16, static_cast<uint32_t>(x.units[1]));
    std::memcpy(b + 20, x.text, sizeof x.text);
    b[20 + sizeof x.text - 1] = 0;
  }
  out[708] = f.isNew;
  out[709] = f.imported;
}

void DecodeObFormula(const uint8_t* in, HCustomObFormulaInfo& f) {
  f.kind = GetI32(in);
  f.itemId = GetI32(in + 4);
  f.formulaId = GetI32(in + 8);
  std::memcpy(f.name, in + 12, sizeof f.name);
  f.name[sizeof f.name - 1] = 0;
  for (int i = 0; i < 3; ++i) f.params[i] = GetI32(in + 36 + 4 * i);
  for (int e = 0; e < 3; ++e) {
    const uint8_t* b = in + 48 + 220 * e;
    HObFormulaExpression& x = f.expressions[e];
    x.variableCount = GetI32(b);
    // itemIds and units have two entries, so a count outside 0 to 2 cannot be used as given; 0
    // makes the evaluation run without setting a variable.
    if (x.variableCount < 0 || x.variableCount > 2) x.variableCount = 0;
    x.itemIds[0] = GetI32(b + 4);
    x.itemIds[1] = GetI32(b + 8);
    x.units[0] = GetI32(b + 12);
    x.units[1] = GetI32(b + 16);
    std::memcpy(x.text, b + 20, sizeof x.text);
    x.text[sizeof x.text - 1] = 0;
  }
  f.isNew = in[708];
  f.imported = in[709];
}

// -------------------------------------------------------------- server

HObGAFGTablePreSvr::HObGAFGTablePreSvr(HObject* parent, int32_t objectId, int32_t serverId, bool load)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("OB_GA_FG_TABLE_SVR");
  SetVersion(1);
  SetFileName("ObGAFGTable.PSD");
  SetListed(true);
  // While this constructor runs, virtual calls reach this class and not a derived one, so a
  // derived class with its own ReadData has to pass false and load from its own constructor.
  if (load) Load();
}

void HObGAFGTablePreSvr::TellCalculator(int32_t mail, intptr_t data) {
  if (FindObjectById(kGACalculatorId)) SendMail(kGACalculatorId, mail, 0, data);
}

// Fills this object's own lists and tells the calculator nothing, which lets
// HObGAFGTablePreSvr_Compatible read a block without registering its tables.
bool HObGAFGTablePreSvr::ReadOwnBlock(HIOBuffer& s) {
  m_tables.clear();
  m_formulas.clear();
  m_tableCount = m_formulaCount = 0;
  const bool ok = HDataServerBase::ReadData(s);
  // The count is taken from the list again, because a file with a count group but no table list
  // would leave the claimed number standing.
  m_tableCount = static_cast<int32_t>(m_tables.size());
  return ok;
}

bool HObGAFGTablePreSvr::ReadData(HIOBuffer& s) {
  // The calculator drops its tables before ReadOwnBlock clears m_tables, since it was given
  // addresses of the entries. Registration waits for the whole reading, when m_tables no longer
  // grows and the addresses stay put.
  TellCalculator(OB_MAIL_CALC_DROP_TABLES, 0);
  TellCalculator(OB_MAIL_CALC_DROP_FORMULAS, 0);
  const bool ok = ReadOwnBlock(s);
  // The calculator dates with what was read, one table at a time.
  for (const HCustomObTable& t : m_tables) TellCalculator(GA_MAIL_REGISTER_TABLE, reinterpret_cast<intptr_t>(&t));
  TellCalculator(GA_MAIL_LOAD_FORMULAS, 0);
  return ok;
}

// Reads up to the group's end record. Other records are passed over, a count of the wrong length
// leaves countOut as it was, and of several counts the last one stands.
bool HObGAFGTablePreSvr::ReadGroup(HIOBuffer& s, uint32_t group, uint32_t& countOut, uint32_t countTag) {
  for (;;) {
    uint32_t tag, length;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (tag == group && length == 0) return true;
    if (tag == countTag && length != kGroup) {
      int32_t v = 0;
      bool ok = false;
      if (!ReadWord(s, length, v, ok)) return false;
      if (ok) countOut = static_cast<uint32_t>(v);
      continue;
    }
    if (!SkipPresetRecord(s, length)) return false;
  }
}

// False means only that a read or a skip failed. A table that has no rows or fails its check is
// dropped with true, so the reading goes on with the next one. The ids, the name and the check may
// come in any order because they are used only at the end; a header must come before its rows.
bool HObGAFGTablePreSvr::ReadTableGroup(HIOBuffer& s) {
  HCustomObTable t;
  int32_t check = -1;
  bool gaValid = false, fgValid = false;
  for (;;) {
    uint32_t tag, length;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (tag == kTableGroup && length == 0) break;
    bool ok = false;
    switch (tag) {
      case kItemId:
        if (!ReadWord(s, length, t.itemId, ok)) return false;
        break;
      case kTableId:
        if (!ReadWord(s, length, t.tableId, ok)) return false;
        break;
      case kCheck:
        if (!ReadWord(s, length, check, ok)) return false;
        break;
      case kName:
        if (length != kObTableNameBytes) {
          if (!SkipPresetRecord(s, length)) return false;
          break;
        }
        if (!ReadPresetBytes(s, length, t.name)) return false;
        t.name[kObTableNameBytes - 1] = 0;
        break;
      case kGAHeader:
      case kFGHeader: {
        if (length != kObTableHeaderBytes) {
          if (!SkipPresetRecord(s, length)) return false;
          break;
        }
        uint8_t b[kObTableHeaderBytes];
        if (!ReadPresetBytes(s, length, b)) return false;
        HObTableHeader& h = tag == kGAHeader ? t.gaHeader : t.fgHeader;
        DecodeHeader(b, h);
        // The age unit is settled first because the secondUnit of a GA table falls back on it: 0
        // and 0 become 21000 twice. A growth table falls back on its value unit: 0 beside a value
        // unit of 2001 becomes 2001.
        if (!IsAgeUnit(h.ageUnit)) h.ageUnit = 21000;
        if (tag == kGAHeader) {
          if (!IsAgeUnit(h.secondUnit)) h.secondUnit = h.ageUnit;
        } else if (h.secondUnit < 2000 || h.secondUnit > 3004) {
          h.secondUnit = h.valueUnit;
        }
        // The range is tested here so that the multiplication for the rows works on a positive,
        // bounded count; after a count of 0 or -1 the rows that follow are skipped.
        const bool valid = h.rowCount >= 1 && h.rowCount <= kObTableMaxRows;
        (tag == kGAHeader ? gaValid : fgValid) = valid;
        break;
      }
      case kGARows:
      case kFGRows: {
        const bool ga = tag == kGARows;
        const HObTableHeader& h = ga ? t.gaHeader : t.fgHeader;
        const uint32_t rowBytes = ga ? kGARowBytes : kFGRowBytes;
        // Rows count only after a valid header and in exactly its number.
        if (!(ga ? gaValid : fgValid) || length != static_cast<uint32_t>(h.rowCount) * rowBytes) {
          if (!SkipPresetRecord(s, length)) return false;
          break;
        }
        std::vector<uint8_t> b(length);
        if (!ReadPresetBytes(s, length, b.data())) return false;
        // The length equals rowCount times rowBytes by now, so each row lies within the buffer. A
        // GA row holds a float at 0 and 16-bit numbers at 4, 6 and 8; a growth row holds a 16-bit
        // number at 0 and floats at 4, 8 and 12.
        for (int32_t i = 0; i < h.rowCount; ++i) {
          const uint8_t* r = b.data() + static_cast<size_t>(i) * rowBytes;
          if (ga)
            t.gaRows.push_back({GetFloat(r), GetI16(r + 4), GetI16(r + 6), GetI16(r + 8)});
          else
            t.fgRows.push_back({GetI16(r), GetFloat(r + 4), GetFloat(r + 8), GetFloat(r + 12)});
        }
        break;
      }
      default:
        if (!SkipPresetRecord(s, length)) return false;
    }
  }
  if (!t.HasGA() && !t.HasFG()) return true;
  t.isNew = 1;
  // The sum covers what was kept, not what the file held. If one of two stored parts was skipped,
  // its share is missing from the sum, and unless the numbers happen to agree the table is dropped
  // whole.
  if (ObTableCheckValue(t) == check) m_tables.push_back(std::move(t));
  return true;
}

bool HObGAFGTablePreSvr::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  switch (tag) {
    case kTableCountGroup:
    case kFormulaCountGroup: {
      if (length != kGroup) return SkipPresetRecord(s, length);
      const bool tables = tag == kTableCountGroup;
      uint32_t count = 0;
      if (!ReadGroup(s, tag, count, tables ? kTableCount : kFormulaCount)) return false;
      (tables ? m_tableCount : m_formulaCount) = static_cast<int32_t>(count);
      return true;
    }
    case kTableList:
      if (length != kGroup) return SkipPresetRecord(s, length);
      // Every table group up to the list's end record, whatever count the
      // file claimed.
      for (;;) {
        uint32_t t, l;
        if (!ReadPresetRecordHeader(s, t, l)) return false;
        if (t == kTableList && l == 0) break;
        if (t == kTableGroup && l == kGroup) {
          if (!ReadTableGroup(s)) return false;
        } else if (!SkipPresetRecord(s, l)) {
          return false;
        }
      }
      m_tableCount = static_cast<int32_t>(m_tables.size());
      return true;
    case kFormulaList:
      if (length != kGroup) return SkipPresetRecord(s, length);
      for (;;) {
        uint32_t t, l;
        if (!ReadPresetRecordHeader(s, t, l)) return false;
        if (t == kFormulaList && l == 0) break;
        if (t != kFormula || l != kObFormulaBytes) {
          if (!SkipPresetRecord(s, l)) return false;
          continue;
        }
        uint8_t b[kObFormulaBytes];
        if (!ReadPresetBytes(s, l, b)) return false;
        HCustomObFormulaInfo f;
        DecodeObFormula(b, f);
        m_formulas.push_back(f);
      }
      m_formulaCount = static_cast<int32_t>(m_formulas.size());
      return true;
    default: return HDataServerBase::ReadRecord(s, tag, length);
  }
}

// The counts are written in every case, the lists only when they have entries; the reader's lists
// stay empty without them. Each write depends on ok, so after a failure nothing more is written
// and false is returned.
bool HObGAFGTablePreSvr::WriteOwnRecords(HIOBuffer& s) {
  bool ok = WritePresetGroupStart(s, kTableCountGroup) && WriteWord(s, kTableCount, static_cast<uint32_t>(m_tables.size())) &&
            WritePresetEndRecord(s, kTableCountGroup);
  if (ok && !m_tables.empty()) {
    ok = WritePresetGroupStart(s, kTableList);
    for (const HCustomObTable& t : m_tables) {
      if (!ok) break;
      const uint32_t check = static_cast<uint32_t>(ObTableCheckValue(t));
      ok = WritePresetGroupStart(s, kTableGroup) && WriteWord(s, kCheck, check) &&
           WriteWord(s, kItemId, static_cast<uint32_t>(t.itemId)) && WriteWord(s, kCheck, check) &&
           WriteWord(s, kTableId, static_cast<uint32_t>(t.tableId)) && WritePresetRecord(s, kName, kObTableNameBytes, t.name);
      uint8_t h[kObTableHeaderBytes];
      if (ok && t.HasGA()) {
        EncodeHeader(t.gaHeader, static_cast<int32_t>(t.gaRows.size()), h);
        std::vector<uint8_t> rows(t.gaRows.size() * kGARowBytes, 0);
        for (size_t i = 0; i < t.gaRows.size(); ++i) {
          uint8_t* r = rows.data() + i * kGARowBytes;
          PutFloat(r, t.gaRows[i].value);
          PutLE16(r + 4, static_cast<uint16_t>(t.gaRows[i].lowDays));
          PutLE16(r + 6, static_cast<uint16_t>(t.gaRows[i].gaDays));
          PutLE16(r + 8, static_cast<uint16_t>(t.gaRows[i].highDays));
        }
        ok = WritePresetRecord(s, kGAHeader, kObTableHeaderBytes, h) &&
             WritePresetRecord(s, kGARows, static_cast<uint32_t>(rows.size()), rows.data());
      }
      if (ok && t.HasFG()) {
        EncodeHeader(t.fgHeader, static_cast<int32_t>(t.fgRows.size()), h);
        std::vector<uint8_t> rows(t.fgRows.size() * kFGRowBytes, 0);
        for (size_t i = 0; i < t.fgRows.size(); ++i) {
          uint8_t* r = rows.data() + i * kFGRowBytes;
          PutLE16(r, static_cast<uint16_t>(t.fgRows[i].gaDays));
          PutFloat(r + 4, t.fgRows[i].low);
          PutFloat(r + 8, t.fgRows[i].mean);
          PutFloat(r + 12, t.fgRows[i].high);
        }
        ok = WritePresetRecord(s, kFGHeader, kObTableHeaderBytes, h) &&
             WritePresetRecord(s, kFGRows, static_cast<uint32_t>(rows.size()), rows.data());
      }
      ok = ok && WritePresetEndRecord(s, kTableGroup);
    }
    ok = ok && WritePresetEndRecord(s, kTableList);
  }
  ok = ok && WritePresetGroupStart(s, kFormulaCountGroup) &&
       WriteWord(s, kFormulaCount, static_cast<uint32_t>(m_formulas.size())) && WritePresetEndRecord(s, kFormulaCountGroup);
  if (ok && !m_formulas.empty()) {
    ok = WritePresetGroupStart(s, kFormulaList);
    uint8_t b[kObFormulaBytes];
    for (const HCustomObFormulaInfo& f : m_formulas) {
      EncodeObFormula(f, b);
      ok = ok && WritePresetRecord(s, kFormula, kObFormulaBytes, b);
    }
    ok = ok && WritePresetEndRecord(s, kFormulaList);
  }
  return ok;
}

// --------------------------------------------------------------- edits

void HObGAFGTablePreSvr::AddOrChange(const HCustomObTable& table, bool addWhenAbsent) {
  // A change finds its table by id alone, so it can also rename it. An addition needs the same
  // name too, so two tables with one id and different names can stand side by side.
  auto same = [&](const HCustomObTable& t) {
    return t.tableId == table.tableId && (!addWhenAbsent || std::strncmp(t.name, table.name, kObTableNameBytes) == 0);
  };
  for (HCustomObTable& t : m_tables) {
    if (!same(t)) continue;
    // An edit replaces one part, the GA part if the table brings one and otherwise the growth
    // part; the other part of the stored table stays.
    if (table.HasGA()) {
      t.gaHeader = table.gaHeader;
      t.gaRows = table.gaRows;
    } else if (table.HasFG()) {
      t.fgHeader = table.fgHeader;
      t.fgRows = table.fgRows;
    }
    t.itemId = table.itemId;
    t.tableId = table.tableId;
    t.isNew = table.isNew;
    std::memcpy(t.name, table.name, kObTableNameBytes);
    t.name[kObTableNameBytes - 1] = 0;
    TellCalculator(addWhenAbsent ? static_cast<int32_t>(GA_MAIL_REGISTER_TABLE) : static_cast<int32_t>(OB_MAIL_CALC_CHANGE_TABLE),
                   reinterpret_cast<intptr_t>(&t));
    return;
  }
  if (!addWhenAbsent) {
    TellCalculator(OB_MAIL_CALC_CHANGE_TABLE, reinterpret_cast<intptr_t>(&table));
    return;
  }
  m_tables.push_back(table);
  m_tables.back().name[kObTableNameBytes - 1] = 0;
  m_tableCount = static_cast<int32_t>(m_tables.size());
  TellCalculator(GA_MAIL_REGISTER_TABLE, reinterpret_cast<intptr_t>(&m_tables.back()));
}

void HObGAFGTablePreSvr::RemovePart(const HObTablePartRemoval& removal) {
  for (size_t i = 0; i < m_tables.size(); ++i) {
    HCustomObTable& t = m_tables[i];
    if (t.tableId != removal.tableId) continue;
    TellCalculator(OB_MAIL_CALC_REMOVE_PART, reinterpret_cast<intptr_t>(&removal));
    if (removal.part == 1)
      t.gaRows.clear();
    else
      t.fgRows.clear();
    // A table lives as long as it has a part: removing part 1 from one with GA rows only takes it
    // out altogether. After the erase t no longer refers to this table, so the method returns
    // without going on.
    if (!t.HasGA() && !t.HasFG()) m_tables.erase(m_tables.begin() + static_cast<std::ptrdiff_t>(i));
    m_tableCount = static_cast<int32_t>(m_tables.size());
    return;
  }
}

void HObGAFGTablePreSvr::ReplaceFormulas(const std::vector<HCustomObFormulaInfo>& formulas) {
  // The new list is stored before the mails go out because GA_MAIL_LOAD_FORMULAS carries no
  // formulas itself.
  m_formulas = formulas;
  m_formulaCount = static_cast<int32_t>(m_formulas.size());
  TellCalculator(OB_MAIL_CALC_DROP_FORMULAS, 0);
  TellCalculator(GA_MAIL_LOAD_FORMULAS, 0);
}

void HObGAFGTablePreSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    // The caller gets the address of the live list, not a copy; a later edit or reading may move
    // its entries.
    case OB_MAIL_GET_TABLES: record.result = reinterpret_cast<intptr_t>(&m_tables); return;
    case OB_MAIL_GET_FORMULAS: record.result = reinterpret_cast<intptr_t>(&m_formulas); return;
    case MEAS_MAIL_DEFS_REREAD:
    case MEAS_MAIL_RELOAD: return;
    case OB_MAIL_EDIT_TABLE:
      if (!record.data) return;
      if (record.param == OB_EDIT_CHANGE || record.param == OB_EDIT_ADD)
        AddOrChange(*reinterpret_cast<const HCustomObTable*>(record.data), record.param == OB_EDIT_ADD);
      else if (record.param == OB_EDIT_REMOVE_PART)
        RemovePart(*reinterpret_cast<const HObTablePartRemoval*>(record.data));
      return;
    case OB_MAIL_SET_FORMULAS:
      if (record.data) ReplaceFormulas(*reinterpret_cast<const std::vector<HCustomObFormulaInfo>*>(record.data));
      return;
    default: HDataServerBase::OnMail(record);
  }
}

bool HObGAFGTablePreSvr::MergeTables(const std::vector<HCustomObTable>& tables) {
  bool taken = false;
  for (const HCustomObTable& table : tables) {
    if (!table.HasGA() && !table.HasFG()) continue;
    taken = true;
    // A merge matches the item and the table id and ignores the name, which is then taken from the
    // incoming table. Unlike an edit, it replaces both parts when both come.
    auto same = std::find_if(m_tables.begin(), m_tables.end(), [&](const HCustomObTable& t) {
      return t.itemId == table.itemId && t.tableId == table.tableId;
    });
    if (same == m_tables.end()) {
      m_tables.push_back(table);
      m_tables.back().name[kObTableNameBytes - 1] = 0;
      m_tableCount = static_cast<int32_t>(m_tables.size());
      TellCalculator(GA_MAIL_REGISTER_TABLE, reinterpret_cast<intptr_t>(&m_tables.back()));
      continue;
    }
    if (table.HasGA()) {
      same->gaHeader = table.gaHeader;
      same->gaRows = table.gaRows;
    }
    if (table.HasFG()) {
      same->fgHeader = table.fgHeader;
      same->fgRows = table.fgRows;
    }
    std::memcpy(same->name, table.name, kObTableNameBytes);
    same->name[kObTableNameBytes - 1] = 0;
    TellCalculator(OB_MAIL_CALC_CHANGE_TABLE, reinterpret_cast<intptr_t>(&*same));
  }
  return taken;
}

bool HObGAFGTablePreSvr_Compatible::ReadData(HIOBuffer& s) {
  const bool ok = ReadOwnBlock(s);
  HObGAFGTablePreSvr* store = m_target ? m_target : dynamic_cast<HObGAFGTablePreSvr*>(FindObjectById(OB_TABLE_STORE_ID));
  // The test against this keeps a store from merging its own list into itself, which would walk
  // m_tables while changing it. A found object of another type gives null from dynamic_cast, and
  // then nothing is merged or saved.
  m_merged = store && store != this && store->MergeTables(Tables());
  if (m_merged) store->Save();
  // The result tells of the reading alone: tables read before a failure have been merged all the
  // same, and m_merged holds the outcome of the merge.
  return ok;
}
