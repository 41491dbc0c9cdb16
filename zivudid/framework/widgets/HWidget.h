#pragma once
// The base of every control, list, menu and dialog: a rectangular view with a
// text (measured once when it is set), a font, a border, alignment, an
// enabled state carried down the subtree, a highlight, keyboard focus moves,
// pointer notices to the parent and a tooltip. A widget never paints itself:
// the UI delegate of its kind reads it through the operations below.
#include <cstdint>
#include <string>

#include "graphics/src/HFontManager.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HRectView.h"

class HColorGroup;
class HMultiText;
struct HFontParamRecord;

constexpr int32_t WIDGET_KIND_PLAIN = 2;

// Child notification codes of the controls.
enum HWidgetNotify : int32_t {
  WN_CHECK_TOGGLED = 1,
  WN_GROUP_CHANGED = 2,
  WN_CLICK = 4,
  WN_NODE_MOVE = 6,
  WN_LEFT_PRESS = 7,
  WN_POINTER_ENTERED = 8,
  WN_POINTER_LEFT = 9,
  WN_UP_DOWN = 15,
  WN_FOCUS_LOST = 16,
  WN_FOCUS_GAINED = 17,
  WN_TEXT_CHANGED = 18,
  WN_SCROLL_POS = 19,
  WN_LEFT_RIGHT = 21,
  WN_SCROLL_STATE = 44,
  WN_CONTENT_SIZE = 45,
  WN_SLIDE_RANGE = 50,
  WN_FIELD_CHANGE = 53,
  WN_TIP_SHOWN = 57,
  WN_TIP_ARMED = 58,
  WN_DEFAULT_BUTTON = 77,
  WN_LEFT_RELEASE = 78,
  WN_INPUT_REFUSED = 96,
  WN_INPUT_TOO_LONG = 97,
  WN_BACK_COLOR = 109,
  WN_TOUCH_PRESS = 115,
  WN_TOUCH_RELEASE = 116,
  WN_TOUCH_HOLD = 117,
  WN_SLIDER_STEP = 118,
  WN_SLIDER_END = 119,
};

// Key codes of key mail 3 (low byte of the param) and the modifier bits
// (high byte).
enum HKeyCode : int32_t {
  KEY_BACKSPACE = 8,
  KEY_TAB = 9,
  KEY_INSERT = 10,
  KEY_ENTER = 13,
  KEY_SPACE = 32,
  KEY_DELETE = 127,
  KEY_UP = 144,
  KEY_DOWN = 145,
  KEY_RIGHT = 146,
  KEY_LEFT = 147,
  KEY_PAGE_UP = 148,
  KEY_PAGE_DOWN = 149,
  KEY_HOME = 150,
  KEY_END = 151,
};
constexpr int32_t KEY_MOD_SHIFT = 1;
constexpr int32_t KEY_MOD_ALT = 2;
constexpr int32_t KEY_MOD_CTRL = 4;
constexpr int32_t MAIL_IME_TEXT = 0x401e;
constexpr int32_t MAIL_OTHER_TEXT = 0x4021;
constexpr int32_t TOUCH_KEYBOARD_MANAGER_ID = 1088;
constexpr int32_t MAIL_TOUCH_KEYBOARD = 0x5d50;

inline int32_t KeyCodeOf(const HMessage& key) { return key.param & 0xFF; }
inline int32_t KeyModifiersOf(const HMessage& key) { return (key.param >> 8) & 0xFF; }

