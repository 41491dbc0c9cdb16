/*
 * Drives the application's screen from start-up to shutdown, mostly by answering mails in OnMail.
 * Start-up shows a picture and a progress bar, then builds the system layers and the application
 * layer, and EndStartup clears the start-up widgets and lets select mails in. After that, mails
 * toggle the main menu, the screen saver, the recording label and the application layer, while
 * button clicks arrive through OnChildMail. Most widgets are created on demand, and their null
 * pointers mark them as absent, so repeated requests do not build them twice.
 */
#include "zivudid/application/HZivudidView.h"

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HAppLayer.h"
#include "zivudid/application/Gui/HStartupPictureUIDel.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/Gui/HSysTimeFuncToolButton.h"
#include "zivudid/application/Gui/HWlanUi.h"
#include "zivudid/application/Gui/TouchScreen/HBodyMarkPanel.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/application/HPowerSwitch.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/deliver/HDeliverPanel.h"
#include "zivudid/application/periapp/HStandbyDlg.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HScreenSaver.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HBackgroundTask.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/ime/HImeManager.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuOperate.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"

namespace {
constexpr int32_t kViewWidth = 1368, kViewHeight = 768;
constexpr int32_t kMailResourceLost = 89;
constexpr int32_t kStartupSteps = 20, kStartupFirstStep = 7;
constexpr uint16_t kAnyTag = 0xFFFF;
constexpr int32_t kPublish = -10;
constexpr uint8_t kCommandItem = 1;
constexpr int32_t kMainMenuItems[] = {53280, 53252, 53253, 53270, 53275, 53281, 53279, 53305, 44984, 45065, 45168};

// Shared by the whole program rather than held by a view, so a hook may be set before a view
// exists and stays set after one is destroyed.
void (*g_minimizeHook)() = nullptr;
}  // namespace

void HZivudidView::SetMinimizeHook(void (*hook)()) { g_minimizeHook = hook; }

void MinimizeMainWindow() {
  if (g_minimizeHook) g_minimizeHook();
}

HZivudidView::HZivudidView(HObject* parent) : HScreen(parent, SCREEN_OBJECT_ID, 0, 0, kViewWidth, kViewHeight) {
  m_mouseManager = new HMouseResManager(this, this);
  m_touchManager = new HTouchScreenResManager(this, this);
  // These mails are accepted from any sender because the Menu function item publishes its toggle
  // instead of addressing this view. INPUT_MAIL_SELECT is left out here and joins only in
  // EndStartup.
  for (int32_t mail : {VIEW_MAIL_MOUSE_REFRESH, VIEW_MAIL_TOGGLE_MENU, VIEW_MAIL_CLOSE_MENU})
    SubscribeMail(mail, ANY_SENDER);
  m_menuApplicant = std::make_unique<HMenuResApplicant>(this);
}

void HZivudidView::RegisterMainMenuItem() {
  HFuncItem item;
  // Pressing this item publishes VIEW_MAIL_TOGGLE_MENU, which reaches OnMail through the
  // constructor's subscription and ends in ToggleMainMenu.
  item.Set(kMainMenuItem, 0, 0, kPublish, VIEW_MAIL_TOGGLE_MENU, 0, 0, 0, "Menu", kCommandItem, "", 0);
  GetFuncItemCatalog().AddItem(item);
}

HZivudidView::~HZivudidView() {
  // Its panels sit on the system layer: they go while the layer stands.
  delete m_touchKeyboardManager;
  m_touchKeyboardManager = nullptr;
  // The drawing layers go while the screen and its arbiters still stand.
  delete m_appLayer;
  m_appLayer = nullptr;
  UnsubscribeAllMails();
  // The label and the screen saver are children of the topmost layer, so they are deleted in this
  // body, before the base class destructor runs.
  delete m_recordLabel;
  m_recordLabel = nullptr;
  delete m_screenSaver;
  m_screenSaver = nullptr;
}

// ---------------------------------------------------------------- start-up

