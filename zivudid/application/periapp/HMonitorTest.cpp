/*
 * Shows test pictures from a folder tree and, separately, a factory dialog with plain colours and
 * a grey chart. The controller walks a play list and asks the photo view to load each file; the
 * image comes back as a mail, and ShowImage copies it into the picture widget. The widget turns
 * its buttons, keys and clicks into mails to the controller, which alone decides what is shown
 * next. Start takes over the key mask, the bars and the photo view, and End gives them back, so
 * whatever stops a run has to go through End.
 */
#include "zivudid/application/periapp/HMonitorTest.h"

#include <strings.h>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/application/periapp/player/HMediaPlayList.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"

namespace {
// The Exit key's function, as the measurement's runtime names it.
constexpr int32_t kExitFunction = MEAS_EXIT_KEY_ITEM, kTrackballLeft = 0x800F, kTrackballRight = 0x800E;
constexpr int32_t kLocaleStore = LOCALE_STORE_ID, kLocaleAsk = MAIL_LOCALE_LANGUAGE_FIELD;
constexpr int32_t kLocaleValue = 24;
constexpr int32_t kPhotoViewHold = 1320;
constexpr int32_t kRightArrow = 146, kLeftArrow = 147;
constexpr int32_t kFullWidth = 1368, kFullHeight = 768, kWindowWidth = 800, kWindowHeight = 600;
constexpr size_t kMaxShownPath = 255;

// The folder is appended to the root folder as it stands, hence the leading backslash. The mode
// decides how the picture widget reacts: 0 is the title picture with its buttons, any other mode
// steps by the arrow keys, and 3 steps by a left click as well.
struct Group {
  const char* folder;
  int32_t mode;
};
// By mail, from MONITOR_MAIL_ADJUST on.
constexpr Group kGroups[] = {{"\\Adjust", 1},   {"\\Balance", 2},  {"\\Contrast", 3},
                             {"\\Resolution", 3}, {"\\AshRank", 3},  {"\\ColorRank", 3},
                             {"\\Colorful", 3}, {"\\Focus", 3},    {"\\BadPoint", 3}};
static_assert(sizeof kGroups / sizeof kGroups[0] == MONITOR_MAIL_BAD_POINT - MONITOR_MAIL_ADJUST + 1);

struct ButtonRow {
  int32_t id;
  const char* text;
  const char* icon;
  int16_t x, y;
  int32_t mail;
};
// The group rows' mails double as indexes into kGroups: Monitor_Contrast posts 23069, and 23069 -
// 23067 = 2 picks the \Contrast folder in mode 3. A row moved in one table must keep this match
// with the other.
constexpr ButtonRow kButtonRows[HMonitorTestPic::kButtons] = {
    {17257, "Update", "MonitorUpdate", 485, 68, MONITOR_MAIL_UPDATE},
    {17243, "Adjust", "MonitorTestAutoAdjust", 285, 133, 23067},
    {17244, "Balance", "MonitorTestAutoBlance", 385, 133, 23068},
    {17248, "Monitor_Contrast", "MonitorTestConstrast", 485, 133, 23069},
    {17249, "Resolution", "MonitorTestExculpate", 585, 133, 23070},
    {17242, "AshRank", "MonitorTestAshRank", 685, 133, 23071},
    {17247, "ColorRank", "MonitorTestColorRank", 285, 198, 23072},
    {17246, "Colorful", "MonitorTestColorful", 385, 198, 23073},
    {17251, "Monitor_Focus", "MonitorTestFocus", 485, 198, 23074},
    {17245, "BadPoint", "MonitorTestBadPoint", 585, 198, 23075},
    {17250, "Exit", "MonitorTestExit", 685, 198, INPUT_MAIL_CLOSE},
};
constexpr int32_t kButtonSize = 56;

HObject* Screen() { return FindObjectById(SCREEN_OBJECT_ID); }
}  // namespace

// ------------------------------------------------------------ controller

HMonitorTestCtrl::HMonitorTestCtrl(HObject* parent) : HFixedIdObject(parent) {}

// A controller destroyed in the middle of a run still gives back the mask, the bars and the photo
// view.
HMonitorTestCtrl::~HMonitorTestCtrl() {
  if (m_running) End();
}

