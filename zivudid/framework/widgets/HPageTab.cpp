#include "zivudid/framework/widgets/HPageTab.h"

HPageTab::HPageTab(const char* caption, int32_t id, int32_t width, int32_t height)
    : HWidget(nullptr, id, 0, 0, width, height) {
  SetText(caption);
}

void HPageTab::SetSelected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  RepaintWidget();
}
