#pragma once
// A command row that runs one of several functions: the caption stays, the
// chosen function's name shows at the right beside a drop-down arrow, and the
// list under the arrow changes the choice and runs it.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuDropDown.h"
#include "zivudid/framework/widgets/HMenuItemTexts.h"

class HMenuCmdSelectableItem : public HMenuCmdItem, public HMenuItemTexts {
 public:
  // names: one per function for the list's rows, or empty for the functions'
  // own names. The group function is the row's own and names its choice.
  HMenuCmdSelectableItem(HObject* parent, int32_t id, const std::vector<int32_t>& functionIds, int32_t groupId,
                         const std::vector<std::string>& names, int32_t listStyle);
  const char* GetClassName() const override { return "HMenuCmdSelectableItem"; }
  int32_t GetKind() const override { return MENU_KIND_SELECTABLE_CMD; }
  const char* GetValueText() override { return m_selectionText.c_str(); }
  int32_t GetPreferredWidth() override;
  void SetWidth(int32_t w) override;
  void SetEnabled(bool on) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void GetOccupiedRegion(HRegion& region) override;
  // Runs the chosen function and tells everyone which one it was.
  void Execute(int32_t arg) override;

  void SelectIndex(int32_t index);
  int32_t GetSelection() const { return m_selection; }
  int32_t GetChosenFunctionId() const {
    return m_selection >= 0 ? m_ids[static_cast<size_t>(m_selection)] : kNoFunction;
  }
  void SetListStyle(int32_t style) { m_listStyle = style; }
  int32_t GetListStyle() const { return m_listStyle; }
  void OpenList();
  void CloseList();
  const HMenuDropDown& GetDropDown() const { return m_list; }

 protected:
  int32_t LookFunctionId() override { return m_groupId; }

 private:
  // True when the release fell on the chosen text or the arrow.
  bool ReleasedOnArrow();
  std::vector<int32_t> m_ids;
  std::vector<std::string> m_names;
  int32_t m_groupId;
  int32_t m_listIndex = -1;
  int32_t m_selection = -1;
  std::string m_selectionText;
  HMenuMark* m_arrow;  // a child
  int32_t m_listStyle;
  HMenuDropDown m_list{this};
};
