/*
 * Every access by group number goes through Find, so a group outside the range makes Load, Toggle
 * and SetAt do nothing, GetAt return 0 and Get return null.
 */
#include "zivudid/application/Gui/TouchScreen/LabelSet.h"

#include "pal/HAssert.h"

LabelSet::Group* LabelSet::Find(int32_t group) {
  return group >= 0 && group < GetGroupCount() ? &m_groups[static_cast<size_t>(group)] : nullptr;
}

const LabelSet::Group* LabelSet::Find(int32_t group) const {
  return group >= 0 && group < GetGroupCount() ? &m_groups[static_cast<size_t>(group)] : nullptr;
}

void LabelSet::Load(int32_t group, const std::vector<const char*>& normal,
                    const std::vector<const char*>* alternate, int32_t at) {
  Group* g = Find(group);
  // The mask leaves zero just for 0 and 1: 2 & ~1 is 2 and -1 & ~1 is -2, so both are refused and
  // the group keeps its old tables.
  if (!g || !HASSERT_TEXT((at & ~1) == 0, "(at & ~1) == 0")) return;
  g->normal = normal;
  g->sameTables = !alternate || alternate == &normal;
  g->alternate = g->sameTables ? std::vector<const char*>{} : *alternate;
  g->at = at;
}

void LabelSet::Toggle(int32_t group) {
  Group* g = Find(group);
  if (!g || !HASSERT_TEXT((g->at & ~1) == 0, "(pGroup->at & ~1) == 0")) return;
  g->at ^= 1;
}

void LabelSet::SetAt(int32_t group, int32_t at) {
  if (Group* g = Find(group); g && HASSERT_TEXT((at & ~1) == 0, "(at & ~1) == 0")) g->at = at;
}

int32_t LabelSet::GetAt(int32_t group) const {
  const Group* g = Find(group);
  return g ? g->at : 0;
}

const char* LabelSet::Get(int32_t group, int32_t index) const {
  const Group* g = Find(group);
  if (!g) return nullptr;
  // With sameTables set the alternate table is empty, so selector 1 must still read the normal
  // one.
  const std::vector<const char*>& table = g->at == 1 && !g->sameTables ? g->alternate : g->normal;
  return index >= 0 && index < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(index)] : nullptr;
}
