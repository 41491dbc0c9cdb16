/*
 * Draws widgets according to their class and creates them by kind number. Paint puts the widget's
 * font into the painter, fills the background, hands over to the drawing of the first class that
 * matches and ends with the border; pictures are drawn and left early. Item views draw row by row,
 * asking the delegate of each cell first and using DrawItemCell when it declines. Colours come
 * from the role table of the widget's style, with a built-in fallback where a role has no colour.
 * Creation wraps the scrolling views in a scroll view and returns the inner view.
 */
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HItem.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HFormatEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HTableView.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HSpinBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HTable.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

// Serves twice: as the see-through colour of icons and, in RoleColour, as the mark of a role
// without a colour. It is not 0, so pure black stays usable as a role colour.
constexpr uint32_t kTransparentKey = 0x010101;

// Folds a draw state into 0..3 so that it can index role groups of four. States 8 to 11 map to 0,
// 3, 2 and 1, so 9 becomes 3 (sunk) and 11 becomes 1 (disabled); values outside both ranges count
// as normal.
int32_t PlainState(int32_t state) {
  if (state >= 8 && state <= 11) {
    static const int32_t kChecked[] = {0, 3, 2, 1};
    return kChecked[state - 8];
  }
  return state >= 0 && state <= 3 ? state : 0;
}

// CreateWidgetOfKind makes an edit text for 8, a format edit for 53 and a spin box for 59. These
// kinds take their text colour from roles of their own in GetTextColor.
bool IsEditKind(int32_t kind) { return kind == 8 || kind == 53 || kind == 59 || kind == 67; }
// Plain, pattern, head and click-node buttons, as CreateWidgetOfKind makes them; they differ from
// other kinds in having a fallback background for each of the four states.
bool IsButtonKind(int32_t kind) { return kind == 7 || kind == 49 || kind == 50 || kind == 52; }

// Readable stand-in backgrounds where the skin would draw a picture.
uint32_t FallbackBack(int32_t kind, int32_t state) {
  // Expects a state already folded by PlainState; another value would look like the normal state.
  if (IsButtonKind(kind)) return state == 3 ? 0x2E4A6A : state == 2 ? 0x5A7CA0 : state == 1 ? 0x4A4E56 : 0x46607E;
  if (IsEditKind(kind) || kind == 19) return state == 1 ? 0x2A2D33 : 0x1A2230;
  switch (kind) {
    case 11: case 13: return 0x2A3440;
    case 12: return 0x0C316C;
    case 15: return 0x1A2230;
    case 22: return 0x2A3440;
    default: return 0x33404E;
  }
}

}  // namespace

// The painter is given the address of the adapter held in this object, so the scope has to live as
// long as anything is drawn with that font. A widget without a bound font leaves the painter's
// font as it was.
HDelegateFontScope::HDelegateFontScope(HPainter& painter, HWidget* w)
    : m_painter(painter), m_saved(painter.GetFont()), m_adapter(w->GetFont()) {
  if (w->GetFont() && w->GetFont()->IsBound()) m_painter.SetFont(&m_adapter);
}

// Puts the earlier font back in either case, before the adapter's address goes stale.
HDelegateFontScope::~HDelegateFontScope() { m_painter.SetFont(m_saved); }

// A missing icon, or one whose pixels are not loaded, draws nothing, so callers need not test the
// pixels. Pixels of the key colour are left out.
void DrawDelegateIcon(HPainter& p, const HImage* icon, int32_t x, int32_t y, uint32_t key) {
  if (!icon || !icon->GetPixels()) return;
  p.DrawImageTransparent(x, y, icon->GetWidth(), icon->GetHeight(), icon->GetPixels(), key);
}

