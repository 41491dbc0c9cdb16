// Storing records and reading them back: persist objects, object readers,
// persist trees and single values.
#include <cstring>
#include <mutex>
#include <string>

#include "zivudid/component/patient/database/HDBSession.h"

namespace {
// The field of a descriptor in a record.
template <class T>
T* Field(const HColumnDescriptor& d, const void* record) {
  if (d.absolute) return reinterpret_cast<T*>(d.location);
  return reinterpret_cast<T*>(const_cast<char*>(static_cast<const char*>(record)) + d.location);
}

void CopyFixedText(char* out, int32_t size, const char* text) {
  if (!out || size <= 0) return;
  // Texts from the database are cut to the array, never written past it.
  const size_t n = std::min(std::strlen(text ? text : ""), static_cast<size_t>(size - 1));
  if (n) std::memcpy(out, text, n);
  out[n] = '\0';
}

int32_t ChooseWidth(int32_t size) { return size > 0 ? size : HColumnDescriptor::kDefaultFixedSize; }

// A kind's select text is kept once for the process and shared by every
// session, on whichever thread: the first to need it writes it while others
// may be reading it, so it is written and copied under one lock. The lock
// is never destroyed, as sessions may still query while the process ends.
template <class Build>
std::string SelectText(std::string* cache, Build&& build) {
  if (!cache) return build();
  static auto* lock = new std::mutex;
  std::lock_guard<std::mutex> hold(*lock);
  if (cache->empty()) *cache = build();
  return *cache;
}
}  // namespace

// ---------------------------------------------------------------- binding

bool HDBSession::BindColumns(HDBStatement* statement, const HColumnDescriptor* columns, int32_t count,
                             const void* record, bool insert) {
  if (!statement || !columns) return false;
  for (int32_t i = 0; i < count; ++i) {
    const HColumnDescriptor& d = columns[i];
    if (!(insert ? d.insert : d.update) || d.location == HColumnDescriptor::kNoField) continue;
    if (!d.absolute && !record) continue;
    const int32_t k = i + 1;
    switch (d.type) {
      case DB_TYPE_FLOAT: statement->BindDouble(k, *Field<float>(d, record)); break;
      case DB_TYPE_INT: statement->BindInt(k, *Field<int32_t>(d, record)); break;
      case DB_TYPE_INT64: statement->BindInt64(k, *Field<int64_t>(d, record)); break;
      case DB_TYPE_STRING: statement->BindText(k, Field<std::string>(d, record)->c_str()); break;
      case DB_TYPE_CHARS: {
        const char* text = Field<char>(d, record);
        const int32_t width = ChooseWidth(d.fixedSize);
        statement->BindText(k, std::string(text, strnlen(text, static_cast<size_t>(width))).c_str());
        break;
      }
      case DB_TYPE_BLOB: {
        const auto* block = Field<std::vector<uint8_t>>(d, record);
        statement->BindBlob(k, block->data(), static_cast<int32_t>(block->size()));
        break;
      }
      default: break;
    }
  }
  return true;
}

bool HDBSession::BindTreeNode(HDBStatement* statement, int32_t treeId, const HPersistTreeNode& node, bool insert) {
  if (!statement) return false;
  if (insert) {
    statement->BindInt(1, treeId);
    statement->BindInt(3, node.GetParentUid());
    statement->BindInt64(4, node.GetTag());
  }
  statement->BindInt(2, node.GetUid());
  for (int32_t i = 0; i < node.GetValueCount(); ++i) {
    const int32_t k = 5 + i;
    const HPersistTreeData* v = node.GetValue(i);
    switch (v ? v->GetKind() : DB_TYPE_NONE) {
      case DB_TYPE_FLOAT: statement->BindDouble(k, v->GetFloat()); break;
      case DB_TYPE_INT:
      case DB_TYPE_INT64: statement->BindInt64(k, v->GetInt64()); break;
      case DB_TYPE_STRING:
      case DB_TYPE_CHARS: statement->BindText(k, v->GetString()); break;
      case DB_TYPE_BLOB: {
        int32_t bytes = 0;
        const void* block = v->GetBlob(bytes);
        statement->BindBlob(k, block, bytes);
        break;
      }
      default: statement->BindInt(k, 0); break;
    }
  }
  return true;
}