void HZivudidView::LoadStartupImage() {
  // The reply is a character pointer carried in the mail's integer result. A null or empty path,
  // an extension without a reader or a failed load leaves m_startupImage unset, and start-up goes
  // on without a picture.
  const auto* path = reinterpret_cast<const char*>(SendMail(MAINTENANCE_SERVER_ID, HMaintConfigServer::MAIL_BOOT_LOGO_PATH, HMaintConfigServer::kQueryParam, 0));
  if (!path || !*path) return;
  std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path));
  if (!file || !file->Load(path)) return;
  HDIB dib;
  file->GetDib(dib);
  auto image = std::make_unique<HImage>(dib);
  // The image is kept only if it really holds pixels, so a set m_startupImage has a usable size
  // for the picture control.
  if (image->GetPixels()) m_startupImage = std::move(image);
}

void HZivudidView::ShowStartupPicture() {
  ShowScreen();
  // The screen is shown even when the picture exists already, but the image is then not loaded a
  // second time.
  if (m_startupPicture) return;
  LoadStartupImage();
  if (!m_startupImage) return;
  m_startupPicture = new HPicture(this, -2, 0, 0, m_startupImage->GetWidth(), m_startupImage->GetHeight());
  // The control receives a plain pointer while the view keeps ownership, so m_startupImage must
  // outlive m_startupPicture.
  m_startupPicture->SetImage(m_startupImage.get());
  m_startupPicture->SetUIDelegate(new HStartupPictureUIDel);  // writes the status text over it
  m_startupPicture->Show();
  RepaintNow();
}

void HZivudidView::ShowStartupProgress() {
  if (m_startupProgress) return;
  // The bar spans the full width along the bottom edge: 750 + 18 = 768, the view height.
  m_startupProgress = new HProgressCtrl(this, -1, 0, 750, kViewWidth, 18);
  m_startupProgress->SetBitmapName("StartupProgress_BackGround");
  m_startupProgress->Reset(kStartupSteps);
  // The bar starts 7 steps in out of 20, so it shows progress before the first status mail
  // arrives.
  m_startupProgress->StepBy(kStartupFirstStep);
  m_startupProgress->Show();
  RepaintNow();
}

void HZivudidView::ShowStartupScreen() {
  ShowStartupPicture();
  ShowStartupProgress();
}

void HZivudidView::EndStartup() {
  // The picture goes before m_startupImage is reset, since it still points at that image.
  delete m_startupPicture;
  m_startupPicture = nullptr;
  delete m_startupProgress;
  m_startupProgress = nullptr;
  m_startupImage.reset();
  if (m_appLayer) m_appLayer->InitParamLayer();
  // The input method gets its language only when the application object answers 1. The inner
  // SendMail runs first, and its reply, the locale store's field 24, becomes the data of the outer
  // one.
  if (SendMail(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) == 1)
    SendMail(IME_MANAGER_ID, IME_MAIL_SET_LANGUAGE, 0, SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0));
  RedisplayScreen();
  PublishMail(SCREEN_MAIL_REDRAWN, 0, 0);
  // Select mails are subscribed only now, so the pointer and depth handling they trigger in OnMail
  // does not run from this subscription during start-up.
  SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  m_running = true;
}

// -------------------------------------------------------------------- layers

void HZivudidView::CreateLayers() {
  // An existing system layer means the work is done, so a repeated VIEW_MAIL_SYSTEM_LAYERS adds no
  // second tool bar or second pair of buttons.
  if (GetSystemLayer()) return;
  HScreen::CreateLayers();
  CreateSystemToolBar(GetTopmostLayer())->Show();
  AddSystemClock(this);
  // The touch panels live on the system layer, so they come after it.
  SetTouchPanelMaker(TOUCH_MEAS_PANEL_ID, &MakeMeasPanel);
  SetTouchPanelMaker(TOUCH_BODYMARK_PANEL_ID, &MakeBodyMarkPanel);
  SetTouchPanelMaker(TOUCH_IMG_PARAM_PANEL_ID, &MakeImgParamTouchPanel);
  // If another object already provides the manager, m_touchKeyboardManager stays null and the
  // destructor leaves that manager alone.
  if (!FindObjectById(TOUCH_KEYBOARD_MANAGER_ID)) m_touchKeyboardManager = new HTouchManager(this);
  // Both corner buttons are children of the view itself, so their clicks come to OnChildMail. With
  // 32 pixels each they cover 1301 to 1332 and 1335 to 1366, inside the width of 1368.
  m_backButton = new HButton(this, VIEW_BACK_BUTTON_ID, 1301, 2, 32, 32);
  m_backButton->SetIcon("GoBack", 0, 0, HButton::kStates);
  m_backButton->Show();
  m_exitButton = new HButton(this, VIEW_EXIT_BUTTON_ID, 1335, 2, 32, 32);
  m_exitButton->SetIcon("ExitApp", 0, 0, HButton::kStates);
  m_exitButton->Show();
}

