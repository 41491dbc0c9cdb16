/*
 * Shows media files by mail between objects: a table maps the extension to a viewer, a player
 * mails that viewer the path, and the picture viewer mails the image back from within the load
 * call. The review player shows one file in a window on the screen. The demo player steps through
 * an HMediaPlayList full screen, by time or page mails, and drops files that fail to load. Images
 * are lent by the picture viewer until its next read, so the demo player keeps a copy.
 */
#include "zivudid/application/periapp/player/HMediaPlayers.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HUiObjectIds.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/player/HCineExport.h"
#include "zivudid/application/periapp/player/HDcmView.h"
#include "zivudid/application/periapp/player/HDrvComboBox.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HShowcastPlayDlg.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "zivudid/application/Gui/HZoomScrnPic.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/tasks/HFileUtilDialogs.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

constexpr int32_t kAnimationPlayer = 259;
constexpr size_t kMaxPath = 255;
constexpr int32_t kDefaultInterval = 5;  // seconds
constexpr int32_t kSettingsWidth = 1024, kSettingsHeight = 768;
constexpr uint16_t kFileShow = 1, kFileClose = 2;
constexpr uint16_t kOneItemOff = 1, kOneItemOn = 0x101;
// The text after the last '.', "DCM" for a name without one.
std::string ExtensionOf(const char* path) {
  const char* dot = std::strrchr(path, '.');
  std::string ext = dot ? dot + 1 : "DCM";
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

bool IsPlainFile(const char* path) {
  HFsObj fs;
  return path && *path && fs.IsFileExist(path) && !fs.IsDirectory(path);
}

HObject* Screen() { return FindObjectById(SCREEN_OBJECT_ID); }

// A window on the screen goes with the screen when the screen goes first.
void DeleteScreenChild(HObject* child) {
  if (Screen()) delete child;
}

}  // namespace

namespace {
// The media types the players show, by row, with the object that shows each
// (0 for the system's own cine files, which the review player reads).
const struct {
  const char* ext;
  int32_t viewer;
} kMediaTypes[] = {{"DCM", HDcmView::kId},       {"BMP", HPhotoView::kId}, {"JPG", HPhotoView::kId},
                   {"JPEG", HPhotoView::kId}, {"TIF", HPhotoView::kId}, {"AVI", kAnimationPlayer},
                   {"SFR", 0},                {"MFR", 0}};
}  // namespace

int32_t GetMediaTypeIndex(const char* path) {
  if (!path || !*path) return -1;
  const std::string ext = ExtensionOf(path);
  for (size_t i = 0; i < std::size(kMediaTypes); ++i)
    if (ext == kMediaTypes[i].ext) return static_cast<int32_t>(i);
  return -1;
}

int32_t GetMediaViewerId(int32_t row) {
  return row < 0 || static_cast<size_t>(row) >= std::size(kMediaTypes) ? -1 : kMediaTypes[row].viewer;
}

bool IsOwnImageFile(const char* path) {
  const int32_t row = GetMediaTypeIndex(path);
  return row >= 0 && GetMediaViewerId(row) == 0;
}

int32_t MediaViewerOf(const char* path) { return GetMediaViewerId(GetMediaTypeIndex(path)); }

// ------------------------------------------------------------ picture viewer

HPhotoView::HPhotoView(HObject* parent) : HObject(parent, kId) {}
HPhotoView::~HPhotoView() = default;

bool HPhotoView::LoadPicture(const char* path) {
  if (!IsPlainFile(path)) return false;
  const char* dot = std::strrchr(path, '.');
  if (!dot || !dot[1]) {
    ShowErrorBoxUi(Translate("Operation failed. The path of the file or directory is illegal."));
    return false;
  }
  const std::string ext = ExtensionOf(path);
  if (ext != "BMP" && ext != "JPG" && ext != "JPEG" && ext != "TIF") return false;
  return ReadPicture(path);
}

// The new image is built aside and takes over m_image only when every step worked. A failed read
// therefore leaves the former picture, and the pointer already mailed out for it, in place; a good
// read frees it.
bool HPhotoView::ReadPicture(const char* path) {
  std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path));
  if (!file || !file->Load(path)) return false;
  HDIB dib;
  file->GetDib(dib);
  if (dib.GetWidth() > kMaxWidth || dib.GetHeight() > kMaxHeight) {
    ShowErrorBoxUi(Translate("Opening failed. Image size error."));
    return false;
  }
  auto image = std::make_unique<HImage>(dib);
  if (!image->GetPixels()) return false;
  m_image = std::move(image);
  return true;
}

