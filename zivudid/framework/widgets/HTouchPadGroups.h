#pragma once
// Touch-pad cells that hold more than one button: a named group that opens
// a column of buttons beside it, a parameter button that opens one option
// button per value, and a framed grid that shows every value at once. The
// pop-up containers are siblings of their buttons.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HParamTouchPadButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HNChoose1Button;

// Children of containers take 0x8000 + their index.
constexpr int32_t TOUCHPAD_CHILD_ID_BASE = 0x8000;
constexpr uint32_t TOUCHPAD_CONTAINER_COLOUR = 0x41412D;
constexpr int32_t TOUCHPAD_GROUP_MARGIN = 5;
// A selectable button tells its group it shows the current value.
constexpr int32_t TOUCHPAD_NOTIFY_SELECTED = 2304;
// An open option list closes by itself after this many ticks.
constexpr int32_t TOUCHPAD_OPTIONS_OPEN_TICKS = 400;

// Places a widget inside its parent (coordinates relative to the parent).
void PlaceInParent(HWidget* widget, int32_t x, int32_t y, int32_t width, int32_t height);

using HTouchPadSelectionFilter = bool (*)();

class HGroupButtonContainer : public HColorChangableWidget {
 public:
  HGroupButtonContainer(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HGroupButtonContainer"; }
  int32_t GetKind() const override { return 96; }
  // A release over an option chooses it for the owner, when the filter lets it.
  void OnChildNotify(HChildMessage& record) override;
  void SetSelectionFilter(HTouchPadSelectionFilter filter) { m_filter = filter; }
  void SetOwner(HNChoose1Button* owner) { m_owner = owner; }

 private:
  HNChoose1Button* m_owner = nullptr;
  HTouchPadSelectionFilter m_filter = nullptr;
};

class HGroupTouchPadButton : public HTouchPadButton {
 public:
  HGroupTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t direction);
  const char* GetClassName() const override { return "HGroupTouchPadButton"; }
  int32_t GetKind() const override { return 91; }
  HTouchPadMarker GetMarker() const override { return TOUCHPAD_MARKER_RIGHT; }
  // Every release toggles the column, wherever the press began.
  void OnLButtonUp(HMessage& mail) override;

  // Right or left of the cell by its column, aligned by its row.
  void ChooseDirection(int32_t column, int32_t row, int32_t columns, int32_t rows, bool wide);
  // A new direction rebuilds the container (with the buttons in it).
  void SetDirection(int32_t direction);
  void AddChild(HTouchPadButton* button);
  int32_t GetDirection() const { return m_direction; }
  bool IsClosed() const { return m_closed; }
  HGroupButtonContainer* GetContainer() const { return m_container; }
  const std::vector<HTouchPadButton*>& GetChildren() const { return m_children; }

 private:
  void CreateContainer(int32_t x, int32_t y);
  bool m_closed = true;
  int32_t m_direction;
  std::vector<HTouchPadButton*> m_children;
  int32_t m_margin = TOUCHPAD_GROUP_MARGIN;
  HGroupButtonContainer* m_container = nullptr;  // a sibling
};

// Where an option list opens.
class HNChoose1GroupPosiCal {
 public:
  virtual ~HNChoose1GroupPosiCal() = default;
  virtual void Place(HNChoose1Button* button) = 0;
};

// Below the button, or above it when there is no room below; moved left to
// stay on the pad.
class HNChoose1GroupPosiCal_XY : public HNChoose1GroupPosiCal {
 public:
  void Place(HNChoose1Button* button) override;
};

class HNChoose1Button : public HParamTouchPadButton {
 public:
  HNChoose1Button(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HNChoose1Button() override;
  const char* GetClassName() const override { return "HNChoose1Button"; }
  int32_t GetKind() const override { return 98; }
  HTouchPadMarker GetMarker() const override { return TOUCHPAD_MARKER_DOWN; }
  void OnMail(HMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  void SetEnabled(bool enabled) override;

  void AddOption(intptr_t value);
  void SelectIndex(int32_t index);
  void SetSelectionFilter(HTouchPadSelectionFilter filter);
  // Owned.
  void SetPositionCalculator(HNChoose1GroupPosiCal* calculator);
  HGroupButtonContainer* GetContainer() const { return m_container; }
  const std::vector<HTouchPadButton*>& GetOptions() const { return m_options; }
  bool IsClosed() const { return m_closed; }
  int32_t GetSelectedIndex() const { return m_selected; }

 private:
  void LayoutOptions();
  void Close();
  std::vector<HTouchPadButton*> m_options;
  std::vector<intptr_t> m_values;
  HGroupButtonContainer* m_container = nullptr;  // a sibling
  HNChoose1GroupPosiCal* m_calculator = nullptr;
  int32_t m_selected = 0;
  bool m_closed = true;
  bool m_ticking = false;
  int32_t m_openTicks = 0;
};

class HSelectableTouchPadButton : public HParamTouchPadButton {
 public:
  HSelectableTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HSelectableTouchPadButton"; }
  int32_t GetKind() const override { return 97; }
  // The item's mail ids and the announcements; no text, no value read.
  void RefreshItem() override;
  void OnValueChanged(const HMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;

  void SetValue(intptr_t value);
  intptr_t GetValue() const { return m_value; }
  // Highlighted exactly while the parameter holds this button's value.
  void UpdateHighlight();

 private:
  intptr_t m_value = -1;
  uint8_t m_high = 255;
};

class HSelectableButtonGroup : public HColorChangableWidget {
 public:
  HSelectableButtonGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HSelectableButtonGroup() override;
  const char* GetClassName() const override { return "HSelectableButtonGroup"; }
  int32_t GetKind() const override { return 101; }
  void OnChildNotify(HChildMessage& record) override;

  void SetGrid(int32_t rows, int32_t columns) {
    m_rows = rows;
    m_columns = columns;
  }
  // Sized from the first child; the children placed row by row when the
  // grid holds them all.
  void LayoutChildren(const std::vector<HSelectableTouchPadButton*>& children);
  void ClearChildren();
  HSelectableTouchPadButton* GetSelectedChild() const { return m_selected; }
  const std::vector<HSelectableTouchPadButton*>& GetChildren() const { return m_children; }

 private:
  int32_t m_rows = -1, m_columns = -1;
  HSelectableTouchPadButton* m_selected = nullptr;
  std::vector<HSelectableTouchPadButton*> m_children;
};

// The value list of a function's parameter: {count, values...} answered to
// the list question; none when its receiver is not there or answers none.
std::vector<intptr_t> QueryTouchPadValues(int32_t funcId);
