/*
 * Paints the item views (tables, new lists, new trees, node trees and old lists) and the border
 * they share. A DrawWidget lays the background, walks the visible items, picks colours from state
 * flags and view focus, and draws item by item. Tables, new lists and new trees offer a cell to
 * the view's own delegate first and fall back on the built-in drawing. Most finish with
 * DrawBorder, so that the frame lies over the content. Positions are relative to the painter's
 * origin, but clip regions are not, so the origin is added wherever the two meet.
 */
#include "zivudid/application/look/HItemViewDelegates.h"

#include <string>

#include "zivudid/application/look/HItemColorSet.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HItemData.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HTableView.h"
#include "zivudid/framework/widgets/HToolkitUIDelegates.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// The edge key equals the transparent key with which the item colour set fills plain rows; the two
// must stay equal for edges and plain rows to look alike.
constexpr uint32_t kEdgeKey = 0x010101, kGrid = 0x434C75, kItemText = 0xFFFFFF;
constexpr uint32_t kAllEdges = kRoundTopEdge | kRoundBottomEdge | kRoundLeftEdge | kRoundRightEdge;

// Whether a rectangle in the painter's coordinates meets its clip (no clip:
// everything is drawn).
bool MeetsClip(const HPainter& painter, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // The clip is kept in absolute coordinates: with an origin of (100, 50), a row at y 20 is tested
  // at 70.
  const HRegion* clip = painter.GetClipRegion();
  return !clip || clip->OverlapsRect(HRect(painter.OriginX() + x1, painter.OriginY() + y1, painter.OriginX() + x2,
                                           painter.OriginY() + y2));
}

}  // namespace

// The widget is not consulted: framed views share one colour, and a Rebuild of the colour set
// changes it at the next paint.
uint32_t HScrollableUIDel::GetBorderColor(HWidget*) { return HItemColorSet::Instance().GetFrameColor(); }

// The four flags have no effect here; whether the widget has a border decides between the rounded
// frame and the edge lines.
void HScrollableUIDel::DrawBorder(HWidget* widget, bool, bool, bool, bool) {
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  // At a width or height of 1 the end coordinates below, such as W - 2, would be negative.
  if (!m_painter || W <= 1 || H <= 1) return;
  if (widget->HasBorder()) {
    m_painter->DrawRoundRect(0, 0, W - 1, H - 1, widget->RadiusX(), widget->RadiusY(), GetBorderColor(widget),
                             GetBackColor(widget), CornerFlags(widget), true, false);
    return;
  }
  // Without a frame the edges show what lies below the view.
  m_painter->SetColor(kEdgeKey);
  m_painter->DrawHLine(0, W - 2, 0);
  m_painter->DrawVLine(0, 1, H - 2);
  m_painter->DrawHLine(0, W - 2, H - 2);
  m_painter->DrawVLine(W - 2, 1, H - 2);
}

// The built-in cell: an optional icon, then the text to its right, both centred vertically. It is
// used when a cell has no delegate or the delegate's Paint returned false.
void HAbstractViewUIDel::DrawItem(const HModelIndex& index, const HItemStyleOption& style) {
  if (!m_painter || !index.IsValid()) return;
  const HRect& r = style.itemRect;
  int32_t x = r.left + 2;
  // A cell too narrow for the 2 pixel margin shows neither icon nor text.
  if (r.right < x) return;
  m_painter->SetColor(kItemText);
  HVariant value;
  index.Data(ROLE_ICON, value);
  if (const char* name = value.ToString(); name && *name) {
    // A 16 high icon in a 20 high cell starts 2 below the top. x then moves on by the icon's
    // width; a name without a picture leaves the text at the margin.
    const HImage* icon = HIconLib::Instance().GetIcon(name, true);
    if (icon && icon->GetPixels()) {
      m_painter->DrawImageTransparent(x, r.top + (r.bottom - r.top - icon->GetHeight()) / 2, icon->GetWidth(),
                                      icon->GetHeight(), icon->GetPixels(), 0);
      x += icon->GetWidth();
    }
  }
  // The icon is already drawn at this point, so a missing font costs the text alone.
  if (!TextReady() || !style.font) return;
  index.Data(ROLE_DISPLAY, value);
  const char* text = value.ToString();
  if (!text || !*text) return;
  const int32_t y = r.top + (r.bottom - r.top - style.font->GetHeight()) / 2;
  // The elided form is given the room up to the cell's right edge; the other is passed no width,
  // so it is not shortened to the cell.
  if (style.elideText) {
    m_painter->DrawTextEllipsis(x, y, r.right - x, text);
  } else {
    m_painter->DrawText(x, y, text, -1);
  }
}

