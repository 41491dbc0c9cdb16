#include "zivudid/framework/widgets/HMenuSpecs.h"

#include <algorithm>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenu.h"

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
