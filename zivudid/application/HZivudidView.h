#pragma once
// The main view (object 2): the application's screen. On top of the generic
// screen it shows the start-up picture and progress while the object tree is
// built, holds the pointer and touch arbiters, puts the system furniture on
// the top layers (system tool bar, the two corner buttons) and owns the
// application layer with the drawing layers above the image. Application
// thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HScreen.h"

class HAppLayer;
class HButton;
class HCascadingMenuSpec;
class HColorChangableWidget;
class HMotionLogoScreenSaver;
class HImage;
class HMenuResApplicant;
class HMouseResManager;
class HPicture;
class HProgressCtrl;
class HTouchScreenResManager;
class HTouchManager;

enum HZivudidViewMail : int32_t {
  VIEW_MAIL_MOUSE_REFRESH = 91,
  VIEW_MAIL_TOGGLE_MENU = 113,
  VIEW_MAIL_CLOSE_MENU = 114,
  VIEW_MAIL_SCREEN_SAVER_OFF = SCREEN_MAIL_SAVER_OFF,
  VIEW_MAIL_SCREEN_SAVER_ON = SCREEN_MAIL_SAVER_ON,
  VIEW_MAIL_REDRAW_ALL = SCREEN_MAIL_REDRAW_ALL,
  VIEW_MAIL_RECORD_LABEL_ON = VIEW_RECORD_MAIL_LABEL_ON,
  VIEW_MAIL_RECORD_LABEL_OFF = VIEW_RECORD_MAIL_LABEL_OFF,
  VIEW_MAIL_RECORD_TIME = VIEW_RECORD_MAIL_TIME,
  VIEW_MAIL_STARTUP_SCREEN = 22584,
  VIEW_MAIL_SYSTEM_LAYERS = 22585,
  VIEW_MAIL_APPLICATION_LAYER = 22586,
  VIEW_MAIL_REFRESH_HEADER = 22587,
};

constexpr int32_t VIEW_BACK_BUTTON_ID = 20512;
constexpr int32_t VIEW_EXIT_BUTTON_ID = 20513;

class HZivudidView : public HScreen {
 public:
  // The function item that opens and closes the main menu (it publishes
  // VIEW_MAIL_TOGGLE_MENU); the PC keyboard's Menu key presses it.
  static constexpr int32_t kMainMenuItem = 0x9040;
  // Adds that item to the function-item catalogue.
  static void RegisterMainMenuItem();
  explicit HZivudidView(HObject* parent);
  ~HZivudidView() override;
  const char* GetClassName() const override { return "HZivudidView"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;

  void ShowStartupScreen();
  void ShowStartupPicture();
  void ShowStartupProgress();
  // Takes the start-up screen away and hands the input language over.
  void EndStartup();
  // The system and topmost layers, then the furniture on them.
  void CreateLayers() override;
  void CreateApplicationLayer() override;
  void TakeScreenFocus() { ApplyFocusResource(); }

  // The main menu's rows, in their order, under the translated title.
  static std::unique_ptr<HCascadingMenuSpec> BuildMainMenu();
  // Opens the main menu, or closes it when the view holds it already.
  void ToggleMainMenu();
  void CloseMainMenu();

  // What the back button does with the main window (none: nothing).
  static void SetMinimizeHook(void (*hook)());

  HAppLayer* GetAppLayer() const { return m_appLayer; }
  HPicture* GetStartupPicture() const { return m_startupPicture; }
  HProgressCtrl* GetStartupProgress() const { return m_startupProgress; }
  HColorChangableWidget* GetRecordTimeLabel() const { return m_recordLabel; }
  HMotionLogoScreenSaver* GetScreenSaver() const { return m_screenSaver; }

 private:
  void LoadStartupImage();
  void RefreshMouseHolder();

  HMouseResManager* m_mouseManager;
  HTouchScreenResManager* m_touchManager;
  HTouchManager* m_touchKeyboardManager = nullptr;
  HAppLayer* m_appLayer = nullptr;
  HPicture* m_startupPicture = nullptr;
  HProgressCtrl* m_startupProgress = nullptr;
  std::unique_ptr<HImage> m_startupImage;
  HColorChangableWidget* m_recordLabel = nullptr;
  HMotionLogoScreenSaver* m_screenSaver = nullptr;  // a child of the topmost layer
  HButton* m_backButton = nullptr;
  HButton* m_exitButton = nullptr;
  std::unique_ptr<HMenuResApplicant> m_menuApplicant;
  bool m_running = false;
};

// Shows the main window minimised (the desktop's window; nothing headless).
void MinimizeMainWindow();