namespace {

// The default drawing of one item: the icon named by role 3 two pixels in,
// centred, then the role-0 text after it, in white.
void DrawItemCell(HPainter& p, const HModelIndex& index, const HItemStyleOption& o, bool textUsable,
                  int32_t hMargin = 0, int32_t vMargin = 0) {
  const HRect& r = o.itemRect;
  // Selection wins over hover when both bits are set.
  if (o.state & (HItemStyleOption::StateSelected | HItemStyleOption::StateHover)) {
    p.SetBackColor(o.state & HItemStyleOption::StateSelected ? 0x3060A0 : 0x2A4A6A);
    // Item rectangles exclude their right and bottom edge while FillRect includes its end points,
    // hence the -1: a cell from 0 to 100 is filled from 0 to 99.
    p.FillRect(r.left, r.top, r.right - 1, r.bottom - 1);
  }
  int32_t x = r.left + 2;
  HVariant value;
  // A grid cell with a loaded thumbnail shows it centred inside the margins.
  index.Data(ROLE_THUMBNAIL, value);
  if (const HThumbImage* thumb = value.Thumbnail(); thumb && thumb->Picture() && thumb->Picture()->GetPixels()) {
    const HImage* picture = thumb->Picture();
    // Limits the picture to the cell less its margins and does not enlarge a small one. A picture
    // 160 wide in a cell of 120 with margin 5 gets 110 and starts 5 from the cell's left edge. A
    // cell smaller than its margins gives a size of 0 or less and is skipped.
    const int32_t w = std::min(picture->GetWidth(), r.right - r.left - 2 * hMargin);
    const int32_t h = std::min(picture->GetHeight(), r.bottom - r.top - 2 * vMargin);
    if (w > 0 && h > 0) {
      const int32_t left = r.left + (r.right - r.left - w) / 2, top = r.top + (r.bottom - r.top - h) / 2;
      p.DrawImageRect(left, top, left + w - 1, top + h - 1, picture->GetPixels(), picture->GetWidth());
    }
  }
  index.Data(ROLE_ICON, value);
  if (const char* name = value.ToString(); *name) {
    if (const HImage* icon = HIconLib::Instance().GetIcon(name, true)) {
      DrawDelegateIcon(p, icon, x, r.top + (r.bottom - r.top - icon->GetHeight()) / 2, 0x010101);
      // The text starts after the icon; without an icon it stays two pixels in from the left.
      x += icon->GetWidth();
    }
  }
  if (!textUsable) return;
  HVariant text;
  index.Data(ROLE_DISPLAY, text);
  const char* shown = text.ToString();
  if (!*shown) return;
  const int32_t height = o.font ? o.font->GetHeight() : 0;
  p.SetColor(0xFFFFFF);
  const int32_t y = r.top + (r.bottom - r.top - height) / 2;
  // Eliding limits the text to what is left of the cell after the icon: with the cell's right edge
  // at 100 and x at 26 that is 74 pixels.
  if (o.elideText) {
    p.DrawTextEllipsis(x, y, r.right - x, shown);
  } else {
    p.DrawText(x, y, shown, static_cast<int32_t>(std::strlen(shown)));
  }
  if (o.state & HItemStyleOption::StateCurrent) p.DrawDottedRect(r, 0xFFFFFF);
}

// Item by item from the first one shown, each through its delegate or
// the default drawing, then the column-resize line.
void PaintListView(HPainter& p, HNewListView* v, bool textUsable) {
  int32_t pixel = 0;
  // Starts at the first item the scroll offset leaves visible; a negative row means there is
  // nothing to draw, and the loop then does not run.
  int32_t row = v->FirstVisibleItem(v->GetVOffset(), pixel);
  const int32_t rows = v->ModelRowCount();
  const bool focused = v->IsFocused();
  for (; row >= 0 && row < rows; ++row) {
    if (v->IsRowHidden(row)) continue;
    const HModelIndex index = v->IndexOfRow(row);
    HItemStyleOption option = v->ItemOption(row);
    v->VisualRect(option.itemRect, index);
    if (option.itemRect.IsEmpty()) continue;
    // The first item whose top lies at or below the lower edge ends the walk, so a long model
    // costs no more than the items on screen.
    if (option.itemRect.top >= v->GetHeight()) break;
    const bool selected = option.state & HItemStyleOption::StateSelected;
    // Role 100 is the text of a selected item while the view has focus, 101 without focus and 93
    // for the rest. The option carries these colours to the item delegate; DrawItemCell draws in
    // white and does not read them.
    option.textColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), selected ? (focused ? 100 : 101) : 93, 0xE0E0E0);
    option.backColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), 96, 0x1A2230);
    if (!v->DelegateForIndex(index)->Paint(p, index, option))
      DrawItemCell(p, index, option, textUsable, v->GetHMargin(), v->GetVMargin());
  }
  // Drawn after the items so that they cannot cover the line.
  v->PaintResizeLine(p);
}

