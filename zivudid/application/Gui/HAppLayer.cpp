#include "zivudid/application/Gui/HAppLayer.h"

#include <algorithm>
#include <memory>

#include "zivudid/application/Gui/HBodyMarkInterfaceImp.h"
#include "zivudid/application/Gui/HBodyMarkPresetParamImp.h"
#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "zivudid/application/Gui/HMeasGUIMsgProcessor.h"
#include "zivudid/application/Gui/HMeasRulerView.h"
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/preset/HAppTempStore.h"
#include "zivudid/application/preset/HCommentPresetDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/ultrasys/src/algorithm/HAppImgSet.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/results/HMeasResultFactory.h"
#include "zivudid/component/measure/results/HResultView.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"

namespace {
constexpr int32_t kProjectOptionColorZivudid = 18;
}  // namespace

// ------------------------------------------------------------ application layer

HAppLayer::HAppLayer(HObject* parent, int32_t id) : HLayer(parent, id) {
  SetFocusable();
  CreateChildMailQueue(32);
  m_measGuiProcessor = new HMeasGUIMsgProcessor(this, MEAS_GUI_PROCESSOR_ID);
  CreateCursorCoolBar();
}

HAppLayer::~HAppLayer() {
  // The agent is a plain object among the layer's children; it goes first so
  // that it gives the soft-key bar back while the screen still stands.
  delete m_measGuiProcessor;
  m_measGuiProcessor = nullptr;
}

namespace {
// The soft keys' Clear All, on the comment and the body-mark keys alike.
constexpr int32_t kClearAllFunction = MENU_FUNC_CLEAR_ALL, kClearFunction = MENU_FUNC_CLEAR;

// The body-mark layer of the image screen: in body-mark mode the soft keys
// offer Exit, the next library, showing or hiding the marks, and Clear All.
class HAppBodyMarkLayer : public HBodyMarkLayer {
 public:
  HAppBodyMarkLayer(HObject* parent, int32_t id) : HBodyMarkLayer(parent, id, nullptr, 0) {
    SubscribeMail(DISP_FORMAT_MAIL, ANY_SENDER);
    SubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  }
  ~HAppBodyMarkLayer() override {
    UnsubscribeMail(DISP_FORMAT_MAIL, ANY_SENDER);
    UnsubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  }
  void OnMail(HMessage& record) override {
    if (record.mailId == FREEZE_MAIL_ANNOUNCE) {
      // Scanning again, the pictures started their captures over with no
      // marks of their own, while their docks still show them: once the
      // images stand in the layout, they take them back.
      if (record.data == 0) PostMail(GetObjectId(), DISP_FORMAT_MAIL, 1, 0);
      return;
    }
    if (record.mailId == APP_IMG_RECORD_REFRESHED) {
      // A picture that stands still while the others scan keeps (or, in a
      // layout of several, gets) the dock of its area.
      if (const auto* image = reinterpret_cast<const HAppImgRec*>(record.data))
        DockForArea(image->imageId,
                    HRect(image->left, image->top, image->left + image->width, image->top + image->height));
      return;
    }
    if (record.mailId != DISP_FORMAT_MAIL) {
      HBodyMarkLayer::OnMail(record);
      return;
    }
    // A display format was put up: once the image layer has made its views
    // (the mail comes back posted, parameter 1), the marks of another
    // layout go with their docks. A format put up again over the same
    // images in the same places (a freeze) keeps them.
    if (record.param != 1) {
      PostMail(GetObjectId(), DISP_FORMAT_MAIL, 1, 0);
      return;
    }
    std::vector<int32_t> live;
    std::vector<std::pair<int32_t, HRect>> areas = ShownBImages(live);
    if (areas == m_areas) {
      // The images shown may have started over or been joined by others
      // (a strip, a spectrum): they keep what the docks show.
      ReportShownMarks();
      return;
    }
    m_areas = std::move(areas);
    // The images keep the marks' records and a new dock lays what its
    // image keeps. Two or more B images: a dock over each, marks going to
    // the current one. One: its dock lies over the whole image area.
    Relayout(m_areas.size() > 1 ? m_areas : std::vector<std::pair<int32_t, HRect>>{});
    if (m_areas.size() == 1) {
      SetDefaultArea(m_areas.front().first);
      RestoreDocks();
    }
    TakeKeptMarks(live);
  }
  int32_t ActiveAreaId() const override {
    const auto* images = dynamic_cast<const HGraphObject*>(FindObjectById(IMAGE_LAYER_ID));
    if (!images) return -1;
    for (const HGraphObject* c : images->GraphChildren())
      if (const auto* view = dynamic_cast<const HBImageView*>(c); view && view->GetProxy() && view->GetProxy()->IsCurrent())
        return view->GetImgId();
    return -1;
  }

