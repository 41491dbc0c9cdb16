#pragma once
// The rows of a list view and the cells inside them. Neither is a widget: the
// list view owns its rows, each row owns its cells, and the list view's
// layout strategy and look place and paint them. Editing cells put a real
// control over themselves while the user edits and store its text when the
// edit ends.
#include <cstdint>
#include <string>
#include <vector>

class HCtrlAbstractFactory;
class HComboBox;
class HDIB;
class HEditCtrlVerifier;
class HEditText;
class HImage;
class HImageList;
class HListItem;
class HListView;
class HPainter;
struct HChildMessage;
struct HMessage;

// Hands out a verifier for each new cell editor (the editor owns it).
class HVerifierSource {
 public:
  virtual ~HVerifierSource() = default;
  virtual HEditCtrlVerifier* CreateVerifier() = 0;
};

class HListCell {
 public:
  explicit HListCell(HListItem* owner);
  virtual ~HListCell();
  HListCell(const HListCell&) = delete;
  HListCell& operator=(const HListCell&) = delete;

  virtual const char* GetText();
  virtual void SetText(const char* text);
  // Only cells whose IsOwnerDrawn answers true are painted this way; the rest
  // by the list view's look (icon and text placed by the column).
  virtual void Paint(int32_t x, int32_t y, int32_t width, HPainter& painter, uint32_t textColour,
                     uint32_t backColour) {}
  virtual bool IsOwnerDrawn() { return false; }
  virtual int32_t GetTextOffset(int32_t columnWidth);
  virtual int16_t GetValue() const { return m_value; }
  virtual HImage* GetIcon();
  virtual void SetIcon(const char* name, uint32_t keyColour);
  virtual bool IsLess(HListCell* other);
  // The cell's rectangle relative to the list view; mail is the pointer or
  // touch mail of the click (none when there is none).
  virtual void OnClick(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail);
  virtual void OnClickAlt(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) {
    OnClick(x, y, width, height, mail);
  }
  virtual void OnMouseEnter(int32_t x, int32_t y, int32_t width, int32_t height) {}
  virtual void OnMouseLeave() {}
  virtual void BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) {}
  virtual void EndEdit() {}
  // A child mail that reached the list view while this cell is the active
  // cell of the current row; true when it was used.
  virtual bool OnChildMail(HChildMessage& record) { return false; }

  HListItem* GetOwner() const { return m_owner; }
  HListView* GetListView() const;
  // Outline of the cell's rectangle in list coordinates.
  void DrawFrame(HPainter& painter, uint32_t colour);
  const std::string& GetIconName() const { return m_iconName; }
  uint32_t GetIconKeyColour() const { return m_iconKey; }
  int32_t GetMargin() const { return m_margin; }
  void SetMargin(int32_t margin) { m_margin = margin; }
  int32_t GetAlign() const { return m_align; }
  void SetAlign(int32_t align) { m_align = align; }
  int32_t GetColumn() const;

 protected:
  void StoreText(const char* text);
  void RepaintRow();

  HListItem* m_owner;
  std::string m_iconName;
  uint32_t m_iconKey;
  int32_t m_margin = 2;
  int32_t m_align = 0;
  int16_t m_value = 0;
  char* m_text = nullptr;
};

class HCheckBoxListCell : public HListCell {
 public:
  HCheckBoxListCell(HListItem* owner, bool ticked, const char* text);
  void OnClick(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) override;
  void OnMouseEnter(int32_t x, int32_t y, int32_t width, int32_t height) override { SetHover(true); }
  void OnMouseLeave() override { SetHover(false); }
  void SetChecked(bool on);
  bool IsChecked() const { return m_ticked; }
  bool IsHover() const { return m_hover; }

 private:
  void SetHover(bool on);
  void ChooseIcon();
  bool m_hover = false;
  bool m_ticked;
};

class HRadioButtonListCell : public HListCell {
 public:
  // column counts from 1.
  HRadioButtonListCell(HListItem* owner, bool selectWhenFirst, int32_t column, const char* text);
  void OnClick(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) override { Select(); }
  void OnMouseEnter(int32_t x, int32_t y, int32_t width, int32_t height) override { SetHover(true); }
  void OnMouseLeave() override { SetHover(false); }
  void Select();
  bool IsSelected() const { return m_selected; }
  int16_t GetRadioColumn() const { return m_column; }

 private:
  // Deselects without asking: the caller tells the parent.
  void Deselect();
  void SetHover(bool on);
  void ChooseIcon();
  bool m_selected = false;
  int16_t m_column;
  bool m_hover = false;
};

class HEditTextListCell : public HListCell {
 public:
  HEditTextListCell(HListItem* owner, int16_t maxLength);
  ~HEditTextListCell() override;
  void BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) override;
  void EndEdit() override;
  bool OnChildMail(HChildMessage& record) override;
  void SetMaxLength(int16_t n);
  void SetVerifierSource(HVerifierSource* source) { m_source = source; }
  HEditText* GetEditor() const { return m_editor; }

 private:
  HEditText* m_editor = nullptr;  // owned while editing
  HVerifierSource* m_source = nullptr;
  int16_t m_maxLength;
};

