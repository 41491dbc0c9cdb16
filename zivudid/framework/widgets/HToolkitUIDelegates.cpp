#include "zivudid/framework/widgets/HToolkitUIDelegates.h"

#include <algorithm>
#include <memory>

#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HCalendar.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HTouchPadUIDel.h"

namespace {

// Readable stand-ins for the list roles that hold the transparent key.
uint32_t ListFallback(int32_t role) {
  switch (role) {
    case 93: return 0x1A2230;
    case 96: return 0xE0E6EE;
    case 100: return 0x1C4745;
    case 101: return 0x2A2F36;
    case 102: return 0x2F3B48;
    default: return 0x8090A0;
  }
}

uint32_t ListRole(HWidget* w, int32_t role) {
  return HWidgetUIDelegate::RoleColour(w->GetStyle(), role, ListFallback(role));
}

// A small box with a tick where the skin's check picture is missing.
void DrawCheckStandIn(HPainter& p, int32_t x, int32_t y, bool ticked, uint32_t colour) {
  p.SetColor(colour);
  p.DrawRect(x, y, x + 11, y + 11);
  if (!ticked) return;
  for (int32_t i = 0; i < 3; ++i) p.DrawPoint(x + 3 + i, y + 5 + i);
  for (int32_t i = 0; i < 4; ++i) p.DrawPoint(x + 5 + i, y + 7 - i - 1);
}

void PaintCellDefault(HPainter& p, HListView* list, HListItem* row, int32_t column, int32_t x, int32_t y,
                      int32_t width, int32_t height, uint32_t text) {
  HListCell* cell = row->GetCell(column);
  int32_t textLeft = 0;
  const HImage* icon = cell->GetIcon();
  if (icon) {
    DrawDelegateIcon(p, icon, x + cell->GetMargin(), y + (height - icon->GetHeight()) / 2, cell->GetIconKeyColour());
    textLeft = cell->GetMargin() + icon->GetWidth();
  } else if (auto* check = dynamic_cast<HCheckBoxListCell*>(cell)) {
    DrawCheckStandIn(p, x + cell->GetMargin(), y + (height - 12) / 2, check->IsChecked(), text);
    textLeft = cell->GetMargin() + 12;
  } else if (auto* radio = dynamic_cast<HRadioButtonListCell*>(cell)) {
    DrawCheckStandIn(p, x + cell->GetMargin(), y + (height - 12) / 2, radio->IsSelected(), text);
    textLeft = cell->GetMargin() + 12;
  }
  const char* t = cell->GetText();
  if (!t || !*t) return;
  const int32_t tx = std::max(textLeft, cell->GetTextOffset(width));
  const int32_t th = list->GetFont() ? list->GetFont()->GetHeight() : 0;
  p.SetColor(text);
  p.DrawTextEllipsis(x + tx, y + (height - th) / 2, width - tx, t);
}

void PaintRowName(HPainter& p, HListView* list, HListItem* row, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t text) {
  int32_t left = x;
  if (const HImage* icon = row->GetIconImage()) {
    DrawDelegateIcon(p, icon, left + 2, y + (height - icon->GetHeight()) / 2, row->GetIconKeyColour());
    left += icon->GetWidth() + 2;
  }
  left += row->GetTextIndent();
  const char* name = row->GetName();
  if (!name || !*name) return;
  const int32_t th = list->GetFont() ? list->GetFont()->GetHeight() : 0;
  p.SetColor(text);
  p.DrawTextEllipsis(left, y + (height - th) / 2, x + width - left, name);
}

void PaintDetails(HPainter& p, HListView* list) {
  const int32_t b = list->GetListBorder();
  const int32_t r = list->GetRowHeight();
  const int32_t right = list->GetWidth() - 1 - b;
  const int32_t end = std::min(list->GetItemCount(), list->GetTopIndex() + list->GetVisibleRowCount());
  for (int32_t i = list->GetTopIndex(); i < end; ++i) {
    HListItem* row = list->GetItem(i);
    const int32_t y = list->GetItemY(i);
    int32_t backRole = 93, textRole = 96, frameRole = -1;
    list->GetItemColors(i, backRole, textRole, frameRole);
    // Plain rows alternate two shades so that long lists stay readable; the
    // upper half of a row is lit a little more than the lower.
    uint32_t back = ListRole(list, backRole);
    if (backRole == 93 && (i & 1)) back = (back & 0xFEFEFE) / 2 + 0x101010;
    p.SetBackColor(back);
    p.FillRect(b, y, right, y + r / 2 - 1);
    p.SetBackColor(backRole == 93 ? back : (back & 0xFEFEFE) / 2 + (back & 0xFEFEFE) / 4);
    p.FillRect(b, y + r / 2, right, y + r - 1);
    const uint32_t text = ListRole(list, textRole);
    if (list->GetColumnCount() > 0 && row->GetCellCount() > 0) {
      for (int32_t c = 0; c < list->GetColumnCount() && c < row->GetCellCount(); ++c) {
        HListCell* cell = row->GetCell(c);
        cell->SetAlign(list->GetColumnAlign(c));
        const int32_t x = row->GetCellX(c) - list->GetHOffset();
        const int32_t w = list->GetColumnWidths()[static_cast<size_t>(c)];
        if (cell->IsOwnerDrawn()) {
          cell->Paint(x, y, w, p, text, back);
        } else {
          PaintCellDefault(p, list, row, c, x, y, w, r, text);
        }
      }
    } else {
      PaintRowName(p, list, row, b - list->GetHOffset(), y, list->GetWidth() - 2 * b, r, text);
    }
    if (list->HoldsFocus() && row == list->GetFocusItem() && !row->IsSelected() && list->IsSelectable())
      p.DrawDottedRect(HRect{b, y, list->GetWidth() - b, y + r}, text);
    row->SetPaintedPosition(static_cast<int16_t>(b), static_cast<int16_t>(y));
  }
}

void PaintThumbnails(HPainter& p, HListView* list) {
  const int32_t tw = list->GetThumbWidth(), th = list->GetThumbHeight();
  const int32_t end = std::min(list->GetItemCount(), list->GetTopIndex() + list->GetVisibleRowCount());
  for (int32_t i = list->GetTopIndex(); i < end; ++i) {
    HListItem* row = list->GetItem(i);
    const int32_t x = list->GetItemX(i), y = list->GetItemY(i);
    int32_t backRole = 93, textRole = 96, frameRole = 104;
    list->GetItemColors(i, backRole, textRole, frameRole);
    const HRect cell{x, y, x + tw, y + th};
    if (auto picture = ImageOfDib(row->GetImage())) {
      const HRect at = HListViewThumbStrategy::PictureRect(cell, row->GetImage());
      p.DrawImageRect(at.left, at.top, at.right - 1, at.bottom - 1, picture->GetPixels(), picture->GetWidth());
    }
    if (row->IsSelected() || list->GetFrameAllThumbnails()) {
      const uint32_t frame = HWidgetUIDelegate::RoleColour(list->GetStyle(), frameRole, 0x8CB9F4);
      p.SetColor(frame);
      p.DrawRect(x + list->GetThumbInsetX(), y + list->GetThumbInsetY(), x + tw - 1 - list->GetThumbInsetX(),
                 y + th - 1 - list->GetThumbInsetY());
    }
    const char* name = row->GetName();
    if (list->GetShowCaptions() && name && *name && list->GetFont()) {
      const int32_t fh = list->GetFont()->GetHeight();
      p.SetColor(ListRole(list, textRole));
      p.DrawTextEllipsis(x + 2, y + th - fh - 2, tw - 4, name);
    }
    row->SetPaintedPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
  }
}

}  // namespace