void HZivudidView::CreateApplicationLayer() {
  if (m_appLayer) return;
  m_appLayer = new HAppLayer(this, APP_LAYER_OBJECT);
  m_appLayer->CreateLayers();
  // First among the screen's children: the system and topmost layers keep
  // drawing above every drawing layer (the last child draws on top).
  m_appLayer->MoveToFront();
  m_appLayer->Show();
  if (!FindObjectById(DELIVER_MANAGER_ID)) new HDeliverManager(this, 0);
  // The wireless probe's touch panels wait hidden for its keys.
  if (!FindObjectById(WLAN_UI_MANAGER_ID)) new HWlanUIManager(this);
}

// ---------------------------------------------------------------- main menu

std::unique_ptr<HCascadingMenuSpec> HZivudidView::BuildMainMenu() {
  auto spec = std::make_unique<HCascadingMenuSpec>(Translate("Menu"), Layout("MUF_VisibleMenu_MaxNum"));
  for (int32_t function : kMainMenuItems) spec->AddElement(new HMenuCmdItemSpec(function));
  return spec;
}

void HZivudidView::ToggleMainMenu() {
  // A reply of 2 is taken to mean that this view holds the menu already, so the same mail closes
  // it.
  if (m_menuApplicant->Query(kAnyTag) == 2) {
    CloseMainMenu();
    return;
  }
  // The applicant keeps its own copy of the rows.
  m_menuApplicant->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), BuildMainMenu().get(), 0, 2);
  // The rows must be applied before the menu is shown; data 1 shows it and data 0, in
  // CloseMainMenu, hides it.
  SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 1);
}

void HZivudidView::CloseMainMenu() {
  // Asks the mouse manager anew whether the pointer belongs to the screen; a reply of 0 gives the
  // view the mouse capture, any other reply takes it away.
  RefreshMouseHolder();
  // Hidden first and released afterwards, the reverse of the order used for opening.
  SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 0);
  m_menuApplicant->Release(kAnyTag);
}

// --------------------------------------------------------------------- mails

void HZivudidView::RefreshMouseHolder() { SetMouseCapture(SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_SCREEN_DISPATCH, 0, 0) == 0); }

