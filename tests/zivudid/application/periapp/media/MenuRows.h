#pragma once
// A menu's rows written as their function ids, for comparing a
// recorder's menu with the rows it should offer.
#include <string>

#include "zivudid/framework/widgets/HMenuSpecs.h"

// A menu's rows as function ids: a choice as its group with its choices in
// braces, a sub-menu in brackets.
inline std::string Rows(const HMenuElemPackageSpec& menu) {
  std::string out;
  for (int32_t i = 0; i < menu.GetChildCount(); ++i) {
    const HMenuElemSpec* row = menu.GetChild(i);
    if (!out.empty()) out += ' ';
    if (const auto* choice = dynamic_cast<const HMenuCmdSelectableItemSpec*>(row)) {
      out += std::to_string(choice->GetFunctionId()) + "{";
      for (const int32_t f : choice->GetFunctionIds()) out += std::to_string(f) + (f == choice->GetFunctionIds().back() ? "" : " ");
      out += "}";
    } else if (const auto* sub = dynamic_cast<const HMenuPopupItemSpec*>(row)) {
      out += std::string(sub->GetTitle()) + "[" + Rows(*sub) + "]";
    } else if (const auto* item = dynamic_cast<const HMenuItemSpec*>(row)) {
      out += std::to_string(item->GetFunctionId());
    }
  }
  return out;
}

