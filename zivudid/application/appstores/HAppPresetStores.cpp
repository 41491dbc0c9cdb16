#include "zivudid/application/appstores/HAppPresetStores.h"

#include <cstdio>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// The stored tables, their ids and columns: every column a 32-bit integer
// without a default.
const MetaColumnDescriptor kHomeColumns[] = {{1, "homex", META_INT, 0, 0, 0}, {2, "homey", META_INT, 0, 0, 0}};
const MetaColumnDescriptor kBodyMarkColumns[] = {{1, "imgmode", META_INT, 0, 0, 0},
                                                 {2, "ctrlindex", META_INT, 0, 0, 0},
                                                 {3, "xposi", META_INT, 0, 0, 0},
                                                 {4, "yposi", META_INT, 0, 0, 0}};
const MetaColumnDescriptor kLanguageColumns[] = {{1, "CmtMenuLang", META_INT, 0, 0, 0}};
const MetaColumnDescriptor kFunctionColumns[] = {{1, "CmtFuncIdList", META_INT, 0, 0, 0}};
const MetaTableDescriptor kTables[] = {
    {HAppPresetSvr4tmpData::TABLE_COMMENT_HOME, "CommHome", kHomeColumns, 2},
    {HAppPresetSvr4tmpData::TABLE_BODYMARKS, "BMKPosi", kBodyMarkColumns, 4},
    {HAppPresetSvr4tmpData::TABLE_MENU_LANGUAGE, "CommentMenuLang", kLanguageColumns, 1},
    {HAppPresetSvr4tmpData::TABLE_FUNCTION_IDS, "CmtFuncIdList", kFunctionColumns, 1},
};

// The columns' values of a row, or false when one of them is missing.
template <size_t N>
bool RowValues(const MetaRow& row, const int32_t (&columns)[N], int32_t (&values)[N]) {
  for (size_t i = 0; i < N; ++i) {
    const MetaValue* v = row.GetValue(columns[i]);
    if (!v || v->GetType() != META_INT) return false;
    values[i] = v->GetInt();
  }
  return true;
}

void AddIntRow(MetaTable& table, std::initializer_list<int32_t> values) {
  auto row = table.CreateRow();
  int32_t column = 1;
  for (int32_t v : values) row->SetValue(column++, MetaValue::Int(v));
  table.AddRow(std::move(row));
}

constexpr uint32_t kTagMapGroup = 0x00804001;
constexpr uint32_t kTagMapKey = 0x00804002;
constexpr uint32_t kTagMapValue = 0x00804003;

bool WriteU16Record(HIOBuffer& s, uint32_t tag, uint16_t value) {
  uint8_t b[2];
  PutLE16(b, value);
  return WritePresetRecord(s, tag, 2, b);
}

}  // namespace

// ------------------------------------------------------ temporary app data

HAppPresetSvr4tmpData::HAppPresetSvr4tmpData(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("AppTempPreset");
  SetVersion(1);
  SetFolderName("AppTemp\\");
  SetFileName("AppTemp.PSD");
  SetListed(false);
  m_home = {};
  Load();
}

std::unique_ptr<MetaTableList> HAppPresetSvr4tmpData::GetTables() {
  auto list = std::make_unique<MetaTableList>();
  BuildMetaTables(*list, kTables, std::size(kTables));
  return list;
}

void HAppPresetSvr4tmpData::ApplyTables(const MetaTableList& list) {
  m_bodyMarks.clear();
  m_functionIds.clear();
  HMetaDataPresetServer::ApplyTables(list);
}

void HAppPresetSvr4tmpData::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t) {
  switch (table.GetType()) {
    case TABLE_COMMENT_HOME: {
      int32_t v[2];
      if (RowValues(row, {1, 2}, v)) m_home = {static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1])};
      return;
    }
    case TABLE_MENU_LANGUAGE: {
      int32_t v[1];
      if (RowValues(row, {1}, v)) m_menuLanguage = v[0] != 0;
      return;
    }
    case TABLE_FUNCTION_IDS: {
      int32_t v[1];
      if (RowValues(row, {1}, v)) m_functionIds.push_back(v[0]);
      return;
    }
    case TABLE_BODYMARKS: {
      // A row that lacks one of the four columns is dropped.
      int32_t v[4];
      if (RowValues(row, {1, 2, 3, 4}, v))
        m_bodyMarks.push_back({v[0], v[1], static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3])});
      return;
    }
    default: return;
  }
}

void HAppPresetSvr4tmpData::FillTable(MetaTable& table) {
  switch (table.GetType()) {
    case TABLE_COMMENT_HOME: AddIntRow(table, {m_home.x, m_home.y}); return;
    case TABLE_MENU_LANGUAGE: AddIntRow(table, {m_menuLanguage ? 1 : 0}); return;
    case TABLE_FUNCTION_IDS:
      for (int32_t id : m_functionIds) AddIntRow(table, {id});
      return;
    case TABLE_BODYMARKS:
      for (const auto& p : m_bodyMarks) AddIntRow(table, {p.imgmode, p.ctrlindex, p.xposi, p.yposi});
      return;
    default: return;
  }
}

void HAppPresetSvr4tmpData::SetHomePosition(int16_t x, int16_t y) {
  m_home = {x, y};
  m_modified = true;
}

void HAppPresetSvr4tmpData::SetMenuLanguage(bool on) {
  m_menuLanguage = on;
  m_modified = true;
}

