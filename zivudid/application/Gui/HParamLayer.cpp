/*
 * Builds the information layer of the screen: the patient, operator and hospital texts, date and
 * time, logo, thumbnail frame and short-lived volume and display bars. Positions and colours come
 * from the layout, while contents come from stores asked by mail or from mails that OnMail
 * dispatches. The constructor makes the fixed widgets before subscribing, and Init adds what
 * depends on the running application. The volume and display bars count idle ticks and, once
 * expired, ask through a queue to be removed, because they must not be deleted inside their own
 * handler. Presses on the texts, the logo and the USB spot become input events or mails.
 */
#include "zivudid/application/Gui/HParamLayer.h"

#include <algorithm>
#include <string>

#include "graphics/src/HFontConfig.h"
#include "graphics/src/Hfontdesc.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientText.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/application/UltraSys/HKeyArbiter.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/component/Maintenance/HMaintMails.h"

namespace {
constexpr int32_t kUsbFunction = USB_TOOL_FUNC, kPatientFunction = 0xB003;
constexpr int32_t kProjectOptionManufacturer = 17;

HFontAttribute TopFont(bool english) {
  return english ? HFontConfig::Instance().GetEnglishFont("Top") : HFontConfig::Instance().GetChineseFont("Top");
}

void ApplyTopFont(HWidget* w) { w->SetFont(TopFont(true), TopFont(false)); }

uint32_t LayoutColour(const char* key) { return static_cast<uint32_t>(Layout(key)); }

// A widget that shows and takes nothing: no border, disabled.
void MakePassive(HWidget* w) {
  // Widgets that must react to presses, such as the patient texts, must not pass through here.
  w->SetBorder(0, 0);
  w->SetEnabled(false);
}
}  // namespace

// ------------------------------------------------------------ volume indicator

HVolumeDispCtrl::HVolumeDispCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                 const char* iconName)
    : HProgressWithIcon(parent, id, x, y, width, height, iconName, true),
      m_sounding(std::string(iconName ? iconName : "") != "volume_silent") {
  // Any icon name but "volume_silent", a null one included, counts as sounding. The flag is fixed
  // at construction, so a change of mute state needs a new indicator.
  Show();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

// Pairs with the subscription in the constructor, so no tick is delivered to a deleted indicator.
HVolumeDispCtrl::~HVolumeDispCtrl() { UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER); }

// Shows an absolute level through a relative step, hence the Reset first. The clamp runs on the
// wide type before the narrowing cast, so 250 becomes 100, -5 becomes 0 and a huge value cannot
// wrap round.
void HVolumeDispCtrl::SetLevel(intptr_t level) {
  Reset();
  StepBy(static_cast<int32_t>(std::clamp<intptr_t>(level, 0, 100)));
}

void HVolumeDispCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      m_elapsed += static_cast<int32_t>(record.data);
      // The flag keeps later ticks from queueing the same request again; it is cleared by the next
      // level mail.
      if (m_elapsed > m_hideAfter && !m_hideNotified) {
        m_hideNotified = true;
        NotifyParentAsync(kNotifyHide, 0, 0);
      }
      return;
    case PARAM_MAIL_VOLUME_A:
    case PARAM_MAIL_VOLUME_B:
      // A new level restarts the idle count and withdraws the expiry, which is how a request
      // already in the layer's queue can find the indicator still wanted.
      m_elapsed = 0;
      m_hideNotified = false;
      SetRange(100);
      SetLevel(record.data);
      return;
    // The data is a level here too: ShowVolumeMute replaces the on/off value with the knob level
    // before it passes the mail on.
    case PARAM_MAIL_MUTE_A:
    case PARAM_MAIL_MUTE_B:
      SetLevel(record.data);
      return;
    default:
      HProgressWithIcon::OnMail(record);
  }
}

// ---------------------------------------------------------------- construction

