#pragma once
// The touch panel's finger-sized buttons: picture buttons with one more draw
// state (highlighted) and a short acknowledgement on every press. Buttons
// bound to a function item never act themselves: a press goes on the UI
// input queue, and the item's states come back as the UI centre's mails.
#include <cstdint>

#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HButton.h"

class HPainter;

// The corner marker a button's look draws.
enum HTouchPadMarker : int32_t {
  TOUCHPAD_MARKER_NONE = 0,
  TOUCHPAD_MARKER_RIGHT = 1,  // opens a column beside it
  TOUCHPAD_MARKER_DOWN = 2,   // opens a list of options
};

// Mails and ids of the touch-pad family.
constexpr int32_t TOUCHPAD_FEEDBACK_ID = 885;
constexpr int32_t TOUCHPAD_MAIL_FEEDBACK = 0x5816;
constexpr int32_t TOUCHPAD_EXAM_MODE_CHOSEN = 2405;
constexpr int32_t TOUCHPAD_NEXT_ID = 883;
constexpr int32_t TOUCHPAD_PREV_ID = 884;

// Sizes shared by the family.
constexpr int32_t TOUCHPAD_BUTTON_WIDTH = 146;
constexpr int32_t TOUCHPAD_BUTTON_HEIGHT = 76;
constexpr int32_t TOUCHPAD_BOTTOM_HEIGHT = 56;
constexpr int32_t TOUCHPAD_PAGING_HEIGHT = 58;
constexpr int32_t TOUCHPAD_COMMENT_WIDTH = 150;
constexpr int32_t TOUCHPAD_COMMENT_HEIGHT = 66;

struct HFuncItemState;

class HTouchPadButton : public HButtonWithPtn {
 public:
  HTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HTouchPadButton"; }
  int32_t GetKind() const override { return 82; }
  void OnLButtonDown(HMessage& mail) override;
  // A finger presses and lets go as the pointer's button does: the same
  // acknowledgement on the press, the same input record on the release.
  void OnTouchDown(HMessage& mail) override { OnLButtonDown(mail); }
  void OnPointerUp(HMessage& mail) override { OnLButtonUp(mail); }
  // Disabled, pressed, highlighted, floating, normal: the first that holds.
  int32_t GetDrawState() override;
  // The plain buttons' picture names, not the picture-button table.
  void GetSkinBitmapName(std::string& out) override { HButton::GetSkinBitmapName(out); }

  // The touch-pad highlight (state 7); the widget's own highlight is the float flag.
  virtual void SetHighlighted(bool on);
  // Tells the acknowledgement receiver of a press; nothing while disabled.
  virtual intptr_t PressFeedback();
  bool IsHighlighted() const { return m_padHighlight; }
  virtual HTouchPadMarker GetMarker() const { return TOUCHPAD_MARKER_NONE; }
  // A done mark in the top-left corner.
  virtual bool IsCheckMarked() const { return false; }

 private:
  bool m_padHighlight = false;
};

class HFuncTouchPadButton : public HTouchPadButton {
 public:
  HFuncTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t funcId = 0);
  ~HFuncTouchPadButton() override;
  const char* GetClassName() const override { return "HFuncTouchPadButton"; }
  void OnMail(HMessage& record) override;

  void SetFuncId(int32_t id) { m_funcId = id; }
  int32_t GetFuncId() const { return m_funcId; }
  // True when the record names this button and changes its enabled state.
  bool ApplyItemState(const HFuncItemState& record);

 private:
  int32_t m_funcId;
};

class HCmdTouchPadButton : public HFuncTouchPadButton {
 public:
  HCmdTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  // A standard-sized button bound to the function and filled from the catalogue.
  HCmdTouchPadButton(int32_t funcId, HObject* parent, int32_t x, int32_t y);
  ~HCmdTouchPadButton() override;
  const char* GetClassName() const override { return "HCmdTouchPadButton"; }
  int32_t GetKind() const override { return 84; }
  void OnMail(HMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  // Text, enabled state and highlight from the function item; nothing for
  // an id the catalogue does not know. (Refresh is the graph object's repaint.)
  virtual void RefreshItem();
};

class HNextTouchPadButton : public HTouchPadButton {
 public:
  HNextTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HNextTouchPadButton"; }
  int32_t GetKind() const override { return 90; }
  // The picture of the current draw state from its own table.
  void GetSkinBitmapName(std::string& out) override { HButtonWithPtn::GetSkinBitmapName(out); }
};

void SetupNextButton(HNextTouchPadButton* button);
void SetupPrevButton(HNextTouchPadButton* button);

class HNullBottomButton : public HTouchPadButton {
 public:
  HNullBottomButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HNullBottomButton"; }
  int32_t GetKind() const override { return 99; }
  // A filler: pressed without acknowledgement.
  void OnLButtonDown(HMessage& mail) override { HButton::OnLButtonDown(mail); }
};

class HExamModeButton : public HTouchPadButton {
 public:
  using HTouchPadButton::HTouchPadButton;
  const char* GetClassName() const override { return "HExamModeButton"; }
  void OnLButtonUp(HMessage& mail) override;
  void SetExamModeValue(int32_t value) { m_examMode = value; }

 private:
  int32_t m_examMode = 0;
};

// A ready-made comment text: a touch hands the text to the function's
// receiver, which inserts it as a comment.
class HCommentTouchPadButton : public HTouchPadButton {
 public:
  HCommentTouchPadButton(HObject* parent, int32_t x, int32_t y, int32_t funcId);
  const char* GetClassName() const override { return "HCommentTouchPadButton"; }
  void OnLButtonUp(HMessage& mail) override;
  int32_t GetFuncId() const { return m_funcId; }

 private:
  int32_t m_funcId;
};

void SetTouchPadTitleFont(HWidget* widget);
// Raised separator bars of the touch panel, five or three lines thick.
void DrawTouchPadBar5(HPainter& painter, int32_t x1, int32_t x2, int32_t y);
void DrawTouchPadBar3(HPainter& painter, int32_t x1, int32_t x2, int32_t y);
