/*
 * Declares widgets that hold what painting needs and hand it out through getters, each naming its
 * concrete type by class name and kind number. Many setters only store a value, and the change
 * shows at the next repaint; others ask for that repaint themselves. Bitmaps and pixels are
 * borrowed by pointer, while names and texts are copied into strings. Two groups also react to
 * events: the step pairs to clicks of their child nodes, and the help bar to ticks of a timer
 * object it owns.
 */
#pragma once
// The small controls that show something or pass a simple choice on: label
// with icon, picture, focusable panel, separator lines, a widget with its own
// three colours and the dialog title on it, the progress bar, up/down and
// left/right step buttons, and the help bar that scrolls a long text.
#include <cstdint>
#include <string>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/widgets/HWidget.h"

class HClickNodeT;
class HCtrlAbstractFactory;
class HImage;

// A text with an optional icon to its left. The icon comes either from a library name or from a
// bitmap; if both are set, the named one is used when the library has it.
class HLabel : public HWidget {
 public:
  HLabel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HLabel"; }
  int32_t GetKind() const override { return 21; }
  int32_t GetDrawState() override { return IsDisabled() ? 1 : 0; }
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;
  int32_t GetTextAreaWidth() override;
  // Answers with the label's own skin name only and does not consult HWidget, unlike
  // HProgressCtrl, which falls back to it.
  void GetSkinBitmapName(std::string& out) override { out = m_skinName; }

  void SetSkinBitmapName(const char* name) { m_skinName = name ? name : ""; }
  void SetIconName(const char* name, uint32_t transparent);
  void SetIconDIB(const HDIB* bitmap);
  // The offset counts from the label's top left corner and also moves the start of the text.
  // Nothing is repainted, and SetIconDIB overwrites it, so set the bitmap first.
  void SetIconOffset(int16_t x, int16_t y) {
    m_iconX = x;
    m_iconY = y;
  }
  HImage* GetIconImage() const;
  const std::string& GetIconName() const { return m_iconName; }
  const HDIB* GetIconDIB() const { return m_iconDib; }
  uint32_t GetIconTransparent() const { return m_iconTransparent; }
  int16_t GetIconX() const { return m_iconX; }
  int16_t GetIconY() const { return m_iconY; }
  // In both number setters the suffix follows the number without a space and may be null.
  void SetTextWithInt(int32_t value, const char* suffix);
  void SetTextWithFloat(float value, const char* suffix, int32_t decimals);

 protected:
  // Width the icon takes (0 without one).
  int32_t IconWidth() const;

  std::string m_iconName;
  std::string m_skinName;
  // Borrowed: the bitmap must live until the label goes or another one, or null, is set.
  const HDIB* m_iconDib = nullptr;
  // Has no default here; the constructor fills it from colour role 384.
  uint32_t m_iconTransparent;
  int16_t m_iconX = 0, m_iconY = 0;
};

