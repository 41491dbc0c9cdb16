/*
 * Keeps a row of owned entry records and shows one of them through a text part, which is a label
 * or an edit text, with a pop-up frame and list to pick from. Entries are addressed by their index
 * in one vector, and both the selection and the highlight start at -1, an index no entry has. The
 * list pointer doubles as the open flag, so opening and closing are visible to the rest of the
 * class through it alone. Highlight steps funnel into one move method.
 */
#pragma once
// The drop-down chooser: a row that shows the chosen text (a label, or an
// edit text in editable mode), an arrow button at its right end, and while
// open a pop-up list of the entries in the topmost layer. It tells its
// parent by child mails: 12 an entry was chosen, 13 the list opens, 14 it
// closed, 16/17 focus (editable), 20 a press outside; notification 93 when
// the selection index changed.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HClickNodeT;
class HCtrlAbstractFactory;
class HEditCtrlVerifier;
class HEditText;
class HMultiEncoderResApplicant;
class HPopupListview;
class HPopupScrollView;

enum HComboMail : int32_t {
  COMBO_MAIL_CHOSEN = 12,
  COMBO_MAIL_OPENING = 13,
  COMBO_MAIL_CLOSED = 14,
  COMBO_NOTIFY_SELECTION = 93,
  MAIL_POPUP_GONE = 88,
};

// One entry of the chooser. Text and icon name each carry a flag beside the string, so that a
// missing value can be told apart from an empty one.
class HComboBoxData {
 public:
  HComboBoxData(const char* text, int32_t data, const char* iconName, uint32_t iconKey);
  // Answers nullptr while the flag is off, so callers must check before using it as a string. The
  // pointer belongs to this record and goes stale when the text changes or the entry is deleted.
  const char* GetText() const { return m_hasText ? m_text.c_str() : nullptr; }
  void SetText(const char* text);
  int32_t GetData() const { return m_data; }
  void SetData(int32_t data) { m_data = data; }
  const char* GetIconName() const { return m_hasIcon ? m_icon.c_str() : nullptr; }
  void SetIconName(const char* name);
  uint32_t GetIconKeyColour() const { return m_iconKey; }

 private:
  std::string m_text;
  bool m_hasText = false;
  int32_t m_data;
  std::string m_icon;
  bool m_hasIcon = false;
  uint32_t m_iconKey;
};

class HComboBoxLabel : public HLabel {
 public:
  HComboBoxLabel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HLabel(parent, id, x, y, width, height) {}
  const char* GetClassName() const override { return "HComboBoxLabel"; }
  // The same number as KIND_COMBO_LABEL in HCtrlFactory.h; the two must stay equal.
  int32_t GetKind() const override { return 56; }
  void OnMouseMove(HMessage& mail) override;
  int32_t GetDrawState() override;
  void GetSkinBitmapName(std::string& out) override;
  // States 0..11 one name, 12 all of them; none empties.
  void SetSkinBitmapName(int32_t state, const char* name);
  void SetFocusLook(bool on);
  void SetPressedLook(bool on);
  bool HasFocusLook() const { return m_focusLook; }

 private:
  bool m_pressed[2] = {false, false};
  // Indexed by state, 0 to 11. State 12 lies one past the end and means all twelve names, so it
  // has to be handled before it is used as an index.
  std::string m_names[12];
  bool m_focusLook = false;
};