// Paints two gradient bands behind a selected or current cell. The split row belongs to the lower
// band: a cell from 0 to 20 has rows 0 to 9 above and 10 to 19 below.
void HTableViewUIDel::PaintCellBack(HPainter& painter, const HItemColorSet& colours, const HRect& cell,
                                    uint32_t flags, bool viewFocused) {
  constexpr uint32_t selected = HItemStyleOption::StateSelected, current = HItemStyleOption::StateHover,
                     focusedCurrent = HItemStyleOption::StateCurrent;
  // A cell with none of the flags is left unpainted, so the view's background stays visible.
  if (!(flags & (selected | current | focusedCurrent))) return;
  // StateCurrent counts as selected for the colour. DrawWidget sets it only in a focused view, so
  // the current cell there gets the focused gradient even when it is not selected.
  const int32_t entry = flags & (selected | focusedCurrent)
                            ? (viewFocused ? HItemColorSet::SELECTED_FOCUSED : HItemColorSet::SELECTED_UNFOCUSED)
                            : HItemColorSet::HIGHLIGHTED;
  const HItemColorSet::Gradient& g = colours.GetGradient(entry);
  const int32_t split = cell.top + (cell.bottom - cell.top) / 2;
  // The lower band runs one column further, into the next cell's grid line.
  if (split - 1 >= cell.top && cell.right - 1 >= cell.left)
    painter.GradientFill(static_cast<int16_t>(cell.left), static_cast<int16_t>(cell.top),
                         static_cast<int16_t>(cell.right - 1), static_cast<int16_t>(split - 1), g.begin, g.midUp, 1);
  // A cell one row high has no upper band: its split equals its top, and the lower band covers the
  // row.
  if (cell.bottom - 1 >= split)
    painter.GradientFill(static_cast<int16_t>(cell.left), static_cast<int16_t>(split),
                         static_cast<int16_t>(cell.right), static_cast<int16_t>(cell.bottom - 1), g.midDown, g.end,
                         1);
}

// Right and bottom are exclusive, so the last lines go at right - 1 and bottom - 1. Neighbours
// draw their own lines: where one cell ends and the next starts at 50, lines stand at 49 and 50.
void HTableViewUIDel::PaintCellGrid(HPainter& painter, const HRect& cell) {
  if (cell.right - 1 < cell.left || cell.bottom - 1 < cell.top) return;
  painter.SetColor(kGrid);
  painter.DrawHLine(cell.left, cell.right - 1, cell.top);
  painter.DrawHLine(cell.left, cell.right - 1, cell.bottom - 1);
  painter.DrawVLine(cell.left, cell.top, cell.bottom - 1);
  painter.DrawVLine(cell.right - 1, cell.top, cell.bottom - 1);
}

// Walks rows and columns from the first visible index to the view's edge; hidden ones are skipped
// and take no room.
void HTableViewUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  auto* view = dynamic_cast<HTableView*>(widget);
  if (!view) return;
  int32_t dx = 0, dy = 0;
  // dx and dy receive how far the first cell is scrolled out of view: with dy 7 the first row
  // starts at y -7.
  const HModelIndex first = view->TopLeftVisibleIndex(dx, dy);
  if (!first.IsValid()) return;  // nothing to show: not even the frame
  const bool focused = view->IsFocused();
  const HItemColorSet& colours = HItemColorSet::Instance();
  const int32_t rows = view->VisibleRowCount(), columns = view->ColumnCount();
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  for (int32_t r = first.Row(), y = -dy; r < rows && y < H; ++r) {
    if (view->IsRowHidden(r)) continue;
    const int32_t h = view->RowHeight(r);
    for (int32_t c = first.Column(), x = -dx; c < columns && x < W; ++c) {
      if (view->IsColumnHidden(c)) continue;
      const int32_t w = view->ColumnWidth(c);
      const HModelIndex index = view->IndexOf(r, c);
      HItemStyleOption style;
      style.itemRect = HRect(x, y, x + w, y + h);
      const bool selected = view->IsSelected(index);
      style.state = (selected ? uint32_t{HItemStyleOption::StateSelected} : 0u) |
                    (focused && index == view->CurrentIndex() ? uint32_t{HItemStyleOption::StateCurrent} : 0u);
      style.textAlignment = view->ColumnAlignment(c);
      style.font = view->GetFont();
      // Both colours are looked up for the delegates; the built-in DrawItem uses its own fixed
      // text colour.
      style.textColour = RoleColour(widget->GetStyle(), selected ? (focused ? 100 : 101) : 93);
      style.backColour = RoleColour(widget->GetStyle(), 96);
      PaintCellBack(painter, colours, style.itemRect, style.state, focused);
      HAbstractDelegate* cells = view->DelegateForIndex(index);
      if (!cells || !cells->Paint(painter, index, style)) DrawItem(index, style);
      // Comes after the content so that the lines stay on top. Going left to right, the next
      // cell's left line also covers the extra column that the lower band took.
      PaintCellGrid(painter, style.itemRect);
      x += w;
    }
    y += h;
  }
  DrawBorder(widget, true, true, true, true);
}

// New lists.

int32_t HNewListViewUIDel::ThumbnailFrameRole(uint32_t flags, bool viewFocused) {
  // Role 0 is a marker, not a colour: DrawThumbnail then takes the frame colour from the layout
  // values. Hover and current count alike, so such a thumbnail gets 107 in a focused view and 105
  // otherwise, a plain one 106 or 104.
  if (flags & HItemStyleOption::StateSelected) return 0;
  const bool current = flags & (HItemStyleOption::StateHover | HItemStyleOption::StateCurrent);
  return current ? (viewFocused ? 107 : 105) : (viewFocused ? 106 : 104);
}