// An unknown code gives an empty rectangle, which SaveScreenArea refuses for its zero width. Code
// 1 is 1368 pixels wide although its layout keys say 1024.
HRect HPhotoView::GetSaveArea(int32_t layoutCode) {
  static const struct {
    const char *x, *y;
    int32_t width, height;
  } kAreas[] = {{"IMAGE_SAVE_AREA_800_600_POSI_X", "IMAGE_SAVE_AREA_800_600_POSI_Y", 800, 600},
                {"IMAGE_SAVE_AREA_1024_768_POSI_X", "IMAGE_SAVE_AREA_1024_768_POSI_Y", 1368, 768},
                {"IMAGE_SAVE_AREA_640_480_POSI_X", "IMAGE_SAVE_AREA_640_480_POSI_Y", 640, 480}};
  if (layoutCode < 0 || layoutCode >= static_cast<int32_t>(std::size(kAreas))) return HRect(0, 0, 0, 0);
  const auto& a = kAreas[layoutCode];
  const int32_t x = HLayoutInfoFile::Instance().GetValue(a.x), y = HLayoutInfoFile::Instance().GetValue(a.y);
  return HRect(x, y, x + a.width, y + a.height);
}

bool HPhotoView::SavePicture(const char* path, int32_t layoutCode) {
  return SaveScreenArea(path, GetSaveArea(layoutCode));
}

bool HPhotoView::SaveScreenArea(const char* path, const HRect& rect) {
  if (!path || !*path) return false;
  const char* dot = std::strrchr(path, '.');
  if (!dot || !dot[1]) {
    ShowErrorBoxUi(Translate("Operation failed. The path of the file or directory is illegal."));
    return false;
  }
  const std::string ext = ExtensionOf(path);
  if (ext != "BMP" && ext != "JPG" && ext != "JPEG" && ext != "TIF" && ext != "PNG" && ext != "GIF") return false;
  // The area must lie wholly on the screen. This is settled before PrepareTarget gets the inquiry,
  // so a save that cannot work does not ask the user about an existing file.
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || rect.left < 0 || rect.top < 0 || rect.right > HImageCapture::kScreenWidth ||
      rect.bottom > HImageCapture::kScreenHeight)
    return false;
  HFileUtil util;
  HFileInquireDlgShow inquiry;
  // The largest save area at three bytes a pixel: 1368 x 768 x 3 / 1024 is 3078, and one more
  // makes 3079 KiB. The same room is asked for whatever the size of the area.
  constexpr uint32_t kNeededKiB = 1368 * 768 * 3 / 1024 + 1;
  if (!util.PrepareTarget(path, &inquiry, kNeededKiB)) {
    const int32_t error = util.GetError();
    if (error != FILE_ERR_NONE && error != FILE_ERR_REPLACE_REFUSED) ShowErrorBoxUi(HFileErrInfo::GetErrorText(error));
    return false;
  }
  std::vector<uint8_t> bits(static_cast<size_t>(width) * height * 3);
  HDIB dib(height, width, 24, bits.data());
  {
    HImageCapture capture(this, &rect);
    capture.Prepare();
    const HImage* shot = capture.Capture(0);
    // The shot is copied only at the exact size, because bits was sized from the rectangle. It is
    // used before Release and not after; with another size the method ends before Save.
    const bool whole = shot && shot->GetWidth() == width && shot->GetHeight() == height;
    if (whole) shot->CopyToDIB(dib);
    capture.Release();
    if (!whole) return false;
  }
  std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path));
  return file && file->SetDib(dib) && file->Save(path);
}

void HPhotoView::OnMail(HMessage& record) {
  // A param of 0x0100 has low byte 0 and high byte 1, so it saves the 1368 x 768 area; 0x0001
  // gives result 0 without saving.
  if (record.mailId == FILE_MAIL_HAND_OVER) {
    // Low byte 0 asks for a save; the high byte names the save area.
    record.result = (record.param & 0xFF) == 0 &&
                            SavePicture(reinterpret_cast<const char*>(record.data), record.param >> 8)
                        ? 1
                        : 0;
    return;
  }
  if (record.mailId != MEDIA_MAIL_LOAD) {
    HObject::OnMail(record);
    return;
  }
  const auto* path = reinterpret_cast<const char*>(record.data);
  if (!LoadPicture(path)) {
    record.result = 0;
    return;
  }
  record.result = 1;
  // The reply goes out before this method returns, so the requester has its picture by the time
  // its load call ends. Without a sender the picture is only loaded.
  if (record.sender) ReplyImage(record.sender->GetObjectId());
}