// Rows from the first one shown while their top is inside the view: the
// row background, then every shown column's cell, column 0 moved right by
// the row's indent and its expand mark, each through its delegate or the
// default drawing; a focus frame on the current row when it is not selected.
void PaintTreeView(HPainter& p, HNewTreeView* v, bool textUsable) {
  int32_t remainder = 0;
  int32_t row = v->FirstVisibleRow(v->GetVOffset(), remainder);
  HAbstractModel* model = v->GetModel();
  HHeaderView* header = v->GetHorizontalHeader();
  // Needs a first row, a model and a header, since the cells come from the model and their widths
  // from the header.
  if (row < 0 || !model || !header) return;
  const bool focused = v->IsFocused();
  for (; row < v->RowCount() && v->RowTop(row) < v->GetHeight(); ++row) {
    const HTreeViewItem item = v->ItemAt(row);
    if (!item.index.IsValid()) continue;
    const int32_t top = v->RowTop(row), bottom = top + v->GetRowHeight();
    const bool selected = v->IsSelected(item.index);
    HItemStyleOption option;
    option.state = selected ? uint32_t{HItemStyleOption::StateSelected}
                           : v->IsHoverRow(row) ? uint32_t{HItemStyleOption::StateHover} : 0u;
    option.textColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), selected ? (focused ? 100 : 101) : 93, 0xE0E0E0);
    option.backColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), selected ? (focused ? 97 : 98) : 96, 0x1A2230);
    // Filled once across the full width, under all the cells; a row neither selected nor hovered
    // keeps the background Paint has filled.
    if (option.state) {
      p.SetBackColor(selected ? 0x3060A0 : 0x2A4A6A);
      p.FillRect(0, top, v->GetWidth() - 1, bottom - 1);
    }
    // The cells of a row share one parent in the model, so the indexes of the other columns are
    // built from this parent and the row's own number.
    const HModelIndex parent = model->Parent(item.index);
    // Scrolling right by 30 starts column 0 at -30; hidden sections take no room at all.
    int32_t x = -v->GetHOffset();
    for (int32_t c = 0; c < header->Count(); ++c) {
      if (header->IsSectionHidden(c)) continue;
      const int32_t width = header->SectionSize(c);
      option.itemRect = HRect(x, top, x + width, bottom);
      if (c == 0) {
        const int32_t left = x + v->RowIndent(row);
        // A top-level row gets a mark only when the root is decorated; deeper rows get the
        // rectangle even without children, but then nothing is drawn in it.
        if (item.level > 0 || v->IsRootDecorated()) {
          option.markRect = HRect(left + 2, top + 2, left + v->GetMarkWidth() - 2, bottom - 2);
          if (model->HasChildren(item.index)) {
            // The mark: a box, with a bar across and, while collapsed, one down.
            const HRect& m = option.markRect;
            // With left at 20, a mark width of 16 and a row from 0 to 20, the rectangle spans 22
            // to 34 by 2 to 18, so the centre is 28, 10 and the bar runs from 24 to 32. The extra
            // downward bar turns the minus of an expanded row into a plus.
            const int32_t cx = (m.left + m.right) / 2, cy = (m.top + m.bottom) / 2;
            p.SetColor(0xC0C0C0);
            p.DrawHLine(cx - 4, cx + 4, cy);
            if (!item.expanded) p.DrawVLine(cx, cy - 4, cy + 4);
          }
        }
        option.itemRect.left = left + 10;
      }
      const HModelIndex index = model->Index(item.index.Row(), c, parent);
      if (!v->DelegateForIndex(index)->Paint(p, index, option)) DrawItemCell(p, index, option, textUsable);
      // Advances by the full section width, whatever the indent took from column 0, so the later
      // columns line up in rows of every level.
      x += width;
    }
    if (focused && row == v->GetCurrentRow() && !selected) p.DrawDottedRect(HRect(1, top + 1, v->GetWidth() - 1, bottom - 1), 0xFFFFFF);
  }
  v->PaintResizeLine(p);
}

// From the top-left cell shown, row by row and column by column (hidden
// ones skipped) until the view is filled; selected, hovered or current
// cells first get a two-tone fill, then the cell's delegate or the default
// drawing. Spans are not drawn merged.
void PaintTableView(HPainter& p, HTableView* v, bool textUsable) {
  // Receives how far the first cell is scrolled out of view. With dy at 8 and a row height of 30,
  // the first row starts at -8 and the next at 22.
  int32_t dx = 0, dy = 0;
  const HModelIndex first = v->TopLeftVisibleIndex(dx, dy);
  // An empty table has no first cell, and nothing is drawn.
  if (!first.IsValid()) return;
  const bool focused = v->IsFocused();
  const int32_t rows = v->VisibleRowCount(), columns = v->ColumnCount();
  for (int32_t r = first.Row(), y = -dy; r < rows && y < v->GetHeight(); ++r) {
    if (v->IsRowHidden(r)) continue;
    const int32_t h = v->RowHeight(r);
    // x starts again at -dx for each row; a hidden column is skipped before it can advance x.
    for (int32_t c = first.Column(), x = -dx; c < columns && x < v->GetWidth(); ++c) {
      if (v->IsColumnHidden(c)) continue;
      const int32_t w = v->ColumnWidth(c);
      const HModelIndex index = v->IndexOf(r, c);
      HItemStyleOption option;
      option.itemRect = HRect(x, y, x + w, y + h);
      // A cell counts as current only while the table has focus, so its highlight goes when focus
      // does.
      const bool selected = v->IsSelected(index), current = focused && index == v->CurrentIndex();
      option.state = (selected ? uint32_t{HItemStyleOption::StateSelected} : 0u) |
                     (current ? uint32_t{HItemStyleOption::StateCurrent} : 0u);
      option.textAlignment = v->ColumnAlignment(c);
      option.textColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), selected ? (focused ? 100 : 101) : 93, 0xE0E0E0);
      option.backColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), 96, 0x1A2230);
      option.font = v->GetFont();
      if (selected || current) {
        p.SetBackColor(0x3868A8);
        // The upper half takes h / 2 pixels and the lower half the rest, without gap or overlap: a
        // height of 31 gives 15 rows from y to y + 14 and 16 from y + 15 to y + 30.
        p.FillRect(x, y, x + w - 1, y + h / 2 - 1);
        p.SetBackColor(0x2C5490);
        p.FillRect(x, y + h / 2, x + w - 1, y + h - 1);
      }
      if (!v->DelegateForIndex(index)->Paint(p, index, option)) DrawItemCell(p, index, option, textUsable);
      x += w;
    }
    y += h;
  }
  v->PaintResizeLine(p);
}

