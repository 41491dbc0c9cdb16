#pragma once
// The least combo box: a list of items with a current one, shown as the
// current item's text. Until the drop-down list exists, a click steps to
// the next item (round to the first); a change of selection by the user
// tells the parent (child code 12, the new index as data).
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HWidget.h"

constexpr int32_t WN_SELECTION_CHANGED = 12;

class HComboBox : public HWidget {
 public:
  HComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HComboBox"; }
  void OnLButtonUp(HMessage& mail) override;

  // index -1 appends; answers the item's index.
  int32_t InsertItem(const char* text, int32_t index, intptr_t data = 0, const char* second = nullptr,
                     int32_t extra = 0);
  // Selects without telling the parent; an index outside the list selects none.
  void SetCurSel(int32_t index);
  int32_t GetCurSel() const { return m_current; }
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
  const char* GetItemText(int32_t index) const;
  intptr_t GetItemData(int32_t index) const;
  void SetDropDownHeight(int32_t pixels) { m_dropDownHeight = pixels; }
  int32_t GetDropDownHeight() const { return m_dropDownHeight; }
  // Selects as the user does: the parent hears of a change.
  void SelectByUser(int32_t index);

 private:
  struct Item {
    std::string text;
    intptr_t data = 0;
    std::string second;
    int32_t extra = 0;
  };
  std::vector<Item> m_items;
  int32_t m_current = -1;
  int32_t m_dropDownHeight = 0;
};