// The path's folder becomes the root of the groups: with C:\LCD\Title.bmp the root is C:\LCD, and
// Adjust opens C:\LCD\Adjust. A null path or one without a backslash changes nothing. During a run
// only the paths and the list are replaced; the mask is not pushed a second time.
void HMonitorTestCtrl::Start(const char* path) {
  if (!path) return;
  const std::string p = path;
  const size_t slash = p.rfind('\\');
  if (slash == std::string::npos) return;
  m_rootFolder = p.substr(0, slash);
  m_startPath = p;
  if (!m_running) {
    // Only Exit (and in the window the trackball's buttons) stays usable.
    m_keyMask = m_fullScreen ? std::vector<int32_t>{kExitFunction}
                             : std::vector<int32_t>{kExitFunction, kTrackballLeft, kTrackballRight};
    // The mail carries the address of m_mask, which points into m_keyMask's storage. Both are
    // members and outlive this call, and End clears the vector only after it has popped the mask.
    m_mask.owner = this;
    m_mask.ids = m_keyMask.data();
    m_mask.count = static_cast<int32_t>(m_keyMask.size());
    m_mask.exclusive = 1;
    SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&m_mask));
    SendMail(IME_MANAGER_ID, IME_MAIL_PASS_THROUGH, 0, SendMail(kLocaleStore, kLocaleAsk, kLocaleValue, 0));
    SendMail(TOPMOST_LAYER_ID, LAYER_MAIL_HIDE_BARS, 0, 0);
    SendMail(HPhotoView::kId, kPhotoViewHold, 0, 0);
    SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    m_running = true;
  }
  // When not one picture loads, End undoes the setup above at once; it comes after m_running is
  // set, so the run is complete by then.
  if (!ShowList(m_startPath, 0)) End();
}

// The mode is set before the load because SetImage reads it when the new image arrives. On the
// first list there is no widget yet, and the one ShowImage creates starts in mode 0.
bool HMonitorTestCtrl::ShowList(const std::string& path, int32_t mode) {
  m_files = std::make_unique<HMediaPlayList>(path, true);
  if (m_picture) m_picture->SetMode(mode);
  return ShowNext();
}

// Steps through the list in the current direction until a file loads. A file that is missing or
// fails to load is erased from the list, so the search ends with a picture or with an empty list,
// which returns false and makes the callers end the run.
bool HMonitorTestCtrl::ShowNext() {
  if (!m_files) return false;
  while (!m_files->IsEmpty()) {
    const int32_t direction = m_forward ? 1 : 0;
    m_files->Step(direction);
    const std::string path = m_files->GetCurrent();
    if (IsMediaFileExist(path.c_str())) {
      // The ring is back at the picture on screen: nothing to read again.
      if (!m_lastShown.empty() && strcasecmp(m_lastShown.c_str(), path.c_str()) == 0) return true;
      // The mail is sent and not posted because the path points into a local string that is gone
      // after this pass.
      if (SendMail(HPhotoView::kId, MEDIA_MAIL_LOAD, 0, reinterpret_cast<intptr_t>(path.c_str())) != 0) {
        m_files->SetHold(false);
        m_lastShown = path.substr(0, kMaxShownPath);
        return true;
      }
      // With the name cleared, the comparison above cannot take this or an earlier file for the
      // one on screen, and the next good file is loaded anew.
      m_lastShown.clear();
    }
    m_files->EraseCurrent(direction);
  }
  return false;
}

// The first image creates the widget whatever its size. Later ones must fit the area: in the
// window, a picture of 1024 by 768 exceeds 800 by 600 and the old one stays. Images that arrive
// outside a run are dropped.
void HMonitorTestCtrl::ShowImage(const HImage* image) {
  if (!image || !m_running) return;
  const int32_t width = m_fullScreen ? kFullWidth : kWindowWidth;
  const int32_t height = m_fullScreen ? kFullHeight : kWindowHeight;
  if (!m_picture) {
    m_shown = std::make_unique<HImage>(*image);
    m_picture = new HMonitorTestPic(Screen(), kPictureId, m_shown.get(), width, height, m_fullScreen);
    m_picture->Show();
  } else if (image->GetWidth() <= width && image->GetHeight() <= height) {
    // The widget shows the pixels in place: the old copy goes after.
    auto copy = std::make_unique<HImage>(*image);
    m_picture->SetImage(copy.get());
    m_shown = std::move(copy);
  }
  m_picture->Invalidate();
  m_picture->TakeFocus(0);
}