bool HDBSession::BindValues(HDBStatement* statement, const HDBColumnValue* values, int32_t count, int32_t first) {
  if (!statement) return false;
  for (int32_t i = 0; values && i < count; ++i) {
    const HDBColumnValue& v = values[i];
    const int32_t k = first + i;
    switch (v.type) {
      case DB_TYPE_NULL: statement->BindNull(k); break;
      case DB_TYPE_FLOAT: statement->BindDouble(k, v.real); break;
      case DB_TYPE_INT: statement->BindInt(k, static_cast<int32_t>(v.number)); break;
      case DB_TYPE_INT64: statement->BindInt64(k, v.number); break;
      case DB_TYPE_STRING: statement->BindText(k, v.text.c_str()); break;
      case DB_TYPE_BLOB: statement->BindBlob(k, v.text.data(), v.blobSize); break;
      default: break;  // raw texts stand in the statement itself
    }
  }
  return true;
}

int32_t HDBSession::FindRowIdColumn(const HColumnDescriptor* columns, int32_t count) {
  for (int32_t i = 0; columns && i < count; ++i)
    if (!columns[i].insert) return i;
  return -1;
}

// ----------------------------------------------------------------- saving

bool HDBSession::SaveObject(HPersistObject* object, bool forceInsert) {
  if (!m_engine || !object) return false;
  m_engine->TakeLastError();
  const bool insert = forceInsert || object->GetRowId() == 0;
  int32_t* idVariable = insert ? object->InsertIdSlot() : object->UpdateIdSlot();
  HDBStatement* statement = idVariable ? m_engine->GetCachedStatement(*idVariable) : nullptr;
  const int32_t rowParam = object->Count() + 1;
  if (!statement) {
    HSqlText text(object->TableName());
    if (insert) {
      text.BuildInsertSql(*object);
    } else {
      HQueryExpression where(1);
      where.AddAnd(new HSQLQueryExpression(("ROWID=?" + std::to_string(rowParam)).c_str()));
      text.BuildUpdateSql(*object, &where);
    }
    if (Refused(text)) return false;
    statement = PrepareText(text, idVariable, false);
    if (!statement) return false;
  }
  if (!BindColumns(statement, object->Descriptors(), object->Count(), object->Record(), insert)) return false;
  if (!insert) statement->BindInt64(rowParam, object->GetRowId());
  statement->Execute();
  if (m_engine->TakeLastError() != 0) return false;
  if (insert && !forceInsert) {
    const int64_t id = m_engine->LastInsertRowId();
    object->SetRowId(id);
    const int32_t key = FindRowIdColumn(object->Descriptors(), object->Count());
    if (key >= 0) {
      const HColumnDescriptor& d = object->Descriptors()[key];
      if (d.location != HColumnDescriptor::kNoField && (d.absolute || object->Record())) {
        if (d.type == DB_TYPE_INT64)
          *Field<int64_t>(d, object->Record()) = id;
        else if (d.type == DB_TYPE_INT)
          *Field<int32_t>(d, object->Record()) = static_cast<int32_t>(id);
      }
    }
  }
  return true;
}

bool HDBSession::SaveObjects(HPersistTree* tree, bool forceInsert) {
  if (!m_engine || !tree) return false;
  const int32_t rowParam = tree->Count() + 1;
  for (const auto& node : tree->Nodes()) {
    m_engine->TakeLastError();
    const bool insert = forceInsert || node->GetRowId() == 0;
    int32_t* idVariable = insert ? tree->InsertIdSlot() : tree->UpdateIdSlot();
    HDBStatement* statement = idVariable ? m_engine->GetCachedStatement(*idVariable) : nullptr;
    if (!statement) {
      HSqlText text(tree->TableName());
      if (insert) {
        text.BuildInsertSql(*tree);
      } else {
        HQueryExpression where(1);
        where.AddAnd(new HSQLQueryExpression(("ROWID=?" + std::to_string(rowParam)).c_str()));
        text.BuildUpdateSql(*tree, &where);
      }
      if (Refused(text)) return false;
      statement = PrepareText(text, idVariable, false);
      if (!statement) return false;
    }
    BindTreeNode(statement, tree->GetTreeId(), *node, insert);
    if (!insert) statement->BindInt64(rowParam, node->GetRowId());
    statement->Execute();
    if (m_engine->TakeLastError() != 0) return false;
    if (insert && !forceInsert) node->SetRowId(static_cast<int32_t>(m_engine->LastInsertRowId()));
  }
  return true;
}

bool HDBSession::UpdateRecords(const char* table, const HDBColumnValue* values, int32_t count,
                               HQueryExpression* where) {
  if (!m_engine || !table) return false;
  HSqlText text(table);
  if (!text.BuildUpdateValuesSql(values, count, where)) return false;
  if (Refused(text)) return false;
  m_engine->TakeLastError();
  HDBStatement* statement = m_engine->Prepare(text.GetText(), -1, false);
  if (!statement) return false;
  BindValues(statement, values, count, 1);
  BindValues(statement, text.GetValues().data(), static_cast<int32_t>(text.GetValues().size()), text.GetValueBase());
  statement->Execute();
  return m_engine->TakeLastError() == 0;
}