void HPhotoView::ReplyImage(int32_t requester) {
  // The picture stays the viewer's, valid until its next read.
  SendMail(requester, MEDIA_MAIL_SHOW_IMAGE, 0, reinterpret_cast<intptr_t>(m_image.get()));
  SendMail(requester, HSysFileHandler::kLoadedNotice, 0, 0);
}

// -------------------------------------------------------------- review player

HUltraPlayer::HUltraPlayer(HObject* parent) : HObject(parent, kId) {
  // The mask points into the static list of ReviewItems, which outlives every player. Open pushes
  // the address of m_mask itself, so the mask has to be popped before this object goes, as the
  // destructor does.
  m_mask.owner = this;
  m_mask.ids = ReviewItems().data();
  m_mask.count = static_cast<int32_t>(ReviewItems().size());
  m_mask.exclusive = 1;
}

HUltraPlayer::~HUltraPlayer() {
  if (HoldsMask()) SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  DeleteScreenChild(m_picture);
}

const std::vector<int32_t>& HUltraPlayer::ReviewItems() {
  static const std::vector<int32_t> kItems = {0xd1c2, 0x8004, 0x8005, 0x8007, 0xb03f, 0x800a, 0xc00c,
                                              0xd008, 0xb040, 0xe060, 0xe061, 0xe062, 0xe063, 0xe064,
                                              0xe065, 0xe066, 0xe067, 0xe068, 0xe069};
  return kItems;
}

// A missing file is refused before anything changes, so a review already running goes on. A
// failure in Play ends in Close, which leaves the mode entered here and takes the mask away.
bool HUltraPlayer::Open(const char* path) {
  if (!IsPlainFile(path)) {
    ShowErrorBoxUi(Translate("Specified file or directory does not exist."));
    return false;
  }
  // A second file replaces the first without a close: the mask stands
  // once, whichever of the two needs it.
  const bool masked = HoldsMask();
  // HoldsMask follows m_path, so it is asked before and after the change. The mask is pushed only
  // when the answer turns from no to yes, and popped only when it turns from yes to no.
  m_path.assign(path, std::min(std::strlen(path), kMaxPath));
  if (HoldsMask() && !masked) SendMail(UI_CENTER_ID, UI_MAIL_PUSH_MASK, 0, reinterpret_cast<intptr_t>(&m_mask));
  if (!HoldsMask() && masked) SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  Enter(this, kRunMode);
  if (!Play()) {
    Close();
    return false;
  }
  return true;
}

bool HUltraPlayer::Play() {
  const int32_t viewer = MediaViewerOf(m_path.c_str());
  if (viewer < 0) return false;
  bool played = false;
  if (viewer == 0) {
    // The system's own file: the loaded frames replace the picture.
    delete m_picture;
    m_picture = nullptr;
    PublishMail(kOwnFileLoading, 0, 0);
    HSysFileHandler loader(this);
    played = loader.LoadFile(m_path.c_str());
  } else {
    // The picture viewer answers during this call, so OnMail has already run ShowImage when
    // kReviewStarted goes out.
    played = SendMail(viewer, MEDIA_MAIL_LOAD, 0, reinterpret_cast<intptr_t>(m_path.c_str())) != 0;
  }
  if (played) PublishMail(kReviewStarted, 0, 0);
  return played;
}

// Also the way out of a failed Open, when there may be no picture; deleting null does nothing. The
// path is cleared last because HoldsMask depends on it and must still answer for the file being
// closed.
void HUltraPlayer::Close() {
  delete m_picture;
  m_picture = nullptr;
  Leave();
  PublishMail(kReviewEnded, 0, 0);
  // The progress bar a load may have shown goes with the review.
  SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_SHOW, 0, 0);
  if (HoldsMask()) SendMail(UI_CENTER_ID, UI_MAIL_POP_MASK, 0, reinterpret_cast<intptr_t>(this));
  m_path.clear();
}

void HUltraPlayer::ShowImage(const HImage* image) {
  if (!image) {
    ShowWarningBoxUi(Translate("Error Image!"));
    Close();
    return;
  }
  // The window is made for the first picture and reused for later ones, until Close or one of the
  // system's own files removes it.
  if (m_picture) {
    m_picture->ShowImage(image);
    return;
  }
  const int32_t x = Layout("REVIEW_POSI_X"), y = Layout("REVIEW_POSI_Y");
  m_picture = new HZoomScrnPicCtrl(Screen(), -2, x, y, x + Layout("REVIEW_BITMAP_WIDTH"),
                                   y + Layout("REVIEW_BITMAP_HEIGHT"), image, this);
}