HColorChangableWidget* HParamLayer::MakeBand(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                            uint32_t textColour, uint32_t backColour) {
  auto* w = new HColorChangableWidget(this, id, x, y, width, height);
  MakePassive(w);
  w->SetTextColor(textColour);
  w->SetBackColor(backColour);
  w->Show();
  return w;
}

// The prefix names four layout entries: "OPERATOR" reads OPERATOR_POSI_X, OPERATOR_POSI_Y,
// OPERATOR_WIDTH and OPERATOR_HEIGHT. The widget stays enabled, since OnChildNotify reacts to
// presses on some of these texts. Without ownTextColour the widget keeps the text colour it was
// created with.
HColorChangableWidget* HParamLayer::MakeText(int32_t id, const char* prefix, bool ownTextColour) {
  const std::string p = prefix;
  auto* w = new HColorChangableWidget(this, id, Layout((p + "_POSI_X").c_str()), Layout((p + "_POSI_Y").c_str()),
                                      Layout((p + "_WIDTH").c_str()), Layout((p + "_HEIGHT").c_str()));
  if (ownTextColour) w->SetTextColor(LayoutColour("PARAM_LAYER_FONT_COLOR"));
  w->SetBackColor(LayoutColour("Main_Color_Dark"));
  w->SetTextAlign(0, 1);
  ApplyTopFont(w);
  w->Show();
  return w;
}

// Lines share the id 0, so they cannot be told apart by id and are reached through the pointer
// returned here.
HColorChangableWidget* HParamLayer::MakeLine(int32_t x, int32_t y, int32_t width, int32_t height) {
  auto* w = new HColorChangableWidget(this, 0, x, y, width, height);
  MakePassive(w);
  w->SetBackColor(LayoutColour("THUMBNAIL_LINE_COLOE"));
  w->Show();
  return w;
}

HParamLayer::HParamLayer(HObject* parent, int32_t id)
    : HLayer(parent, id), m_factory(GetDialogFactory(0)) {
  const uint32_t bandText = HColorRoleLib::Instance().GetColor(4, 0), dark = LayoutColour("Main_Color_Dark");
  if (Layout("MUF_HEADER_ON") == 1) {
    // The band lies over the image layer: it ends where the image area
    // begins, so it never hides the top rows of the picture.
    const int32_t top = Layout("Title_Begin_Y");
    // With top 0, a title height of 40 and an image area starting at 30, the band is 30 high. An
    // image area starting above the band gives 0 instead of a negative height.
    const int32_t height = std::min(Layout("Title_Height"), std::max(Layout("IMAGE_AREA_POSI_Y") - top, 0));
    MakeBand(PARAM_ID_HEADER, Layout("Title_Begin_X"), top, Layout("Title_Width"), height, bandText, dark);
  }
  if (Layout("MUF_FOOTER_ON") == 1)
    MakeBand(PARAM_ID_FOOTER, 0, Layout("MUF_FOOTER_POSI_Y"), GuiIds::kScreenWidth, Layout("MUF_FOOTER_HEIGHT"), bandText,
             dark);
  m_hospitalName = MakeText(PARAM_ID_HOSPITAL, "HOSPITAL_NAME", true);
  m_patientInfo = MakeText(PARAM_ID_PATIENT, "PATIENTINFO", true);
  m_operatorName = MakeText(PARAM_ID_OPERATOR, "OPERATOR", true);
  m_accessionNumber = MakeText(PARAM_ID_ACCESSION, "ACCESSION_NUMBER", false);
  m_helpBar = MakeBand(0, 0, Layout("MUF_HELPBAR_POSI_Y"), GuiIds::kScreenWidth, Layout("MUF_HELPBAR_HEIGHT"),
                       LayoutColour("PARAM_LAYER_FONT_COLOR"), dark);
  BuildThumbnailFrame();
  // A label without text at a fixed place; a press on it is handled in OnChildNotify.
  m_usbSaveSpot = new HLabel(this, PARAM_ID_USB_SPOT, 984, 0, 40, 30);
  m_usbSaveSpot->Show();
  // Holds what children send asynchronously, such as the volume indicator's request to hide, until
  // OnChildMail takes it.
  CreateChildMailQueue(32);
  // Subscribing comes last because the handlers of these mails write to the text widgets without a
  // null check.
  for (int32_t mail : {int32_t{PARAM_MAIL_PATIENT_RECORD}, int32_t{MAIL_LOCALE_HOSPITAL_CHANGED},
                       int32_t{PARAM_MAIL_PATIENT_TEXT}, int32_t{PARAM_MAIL_OPERATOR_TEXT},
                       int32_t{PARAM_MAIL_ACCESSION_TEXT}})
    SubscribeMail(mail, ANY_SENDER);
}

