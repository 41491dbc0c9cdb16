#pragma once
// The screen's strip of system status icons: services and devices add a
// function button while they are active and remove it again. The strip grows
// up and to the left from a fixed corner; icons beyond its rows go into a
// popup that opens above it from an expand arrow.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HToolBar.h"

class HSysPopupToolBar;

// Mails of the system tool bar.
constexpr int32_t SYSBAR_BRING_INTO_VIEW = 0x407F;
constexpr int32_t SYSBAR_TOGGLE_POPUP = 0x4081;
constexpr int32_t SYSBAR_ASK_Y = 0x408E;
constexpr int32_t SYSBAR_EXPAND_BUTTON_ID = 16423;

class HSysToolBar : public HToolBar {
 public:
  HSysToolBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t buttonWidth, int32_t rowHeight);
  ~HSysToolBar() override;
  const char* GetClassName() const override { return "HSysToolBar"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // A new icon goes before the trailing resting icons.
  void AddButtonBySpec(const HToolButtonSpec& spec) override;
  void LayoutForward() override;
  void LayoutBackward() override;
  // Moves the button of the function forwards until the bar shows it.
  virtual void BringIntoView(int32_t funcId);

  void TogglePopup();
  HToolButton* GetExpandButton() const { return m_expand; }
  HSysPopupToolBar* GetPopup() const { return m_popup; }
  // Buttons the bar itself shows; the popup lists the rest. -1: empty.
  int16_t GetVisibleCount() const { return m_visibleCount; }

  // The bar stands in the topmost layer, above the dialogs: while a shown
  // dialog covers it, it steps aside, and it comes back when the last such
  // dialog is hidden or gone. Every bar hears of every dialog.
  static void DialogShown(const HGraphObject* dialog);
  static void DialogGone(const HGraphObject* dialog);
  bool IsSteppedAside() const { return !m_coveringDialogs.empty(); }

 private:
  void CreateExpandButton(int32_t x, int32_t y);
  void DeleteExpandButton();
  void ClosePopup();
  void HideButton(HToolButton* b);

  HToolButton* m_expand = nullptr;
  int16_t m_visibleCount;
  HSysPopupToolBar* m_popup = nullptr;  // a sibling in the bar's layer, deleted by the bar
  // or by the layer, which may delete it first as it goes: it then tells the bar.
  friend class HSysPopupToolBar;
  // Compared, never followed: a dialog may be gone by the time it is removed.
  std::vector<const HGraphObject*> m_coveringDialogs;
  HRect m_placeWhenStepping;
  bool m_shownBeforeStepping = false;
};

// The overflow of the system tool bar, one icon per row. It borrows the
// bar's buttons while open and claims every press, so that a press anywhere
// closes it.
class HSysPopupToolBar : public HWidget {
 public:
  HSysPopupToolBar(HSysToolBar* owner, HObject* layer, int32_t x, int32_t y, int32_t width, int32_t height,
                   int16_t rowGap);
  ~HSysPopupToolBar() override;
  const char* GetClassName() const override { return "HSysPopupToolBar"; }
  void OnChildMail(HChildMessage& record) override;
  bool HitTest(const HMessage&) override { return IsShown(); }
  intptr_t OnMouseButton(HMessage& mail) override;
  void OnLButtonDown(HMessage&) override { AskClose(); }
  void OnRButtonDown(HMessage&) override { AskClose(); }
  void OnTouchDown(HMessage&) override { AskClose(); }
  void Layout();

 private:
  void AskClose();

  HSysToolBar* m_owner;
  int16_t m_rowGap;
};