class HWidget : public HRectView {
 public:
  // kind: the kind a plain widget reports; widget classes answer their own.
  HWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
          int32_t kind = WIDGET_KIND_PLAIN);
  // The same, then the font of one face (SetFontFace).
  HWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* face,
          int32_t size, uint8_t bold, uint8_t italic, uint8_t underline, uint8_t strikeOut, int32_t extra);
  ~HWidget() override;

  // --- overrides ---
  const char* GetClassName() const override { return "HWidget"; }
  void Accept(HObjectVisitor& visitor) override;
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  int32_t GetKind() const override { return m_kind; }
  void SetWidth(int32_t w) override;
  void Hide() override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  void ComputeShape() override;
  intptr_t OnMouseButton(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  // The touch release.
  void OnPointerUp(HMessage& mail) override;

  // --- new operations ---
  // 0 normal, 1 disabled, 2 float, 3 sink.
  virtual int32_t GetDrawState();
  // Screen position where the text starts.
  virtual void GetTextOrigin(int32_t& x, int32_t& y, const char* text);
  virtual void SetTextMarginX(int16_t margin) { m_textMarginX = margin; }
  virtual void SetEnabled(bool enabled);
  virtual void SetText(const char* text) { SetTextImpl(text); }
  virtual void SetColoredText(uint32_t colour, const char* text);
  virtual uint32_t GetTextColor() { return m_textColour; }
  virtual const char* GetText() { return m_text; }
  virtual const char* GetDisplayText() { return m_displayText; }
  virtual int32_t GetTextAreaWidth();
  virtual void SetBorder(int32_t style, int32_t width);
  virtual void SetHighlight(bool on);
  virtual void SetTextAlign(int32_t horizontal, int32_t vertical);
  virtual bool IsSunk() { return false; }
  virtual void HideToolTip();
  virtual const char* GetToolTipText() { return m_tipText; }
  virtual void SetToolTipText(const char* text);
  virtual void GetSkinBitmapName(std::string& out);
  virtual std::string GetSkinBitmapNameString();
  virtual uint32_t GetBackColor();
  // A settings page that holds edits not yet saved answers true; the screen
  // that closes it offers to save them first.
  virtual bool HasUnsavedChanges() { return false; }
  virtual void SaveChanges() {}
  virtual void ShowToolTip();
  virtual void SetTextImpl(const char* text);
  virtual void GetToolTipPosition(int32_t& x, int32_t& y);

  // --- plain operations ---
  int32_t GetTextWidth() const { return m_textWidth; }
  int32_t GetTextHeight() const { return m_textHeight; }
  void SetTextInt(int32_t value);
  // decimals clamped to 0..9; the printed form is bounded.
  void SetTextFloat(float value, int32_t decimals);
  bool GetTextAsInt(int32_t& out);
  bool GetTextAsFloat(float& out);
  void SetFont(const HFontAttribute& latin, const HFontAttribute& other);
  void SetFontGroup(const char* group);
  void SetFontFace(const char* face, int32_t size, uint8_t bold, uint8_t italic, uint8_t underline,
                   uint8_t strikeOut, int32_t extra);
  void SetFontDescriptor(HFontDescriptor* font);
  HFontDescriptor* GetFont() const { return m_font; }
  void SetToolTipX(int32_t x) {
    m_tipFixedX = x;
    m_useFixedX = 1;
  }
  void SetToolTipY(int32_t y) {
    m_tipFixedY = y;
    m_useFixedY = 1;
  }
  void SetToolTipPos(int32_t x, int32_t y) {
    SetToolTipX(x);
    SetToolTipY(y);
  }
  void SetToolTipFixedAxes(bool useX, bool useY) {
    m_useFixedX = useX;
    m_useFixedY = useY;
  }
  void SetToolTipPlacement(int32_t placement) { m_tipPlacement = placement; }
  // No control turns the tooltip on by itself; owners that want one do.
  void EnableToolTip(bool on) { m_tipEnabled = on; }
  bool IsToolTipEnabled() const { return m_tipEnabled; }
  HMultiText* GetToolTip() const { return m_tip; }
  int32_t GetToolTipWidth() const { return m_tipWidth; }
  int32_t GetToolTipHeight() const { return m_tipHeight; }
  int32_t GetElapsedTicks() const { return m_elapsed; }
  void SetElapsedTicks(int32_t ticks) { m_elapsed = ticks; }
  int32_t GetBorderStyle() const { return m_borderStyle; }
  int32_t GetBorderWidth() const { return m_borderWidth; }
  bool HasBorder() const { return m_hasBorder; }
  bool IsHighlighted() const { return m_highlight; }
  void SetHighlighted(bool on) { m_highlight = on; }
  bool IsTextCut() const { return m_textCut; }
  void SetTextCutCheck(bool on) { m_textCutCheck = on; }
  int32_t GetHAlign() const { return m_hAlign; }
  int32_t GetVAlign() const { return m_vAlign; }
  int16_t GetTextMarginX() const { return m_textMarginX; }
  int16_t GetTextMarginY() const { return m_textMarginY; }
  void SetTextMarginY(int16_t margin) { m_textMarginY = margin; }
  int32_t GetTextCapacity() const { return m_capacity; }
  bool IsOwnEnabled() const { return m_enabled; }
  // Repaints the whole widget on the next tick.
  void RepaintWidget() { Invalidate(); }
  // Sends a report to the operation logger.
  void LogOperation(uint16_t type, intptr_t data);
  // Mail 23888 to the touch manager from a sender that is in no table.
  static void SendTouchKeyboard(uint16_t param, intptr_t data);

  // The font new widgets start with (process-wide, not owned); the font
  // library's default descriptor when none was set.
  static void SetDefaultFont(HFontDescriptor* font);
  static HFontDescriptor* GetDefaultFont();
  // Width of a text in a font (0 without either).
  static int32_t TextWidth(const HFontDescriptor* font, const char* text, int32_t length = -1);
  int32_t LineHeight() const { return m_font ? m_font->GetLineHeight() : 0; }

 protected:
  void UpdateTextCut();
  int32_t LeftInset() const;
  int32_t RightInset() const;
  // Subscribes to or drops the idle tick mail as a flag goes on or off, the
  // tick counter starting again; nothing when the flag already has the value.
  void SetTicking(bool& flag, bool on);
  // The text buffers, grown to at least n bytes; never shrunk.
  void GrowBuffers(int32_t n);

  bool m_textCutCheck = true;
  HMultiText* m_tip = nullptr;
  // A hidden tooltip is taken out of the tree at once but freed only at the
  // next tooltip change: the pointer walk that hid it may still hold it.
  HMultiText* m_retiredTip = nullptr;
  void RetireToolTip();
  bool m_tipEnabled = false;
  int16_t m_tipHeight = -1;
  int16_t m_tipWidth = -1;
  int16_t m_tipMaxLine = 0;
  char* m_tipText = nullptr;
  int32_t m_elapsed = 0;
  int32_t m_tipFixedX = -1, m_tipFixedY = -1;
  bool m_useFixedX = false, m_useFixedY = false;
  int32_t m_tipPlacement = 4;
  char* m_text = nullptr;
  int16_t m_capacity = 0;
  char* m_displayText = nullptr;
  bool m_textCut = false;
  int32_t m_borderStyle = 0;
  uint8_t m_borderWidth = 1;
  int32_t m_hAlign = 1;
  int32_t m_vAlign = 1;
  HFontDescriptor* m_font;
  HFontDescriptor m_ownFont;
  bool m_hasBorder = false;
  bool m_highlight = false;
  int16_t m_textMarginX = 3;
  int16_t m_textMarginY = 2;
  int16_t m_textWidth = 0, m_textHeight = 0;
  uint32_t m_textColour = 0;

 private:
  int32_t m_kind;
};

// The plain multi-line text widget of tooltips and message boxes.
class HMultiText : public HWidget {
 public:
  HMultiText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HMultiText"; }
  int32_t GetKind() const override { return 22; }
};

// Carry an enable or disable through a subtree of widgets.
class HWidgetEnableVisitor : public HObjectVisitor {
 public:
  void VisitWidget(HObject* widget) override;
};
class HWidgetDisableVisitor : public HObjectVisitor {
 public:
  void VisitWidget(HObject* widget) override;
};

// A widget, when the object is one.
HWidget* AsWidget(HObject* object);

// The screen size every placement uses.
constexpr int32_t kScreenWidth = 1368;
constexpr int32_t kScreenHeight = 768;

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"
