// The two layouts of a list view: a report of one row per item, and
// thumbnail cells of a fixed size wrapped into rows or in one strip.
#include <algorithm>

#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HListView.h"

// --------------------------------------------------------------- details

HListViewDetailsStrategy* HListViewDetailsStrategy::Instance() {
  static HListViewDetailsStrategy strategy;
  return &strategy;
}

int32_t HListViewDetailsStrategy::GetRowCount(HListView* v) { return v->GetItemCount(); }

int32_t HListViewDetailsStrategy::GetTopForOffset(HListView* v, int32_t, int32_t y) {
  const int32_t r = v->GetRowHeightField();
  if (r <= 0) return 0;
  int32_t top = y / r;
  if (y % r != 0 && top + 1 < v->GetItemCount()) ++top;
  return top;
}

int32_t HListViewDetailsStrategy::GetHLineStep(HListView* v) { return v->GetItemCount() > 0 ? 10 : 0; }

int32_t HListViewDetailsStrategy::GetHPageStep(HListView* v) {
  if (v->GetItemCount() == 0) return 0;
  return v->GetPortWidth() - HWidget::TextWidth(HWidget::GetDefaultFont(), "M");
}

int32_t HListViewDetailsStrategy::GetContentWidth(HListView* v) {
  int32_t width = 0;
  if (v->GetColumnCount() > 0) {
    for (int16_t w : v->GetColumnWidths()) width += w;
    return width;
  }
  for (HListItem* row : v->Items()) {
    const HImage* icon = row->GetIconImage();
    const int32_t w = (icon ? icon->GetWidth() + 2 : 0) + row->GetTextIndent() +
                      HWidget::TextWidth(v->GetFont(), row->GetName());
    width = std::max(width, w);
  }
  return width;
}

int32_t HListViewDetailsStrategy::GetVLineStep(HListView* v) {
  return v->GetItemCount() > 0 ? v->GetRowHeightField() : 0;
}

int32_t HListViewDetailsStrategy::GetVPageStep(HListView* v) {
  const int32_t r = v->GetRowHeightField();
  return r > 0 ? r * ((v->GetHeight() - 2 * v->GetListBorder()) / r) : 0;
}

int32_t HListViewDetailsStrategy::GetContentHeight(HListView* v) {
  return v->GetItemCount() * v->GetRowHeightField();
}

int32_t HListViewDetailsStrategy::GetVScrollPos(HListView* v) { return v->GetTopIndex() * v->GetRowHeightField(); }

int32_t HListViewDetailsStrategy::GetFullItemsPerPage(HListView* v) {
  const int32_t r = v->GetRowHeightField();
  return v->GetItemCount() > 0 && r > 0 ? v->GetHeight() / r : 0;
}

int32_t HListViewDetailsStrategy::GetVisibleItemsPerPage(HListView* v) {
  return v->GetItemCount() > 0 ? CeilDiv(v->GetHeight(), v->GetRowHeightField()) : 0;
}

int32_t HListViewDetailsStrategy::GetMaxTopIndex(HListView* v) {
  const int32_t n = v->GetItemCount();
  const int32_t h = v->GetHeight();
  if (h >= GetTotalHeight(v)) return n;
  int32_t sum = 0;
  for (int32_t i = n - 1; i >= 0; --i) {
    sum += v->GetRowHeightField();
    if (sum > h) return i + 1;
  }
  return 0;
}

int32_t HListViewDetailsStrategy::GetTotalHeight(HListView* v) {
  return v->GetItemCount() * v->GetRowHeightField();
}

int32_t HListViewDetailsStrategy::GetItemWidth(HListView* v) { return v->GetWidth(); }

int32_t HListViewDetailsStrategy::GetRowHeight(HListView* v) {
  return v->GetItemCount() > 0 ? v->GetRowHeightField() : 0;
}

int32_t HListViewDetailsStrategy::HitTest(HListView* v, int32_t x, int32_t y, int32_t border) {
  const int32_t n = v->GetItemCount();
  const int32_t r = v->GetRowHeightField();
  if (n == 0 || r <= 0 || y <= border || y - border >= GetTotalHeight(v)) return -1;
  if (v->GetColumnCount() > 0 && x >= GetTotalWidth(v)) return -1;
  const int32_t index = v->GetTopIndex() + (y - border) / r;
  return index < n ? index : -1;
}