class HIntListCell : public HListCell {
 public:
  explicit HIntListCell(HListItem* owner) : HListCell(owner) {}
  void SetText(const char* text) override;
  bool IsLess(HListCell* other) override;
  void SetIntValue(int32_t n);
  int32_t GetIntValue() const { return m_number; }
  bool HasValue() const { return m_hasValue; }

 private:
  int32_t m_number = 0;
  bool m_hasValue = false;
};

// Edits its text with a combo box whose list opens at once over the cell.
class HComboBoxListColumn : public HListCell {
 public:
  explicit HComboBoxListColumn(HListItem* owner) : HListCell(owner) {}
  ~HComboBoxListColumn() override;
  const char* GetText() override;
  void SetText(const char* text) override;
  void BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) override;
  void EndEdit() override;
  void AddChoice(const char* text) { m_choices.emplace_back(text ? text : ""); }
  HComboBox* GetEditor() const { return m_editor; }
  int16_t GetEditX() const { return m_editX; }
  int16_t GetEditY() const { return m_editY; }

  static constexpr int32_t kEditorId = 0x7001;

 private:
  HComboBox* m_editor = nullptr;  // owned while editing
  std::vector<std::string> m_choices;
  int16_t m_editX = -1, m_editY = -1;
};

class HListItem {
 public:
  explicit HListItem(const char* name);
  HListItem(int32_t count, const char* const* texts);
  virtual ~HListItem();
  HListItem(const HListItem&) = delete;
  HListItem& operator=(const HListItem&) = delete;

  virtual void SetIcon(const char* name, uint32_t keyColour);
  // Takes the picture; the previous one is released: given back to the
  // thumbnail list it came from (which owns what it hands out), else deleted.
  virtual void SetImage(HDIB* image, HImageList* from = nullptr);
  virtual bool IsLess(HListItem* other);

  void AddCell(HListCell* cell) { m_cells.push_back(cell); }
  HListCell* GetCell(int32_t column) const { return m_cells[static_cast<size_t>(column)]; }
  int32_t GetCellCount() const { return static_cast<int32_t>(m_cells.size()); }
  int32_t GetCellIndex(const HListCell* cell) const;
  bool IsValidColumn(int32_t column) const { return column >= 0 && column < GetCellCount(); }
  int32_t GetCellX(int32_t column) const;
  bool IsLessBySortColumn(HListItem* other);

  void SetName(const char* text);
  const char* GetName() const { return m_name; }
  void SetData(const char* text);
  const char* GetData() const { return m_dataText; }
  void SetSelected(bool on);
  void ToggleSelected() { SetSelected(!m_selected); }
  bool IsSelected() const { return m_selected; }
  void SetHover(bool on);
  bool IsHover() const { return m_hover; }
  int32_t GetHeight() const;
  int32_t GetWidth() const;
  HImage* GetIconImage() const;
  const std::string& GetIconName() const { return m_iconName; }
  uint32_t GetIconKeyColour() const { return m_iconKey; }
  HDIB* GetImage() const { return m_image; }
  bool IsFocusItem() const;
  void EndEdit();
  void SetViewRowHeight(int16_t height);
  void SetOwner(HListView* view) { m_view = view; }
  HListView* GetListView() const { return m_view; }
  void SetTextIndent(int32_t indent) { m_textIndent = indent; }
  int32_t GetTextIndent() const { return m_textIndent; }
  void SetUserData(intptr_t value) { m_userData = value; }
  intptr_t GetUserData() const { return m_userData; }
  HListCell* GetActiveCell() const { return m_activeCell; }
  void SetActiveCell(HListCell* cell) { m_activeCell = cell; }
  HListCell* GetHoveredCell() const { return m_hoveredCell; }
  void SetHoveredCell(HListCell* cell) { m_hoveredCell = cell; }
  bool IsImageRequested() const { return m_imageRequested; }
  void SetImageRequested(bool on) { m_imageRequested = on; }
  void SetPaintedPosition(int16_t x, int16_t y) {
    m_paintedX = x;
    m_paintedY = y;
  }
  int16_t GetPaintedY() const { return m_paintedY; }
  int16_t GetPaintedX() const { return m_paintedX; }
  void Repaint();

 private:
  void MarkContentChanged();

  HListView* m_view = nullptr;
  std::vector<HListCell*> m_cells;  // owned
  bool m_selected = false;
  int16_t m_paintedY = -1, m_paintedX = -1;
  HListCell* m_activeCell = nullptr;
  char* m_name = nullptr;
  HDIB* m_image = nullptr;  // owned, or lent by m_imageFrom
  HImageList* m_imageFrom = nullptr;
  std::string m_iconName;
  uint32_t m_iconKey = 0;
  intptr_t m_userData = 0;
  char* m_dataText = nullptr;
  int32_t m_textIndent = 2;
  HListCell* m_hoveredCell = nullptr;
  bool m_hover = false;
  bool m_imageRequested = false;
};

// The drop-down a cell edits with, at the cell's rectangle in the list (its
// list opens three rows high); none without a list.
HComboBox* CreateCellChooser(HListView* view, int32_t x, int32_t y, int32_t width, int32_t height);

// Icon of a cell or row by name: the library's picture, or none (no
// stand-in picture: a missing skin icon leaves the space empty).
HImage* LookUpListIcon(const std::string& name);