void HZivudidView::OnMail(HMessage& record) {
  switch (record.mailId) {
    case SCREEN_MAIL_STARTUP_STATUS:
      if (m_startupPicture) {
        m_startupPicture->SetText(reinterpret_cast<const char*>(record.data));
        // The status text changes with each such mail while the picture exists, but the bar moves
        // only for a param from 1 to 20. A param of 0 therefore changes the text alone.
        if (m_startupProgress && record.param >= 1 && record.param <= kStartupSteps)
          m_startupProgress->StepBy(record.param);
      }
      return;
    case INPUT_MAIL_SELECT:
      // A reply of 0 means the screen takes the pointer. Otherwise the capture is dropped, and the
      // depth parameter applies for its resource, provided the imaging system answers 0 to the
      // stopped query.
      if (SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_SCREEN_DISPATCH, 0, 0) == 0) {
        SetMouseCapture(true);
      } else {
        SetMouseCapture(false);
        if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0) SendMail(DEPTH_PARAMETER_ID, RES_MAIL_APPLY, 0, 0);
      }
      MarkHandled(record);
      return;
    // Resource notices end here on purpose of the return: they are not passed on to
    // HScreen::OnMail.
    case kMailResourceLost:
    case RES_MAIL_LOST:
    case RES_MAIL_GAINED:
      return;
    case VIEW_MAIL_MOUSE_REFRESH:
      RefreshMouseHolder();
      SendMail(SCREEN_OBJECT_ID, INPUT_MAIL_POINTER_ACTIVITY, 0, 0);
      return;
    case VIEW_MAIL_TOGGLE_MENU:
      ToggleMainMenu();
      return;
    case VIEW_MAIL_CLOSE_MENU:
      CloseMainMenu();
      return;
    case VIEW_MAIL_SCREEN_SAVER_OFF:
      // Deleting a null pointer does nothing, so an off mail without a running saver is harmless.
      delete m_screenSaver;
      m_screenSaver = nullptr;
      return;
    case VIEW_MAIL_SCREEN_SAVER_ON:
      // The saver needs the topmost layer as its parent, so a request that comes before
      // CreateLayers is dropped, as is one with nonzero data or with a saver already up.
      if (record.data == 0 && !m_screenSaver && GetTopmostLayer()) {
        m_screenSaver = new HMotionLogoScreenSaver(GetTopmostLayer());
        m_screenSaver->Show();
      }
      return;
    case VIEW_MAIL_REDRAW_ALL:
      Redraw();
      return;
    case VIEW_MAIL_RECORD_LABEL_ON:
      if (!m_recordLabel) {
        m_recordLabel = new HColorChangableWidget(GetTopmostLayer(), 0, Layout("TIMECTRL_POSI_X"),
                                                  Layout("TIMECTRL_POSI_Y"), 100, 20);
        m_recordLabel->SetTextColor(0xFF9000);
        m_recordLabel->SetBackColor(0x010101);
        m_recordLabel->Show();
      }
      return;
    case VIEW_MAIL_RECORD_LABEL_OFF:
      delete m_recordLabel;
      m_recordLabel = nullptr;
      return;
    case VIEW_MAIL_RECORD_TIME:
      // The data is read as a text pointer; times that arrive while no label exists are ignored.
      if (m_recordLabel) m_recordLabel->SetText(reinterpret_cast<const char*>(record.data));
      return;
    case VIEW_MAIL_HIDE_APP_LAYER:
      if (m_appLayer) {
        // Hiding clears the visible flag after Hide, and showing sets it before Show, so the two
        // cases mirror each other.
        m_appLayer->Hide();
        m_appLayer->SetVisibleFlag(false);
      }
      return;
    case VIEW_MAIL_SHOW_APP_LAYER:
      if (m_appLayer) {
        m_appLayer->SetVisibleFlag(true);
        m_appLayer->Show();
      }
      return;
    case VIEW_MAIL_STARTUP_SCREEN:
      // Param 0 asks for the picture and 1 for the progress bar; other values do nothing.
      if (record.param == 0) ShowStartupPicture();
      if (record.param == 1) ShowStartupProgress();
      return;
    case VIEW_MAIL_SYSTEM_LAYERS:
      CreateLayers();
      return;
    case VIEW_MAIL_APPLICATION_LAYER:
      CreateApplicationLayer();
      return;
    case VIEW_MAIL_REFRESH_HEADER:
      if (m_appLayer) m_appLayer->RefreshParamLogo();
      return;
    default:
      HScreen::OnMail(record);
  }
}

void HZivudidView::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == VIEW_BACK_BUTTON_ID) {
    MinimizeMainWindow();
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == VIEW_EXIT_BUTTON_ID) {
    // A button on the screen is easily hit by mistake: the user confirms
    // first. While a background task runs the power switch asks itself.
    if (!IsBackgroundTaskRunning() && AskStandby() != STANDBY_SHUTDOWN) return;
    // The image stands still before the power switch ends the program.
    SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
    RaiseInterrupt(POWER_INTERRUPT_LINE);
    return;
  }
  // Remaining clicks and executed menu commands stop here; only other child mails reach the base
  // class.
  if (record.mailId == WN_CLICK || record.mailId == MENU_MAIL_EXECUTED) return;
  HScreen::OnChildMail(record);
}