int32_t HListViewDetailsStrategy::GetItemY(HListView* v, int32_t index) {
  const int32_t top = v->GetTopIndex(), r = v->GetRowHeightField();
  if (index < top) return -(top - index) * r;
  return v->GetListBorder() + (index - top) * r;
}

int32_t HListViewDetailsStrategy::GetItemX(HListView* v, int32_t) { return v->GetListBorder(); }

void HListViewDetailsStrategy::RepaintItem(HListView* v, HListItem* row) { v->InvalidateRect(GetItemRect(v, row)); }

void HListViewDetailsStrategy::RepaintAll(HListView* v) { v->RepaintWidget(); }

void HListViewDetailsStrategy::SetTop(HListView* v, int32_t index) {
  v->SetTopIndex(std::min(index, GetMaxTopIndex(v)));
}

void HListViewDetailsStrategy::StepLineBack(HListView* v) { v->MoveCurrent(-1); }
void HListViewDetailsStrategy::StepLineForward(HListView* v) { v->MoveCurrent(1); }
void HListViewDetailsStrategy::StepItemBack(HListView* v) { v->MoveCurrent(-1); }
void HListViewDetailsStrategy::StepItemForward(HListView* v) { v->MoveCurrent(1); }

HRect HListViewDetailsStrategy::GetItemRect(HListView* v, HListItem* row) {
  const int32_t index = v->GetItemIndex(row);
  const int32_t x = v->GetX() + GetItemX(v, index), y = v->GetY() + GetItemY(v, index);
  return HRect{x, y, x + v->GetWidth(), y + v->GetRowHeightField()};
}

void HListViewDetailsStrategy::GetItemColors(HListView* v, int32_t index, int32_t& back, int32_t& text,
                                             int32_t&) {
  HListItem* row = v->GetItem(index);
  back = 93;
  text = 96;
  if (!row) return;
  if (row->IsSelected()) {
    const bool focused = v->HoldsFocus();
    back = focused ? 100 : 101;
    text = focused ? 97 : 98;
  } else if (row->IsHover() && v->GetHotHighlight()) {
    back = 102;
    text = 99;
  }
}

bool HListViewDetailsStrategy::EnsureVisible(HListView* v, int32_t index) {
  if (!v->IsValidIndex(index)) return false;
  const int32_t top = v->GetTopIndex();
  const int32_t full = GetFullItemsPerPage(v);
  if (index < top) {
    SetTop(v, index);
  } else if (index <= top + full - 1) {
    return false;
  } else {
    SetTop(v, index - full + 1);
  }
  v->Refresh(-1);
  return true;
}

// ------------------------------------------------------------ thumbnails

HListViewThumbStrategy* HListViewThumbStrategy::Instance() {
  static HListViewThumbStrategy strategy;
  return &strategy;
}

int32_t HListViewThumbStrategy::GetItemsPerRow(HListView* v) {
  if (!v->IsWrapping()) return v->GetItemCount();
  const int32_t tw = v->GetThumbWidth();
  return tw > 0 ? std::max(1, v->GetPortWidth() / tw) : 1;
}

int32_t HListViewThumbStrategy::GetRowCount(HListView* v) { return CeilDiv(v->GetItemCount(), GetItemsPerRow(v)); }

int32_t HListViewThumbStrategy::GetTopForOffset(HListView* v, int32_t x, int32_t y) {
  const int32_t tw = v->GetThumbWidth(), th = v->GetThumbHeight();
  if (!v->IsWrapping()) return CeilDiv(x, tw);
  const int32_t per = GetItemsPerRow(v);
  if (th <= 0) return 0;
  int32_t top = per * (y / th);
  if (y % th != 0 && top + per < v->GetItemCount()) top += per;
  return top;
}

int32_t HListViewThumbStrategy::GetHLineStep(HListView* v) { return v->IsWrapping() ? 0 : v->GetThumbWidth(); }