 private:
  // The B images the image layer shows, by image id, with their pictures'
  // windows, in the layer's order; `live` gets the ids of those that scan.
  std::vector<std::pair<int32_t, HRect>> ShownBImages(std::vector<int32_t>& live) const {
    std::vector<std::pair<int32_t, HRect>> out;
    const auto* images = dynamic_cast<const HGraphObject*>(FindObjectById(IMAGE_LAYER_ID));
    if (!images) return out;
    for (const HGraphObject* c : images->GraphChildren())
      if (const auto* view = dynamic_cast<const HBImageView*>(c); view && view->GetProxy()) {
        const HViewImgQuery& image = *view->GetProxy();
        const int32_t x = image.GetRectX(), y = image.GetRectY();
        out.emplace_back(view->GetImgId(), HRect(x, y, x + image.GetRectWidth(), y + image.GetRectHeight()));
        if (image.IsLive()) live.push_back(view->GetImgId());
      }
    return out;
  }
  // A picture that scans shows the system's current marks: where the new
  // layout's scanning picture keeps none (its capture started over), it
  // takes the ones the keeper took from the layout before, and the images
  // shown as one with it (a strip, a spectrum) keep them as well. A frozen
  // picture, and one opened from a file, keeps what it recorded.
  void TakeKeptMarks(const std::vector<int32_t>& live) {
    std::array<BodyMarkRecord, HBodyMarkDock::kSlots> kept;
    bool read = false, any = false;
    ReportShownMarks();
    for (int32_t i = 0; i < kDocks; ++i) {
      HBodyMarkDock* dock = GetDock(i);
      if (!dock || dock->MarkCount() > 0 || std::find(live.begin(), live.end(), dock->AreaId()) == live.end()) continue;
      if (!read) any = ReadKeptMarks(kept);
      read = true;
      if (any) dock->TakeRecords(kept);
    }
  }
  void ReportShownMarks() {
    for (int32_t i = 0; i < kDocks; ++i)
      if (HBodyMarkDock* dock = GetDock(i); dock && dock->MarkCount() > 0) dock->ReportRecords();
  }
  // False when the keeper keeps no mark.
  static bool ReadKeptMarks(std::array<BodyMarkRecord, HBodyMarkDock::kSlots>& kept) {
    uint8_t blocks[HBodyMarkDock::kSlots * HSystemBodyMarkParaKeeper::kRecordBytes];
    for (int32_t s = 0; s < HBodyMarkDock::kSlots; ++s) BodyMarkRecord().Encode(blocks + s * HSystemBodyMarkParaKeeper::kRecordBytes);
    HObject().SendMail(BODY_MARK_KEEPER_ID, HSystemBodyMarkParaKeeper::kReadMail, 0, reinterpret_cast<intptr_t>(blocks));
    bool any = false;
    for (int32_t s = 0; s < HBodyMarkDock::kSlots; ++s) {
      BodyMarkRecord r;
      if (!r.Decode(blocks + s * HSystemBodyMarkParaKeeper::kRecordBytes)) r = BodyMarkRecord();
      any = any || !r.IsEmpty();
      kept[static_cast<size_t>(s)] = r;
    }
    return any;
  }
  std::vector<std::pair<int32_t, HRect>> m_areas;
};
}  // namespace