// Draws the frame from lines around the image list, starting 3 pixels left of it. With a list at y
// 100 and 600 high, the left line runs from 68 for 637 pixels and ends at 705, exactly where the
// bottom line begins. The caption, if there is one, fills the 25 pixels from 70 to the strip's top
// line at 95.
void HParamLayer::BuildThumbnailFrame() {
  const int32_t left = Layout("IMAGE_LIST_POSI_X"), y = Layout("IMAGE_LIST_POSI_Y");
  const int32_t h = Layout("IMAGE_LIST_HEIGHT"), w = Layout("IMAGE_LIST_WIDTH");
  const int32_t x = left - 3;
  // One maker's strip has no caption: a bare frame of three lines.
  if (std::string(HProjectOption::GetInstance().GetString(kProjectOptionManufacturer)).compare(0, 8, "Quellmar") == 0) {
    // No caption widget is made in this branch, which is why OnMail tests m_thumbCaption before
    // setting its text.
    m_stripRightLine = MakeLine(x + w, y, 2, h + 5);
  } else {
    m_thumbCaption = new HColorChangableWidget(this, 0, x, y - 30, 130, 25);
    MakePassive(m_thumbCaption);
    m_thumbCaption->SetTextColor(LayoutColour("PARAM_LAYER_FONT_COLOR"));
    m_thumbCaption->SetBackColor(HColorRoleLib::Instance().GetColor(118, 0));
    m_thumbCaption->SetTextAlign(0, 1);
    ApplyTopFont(m_thumbCaption);
    const char* caption = Translate("Thumbnails");
    m_thumbCaption->SetText(caption);
    m_thumbCaption->Show();
    HFontDescriptor* font = HWidget::GetDefaultFont();
    // The caption's top line is as long as the text plus 30 pixels: a text 80 wide gives 110.
    // Without a bound font the text counts as 0 and the line is 30 long.
    const int32_t t = (font && font->IsBound() ? font->GetTextExtent(caption).width : 0) + 30;
    m_captionTopLine = MakeLine(x, y - 32, t, 2);
    m_stripTopLine = MakeLine(x, y - 5, 1022 - left, 2);
    // Two pixels wide and starting at t - 2, so its right edge meets the end of the caption's top
    // line.
    m_captionRightLine = MakeLine(x + t - 2, y - 30, 2, 25);
  }
  m_stripLeftLine = MakeLine(x, y - 32, 2, h + 37);
  m_stripBottomLine = MakeLine(x, y + h + 5, w, 2);
}

HParamLayer::~HParamLayer() {
  // Mails are cut off first, so none reaches the layer while its members are being taken down.
  UnsubscribeAllMails();
  DeleteVolume(0);
  DeleteVolume(1);
  // The picture goes before the image, so it never outlives the pixels it was handed.
  delete m_logoPicture;
  m_logoPicture = nullptr;
  m_logoImage.reset();
}

// ------------------------------------------------------------------- set-up

