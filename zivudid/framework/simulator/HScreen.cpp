#include "zivudid/framework/simulator/HScreen.h"

#include <initializer_list>

#include "src/kernel/HResManager.h"

namespace {
HGraphObject* g_topmost = nullptr;
HGraphObject* g_sysLayer = nullptr;
HSysLayer::Builder g_builder = nullptr;

constexpr int32_t kHelpBarManagerId = 17;
constexpr int32_t kIdleTicksMail = 2;

// Children the hide and show mails of a layer act on, in this order.
void ShowLayerChildren(HObject* layer, std::initializer_list<int32_t> ids, bool show) {
  for (int32_t id : ids) {
    HObject* c = layer->FindChildById(id);
    if (!c || !c->IsGraphObject()) continue;
    auto* g = static_cast<HGraphObject*>(c);
    if (show) {
      g->SetVisibleFlag(true);
      g->Draw();
    } else {
      g->Erase();
      g->SetVisibleFlag(false);
    }
  }
}
}  // namespace

HGraphObject* GetTopmostGraphObject() { return g_topmost; }
HGraphObject* GetSystemLayer() { return g_sysLayer; }

void HSysLayer::SetBuilder(Builder builder) { g_builder = builder; }

HSysLayer::HSysLayer(HGraphObject* screen) : HGraphGroup(screen, SYSTEM_LAYER_ID, 0, 0) {
  CreateChildMailQueue(32);
  g_sysLayer = this;
  SetFocusable();
  new HSystemTip(this);
  if (g_builder) g_builder(this);
}

HSysLayer::~HSysLayer() {
  if (g_sysLayer == this) g_sysLayer = nullptr;
}

void HSysLayer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LAYER_MAIL_FIND_CHILD:
      record.result = reinterpret_cast<intptr_t>(FindChildById(static_cast<int32_t>(record.data)));
      return;
    case LAYER_MAIL_DELETE_CHILD:
      delete FindChildById(static_cast<int32_t>(record.data));
      return;
    case LAYER_MAIL_HIDE_BARS:
      ShowLayerChildren(this, {20, 22, 23, 25}, false);
      return;
    case LAYER_MAIL_SHOW_BARS:
      ShowLayerChildren(this, {20, 22, 23, 25}, true);
      return;
    default:
      HObject::OnMail(record);
  }
}

HTopmostLayer::HTopmostLayer(HGraphObject* screen) : HGraphGroup(screen, TOPMOST_LAYER_ID, 0, 0) {
  g_topmost = this;
}

// Cleared as well, so that nothing is ever put into a layer that has gone.
HTopmostLayer::~HTopmostLayer() {
  if (g_topmost == this) g_topmost = nullptr;
}

void HTopmostLayer::OnMail(HMessage& record) {
  if (record.mailId == LAYER_MAIL_HIDE_BARS || record.mailId == LAYER_MAIL_SHOW_BARS) {
    ShowLayerChildren(this, {24, 39, 40}, record.mailId == LAYER_MAIL_SHOW_BARS);
    return;
  }
  HObject::OnMail(record);
}

// ------------------------------------------------------------- system tip

HSystemTip::~HSystemTip() {
  if (m_ticking) UnsubscribeMail(kIdleTicksMail, ANY_SENDER);
}

void HSystemTip::OnMail(HMessage& record) {
  if (record.mailId == kIdleTicksMail) {
    OnTick(static_cast<int32_t>(record.data));
    return;
  }
  if (record.mailId == TIP_MAIL_SHOW) {
    Show(record);
    return;
  }
  HObject::OnMail(record);
}

void HSystemTip::Show(HMessage& record) {
  const auto duration = static_cast<int16_t>(record.param);
  if (duration <= 0 || !record.data) return;
  SendMail(kHelpBarManagerId, TIP_MAIL_HIDE, 0, 0);
  m_duration = duration;
  SendMail(kHelpBarManagerId, TIP_MAIL_SHOW, 1, record.data);
  if (!m_ticking) SubscribeMail(kIdleTicksMail, ANY_SENDER);
  m_ticking = true;
  m_elapsed = 0;
}

void HSystemTip::OnTick(int32_t ticks) {
  m_elapsed += ticks;
  if (m_elapsed * 10 < m_duration) return;
  Hide();
}

void HSystemTip::Hide() {
  if (m_ticking) UnsubscribeMail(kIdleTicksMail, ANY_SENDER);
  m_ticking = false;
  m_elapsed = 0;
  SendMail(kHelpBarManagerId, TIP_MAIL_HIDE, 0, 0);
}

// ----------------------------------------------------------------- screen

HScreen::HScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractScreen(parent, id, x, y, width, height),
      m_focusApplicant(new HFocusResApplicant(this)),
      m_mouseApplicant(new HMouseResApplicant(this, 13)),
      m_captureApplicant(new HMouseResApplicant(this, 13)),
      m_touchApplicant(new HTouchScreenResApplicant(this, 14)) {
  SetMouseArbiterId(13);
  SetFocusPolicy(2);
}

HScreen::~HScreen() {
  // The tree goes first, while the applicants can still give back what the
  // children hold through the screen.
  DeleteChildren();
  delete m_focusApplicant;
  delete m_mouseApplicant;
  delete m_captureApplicant;
  delete m_touchApplicant;
}

void HScreen::CreateLayers() {
  if (m_sysLayer || m_topmostLayer) return;
  m_sysLayer = new HSysLayer(this);
  m_topmostLayer = new HTopmostLayer(this);
}

void HScreen::ApplyFocusResource() { m_focusApplicant->Apply(0, 0); }

void HScreen::ApplyPointerResources() {
  m_mouseApplicant->Apply(true, true, 0, 0, true, nullptr, false, nullptr, 0);
  m_touchApplicant->Apply(true, true, 0, 0, false, nullptr, false, nullptr, 0);
}

void HScreen::SetMouseCapture(bool on) {
  if (on) {
    m_captureApplicant->Apply(true, true, 0, RES_DEFAULT_PRIORITY, true, nullptr, false, nullptr, 0);
  } else {
    m_captureApplicant->Release(RES_TAG_ANY);
  }
}

void HScreen::OnApplyPointer(int16_t x, int16_t y) { m_mouseApplicant->ApplySimple(x, y, 0); }

void HScreen::Redraw() {
  HAbstractScreen::Redraw();
  PublishMail(SCREEN_MAIL_REDRAWN, 0, 0);
}

void HScreen::OnBroadcast(HMessage& record) {
  if (record.mailId == 3 || record.mailId == 0x401e) {
    OnKey(record);
    return;
  }
  HAbstractScreen::OnBroadcast(record);
}

void HScreen::OnMail(HMessage& record) {
  switch (record.mailId) {
    case SCREEN_MAIL_CAPTURE_ON:
      SetMouseCapture(true);
      return;
    case SCREEN_MAIL_CAPTURE_OFF:
      SetMouseCapture(false);
      return;
    case SCREEN_MAIL_FOCUS_TARGET:
      record.result = reinterpret_cast<intptr_t>(GetFocusLeaf());
      return;
    case SCREEN_MAIL_CAPTURE_FLAG:
      record.result = m_captureFlag ? 1 : 0;
      return;
    case SCREEN_MAIL_EXCLUSIONS: {
      m_exclusions.clear();
      const auto* values = reinterpret_cast<const int32_t*>(record.data);
      if (values) m_exclusions.assign(values, values + record.param);
      return;
    }
    default:
      HAbstractScreen::OnMail(record);
  }
}