void HAppLayer::CreateLayers() {
  m_commentLayer = new HCommentLayer(this, COMMENT_LAYER_ID);
  m_layers[0] = m_commentLayer;
  // The body marks reach the application's data through its interface;
  // their soft keys and help texts print values through shared converters.
  InstallBodyMarkPresetParam();
  InstallBodyMarkAppInterfaces();
  InstallAnnotationConverters();
  m_bodyMarkLayer = new HAppBodyMarkLayer(this, BODY_MARK_LAYER_ID);
  m_layers[1] = m_bodyMarkLayer;
  // Until the display layouts hand their areas over, body marks lie on the
  // first B image.
  m_bodyMarkLayer->SetDefaultArea(HBackendControllers::kFirstBImageId);
  auto* bodyMarkFront = new HBodyMarkLayerMng(m_bodyMarkLayer, BODY_MARK_LAYER_MNG_ID, m_bodyMarkLayer);
  bodyMarkFront->FollowMail(APP_IMG_RECORD_REFRESHED);
  m_measLayer = new HMeasLayer(this, MEAS_LAYER_ID);
  // A new run reads the result window's placements anew.
  ResetResultWindowPlacements();
  GetMeasFactoryHolder().Set(new HKT30MeasFactory);
  SetMeasResultViewMaker([](HMeasLayer* layer) -> HObject* {
    return new HResultView(layer, MEAS_RESULT_VIEW_ID, 0, 0, false);
  });
  SetMeasResultLayoutReset([](HObject* view) {
    if (auto* r = dynamic_cast<HResultView*>(view)) r->OnImageLayoutChanged();
  });
  m_measLayer->SetRulerView(new HBImageRulerView);
  m_measLayer->SetSpectrumRulerView(new HSpectrumRulerView);
  m_measLayer->SetMRulerView(new HMStripRulerView);
  new HMeasLiveWatcher(m_measLayer);
  m_layers[2] = m_measLayer;
  new HImg2MeasLayerMsgProcessor(m_measLayer, IMG_TO_MEAS_PROCESSOR_ID, m_measLayer);
  m_paramLayer = new HParamLayer(this, PARAM_LAYER_ID);
  m_layers[3] = m_paramLayer;
  m_imageLayer = new HImageLayer(this, IMAGE_LAYER_ID);
  m_layers[4] = m_imageLayer;
  m_staticImgLayer = new HStaticImgLayer(this, STATIC_IMG_LAYER_ID);
  m_layers[5] = m_staticImgLayer;
  for (HGraphObject* layer : m_layers) layer->Show();
}

void HAppLayer::InitParamLayer() {
  if (m_paramLayer) m_paramLayer->Init();
}

void HAppLayer::RefreshParamLogo() {
  if (m_paramLayer) m_paramLayer->RefreshLogoAndHospital();
}

void HAppLayer::CreateCursorCoolBar() {
  if (Layout("MUF_CURSOR_COOLBAR_ON") != 1) return;
  // Without the colour option the bar waits below the visible screen.
  const int32_t y = HProjectOption::GetInstance().GetValue(kProjectOptionColorZivudid) != 0
                        ? Layout("MUF_CURSOR_COOLBAR_POSI_Y")
                        : Layout("MUF_SCREEN_HEIGHT");
  // The system layer may have built the bar already; there is one bar only.
  auto* cool = dynamic_cast<HCoolBar*>(FindObjectById(CURSOR_COOL_BAR_ID));
  if (cool) {
    cool->MoveTo(Layout("MUF_CURSOR_COOLBAR_POSI_X"), y);
  } else {
    HGraphObject* sysLayer = GetSystemLayer();
    if (!sysLayer) return;
    cool = ::CreateCursorCoolBar(sysLayer, y);
  }
  cool->SetBackColor(static_cast<uint32_t>(Layout("Main_Color_Dark")));
  // Above the system layer's other children (the last child draws on top).
  cool->MoveToBack();
}

void HAppLayer::MoveLayer(intptr_t id, bool onTop) {
  // In the graph tree the last child draws on top and the first beneath the
  // others: a layer raised over the rest goes to the end of the children.
  for (HGraphObject* layer : m_layers) {
    if (!layer || layer->GetObjectId() != id) continue;
    if (onTop)
      layer->MoveToBack();
    else
      layer->MoveToFront();
    return;
  }
}

void HAppLayer::SetBlankCover(bool on) {
  if (!on) {
    delete m_blankCover;
    m_blankCover = nullptr;
    return;
  }
  if (m_blankCover) return;
  m_blankCover = new HGraphGroup(this, -1, 0, 0, GetRect().Width(), GetRect().Height());
  m_blankCover->SetMouseTransparent(false);
  m_blankCover->SetVisibleFlag(true);
  m_blankCover->Show();
}