void HParamLayer::ShowHospitalName(bool applicationRunning) {
  const char* name = "";
  if (applicationRunning && SendMail(GENERAL_STORE_ID, MAIL_GENERAL_SHOW_HOSPITAL_NAME, 9, 0) != 0) {
    if (const auto* text = reinterpret_cast<const char*>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_HOSPITAL_NAME, 9, 0))) name = text;
  }
  m_hospitalName->SetText(name);
  if (*name) ApplyTopFont(m_hospitalName);
}

void HParamLayer::Init() {
  char usb = 0;
  // The USB button is there after start-up with or without a drive; later
  // arrivals and removals bring it in line with the drives.
  if (HDrvSymbol::Instance().FindFirstDriveOfKind(usb, DRIVE_USB)) AddUsbToolButton();
  AddUsbToolButton();
  const bool running = SendMail(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) == 1;
  ShowHospitalName(running);
  // The test of m_dateCtrl keeps a second Init from making another pair of controls. When the
  // application is not present, neither is created.
  if (running && !m_dateCtrl) {
    const auto* format = reinterpret_cast<const HDateFormat*>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_DATE_FORMAT_OBJECT, 9, 0));
    const HDateFormat fallback(1, 29);
    // A missing format object in the locale store is no error: both controls then take the
    // fallback.
    const HDateFormat& f = format ? *format : fallback;
    m_dateCtrl = new HDateCtrl(this, PARAM_ID_DATE, Layout("PARAMLAYER_DATE_POSI_X"), Layout("PARAMLAYER_DATE_POSI_Y"),
                               Layout("PARAMLAYER_DATE_WIDTH"), Layout("PARAMLAYER_DATE_HEIGHT"), f, true);
    m_timeCtrl = new HTimeCtrl(this, PARAM_ID_TIME, Layout("PARAMLAYER_TIME_POSI_X"), Layout("PARAMLAYER_TIME_POSI_Y"),
                               Layout("PARAMLAYER_TIME_WIDTH"), Layout("PARAMLAYER_TIME_HEIGHT"), f, true);
    for (HColorChangableWidget* c : {static_cast<HColorChangableWidget*>(m_dateCtrl),
                                     static_cast<HColorChangableWidget*>(m_timeCtrl)}) {
      c->SetTextColor(LayoutColour("PARAM_LAYER_FONT_COLOR"));
      c->SetBackColor(LayoutColour("Main_Color_Dark"));
      c->SetTextAlign(0, 1);
      ApplyTopFont(c);
      c->Show();
    }
  }
  RefreshLogoAndHospital();
}

// Can be called again after the logo or hospital settings change. The old picture is removed first
// in any case, so switching the logo off or having no bitmap leaves none on screen.
void HParamLayer::RefreshLogoAndHospital() {
  delete m_logoPicture;
  m_logoPicture = nullptr;
  if (SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_PRODUCT_LOGO_ON, MAINT_QUERY_PARAM, 0) != 0) {
    if (const auto* bitmap = reinterpret_cast<const HDIB*>(SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_PRODUCT_LOGO, MAINT_QUERY_PARAM, 0))) {
      // Replacing the image frees the previous one, which is why the picture using its pixels was
      // deleted above.
      m_logoImage = std::make_unique<HImage>(*bitmap);
      m_logoPicture = m_factory->CreatePicture(this, PARAM_ID_LOGO, Layout("LOGO_POSI_X"), Layout("LOGO_POSI_Y"),
                                               m_logoImage->GetWidth(), m_logoImage->GetHeight());
      if (m_logoPicture) {
        m_logoPicture->SetPixels(m_logoImage->GetPixels());
        m_logoPicture->Show();
        // Needed for the logo to receive the mouse: OnChildNotify opens the set-up when it is
        // pressed.
        m_logoPicture->SetMouseTransparent(false);
      }
    }
  }
  ShowHospitalName(SendMail(APPLICATION_OBJECT_ID, APP_MAIL_IS_PRESENT, 0, 0) == 1);
}

