#include "zivudid/framework/widgets/HMenuSpecs.h"

#include <algorithm>

#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuCmdSelectable.h"
#include "zivudid/framework/widgets/HMenuParamItems.h"
#include "zivudid/framework/widgets/HMenuPopup.h"

namespace {

int32_t MaxRows() { return HLayoutInfoFile::Instance().GetValue("MUF_VisibleMenu_MaxNum"); }

}  // namespace

HMenuElemPackageSpec::HMenuElemPackageSpec(const char* title, int32_t rows) : HMenuElemSpec(title) { SetRows(rows); }

HMenuElemPackageSpec::HMenuElemPackageSpec(const HMenuElemPackageSpec& other)
    : HMenuElemSpec(other), m_rows(other.m_rows), m_columns(other.m_columns) {
  SetSignColumn(other.GetSignColumn());
  for (const HMenuElemSpec* child : other.m_children) {
    auto* copy = static_cast<HMenuElemSpec*>(child->Clone());
    copy->SetSignColumn(GetSignColumn());
    m_children.push_back(copy);
  }
}

HMenuElemPackageSpec::~HMenuElemPackageSpec() {
  for (HMenuElemSpec* child : m_children) delete child;
}

void HMenuElemPackageSpec::SetRows(int32_t rows) { m_rows = static_cast<int16_t>(std::min(rows, MaxRows())); }

HMenuElemSpec* HMenuElemPackageSpec::AdoptChild(HMenuElemSpec* child) {
  if (child) child->SetSignColumn(GetSignColumn());
  return child;
}

void HMenuElemPackageSpec::InsertElement(HMenuElemSpec* child, int32_t index) {
  if (!child) return;
  child->SetSignColumn(GetSignColumn());
  index = std::clamp(index, 0, GetChildCount());
  m_children.insert(m_children.begin() + index, child);
}

HMenuElemSpec* HMenuElemPackageSpec::GetChild(int32_t index) const {
  return index >= 0 && index < GetChildCount() ? m_children[static_cast<size_t>(index)] : nullptr;
}

const HMenuElemSpec* HMenuElemPackageSpec::FindSpecById(int32_t id) const {
  for (const HMenuElemSpec* child : m_children)
    if (const HMenuElemSpec* found = child->FindSpecById(id)) return found;
  return nullptr;
}

int32_t HMenuElemPackageSpec::FindFunctionPath(std::map<int32_t, int32_t>& path, int32_t functionId,
                                               int32_t level) const {
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    HMenuElemSpec* child = m_children[static_cast<size_t>(i)];
    const bool hit = child->IsPackage()
                         ? static_cast<HMenuElemPackageSpec*>(child)->FindFunctionPath(path, functionId, level + 1) >= 0
                         : child->ContainsFunction(functionId);
    if (hit) {
      path[level] = i;
      return i;
    }
  }
  path[level] = -1;
  return -1;
}

HMenuElement* HCascadingMenuSpec::CreateElement() const {
  auto* menu = new HCascadingMenu(nullptr, -1, this, GetRows(), m_header);
  menu->SetWidth(0);
  menu->SetSignColumn(GetSignColumn() != 0);
  menu->SetColumns(GetColumns());
  menu->BeginPage();
  menu->BuildPage(0);
  menu->RebuildNavigation();
  return menu;
}

HMenuPopupItemSpec::HMenuPopupItemSpec(const char* title) : HCascadingMenuSpec(title, MaxRows()) {}

HMenuPopupItemSpec::HMenuPopupItemSpec(const HMenuPopupItemSpec& other)
    : HCascadingMenuSpec(other), m_subMenuSignColumn(other.m_subMenuSignColumn) {
  // The copied children take the sub-menu's sign column, as adopted ones do.
  for (int32_t i = 0; i < GetChildCount(); ++i) GetChild(i)->SetSignColumn(m_subMenuSignColumn);
}

HMenuElemSpec* HMenuPopupItemSpec::AdoptChild(HMenuElemSpec* child) {
  if (child) child->SetSignColumn(m_subMenuSignColumn);
  return child;
}

HMenuElement* HMenuPopupItemSpec::CreateElement() const {
  auto* item = new HMenuPopupItem(nullptr, -1, Clone());
  item->SetText(GetTitle());
  return item;
}

HMenuElement* HMenuSelectableTitleSpec::CreateElement() const {
  auto* item = new HMenuSelectableTitle(nullptr, -1, Clone());
  item->SetText(GetTitle());
  return item;
}

HMenuTitleSpec::HMenuTitleSpec(const char* title) : HMenuElemPackageSpec(title, MaxRows()) {}