// The node tree's rows from the top node down while they fit the view port:
// alternating backgrounds, the expand mark, the check box, the picture, the
// text and the cells of further columns. Where the mark, check box and text
// landed goes back to the node, for its click test and its row width.
void PaintTreeView(HPainter& p, HTreeView* v, HFontDescriptor* font, bool textUsable) {
  // The positions stored in the nodes are content coordinates; x0 is added only when drawing, so
  // scrolling sideways does not change them.
  const int32_t rh = v->GetRowHeight(), b = v->GetBorderWidth(), x0 = -v->GetHOffset();
  const int32_t right = v->GetWidth() - 1, m = TREE_MARK_SIZE;
  const int32_t textY = font ? (rh - font->GetHeight()) / 2 : 0;
  const uint32_t backs[2] = {static_cast<uint32_t>(Layout("Odd_ItemBkColor")),
                             static_cast<uint32_t>(Layout("Even_ItemBkColor"))};
  // Counts the rows drawn, not the nodes of the tree, so the background stripes belong to places
  // on the screen and stay put while the nodes scroll through them.
  int32_t k = 0;
  v->ForEachRowOnScreen([&](HTreeNode* n) {
    // With a border of 1 and rows of 24, the third row has k = 2, y = 49 and its middle at 61.
    const int32_t y = b + k * rh;
    uint32_t back = backs[k % 2];
    // Selection covers hover, and both replace the stripe colour.
    if (n->IsSelected()) back = 0x3060A0;
    else if (n->IsHovered()) back = 0x2A4A6A;
    p.SetBackColor(back);
    p.FillRect(0, y, right, y + rh - 1);
    int32_t x = n->GetIndent();
    n->SetMarkX(static_cast<int16_t>(x));
    const int32_t mid = y + rh / 2;
    p.SetColor(0xC0C8D0);
    if (!n->IsLeaf()) {
      p.DrawRect(x0 + x + 4, mid - 5, x0 + x + 14, mid + 5);
      p.DrawHLine(x0 + x + 6, x0 + x + 12, mid);
      if (!n->IsExpanded()) p.DrawVLine(x0 + x + 9, mid - 3, mid + 3);
    }
    // Added for leaves too, so that nodes with the same indent line up whether or not they have a
    // mark.
    x += m + 1;
    if (n->HasCheckBox()) {
      n->SetCheckBoxX(static_cast<int16_t>(x));
      p.DrawRect(x0 + x + 3, mid - 6, x0 + x + 15, mid + 6);
      if (n->GetCheckState() != TREE_UNCHECKED) {
        // The box spans 13 pixels. Inset 3 leaves a filled square of 7 for a checked node; inset 5
        // leaves 3 for a state that is neither checked nor unchecked.
        const int32_t inset = n->GetCheckState() == TREE_CHECKED ? 3 : 5;
        p.SetBackColor(0xC0C8D0);
        p.FillRect(x0 + x + 3 + inset, mid - 6 + inset, x0 + x + 15 - inset, mid + 6 - inset);
      }
      x += m;
    } else if (n->GetPictureName()) {
      // The picture is looked at only when the node has no check box; the two share the same place
      // before the text.
      if (const HImage* icon = HIconLib::Instance().GetIcon(n->GetPictureName(), true))
        // The node names its picture's see-through colour with it.
        DrawDelegateIcon(p, icon, x0 + x, y + (rh - icon->GetHeight()) / 2,
                         n->GetPictureValue() ? n->GetPictureValue() : kTransparentKey);
      // The room is one row height even when the icon is not found, so the text does not shift.
      x += rh;
    }
    // Stored even when the font is unusable and no text is drawn, so the node's position data
    // stays current.
    n->SetTextX(x + 2);
    if (textUsable) {
      p.SetColor(0xE0E0E0);
      const int32_t first = v->FirstColumnWidth();
      // The text ends at the first column's edge: with that column 200 wide and x at 59 it starts
      // at 61 and gets 139 pixels. A deep indent would make the width negative, hence the limit at
      // 0.
      if (const char* text = n->GetText(); text && *text)
        p.DrawTextEllipsis(x0 + x + 2, y + textY, std::max(first - x - 2, 0), text);
      int32_t cx = first;
      for (size_t c = 1; c < v->GetColumnCount(); ++c) {
        // Column 0 is the node's own text, so cell 0 belongs to column 1. A missing or empty cell
        // draws nothing, but its column still takes its width.
        const HTreeCell* cell = n->GetCell(c - 1);
        if (cell && cell->GetText() && *cell->GetText())
          p.DrawTextEllipsis(x0 + cx + 2, y + textY, std::max(v->GetColumnWidth(c) - 4, 0), cell->GetText());
        cx += v->GetColumnWidth(c);
      }
    }
    // The frame needs both the node and the view to have focus; right + 1 makes the exclusive edge
    // of the rectangle.
    if (n->IsFocused() && v->IsFocused()) p.DrawDottedRect(HRect{0, y, right + 1, y + rh}, 0xFFFFFF);
    ++k;
  });
}

}  // namespace

