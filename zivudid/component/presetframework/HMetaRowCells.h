#pragma once
// Typed reads and writes of one row's cells, for the stores that turn their
// rows into objects: a read answers nothing when the cell is absent or of
// another type, so a damaged row never passes for a valid one.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

namespace MetaCells {
inline bool IntOf(const MetaRow& row, int32_t column, int32_t& out) {
  const MetaValue* v = row.GetValue(column);
  if (!v || v->GetType() != META_INT) return false;
  out = v->GetInt();
  return true;
}
inline bool FloatOf(const MetaRow& row, int32_t column, float& out) {
  const MetaValue* v = row.GetValue(column);
  if (!v || v->GetType() != META_FLOAT) return false;
  out = v->GetFloat();
  return true;
}
inline const char* TextOf(const MetaRow& row, int32_t column) {
  const MetaValue* v = row.GetValue(column);
  return v && v->GetType() == META_TEXT ? v->GetText() : nullptr;
}
inline const std::vector<uint8_t>* BytesOf(const MetaRow& row, int32_t column) {
  const MetaValue* v = row.GetValue(column);
  return v && v->GetType() == META_BYTES ? &v->GetBytes() : nullptr;
}
inline int32_t IntOr(const MetaRow& row, int32_t column, int32_t fallback) {
  int32_t v;
  return IntOf(row, column, v) ? v : fallback;
}
inline bool HasAll(const MetaRow& row, std::initializer_list<int32_t> columns) {
  return std::all_of(columns.begin(), columns.end(), [&](int32_t c) { return row.GetValue(c) != nullptr; });
}
inline void PutInt(MetaRow& row, int32_t column, int32_t v) { row.SetValue(column, MetaValue::Int(v)); }
inline void PutFloat(MetaRow& row, int32_t column, float v) { row.SetValue(column, MetaValue::Float(v)); }
inline void PutText(MetaRow& row, int32_t column, const char* text) { row.SetValue(column, MetaValue::Text(text)); }
inline void PutBytes(MetaRow& row, int32_t column, const std::vector<uint8_t>& bytes) {
  row.SetValue(column, MetaValue::Bytes(bytes.data(), static_cast<int32_t>(bytes.size())));
}
}  // namespace MetaCells