// Paints one thumbnail in layers: picture, clip mark, badge, number, frame. A missing picture or
// badge is passed over and the rest is still drawn.
void HNewListViewUIDel::DrawThumbnail(HWidget* view, const HModelIndex& index, const HItemStyleOption& style,
                                      int32_t row) {
  auto* list = dynamic_cast<HNewListView*>(view);
  if (!m_painter || !list) return;
  const HRect& r = style.itemRect;
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  HVariant value;
  index.Data(ROLE_THUMBNAIL, value);
  if (const HThumbImage* thumb = value.Thumbnail(); thumb && thumb->Picture() && thumb->Picture()->GetPixels()) {
    const HImage* picture = thumb->Picture();
    // Centred at its own size: an 80 wide picture in a 100 wide cell starts 10 in. A picture
    // larger than the cell gives a negative offset and reaches past both sides.
    m_painter->DrawImage((w - picture->GetWidth()) / 2 + r.left, (h - picture->GetHeight()) / 2 + r.top,
                         picture->GetWidth(), picture->GetHeight(), picture->GetPixels());
  }
  // Frame and clip mark keep to the view's margins, while picture and badge are placed by the
  // whole cell.
  const HRect inner(r.left + list->GetHMargin(), r.top + list->GetVMargin(), r.right - list->GetHMargin(),
                    r.bottom - list->GetVMargin());
  // A clip (an item with a decoration) is marked at the inner top right.
  index.Data(ROLE_ICON, value);
  if (const char* decoration = value.ToString(); decoration && *decoration) {
    const HImage* mark = HIconLib::Instance().GetIcon("CineReplay", true);
    if (mark && mark->GetPixels())
      m_painter->DrawImage(inner.right - mark->GetWidth(), inner.top, mark->GetWidth(), mark->GetHeight(),
                           mark->GetPixels());
  }
  // Selection wins over hover; the current state alone keeps the normal badge.
  const char* badgeName = style.state & HItemStyleOption::StateSelected ? "ThumbIndexSelected"
                          : style.state & HItemStyleOption::StateHover ? "ThumbIndexAttend"
                                                                       : "ThumbIndexNormal";
  // Badge and number share a 22 by 19 box at the cell's top left: a 16 wide badge starts 3 in.
  const HImage* badge = HIconLib::Instance().GetIcon(badgeName, true);
  if (badge && badge->GetPixels())
    m_painter->DrawImageTransparent(r.left + (22 - badge->GetWidth()) / 2, r.top + (19 - badge->GetHeight()) / 2,
                                    badge->GetWidth(), badge->GetHeight(), badge->GetPixels(), 0);
  if (TextReady() && style.font) {
    // Rows count from 0, the labels from 1.
    const std::string number = std::to_string(row + 1);
    m_painter->SetColor(RoleColour(0, 114));
    m_painter->DrawTextEllipsis(r.left + (22 - HWidget::TextWidth(style.font, number.c_str())) / 2 + 1,
                                r.top + (19 - style.font->GetHeight()) / 2 + 1, 22, number.c_str());
  }
  const int32_t role = ThumbnailFrameRole(style.state, view->IsFocused());
  const uint32_t frame = role ? RoleColour(0, role)
                              : static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue("Thumbnails_Hight"));
  m_painter->DrawRoundRect(inner.left, inner.top, inner.right - 1, inner.bottom - 1, 0, 0, frame, RoleColour(0, 93),
                           kAllEdges, true, false);
}

// Goes through the rows from the first visible one; a negative first row means that no item is
// drawn, just background, resize line and border.
void HNewListViewUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  if (auto* list = dynamic_cast<HNewListView*>(widget)) {
    int32_t pixel = 0;
    const int32_t rows = list->ModelRowCount();
    for (int32_t row = list->FirstVisibleItem(list->GetVOffset(), pixel); row >= 0 && row < rows; ++row) {
      if (list->IsRowHidden(row)) continue;
      const HModelIndex index = list->IndexOfRow(row);
      HItemStyleOption style = list->ItemOption(row);
      list->VisualRect(style.itemRect, index);
      // An empty rectangle is passed over, but an item that starts below the view ends the loop,
      // which relies on tops not decreasing from row to row.
      if (style.itemRect.IsEmpty()) continue;
      if (style.itemRect.top >= widget->GetHeight()) break;
      style.textColour = RoleColour(widget->GetStyle(), 96);
      style.backColour = RoleColour(widget->GetStyle(), 93);
      HAbstractDelegate* cells = list->DelegateForIndex(index);
      // The delegate has the first chance in both modes; the mode decides just which built-in
      // drawing replaces it.
      if (cells && cells->Paint(painter, index, style)) continue;
      if (style.listMode) {
        DrawItem(index, style);
      } else {
        DrawThumbnail(widget, index, style, row);
      }
    }
    // Comes after the items, which would otherwise paint over the line.
    list->PaintResizeLine(painter);
  }
  DrawBorder(widget, true, true, true, true);
}

