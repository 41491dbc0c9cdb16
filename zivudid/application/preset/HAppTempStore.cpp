#include "zivudid/application/preset/HAppTempStore.h"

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

std::unique_ptr<MetaTableSet> HAppPresetSvr4tmpData::GetCurrentTableSet() {
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, kTables, std::size(kTables));
  return list;
}

void HAppPresetSvr4tmpData::LoadTables(const MetaTableSet& list) {
  m_bodyMarks.clear();
  m_functionIds.clear();
  HMetaDataPresetServer::LoadTables(list);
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

void HAppPresetSvr4tmpData::PrepareTable(MetaTable& table) {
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
        m_modified = true;
        // A moved mark's place is kept on file at once, so that it is still
        // there after the program ends, however it ends; the same list again
        // writes nothing.
        if (*list == m_bodyMarks) return;
        m_bodyMarks = *list;
        Save();
      }
      return;
    case MAIL_APPTEMP_GET_BODYMARKS: r.result = reinterpret_cast<intptr_t>(&m_bodyMarks); return;
    case MAIL_APPTEMP_SET_HOME:
      if (const auto* word = reinterpret_cast<const uint32_t*>(r.data))
        SetHomePosition(static_cast<int16_t>(*word & 0xFFFF), static_cast<int16_t>(*word >> 16));
      return;
    case MAIL_APPTEMP_GET_HOME: r.result = reinterpret_cast<intptr_t>(&m_home); return;
    case MAIL_APPTEMP_SET_MENU_LANGUAGE:
      // Kept on file at once, as the marks' places are: the next run's
      // comment menu starts in the language this one left.
      if ((r.data != 0) == m_menuLanguage) return;
      SetMenuLanguage(r.data != 0);
      Save();
      return;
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
