#pragma once
// The soft-key bar as a preset page edits it: a scrollable grid of keys, six
// to a row in two groups of three around a direction pad, each key showing
// one function of the catalogue or blank. The page owning it keeps the
// layout as a list of function ids: it shows the list with SetFunctionIds
// and takes it back with GetFunctionIds after every edit. The box tells its
// parent of a changed selection (2536) and of a function dropped on a blank
// key (2537) by posted child mails, so the page hears of them after the
// click that caused them. Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HScrollView.h"

class HFuncItem;
class HSoftKeyViewBox;

constexpr int32_t MAIL_SOFTKEY_SELECTION = 2536;
constexpr int32_t MAIL_SOFTKEY_DROPPED = 2537;

// One key: its function, and whether it is the box's selection.
class HFuncKeyButton : public HButton {
 public:
  static constexpr int32_t kWidth = 85, kHeight = 34;
  HFuncKeyButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t functionId);
  const char* GetClassName() const override { return "HFuncKeyButton"; }
  void OnLButtonDown(HMessage& mail) override;
  // A selected key draws highlighted.
  int32_t GetDrawState() override;

  // 0 stores the blank id; the caption and tip are the function's name.
  void SetFunction(int32_t id);
  void GetFuncItem(HFuncItem& out) const;
  // Tells the box at once (2536) when the flag changes.
  void SetSelected(bool selected);
  int32_t GetFunctionId() const { return m_function; }
  bool IsSelected() const { return m_selected; }
  bool IsBlank() const { return m_function == 0 || m_function == kBlankSoftKeyFunction; }

 private:
  // Changes the flag and repaints without telling anybody.
  void MarkSelected(bool selected);
  friend class HSoftKeyViewBox;

  int32_t m_function = 0;  // none yet: the first SetFunction always takes
  bool m_selected = false;
};

class HSoftKeyViewBox : public HScrollable {
 public:
  static constexpr int32_t kColumns = 6, kInitialRows = 2, kMaximumRows = 8;
  static constexpr int32_t kRowStep = 39, kColumnStep = 88, kContentWidth = 623;
  HSoftKeyViewBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  ~HSoftKeyViewBox() override;
  const char* GetClassName() const override { return "HSoftKeyViewBox"; }
  void OnChildNotify(HChildMessage& record) override;

  int32_t GetHLineStep() override { return m_keys.empty() ? 0 : kColumnStep; }
  int32_t GetVLineStep() override { return m_keys.empty() ? 0 : kRowStep; }
  int32_t GetViewportWidth() override { return GetWidth(); }
  int32_t GetViewportHeight() override { return GetHeight(); }
  int32_t GetContentWidth() override { return m_keys.empty() ? 0 : kContentWidth; }
  int32_t GetContentHeight() override { return m_keys.empty() ? 0 : Rows() * kRowStep + 5; }
  bool IsEmpty() override { return m_keys.empty(); }
  // Every key and the pad move against the new offsets, x first.
  void SetScrollOffsets(int32_t x, int32_t y) override;
  void SetScrollX(int32_t x);
  void SetScrollY(int32_t y);
  int32_t GetScrollPosX() { return GetHOffset(); }
  int32_t GetScrollPosY() { return GetVOffset(); }

  void AddFunction(int32_t id);
  // The first key of the appended row; none at the maximum.
  HFuncKeyButton* AddRow();
  bool CanAddRow() const { return Rows() < kMaximumRows; }
  // 1-based row that RemoveBlankRow takes, 0 when none.
  int32_t FindBlankRow() const;
  void RemoveBlankRow();
  void ClearAll();
  void ClearSelectedKey();
  bool CanMoveUp() const;
  bool CanMoveDown() const;
  bool CanMoveLeft() const;
  bool CanMoveRight() const;
  void MoveUp() { SwapWith(CanMoveUp() ? SelectedIndex() - kColumns : -1); }
  void MoveDown() { SwapWith(CanMoveDown() ? SelectedIndex() + kColumns : -1); }
  void MoveLeft() { SwapWith(CanMoveLeft() ? SelectedIndex() - 1 : -1); }
  void MoveRight() { SwapWith(CanMoveRight() ? SelectedIndex() + 1 : -1); }
  int32_t GetSelectedFunctionId() const { return m_selected ? m_selected->GetFunctionId() : -1; }
  int32_t IndexOfKey(const HFuncKeyButton* key) const;
  // Shows the ids, adding rows for them, and writes the layout back into
  // the list, which then holds one id per key.
  void SetFunctionIds(std::vector<int32_t>& ids);
  void GetFunctionIds(std::vector<int32_t>& ids) const;
  void SetCentreText(const char* text);
  static void SwapKeyFunctions(HFuncKeyButton* a, HFuncKeyButton* b);

  int32_t Rows() const { return static_cast<int32_t>(m_keys.size()) / kColumns; }
  HFuncKeyButton* Key(int32_t index) const;
  HFuncKeyButton* GetSelectedKey() const { return m_selected; }
  HButton* GetCentre() const { return m_centre; }
  // Where a key of that index stands, relative to the box and unscrolled.
  static int32_t KeyX(int32_t index);
  static int32_t KeyY(int32_t index);

 private:
  int32_t SelectedIndex() const { return IndexOfKey(m_selected); }
  // Selects the key and tells the box through it.
  static void Select(HFuncKeyButton* key);
  void AppendRowKeys(int32_t row);
  void SwapWith(int32_t target);
  void RowsChanged();

  std::vector<HFuncKeyButton*> m_keys;
  HFuncKeyButton* m_selected = nullptr;
  HButton* m_centre = nullptr;
  int32_t m_scrollX = 0, m_scrollY = 0;
};

// The control a page places: a scroll view holding the box.
class HSoftKeyViewCtrl : public HWidget {
 public:
  HSoftKeyViewCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  const char* GetClassName() const override { return "HSoftKeyViewCtrl"; }
  HSoftKeyViewBox* GetViewBox() const { return m_box; }

 private:
  HScrollView* m_scroll = nullptr;
  HSoftKeyViewBox* m_box = nullptr;
};