bool HDBSession::DeleteRecords(const char* table, HQueryExpression* where, const HDBColumnValue* values,
                               int32_t count, int32_t* idVariable) {
  if (!m_engine || !table) return false;
  HSqlText text(table);
  if (!values || count <= 0) {
    text.BuildDeleteSql(where, nullptr);
    return RunText(text);
  }
  text.SetFirstParam(count + 1);
  text.BuildDeleteSql(where, nullptr);
  return RunText(text, values, count, idVariable);
}

// ---------------------------------------------------------------- reading

void HDBSession::ReadRow(const HColumnDescriptor* columns, int32_t count, HDBRecordSet* rows, void* record) {
  if (!columns || !rows) return;
  for (int32_t c = 0; c < count; ++c) {
    const HColumnDescriptor& d = columns[c];
    if (d.location == HColumnDescriptor::kNoField || (!d.absolute && !record)) continue;
    switch (d.type) {
      case DB_TYPE_FLOAT: *Field<float>(d, record) = static_cast<float>(rows->GetDouble(c, 0.0)); break;
      case DB_TYPE_INT: *Field<int32_t>(d, record) = rows->GetInt(c, 0); break;
      case DB_TYPE_INT64: *Field<int64_t>(d, record) = rows->GetInt64(c, 0); break;
      case DB_TYPE_STRING: *Field<std::string>(d, record) = rows->GetText(c, ""); break;
      case DB_TYPE_CHARS: CopyFixedText(Field<char>(d, record), ChooseWidth(d.fixedSize), rows->GetText(c, "")); break;
      case DB_TYPE_BLOB: {
        int32_t bytes = 0;
        const auto* block = static_cast<const uint8_t*>(rows->GetBlob(c, bytes, nullptr));
        auto* field = Field<std::vector<uint8_t>>(d, record);
        field->assign(block, block ? block + bytes : block);
        if (d.blobSizeLocation != HColumnDescriptor::kNoField) {
          HColumnDescriptor size = d;
          size.location = d.blobSizeLocation;
          *Field<int32_t>(size, record) = bytes;
        }
        break;
      }
      default: break;
    }
  }
}

bool HDBSession::ReadCurrent(const HObjectReader* reader, HPersistObject* object) {
  HDBRecordSet* rows = reader->OwnCursor() && !object ? m_ownCursor : m_current;
  if (!rows || rows->IsEOF()) return false;
  ReadRow(reader->Descriptors(), reader->Count(), rows, reader->Record());
  if (object) object->SetRowId(rows->GetInt64(reader->Count(), 0));
  rows->MoveNext();
  return true;
}

bool HDBSession::Query(HQueryExpression* where, HPersistObject* object, HDBPropertyExp* tail) {
  if (!m_engine || !object) return false;
  if (where) {
    const std::string base = SelectText(object->CachedSelect(), [&] {
      HSqlText select(object->TableName());
      select.BuildSelectObjectSql(*object, nullptr, nullptr);
      return std::string(select.GetText());
    });
    HSqlText text(object->TableName());
    text.BuildFromText(base, where, tail);
    m_current = RunQuery(text, false);
  }
  return ReadCurrent(object, object);
}

bool HDBSession::QueryRecords(HQueryExpression* where, HObjectReader* reader, HDBPropertyExp* tail) {
  if (!m_engine || !reader) return false;
  if (where) {
    const std::string base = SelectText(reader->CachedSelect(), [&] {
      HSqlText select;
      select.BuildJoinSelectSql(*reader, nullptr, nullptr);
      return std::string(select.GetText());
    });
    HSqlText text;
    text.BuildFromText(base, where, tail);
    if (reader->OwnCursor()) {
      CloseOwnCursor();
      m_ownCursor = RunQuery(text, true);
    } else {
      m_current = RunQuery(text, false);
    }
  }
  return ReadCurrent(reader, nullptr);
}

bool HDBSession::QueryObjectBySql(HPersistObject* object, const char* sql) {
  if (!m_engine || !object) return false;
  if (sql) m_current = m_engine->Query(sql, false);
  HDBRecordSet* rows = m_current;
  if (!rows || rows->IsEOF()) return false;
  ReadRow(object->Descriptors(), object->Count(), rows, object->Record());
  rows->MoveNext();
  return true;
}