// New trees.

int32_t HNewTreeViewUIDel::RowEntry(uint32_t flags, bool viewFocused, bool evenRow) {
  // Selection comes before hover, and view focus matters for selected rows alone. StateCurrent is
  // not looked at, so a row with just that flag counts as plain. Node trees and old lists use this
  // choice too.
  if (flags & HItemStyleOption::StateSelected)
    return viewFocused ? HItemColorSet::SELECTED_FOCUSED : HItemColorSet::SELECTED_UNFOCUSED;
  if (flags & HItemStyleOption::StateHover) return HItemColorSet::HIGHLIGHTED;
  return evenRow ? HItemColorSet::PLAIN : HItemColorSet::ODD_ROW;
}

// Right and bottom are exclusive. The split row belongs to the upper band here, unlike in table
// cells: a row from 0 to 20 has 0 to 10 above and 11 to 19 below. Plain rows are filled too, with
// the transparent key.
void HNewTreeViewUIDel::DrawRowBackground(HWidget* view, const HRect& row, uint32_t flags, bool evenRow) {
  if (!m_painter || row.right - 1 < row.left) return;
  const HItemColorSet::Gradient& g = HItemColorSet::Instance().GetGradient(RowEntry(flags, view->IsFocused(), evenRow));
  const int32_t split = row.top + (row.bottom - row.top) / 2;
  const auto x1 = static_cast<int16_t>(row.left), x2 = static_cast<int16_t>(row.right - 1);
  m_painter->GradientFill(x1, static_cast<int16_t>(row.top), x2, static_cast<int16_t>(split), g.begin, g.midUp, 1);
  // A row one pixel high is covered by the upper band and has no lower one.
  if (split + 1 <= row.bottom - 1)
    m_painter->GradientFill(x1, static_cast<int16_t>(split + 1), x2, static_cast<int16_t>(row.bottom - 1), g.midDown,
                            g.end, 1);
}

// Without a painter the call still goes to DrawItem, which then returns at once.
void HNewTreeViewUIDel::DrawCell(HWidget* view, const HModelIndex& index, const HItemStyleOption& style) {
  auto* tree = dynamic_cast<HNewTreeView*>(view);
  HAbstractDelegate* cells = tree ? tree->DelegateForIndex(index) : nullptr;
  if (!m_painter || !cells || !cells->Paint(*m_painter, index, style)) DrawItem(index, style);
}

// Paints row by row: the background, then the cells, then the box of the current row. Without a
// model or a header just the view's background and border appear.
void HNewTreeViewUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  auto* tree = dynamic_cast<HNewTreeView*>(widget);
  HAbstractModel* model = tree ? tree->GetModel() : nullptr;
  HHeaderView* header = tree ? tree->GetHorizontalHeader() : nullptr;
  if (model && header) {
    int32_t offset = 0;
    const int32_t first = tree->FirstVisibleRow(tree->GetVOffset(), offset);
    const int32_t W = widget->GetWidth(), H = widget->GetHeight(), r = tree->GetRowHeight();
    const int32_t x0 = -tree->GetHOffset();
    const bool focused = tree->IsFocused();
    const HRegion* saved = painter.GetClipRegion();
    // Row and y advance in the loop header, so a row skipped for an invalid index still takes its
    // height. A negative first row ends the loop at once.
    for (int32_t row = std::max(first, 0), y = -offset; first >= 0 && row < tree->RowCount() && y < H;
         ++row, y += r) {
      const HTreeViewItem item = tree->ItemAt(row);
      if (!item.index.IsValid()) continue;
      const bool selected = tree->IsSelected(item.index);
      HItemStyleOption style;
      // The current row carries the hover flag because RowEntry picks the highlighted gradient by
      // it.
      style.state = selected ? uint32_t{HItemStyleOption::StateSelected}
                    : row == tree->GetCurrentRow() ? uint32_t{HItemStyleOption::StateHover}
                                                   : 0u;
      // As in tables: the frame role rides in the text colour, the text role
      // in the back colour.
      style.textColour = RoleColour(widget->GetStyle(), selected ? (focused ? 100 : 101) : 93);
      style.backColour = RoleColour(widget->GetStyle(), selected ? (focused ? 97 : 98) : 96);
      style.font = widget->GetFont();
      // Covers the view's width whatever the sideways scroll. The parity follows the row number,
      // so a row keeps its stripe when the tree is scrolled.
      DrawRowBackground(widget, HRect(0, y, W, y + r), style.state, row % 2 == 0);
      const HModelIndex parent = model->Parent(item.index);
      for (int32_t c = 0, x = x0; c < header->Count(); ++c) {
        if (header->IsSectionHidden(c)) continue;
        const int32_t end = x + header->SectionSize(c);
        // Column 0 leaves room for the indent and 10 pixels more: unscrolled and with an indent of
        // 20, its content begins at 30 and its mark at 22. Other columns begin where the one
        // before ended.
        style.itemRect = HRect(c == 0 ? x0 + tree->RowIndent(row) + 10 : x, y, end, y + r);
        // One style object serves the whole row, so the mark of column 0 has to be cleared before
        // the next column.
        style.markRect = HRect();
        style.hasChildren = false;
        // A row at level 0 gets a mark only if the tree decorates its roots.
        if (c == 0 && (item.level > 0 || tree->IsRootDecorated())) {
          const int32_t left = x0 + tree->RowIndent(row);
          style.markRect = HRect(left + 2, y + 2, left + tree->GetMarkWidth() - 2, y + r - 2);
          style.hasChildren = model->HasChildren(item.index);
        }
        // A cell never paints over its neighbours.
        HRegion cell(HRect(painter.OriginX() + style.itemRect.left, painter.OriginY() + y,
                           painter.OriginX() + end, painter.OriginY() + y + r));
        // Cutting the cell down to the clip found on entry keeps a partial repaint inside its
        // area.
        if (saved) cell.IntersectWith(*saved);
        painter.SetClipRegion(&cell);
        DrawCell(widget, model->Index(item.index.Row(), c, parent), style);
        // Put back at once, since the current row's box and the next row's background reach beyond
        // this cell.
        painter.SetClipRegion(saved);
        x = end;
      }
      // A selected row already shows by its gradient, so the box is left to a current row that is
      // not selected, in a focused view.
      if (!selected && focused && row == tree->GetCurrentRow()) {
        painter.SetColor(RoleColour(widget->GetStyle(), 4));
        painter.DrawRect(x0 + 1, y + 1, W - 1, y + r - 1);
      }
    }
    tree->PaintResizeLine(painter);
  }
  DrawBorder(widget, true, true, true, true);
}

