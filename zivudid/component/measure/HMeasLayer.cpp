#include "zivudid/component/measure/HMeasLayer.h"

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasGraphicsFile.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {
HMeasResultViewMaker g_resultViewMaker = nullptr;
}  // namespace

void SetMeasResultViewMaker(HMeasResultViewMaker maker) { g_resultViewMaker = maker; }

HObject* HMeasLayer::EnsureResultView() {
  if (!m_resultView && g_resultViewMaker) m_resultView = g_resultViewMaker(this);
  if (m_resultView) m_resultView->MoveToFront();
  return m_resultView;
}

// Answers the rulers' questions through the installed view of the image on
// the screen (the spectrum's on a spectral display) and keeps a finished
// ruler on the image when it tells so.
class HMeasLayer::Keeper : public HRulerView {
 public:
  explicit Keeper(HMeasLayer& layer) : m_layer(layer) {}
  HRect GetImageRegion() override { return View() ? View()->GetImageRegion() : HRect(); }
  float GetMmPerPixel() override { return View() ? View()->GetMmPerPixel() : 0.0f; }
  int32_t QueryPointOnImage(HPoint* point) override { return View() ? View()->QueryPointOnImage(point) : -1; }
  float GetVelocityPerPixel() override { return View() ? View()->GetVelocityPerPixel() : 0.0f; }
  int32_t GetBaselineRow() override { return View() ? View()->GetBaselineRow() : 0; }
  bool IsDisplayInverted() override { return View() && View()->IsDisplayInverted(); }
  float GetMsPerPixel() override { return View() ? View()->GetMsPerPixel() : 0.0f; }
  int32_t GetZivudidAngle() override { return View() ? View()->GetZivudidAngle() : 0; }
  int32_t GetZivudidSubKind() override { return View() ? View()->GetZivudidSubKind() : 0; }
  void OnSpectralRegionState(bool inside) override {
    if (View()) View()->OnSpectralRegionState(inside);
  }
  bool IsInSpectralRegion(int32_t x) override { return View() && View()->IsInSpectralRegion(x); }
  bool IsImageFrozen() override { return !View() || View()->IsImageFrozen(); }
  bool GetColorScaleLimits(float& va, float& vb) override {
    va = vb = 0.0f;
    return View() && View()->GetColorScaleLimits(va, vb);
  }
  bool ReadEnvelopeLevels(int32_t x, int32_t count, int16_t* levels) override {
    return View() && View()->ReadEnvelopeLevels(x, count, levels);
  }
  bool GetBeamLine(HPoint p, HLine& line) override {
    return View() ? View()->GetBeamLine(p, line) : HRulerView::GetBeamLine(p, line);
  }
  int32_t GetDisplayModeCode() override { return View() ? View()->GetDisplayModeCode() : 0; }
  int32_t GetViewKind() override { return View() ? View()->GetViewKind() : 6; }
  bool GetReferencePoint(HPoint& point) override { return View() && View()->GetReferencePoint(point); }
  float GetDepthFigure() override { return View() ? View()->GetDepthFigure() : 0.0f; }
  void OnRulerFinished(HRuler* ruler) override {
    if (m_layer.m_caliper.get() == ruler) m_layer.m_finished.push_back(std::move(m_layer.m_caliper));
  }

 private:
  HRulerView* View() const {
    HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
    const uint32_t kinds = image ? image->GetAreaKindMask() : 0;
    if ((kinds & (1u << MEAS_MODE_ZIVUDID)) && m_layer.m_spectrumView) return m_layer.m_spectrumView.get();
    if ((kinds & (1u << MEAS_MODE_M)) && m_layer.m_mView) return m_layer.m_mView.get();
    return m_layer.m_view.get();
  }
  HMeasLayer& m_layer;
};

HMeasLayer::HMeasLayer(HObject* parent, int32_t id) : HLayer(parent, id), m_keeper(std::make_unique<Keeper>(*this)) {
  SubscribeMail(MEAS_LAYER_MAIL_OFF, ANY_SENDER);
}

HMeasLayer::~HMeasLayer() {
  UnsubscribeAllMails();
  m_caliper.reset();
  ClearRulers();
}

void HMeasLayer::SetRulerView(HRulerView* view) { m_view.reset(view); }

void HMeasLayer::SetSpectrumRulerView(HRulerView* view) { m_spectrumView.reset(view); }

void HMeasLayer::SetMRulerView(HRulerView* view) { m_mView.reset(view); }