// Looks a role up in the style's colour group. An unknown style, or a role holding the key colour,
// gives the caller's fallback, so a skin that leaves a role open still yields a visible colour.
uint32_t HWidgetUIDelegate::RoleColour(int32_t style, int32_t role, uint32_t fallback) {
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(style);
  if (!g) return fallback;
  const uint32_t c = g->GetColor(role);
  return c == kTransparentKey ? fallback : c;
}

// Does nothing for null; otherwise the style is set first and the edge setting after it.
void HWidgetUIDelegate::ApplyStyle(HWidget* widget, int32_t style) {
  if (!widget) return;
  widget->SetStyle(style);
  widget->SetEdgeVisible(4, false);  // square corners on all four sides
}

HWidget* HWidgetUIDelegate::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                   int32_t height, HCtrlAbstractFactory* factory) {
  // The delegate's own kind selects the class, so one delegate class can serve many kinds. For
  // kinds that scroll, the result is the inner view and not its frame.
  return CreateWidgetOfKind(m_kind, parent, id, x, y, width, height, factory);
}

uint32_t HWidgetUIDelegate::GetTextColor(HWidget* widget) {
  const int32_t state = widget->GetDrawState();
  // Edit kinds use the unfolded state, because 4, 5 and 7 have roles of their own that PlainState
  // would turn into normal. States 10 and 11 share the colours of 2 and 1, and those not listed
  // keep role 69.
  if (IsEditKind(widget->GetKind())) {
    int32_t role = 69;
    if (state == 1 || state == 11) role = 73;
    if (state == 2 || state == 10) role = 77;
    if (state == 4) role = 81;
    if (state == 5) role = 85;
    if (state == 7) role = 88;
    return RoleColour(widget->GetStyle(), role, 0xE0E0E0);
  }
  if (auto* c = dynamic_cast<HColorChangableWidget*>(widget)) return c->GetOwnTextColor();
  // The general roles come in groups of four per state: 5 back, 6 upper border, 7 lower border, 8
  // text, each plus 4 times the state. For state 2 these are 13, 14, 15 and 16.
  return RoleColour(widget->GetStyle(), 8 + 4 * PlainState(state), 0xE0E0E0);
}

// A widget with colours of its own answers for itself; the others take the border role of their
// state.
uint32_t HWidgetUIDelegate::GetBorderColor(HWidget* widget) {
  if (auto* c = dynamic_cast<HColorChangableWidget*>(widget)) return c->GetOwnBorderColor();
  return RoleColour(widget->GetStyle(), 6 + 4 * PlainState(widget->GetDrawState()), 0x8090A0);
}

