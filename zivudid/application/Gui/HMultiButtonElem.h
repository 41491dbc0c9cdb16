#pragma once
// The keys of the soft-key bar. Each is bound to a function id of the
// function-item catalogue, takes its caption and enabled state from it,
// turns a press into a UI input record and keeps a short just-pressed
// ("latched") look that the bar and the tick take away again.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HButton.h"

// The catalogue's item of a function id; false (and an item with id -10)
// when the catalogue has none.
bool FindSoftKeyItem(int32_t id, HFuncItem& out);

class HMultiButtonElem : public HButton {
 public:
  // Ticks after release until the latched look goes.
  static constexpr int32_t kLatchTicks = 100;
  // touchSide after release.
  static constexpr int32_t kReleased = 4;

  explicit HMultiButtonElem(int32_t functionId);
  ~HMultiButtonElem() override;

  const char* GetClassName() const override { return "HMultiButtonElem"; }
  int32_t GetKind() const override { return 73; }
  void OnMail(HMessage& record) override;
  int32_t GetDrawState() override;
  void GetSkinBitmapName(std::string& out) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void OnMouseLeave() override;

  // kind 2 previous, 3 next (the navigation key); the key's id otherwise.
  virtual int32_t GetFunctionId(int32_t kind = 0) const { return m_functionId; }
  virtual void SetOnPage(bool on);
  // direction 0 up, any other down.
  virtual void Press(int32_t direction);
  // A control-panel action on the key.
  virtual void Step(int32_t action) { Press(action); }
  virtual void Unlatch();
  virtual void RepeatTick() {}
  // True when the record changed the key's enabled state.
  virtual bool ApplyItemState(const HFuncItemState& record);

  bool IsOnPage() const { return m_onPage; }
  bool IsLatched() const { return m_latched; }
  int32_t GetLatchTicks() const { return m_latchTicks; }
  int32_t GetTouchSide() const { return m_touchSide; }

 protected:
  // The base press: the latched look, every other key losing its own.
  void Latch();
  // Takes caption and enabled state from the catalogue's item, which it
  // answers; false when the catalogue has none.
  bool TakeItem(HFuncItem& item);
  // 1 when x (screen) is at or left of the key's centre, else 0.
  int32_t SideOf(int32_t x) const;
  // Left or touch press at screen x: the bar shows this key's page, then the
  // press with the given direction.
  void PressAt(int32_t side, int32_t direction);
  void EndPress();
  // Picture names of the keys on the bar; false when the row count has
  // none and the button's own names apply.
  bool BarPictureName(std::string& out, const char* latchedName);

  int32_t m_functionId;
  bool m_onPage = false;
  bool m_latched = false;
  int16_t m_latchTicks = 0;
  int32_t m_touchSide = kReleased;
};

class HCmdMultiButton : public HMultiButtonElem {
 public:
  explicit HCmdMultiButton(int32_t functionId);
  const char* GetClassName() const override { return "HCmdMultiButton"; }
  int32_t GetKind() const override { return 69; }
  void Press(int32_t direction) override;
};

class HFixedFuncButton : public HCmdMultiButton {
 public:
  HFixedFuncButton(int32_t functionId, std::string pictureName);
  const char* GetClassName() const override { return "HFixedFuncButton"; }
  int32_t GetKind() const override { return 70; }
  const std::string& GetPictureName() const { return m_pictureName; }

 private:
  std::string m_pictureName;
};

// The key in the middle of the bar: the owner's current function as its
// caption, previous and next functions under its left and right thirds.
class HNavigationMultiButton : public HMultiButtonElem {
 public:
  HNavigationMultiButton(int32_t current, int32_t previous, int32_t next);
  const char* GetClassName() const override { return "HNavigationMultiButton"; }
  int32_t GetKind() const override { return 71; }
  int32_t GetDrawState() override { return 0; }
  void GetSkinBitmapName(std::string& out) override { HButton::GetSkinBitmapName(out); }
  const char* GetDisplayText() override;
  void OnMail(HMessage& record) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  int32_t GetFunctionId(int32_t kind = 0) const override;
  void Press(int32_t) override {}
  bool ApplyItemState(const HFuncItemState& record) override;

  void SetIds(int32_t current, int32_t previous, int32_t next);
  // Colour role of the caption.
  int32_t CaptionRole() const;
  bool IsPreviousEnabled() const { return m_previousEnabled; }
  bool IsNextEnabled() const { return m_nextEnabled; }
  void SetArrowsEnabled(bool previous, bool next) {
    m_previousEnabled = previous;
    m_nextEnabled = next;
  }
  bool IsModeActive() const { return m_modeActive; }

 private:
  void RefreshArrows();

  int32_t m_currentId, m_previousId, m_nextId;
  bool m_previousEnabled = true, m_nextEnabled = true, m_modeActive = false;
  std::string m_caption;
};

// The freeze key (and the base of the second-host key).
class HSingleMultiButton : public HMultiButtonElem {
 public:
  HSingleMultiButton(bool ringHidden, int32_t functionId);
  ~HSingleMultiButton() override;
  const char* GetClassName() const override { return "HSingleMultiButton"; }
  int32_t GetKind() const override { return 72; }
  void OnMail(HMessage& record) override { HWidget::OnMail(record); }
  void GetSkinBitmapName(std::string& out) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  void SetRingPercent(int32_t percent);
  int32_t GetRingPercent() const { return m_ringPercent; }
  bool IsRingHidden() const { return m_ringHidden; }
  bool IsDragging() const { return m_dragging; }

 protected:
  bool HoldsTouch();
  void GoHome();

  std::unique_ptr<HTouchScreenResApplicant> m_touch;
  int32_t m_ringPercent = 0;
  bool m_ringHidden;
  bool m_dragging = false;
  int16_t m_lastX = 0;
  int16_t m_downX = 0, m_downY = 0;
};

class HSeHostButton : public HSingleMultiButton {
 public:
  HSeHostButton();
  const char* GetClassName() const override { return "HSeHostButton"; }
  int32_t GetKind() const override { return 116; }
  void GetSkinBitmapName(std::string& out) override { out = m_on ? "SecHost" : "SecHost_disable"; }
  void OnLButtonDown(HMessage&) override {}
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void SetOn(bool on);
  bool IsOn() const { return m_on; }

 private:
  void Toggle();
  bool m_on = false;
};

class HSaveImgButton : public HMultiButtonElem {
 public:
  HSaveImgButton();
  const char* GetClassName() const override { return "HSaveImgButton"; }
  int32_t GetKind() const override { return 114; }
  void GetSkinBitmapName(std::string& out) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
};