HRuler* HMeasLayer::CreateRuler(HObject* parent, HRulerView* view, const HRulerRequest& request) {
  return CreateCaliperRuler(parent, view, request);
}

void HMeasLayer::ClearRulers() { m_finished.clear(); }

void HMeasLayer::ClearAllRulers() {
  const int32_t open = m_ruler && !m_ruler->IsComplete() ? m_ruler->GetKey() : 0;
  m_ruler.reset();
  m_caliper.reset();
  ClearRulers();
  // Told once everything is gone: the listener may ask for a new ruler at once.
  if (open != 0) PublishMail(MEAS_MAIL_RULER_REMOVED, 0, open);
}

int32_t HMeasLayer::ColourGroupRulers(int32_t group, uint32_t colour) {
  int32_t n = 0;
  for (const auto& r : m_finished)
    if (r && r->GetGroup() == group) {
      r->SetMarkColor(colour);
      ++n;
    }
  return n;
}

int32_t HMeasLayer::RulerState(int32_t key) const {
  if (m_caliper && m_caliper->GetKey() == key) return m_caliper->IsFinished() ? 2 : m_caliper->IsStarted() ? 1 : 0;
  for (const auto& r : m_finished)
    if (r && r->GetKey() == key) return 2;
  return 3;
}

bool HMeasLayer::UndoLastResult() {
  if (m_finished.empty()) return false;
  const int32_t group = m_finished.back()->GetGroup();
  const int32_t key = m_finished.back()->GetKey();
  // The exam forgets the values first: the result windows and the menu's
  // marks then show what it still holds.
  SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_UNDO_RESULTS, 0, group);
  HMeasResultGroup gone;
  gone.id = group;
  gone.valid = 0;
  PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&gone));
  // A measurement of several steps goes whole, as its values went.
  std::erase_if(m_finished, [group](const std::unique_ptr<HRuler>& r) { return !r || r->GetGroup() == group; });
  PublishMail(MEAS_MAIL_RULER_DELETED, 0, key);
  return true;
}

void HMeasLayer::OnMail(HMessage& record) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  switch (record.mailId) {
    case MEAS_MAIL_KIND:
    case MEAS_MAIL_RESUMED:
      m_measuring = true;
      EnsureResultView();
      return;
    case MEAS_LAYER_MAIL_OFF:
      m_measuring = false;
      return;
    case MEAS_LAYER_MAIL_RIGHT_BUTTON:
      record.result = m_measuring && UndoLastResult() ? 1 : 0;
      return;
    case MEAS_MAIL_RULER_STATE:
      record.result = RulerState(static_cast<int32_t>(record.data));
      return;
    case MEAS_MAIL_REFRESH_RULER:
      if (m_caliper) m_caliper->SetLabel(record.data ? reinterpret_cast<const char*>(record.data) : "");
      return;
    case MEAS_MAIL_LAYER_DROP_RULERS:
      m_ruler.reset();
      m_caliper.reset();
      ClearRulers();
      return;
    case MEAS_MAIL_LAYER_CLEAR:
      if (m_resultView) SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_LAYER_CLEAR, 0, record.data != 0 ? 1 : 0);
      return;
    case MEAS_LAYER_MAIL_PAD_MOVE:
    case MEAS_LAYER_MAIL_PAD_MOVE_FINE:
    case MEAS_LAYER_MAIL_PAD_CONFIRM:
      m_padMails.emplace_back(record.mailId, record.data);
      return;
    case MEAS_MAIL_START_RULER:
      record.result = StartRuler(reinterpret_cast<const HRulerRequest*>(record.data));
      return;
    case MEAS_MAIL_END_RULER:
      if (m_ruler && m_ruler->GetKey() == record.data) m_ruler.reset();
      if (m_caliper && m_caliper->GetKey() == record.data) m_caliper.reset();
      return;
    case MEAS_MAIL_RULER_CONFIRM:
      // A scripted length stands in for the calipers while one is queued;
      // otherwise the calipers take the [Set] key from the trackball.
      if (m_ruler && (!m_script.empty() || !m_caliper)) m_ruler->Confirm(m_script);
      return;
    case MEAS_MAIL_SAVE_GRAPHICS:
      record.result = SaveGraphics(reinterpret_cast<HElement*>(record.data)) ? 1 : 0;
      return;
    case MEAS_MAIL_RESTORE_GRAPHICS:
      record.result = RestoreGraphics(reinterpret_cast<HElement*>(record.data)) ? 1 : 0;
      return;
    case MEAS_MAIL_FETUS_COUNT:
    case MEAS_MAIL_APPLY_RESULTS:
    case MEAS_MAIL_LAYER_FORWARD:
      if (m_resultView) SendMail(m_resultView->GetObjectId(), record.mailId, record.param, record.data);
      return;
    case MEAS_MAIL_GROUP_COLOUR:
      record.result = ColourGroupRulers(record.param, static_cast<uint32_t>(record.data));
      return;
    case MEAS_MAIL_CAN_MEASURE:
      // Without the image interface nothing can be measured.
      record.result = image && image->GetImageAreaCount() > 0 ? 1 : 0;
      return;
    case MEAS_MAIL_VIEW_MASK:
      record.result = image ? static_cast<intptr_t>(image->GetAreaKindMask()) : 0;
      return;
    default:
      HLayer::OnMail(record);
  }
}