void HAppLayer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case APP_LAYER_MAIL_TO_BACK:
      MoveLayer(record.data, true);
      return;
    case APP_LAYER_MAIL_TO_FRONT:
      MoveLayer(record.data, false);
      return;
    case APP_LAYER_MAIL_BLANK_COVER:
      SetBlankCover(record.data != 0);
      return;
    case APP_LAYER_MAIL_DROP_IMAGE_LAYER:
      if (m_imageLayer) {
        std::replace(std::begin(m_layers), std::end(m_layers), static_cast<HGraphObject*>(m_imageLayer),
                     static_cast<HGraphObject*>(nullptr));
        delete m_imageLayer;
        m_imageLayer = nullptr;
      }
      return;
    default:
      HLayer::OnMail(record);
  }
}

// ---------------------------------------------------------------- comment layer

namespace {
// The board of the image screen: while a comment mode is on the soft keys
// offer the line key and Clear All.
class HAppCommentBoard : public HCommentBoard {
 public:
  HAppCommentBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, HCommentMenu* menu,
                   int32_t kind)
      : HCommentBoard(parent, id, x, y, width, height, menu, kind) {
    // The general preset's comment font size; none answering leaves the
    // smallest.
    SetFontSize(GetCommentPresetParamCheck().GetDefaultFontSize());
    // The English switch as the temporary application data keeps it from
    // the last run, while the application is there to ask.
    if (SendMail(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) != 0)
      RestoreEnglish(SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_GET_MENU_LANGUAGE, 0, 0) != 0);
    SubscribeMail(APP_IMG_MODE_CHANGED, ANY_SENDER);
    SubscribeMail(APP_IMG_LIVE_AGAIN, ANY_SENDER);
  }
  void OnMail(HMessage& record) override {
    // A display mode change takes the comments off its live current image,
    // and images running again take them off every live one, when the
    // general preset says changes clear them.
    if ((record.mailId == APP_IMG_MODE_CHANGED || record.mailId == APP_IMG_LIVE_AGAIN) && record.data &&
        IsClearOnChange()) {
      const auto* set = reinterpret_cast<const HAppImgSet*>(record.data);
      for (int32_t i = 0; i < set->count && i < HAppImgSet::kFirstGroup; ++i)
        if (const HAppImgRec* area = set->items[i];
            area && area->live && (record.mailId == APP_IMG_LIVE_AGAIN || area->display))
          EraseCommentsUnder(HRect(area->left, area->top, area->left + area->width, area->top + area->height));
    }
    HCommentBoard::OnMail(record);
  }
  ~HAppCommentBoard() override { HAppCommentBoard::ReleaseSoftKeys(); }
  void ShowSoftKeys() override {
    if (!m_keys) m_keys = std::make_unique<HMultiButtonResApplicant>(this);
    if (m_keys->Query(0xFFFF)) return;
    HMultiButtonPackageSpec package;
    for (int32_t function :
         {MEAS_EXIT_KEY_ITEM, COMMENT_FUNC_FONT_SIZE, kClearFunction, COMMENT_FUNC_ERASE_ALL, COMMENT_FUNC_ABC_DISPLAY,
          COMMENT_FUNC_TRACE, kClearAllFunction, COMMENT_FUNC_ARROW_SIZE, COMMENT_FUNC_LIBRARY, COMMENT_FUNC_ENGLISH,
          COMMENT_FUNC_DELETE_WORD, COMMENT_FUNC_SET_HOME, COMMENT_FUNC_HOME}) {
      if (const HParamToStr* value = CommentValueConverter(function))
        package.AddButton(new HParamMultiButtonSpec(function, value, false, SOFTKEY_ANY_SENDER));
      else
        package.AddButton(new HCmdMultiButtonSpec(function));
    }
    m_keys->Apply(&package, Translate("ABC"), 0, 2);
  }
  void ReleaseSoftKeys() override {
    if (m_keys && m_keys->Query(0xFFFF)) m_keys->Release(0xFFFF);
  }
  // The comment library page in Setup, for the exam the key names (its
  // parameter 79: the current one); the menu's library becomes the exam's
  // first one that holds comments.
  void OpenPresetPanel(HMessage& mail) override {
    HObject* setup = FindObjectById(SETUP_TREE_DIALOG_ID);
    if (!setup) return;
    const int32_t exam =
        mail.param == COMMENT_PRESET_FOR_CURRENT_EXAM ? GetCommentPresetParamCheck().GetCurrentExamKey() : static_cast<int32_t>(mail.data);
    CloseSetupPage();
    ShowSetupPage(new HCommentPresetDlg(setup, kPresetPanelId, 200, 0, exam), kPresetPanelId);
    HCommentLibDefPool::ProbeLibIteratorForMenu libs(exam, true);
    if (libs.GetCount() > 0) SetLibrary(libs.GetAt(0));
  }
  static constexpr int32_t kPresetPanelId = 946;
  // Under the first language the built-in terms are not offered in English
  // as well.
  bool OffersEnglishTexts() override { return GetCommentPresetParamCheck().GetLanguage() != 1; }
  // The general preset's comment setting, asked at every change so that a
  // new preset counts at once.
  bool IsClearOnChange() override { return GetCommentPresetParamCheck().IsClearOnChange(); }

 private:
  std::unique_ptr<HMultiButtonResApplicant> m_keys;
};
}  // namespace