int32_t HListViewThumbStrategy::GetHPageStep(HListView* v) {
  const int32_t tw = v->GetThumbWidth();
  if (v->IsWrapping() || tw <= 0) return 0;
  return tw * ((v->GetWidth() - 2 * v->GetListBorder()) / tw - 1);
}

int32_t HListViewThumbStrategy::GetContentWidth(HListView* v) {
  return v->IsWrapping() ? 0 : v->GetThumbWidth() * v->GetItemCount();
}

int32_t HListViewThumbStrategy::GetHPosOfTop(HListView* v) {
  return v->IsWrapping() ? 0 : v->GetThumbWidth() * v->GetTopIndex();
}

int32_t HListViewThumbStrategy::GetVLineStep(HListView* v) { return v->GetThumbHeight(); }

int32_t HListViewThumbStrategy::GetVPageStep(HListView* v) {
  const int32_t th = v->GetThumbHeight();
  if (th <= 0) return 0;
  return std::max(th, th * ((v->GetHeight() - 2 * v->GetListBorder()) / th - 1));
}

int32_t HListViewThumbStrategy::GetContentHeight(HListView* v) { return v->GetThumbHeight() * GetRowCount(v); }

int32_t HListViewThumbStrategy::GetVScrollPos(HListView* v) {
  return v->GetTopIndex() / GetItemsPerRow(v) * v->GetThumbHeight();
}

int32_t HListViewThumbStrategy::GetFullItemsPerPage(HListView* v) {
  const int32_t th = v->GetThumbHeight();
  return th > 0 ? GetItemsPerRow(v) * (v->GetHeight() / th) : 0;
}

int32_t HListViewThumbStrategy::GetVisibleItemsPerPage(HListView* v) {
  return GetItemsPerRow(v) * GetVisibleRowLines(v);
}

int32_t HListViewThumbStrategy::GetVisibleRowLines(HListView* v) {
  return CeilDiv(v->GetHeight(), v->GetThumbHeight());
}

int32_t HListViewThumbStrategy::GetMaxTopIndex(HListView* v) {
  const int32_t n = v->GetItemCount();
  if (v->IsWrapping()) {
    const int32_t h = v->GetHeight();
    if (h >= GetTotalHeight(v)) return n;
    const int32_t per = GetItemsPerRow(v);
    int32_t sum = 0;
    for (int32_t line = GetRowCount(v) - 1; line >= 0; --line) {
      sum += v->GetThumbHeight();
      if (sum > h) return per * (line + 1);
    }
    return 0;
  }
  const int32_t room = v->GetWidth() - 2 * v->GetListBorder();
  if (room >= GetTotalWidth(v)) return n;
  int32_t sum = 0;
  for (int32_t item = n - 1; item >= 0; --item) {
    sum += v->GetThumbWidth();
    if (sum > room) return item + 1;
  }
  return 0;
}

int32_t HListViewThumbStrategy::GetTotalHeight(HListView* v) { return v->GetThumbHeight() * GetRowCount(v); }

int32_t HListViewThumbStrategy::GetItemWidth(HListView* v) { return v->GetThumbWidth(); }

int32_t HListViewThumbStrategy::GetTotalWidth(HListView* v) {
  return std::min(GetItemsPerRow(v), v->GetItemCount()) * v->GetThumbWidth();
}

int32_t HListViewThumbStrategy::GetRowHeight(HListView* v) { return v->GetThumbHeight(); }

int32_t HListViewThumbStrategy::HitTest(HListView* v, int32_t x, int32_t y, int32_t border) {
  const int32_t n = v->GetItemCount();
  const int32_t tw = v->GetThumbWidth(), th = v->GetThumbHeight();
  if (n == 0 || tw <= 0 || th <= 0 || x >= GetTotalWidth(v)) return -1;
  const int32_t index = v->GetTopIndex() + (x - border) / tw + GetItemsPerRow(v) * ((y - border) / th);
  return index < n ? index : -1;
}

int32_t HListViewThumbStrategy::GetItemY(HListView* v, int32_t index) {
  const int32_t top = v->GetTopIndex(), per = GetItemsPerRow(v), th = v->GetThumbHeight();
  if (per <= 0) return 0;
  if (index < top) return -th * ((top - index) / per + ((top - index) % per ? 1 : 0));
  return th * ((index - top) / per) + v->GetListBorder();
}