// Node trees.

HTreeViewUIdel::NodePart HTreeViewUIdel::PlaceNodePart(int32_t c, int32_t iconSize, int32_t rowHeight,
                                                       bool checkPicture, bool hasIcon, bool checkable) {
  // Lays out the first column: icon, check box, then m, where the row's fill starts. Positions
  // leave out the scroll, and -1 means the part is not drawn. With c 200, iconSize 20, rowHeight
  // 24, no check picture and both parts wanted, k is 20, iconLeft 22, m 44, checkX 46 and m at
  // last 66.
  if (c < 1 || c < iconSize) return {false, -1, -1, 0};
  // Without its own check box picture a node keeps the room of a plain icon.
  const int32_t k = checkPicture ? 0 : iconSize;
  NodePart part{true, -1, -1, k};
  if (hasIcon) {
    // An icon that does not fit ends the layout: m stays at k, and the check box is left out as
    // well.
    if (k + rowHeight >= c) return part;
    part.iconLeft = k + 2;
    part.m = rowHeight + k;
  }
  if (checkable) {
    // Here the icon keeps its place and just the check box is dropped.
    if (part.m + k + 2 >= c) return part;
    part.checkX = part.m + 2;
    part.m = part.checkX + k;
  }
  return part;
}

void HTreeViewUIdel::DrawRow(HTreeView* tree, HTreeNode* node, int32_t y, int32_t rh, bool evenRow) {
  // The painter is used unchecked; DrawWidget tests it before the first call.
  HPainter& p = *m_painter;
  const int32_t W = tree->GetWidth(), b = tree->GetBorderWidth(), x0 = -tree->GetHOffset();
  const bool focused = tree->IsFocused();
  const uint32_t state = node->IsSelected()  ? uint32_t{HItemStyleOption::StateSelected}
                         : node->IsHovered() ? uint32_t{HItemStyleOption::StateHover}
                                             : 0u;
  // Passing true for the parity turns an ordinary row into PLAIN, so one test below catches both
  // stripes and evenRow is free to pick the layout colour.
  const int32_t entry = HNewTreeViewUIDel::RowEntry(state, focused, true);
  const HItemColorSet& colours = HItemColorSet::Instance();
  const uint32_t text = colours.GetTextColor(entry);
  const HFontDescriptor* font = tree->GetFont();
  const int32_t textY = y + (font ? (rh - font->GetHeight()) / 2 : 0);
  const int32_t c = tree->FirstColumnWidth();
  const HImage* checkBox = HIconLib::Instance().GetIcon("TreeNode", true);
  const char* iconName = node->GetPictureName();
  const NodePart part = PlaceNodePart(c, TREE_MARK_SIZE, rh, checkBox && checkBox->GetPixels(),
                                      iconName && *iconName, node->HasCheckBox());
  if (part.shown) {
    if (part.iconLeft >= 0) {
      const HImage* icon = HIconLib::Instance().GetIcon(iconName, true);
      // The last argument makes the icon's own first pixel the key colour, so that colour is left
      // out wherever it occurs in the icon.
      if (icon && icon->GetPixels())
        p.DrawImageTransparent(x0 + part.iconLeft + (rh - icon->GetWidth()) / 2, y + (rh - icon->GetHeight()) / 2,
                               icon->GetWidth(), icon->GetHeight(), icon->GetPixels(), icon->GetPixels()[0]);
    }
    if (part.checkX >= 0) {
      // The node keeps the position without the scroll offset, while the drawing adds x0. SetTextX
      // below follows the same rule.
      node->SetCheckBoxX(static_cast<int16_t>(part.checkX));
      const int32_t o = x0 + part.checkX, y0 = y + (rh - TREE_MARK_SIZE) / 2;
      if (checkBox && checkBox->GetPixels())
        p.DrawImage(o, y0 + 1, checkBox->GetWidth(), checkBox->GetHeight(), checkBox->GetPixels());
      if (node->GetCheckState() == TREE_CHECKED) {
        p.SetColor(RoleColour(0, 4));
        // Three passes, one row apart, make the strokes of the tick three rows thick. The first
        // runs from (0, 6) to (7, 13) and up to (18, 2), counted from o and y0.
        for (int32_t j = 0; j < 3; ++j) {
          p.DrawLine(o, y0 + 6 + j, o + 7, y0 + 13 + j);
          p.DrawLine(o + 7, y0 + 13 + j, o + 18, y0 + 2 + j);
        }
      }
    }
    // The colour set holds just the transparent key for plain rows, so their stripes come from two
    // layout values.
    if (entry == HItemColorSet::PLAIN) {
      p.SetBackColor(static_cast<uint32_t>(Layout(evenRow ? "Even_ItemBkColor" : "Odd_ItemBkColor")));
      p.FillRect(x0 + part.m, y, W - 1, y + rh - 1);
    } else {
      colours.FillRow(p, entry, x0 + part.m, y, W - 1, y + rh - 1);
    }
    if (state == HItemStyleOption::StateHover) {
      p.SetColor(static_cast<uint32_t>(Layout("PreSet_Sel_Border_Color")));
      p.DrawRect(x0 + part.m + 1, y, W - 1, y + rh - 1);
    }
    node->SetTextX(part.m + 2);
    const char* first = node->GetText();
    if (part.m + 2 < c && TextReady() && first && *first) {
      p.SetColor(text);
      p.DrawTextEllipsis(x0 + part.m + 2 + node->GetIndent(), textY, c - part.m - 2, first);
    }
  }
  if (TextReady()) {
    p.SetColor(text);
    int32_t x = c;
    // Cell i belongs to column i + 1, as column 0 holds the node itself. x grows for empty cells
    // too, which keeps later ones in their columns.
    for (size_t i = 0; i < node->CellCount(); ++i) {
      const int32_t width = tree->GetColumnWidth(i + 1);
      const HTreeCell* cell = node->GetCell(i);
      if (cell && cell->GetText() && *cell->GetText())
        p.DrawTextEllipsis(x0 + x + 15, textY, width - 3, cell->GetText());
      x += width;
    }
  }
  // Placed by the border and not by x0, so the box stays put when the tree is scrolled sideways.
  if (node->IsFocused() && !node->IsSelected()) {
    p.SetColor(RoleColour(0, 4));
    p.DrawRect(b + 1, y + 1, W - b - 2, y + rh - 2);
  }
}