HCommentLayer::HCommentLayer(HObject* parent, int32_t id) : HLayer(parent, id) {
  SetFocusable();
  m_menu = new HCommentMenu(this);
  m_board = new HAppCommentBoard(this, COMMENT_BOARD_ID, Layout("COMMENT_AREA_X"), Layout("COMMENT_AREA_Y"),
                              Layout("COMMENT_AREA_WIDTH"), Layout("COMMENT_AREA_HEIGHT"), m_menu, 11);
  m_board->Show();
  SubscribeMail(SCREEN_MAIL_REDRAWN, ANY_SENDER);
}

HCommentLayer::~HCommentLayer() { UnsubscribeMail(SCREEN_MAIL_REDRAWN, ANY_SENDER); }

void HCommentLayer::ProcessMail(HMessage& record) {
  // When the screen resets its focus, typing goes to the comments again,
  // unless a dialog shown in the system layer holds it: a box that came and
  // went over Setup redraws the screen, and the user types on in Setup.
  if (record.mailId == SCREEN_MAIL_REDRAWN) {
    HGraphObject* dialogs = GetSystemLayer();
    HGraphObject* held = dialogs && dialogs->IsFocused() ? dialogs->GetFocusLeaf() : nullptr;
    if (held && held != dialogs && held->IsShown()) return;
    if (!IsFocused()) SetFocus();
    return;
  }
  OnMail(record);
}

void HCommentLayer::OnKey(HMessage& key) { m_board->OnKey(key); }

void HCommentLayer::LoseFocus() {
  if (SendMail(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) == 1) {
    // Typing a comment may have switched the input language; these two
    // languages get theirs back when it ends.
    const intptr_t language = SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 24, 0);
    if (language == 1 || language == 13) SendMail(IME_MANAGER_ID, GuiIds::kMailRestoreLanguage, 0, language);
  }
  const std::string* typed = m_board->GetTypedComment();
  if (typed && !typed->empty()) {
    m_board->CommitTyped();
    m_board->EndEditing();
  }
  HLayer::LoseFocus();
}

void HCommentLayer::GetInitialCursorPosition(int32_t& x, int32_t& y) {
  int16_t px = 0, py = 0;
  int32_t cw = 0, ch = 0;
  GetMouseInfo(px, py, cw, ch);
  const HRect& board = m_board->GetRect();
  if (px >= board.left && px < board.right && py >= board.top && py < board.bottom) {
    x = px;
    y = py;
    return;
  }
  m_board->GetRememberedPosition(x, y);
  if (x != 0 || y != 0) return;
  x = (board.left + board.right) / 2;
  y = (board.top + board.bottom) / 2;
}

// ----------------------------------------------------------- static image layer

namespace {
// The mails after which a shown picture must go: the screens and modes that
// replace the image.
constexpr int32_t kEndingMails[] = {1282, 1312, 1552, 2243, 2265, 2893, 2897,
                                    2899, 3462, 3463, 3761, 3777, 3936, 3953};
}  // namespace

HMeasPicture::~HMeasPicture() { SendMail(STATIC_IMG_LAYER_ID, STATIC_IMG_MAIL_PICTURE_GONE, 0, reinterpret_cast<intptr_t>(this)); }

HStaticImgLayer::HStaticImgLayer(HObject* parent, int32_t id) : HLayer(parent, id) {
  for (int32_t mail : kEndingMails) SubscribeMail(mail, ANY_SENDER);
}

