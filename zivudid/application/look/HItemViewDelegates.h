#pragma once
// The skinned looks of the item views: a rounded frame in the shared item
// frame colour, cells drawn by the view's item delegate or by the default
// item drawing, and tables whose selected and current cells take the
// shared row gradients over a grid.
#include <cstdint>

#include "zivudid/application/look/HSkinUIDelegate.h"

class HItemColorSet;
class HListCell;
class HListItem;
class HListView;
class HModelIndex;
class HTreeNode;
class HTreeView;
struct HItemStyleOption;

// Views inside a scroll view: framed, or edged in the see-through colour
// when their frame is hidden.
class HScrollableUIDel : public HSkinUIDelegate {
 public:
  explicit HScrollableUIDel(int32_t kind) : HSkinUIDelegate(kind) {}
  uint32_t GetBorderColor(HWidget* widget) override;
  void DrawBorder(HWidget* widget, bool top, bool bottom, bool left, bool right) override;
};

class HAbstractViewUIDel : public HScrollableUIDel {
 public:
  explicit HAbstractViewUIDel(int32_t kind) : HScrollableUIDel(kind) {}
  // An item's icon and text in white, used where the view has no item
  // delegate that draws it.
  virtual void DrawItem(const HModelIndex& index, const HItemStyleOption& style);
};

class HTableViewUIDel : public HAbstractViewUIDel {
 public:
  HTableViewUIDel() : HAbstractViewUIDel(10) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // A cell's background by its flags: the focused or unfocused selection
  // gradient for selected and focused-current cells, the highlight for the
  // current one, nothing for the rest; then the grid outline.
  static void PaintCellBack(HPainter& painter, const HItemColorSet& colours, const HRect& cell, uint32_t flags,
                            bool viewFocused);
  static void PaintCellGrid(HPainter& painter, const HRect& cell);
};

// New lists: rows in list mode through the item drawing, thumbnails in icon
// mode with their picture, clip marker, index badge and frame.
class HNewListViewUIDel : public HAbstractViewUIDel {
 public:
  HNewListViewUIDel() : HAbstractViewUIDel(48) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawThumbnail(HWidget* view, const HModelIndex& index, const HItemStyleOption& style, int32_t row);
  // The colour role of a thumbnail's frame (0: the layout's highlight).
  static int32_t ThumbnailFrameRole(uint32_t flags, bool viewFocused);
};

// New trees: rows on the shared row gradients, every shown column's cell
// clipped to itself (the first one indented past its branch box), a frame
// on the current row of a focused view.
class HNewTreeViewUIDel : public HAbstractViewUIDel {
 public:
  HNewTreeViewUIDel() : HAbstractViewUIDel(47) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // The entry's bands over a row rectangle (right and bottom exclusive).
  virtual void DrawRowBackground(HWidget* view, const HRect& row, uint32_t flags, bool evenRow);
  virtual void DrawCell(HWidget* view, const HModelIndex& index, const HItemStyleOption& style);
  // The colour entry of a row: selection (by focus), current, else by parity.
  static int32_t RowEntry(uint32_t flags, bool viewFocused, bool evenRow);
};

// Node trees: rows on the layout's even and odd colours, selected and
// hovered rows on the shared gradients, each node with its picture, check
// box and texts, further columns after the first.
class HTreeViewUIdel : public HScrollableUIDel {
 public:
  HTreeViewUIdel() : HScrollableUIDel(46) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // Where a node's parts go in its first column (c wide): whether there is
  // room for them at all, the picture's box left edge and the check box x
  // (-1: not drawn), and m, where the row highlight and the text begin.
  struct NodePart {
    bool shown;
    int32_t iconLeft, checkX, m;
  };
  static NodePart PlaceNodePart(int32_t c, int32_t iconSize, int32_t rowHeight, bool checkPicture, bool hasIcon,
                                bool checkable);

 private:
  void DrawRow(HTreeView* tree, HTreeNode* node, int32_t y, int32_t rh, bool evenRow);
};

// Old lists: report rows on the shared row gradients with their cells, or
// pictures with frame, label and (thumbnail mode) index badge.
class HSkinListViewUIDel : public HScrollableUIDel {
 public:
  HSkinListViewUIDel() : HScrollableUIDel(18) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // The colour entry of a report row: selection (by focus), highlight, else
  // by the parity of the item number.
  static int32_t ReportRowEntry(bool selected, bool listFocused, bool highlighted, int32_t index);
  // Where a cell's text starts: tx past the icon, cw the cell width.
  static int32_t CellTextOffset(int32_t align, int32_t tx, int32_t cw, int32_t textWidth);

 private:
  void DrawReportRow(HListView* list, HListItem* item, int32_t index, int32_t x, int32_t y);
  void DrawCell(HListView* list, HListCell* cell, int32_t x, int32_t y, int32_t cw, int32_t rh, uint32_t text);
  void DrawPicture(HListView* list, HListItem* item, int32_t index, int32_t x, int32_t y);
};