uint32_t HWidgetUIDelegate::GetBackColor(HWidget* widget) {
  const int32_t kind = widget->GetKind();
  // Own colours are tested first, so they win over the rules by kind below.
  if (auto* c = dynamic_cast<HColorChangableWidget*>(widget)) return c->GetOwnBackColor();
  // Panels and scroll bars (43 to 45) have no background of their own here: they ask the parent
  // through a notification, so they blend into whatever holds them.
  if (kind == 43 || kind == 44 || kind == 45)
    return static_cast<uint32_t>(widget->NotifyParentData(WN_BACK_COLOR, 0));
  const int32_t state = PlainState(widget->GetDrawState());
  // Kinds 11 and 13 use role 118 in every state, so disabling one does not change its background.
  if (kind == 11 || kind == 13) return RoleColour(widget->GetStyle(), 118, FallbackBack(kind, state));
  return RoleColour(widget->GetStyle(), 5 + 4 * state, FallbackBack(kind, state));
}

// Draws one widget in coordinates relative to its own top left corner. A view that is not an
// HWidget, or one without width or height, draws nothing.
void HWidgetUIDelegate::Paint(HPainter& painter, HRectView* view) {
  auto* w = dynamic_cast<HWidget*>(view);
  if (!w) return;
  // The last pixel column and row, since the fill and line calls include their end points.
  const int32_t r = w->GetWidth() - 1, b = w->GetHeight() - 1;
  if (r < 0 || b < 0) return;
  const int32_t kind = w->GetKind();
  // Text origins, caret and bar rectangles come in screen coordinates; subtracting the widget's
  // position turns them into the painter's.
  const int32_t wx = w->GetX(), wy = w->GetY();
  // Has to be in place before any text is drawn, and lives to the end of the function, so every
  // early return restores the painter's font.
  HDelegateFontScope font(painter, w);

  if (auto* picture = dynamic_cast<HPicture*>(w)) {
    // A picture without pixels shows its plain background. All pictures return from this branch,
    // so they get no border.
    if (!picture->GetPixels()) {
      painter.SetBackColor(w->GetBackColor());
      painter.FillRect(0, 0, r, b);
    } else if (picture->IsTransparent()) {
      painter.DrawImageTransparent(0, 0, w->GetWidth(), w->GetHeight(), picture->GetPixels(),
                                   picture->GetTransparentColor());
    } else {
      painter.DrawImage(0, 0, w->GetWidth(), w->GetHeight(), picture->GetPixels());
    }
    return;
  }

  painter.SetBackColor(w->GetBackColor());
  painter.FillRect(0, 0, r, b);
  // A text colour of 0 counts as not set, so a widget that asks for black gets the delegate's
  // colour instead.
  const uint32_t text = w->GetTextColor() ? w->GetTextColor() : GetTextColor(w);

  // The first matching cast wins, so a class added to this chain has to stand before any of its
  // base classes.
  if (auto* list = dynamic_cast<HNewListView*>(w)) {
    PaintListView(painter, list, font.Usable());
  } else if (auto* tree = dynamic_cast<HNewTreeView*>(w)) {
    PaintTreeView(painter, tree, font.Usable());
  } else if (auto* table = dynamic_cast<HTableView*>(w)) {
    PaintTableView(painter, table, font.Usable());
  } else if (auto* tree = dynamic_cast<HTreeView*>(w)) {
    PaintTreeView(painter, tree, w->GetFont(), font.Usable());
  } else if (auto* edit = dynamic_cast<HEditText*>(w)) {
    if (edit->IsSelectionActive() && edit->GetAnchor() != edit->GetCaret() && font.Usable()) {
      int32_t ax = 0, ay = 0, cx = 0, cy = 0;
      // Text positions are counted from the first character shown: with first visible 3, anchor 5
      // and caret 9, the points after characters 2 and 6 are taken.
      edit->GetTextPointAfter(ax, ay, edit->GetDisplayText(), edit->GetAnchor() - edit->GetFirstVisible());
      edit->GetTextPointAfter(cx, cy, edit->GetDisplayText(), edit->GetCaret() - edit->GetFirstVisible());
      painter.SetBackColor(RoleColour(w->GetStyle(), 86, 0x3060A0));
      // The caret may lie on either side of the anchor, so the smaller x becomes the left edge.
      painter.FillRect(std::min(ax, cx) - wx, ay - wy, std::max(ax, cx) - wx, ay - wy + edit->LineHeight());
    }
    // The order matters: selection bar, decoration and caret are fills, and the text goes on top
    // of them so that it stays readable.
    edit->PaintDecoration(painter, RoleColour(w->GetStyle(), 89, 0));
    // Shown only with focus and an active caret, and only in the phase of the blink that has it
    // visible.
    if (edit->IsFocused() && edit->GetCaretPhase() && edit->IsCaretActive()) {
      HRect caret;
      edit->GetCaretRect(caret);
      painter.SetBackColor(text);
      painter.FillRect(caret.left - wx, caret.top - wy, caret.right - 1 - wx, caret.bottom - 1 - wy);
    }
    if (font.Usable()) edit->PaintText(painter, text, RoleColour(w->GetStyle(), 88, 0xFFFFFF));
  } else if (auto* box = dynamic_cast<HEditBox*>(w)) {
    box->PaintText(painter, text);
    if (box->IsFocused()) box->PaintCaret(painter, text);
  } else if (auto* format = dynamic_cast<HFormatEditText*>(w)) {
    format->PaintFields(painter, text, RoleColour(w->GetStyle(), 86, 0x3060A0), RoleColour(w->GetStyle(), 88, 0xFFFFFF));
    format->PaintCaret(painter, text);
  } else if (auto* bar = dynamic_cast<HProgressCtrl*>(w)) {
    HRect fill;
    bar->GetBarRect(fill);
    painter.SetBackColor(RoleColour(w->GetStyle(), 26, 0x236ED5));
    // The bar rectangle excludes its right and bottom edge, so one is taken off for the fill.
    painter.FillRect(fill.left - wx, fill.top - wy, fill.right - 1 - wx, fill.bottom - 1 - wy);
  } else if (kind == 22) {
    if (font.Usable() && w->GetText()) {
      painter.SetColor(text);
      // Leaves 4 pixels at each side and 2 at top and bottom, which is why 8 and 4 come off the
      // size.
      painter.DrawTextWrapped(4, 2, w->GetWidth() - 8, w->GetHeight() - 4, w->GetText(), 0);
    }
  } else if (auto* dialog = dynamic_cast<HMessageDialog*>(w)) {
    DrawDelegateIcon(painter, dialog->GetIcon(), dialog->GetIconX(), dialog->GetIconY(), dialog->GetKeyColour());
  } else {
    if (auto* label = dynamic_cast<HLabel*>(w)) {
      if (const HImage* icon = label->GetIconImage())
        DrawDelegateIcon(painter, icon, label->GetIconX(), label->GetIconY(), label->GetIconTransparent());
    } else if (auto* button = dynamic_cast<HButton*>(w)) {
      // The state indexes the button's icons and is forced into 0..kStates - 1, as draw states can
      // run higher than the icons a button holds.
      const int32_t state = std::clamp(w->GetDrawState(), 0, HButton::kStates - 1);
      if (const HImage* icon = button->GetIcon(state).image.get())
        DrawDelegateIcon(painter, icon, button->GetIconX(state), (w->GetHeight() - icon->GetHeight()) / 2,
                 button->GetIcon(state).transparent);
    }
    const char* shown = w->GetDisplayText();
    if (font.Usable() && shown && *shown) {
      int32_t x = 0, y = 0;
      // The widget works out the origin itself from its alignment and margins, so a class can move
      // its text by overriding GetTextOrigin.
      w->GetTextOrigin(x, y, shown);
      painter.SetColor(text);
      painter.DrawTextEllipsis(x - wx, y - wy, w->GetTextAreaWidth(), shown);
    }
  }

  // Comes last so that fills and text cannot cover the border.
  PaintBorder(painter, w);
}