intptr_t HMeasLayer::StartRuler(const HRulerRequest* request) {
  if (!request) return 0;
  m_lastMethod = request->methodCode;
  // Every view's current ruler ends first.
  m_ruler.reset();
  m_caliper.reset();
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  // Without an image area there is no view to draw in: nothing starts.
  if (!image || image->GetImageAreaCount() <= 0) return 0;
  if (request->methodCode == 0 || request->methodCode == kNoMeasMethodCode) return 1;
  m_ruler = std::make_unique<HScriptedRuler>(*request);
  // On a view with a scale the method's calipers draw as well.
  if (m_view) {
    m_caliper.reset(CreateRuler(this, m_keeper.get(), *request));
    if (m_caliper) m_caliper->AcquireTrackball();
  }
  return 1;
}

// The finished calipers and the groups the result window shows.
bool HMeasLayer::SaveGraphics(HElement* dataSet) {
  std::vector<const HRuler*> rulers;
  for (const auto& r : m_finished) rulers.push_back(r.get());
  std::vector<HMeasResultGroup> groups;
  SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_RESULT_GROUPS, 0, reinterpret_cast<intptr_t>(&groups));
  // What a waiting ruler's cursor stands for is no measurement to keep.
  std::erase_if(groups, [](HMeasResultGroup& g) {
    return std::erase_if(g.items, [](const HMeasResultItem& item) { return item.preview != 0; }) > 0 && g.items.empty();
  });
  return HMeasGraphicsFile::Write(rulers, groups, dataSet);
}

// A still reviewed: its calipers stand finished where they were measured,
// and the result window shows the values it was saved with.
bool HMeasLayer::RestoreGraphics(HElement* dataSet) {
  HMeasGraphicsFile::Contents stored;
  if (!HMeasGraphicsFile::Read(dataSet, this, m_keeper.get(), stored)) return false;
  ClearRulers();
  for (auto& r : stored.rulers) m_finished.push_back(std::move(r));
  // The window is the result view's, made with it.
  if (!stored.groups.empty() && EnsureResultView())
    SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_RESULT_GROUPS, 1, reinterpret_cast<intptr_t>(&stored.groups));
  return true;
}

// ------------------------------------------------------ image-to-layer mails

HImg2MeasLayerMsgProcessor::HImg2MeasLayerMsgProcessor(HObject* parent, int32_t id, HMeasLayer* subject)
    : HObject(parent, id), m_subject(subject) {
  SubscribeMail(APP_IMG_ABOUT_TO_CHANGE, ANY_SENDER);
  SubscribeMail(kClearMail, ANY_SENDER);
  SubscribeMail(MEAS_MAIL_KIND, ANY_SENDER);
}

HImg2MeasLayerMsgProcessor::~HImg2MeasLayerMsgProcessor() { UnsubscribeAllMails(); }

void HImg2MeasLayerMsgProcessor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kClearMail:
      if (m_subject && m_subject->SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_RIGHT_BUTTON, record.param, record.data) != 0)
        MarkHandled(record);
      return;
    case MEAS_MAIL_KIND:
      // The newest subscriber hears a mail first.
      UnsubscribeMail(kClearMail, ANY_SENDER);
      SubscribeMail(kClearMail, ANY_SENDER);
      return;
    case APP_IMG_ABOUT_TO_CHANGE:
      // What was drawn belongs to images that are going.
      if (m_subject) m_subject->ClearAllRulers();
      return;
    default:
      HObject::OnMail(record);
  }
}
