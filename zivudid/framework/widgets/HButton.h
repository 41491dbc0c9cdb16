/*
 * Declares a push button and three kinds of button built on it, which share one press state and
 * one range of twelve draw states. Pointer and touch handlers meet in Press and Release, and
 * m_pressed is what IsSunk and IsPressed report. Icons and bitmap names sit in arrays indexed by
 * draw state, and two of the derived buttons add such arrays for colours and names. The column
 * header button and the pattern button also point to a HSinglePtn child.
 */
#pragma once
// Push buttons: a pressed look between press and release, a click told to
// the parent and logged; click nodes that repeat while held; column header
// buttons with a sort mark; buttons that carry a coloured bit pattern.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HWidget.h"

class HSinglePtn;

// Owns its image through a unique_ptr, so an entry cannot be copied, and the declared destructor
// keeps the compiler from adding moves. Entries therefore have to be filled in place.
struct ButtonIconInfo {
  virtual ~ButtonIconInfo() = default;
  std::unique_ptr<HImage> image;
  int16_t x = 3;
  uint32_t transparent = 0;
  // The icon library's name of the image; a button made before the library
  // holds its skin takes the image by this name once it is there.
  std::string name;
};

class HButton : public HWidget {
 public:
  // Length of the per-state arrays here and in the derived classes; valid indexes run from 0 to
  // 11.
  static constexpr int32_t kStates = 12;
  HButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HButton"; }
  int32_t GetKind() const override { return 7; }
  void OnKey(HMessage& key) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void TouchEnterHook() override;
  void TouchLeaveHook() override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  bool IsSunk() override { return m_pressed; }
  void GetSkinBitmapName(std::string& out) override;
  void OnMail(HMessage& record) override;

  virtual int32_t GetIconX(int32_t index);
  virtual void OnClick(HMessage& mail);
  virtual void OnTouchHold(HMessage& mail);
  // Puts the released border back whatever m_pressed says, and leaves m_pressed as it is.
  void RestoreBorder() { SetBorder(BorderFor(false), 1); }

  void SetIcon(const char* bitmapName, int16_t x, uint32_t transparent, int32_t index);
  void SetIconImage(const HImage* image, int16_t x, uint32_t transparent, int32_t index);
  void SetStateBitmapName(int32_t index, const char* name);
  void SetHot(bool hot);
  bool IsHot() const { return m_hot; }
  void SetBorderFlags(int32_t flags);
  bool IsPressed() const { return m_pressed; }
  const ButtonIconInfo& GetIcon(int32_t index) const;

 protected:
  int32_t BorderFor(bool pressed) const;
  // Press and release shared by pointer and touch.
  bool Press();
  bool Release();

  bool m_hot = false;
  bool m_pressed = false;
  int32_t m_borderFlags = 1;
  // mutable, so that a const member such as GetIcon can still write to an entry, for example to
  // fill in an image late.
  mutable ButtonIconInfo m_icons[kStates];
  std::string m_bitmapNames[kStates];
};

class HClickNodeT : public HButton {
 public:
  HClickNodeT(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HClickNodeT"; }
  int32_t GetKind() const override { return 52; }
  void OnMail(HMessage& record) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  // A hot node reports state 2 before the base class is asked, so hot wins over any state HButton
  // would give.
  int32_t GetDrawState() override { return m_hot ? 2 : HButton::GetDrawState(); }
  void SetEnabled(bool enabled) override;
  void SetHighlight(bool on) override;
  void GetSkinBitmapName(std::string& out) override;
  int32_t GetIconX(int32_t index) override;

  void SetStateColor(int32_t index, uint32_t colour) {
    // An index such as -1 or 12 is dropped silently. Nothing here repaints, so a node already on
    // screen has to be redrawn by other means.
    if (index >= 0 && index < kStates) m_colours[index] = colour;
  }
  uint32_t GetStateColor(int32_t index) const { return m_colours[index]; }
  void UpdateStateIcon();
  void SetStateIconName(int32_t index, const char* name);
  void SetNodeStyle(int32_t style);
  void SetRepeating(bool on);
  bool IsRepeating() const { return m_repeating; }

 private:
  void LoadColours(int32_t style);
  bool m_repeating = false;
  uint32_t m_colours[kStates] = {};
  std::string m_iconNames[kStates];
  uint32_t m_extraColour = 0;
};

class HHeadButton : public HButton {
 public:
  HHeadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HButton(parent, id, x, y, width, height) {}
  const char* GetClassName() const override { return "HHeadButton"; }
  int32_t GetKind() const override { return 50; }
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;
  int32_t GetTextAreaWidth() override;
  void SetWidth(int32_t w) override;
  void SetSortMark(HSinglePtn* mark);
  HSinglePtn* GetSortMark() const { return m_mark; }
  void LayoutSortMark();

 private:
  // Null at first, so users of GetSortMark must allow for a header without a mark.
  HSinglePtn* m_mark = nullptr;  // child
};

class HButtonWithPtn : public HButton {
 public:
  HButtonWithPtn(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HButtonWithPtn"; }
  int32_t GetKind() const override { return 49; }
  void GetSkinBitmapName(std::string& out) override;
  std::string GetSkinBitmapNameString() override;
  void SetEnabled(bool enabled) override;
  // Once only; the record is a bit-pattern record of the pattern library.
  void CreatePattern(const uint8_t* record, size_t size, int32_t x, int32_t y, int32_t width, int32_t height);
  void SetStateColor(int32_t index, uint32_t colour) {
    if (index >= 0 && index < kStates) m_colours[index] = colour;
  }
  // Hides the HButton method of the same name and is not virtual: a call through an HButton
  // pointer reaches the base version, not this one.
  void SetStateBitmapName(int32_t index, const char* name);
  HSinglePtn* GetPattern() const { return m_pattern; }

 private:
  uint32_t m_colours[kStates] = {};
  // Null at first, so GetPattern can return null on a button that has had no CreatePattern call.
  HSinglePtn* m_pattern = nullptr;  // child
  std::string m_names[kStates];
};

// The state-name suffixes of skin pictures.
const char* DrawStateSuffix(int32_t state);