// The message appears only when the list ran empty, so the check has to come before the list is
// released; leaving with files still in the list is silent. The widget is deleted before m_shown
// because it draws from that image's pixels.
void HMonitorTestCtrl::End() {
  if (m_files && m_files->IsEmpty()) ShowErrorBoxUi(Translate("No Color Test Data!"));
  delete m_picture;
  m_picture = nullptr;
  m_shown.reset();
  m_files.reset();
  m_forward = true;
  m_lastShown.clear();
  // The push named this object as the mask's owner, and the pop names the same owner to take it
  // off.
  SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  m_keyMask.clear();
  SendMail(IME_MANAGER_ID, IME_MAIL_ENGLISH, 0, SendMail(kLocaleStore, kLocaleAsk, kLocaleValue, 0));
  SendMail(TOPMOST_LAYER_ID, LAYER_MAIL_SHOW_BARS, 0, 0);
  SendMail(HPhotoView::kId, kPhotoViewHold, 0, 1);
  UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  m_running = false;
}

void HMonitorTestCtrl::OnMail(HMessage& r) {
  if (r.mailId >= MONITOR_MAIL_ADJUST && r.mailId <= MONITOR_MAIL_BAD_POINT) {
    if (!m_running) return;
    // The range check above keeps the index between 0 and 8, the nine rows of kGroups.
    const Group& g = kGroups[r.mailId - MONITOR_MAIL_ADJUST];
    if (!ShowList(m_rootFolder + g.folder, g.mode)) End();
    return;
  }
  switch (r.mailId) {
    case MONITOR_MAIL_FULL_SCREEN:
      // The flag must arrive before the start mail to count for the whole run: the key mask and
      // the widget's buttons are set up once and do not follow a later change.
      m_fullScreen = r.data != 0;
      return;
    case MONITOR_MAIL_START:
      Start(reinterpret_cast<const char*>(r.data));
      return;
    case MEDIA_MAIL_SHOW_IMAGE:
      ShowImage(reinterpret_cast<const HImage*>(r.data));
      return;
    case MONITOR_MAIL_BACK:
      if (m_running && !ShowList(m_startPath, 0)) End();
      return;
    case MEDIA_MAIL_PREV_PAGE:
    case MEDIA_MAIL_NEXT_PAGE:
      if (!m_running) return;
      // The direction outlives the list: a group opened after a step back is entered backwards
      // too, until a forward step or End resets it.
      m_forward = r.mailId == MEDIA_MAIL_NEXT_PAGE;
      if (!ShowNext()) End();
      return;
    case MONITOR_MAIL_UPDATE:
      UpdateLcdController();
      return;
    case INPUT_MAIL_CLOSE:
      // Closing goes up one level at a time: from a group back to the title picture, from the
      // title picture out of the test. A close that someone else has handled is left alone, and
      // one used here is marked in turn.
      if (!m_running || IsHandled(r)) return;
      if (m_picture && m_picture->GetMode() != 0) {
        if (!ShowList(m_startPath, 0)) End();
      } else {
        End();
      }
      MarkHandled(r);
      return;
    default:
      HObject::OnMail(r);
  }
}

// --------------------------------------------------------------- picture

HMonitorTestPic::HMonitorTestPic(HObject* parent, int32_t id, const HImage* image, int32_t width, int32_t height,
                                 bool fullScreen)
    : HAbstractFullScreen(parent, id, image, width, height), m_fullScreen(fullScreen) {
  // In the window there are no buttons and the array stays null, which is why SetImage checks each
  // entry.
  if (!fullScreen) return;
  for (int32_t i = 0; i < kButtons; ++i) {
    const ButtonRow& row = kButtonRows[i];
    m_buttons[i] = new HButton(this, row.id, row.x, row.y, kButtonSize, kButtonSize);
    m_buttons[i]->SetText(Translate(row.text));
    m_buttons[i]->SetIcon(row.icon, 0, 0, 0);
    m_buttons[i]->SetEnabled(true);
    m_buttons[i]->Show();
  }
}