HStaticImgLayer::~HStaticImgLayer() {
  Clear();
  UnsubscribeAllMails();
}

void HStaticImgLayer::SubscribeEnding(bool on) {
  for (int32_t mail : {int32_t{PANEL_MAIL_INPUT_ANNOUNCE}, int32_t{STATIC_IMG_MAIL_END}}) {
    if (on)
      SubscribeMail(mail, ANY_SENDER);
    else
      UnsubscribeMail(mail, ANY_SENDER);
  }
}

void HStaticImgLayer::OnMail(HMessage& record) {
  const int32_t id = record.mailId;
  if (id == STATIC_IMG_MAIL_SHOW) {
    ShowImage(reinterpret_cast<const HStaticImageRecord*>(record.data));
    SubscribeEnding(true);
    m_keyCountdown = 1;
    m_shown = true;
    return;
  }
  if (id == PANEL_MAIL_INPUT_ANNOUNCE) {
    // Only the keys that act on the image count; the picture survives the
    // first of them and goes with the second.
    const auto* keyClass = reinterpret_cast<const int32_t*>(record.data);
    if (!keyClass) return;
    const int32_t k = *keyClass;
    if (k != 0 && k != 1 && k != 2 && k != 4 && k != 13) return;
    if (--m_keyCountdown < 0 && m_shown) {
      SubscribeEnding(false);
      Clear();
      m_shown = false;
    }
    return;
  }
  if (id == STATIC_IMG_MAIL_END || id == STATIC_IMG_MAIL_END_DIRECT ||
      std::find(std::begin(kEndingMails), std::end(kEndingMails), id) != std::end(kEndingMails)) {
    if (m_shown) {
      SubscribeEnding(false);
      m_shown = false;
    }
    Clear();
    return;
  }
  if (id == STATIC_IMG_MAIL_PICTURE_GONE) {
    if (record.data == reinterpret_cast<intptr_t>(m_imagePicture)) m_imagePicture = nullptr;
    if (record.data == reinterpret_cast<intptr_t>(m_extraPicture)) m_extraPicture = nullptr;
    return;
  }
  HLayer::OnMail(record);
}

HMeasPicture* HStaticImgLayer::ShowPart(HObject* parent, const HDIB& bitmap, int32_t left, int32_t top,
                                        int32_t right, int32_t bottom, HLargeBuffer& pixels) {
  // Only the part of the rectangle that lies on the bitmap is read.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, bitmap.GetWidth());
  bottom = std::min(bottom, bitmap.GetHeight());
  if (right <= left || bottom <= top || bitmap.GetBitCount() != 24 || !bitmap.GetBits()) return nullptr;
  const int32_t width = right - left, height = bottom - top;
  auto* out = static_cast<uint32_t*>(AllocBuffer(pixels, static_cast<size_t>(width) * height * 4));
  if (!out) return nullptr;
  pixels.inUse = 1;
  const uint8_t* bits = bitmap.GetBits();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = bits + (static_cast<size_t>(top + y) * bitmap.GetWidth() + left) * 3;
    for (int32_t x = 0; x < width; ++x, src += 3)
      *out++ = uint32_t{src[0]} | (uint32_t{src[1]} << 8) | (uint32_t{src[2]} << 16);
  }
  auto* picture = new HMeasPicture(parent, 0, left, top, width, height);
  picture->SetPixels(static_cast<const uint32_t*>(pixels.data));
  picture->SetMouseTransparent(true);
  picture->Show();
  return picture;
}

void HStaticImgLayer::ShowImage(const HStaticImageRecord* record) {
  Clear();
  if (!record || !record->bitmap) return;
  m_imagePicture =
      ShowPart(this, *record->bitmap, record->left, record->top, record->right, record->bottom, m_imagePixels);
  if (record->extraBottom - record->extraTop > 0) {
    // Above every layer: the system layer holds it.
    if (HGraphObject* sysLayer = GetSystemLayer())
      m_extraPicture = ShowPart(sysLayer, *record->bitmap, record->extraLeft, record->extraTop, record->extraRight,
                                record->extraBottom, m_extraPixels);
  }
}

void HStaticImgLayer::Clear() {
  delete m_imagePicture;
  delete m_extraPicture;
  m_imagePicture = m_extraPicture = nullptr;
  FreeBuffer(m_imagePixels);
  FreeBuffer(m_extraPixels);
}