int32_t HMenuTitleSpec::GetRowCount() const {
  int32_t rows = 2;
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    const auto* item = dynamic_cast<const HMenuItemSpec*>(GetChild(i));
    HFuncItem function;
    if (item) GetFuncItemCatalog().Find(function, item->GetFunctionId());
    if (!item || !(function.flags & FUNC_FLAG_MASKED)) ++rows;
  }
  return rows;
}

HMenuElement* HMenuTitleSpec::CreateElement() const {
  auto* menu = new HMenuTitle(this);
  menu->SetWidth(0);
  menu->SetSignColumn(false);
  menu->SetColumns(1);
  menu->AddTitleText();
  menu->BuildAll();
  menu->RebuildNavigation();
  return menu;
}

HMenuElement* HMenuCmdItemSpec::CreateElement() const {
  auto* item = new HMenuCmdItem(nullptr, -1, GetFunctionId(), m_icon);
  HFuncItem function;
  GetFuncItemCatalog().Find(function, GetFunctionId());
  item->SetText(Translate(function.name.c_str()));
  return item;
}

HMenuCmdSelectableItemSpec::HMenuCmdSelectableItemSpec(const int32_t* functionIds, int32_t count, const char* caption,
                                                       int32_t groupId, const char* const* names, int32_t listStyle)
    : HMenuCmdItemSpec(groupId), m_caption(caption ? caption : ""), m_listStyle(listStyle) {
  SetId(groupId);
  if (count <= 0 || !functionIds) return;
  m_ids.assign(functionIds, functionIds + count);
  if (names)
    for (int32_t i = 0; i < count; ++i) m_names.emplace_back(names[i] ? names[i] : "");
}

HMenuCmdSelectableItemSpec* HMenuCmdSelectableItemSpec::Clone() const {
  auto* copy = new HMenuCmdSelectableItemSpec(*this);
  copy->SetId(GetId());
  return copy;
}

HMenuElement* HMenuCmdSelectableItemSpec::CreateElement() const {
  auto* item = new HMenuCmdSelectableItem(nullptr, -1, m_ids, GetId(), m_names, 2);
  item->SetText(m_caption.c_str());
  item->SelectIndex(m_selection);
  item->SetListStyle(m_listStyle);
  return item;
}

bool HMenuCmdSelectableItemSpec::ContainsFunction(int32_t functionId) {
  const auto at = std::find(m_ids.begin(), m_ids.end(), functionId);
  if (at == m_ids.end()) return false;
  m_selection = static_cast<int32_t>(at - m_ids.begin());
  return true;
}

HMenuElement* HMenuCustomCmdItemSpec::CreateElement() const {
  auto* item = new HMenuCmdItem(nullptr, -1, GetFunctionId());
  item->SetText(m_caption.c_str());
  return item;
}

HMenuElement* HMenuStaticItemSpec::CreateElement() const {
  auto* item = new HMenuStaticItem(nullptr, -1);
  item->SetText(GetTitle());
  return item;
}

HMenuElement* HMenuSeparatorSpec::CreateElement() const { return new HMenuSeparator(nullptr, -1); }

HMenuElement* HMenuShareFuncItemSpec::CreateElement() const {
  return new HMenuShareFuncItem(GetFunctionId(), m_text, m_value);
}

HSingleSelectedMenuSpec::HSingleSelectedMenuSpec(int32_t functionId, const HParamToStr* converter,
                                                 const int32_t* values, int32_t count)
    : HMenuItemSpec(functionId), m_converter(converter), m_count(count) {
  if (count > 0 && values && converter) m_values.assign(values, values + count);
}

HMenuElement* HSingleSelectedMenuSpec::CreateElement() const {
  return new HSingleSelectedMenu(GetFunctionId(), m_converter, m_values.empty() ? nullptr : m_values.data(), m_count);
}

HMenuElement* HMenuParamItemSpec::CreateElement() const {
  return new HMenuParamItem(nullptr, -1, GetFunctionId(), m_converter, m_paramObjectId, m_textAsCaption != 0);
}

template <>
HMenuElement* HOnOffMenuItemSpec::CreateElement() const {
  return new HOnOffMenuItem(GetFunctionId(), GetConverter(), GetParamObjectId(), TextAsCaption());
}

template <>
HMenuElement* HMenuLargeScaleParamItemSpec::CreateElement() const {
  return new HMenuLargeScaleParamItem(nullptr, -1, GetFunctionId(), GetConverter(), GetParamObjectId(),
                                      TextAsCaption());
}

template <>
HMenuElement* HMenuSelectableParamItemSpec::CreateElement() const {
  return new HMenuSelectableParamItem(GetFunctionId(), GetConverter(), GetParamObjectId(), TextAsCaption());
}