void HDBSession::ReadTreeRows(HPersistTree* tree, HDBRecordSet* rows) {
  tree->Clear();
  if (!rows || rows->IsEOF()) return;
  tree->SetTreeId(rows->GetInt(0, 0));
  const int32_t values = tree->GetValueCount();
  while (!rows->IsEOF()) {
    auto node = std::make_unique<HPersistTreeNode>(rows->GetInt64(3, 0), rows->GetInt(1, 0), rows->GetInt(2, 0),
                                                   values);
    for (int32_t i = 0; i < values; ++i) {
      const int32_t c = 4 + i;
      switch (rows->FieldType(c)) {
        case DB_FIELD_INTEGER: node->SetInt64(rows->GetInt64(c, 0), i); break;
        case DB_FIELD_FLOAT: node->SetFloat(static_cast<float>(rows->GetDouble(c, 0.0)), i); break;
        case DB_FIELD_TEXT: node->SetString(rows->GetText(c, ""), i); break;
        case DB_FIELD_BLOB: {
          int32_t bytes = 0;
          const void* block = rows->GetBlob(c, bytes, nullptr);
          node->SetBlob(block, bytes, i);
          break;
        }
        default: node->SetString("", i); break;
      }
    }
    node->SetRowId(rows->GetInt(4 + values, 0));
    tree->AppendLoadedNode(std::move(node));
    rows->MoveNext();
  }
}

bool HDBSession::ReadTree(HQueryExpression* where, HPersistTree* tree, HDBPropertyExp* tail) {
  if (!m_engine || !tree) return false;
  if (where) {
    HSqlText text(tree->TableName());
    text.BuildSelectObjectSql(*tree, where, tail);
    m_current = RunQuery(text, false);
  }
  if (!m_current || m_current->IsEOF()) return false;
  ReadTreeRows(tree, m_current);
  tree->RebuildLinks();
  return true;
}

bool HDBSession::ReadValue(void* variable, int32_t type, HDBRecordSet* rows) {
  if (!rows || rows->IsEOF() || !variable) return false;
  switch (type) {
    case DB_TYPE_FLOAT: *static_cast<float*>(variable) = static_cast<float>(rows->GetDouble(0, 0.0)); break;
    case DB_TYPE_INT: *static_cast<int32_t*>(variable) = rows->GetInt(0, 0); break;
    case DB_TYPE_INT64: *static_cast<int64_t*>(variable) = rows->GetInt64(0, 0); break;
    case DB_TYPE_STRING: *static_cast<std::string*>(variable) = rows->GetText(0, ""); break;
    case DB_TYPE_CHARS: CopyFixedText(static_cast<char*>(variable), kFixedTextSize, rows->GetText(0, "")); break;
    case DB_TYPE_BLOB: {
      int32_t bytes = 0;
      const auto* block = static_cast<const uint8_t*>(rows->GetBlob(0, bytes, nullptr));
      static_cast<std::vector<uint8_t>*>(variable)->assign(block, block ? block + bytes : block);
      break;
    }
    default: break;
  }
  rows->MoveNext();
  return true;
}

bool HDBSession::SelectValue(void* variable, int32_t type, const char* table, const char* column,
                             HQueryExpression* where, HDBPropertyExp* tail) {
  if (!m_engine || !table || !*table) return false;
  if (where) {
    HSqlText text(table);
    text.BuildSelectSql(column, where, tail, nullptr, nullptr, false);
    m_current = RunQuery(text, false);
  }
  return ReadValue(variable, type, m_current);
}

bool HDBSession::SelectValueBySql(void* variable, int32_t type, const char* sql) {
  if (!m_engine) return false;
  if (sql) m_current = m_engine->Query(sql, false);
  return ReadValue(variable, type, m_current);
}

HDBRecordSet* HDBSession::SelectPrepared(const char* table, const char* column, HQueryExpression* where,
                                         HDBPropertyExp* tail, const HDBColumnValue* values, int32_t count,
                                         int32_t* idVariable) {
  if (!m_engine || !table) return nullptr;
  HSqlText text(table);
  text.SetFirstParam(count > 0 ? count + 1 : 1);
  text.BuildSelectSql(column, where, tail, nullptr, nullptr, false);
  return RunQuery(text, false, values, count, idVariable);
}

bool HDBSession::RecordExists(const char* table, HQueryExpression* where) {
  if (!m_engine || !table || !where) return false;
  HSqlText text(table);
  text.BuildSelectSql("1", where, nullptr, nullptr, nullptr, false);
  return RunQuery(text, false) != nullptr;
}