// Fills the view with the edge key, then goes down the visible nodes from the top one. An empty
// tree shows just that fill.
void HTreeViewUIdel::DrawWidget(HPainter& painter, HWidget* widget) {
  painter.SetBackColor(kEdgeKey);
  painter.FillRect(0, 0, widget->GetWidth() - 1, widget->GetHeight() - 1);
  auto* tree = dynamic_cast<HTreeView*>(widget);
  if (!tree || tree->IsEmpty() || !m_painter) return;
  int32_t rh = Layout("MUF_DefaultListItemHeight");
  if (rh <= 0) rh = tree->GetRowHeight();  // a zero height would never reach the bottom
  const int32_t bottom = tree->ViewportHeight();
  int32_t y = tree->GetBorderWidth();
  bool even = true;
  for (HTreeNode* node = tree->GetTopNode(); node && y < bottom; node = tree->NextVisibleNode(node)) {
    // A row outside the clip is not drawn, but y and the parity still go on, so a partial repaint
    // gives the others the same place and stripe. The parity counts from the top node, so
    // scrolling by one node swaps the stripes.
    if (MeetsClip(painter, 0, y, widget->GetWidth(), y + rh)) DrawRow(tree, node, y, rh, even);
    y += rh;
    even = !even;
  }
}

// Old lists.

int32_t HSkinListViewUIDel::ReportRowEntry(bool selected, bool listFocused, bool highlighted, int32_t index) {
  // Index 0 is even and gives PLAIN for an ordinary row, index 1 ODD_ROW; Build gives both the
  // same gradient.
  const uint32_t state = selected      ? uint32_t{HItemStyleOption::StateSelected}
                         : highlighted ? uint32_t{HItemStyleOption::StateHover}
                                       : 0u;
  return HNewTreeViewUIDel::RowEntry(state, listFocused, index % 2 == 0);
}