HMonitorTestPic::~HMonitorTestPic() {
  for (HButton*& b : m_buttons) {
    delete b;
    b = nullptr;
  }
}

void HMonitorTestPic::Post(int32_t mail) { PostMail(HMonitorTestCtrl::kId, mail, 0, 0); }

// Only notes the change. The buttons are switched in SetImage, together with the first picture of
// the new mode, so they do not vanish from a title picture still on screen.
void HMonitorTestPic::SetMode(int32_t mode) {
  m_modeChanged = mode != m_mode;
  m_mode = mode;
}

void HMonitorTestPic::SetImage(const HImage* image) {
  HAbstractFullScreen::SetImage(image);
  if (m_modeChanged) {
    for (HButton* b : m_buttons) {
      if (!b) continue;
      if (m_mode != 0) {
        b->Hide();
        b->SetEnabled(false);
      } else {
        b->SetEnabled(true);
        b->Show();
      }
    }
    TakeMouse();
    m_modeChanged = false;
  }
  // The title picture's buttons stay above the picture put in front.
  if (m_mode == 0)
    for (HButton* b : m_buttons)
      if (b) b->MoveToFront();
}

void HMonitorTestPic::TakeMouse() {
  // The pointer shows only where there are buttons to press.
  GetMouseApplicant()->Apply(true, true, 0, 2, m_mode == 0, nullptr, true, nullptr, 0);
}

void HMonitorTestPic::OnBroadcast(HMessage& r) {
  if (r.mailId == INPUT_MAIL_KEY) {
    OnKey(r);
    return;
  }
  HAbstractFullScreen::OnBroadcast(r);
}

// Clicks count only on the title picture. The Exit button posts the same close mail that the
// controller subscribes to, so both ways out run through one branch.
void HMonitorTestPic::OnChildMail(HChildMessage& r) {
  if (m_mode != 0 || r.mailId != WN_CLICK) return;
  for (const ButtonRow& row : kButtonRows)
    if (row.id == r.senderId) Post(row.mail);
}

void HMonitorTestPic::OnKey(HMessage& key) {
  if (m_mode == 0) return;
  if (KeyCodeOf(key) == kRightArrow) Post(MEDIA_MAIL_NEXT_PAGE);
  if (KeyCodeOf(key) == kLeftArrow) Post(MEDIA_MAIL_PREV_PAGE);
}

// In modes 1 and 2, Adjust and Balance, a left click does nothing and the arrow keys do the
// stepping.
void HMonitorTestPic::OnLButtonDown(HMessage&) {
  if (m_mode == 3) Post(MEDIA_MAIL_NEXT_PAGE);
}

void HMonitorTestPic::OnRButtonDown(HMessage&) {
  if (m_mode != 0) Post(MONITOR_MAIL_BACK);
}

// ------------------------------------------------------ factory colours

