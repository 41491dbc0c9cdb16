#pragma once
// Comments in a list view laid out as a grid: model row r stands in grid row
// r / columns, column r % columns. The operator fills the list from a library
// editing model, padded so that the last grid row is whole and a number of
// empty rows follow, and moves, inserts and selects comments by cell index.
#include <cstdint>

#include "zivudid/framework/widgets/HListItem.h"

class HCommentDataModel;
class HCommentDef;
class HFontDescriptor;
class HListView;

// Three-way, one character of the font's codec at a time: one-byte
// characters with a to z taken as A to Z, two-byte characters by their
// pinyin reading from the input methods' dictionary (by code without one),
// a one-byte character before a two-byte one; the text that ends first sorts
// first. A missing text counts as empty.
int32_t CompareCommentTexts(const char* a, const char* b, const HFontDescriptor* font = nullptr);

// A read-only cell showing one comment definition.
class HCommentListCell : public HListCell {
 public:
  explicit HCommentListCell(HListItem* owner) : HListCell(owner) {}
  // Nothing for null; else the definition's id and text.
  void SetDef(const HCommentDef* def);
  int32_t GetDefId() const { return m_defId; }
  // Texts of digits alone (an empty one counts) compare as numbers; others
  // by CompareCommentTexts.
  bool IsLess(HListCell* other) override;

 private:
  int32_t m_defId = 0;
};

class HCommentListViewOper {
 public:
  // The list view is the caller's; its column count is the grid's.
  HCommentListViewOper(HListView* list, int32_t spareRows);
  // Trims the model's trailing empty rows and pads it (below), then fills
  // the list, a grid row per item (each item's data: its first cell's id).
  void Fill(HCommentDataModel& model);
  void Refill(HCommentDataModel& model);
  // The comment at `index` exchanged with the one above, below, left or
  // right, the list refilled and the moved one selected; nothing at the
  // grid's edge.
  void MoveUp(int32_t index, HCommentDataModel& model);
  void MoveDown(int32_t index, HCommentDataModel& model);
  void MoveLeft(int32_t index, HCommentDataModel& model);
  void MoveRight(int32_t index, HCommentDataModel& model);
  void SelectCell(int32_t index, bool select);
  // The selected grid row's active column as a cell index; -1 for none.
  int32_t GetCurrentIndex() const;
  const char* GetTextAt(int32_t index) const;
  // A library text into the current cell: into it when empty, after it
  // when it holds a comment, after the last comment when none is current.
  void InsertText(HCommentDataModel& model, const char* text, bool refresh);
  int32_t GetCellCount() const;
  void PadModel(HCommentDataModel& model) const;
  int32_t CellToIndex(int32_t column, int32_t row) const;
  void IndexToCell(int32_t index, int32_t& column, int32_t& row) const;
  int32_t GetColumns() const { return m_columns; }

 private:
  void MoveTo(int32_t index, int32_t other, HCommentDataModel& model);
  HListView* m_list;  // not owned
  int32_t m_columns;
  int32_t m_spareRows;
};
