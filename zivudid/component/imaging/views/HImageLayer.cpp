#include "zivudid/component/imaging/views/HImageLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/kernel/HMail.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/imaging/views/HContrastTimerView.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
// The labels over the images: a line of text in the layer's colour.
constexpr const char* kLabelFontGroup = "Top";
constexpr const char* kPowerPrefix = "AP  ";
// Names of the vet probe line end in V; others get the line's suffix.
constexpr const char* kProbeSuffix = "Vet";
constexpr const char* kFreezeIcon = "freeze_icon";
}  // namespace

HColorChangableWidget* HImageLayer::MakeLabel(const char* x, const char* y, int32_t width, int32_t height,
                                              uint32_t back) {
  auto* label = new HColorChangableWidget(this, 0, Layout(x), Layout(y), width, height);
  label->SetTextAlign(0, 1);
  label->SetTextColor(static_cast<uint32_t>(Layout("PARAM_LAYER_FONT_COLOR")));
  label->SetBackColor(back);
  label->SetFontGroup(kLabelFontGroup);
  label->Show();
  return label;
}

HImageLayer::HImageLayer(HObject* parent, int32_t id) : HChangeInterested<HLayer>(parent, id) {
  const auto dark = static_cast<uint32_t>(Layout("Main_Color_Dark"));
  m_powerLabel = MakeLabel("APOWER_POSI_X", "APOWER_POSI_Y", 100, 20, 0);
  m_probeLabel = MakeLabel("PROBE_NAME_POSI_X", "PROBE_NAME_POSI_Y", Layout("PROBE_NAME_WIDTH"),
                           Layout("PROBE_NAME_HEIGHT"), dark);
  m_mitiPanel = new HMITIPanelCtrl(this, Layout("MITI_POSI_X"), Layout("MITI_POSI_Y"), Layout("MITI_WIDTH"),
                                   Layout("MITI_HEIGHT"));
  m_mitiPanel->SetTextAlign(0, 1);
  m_mitiPanel->SetTextColor(static_cast<uint32_t>(Layout("PARAM_LAYER_FONT_COLOR")));
  m_mitiPanel->SetFontGroup("Top");
  m_mitiPanel->SetBackColor(0);
  m_mitiPanel->Show();
  m_examLabel = MakeLabel("EXAM_MODE_POSI_X", "EXAM_MODE_POSI_Y", Layout("EXAM_MODE_WIDTH"),
                          Layout("EXAM_MODE_HEIGHT"), dark);
  m_freezeMark = new HPicture(this, kFreezeMarkId, Layout("FREEZEMARK_POSI_X"), Layout("FREEZEMARK_POSI_Y"),
                              Layout("FREEZEMARK_WIDTH"), Layout("FREEZEMARK_HEIGHT"));
  m_freezeMark->SetBitmapName(kFreezeIcon);  // takes the icon's size
  // The icon's black is its key colour: the layer shows through it.
  m_freezeMark->SetTransparentColor(0, true);
  AddInterest(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  AddInterest(IMAGE_EXAM_MODE_MAIL_CHANGED, BE_EXAM_MODE_ID);
  // The exam mode publishes its change as a mail, outside any change set.
  SubscribeMail(IMAGE_EXAM_MODE_MAIL_CHANGED, ANY_SENDER);
  SubscribeMail(DISP_FORMAT_MAIL, ANY_SENDER);
  SubscribeMail(MITI_PANEL_MAIL_SHOWN, ANY_SENDER);
  // Imaging starts before the screen: the format it put up meanwhile is the
  // one to show.
  auto* modes = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  // So are its exam mode and frozen state: they change next only when the
  // user changes them.
  RefreshExamMode();
  if (modes && modes->IsFrozen()) ShowFreezeMark(true);
  if (const HDispFormatInfo* announced = modes ? modes->GetAnnouncedFormat() : nullptr) ChangeFormat(*announced);
}

void HImageLayer::OnMail(HMessage& record) {
  if (record.mailId == CHANGE_SET_MAIL) {
    if (!m_heartRateMark) {
      m_heartRateMark = new HHeartRateMark(this, Layout("HEARTRATEMARK_POSI_X"), Layout("HEARTRATEMARK_POSI_Y"),
                                           Layout("HEARTRATEMARK_WIDTH"), Layout("HEARTRATEMARK_HEIGHT"));
      m_heartRateMark->SetTextAlign(0, 1);
      m_heartRateMark->SetBackColor(static_cast<uint32_t>(Layout("Main_Color_Dark")));
      m_heartRateMark->SetFontGroup("Top");
    }
    if (!m_contrastTimer) {
      m_contrastTimer = new HContrastTimerView(this, Layout("CONTRAST_TIMER_START_LABEL_X"),
                                               Layout("CONTRAST_TIMER_START_LABEL_Y"),
                                               Layout("CONTRAST_TIMER_CURRENT_LABEL_X"));
      m_contrastTimer->SetFontGroup("Top");
    }
    const auto* changes = reinterpret_cast<const HChangeSet*>(record.data);
    if (!changes || changes->empty()) return;
  }
  if (record.mailId == FREEZE_MAIL_ANNOUNCE) {
    ShowFreezeMark(record.data != 0);
    return;
  }
  if (record.mailId == IMAGE_EXAM_MODE_MAIL_CHANGED) {
    RefreshExamMode();
    return;
  }
  if (record.mailId == MITI_PANEL_MAIL_SHOWN) {
    // Hidden, the panel still takes every new text, so it shows the present
    // indices the moment it comes back.
    if (record.data != 0)
      m_mitiPanel->Show();
    else
      m_mitiPanel->Hide();
    return;
  }
  if (record.mailId == DISP_FORMAT_MAIL) {
    if (const auto* info = reinterpret_cast<const HDispFormatInfo*>(record.data)) ChangeFormat(*info);
    return;
  }
  if (record.mailId == IMAGE_LAYER_MAIL_DROP_VIEW) {
    DropViewsOf(static_cast<int32_t>(record.data));
    return;
  }
  HChangeInterested<HLayer>::OnMail(record);
}

void HImageLayer::OnChildNotify(HChildMessage& record) {
  if (record.mailId == IMAGE_LAYER_NOTIFY_HAS_B) {
    record.result = m_hasBImage ? 1 : 0;
    return;
  }
  if (record.mailId == VIEW_NOTIFY_ACOUSTIC_POWER) {
    ShowAcousticPower(reinterpret_cast<const char*>(record.data));
    return;
  }
  if (record.mailId == VIEW_NOTIFY_PROBE_NAME) {
    ShowProbeName(reinterpret_cast<const char*>(record.data));
    return;
  }
  if (record.mailId == VIEW_NOTIFY_MITI) {
    if (const auto* miti = reinterpret_cast<const HMitiRecord*>(record.data)) {
      char text[HMitiRecord::kTextBytes + 1] = {};
      std::memcpy(text, miti->text, HMitiRecord::kTextBytes);
      m_mitiPanel->SetText(text);
    }
    return;
  }
  HChangeInterested<HLayer>::OnChildNotify(record);
}

void HImageLayer::ShowFreezeMark(bool shown) {
  if (!shown) {
    m_freezeMark->Hide();
    return;
  }
  // The screen layers are built before the skin's pictures are listed, so
  // the icon may come only now.
  if (!m_freezeMark->GetPixels()) m_freezeMark->SetBitmapName(kFreezeIcon);
  m_freezeMark->Show();
}

// A text that does not fit is cut: the label never reads past its buffer,
// whatever a view hands it.
void HImageLayer::ShowAcousticPower(const char* text) {
  if (!text) return;
  char shown[kLabelBytes];
  std::snprintf(shown, sizeof shown, "%s%.*s", kPowerPrefix,
                static_cast<int>(sizeof shown - 1 - std::strlen(kPowerPrefix)), text);
  m_powerLabel->SetText(shown);
}

void HImageLayer::ShowProbeName(const char* name) {
  if (!name) return;
  const size_t length = strnlen(name, sizeof m_probeName - 1);
  std::memcpy(m_probeName, name, length);
  m_probeName[length] = 0;
  char shown[kLabelBytes];
  if (length > 0 && m_probeName[length - 1] == 'V') {
    std::memcpy(shown, m_probeName, length + 1);
  } else {
    const size_t kept = std::min(length, sizeof shown - 1 - std::strlen(kProbeSuffix));
    std::snprintf(shown, sizeof shown, "%.*s%s", static_cast<int>(kept), m_probeName, kProbeSuffix);
  }
  m_probeLabel->SetText(shown);
  // The soft-key bar keeps the name as the probe gives it.
  SendMail(SOFTKEY_BAR_ID, kProbeNameMail, 0, reinterpret_cast<intptr_t>(m_probeName));
}

void HImageLayer::RefreshExamMode() {
  const auto* name = reinterpret_cast<const char*>(SendMail(BE_EXAM_MODE_ID, kExamNameMail, kExamNameParam, 0));
  if (!name) return;
  char shown[kLabelBytes];
  std::snprintf(shown, sizeof shown, "%.*s", static_cast<int>(sizeof shown - 1), name);
  m_examLabel->SetText(shown);
}

void HImageLayer::ChangeFormat(const HDispFormatInfo& info) {
  DeleteViews();
  m_layouting = CreateDispModeLayouting(info);
  m_hasBImage = false;
  if (m_layouting) {
    m_hasBImage = FormatHasBImage(info.Code());
    m_layouting->Layout(this);
  } else {
    // A code without a layouting leaves the screen without image views.
    ++m_refused;
    std::fprintf(stderr, "HImageLayer: display format %d has no layouting, no image views\n",
                 static_cast<int>(info.Code()));
    return;
  }
  // The display zoom's view shows itself while the B picture is zoomed.
  new HPostZoomImageView(this);
  new HScanZoomImageView(this);
}

void HImageLayer::DropViewsOf(int32_t imageId) {
  bool shown = false;
  // The children stand in a ring: the walk ends back at the first.
  HObject* const first = GetFirstChild();
  HObject* child = first;
  while (child && !shown) {
    if (const auto* view = dynamic_cast<const HImageView*>(child)) shown = view->GetImgId() == imageId;
    child = child->NextSibling();
    if (child == first) break;
  }
  if (!shown) return;
  // The views of one format stand on one parameter column: all go, and the
  // next format makes its own.
  DeleteViews();
  m_layouting.reset();
  m_hasBImage = false;
}

void HImageLayer::DeleteViews() {
  // Every child but the overlay items is a view, a zoom view or the
  // parameter column of the format before.
  HObject* child = GetLastChild();
  while (child) {
    HObject* before = child == GetFirstChild() ? nullptr : child->PrevSibling();
    if (!IsOverlay(child)) delete child;
    child = before;
  }
}

bool HImageLayer::IsOverlay(const HObject* child) const {
  for (const HObject* item : {static_cast<const HObject*>(m_mitiPanel), static_cast<const HObject*>(m_heartRateMark),
                              static_cast<const HObject*>(m_contrastTimer), static_cast<const HObject*>(m_powerLabel),
                              static_cast<const HObject*>(m_probeLabel), static_cast<const HObject*>(m_examLabel),
                              static_cast<const HObject*>(m_freezeMark)})
    if (child == item) return true;
  return false;
}