void HWidgetUIDelegate::PaintBorder(HPainter& painter, HWidget* w) {
  const int32_t r = w->GetWidth() - 1, b = w->GetHeight() - 1;
  if (w->HasBorder()) {
    // Raised edges: the border colour above and left, its partner role
    // below and right.
    const uint32_t upper = GetBorderColor(w);
    // Widgets with colours of their own get one colour on all four sides, hence a flat border; for
    // the rest an open partner role falls back to the upper colour with the same effect.
    const uint32_t lower = dynamic_cast<HColorChangableWidget*>(w)
                               ? upper
                               : RoleColour(w->GetStyle(), 7 + 4 * PlainState(w->GetDrawState()), upper);
    // Each pass draws one ring further inside and stops before opposite sides would cross: a
    // widget 4 wide has r = 3, so i = 0 and 1 pass and 2 fails, whatever the border width.
    for (int32_t i = 0; i < w->GetBorderWidth() && i <= r - i && i <= b - i; ++i) {
      painter.SetColor(lower);
      painter.DrawHLine(i, r - i, b - i);
      painter.DrawVLine(r - i, i, b - i);
      // Drawn after the lower colour, so the top right and bottom left corners take the upper one.
      painter.SetColor(upper);
      painter.DrawHLine(i, r - i, i);
      painter.DrawVLine(i, i, b - i);
    }
  }
}

