#pragma once
// Check boxes and radio buttons are labels whose icon is a state picture;
// a group box turns focus changes among its radio buttons into one
// exclusive selection and tells its owner the 1-based position.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HCtrlAbstractFactory;

class HCheckBox : public HLabel {
 public:
  HCheckBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HCheckBox"; }
  int32_t GetKind() const override { return 26; }
  int32_t GetDrawState() override;
  bool IsSunk() override { return m_pressed; }
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;
  int32_t GetTextAreaWidth() override;
  void OnKey(HMessage& key) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void SetEnabled(bool enabled) override;

  void SetCheck(bool checked);
  bool GetCheck() const { return m_checked; }
  void Toggle();
  void UpdateIcon();

 private:
  void Released();
  void SetAndTell(bool checked);
  bool m_checked = false;
  bool m_pressed = false;
  int16_t m_gap;
};

class HRadioButton : public HLabel {
 public:
  HRadioButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HRadioButton"; }
  int32_t GetKind() const override { return 27; }
  void Accept(HObjectVisitor& visitor) override;
  int32_t GetDrawState() override;
  bool IsSunk() override { return m_pressed; }
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;
  int32_t GetTextAreaWidth() override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void LoseFocus() override;
  void SetEnabled(bool enabled) override;

  void SetSelected(bool selected);
  bool IsSelected() const { return m_selected; }
  void UpdateIcon();

 private:
  bool Released();
  bool m_pressed = false;
  bool m_selected = false;
  int32_t m_gap;
};

class HRadioButtonSelectedVisitor : public HObjectVisitor {
 public:
  void VisitRadioButton(HObject* button) override;
};
class HRadioButtonUnselectedVisitor : public HObjectVisitor {
 public:
  void VisitRadioButton(HObject* button) override;
};

class HGroupBox : public HWidget {
 public:
  HGroupBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            HCtrlAbstractFactory* factory = nullptr);
  const char* GetClassName() const override { return "HGroupBox"; }
  int32_t GetKind() const override { return 25; }
  void OnChildNotify(HChildMessage& record) override;
  void FocusNext(HChildMessage& record) override;
  void FocusPrevious(HChildMessage& record) override;
  void TakeFocus(int32_t code) override;
  void SetText(const char* text) override;
  // The title label draws the title; the box keeps the text only to size
  // that label (drawn by the box as well, it stood a second time in the
  // box's middle).
  const char* GetDisplayText() override { return nullptr; }
  void SetRoundedFlag(bool flag) override;

  int32_t GetCheckedIndex();
  void SetCheckedIndex(int32_t index);
  void SelectRadio(HGraphObject* button);
  void RebuildList();
  void ShowTitle(bool show);
  void SetGroupCornerRadius(int32_t x, int32_t y);
  HLabel* GetTitle() const { return m_title; }

 private:
  void LayoutTitle();
  void Tell();
  // Focusable children that are shown; how many of them are radio buttons.
  void CountChildren(int32_t& focusable, int32_t& radios);
  void StepSelection(HChildMessage& record, bool forward);

  std::vector<int32_t> m_indexes;
  HLabel* m_title = nullptr;
  HCtrlAbstractFactory* m_factory;
};