void HUltraPlayer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case FILE_MAIL_HAND_OVER:
      if (record.param == kFileShow) record.result = Open(reinterpret_cast<const char*>(record.data)) ? 1 : 0;
      if (record.param == kFileClose) Close();
      return;
    case MEDIA_MAIL_SHOW_IMAGE:
      ShowImage(reinterpret_cast<const HImage*>(record.data));
      return;
    case INPUT_MAIL_CLOSE:
      // The picture's Exit: the picture goes, and the patient side leaves the review.
      Close();
      PostMail(PATIENT_APP_OBJECT_ID, MEDIA_MAIL_REVIEW_CLOSED, 0, 0);
      return;
    default:
      HObject::OnMail(record);
  }
}

// ---------------------------------------------------------------- demo player

HShowcastPlayCtrl::HShowcastPlayCtrl(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(MEDIA_MAIL_DEMO_START, ANY_SENDER);
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  if (!catalog.Exists(MEDIA_FUNC_DEMO_SETTINGS)) {
    HFuncItem item;
    item.Set(MEDIA_FUNC_DEMO_SETTINGS, 21, 0, kId, MEDIA_MAIL_DEMO_SETTINGS, 0, 0, 0, "Reprise Setting", 0, "", 0);
    catalog.AddItem(item);
  }
}

// The window goes here and m_shown, a member, only after this body, so the window does not outlive
// the image it was given. Unlike Stop, this leaves the demo settings as they are.
HShowcastPlayCtrl::~HShowcastPlayCtrl() {
  GetFuncItemCatalog().RemoveItem(MEDIA_FUNC_DEMO_SETTINGS);
  UnsubscribeMail(MEDIA_MAIL_DEMO_START, ANY_SENDER);
  if (m_listening) {
    UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_listening = false;
  }
  DeleteScreenChild(m_fullScreen);
}

void SetRepriseItemAvailable(HObject& sender, bool on) {
  static const int32_t kItem = HShowcastPlayCtrl::kRepriseItem;
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, on ? kOneItemOn : kOneItemOff, reinterpret_cast<intptr_t>(&kItem));
}

// Does nothing when no folder is configured. The list has one entry, at index 0, so start entry 1
// matches none and play begins at the first file found.
void HShowcastPlayCtrl::Start() {
  const char* folder = HEnvironmentConfig::Instance().GetValue("SHOWCAST_DEMO_PATH");
  if (!folder || !*folder) return;
  // The demo folder (and its sub-folders) on loop.
  Play({NormalizeFolderPath(folder)}, 1, kDefaultInterval, true);
}

bool HShowcastPlayCtrl::Play(const std::vector<std::string>& entries, int32_t startEntry, int32_t interval,
                             bool loop) {
  return StartList(entries, startEntry, interval, loop) && BeginPlay();
}

bool HShowcastPlayCtrl::StartList(const std::vector<std::string>& entries, int32_t startEntry, int32_t interval,
                                  bool loop) {
  // A start while playing replaces the list; one that holds no file ends
  // the run it would have replaced.
  auto list = std::make_unique<HMediaPlayList>(entries, startEntry, loop);
  if (list->IsEmpty()) {
    if (IsPlaying()) Stop();
    ShowErrorBoxUi(Translate("Load Failed!"));
    return false;
  }
  m_playList = std::move(list);
  // Cleared so that StepAndLoad reads the first file even when the run before was showing the same
  // one.
  m_current.clear();
  SetRepriseItemAvailable(*this, false);
  m_interval = interval;
  return true;
}

bool HShowcastPlayCtrl::BeginPlay() {
  // The flag keeps a start during play from subscribing twice, and tells Stop and the destructor
  // whether there is something to cancel.
  if (!m_listening) {
    SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_listening = true;
  }
  if (LoadNext(true)) return true;
  Stop();
  return false;
}

void HShowcastPlayCtrl::RunSettings() {
  if (IsPlaying() || HShowcastPlayDlg::Current()) return;
  HShowcastPlayDlg dialog(0, 0, kSettingsWidth, kSettingsHeight);
  if (dialog.DoModal() != DIALOG_OK) return;
  const HDemoSettings& s = DemoSettings();
  // Custom entries start at the chosen row; the demo folder at its first file.
  const std::vector<std::string> entries = dialog.GetPlayEntries();
  Play(entries, s.defaultList ? 0 : dialog.GetStartRow(), s.interval, s.repeat != 0);
}

