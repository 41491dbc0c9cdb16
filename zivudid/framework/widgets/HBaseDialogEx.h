#pragma once
// The dialog base as the screens that are handed an owner build it. The
// owner does not become the dialog's parent: like every dialog it is a
// child of the system layer, so that it stands above the screen that opened
// it. The style word (0 for the standard dialogs) is kept for the dialog.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HBaseDialogEx : public HBaseDialog {
 public:
  HBaseDialogEx(HObject* owner, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style = 0,
                HCtrlAbstractFactory* factory = nullptr)
      : HBaseDialog(owner, id, x, y, width, height, factory), m_style(style) {}
  uint32_t GetStyle() const { return m_style; }

 private:
  uint32_t m_style;
};