// Names and images both end in SetPixels, so a subclass that overrides it sees each change of
// content, including a clearing with null.
class HPicture : public HWidget {
 public:
  HPicture(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HPicture"; }
  int32_t GetKind() const override { return 14; }
  int32_t GetDrawState() override { return IsDisabled() ? 1 : 0; }
  // Not owned; rows as wide as the picture.
  virtual void SetPixels(const uint32_t* pixels);
  virtual void SetBitmapName(const char* name);
  // Resizes the widget to the image, whereas SetPixels leaves the size to the caller.
  virtual void SetImage(const HImage* image);
  void SetTransparentColor(uint32_t colour, bool on);
  const uint32_t* GetPixels() const { return m_pixels; }
  uint32_t GetTransparentColor() const { return m_transparent; }
  bool IsTransparent() const { return m_transparentOn; }

 private:
  const uint32_t* m_pixels = nullptr;
  // 0 is also a possible colour, so m_transparentOn and not this value tells whether a colour is
  // left out.
  uint32_t m_transparent = 0;
  bool m_transparentOn = false;
};

// Takes the focus itself, as the constructor makes it focusable. It reports draw state 0 even when
// disabled, unlike the label and the picture.
class HPanelCtrl : public HWidget {
 public:
  HPanelCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HPanelCtrl"; }
  int32_t GetKind() const override { return 43; }
  int32_t GetDrawState() override { return 0; }
};

// Adds nothing to HWidget but its identity; kind 17 is the horizontal line and 16 the vertical
// one.
class HSplitHLine : public HWidget {
 public:
  using HWidget::HWidget;
  const char* GetClassName() const override { return "HSplitHLine"; }
  int32_t GetKind() const override { return 17; }
};
class HSplitVLine : public HWidget {
 public:
  using HWidget::HWidget;
  const char* GetClassName() const override { return "HSplitVLine"; }
  int32_t GetKind() const override { return 16; }
};

// Keeps its own background, text and border colours, first filled from the colour roles. The
// getters are virtual, so a subclass can work a colour out instead of storing it.
class HColorChangableWidget : public HWidget {
 public:
  HColorChangableWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HColorChangableWidget"; }
  int32_t GetKind() const override { return 6; }
  virtual void SetTextColor(uint32_t colour);
  virtual void SetBackColor(uint32_t colour);
  virtual void SetBorderColor(uint32_t colour);
  virtual uint32_t GetOwnTextColor() { return m_text; }
  virtual uint32_t GetOwnBackColor() { return m_back; }
  virtual uint32_t GetOwnBorderColor() { return m_border; }
  // The three colours by number, as the setup pages name them: 1 the
  // background, 2 the text, 3 the border.
  void SetColour1(uint32_t colour) { SetBackColor(colour); }
  void SetColour2(uint32_t colour) { SetTextColor(colour); }
  void SetColour3(uint32_t colour) { SetBorderColor(colour); }
  // The numbered getters and setters go through the virtual ones, so an override takes effect
  // under both names.
  uint32_t GetColour1() { return GetOwnBackColor(); }
  uint32_t GetColour2() { return GetOwnTextColor(); }
  uint32_t GetColour3() { return GetOwnBorderColor(); }

 private:
  uint32_t m_back, m_text, m_border;
};

// Reads its active or inactive look from the parent, so it belongs directly on the dialog whose
// focus it should show.
class HDialogTitle : public HColorChangableWidget {
 public:
  HDialogTitle(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HDialogTitle"; }
  int32_t GetKind() const override { return 12; }
  int32_t GetDrawState() override;
  void SetTitleData(intptr_t data, intptr_t icon) {
    m_data = data;
    m_icon = icon;
  }
  void SetBarColours(uint32_t first, uint32_t second, uint32_t third) {
    m_bar[0] = first;
    m_bar[1] = second;
    m_bar[2] = third;
  }
  // No range check: i must be 0, 1 or 2.
  uint32_t GetBarColour(int32_t i) const { return m_bar[i]; }

 private:
  intptr_t m_data = 0;
  intptr_t m_icon = 0;
  uint32_t m_bar[3] = {};
};

// After RefreshBar the maximum is above 0 and the position lies between 0 and the maximum. StepBy
// and SetRange both end there; Reset does not.
class HProgressCtrl : public HWidget {
 public:
  HProgressCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HWidget(parent, id, x, y, width, height) {}
  const char* GetClassName() const override { return "HProgressCtrl"; }
  int32_t GetKind() const override { return 15; }
  int32_t GetDrawState() override { return IsDisabled() ? 1 : 0; }
  void GetSkinBitmapName(std::string& out) override;
  // Relative: the delta is added to the present position.
  virtual void StepBy(int32_t delta);
  void SetRange(int32_t maximum);
  // Neither checks nor repaints. Follow it with SetRange or RefreshBar to make the change visible,
  // as HProgressDlg::SetPosText does.
  void Reset(int32_t maximum) {
    m_max = maximum;
    m_pos = 0;
  }
  // The checks, then an immediate repaint (the graph object's own Refresh
  // reshapes; this one re-reads the position).
  void RefreshBar();
  // Position in percent of the maximum; a maximum of 0 or less counts as 100.
  int32_t GetPercent() const;
  void GetBarRect(HRect& out);
  // Space between the border and the bar at its left and right ends: the corner radius for a
  // rounded bar, otherwise 1.
  int32_t GetInset() const;
  int32_t GetInnerWidth() const;
  int32_t GetMax() const { return m_max; }
  int32_t GetPos() const { return m_pos; }
  // Changes the inset only if the widget itself has rounded corners too.
  void SetRoundedBar(bool on) {
    m_roundedBar = on;
    RepaintWidget();
  }
  // A null or empty name gives the choice of skin back to HWidget.
  void SetBitmapName(const char* name) { m_bitmap = name ? name : ""; }
  void SetProgressText(const char* text) { m_progressText = text ? text : ""; }
  const std::string& GetProgressText() const { return m_progressText; }