// A picture of the graphics library's bitmap kind, as 32-bit pixels.
std::unique_ptr<HImage> ImageOfDib(const HDIB* dib) {
  if (!dib || !dib->GetBits() || dib->GetWidth() <= 0 || dib->GetHeight() <= 0) return nullptr;
  const int64_t size = dib->ImageSize();
  if (size <= 0) return nullptr;
  return std::unique_ptr<HImage>(
      NewIconImage(dib->GetWidth(), dib->GetHeight(), dib->GetBitCount(), dib->GetBits(), static_cast<size_t>(size)));
}

// ------------------------------------------------------------ combo box

void HComboBoxUIDel::Paint(HPainter& painter, HRectView* view) {
  auto* box = dynamic_cast<HWidget*>(view);
  if (!box) return;
  const int32_t r = box->GetWidth() - 1, b = box->GetHeight() - 1;
  if (r < 0 || b < 0) return;
  const uint32_t colour = static_cast<uint32_t>(box->NotifyParentData(WN_BACK_COLOR, 0));
  painter.SetColor(colour);
  painter.DrawRect(0, 0, r, b);
}

void HComboBoxUIDel::ApplyStyle(HWidget* widget, int32_t style) {
  HWidgetUIDelegate::ApplyStyle(widget, style);
  if (auto* box = dynamic_cast<HComboBox*>(widget)) box->SetStyle(style);
}

// ------------------------------------------------------------ list view

void HListViewUIDel::Paint(HPainter& painter, HRectView* view) {
  auto* list = dynamic_cast<HListView*>(view);
  if (!list) {
    HWidgetUIDelegate::Paint(painter, view);
    return;
  }
  const int32_t r = list->GetWidth() - 1, b = list->GetHeight() - 1;
  if (r < 0 || b < 0) return;
  HDelegateFontScope font(painter, list);
  painter.SetBackColor(ListRole(list, 93));
  painter.FillRect(0, 0, r, b);
  if (list->GetItemCount() > 0) {
    if (list->GetViewMode() == LV_MODE_DETAILS) {
      PaintDetails(painter, list);
    } else {
      PaintThumbnails(painter, list);
    }
  }
  PaintBorder(painter, list);
}

// ------------------------------------------------------------- registry

HAbstractUIDelegate* CreateToolkitUIDelegate(int32_t kind) {
  switch (kind) {
    case 5: return new HComboBoxUIDel;
    case 18: return new HListViewUIDel;
    case 20: return new HCalendarUIDel;
    case 28: return new HItemUIDel;
    default:
      if (kind >= 29 && kind <= 37) return new HMenuElementUIDel(kind);
      if (IsTouchPadKind(kind)) return new HTouchPadUIDel(kind);
      return new HWidgetUIDelegate(kind);
  }
}

void HCalendarUIDel::Paint(HPainter& painter, HRectView* view) {
  HWidgetUIDelegate::Paint(painter, view);
  auto* calendar = dynamic_cast<HCalendar*>(view);
  if (!calendar) return;
  HDelegateFontScope font(painter, calendar);
  calendar->PaintWeekdayHeader(painter,
                               static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("Calendar_WeekDay_Color")));
  calendar->PaintDays(painter);
}
void HItemUIDel::Paint(HPainter& painter, HRectView* view) { HWidgetUIDelegate::Paint(painter, view); }
void HMenuElementUIDel::Paint(HPainter& painter, HRectView* view) { HWidgetUIDelegate::Paint(painter, view); }
void HMenuElementUIDel::ApplyStyle(HWidget* widget, int32_t style) { HWidgetUIDelegate::ApplyStyle(widget, style); }