// -------------------------------------------------------------------- mails

void HParamLayer::UpdatePatientTexts(uint16_t param, const HPatientRecord* record) {
  if ((param & 0xff) != 'A' || !record) return;
  HObject asker;
  // The inner mail runs first; its reply, the current exam, is the data of the outer one.
  asker.SendMail(0, MAIL_EXAM_APPLICATION, 24, asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  const bool showName = asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_TITLE_SHOW_NAME, 24, 0) != 0;
  const bool showId = asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_TITLE_SHOW_ID, 24, 0) != 0;
  const bool showAge = asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_TITLE_SHOW_AGE, 24, 0) != 0;
  const bool showSex = asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_TITLE_SHOW_SEX, 24, 0) != 0;
  std::string patient, operatorText, accession;
  ComposePatientText(*record, patient, showName, showId, showAge, showSex, false);
  // For an anonymous patient the operator and accession texts stay empty. Otherwise the accession
  // number is shown regardless of settings, while the operator also needs its setting on.
  if (!IsAnonymousPatientId(record->basic->TAG_PatientID.c_str())) {
    if (asker.SendMail(GENERAL_STORE_ID, MAIL_GENERAL_TITLE_SHOW_EXAM_TEXT, 24, 0) != 0) operatorText = record->series->TAG_Operator;
    accession = record->study->TAG_Accession;
  }
  // All three texts are set even when empty, so nothing of the previous patient stays on screen.
  m_patientInfo->SetText(patient.c_str());
  m_operatorName->SetText(operatorText.c_str());
  m_accessionNumber->SetText(accession.c_str());
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
}

void HParamLayer::AddUsbToolButton() {
  // The key is removed before it is added, because this runs repeatedly, from Init and on arrival
  // mails, and should leave one button.
  SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, kUsbFunction);
  HFuncToolButtonSpec spec(kUsbFunction, "usb", nullptr, Translate("USB"), kUsbFunction);
  // A stick that is in stays in sight, and its removal one click away.
  spec.place = HSysIconPlace::kKept;
  // The spec is a local passed by address, so it has to go by SendMail, which returns after the
  // mail was handled; a posted mail would find it gone.
  SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
}

// Works on an empty slot too, as deleting null does nothing. Clearing the pointer matters because
// the callers test it to decide whether to create a new indicator.
void HParamLayer::DeleteVolume(int32_t which) {
  delete m_volume[which];
  m_volume[which] = nullptr;
}

// Overwrites the slot without freeing it, so callers must have emptied it. Both slots use the same
// id and place, which is why the callers delete the other slot's indicator first.
void HParamLayer::CreateVolume(int32_t which, bool sounding) {
  m_volume[which] = new HVolumeDispCtrl(this, PARAM_ID_VOLUME, 900, Layout("MUF_HELPBAR_POSI_Y"), 80, 20,
                                        sounding ? "volume_active" : "volume_silent");
}

// A level mail implies sound, so an indicator with the silent icon is replaced, while a sounding
// one is reused and merely gets the new level. The slot must be 0 or 1, as 1 - which selects the
// other one.
void HParamLayer::ShowVolumeLevel(int32_t which, HMessage& record) {
  DeleteVolume(1 - which);
  if (m_volume[which] && !m_volume[which]->IsSounding()) DeleteVolume(which);
  if (!m_volume[which]) CreateVolume(which, true);
  m_volumeLevel[which] = static_cast<int32_t>(record.data);
  m_volume[which]->OnMail(record);
}

