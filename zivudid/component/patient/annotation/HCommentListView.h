#pragma once
// Comments in a list view laid out as a grid: model row r stands in grid row
// r / columns, column r % columns. The operator fills the list from a library
// editing model, padded so that the last grid row is whole and a number of
// empty rows follow, and moves, inserts and selects comments by cell index.
#include <cstddef>
#include <cstdint>
#include <memory>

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
// The decimal value of a less that of b (texts of digits; an empty one is 0).
int64_t CompareAsNumbers(const char* a, const char* b);

// A comment shown in a cell and the text it had when last committed there;
// `changed` once the user typed another.
struct HCommentEditRecord {
  static constexpr size_t kTextChars = 127;
  int32_t id = 0;
  char text[kTextChars + 1] = {};
  uint8_t changed = 0;
  void SetText(const char* t);
};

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
  // Nothing for null; else the record's id and text.
  void SetFromRecord(const HCommentEditRecord* record);

 private:
  int32_t m_defId = 0;
};

// A cell whose comment the user types over: editing opens an edit box of
// at most 64 characters over it; committing shows what was typed and marks
// the record changed when it differs; ending the edit tells the page which
// row (published, mail 3949, data the row).
constexpr int32_t COMMENT_MAIL_CELL_EDITED = 3949;
class HCommentEditTextListCell : public HEditTextListCell {
 public:
  static constexpr int16_t kEditChars = 64;
  HCommentEditTextListCell(HListItem* owner, int32_t row) : HEditTextListCell(owner, kEditChars), m_row(row) {}
  // Nothing for null; else a record of the definition's id and text.
  void SetDef(const HCommentDef* def);
  // A record made elsewhere, adopted and shown.
  void SetRecord(std::unique_ptr<HCommentEditRecord> record);
  const HCommentEditRecord* GetRecord() const { return m_record.get(); }
  int32_t GetRow() const { return m_row; }
  void CommitEdit();
  void EndEdit() override;
  // The edit box losing the focus commits what it holds.
  bool OnChildMail(HChildMessage& record) override;

 private:
  std::unique_ptr<HCommentEditRecord> m_record;
  int32_t m_row;
};

// What the comment preset page asks of a list of comments, whatever shows
// them.
class HCommentPresetWidgetOperTool {
 public:
  virtual ~HCommentPresetWidgetOperTool() = default;
  virtual void MoveUp(int32_t index, HCommentDataModel& model) = 0;
  virtual void MoveDown(int32_t index, HCommentDataModel& model) = 0;
  virtual void MoveLeft(int32_t index, HCommentDataModel& model) = 0;
  virtual void MoveRight(int32_t index, HCommentDataModel& model) = 0;
  virtual void Refill(HCommentDataModel& model) = 0;
  virtual void SelectCell(int32_t index, bool select) = 0;
  virtual int32_t GetCurrentIndex() const = 0;
  virtual const char* GetTextAt(int32_t index) const = 0;
  virtual void InsertText(HCommentDataModel& model, const char* text, bool refresh) = 0;
  virtual int32_t GetCellCount() const = 0;
};

class HCommentListViewOper : public HCommentPresetWidgetOperTool {
 public:
  // The list view is the caller's; its column count is the grid's. Cells
  // are read-only, or typed over (HCommentEditTextListCell).
  HCommentListViewOper(HListView* list, int32_t spareRows, bool readOnly = true);
  // Trims the model's trailing empty rows and pads it (below), then fills
  // the list, a grid row per item (each item's data: its first cell's id).
  void Fill(HCommentDataModel& model);
  void Refill(HCommentDataModel& model) override;
  // The comment at `index` exchanged with the one above, below, left or
  // right, the list refilled and the moved one selected; nothing at the
  // grid's edge.
  void MoveUp(int32_t index, HCommentDataModel& model) override;
  void MoveDown(int32_t index, HCommentDataModel& model) override;
  void MoveLeft(int32_t index, HCommentDataModel& model) override;
  void MoveRight(int32_t index, HCommentDataModel& model) override;
  void SelectCell(int32_t index, bool select) override;
  // The selected grid row's active column as a cell index; -1 for none.
  int32_t GetCurrentIndex() const override;
  const char* GetTextAt(int32_t index) const override;
  // A library text into the current cell: into it when empty, after it
  // when it holds a comment, after the last comment when none is current.
  void InsertText(HCommentDataModel& model, const char* text, bool refresh) override;
  int32_t GetCellCount() const override;
  void PadModel(HCommentDataModel& model) const;
  int32_t CellToIndex(int32_t column, int32_t row) const;
  void IndexToCell(int32_t index, int32_t& column, int32_t& row) const;
  int32_t GetColumns() const { return m_columns; }

 private:
  void MoveTo(int32_t index, int32_t other, HCommentDataModel& model);
  HListView* m_list;  // not owned
  int32_t m_columns;
  int32_t m_spareRows;
  bool m_readOnly;
};
