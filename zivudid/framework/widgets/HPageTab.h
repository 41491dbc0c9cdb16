#pragma once
// A tab of a page control: a caption, a selected flag and the widget kind
// that chooses its look. The tab is made without a parent; its owner places
// it.
#include <cstdint>

#include "zivudid/framework/widgets/HWidget.h"

class HPageTab : public HWidget {
 public:
  static constexpr int32_t kKind = 23;

  HPageTab(const char* caption, int32_t id, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HPageTab"; }
  int32_t GetKind() const override { return m_tabKind; }
  int32_t GetDrawState() override { return m_selected ? 3 : HWidget::GetDrawState(); }

  void SetKind(int32_t kind) { m_tabKind = kind; }
  bool IsSelected() const { return m_selected; }
  virtual void SetSelected(bool selected);

 private:
  int32_t m_tabKind = kKind;
  bool m_selected = false;
};