// Nonzero data means sound on. The mail carries no level, so the level is asked from the key
// arbiter. With data 0 and the knob at 35, a sounding indicator is replaced by one with the silent
// icon that shows 35.
void HParamLayer::ShowVolumeMute(int32_t which, HMessage& record) {
  m_volumeLevel[which] = static_cast<int32_t>(SendMail(IMAGING_KEY_ARBITER_ID, HKeyArbiter::kVolumeKnobMail, 9, 0));
  DeleteVolume(1 - which);
  const bool sounding = record.data != 0;
  if (m_volume[which] && m_volume[which]->IsSounding() != sounding) DeleteVolume(which);
  if (!m_volume[which]) CreateVolume(which, sounding);
  // The level goes into a copy, so the sender's record keeps its on/off value. The mail id stays
  // that of the mute mail.
  HMessage level = record;
  level.data = m_volumeLevel[which];
  m_volume[which]->OnMail(level);
}

HLcdDispCtrl::HLcdDispCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const char* name)
    : HProgressWithIcon(parent, id, x, y, width, height, nullptr, true) {
  SetText(name);
  // The bar has no icon; its name is shown as text and its range is kSteps, not the 100 of the
  // volume indicator.
  SetRange(kSteps);
  Show();
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HLcdDispCtrl::~HLcdDispCtrl() { UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER); }

void HLcdDispCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      m_elapsed += static_cast<int32_t>(record.data);
      // Asked once; the layer deletes the bar from its own queue, after
      // this handler has returned.
      if (m_elapsed > kHideAfter && !m_removeAsked) {
        m_removeAsked = true;
        // The data is the bar's own id, which tells the layer whether to delete the brightness or
        // the contrast bar.
        PostMail(PARAM_LAYER_ID, PARAM_MAIL_REMOVE_ADJUST, 0, GetObjectId());
      }
      return;
    case PANEL_MAIL_LEVEL:
      // Each new level restarts the idle count and lets the bar ask for its removal again later.
      m_elapsed = 0;
      m_removeAsked = false;
      SetRange(kSteps);
      // StepBy is relative, so the bar goes back to its start before the clamped level is applied.
      Reset();
      StepBy(static_cast<int32_t>(std::clamp<intptr_t>(record.data, 0, kSteps)));
      return;
    default: HProgressWithIcon::OnMail(record); return;
  }
}

// Param 0 means brightness, any other value contrast. The bar is a child of the system layer, not
// of this one, and without a system layer the mail is dropped. An existing bar is reused, so a run
// of level mails does not create one bar per mail.
void HParamLayer::ShowDisplayAdjust(HMessage& record) {
  const bool brightness = record.param == 0;
  const int32_t id = brightness ? HLcdDispCtrl::kBrightnessId : HLcdDispCtrl::kContrastId;
  HObject* sysLayer = GetSystemLayer();
  if (!sysLayer) return;
  if (!SendMail(SYSTEM_LAYER_ID, LAYER_MAIL_FIND_CHILD, 0, id))
    new HLcdDispCtrl(sysLayer, id, 460, Layout("MUF_HELPBAR_POSI_Y") + 8, 200, 16,
                     brightness ? "brightness" : "contrast");
  // The layer keeps no pointer to the bar, so both a new and an existing one are looked up by id.
  // The cast yields null when nothing is found or the object has another type.
  if (auto* bar = dynamic_cast<HLcdDispCtrl*>(FindObjectById(id))) bar->OnMail(record);
}