class HComboBox : public HWidget {
 public:
  HComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            HCtrlAbstractFactory* factory = nullptr);
  ~HComboBox() override;

  // --- overrides ---
  const char* GetClassName() const override { return "HComboBox"; }
  // Equals KIND_COMBO_BOX, the kind the control factory passes on when it is asked for a chooser.
  int32_t GetKind() const override { return 5; }
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void SetWidth(int32_t w) override;
  void Hide() override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void SetEdgeVisible(int32_t corner, bool flag) override;
  void SetTextMarginX(int16_t margin) override;
  void SetText(const char* text) override;
  const char* GetText() override;
  void SetBorder(int32_t style, int32_t width) override;
  void SetHighlight(bool on) override;
  void SetTextAlign(int32_t horizontal, int32_t vertical) override;
  // Builds the pop-up frame and its list; a chooser of another look may
  // place its own.
  virtual void CreateDropDown(int32_t dx, int32_t dy, int32_t width, int32_t height);

  // --- modes and parts ---
  void CreateLabel(int32_t x, int32_t y, int32_t width, int32_t height, const char* text);
  void SetEditable(bool editable);
  bool IsEditable() const { return m_editable; }
  void SetTextLimit(int32_t n);
  void SetVerifier(HEditCtrlVerifier* verifier);
  void SetFont(const HFontAttribute& latin, const HFontAttribute& other);
  void SetStyle(int32_t style);
  void SetEditBitmap(int32_t state, const char* name);
  void SetLabelBitmap(int32_t state, const char* name);
  // The label and edit text pointers both start as nullptr, so check the one you need before using
  // it.
  HComboBoxLabel* GetLabel() const { return m_label; }
  HEditText* GetEditText() const { return m_edit; }
  HClickNodeT* GetClickNode() const { return m_node; }

  // --- entries ---
  int16_t InsertItem(const char* text, int16_t index, int32_t data, const char* iconName, uint32_t iconKey);
  void DeleteItem(int16_t index);
  void DeleteAllItems();
  HComboBoxData* GetItem(int16_t index) const;
  const char* GetItemText(int16_t index) const;
  int32_t GetItemData(int16_t index) const;
  void SetItemText(const char* text, int16_t index);
  // The index comes first here but last in SetItemText. Both arguments are integers, so swapping
  // them still compiles.
  void SetItemData(int16_t index, int32_t value);
  // Indices are 16 bits wide throughout, so the list must stay at 32767 entries or fewer for the
  // count to survive the cast.
  int16_t GetCount() const { return static_cast<int16_t>(m_entries.size()); }
  int16_t FindStringExact(const char* text, int16_t start) const;
  int16_t FindString(const char* text, int16_t start) const;
  void SortItems();
  // Computed in 32 bits: 5 rows of 20 pixels give 102, while 1000 rows of 40 give 40002, more than
  // the 16-bit drop-down heights can hold. A caller has to limit the result before storing it in
  // one of those.
  int32_t GetFullListHeight() const { return GetCount() * m_rowHeight + 2; }

  // --- selection and text ---
  void SetCurSel(int16_t index);
  // Is -1 until an entry has been selected, so test it before using it as an index.
  int16_t GetCurSel() const { return m_selection; }
  void SetShownText(const char* text);
  void SelectAndNotify(int16_t index);
  void SelectByPrefix(const char* text, int16_t start);
  void AutoComplete();

  // --- the drop-down ---
  void OpenDropDown(bool selectEditText);
  void PlaceDropDown();
  void CloseDropDown(bool selectEditText);
  void ToggleDropDown();
  void RefreshDropDown();
  void MoveHighlight(int32_t row);
  // Passes on the bare neighbour without a range check. From the initial -1 it asks for row 0, and
  // from row 4 of five it asks for row 5, which does not exist; the ends are left to
  // MoveHighlight.
  void HighlightNext() { MoveHighlight(m_highlight + 1); }
  void HighlightPrevious() { MoveHighlight(m_highlight - 1); }
  void HighlightRow(int32_t row);
  // There is no separate open flag, so m_list must go back to nullptr when the list goes away, or
  // the chooser still counts as open.
  bool IsDropDownOpen() const { return m_list != nullptr; }
  int32_t GetHighlight() const { return m_highlight; }
  HPopupScrollView* GetDropDownFrame() const { return m_frame; }
  HPopupListview* GetDropDownList() const { return m_list; }
  void SetDropDownHeight(int16_t px);
  void SetDropDownMaxHeight(int16_t px);
  void SetDropDownMaxRows(int16_t rows);
  void UpdateDropDownHeight();
  int16_t GetDropDownHeight() const { return m_dropHeight; }
  int16_t GetDropDownMax() const { return m_dropMax; }
  int16_t GetRowHeight() const { return m_rowHeight; }
  // Only stores the value. GetFullListHeight follows at once, but m_dropHeight keeps its old
  // figure until something recomputes it.
  void SetRowHeight(int16_t h) { m_rowHeight = h; }
  int32_t GetOwnerId() const { return m_ownerId; }

 protected:
  void OnTextKey(HMessage& key);
  bool PointerInside();
  void SelectEditTextAll();

  // These are raw pointers: erasing an element does not free its record, so code that removes one
  // must delete it too.
  std::vector<HComboBoxData*> m_entries;  // owned
  HPopupScrollView* m_frame = nullptr;
  HPopupListview* m_list = nullptr;
  int32_t m_ownerId;
  HClickNodeT* m_node = nullptr;
  HEditText* m_edit = nullptr;
  HComboBoxLabel* m_label = nullptr;
  bool m_editable = false;
  int16_t m_selection = -1;
  // The row height, the drop-down limits, the owner id, the factory, the knob and the node width
  // have no default value here, so the constructor has to set them before they are read.
  int16_t m_rowHeight;
  int16_t m_dropHeight;
  int16_t m_dropMax;
  int16_t m_dropMin;
  HCtrlAbstractFactory* m_factory;
  int32_t m_textLimit = 256;
  HMultiEncoderResApplicant* m_knob;
  // Kept apart from m_selection so that the row marked in the open list can differ from the chosen
  // entry.
  int32_t m_highlight = -1;
  int32_t m_nodeWidth;
};