// Each failure takes one file out of the list, so the loop ends at the latest when none is left,
// and the callers then stop. The hold is released only after a success: with A missing and B good,
// A is erased, index 0 is now B, the held step stays there and B is shown.
bool HShowcastPlayCtrl::LoadNext(bool forward) {
  const int32_t direction = forward ? 1 : 0;
  while (m_playList && !m_playList->IsEmpty()) {
    if (StepAndLoad(direction)) {
      m_playList->SetHold(false);
      return true;
    }
    // The next step lands on the file after (or before) the one dropped.
    m_playList->EraseCurrent(direction);
  }
  return false;
}

bool HShowcastPlayCtrl::StepAndLoad(int32_t direction) {
  m_playList->Step(direction);
  const std::string path = m_playList->GetCurrent();
  if (!IsMediaFileExist(path.c_str())) return false;
  // One file on loop stays on screen without being read again.
  if (!m_current.empty() && strcasecmp(m_current.c_str(), path.c_str()) == 0) return true;
  return LoadFile(path);
}

bool HShowcastPlayCtrl::LoadFile(const std::string& path) {
  const int32_t viewer = MediaViewerOf(path.c_str());
  // Viewer 0 is refused as well as -1. SFR and MFR files pass the list's type test, but only the
  // review player reads them, so LoadNext drops them from the demo.
  if (!IsPlainFile(path.c_str()) || viewer <= 0) return false;
  if (SendMail(viewer, MEDIA_MAIL_LOAD, 0, reinterpret_cast<intptr_t>(path.c_str())) == 0) return false;
  m_current = path.substr(0, kMaxPath);
  // Counted from the end of the load, so a slow read does not shorten the time the picture stands.
  m_startTick = GetTickCount10ms();
  return true;
}

void HShowcastPlayCtrl::ShowImage(const HImage* image) {
  if (!image) return;
  // The viewer keeps its picture only until its next read.
  auto copy = std::make_unique<HImage>(*image);
  if (!m_fullScreen) {
    m_fullScreen = new HShowcastFullScreen(Screen(), kFullScreenId, copy.get(), kFullScreenWidth, kFullScreenHeight);
    m_fullScreen->Show();
  } else {
    m_fullScreen->SetImage(copy.get());
  }
  // The old image is freed here, after the window has been given the new one; the other way round
  // the window could still be using a freed image. Moving the owner leaves the image where it is,
  // so the pointer just handed over stays valid.
  m_shown = std::move(copy);
}

// The order matters twice: the window goes before the image it shows, and the settings are stored
// before the list is dropped, since the loop flag is read from it.
void HShowcastPlayCtrl::Stop() {
  delete m_fullScreen;
  m_fullScreen = nullptr;
  m_shown.reset();
  if (m_listening) {
    UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_listening = false;
  }
  // What this run played is what the settings dialog offers next.
  if (m_playList) {
    DemoSettings().interval = m_interval;
    DemoSettings().repetitionMode = m_playList->IsLooping() ? HDemoSettings::kRepeat : HDemoSettings::kNoRepeat;
  }
  m_playList.reset();
  m_current.clear();
  m_interval = -1;
  SetRepriseItemAvailable(*this, true);
}

void HShowcastPlayCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEDIA_MAIL_DEMO_START:
      Start();
      return;
    case MEDIA_MAIL_DEMO_SETTINGS:
      RunSettings();
      return;
    case INPUT_MAIL_CLOSE:
      // Only a playing demo takes the close mail, and it marks the mail so that other listeners
      // can tell it is taken.
      if (!IsPlaying() || IsHandled(record)) return;
      Stop();
      MarkHandled(record);
      return;
    case LOOP_MAIL_IDLE_TICKS:
      // The interval is in seconds and a tick is 10 ms: an interval of 5 gives 500, so the next
      // file is due once 501 ticks have passed. Stop follows only when no file left in the list
      // can be shown.
      if (IsPlaying() && GetTickCount10ms() - m_startTick > static_cast<uint32_t>(m_interval) * 100u &&
          !LoadNext(true))
        Stop();
      return;
    case MEDIA_MAIL_NEXT_PAGE:
    case MEDIA_MAIL_PREV_PAGE:
      if (IsPlaying() && !LoadNext(record.mailId == MEDIA_MAIL_NEXT_PAGE)) Stop();
      return;
    case MEDIA_MAIL_SHOW_IMAGE:
      ShowImage(reinterpret_cast<const HImage*>(record.data));
      return;
    case HSysFileHandler::kLoadedNotice:
      m_startTick = GetTickCount10ms();
      return;
    default:
      HObject::OnMail(record);
  }
}
