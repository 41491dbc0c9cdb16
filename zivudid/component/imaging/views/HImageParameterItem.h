#pragma once
// A value row of a parameter area that stands for an imaging function the
// user can adjust from it (by the function's catalogue id). So far the row
// keeps its function; adjusting by pointer comes with the catalogue's items.
#include <cstdint>

#include "zivudid/component/imaging/views/HParamViewItems.h"

class HImageParameterItem : public HValueItem {
 public:
  HImageParameterItem(HObject* parent, int32_t id, const HValueItemLayout& layout, int32_t functionId)
      : HValueItem(parent, id, layout), m_functionId(functionId) {}
  const char* GetClassName() const override { return "HImageParameterItem"; }
  int32_t GetFunctionId() const { return m_functionId; }

 private:
  int32_t m_functionId;
};

// Makes the row a layout asks for: created when missing, moved and sized
// to the layout when present, deleted when the layout hides the row.
template <class Item, class... Extra>
void EnsureValueItem(HObject* parent, Item*& item, const HValueItemLayout& layout, Extra... extra) {
  if (!layout.visible) {
    delete item;
    item = nullptr;
    return;
  }
  if (!item) {
    item = new Item(parent, -1, layout, extra...);
    return;
  }
  item->MoveTo(layout.x, layout.y);
  item->SetWidth(layout.width);
  item->SetHeight(layout.height);
}
