#pragma once
// One-line rows of a label at the left and an optional value at the right
// edge, that tell their parent when they were clicked (child mail 39 left,
// 40 right; an on/off row 42 when on, 41 when off). The row never changes
// its own state on a click: its parent decides and calls SetState. The
// look asks the row for where the label and value go and paints both.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HStaticCtrls.h"

class HParamToStr;

enum HItemMail : int32_t {
  ITEM_MAIL_LEFT_CLICK = 39,
  ITEM_MAIL_RIGHT_CLICK = 40,
  ITEM_MAIL_CLICK_OFF = 41,
  ITEM_MAIL_CLICK_ON = 42,
};

class HItem : public HColorChangableWidget {
 public:
  // The second text is taken and not used.
  HItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* label,
        const char* unused, int32_t style);
  int32_t GetKind() const override { return 28; }
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;

  // Where the value text of that width starts.
  virtual int32_t GetValueX(int32_t valueWidth);
  // None: the row shows its label only.
  virtual const char* GetValueText() { return nullptr; }
  uint32_t GetOwnColour() const { return m_ownColour; }
  int32_t GetItemStyle() const { return m_style; }

 protected:
  // The mail a finished left or right click posts.
  virtual int32_t ClickMail(bool left) { return left ? ITEM_MAIL_LEFT_CLICK : ITEM_MAIL_RIGHT_CLICK; }

 private:
  void EndClick(uint8_t& flag, bool left);
  uint32_t m_ownColour;
  uint8_t m_leftPressed = 0;
  uint8_t m_rightPressed = 0;
  int32_t m_style;
};

class HTxtItem : public HItem {
 public:
  using HItem::HItem;
  const char* GetClassName() const override { return "HTxtItem"; }
};

class HStringItem : public HTxtItem {
 public:
  using HTxtItem::HTxtItem;
  const char* GetValueText() override { return m_hasValue ? m_value.c_str() : nullptr; }
  void SetValueText(const char* text);

 private:
  std::string m_value;
  bool m_hasValue = false;
};

// On and off with a text for each; the texts are the caller's.
class HBoolStringItem : public HStringItem {
 public:
  HBoolStringItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  const char* label, const char* unused, int32_t style, const char* onText, const char* offText,
                  bool valueOnLeft);
  int32_t GetValueX(int32_t valueWidth) override;
  const char* GetValueText() override { return m_state ? m_onText : m_offText; }
  using HStringItem::SetState;  // the graph object's mouse state keeps its name
  virtual void SetState(bool on);
  bool GetState() const { return m_state; }

 protected:
  int32_t ClickMail(bool) override { return m_state ? ITEM_MAIL_CLICK_ON : ITEM_MAIL_CLICK_OFF; }

 private:
  bool m_state = false;
  const char* m_onText;   // not owned
  const char* m_offText;  // not owned
  bool m_valueOnLeft;
};

// The row's own copies of its on and off texts, made before the row.
struct HBoolItemTexts {
  std::string on, off;
};

// On and off in the language current when the row was made.
class HBoolItem : private HBoolItemTexts, public HBoolStringItem {
 public:
  HBoolItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* label,
            const char* unused, int32_t style);
};

// A row that shows one parameter's value after its label, followed by the
// row's unit. The value text is the row's own buffer, which the look paints.
class HParamItem : public HItem {
 public:
  // The second text is the unit shown after every value.
  HParamItem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, const char* label,
             const char* unit, int32_t style);
  const char* GetClassName() const override { return "UParameterItem"; }
  const char* GetValueText() override { return m_hasValue ? m_text : nullptr; }

  // Keeps the value and shows it in decimal.
  virtual void SetValue(int32_t value);
  // Shows a value list's display value: a float with one decimal, an
  // integer in decimal.
  virtual void SetDisplayValue(double shown, bool isFloat);
  // Keeps the value and shows the converter's text of it (none: as SetValue).
  virtual void SetValueWithConverter(int32_t value, const HParamToStr* converter);

  int32_t GetValue() const { return m_value; }
  char* GetTextBuffer() { return m_text; }
  const std::string& GetUnit() const { return m_unit; }

 protected:
  // The value text: at most limit characters of the text, then the unit;
  // the row is painted again.
  void ShowText(const char* text, size_t limit);
  static constexpr size_t kTextSize = 64;
  int32_t m_value = 0;

 private:
  char m_text[kTextSize] = {};
  bool m_hasValue = false;
  std::string m_unit;
};