namespace {

// The list and tree views and the table live in the view port of a scroll
// view of their own, which shows either bar when needed.
template <typename View>
View* InOwnScrollView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      HCtrlAbstractFactory* factory) {
  // The frame gets the fixed id 0x8000 and the requested position; the requested id goes to the
  // view inside, so a lookup by id finds the view.
  auto* frame = new HScrollView(parent, 0x8000, x, y, width, height, factory);
  auto* view = new View(frame->GetViewPort(), id, 0, 0, width, height);
  // Makes the new view the one the view port scrolls; being its child is not the same as being its
  // view.
  frame->GetViewPort()->SetView(view);
  frame->SetHScrollBarMode(2);
  frame->SetVScrollBarMode(2);
  return view;
}

}  // namespace

// Makes the widget class that belongs to a kind number. For the scrolling kinds 9, 10, 19 and 46
// to 48 the returned widget is the one inside a scroll view, placed relative to the view port, so
// moving it does not move the frame.
HWidget* CreateWidgetOfKind(int32_t kind, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                            int32_t height, HCtrlAbstractFactory* factory) {
  switch (kind) {
    case 4: return new HViewPort(parent, id, x, y, width, height);
    case 5: return new HComboBox(parent, id, x, y, width, height, factory);
    case 6: return new HColorChangableWidget(parent, id, x, y, width, height);
    case 7: return new HButton(parent, id, x, y, width, height);
    case 8: return new HEditText(parent, id, x, y, width, height);
    case 9: return InOwnScrollView<HTable>(parent, id, x, y, width, height, factory);
    case 12: return new HDialogTitle(parent, id, x, y, width, height);
    case 14: return new HPicture(parent, id, x, y, width, height);
    case 15: return new HProgressCtrl(parent, id, x, y, width, height);
    case 16: return new HSplitVLine(parent, id, x, y, width, height);
    case 17: return new HSplitHLine(parent, id, x, y, width, height);
    case 18: return CreateListViewInScrollView(parent, id, x, y, width, height, factory);
    case 19: {
      // The edit box fills the view port of a scroll view of its own, which
      // scrolls it vertically when needed and never horizontally.
      auto* frame = new HScrollView(parent, 0, x, y, width, height, factory);
      frame->SetVScrollBarMode(2);
      frame->SetHScrollBarMode(0);
      auto* box = new HEditBox(frame->GetViewPort(), id);
      frame->GetViewPort()->SetView(box);
      return box;
    }
    case 21: return new HLabel(parent, id, x, y, width, height);
    case 22: return new HMultiText(parent, id, x, y, width, height);
    case 25: return new HGroupBox(parent, id, x, y, width, height, factory);
    case 26: return new HCheckBox(parent, id, x, y, width, height);
    case 27: return new HRadioButton(parent, id, x, y, width, height);
    case 28: return new HItem(parent, id, x, y, width, height, nullptr, nullptr, 0);
    case 38: return new HScrollView(parent, id, x, y, width, height, factory);
    case 39: return new HPageCtrl(parent, id, x, y, width, height, factory, PAGE_TABS_TOP);
    case 43: return new HPanelCtrl(parent, id, x, y, width, height);
    case 44:
      // Tells the bar whether it is longer than 300 pixels: 300 gives false and 301 true. The
      // horizontal bar below tests its width in the same way.
      return new HVScrollBar(parent, id, x, y, width, height, factory, static_cast<int16_t>(height) > 300);
    case 45:
      return new HHScrollBar(parent, id, x, y, width, height, factory, static_cast<int16_t>(width) > 300);
    case 10: return InOwnScrollView<HTableView>(parent, id, x, y, width, height, factory);
    case 46: return InOwnScrollView<HTreeView>(parent, id, x, y, width, height, factory);
    case 47: return InOwnScrollView<HNewTreeView>(parent, id, x, y, width, height, factory);
    case 48: return InOwnScrollView<HNewListView>(parent, id, x, y, width, height, factory);
    case 49: return new HButtonWithPtn(parent, id, x, y, width, height);
    case 50: return new HHeadButton(parent, id, x, y, width, height);
    case 51: return new HSlideBlock(parent, id, x, y, width, height);
    case 52: return new HClickNodeT(parent, id, x, y, width, height);
    case 53: return new HFormatEditText(parent, id, x, y, width, height);
    case 54: return new HHelpBar(parent, id, x, y, width, height);
    case 56: return new HComboBoxLabel(parent, id, x, y, width, height);
    case 58: return new HUpDown(parent, id, x, y, width, height, factory);
    case 59: return new HSpinBox(parent, id, x, y, width, height, factory);
    case 60: return new HLeftRight(parent, id, x, y, width, height, factory);
    case 63: return new HHSliderBar(parent, id, x, y, width, height, 0, factory);
    // A kind without a case becomes a plain widget that still reports that number, so the colour
    // rules by kind apply to it.
    default: return new HWidget(parent, id, x, y, width, height, kind);
  }
}
