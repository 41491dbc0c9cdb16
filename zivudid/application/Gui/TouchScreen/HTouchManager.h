#pragma once
// The touch manager (object 1088): the one object through which the program
// shows and hides the touch-screen widgets — the touch keyboard, the TGC
// panel, the body-mark and the measurement panels — and the small switch
// with which the user lets the keyboard appear by itself or not. Callers
// only send it mails; everything is ignored while the unit has no touch
// screen.
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HWidget.h"

class HTGCDialog;
class HTouchKeyBoard;
class HWidget;

// Object ids and mails of the touch screen.
enum HTouchIds : int32_t {
  TOUCH_KEYBOARD_ID = 1104,
  TOUCH_TGC_PANEL_ID = HDigitalTGC::kTgcPanelId,
  TOUCH_BODYMARK_PANEL_ID = BODYMARK_TOUCH_PANEL_ID,
  TOUCH_MEAS_PANEL_ID = 1376,
  TOUCH_SWITCH_BUTTON_ID = 47,
};
enum HTouchMails : int32_t {
  // Parameter 1: show below the screen y in data; 0 hide; 2 relabel.
  // Parameter not 0: show with the body mark in data; 0 hide.
  TOUCH_MAIL_BODYMARK_PANEL = BODYMARK_MAIL_TOUCH_PANEL,
  // Parameter not 0: show; 0 hide.
  TOUCH_MAIL_MEAS_PANEL = MEAS_MAIL_TOUCH_PANEL,
  // Parameter not 0: the keyboard may appear by itself; 0: not.
  TOUCH_MAIL_KEYBOARD_ALLOWED = 23893,
};

// The body-mark and measurement panels live in files of their own: each
// registers its maker before the main view builds the manager, and then
// takes the manager's mail for it (23890 or 23891) in its own mail handler.
// Without a maker there is no panel and its mails are dropped.
using HTouchPanelMaker = HWidget* (*)(HObject* parent, int32_t id, int32_t x, int32_t y);
void SetTouchPanelMaker(int32_t panelId, HTouchPanelMaker maker);

// The image touch pad is made by a maker as well (23895); the maker also
// places a small switch beside the keyboard's that opens and closes it.
// The switch at the bottom-right corner: a touch toggles it and writes the
// state to its one-byte file; the mouse does not toggle it.
class HTouchKBButton : public HButton {
 public:
  HTouchKBButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HTouchKBButton"; }
  void OnLButtonDown(HMessage&) override {}
  void OnLButtonUp(HMessage&) override {}
  void OnTouchDown(HMessage& mail) override;
  void GetSkinBitmapName(std::string& out) override;
  bool IsEnabledState() const { return m_enabled; }
  void Toggle();

 private:
  void ShowStateIcon();

  bool m_enabled = false;
  const char* m_switchFilePath = nullptr;
};

class HTouchManager : public HObject {
 public:
  // The parent is the main view; the panels go on its system layer.
  explicit HTouchManager(HObject* parent);
  ~HTouchManager() override;
  const char* GetClassName() const override { return "HTouchManager"; }
  void OnMail(HMessage& record) override;
  // Mails the manager does not serve, and every mail without a touch
  // screen.
  virtual void OnUnservedMail(HMessage& record) {}

  HTouchKeyBoard* GetKeyboard() const { return m_keyboard; }
  HTGCDialog* GetTgcPanel() const { return m_tgcPanel; }
  HWidget* GetBodyMarkPanel() const { return m_bodyMarkPanel; }
  HWidget* GetMeasPanel() const { return m_measPanel; }
  HWidget* GetImgParamPanel() const { return m_imgParamPanel; }
  HTouchKBButton* GetSwitchButton() const { return m_switchButton; }
  // The touch pad's switch; none without a touch screen.
  HButton* GetTouchPadSwitch() const { return m_touchPadSwitch; }
  bool IsKeyboardEnabled() const { return m_keyboardEnabled; }

 private:
  bool PanelLocked();
  void HideKeyboardAndCloseInput();
  static void ForwardToPanel(HWidget* panel, HMessage& record);

  HTouchKeyBoard* m_keyboard = nullptr;  // a child of the main view
  HTGCDialog* m_tgcPanel = nullptr;      // owned
  HWidget* m_bodyMarkPanel = nullptr;    // owned
  HWidget* m_measPanel = nullptr;        // owned
  HWidget* m_imgParamPanel = nullptr;    // owned
  bool m_keyboardEnabled = false;
  HTouchKBButton* m_switchButton = nullptr;  // a child of the main view
  HButton* m_touchPadSwitch = nullptr;       // a child of the main view
};
