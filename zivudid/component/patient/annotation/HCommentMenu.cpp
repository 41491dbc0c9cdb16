#include "zivudid/component/patient/annotation/HCommentMenu.h"

#include <cstring>

#include "src/kernel/HInputQueues.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
int32_t MenuRows() {
  const int32_t cap = Layout("MUF_VisibleMenu_MaxNum");
  return cap > 0 && cap < COMMENT_MENU_MAX_ROWS ? cap : COMMENT_MENU_MAX_ROWS;
}

void AppendTexts(HCascadingMenuSpec& spec, const HCommentLibDef* lib, bool english) {
  if (!lib) return;
  for (int32_t r = 0; r < lib->GetRowCount(); ++r)
    if (const HCommentDef* def = lib->GetRow(r); def && def->GetText() && *def->GetText())
      GetCommentComm().AddCommentItem(spec, def, english);
}

bool SameName(const HCommentLibDef* a, const HCommentLibDef* b) {
  const char* x = a ? a->GetName() : nullptr;
  const char* y = b ? b->GetName() : nullptr;
  return x && y && std::strcmp(x, y) == 0;
}
}  // namespace

std::unique_ptr<HCascadingMenuSpec> HCommentMenu::BuildCommentMenu(bool english, int32_t examMode,
                                                                   const HCommentLibDef* current) {
  HCommentLibDefPool::ProbeLibIteratorForMenu libs(examMode, true);
  auto titleOnly = [](const char* name) {
    auto spec = std::make_unique<HCascadingMenuSpec>(nullptr, MenuRows());
    spec->SetSubMenu(new HMenuSelectableTitleSpec(name ? name : ""));
    return spec;
  };
  if (libs.GetCount() == 0) {
    HCommentLibDefPool::ExamLibIterator exam(examMode, true);
    const HCommentLibDef* first = exam.GetFirstDefaultOrStandard();
    return titleOnly(first ? first->GetName() : "");
  }
  for (int32_t i = 0; i < libs.GetCount(); ++i) {
    const HCommentLibDef* lib = libs.GetAt(i);
    if (!SameName(lib, current)) continue;
    if (lib->GetRowCount() == 0) break;
    return BuildCommentLibraryMenu(lib, english, examMode);
  }
  return titleOnly(current ? current->GetName() : "");
}

std::unique_ptr<HCascadingMenuSpec> HCommentMenu::BuildCommentLibraryMenu(const HCommentLibDef* library, bool english,
                                                                          int32_t examMode) {
  auto spec = std::make_unique<HCascadingMenuSpec>(nullptr, MenuRows());
  auto* title = new HMenuSelectableTitleSpec(library && library->GetName() ? library->GetName() : "");
  HCommentLibDefPool::ProbeLibIteratorForMenu libs(examMode, true);
  for (int32_t i = 0; i < libs.GetCount(); ++i) {
    const HCommentLibDef* other = libs.GetAt(i);
    if (other == library || (other->GetType() == 2 && other->GetRowCount() == 0)) continue;
    GetCommentComm().AddLibraryItem(*title, other->GetName(), i);
  }
  if (library) {
    AppendTexts(*spec, library, english);
    // A built-in library brings the user's own texts of its category along.
    if (library->GetType() == 0)
      AppendTexts(*spec, HCommentLibDefPool::GetInstance().FindById(library->GetId() + HCommentLibDefPool::kUserOffset),
                  english);
  }
  GetCommentComm().AddSizeItems(*spec);
  spec->SetColumns(2);
  spec->SetSubMenu(title);
  return spec;
}

std::string HCommentMenuItemSpec::RowText(const HCommentDef* def, bool english, const HFontDescriptor* font) {
  if (!def) return "";
  const bool inEnglish = english && !def->IsCustom();
  const char* full = inEnglish ? def->GetEnglishFullText() : def->GetFullText();
  const char* shortText = inEnglish ? def->GetEnglishText() : def->GetText();
  if (!full) full = "";
  if (font && HWidget::TextWidth(font, full) > Layout("MUF_MENU_ITEM_WIDTH") / 2 && shortText) return shortText;
  return full;
}

HMenuElement* HCommentMenuItemSpec::CreateElement() const {
  return new HCommentMenuItem(GetFunctionId(), m_def, m_english != 0);
}

HCommentMenuItem::HCommentMenuItem(int32_t functionId, const HCommentDef* def, bool english)
    : HMenuReleaseItem(nullptr, -1, 0, 0, Layout("MUF_MENU_ITEM_WIDTH"), Layout("MUF_MENU_ITEM_HEIGHT")) {
  SetFunctionId(functionId);
  SetText(HCommentMenuItemSpec::RowText(def, english, GetFont()).c_str());
}

void HCommentMenuItem::Execute(int32_t arg) {
  PostUiInputText(GetFunctionId(), UI_SET_VALUE, GetText());
  HMenuItemElem::Execute(arg);
}