int32_t HSkinListViewUIDel::CellTextOffset(int32_t align, int32_t tx, int32_t cw, int32_t textWidth) {
  // tx is the room the icon takes. With cw 100, tx 16 and text 40 wide, align 1 gives 38 and align
  // 2 gives 57. Text 90 wide fits neither way and starts at 16, where the caller shortens it to
  // the remaining 84.
  if (align == 1 && tx + textWidth <= cw) return tx + (cw - tx - textWidth) / 2;
  if (align == 2 && cw - textWidth - 3 >= tx) return cw - textWidth - 3;
  return tx;
}

void HSkinListViewUIDel::DrawCell(HListView* list, HListCell* cell, int32_t x, int32_t y, int32_t cw, int32_t rh,
                                  uint32_t text) {
  HPainter& p = *m_painter;
  const HImage* icon = cell->GetIcon();
  const bool hasIcon = icon && icon->GetPixels();
  // An icon that does not fit leaves the whole cell empty rather than cut.
  if (hasIcon && icon->GetWidth() > cw) return;
  int32_t tx = 0;
  if (hasIcon) {
    // The clamp stops an icon taller than the row from starting above it: 26 high in a 20 high row
    // gives y - 3, which is raised to y.
    p.DrawImageTransparent(x, std::max(y, y + (rh - icon->GetHeight()) / 2), icon->GetWidth(), icon->GetHeight(),
                           icon->GetPixels(), cell->GetIconKeyColour());
    tx = icon->GetWidth();
  }
  const char* t = cell->GetText();
  const HFontDescriptor* font = list->GetFont();
  if (!t || !*t || !font || !TextReady()) return;
  const int32_t at = CellTextOffset(cell->GetAlign(), tx, cw, HWidget::TextWidth(font, t));
  p.SetColor(text);
  p.DrawTextEllipsis(x + at, y + (rh - font->GetHeight()) / 2, cw - at, t);
}

void HSkinListViewUIDel::DrawReportRow(HListView* list, HListItem* item, int32_t index, int32_t x, int32_t y) {
  // An item at a negative position is not painted, and its stored painted position is left as it
  // was.
  if (!item || x < 0 || y < 0) return;
  HPainter& p = *m_painter;
  const int32_t rh = list->GetRowHeight(), iw = list->GetItemWidth(), W = list->GetWidth();
  item->SetPaintedPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
  const bool focused = list->HoldsFocus();
  // The split is passed in because it differs from FillRow's: at a height of 20 the upper band
  // takes rows 0 to 10, where FillRow would end it at 9.
  HItemColorSet::Instance().FillBands(p, ReportRowEntry(item->IsSelected(), focused, item->IsHover(), index), x, y,
                                      x + W, y + rh / 2, y + rh - 1);
  int32_t backRole = 393, textRole = 393, frameRole = 393;
  list->GetItemColors(index, backRole, textRole, frameRole);
  const uint32_t text = RoleColour(list->GetStyle(), textRole), back = RoleColour(list->GetStyle(), backRole);
  const HFontDescriptor* font = list->GetFont();
  if (item->GetCellCount() > 0) {
    const std::vector<int16_t>& widths = list->GetColumnWidths();
    // Bounded by both counts, so a cell without a column width is not drawn and widths is not read
    // past its end.
    for (int32_t c = 0; c < item->GetCellCount() && c < static_cast<int32_t>(widths.size()); ++c) {
      HListCell* cell = item->GetCell(c);
      const int32_t cx = item->GetCellX(c), cw = widths[static_cast<size_t>(c)];
      if (!MeetsClip(p, cx, y, cx + cw, y + rh)) continue;
      // Cells follow their column's alignment, as the header shows it.
      cell->SetAlign(list->GetColumnAlign(c));
      // An owner-drawn cell also receives the back colour; the built-in drawing needs just the
      // text colour, as the bands are already painted.
      if (cell->IsOwnerDrawn()) {
        cell->Paint(cx, y, cw, p, text, back);
      } else {
        DrawCell(list, cell, cx, y, cw, rh, text);
      }
    }
  } else {
    // An item without cells shows its icon and name as a single field.
    int32_t left = x;
    if (const HImage* icon = item->GetIconImage(); icon && icon->GetPixels()) {
      p.DrawImageTransparent(left, y + (rh - icon->GetHeight()) / 2, icon->GetWidth(), icon->GetHeight(),
                             icon->GetPixels(), item->GetIconKeyColour());
      left += icon->GetWidth();
    }
    const char* name = item->GetName();
    if (name && *name && font && TextReady()) {
      p.SetColor(text);
      p.DrawTextEllipsis(left + item->GetTextIndent(), y + (rh - font->GetHeight()) / 2,
                         iw - item->GetTextIndent(), name);
    }
  }
  if (focused && item == list->GetCurrentItem() && !item->IsSelected()) {
    p.SetColor(RoleColour(list->GetStyle(), 4));
    p.DrawRect(x + 1, y + 1, x + iw - 2, y + rh - 2);
  }
}

