#pragma once
// A tab of a page control, or of another screen's strip of tabs: a caption,
// an active flag that raises it, and the widget kind that chooses its look.
// The tab is made without a parent; its owner places it.
#include <cstdint>

#include "zivudid/framework/widgets/HWidget.h"

// Tab orientations.
constexpr int32_t PAGE_TABS_TOP = 0;
constexpr int32_t PAGE_TABS_LEFT = 2;

class HPageTab : public HWidget {
 public:
  static constexpr int32_t kKind = 23;

  HPageTab(const char* text, int32_t id, int32_t width, int32_t height);
  // The tab a page control makes: its size follows the text and the orientation.
  HPageTab(const char* text, int32_t orientation);
  const char* GetClassName() const override { return "HPageTab"; }
  int32_t GetKind() const override { return m_kind; }
  // Subclasses that draw by another look answer another kind.
  void SetKind(int32_t kind) { m_kind = kind; }
  void SetParent(HObject* parent) override;
  // Never narrower than the layout's minimum, and wider while active.
  void SetWidth(int32_t w) override;
  void Hide() override;
  void OnKey(HMessage& key) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  int32_t GetDrawState() override;

  void SetRoundCorners();
  bool IsActive() const { return m_active != 0; }
  void SetActive(bool active) { m_active = active ? 1 : 0; }
  // The active flag as the tab strips of other screens set it: repainted.
  bool IsSelected() const { return IsActive(); }
  virtual void SetSelected(bool selected);
  int32_t GetOrientation() const { return m_orientation; }
  int16_t GetBaseWidth() const { return m_baseWidth; }
  int16_t GetBaseHeight() const { return m_baseHeight; }

 private:
  uint8_t m_active = 0;
  int32_t m_orientation = PAGE_TABS_TOP;
  int16_t m_baseWidth = 0;
  int16_t m_baseHeight = 0;
  int32_t m_kind = kKind;
};