int32_t HListViewThumbStrategy::GetItemX(HListView* v, int32_t index) {
  const int32_t per = GetItemsPerRow(v), tw = v->GetThumbWidth(), top = v->GetTopIndex();
  const int32_t x = v->IsWrapping() ? tw * (per > 0 ? index % per : 0) : (index - top) * tw;
  return index < top ? x : x + v->GetListBorder();
}

void HListViewThumbStrategy::RepaintItem(HListView* v, HListItem* row) {
  if (HImageList* source = v->GetImageSource()) row->SetImage(source->GetImage(row->GetName()), source);
  v->InvalidateRect(GetItemRect(v, row));
  row->SetImageRequested(true);
}

void HListViewThumbStrategy::RepaintAll(HListView* v) {
  v->RepaintWidget();
  const int32_t end = std::min(v->GetItemCount(), v->GetTopIndex() + GetVisibleItemsPerPage(v));
  for (int32_t i = v->GetTopIndex(); i < end; ++i) RepaintItem(v, v->GetItem(i));
}

void HListViewThumbStrategy::SetTop(HListView* v, int32_t index) {
  const int32_t per = std::max(1, GetItemsPerRow(v));
  v->SetTopIndex(std::min(per * (index / per), GetMaxTopIndex(v)));
}

void HListViewThumbStrategy::StepLineBack(HListView* v) { v->MoveCurrent(-GetItemsPerRow(v)); }
void HListViewThumbStrategy::StepLineForward(HListView* v) { v->MoveCurrent(GetItemsPerRow(v)); }
void HListViewThumbStrategy::StepItemBack(HListView* v) { v->MoveCurrent(-1); }
void HListViewThumbStrategy::StepItemForward(HListView* v) { v->MoveCurrent(1); }

HRect HListViewThumbStrategy::GetItemRect(HListView* v, HListItem* row) {
  const int32_t index = v->GetItemIndex(row);
  const int32_t x = v->GetX() + GetItemX(v, index), y = v->GetY() + GetItemY(v, index);
  return HRect{x, y, x + v->GetThumbWidth(), y + v->GetThumbHeight()};
}

HRect HListViewThumbStrategy::PictureRect(const HRect& cell, const HDIB* picture) {
  if (!picture) return HRect{0, 0, 0, 0};
  const int32_t w = std::min(picture->GetWidth(), cell.Width() - 2);
  const int32_t h = std::min(picture->GetHeight(), cell.Height() - 2);
  const int32_t x = cell.left + (cell.Width() - w) / 2, y = cell.top + (cell.Height() - h) / 2;
  return HRect{x, y, x + w, y + h};
}

void HListViewThumbStrategy::RepaintHover(HListView* v, HListItem* row) {
  const HRect cell = GetItemRect(v, row);
  HRegion area(cell);
  if (row->GetImage()) {
    HRegion rest = area.Subtracted(HRegion(PictureRect(cell, row->GetImage())));
    v->Invalidate(&rest);
    return;
  }
  v->Invalidate(&area);
}

void HListViewThumbStrategy::GetItemColors(HListView* v, int32_t index, int32_t& back, int32_t& text,
                                           int32_t& frame) {
  HListItem* row = v->GetItem(index);
  back = 93;
  text = 96;
  if (!row) return;
  static const int32_t kFrames[8] = {106, 104, 107, 105, 110, 108, 111, 109};
  const bool hot = row->IsHover() && v->GetHotHighlight();
  frame = kFrames[(row->IsSelected() ? 4 : 0) + (hot ? 2 : 0) + (v->HoldsFocus() ? 1 : 0)];
}

bool HListViewThumbStrategy::EnsureVisible(HListView* v, int32_t index) {
  if (!v->IsValidIndex(index)) return false;
  const int32_t top = v->GetTopIndex();
  if (index < top) {
    SetTop(v, index);
  } else if (index <= top + GetFullItemsPerPage(v) - 1) {
    return false;
  } else {
    const int32_t per = std::max(1, GetItemsPerRow(v));
    SetTop(v, per * (index / per));
  }
  v->Refresh(-1);
  return true;
}