void HParamLayer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case PARAM_MAIL_USB_ARRIVED:
      // Arrival acts on a param above 0 and removal on a param of exactly 0; with other values the
      // button stays as it is.
      if (record.param > 0) AddUsbToolButton();
      return;
    case PARAM_MAIL_USB_REMOVED:
      if (record.param == 0) SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, kUsbFunction);
      return;
    case MAIL_LOCALE_HOSPITAL_CHANGED:
      m_hospitalName->SetText(reinterpret_cast<const char*>(record.data));
      return;
    case PARAM_MAIL_PATIENT_RECORD_COPY: {
      // The record is this layer's to delete.
      std::unique_ptr<HPatientRecord> owned(reinterpret_cast<HPatientRecord*>(record.data));
      if (m_thumbCaption) m_thumbCaption->SetText(Translate("Thumbnails"));
      // The record is freed on leaving this case even when UpdatePatientTexts ignores it because
      // of its param.
      UpdatePatientTexts(record.param, owned.get());
      return;
    }
    case PARAM_MAIL_PATIENT_TEXT:
      m_patientInfo->SetText(reinterpret_cast<const char*>(record.data));
      return;
    case PARAM_MAIL_OPERATOR_TEXT:
      m_operatorName->SetText(reinterpret_cast<const char*>(record.data));
      return;
    case PARAM_MAIL_ACCESSION_TEXT:
      m_accessionNumber->SetText(reinterpret_cast<const char*>(record.data));
      return;
    case PARAM_MAIL_VOLUME_A:
      ShowVolumeLevel(0, record);
      return;
    case PARAM_MAIL_VOLUME_B:
      ShowVolumeLevel(1, record);
      return;
    case PARAM_MAIL_MUTE_A:
      ShowVolumeMute(0, record);
      return;
    case PARAM_MAIL_MUTE_B:
      ShowVolumeMute(1, record);
      return;
    // Same update as for the copy mail, but the record is borrowed: the sender still owns it, so
    // it must not be deleted here.
    case PARAM_MAIL_PATIENT_RECORD:
      UpdatePatientTexts(record.param, reinterpret_cast<const HPatientRecord*>(record.data));
      return;
    case PARAM_MAIL_REMOVE_ADJUST:
      // Arrives from the queue, after the bar's tick handler is done; the data is the id the bar
      // posted.
      SendMail(SYSTEM_LAYER_ID, LAYER_MAIL_DELETE_CHILD, 0, record.data);
      return;
    case PANEL_MAIL_LEVEL:
      ShowDisplayAdjust(record);
      return;
    default:
      // Everything else is dropped: the layer answers no other mail.
      return;
  }
}

void HParamLayer::OnChildMail(HChildMessage& record) {
  // An indicator asks to go from inside its own tick handler; the request
  // waits in the queue, so the indicator is deleted only after that handler
  // has returned.
  // A level that came in between keeps the indicator.
  if (record.mailId == HVolumeDispCtrl::kNotifyHide) {
    // One expired indicator is enough to clear both slots, since the show methods keep at most one
    // of them filled.
    if ((m_volume[0] && m_volume[0]->IsExpired()) || (m_volume[1] && m_volume[1]->IsExpired())) {
      DeleteVolume(0);
      DeleteVolume(1);
    }
    return;
  }
  // Everything but clicks goes on to the base layer. Clicks end here, so one from a child with
  // neither id below has no effect.
  if (record.mailId != WN_CLICK) {
    HLayer::OnChildMail(record);
    return;
  }
  if (record.senderId == 359) SendMail(USB_MANAGER_ID, USB_MAIL_PROBE_PATIENT, 3, 0);
  if (record.senderId == 1381) PostInputEvent(1, 0, 4, 0);
}

void HParamLayer::OnChildNotify(HChildMessage& record) {
  // Mouse and touch presses count alike. Other notifications, and presses on children not named
  // here, go to the base layer.
  const bool press = record.mailId == WN_LEFT_PRESS || record.mailId == WN_TOUCH_PRESS;
  if (press && (record.senderId == PARAM_ID_PATIENT || record.senderId == PARAM_ID_OPERATOR ||
                record.senderId == PARAM_ID_ACCESSION)) {
    PostUiInput(kPatientFunction, 2, 0);
  } else if (press && record.senderId == PARAM_ID_LOGO) {
    PostUiInput(SETUP_FUNC_ENTER, 2, 0);
  } else if (press && record.senderId == PARAM_ID_USB_SPOT) {
    SendMail(kPatientAppObjectId, PATIENT_MAIL_USB_STILL, 0, 0);
  } else {
    HLayer::OnChildNotify(record);
  }
}