// Paints one item of the two picture modes: picture, frame, caption and, in LV_MODE_THUMBNAILS, a
// numbered badge. An item without a picture still gets the other parts.
void HSkinListViewUIDel::DrawPicture(HListView* list, HListItem* item, int32_t index, int32_t x, int32_t y) {
  if (!item) return;
  HPainter& p = *m_painter;
  const int32_t cw = list->GetThumbWidth(), ch = list->GetThumbHeight(), style = list->GetStyle();
  if (auto picture = ImageOfDib(item->GetImage()); picture && picture->GetPixels())
    p.DrawImage(x + (cw - picture->GetWidth()) / 2, y + (ch - picture->GetHeight()) / 2, picture->GetWidth(),
                picture->GetHeight(), picture->GetPixels());
  int32_t backRole = 393, textRole = 393, frameRole = 393;
  list->GetItemColors(index, backRole, textRole, frameRole);
  if (list->GetFrameAllThumbnails() || item->IsSelected()) {
    const int32_t fx = list->GetThumbInsetX(), fy = list->GetThumbInsetY();
    p.DrawRoundRect(x + fx, y + fy, x + cw - fx - 1, y + ch - fy - 1, list->RadiusX(), list->RadiusY(),
                    RoleColour(style, frameRole), RoleColour(style, 93), kAllEdges, true, false);
  }
  const HFontDescriptor* font = list->GetFont();
  const bool text = font && TextReady();
  const char* label = item->GetName();
  // The first cell's text stands in for a missing or empty name.
  if ((!label || !*label) && item->GetCellCount() > 0) label = item->GetCell(0)->GetText();
  if (text && list->GetShowCaptions() && label && *label) {
    // Centred with 6 pixels kept free on both sides: a 50 wide label in a 120 wide cell gives 29
    // and starts at x + 35.
    const int32_t at = CellTextOffset(1, 0, cw - 12, HWidget::TextWidth(font, label));
    p.SetColor(RoleColour(style, textRole));
    p.DrawTextEllipsis(x + 6 + at, y + ch - font->GetHeight() - 2, cw - 6 - at, label);
  }
  if (list->GetViewMode() != LV_MODE_THUMBNAILS) return;
  // The item number sits in a badge at the top left of the cell.
  const HImage* badge = HIconLib::Instance().GetIcon(item->IsSelected() ? "ThumbIndexSelected" : "ThumbIndexNormal",
                                                     true);
  p.SetBackColor(RoleColour(0, 112));
  p.FillRect(x, y, x + 13, y + 13);
  // Without a badge picture the size of the square filled above is taken, 14 by 14, so that frame
  // and number still have a place.
  const int32_t bw = badge && badge->GetPixels() ? badge->GetWidth() : 14;
  const int32_t bh = badge && badge->GetPixels() ? badge->GetHeight() : 14;
  if (badge && badge->GetPixels()) p.DrawImageTransparent(x, y, bw, bh, badge->GetPixels(), 0);
  p.DrawRoundRect(x - 1, y - 1, x + bw + 1, y + bh + 1, 4, 4, RoleColour(0, 113), RoleColour(0, 112), kAllEdges, true,
                  false);
  if (!text) return;
  const std::string number = std::to_string(index + 1);
  p.SetColor(RoleColour(0, 114));
  p.DrawText(x + (bw - HWidget::TextWidth(font, number.c_str())) / 2 + 1, y + (bh - font->GetHeight()) / 2 + 1,
             number.c_str(), -1);
}

// Paints from the top index on, choosing the row or the picture drawing by the view mode. An empty
// list shows just background and border.
void HSkinListViewUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  auto* list = dynamic_cast<HListView*>(widget);
  if (list && m_painter && list->GetItemCount() > 0) {
    const int32_t W = widget->GetWidth(), H = widget->GetHeight(), b = list->GetListBorder();
    const int32_t mode = list->GetViewMode();
    const bool report = mode == LV_MODE_DETAILS;
    const int32_t iw = report ? W : list->GetThumbWidth(), ih = report ? list->GetRowHeight() : list->GetThumbHeight();
    const int32_t ox = painter.OriginX(), oy = painter.OriginY();
    // The sideways scroll is applied by moving the origin, so item positions stay as the list
    // gives them and MeetsClip, which reads the origin, follows along.
    painter.SetOrigin(ox - list->GetHOffset(), oy);
    for (int32_t i = std::max<int32_t>(list->GetTopIndex(), 0); i < list->GetItemCount(); ++i) {
      const int32_t x = list->GetItemX(i), y = list->GetItemY(i);
      // The first item past the bottom or right limit ends the loop, while one outside the clip is
      // just skipped.
      if (y > H || x > W - 2 * b) break;
      if (!MeetsClip(painter, x, y, x + iw, y + ih)) continue;
      if (report) {
        DrawReportRow(list, list->GetItem(i), i, x, y);
      } else if (mode == LV_MODE_THUMBNAILS || mode == LV_MODE_THUMBNAILS2) {
        DrawPicture(list, list->GetItem(i), i, x, y);
      }
    }
    // Restored before the border, which must not move with the items.
    painter.SetOrigin(ox, oy);
  }
  DrawBorder(widget, true, true, true, true);
}