 private:
  // Runs only from RefreshBar, so code that writes m_pos or m_max directly has to call that
  // afterwards.
  void Check();
  int32_t m_max = 100;
  int32_t m_pos = 0;
  bool m_roundedBar = false;
  std::string m_bitmap;
  std::string m_progressText;
};

// Two click nodes side by side (left, right) or stacked (up, down); a click
// of either is told to the owner with its code, data 1 for the first.
class HStepPair : public HWidget {
 public:
  // vertical selects the up/down layout instead of left/right, and code is the mail the parent
  // will get. A null factory is replaced by factory 0.
  HStepPair(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            HCtrlAbstractFactory* factory, bool vertical, int32_t code);
  void OnChildMail(HChildMessage& record) override;
  HClickNodeT* GetFirst() const { return m_first; }
  HClickNodeT* GetSecond() const { return m_second; }

 private:
  // Both nodes are children of the pair and are set for good in the constructor, so OnChildMail
  // uses them without a null check.
  HClickNodeT* m_first;
  HClickNodeT* m_second;
  int32_t m_code;
};

// The parent gets WN_UP_DOWN with data 1 for up and 0 for down.
class HUpDown : public HStepPair {
 public:
  HUpDown(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
          HCtrlAbstractFactory* factory = nullptr)
      : HStepPair(parent, id, x, y, width, height, factory, true, WN_UP_DOWN) {}
  const char* GetClassName() const override { return "HUpDown"; }
  int32_t GetKind() const override { return 58; }
  HClickNodeT* GetUp() const { return GetFirst(); }
  HClickNodeT* GetDown() const { return GetSecond(); }
};

// Data 1 means left and 0 right. A handler shared with HUpDown therefore sees left where that one
// reports up.
class HLeftRight : public HStepPair {
 public:
  HLeftRight(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
             HCtrlAbstractFactory* factory = nullptr)
      : HStepPair(parent, id, x, y, width, height, factory, false, WN_LEFT_RIGHT) {}
  const char* GetClassName() const override { return "HLeftRight"; }
  int32_t GetKind() const override { return 60; }
  HClickNodeT* GetLeft() const { return GetFirst(); }
  HClickNodeT* GetRight() const { return GetSecond(); }
};

class HHelpBar;
// Carries the timer tick to HHelpBar::Scroll. The bar owns this object, so the plain back pointer
// stays valid as long as the object lives.
class HHelpBarAlarmee : public HInterrupt {
 public:
  explicit HHelpBarAlarmee(HHelpBar* bar) : m_bar(bar) {}
  void OnInterrupt() override;

 private:
  HHelpBar* m_bar;
};

// SetText decides whether the text has to move and how fast, Scroll advances it on each tick, and
// painting can read the place from GetScrollOffset.
class HHelpBar : public HWidget {
 public:
  HHelpBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HHelpBar() override;
  const char* GetClassName() const override { return "HHelpBar"; }
  int32_t GetKind() const override { return 54; }
  int32_t GetDrawState() override { return 0; }
  void SetText(const char* text) override;
  // Public because the separate timer object calls it.
  void Scroll();
  int32_t GetScrollOffset() const;
  // Also true during the first two ticks, when the text still stands.
  bool IsScrolling() const { return m_timer && m_timer->IsActive(); }
  // The timer period in milliseconds chosen for the current text (0: none).
  int32_t GetScrollPeriod() const { return m_period; }

 private:
  // Counts bytes, not characters, from the start of the text.
  int32_t m_offset = 0;
  // Owned; made for the first text that needs scrolling and then used again for later ones.
  HHelpBarAlarmee* m_timer = nullptr;
  // Ticks since the last SetText; the text starts to move on the third.
  int32_t m_steps = 0;
  int32_t m_period = 0;
};