ColorPicture::ColorPicture(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HColorChangableWidget(parent, id, x, y, width, height) {}

// m_clicks holds the number of clicks before this one: 0 to 4 index the five backgrounds and 5
// turns the chart on. The seventh click arrives with 6, matches neither branch, and the increment
// to 7 posts the key and starts the count again at 0.
void ColorPicture::OnLButtonDown(HMessage&) {
  static constexpr uint32_t kBackgrounds[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFEFEFE, 0x010101};
  if (m_clicks < 5) {
    SetBackColor(kBackgrounds[m_clicks]);
  } else if (m_clicks == 5) {
    m_chart = true;
    RepaintWidget();
  }
  if (++m_clicks > 6) {
    PostInputEvent(INPUT_KEY, 0, 17, 0);
    m_clicks = 0;
  }
}

void ColorPicture::Paint(HPainter& painter) {
  HColorChangableWidget::Paint(painter);
  if (!m_chart) return;
  // 16 rows of 16 cells, each of one grey level, 6 pixels apart.
  const int32_t stepX = m_cellWidth + 6, stepY = m_cellHeight + 6;
  // With steps of 63 and 47 pixels, k = 37 lands in column 5 of row 2, at x = 11 + 5 * 63 = 326
  // and y = 11 + 2 * 47 = 105. The last cell starts at 956, 716 and still fits the 1024 by 768
  // picture.
  for (int32_t k = 0; k < 256; ++k) {
    const int32_t x = m_left + (k % 16) * stepX, y = m_top + (k / 16) * stepY;
    // The multiplication repeats the level in all three colour bytes: 37 is 0x25 and gives
    // 0x252525.
    painter.SetBackColor(static_cast<uint32_t>(k) * 0x010101u);
    painter.FillRect(x, y, x + m_cellWidth - 1, y + m_cellHeight - 1);
  }
}

LcdTest::LcdTest() : HBaseDialog(kDialogId, 0, 0, 1024, 768) {
  SendMail(IME_MANAGER_ID, POWER_MAIL_OFF, 0, 0);
  m_picture = new ColorPicture(this, kPictureId, 0, 0, 1024, 768);
  m_picture->SetBackColor(0x00FF00);
  m_picture->SetTextColor(0x010101);
  m_picture->SetFontFace("Arial", 24, 0, 0, 0, 0, 0);
  m_picture->SetEnabled(true);
  m_picture->Show();
}

LcdTest::~LcdTest() {
  // Sets the input method's language again from the locale store, after the constructor's off
  // mail.
  SendMail(IME_MANAGER_ID, IME_MAIL_SET_LANGUAGE, 0, SendMail(kLocaleStore, kLocaleAsk, kLocaleValue, 0));
  delete m_picture;
}

// Points at a dialog on Run's stack, so it is valid only while DoModal runs and null otherwise.
HBaseDialog* HManufactoryTestDlg::s_running = nullptr;

HManufactoryTestDlg::HManufactoryTestDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height)
    : HBaseDialog(parent, id, x, y, width, height, GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  SetTitle(Translate("ManufactoryTest"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_tree = f->CreateTreeView(this, kTreeId, 0, 0, 224, 771);
  m_tree->Show();
  auto* area = new HWidget(this, kAreaId, 225, 0, 800, 768);
  area->Show();
  m_root = new HTreeNode(nullptr, Translate("Test"), nullptr, false);
  // The root carries a value that Run matches to no test.
  m_root->SetData(kNoEntry);
  const struct {
    const char* text;
    int32_t entry;
  } entries[] = {{"LCDTest", kLcdEntry}, {"Exit", kExitEntry}};
  for (const auto& e : entries) {
    auto* node = new HTreeNode(m_root, Translate(e.text), nullptr, false);
    node->SetData(e.entry);
  }
  m_tree->SetRootNode(m_root);
  m_tree->SetShowRoot(true);
  m_root->SetExpanded(true);
}

HManufactoryTestDlg::~HManufactoryTestDlg() {
  // The dialog owns its entries; the view only shows them.
  m_tree->SetRootNode(nullptr);
  // The view has let go of the root by now; deleted earlier, the nodes would leave it with a
  // dangling pointer.
  delete m_root;
}

// The LCD test is modal: Run returns only after that dialog has closed, and its destructor runs at
// the end of the branch. Other entries are ignored.
void HManufactoryTestDlg::Run(int32_t entry) {
  if (entry == kLcdEntry) {
    LcdTest test;
    s_running = &test;
    test.DoModal();
    s_running = nullptr;
  } else if (entry == kExitEntry) {
    EndDialog(DIALOG_OK);
  }
}

void HManufactoryTestDlg::OnChildMail(HChildMessage& record) {
  // Selecting a node counts as activating it, so both mails run the entry; an expansion only marks
  // the node as selected.
  const bool activated = record.mailId == TV_ACTIVATED || record.mailId == TV_NODE_SELECTED;
  if (record.senderId != kTreeId || (!activated && record.mailId != TV_NODE_EXPANDED)) {
    HBaseDialog::OnChildMail(record);
    return;
  }
  HTreeNode* node = m_tree->GetSelectedNode();
  if (!node) return;
  if (node == m_root) {
    // Choosing the root opens the tree but does not close it again.
    if (!m_root->IsExpanded()) m_root->SetExpanded(true);
    return;
  }
  // A leaf is chosen either way; only an activation runs it.
  m_tree->SetNodeSelected(node, true);
  if (activated) Run(node->GetData());
}