void HAppPresetSvr4tmpData::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_APPTEMP_MODIFIED: r.result = m_modified ? 1 : 0; return;
    case MAIL_APPTEMP_SET_BODYMARKS:
      if (const auto* list = reinterpret_cast<const std::vector<HBodyMarkPosiMng::PosiPara>*>(r.data)) {
        m_bodyMarks = *list;
        m_modified = true;
      }
      return;
    case MAIL_APPTEMP_GET_BODYMARKS: r.result = reinterpret_cast<intptr_t>(&m_bodyMarks); return;
    case MAIL_APPTEMP_SET_HOME:
      if (const auto* word = reinterpret_cast<const uint32_t*>(r.data))
        SetHomePosition(static_cast<int16_t>(*word & 0xFFFF), static_cast<int16_t>(*word >> 16));
      return;
    case MAIL_APPTEMP_GET_HOME: r.result = reinterpret_cast<intptr_t>(&m_home); return;
    case MAIL_APPTEMP_SET_MENU_LANGUAGE: SetMenuLanguage(r.data != 0); return;
    case MAIL_APPTEMP_GET_MENU_LANGUAGE: r.result = m_menuLanguage ? 1 : 0; return;
    case MAIL_APPTEMP_SET_FUNCTION_IDS:
      if (const auto* ids = reinterpret_cast<const std::vector<int32_t>*>(r.data)) {
        m_functionIds = *ids;
        m_modified = true;
      }
      return;
    case MAIL_APPTEMP_GET_FUNCTION_IDS: r.result = reinterpret_cast<intptr_t>(&m_functionIds); return;
    default: HMetaDataPresetServer::OnMail(r); return;
  }
}

// ------------------------------------------------------ common exam map

HExamPodMapCommonServer::HExamPodMapCommonServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("EOD_COMMON_DATA");
  SetVersion(1);
  SetFolderName("EOD\\");
  SetFileName("EOD.PSD");
  SetDefaults();
  Load();
}

void HExamPodMapCommonServer::SetDefaults() {
  m_entries.clear();
  for (uint16_t key = 0; key < kDefaultEntries; ++key) m_entries.push_back({key, 0});
}

HExamPodMapCommonItem* HExamPodMapCommonServer::Find(uint16_t key) {
  for (HExamPodMapCommonItem& e : m_entries)
    if (e.key == key) return &e;
  return nullptr;
}

void HExamPodMapCommonServer::Set(uint16_t key, uint16_t value) {
  if (HExamPodMapCommonItem* e = Find(key))
    e->value = value;
  else
    m_entries.push_back({key, value});
}

bool HExamPodMapCommonServer::WriteOwnRecords(HIOBuffer& s) {
  if (m_entries.empty()) return true;
  if (!WritePresetGroupStart(s, kTagMapGroup)) return false;
  // Only the fifty numbered entries go to the file, in key order.
  for (uint16_t key = 0; key < kDefaultEntries; ++key)
    if (const HExamPodMapCommonItem* e = Find(key))
      if (!WriteU16Record(s, kTagMapKey, key) || !WriteU16Record(s, kTagMapValue, e->value)) return false;
  return WritePresetEndRecord(s, kTagMapGroup);
}

bool HExamPodMapCommonServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag == kTagMapGroup && length == kPresetGroupLength) return ReadMapGroup(s);
  return HDataServerBase::ReadRecord(s, tag, length);
}

bool HExamPodMapCommonServer::ReadMapGroup(HIOBuffer& s) {
  HExamPodMapCommonItem* pending = nullptr;
  for (;;) {
    uint32_t tag, length;
    if (!ReadPresetRecordHeader(s, tag, length)) return false;
    if (length == 0) return true;
    // Keys and values are 16-bit; a record of another length is skipped and
    // breaks the pairing, as is a value without its key before it.
    if ((tag == kTagMapKey || tag == kTagMapValue) && length == 2) {
      uint8_t b[2];
      if (!ReadPresetBytes(s, 2, b)) return false;
      if (tag == kTagMapKey) {
        pending = Find(GetLE16(b));
      } else if (pending) {
        pending->value = GetLE16(b);
        pending = nullptr;
      }
      continue;
    }
    pending = nullptr;
    if (!SkipPresetRecord(s, length)) return false;
  }
}

void HExamPodMapCommonServer::FillPatternNames(std::vector<HExamPodDesc>& list) {
  list.clear();
  for (int32_t i = 0; i < kPatterns; ++i) {
    HExamPodDesc d;
    d.pattern = static_cast<int16_t>(i);
    std::snprintf(d.name, sizeof d.name, "Pattern %d", i);
    std::snprintf(d.text, sizeof d.text, "Pattern %d", i);
    list.push_back(d);
  }
}

void HExamPodMapCommonServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MAIL_EXAM_POD_COMMON: {
      auto* list = reinterpret_cast<HExamPodMapCommonList*>(r.data);
      if (!list) return;
      if (r.param == 24) {
        *list = m_entries;
      } else if (r.param == 20) {
        m_entries = *list;
        Save();
      }
      return;
    }
    case MAIL_EXAM_POD_PATTERNS:
      if (auto* list = reinterpret_cast<std::vector<HExamPodDesc>*>(r.data)) FillPatternNames(*list);
      return;
    case MAIL_EXAM_POD_DIALOG:
      // The exam-map dialog comes with the preset screens; until then there
      // is nothing to show.
      return;
    default: HDataServerBase::OnMail(r); return;
  }
}
