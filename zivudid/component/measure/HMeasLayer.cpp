#include "zivudid/component/measure/HMeasLayer.h"

#include <algorithm>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasGraphicsFile.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {
HMeasResultViewMaker g_resultViewMaker = nullptr;
HMeasResultLayoutReset g_resultLayoutReset = nullptr;
}  // namespace

void SetMeasResultViewMaker(HMeasResultViewMaker maker) { g_resultViewMaker = maker; }
void SetMeasResultLayoutReset(HMeasResultLayoutReset reset) { g_resultLayoutReset = reset; }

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
  bool IsImageFlipped() override { return View() && View()->IsImageFlipped(); }
  bool IsImageRotated() override { return View() && View()->IsImageRotated(); }
  int32_t GetScanShape() override { return View() ? View()->GetScanShape() : -1; }
  bool GetColorScaleLimits(float& va, float& vb) override {
    va = vb = 0.0f;
    return View() && View()->GetColorScaleLimits(va, vb);
  }
  int32_t GetTraceSetting() override { return HMeasParamMng::GetInstance()->GetPWScope(); }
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

HMeasLayer::HMeasLayer(HObject* parent, int32_t id)
    : HLayer(parent, id),
      m_keeper(std::make_unique<Keeper>(*this)),
      m_mouse(std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID)) {
  m_viewGroup = new HGraphGroup(this, -1, 0, 0);
  SubscribeMail(MEAS_LAYER_MAIL_OFF, ANY_SENDER);
}

HMeasLayer::~HMeasLayer() {
  UnsubscribeAllMails();
  m_caliper.reset();
  ClearRulers();
  // The views go with the group; nothing may name them after.
  m_touchOwner = nullptr;
}

void HMeasLayer::SetRulerView(HRulerView* view) {
  m_view.reset(view);
  ForEachView([this](HMeasView& v) { v.SetImageSource(ImageSourceOf(v.GetMeasKind())); });
}

void HMeasLayer::SetSpectrumRulerView(HRulerView* view) {
  m_spectrumView.reset(view);
  ForEachView([this](HMeasView& v) { v.SetImageSource(ImageSourceOf(v.GetMeasKind())); });
}

void HMeasLayer::SetMRulerView(HRulerView* view) {
  m_mView.reset(view);
  ForEachView([this](HMeasView& v) { v.SetImageSource(ImageSourceOf(v.GetMeasKind())); });
}

// A view measures with the installed geometry of its picture's family: the
// strip's for M and spectrum areas, the 2-D image's for the rest. A
// panorama is no scan of the 2-D image's: its view measures with its own
// area's scale.
HRulerView* HMeasLayer::ImageSourceOf(int32_t kind) const {
  switch (kind) {
    case MEAS_VIEW_M: return m_mView.get();
    case MEAS_VIEW_SPECTRUM: return m_spectrumView.get();
    case MEAS_VIEW_NONE:
    case MEAS_VIEW_EXTERNAL: return nullptr;
    default: return m_view.get();
  }
}

bool HMeasLayer::IsOwnView(const HObject* object) const {
  if (!object) return false;
  if (object == m_joint) return true;
  for (HMeasView* v : m_views)
    if (v && v == object) return true;
  return false;
}

std::vector<HRuler*> HMeasLayer::GetFinishedRulers() const {
  std::vector<HRuler*> finished;
  for (const auto& r : m_finished)
    if (r) finished.push_back(r.get());
  for (HRuler* r : MeasRulerList())
    if (r->IsFinished() && IsOwnView(r->GetParent())) finished.push_back(r);
  return finished;
}

void HMeasLayer::DropFinishedRulers(const std::function<bool(const HRuler&)>& which) {
  std::erase_if(m_finished, [&which](const std::unique_ptr<HRuler>& r) { return !r || which(*r); });
  // A snapshot: deleting a ruler may change the list.
  const std::vector<HRuler*> listed = MeasRulerList();
  for (HRuler* r : listed) {
    // One that went while an earlier one was deleted is not looked at.
    std::vector<HRuler*>& list = MeasRulerList();
    const auto at = std::find(list.begin(), list.end(), r);
    if (at == list.end() || !r->IsFinished() || !IsOwnView(r->GetParent()) || !which(*r)) continue;
    list.erase(at);
    delete r;
  }
}

bool HMeasLayer::AnswerFrozen(intptr_t& result) const {
  const HMeasView* view = m_jointActive && m_joint ? m_joint : nullptr;
  for (HMeasView* v : m_views)
    if (!view && v) view = v;
  if (!view) return false;
  result = view->IsFrozen() ? 1 : 0;
  return true;
}

HRuler* HMeasLayer::CreateRuler(HObject* parent, HRulerView* view, const HRulerRequest& request) {
  return CreateCaliperRuler(parent, view, request);
}

void HMeasLayer::ClearRulers() {
  DropFinishedRulers([](const HRuler&) { return true; });
}

void HMeasLayer::ClearAreaRulers(int32_t areaId) {
  if (m_joint) m_joint->ClearRulers(false);
  for (HMeasView* v : m_views)
    if (v && v->GetAreaId() == areaId) v->ClearRulers(false);
}

void HMeasLayer::ClearAllRulers() {
  ForEachView([](HMeasView& v) { v.ClearRulers(false); });
  const int32_t open = m_ruler && !m_ruler->IsComplete() ? m_ruler->GetKey() : 0;
  m_ruler.reset();
  m_caliper.reset();
  ClearRulers();
  // Told once everything is gone: the listener may ask for a new ruler at once.
  if (open != 0) PublishMail(MEAS_MAIL_RULER_REMOVED, 0, open);
}

int32_t HMeasLayer::ColourGroupRulers(int32_t group, uint32_t colour) {
  int32_t n = 0;
  for (HRuler* r : GetFinishedRulers())
    if (r->GetGroup() == group) {
      r->SetMarkColor(colour);
      ++n;
    }
  return n;
}

int32_t HMeasLayer::RulerState(int32_t key) const {
  // The views' calipers: the oldest with the key tells.
  for (const HRuler* r : MeasRulerList())
    if (r->GetKey() == key) return r->IsFinished() ? 2 : r->IsStarted() ? 1 : 0;
  if (m_caliper && m_caliper->GetKey() == key) return m_caliper->IsFinished() ? 2 : m_caliper->IsStarted() ? 1 : 0;
  for (const auto& r : m_finished)
    if (r && r->GetKey() == key) return 2;
  return 3;
}

bool HMeasLayer::UndoLastResult() {
  const std::vector<HRuler*> finished = GetFinishedRulers();
  if (finished.empty()) return false;
  const int32_t group = finished.back()->GetGroup();
  const int32_t key = finished.back()->GetKey();
  UndoRulerResults(*this, *finished.back());
  // A measurement of several steps goes whole, as its values went.
  DropFinishedRulers([group](const HRuler& r) { return r.GetGroup() == group; });
  PublishMail(MEAS_MAIL_RULER_DELETED, 0, key);
  return true;
}

void UndoRulerResults(HObject& from, const HRuler& ruler) {
  const int32_t group = ruler.GetGroup();
  // The exam forgets the values first: the result windows and the menu's
  // marks then show what it still holds.
  from.SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_UNDO_RESULTS, 0, group);
  HMeasResultGroup gone;
  gone.id = group;
  gone.valid = 0;
  from.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&gone));
}

void HMeasLayer::OnMail(HMessage& record) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  switch (record.mailId) {
    case MEAS_MAIL_KIND:
    case MEAS_MAIL_RESUMED:
      EnterMeasureWithMenu(record.mailId == MEAS_MAIL_RESUMED);
      return;
    case MEAS_LAYER_MAIL_OFF:
      ExitMeasure();
      return;
    case MEAS_MAIL_LAYER_SUSPEND:
      ShowResultsOnly();
      return;
    case MEAS_MAIL_LAYER_ALLOW_RULER:
      m_reselect = record.data != 0;
      return;
    case MEAS_VIEW_MAIL_WAITS_FOR_RULER:
      // While the next ruler chooses its view afresh, a new ruler controller
      // starts at once; otherwise a later step waits to be started.
      record.result = m_reselect ? 1 : 0;
      return;
    case MEAS_MAIL_LAYER_RESTART:
      RefreshViews(true);
      EnsureResultView();
      return;
    case MEAS_LAYER_MAIL_VIEW_TAKES_METHOD:
      record.result = CanViewMeasure(static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    case MEAS_LAYER_MAIL_HALF_RECTS:
      record.result = 0;
      if (m_jointActive && record.data && m_views[0] && m_views[1]) {
        auto* rects = reinterpret_cast<HRect*>(record.data);
        rects[0] = m_views[0]->GetViewRect();
        rects[1] = m_views[1]->GetViewRect();
        record.result = 1;
      }
      return;
    case MEAS_MAIL_RULER_METHOD:
      FocusViewForRequest(static_cast<int32_t>(record.data));
      return;
    case MEAS_LAYER_MAIL_RESTORE_RULER:
      record.result = reinterpret_cast<intptr_t>(RestoreRuler(reinterpret_cast<const HMeasRulerRecord*>(record.data)));
      return;
    case MEAS_LAYER_MAIL_DESCRIBE_RULER:
      record.result = DescribeRuler(reinterpret_cast<HMeasRulerRecord*>(record.data)) ? 1 : 0;
      return;
    case MEAS_LAYER_MAIL_VIEW_AT: {
      const auto* p = reinterpret_cast<const int16_t*>(record.data);
      record.result = p ? reinterpret_cast<intptr_t>(ViewAt(p[0], p[1])) : 0;
      return;
    }
    case MEAS_LAYER_MAIL_HAS_FINISHED_RULER:
      record.result = HasFinishedRuler(static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    case MEAS_LAYER_MAIL_RULER_COLOUR:
      if (const auto* words = reinterpret_cast<const int32_t*>(record.data)) {
        const int32_t key = words[0];
        const auto colour = static_cast<uint32_t>(words[4]);
        ForEachView([key, colour](HMeasView& v) { v.SetRulerColour(key, colour); });
        for (const auto& r : m_finished)
          if (r && r->GetKey() == key) r->SetMarkColor(colour);
      }
      return;
    case MEAS_LAYER_MAIL_ACTIVE_RULER:
      record.result = reinterpret_cast<intptr_t>(ActiveRuler());
      return;
    case MEAS_LAYER_MAIL_HAS_RESULT_VIEW:
      record.result = m_resultView ? 1 : 0;
      return;
    case MEAS_VIEW_MAIL_TOUCH_OWNER:
      m_touchOwner = reinterpret_cast<HMeasView*>(record.data);
      return;
    case MEAS_LAYER_MAIL_RIGHT_BUTTON:
      record.result = OnRightButtonKey() ? 1 : 0;
      return;
    case MEAS_MAIL_RULER_STATE:
      record.result = RulerState(static_cast<int32_t>(record.data));
      return;
    case MEAS_MAIL_FROZEN:
      AnswerFrozen(record.result);
      return;
    case MEAS_MAIL_REFRESH_RULER:
      if (HRuler* drawn = ActiveRuler()) drawn->SetLabel(record.data ? reinterpret_cast<const char*>(record.data) : "");
      return;
    case MEAS_MAIL_LAYER_DROP_RULERS:
      ForEachView([](HMeasView& v) { v.ClearRulers(true); });
      m_ruler.reset();
      m_caliper.reset();
      ClearRulers();
      return;
    case MEAS_MAIL_LAYER_CLEAR:
      if (m_resultView) SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_LAYER_CLEAR, 0, record.data != 0 ? 1 : 0);
      return;
    case MEAS_MAIL_LAYER_RESTARTED:
      // The measurements started over: the window's values stand no more.
      if (m_resultView) SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_LAYER_CLEAR, 0, 0);
      return;
    // The pad's mails go to the view that last took a touch.
    case MEAS_LAYER_MAIL_PAD_MOVE:
      if (m_touchOwner) m_touchOwner->OnTouchMoveMail(record);
      return;
    case MEAS_LAYER_MAIL_PAD_MOVE_FINE:
      if (m_touchOwner) record.result = m_touchOwner->SetPointByTouch();
      return;
    case MEAS_LAYER_MAIL_PAD_CONFIRM:
      if (m_touchOwner) m_touchOwner->OnTouchReleaseMail();
      return;
    case MEAS_MAIL_START_RULER:
      record.result = StartRuler(reinterpret_cast<const HRulerRequest*>(record.data));
      return;
    case MEAS_MAIL_END_RULER:
      // A controller that goes ends the ruler it was drawing; what it
      // finished stays on the image as the layer's own finished rulers do.
      ForEachView([&record](HMeasView& v) { v.RemoveRuler(static_cast<int32_t>(record.data), false); });
      if (m_ruler && m_ruler->GetKey() == record.data) m_ruler.reset();
      if (m_caliper && m_caliper->GetKey() == record.data) m_caliper.reset();
      return;
    case MEAS_MAIL_RULER_CONFIRM:
      // A scripted length stands in for the calipers while one is queued;
      // otherwise the calipers take the [Set] key from the trackball.
      if (m_ruler && (!m_script.empty() || !ActiveRuler())) m_ruler->Confirm(m_script);
      return;
    case MEAS_MAIL_SAVE_GRAPHICS:
      record.result = SaveGraphics(reinterpret_cast<HElement*>(record.data)) ? 1 : 0;
      return;
    case MEAS_MAIL_CLEAR_AREA:
      ClearAreaRulers(static_cast<int32_t>(record.data));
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
      // The views answer when the image side describes its areas to them.
      if (HasAnyView())
        record.result = static_cast<intptr_t>(ViewKindMask());
      else
        record.result = image ? static_cast<intptr_t>(image->GetAreaKindMask()) : 0;
      return;
    default:
      HLayer::OnMail(record);
  }
}

intptr_t HMeasLayer::StartRuler(const HRulerRequest* request) {
  if (!request) return 0;
  m_lastMethod = request->methodCode;
  if (HasAnyView()) return StartRulerInView(*request);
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

// Over described areas the ruler is the chosen view's; the answer is 1
// whether one started or not, as the controllers expect.
intptr_t HMeasLayer::StartRulerInView(const HRulerRequest& request) {
  if (m_state == 0) return 1;
  for (HMeasView* v : m_views)
    if (v) v->DiscardCurrentRuler();
  m_ruler.reset();
  m_caliper.reset();
  // The scripted lengths stand in for the calipers' values, as without views.
  if (request.methodCode != 0 && request.methodCode != kNoMeasMethodCode)
    m_ruler = std::make_unique<HScriptedRuler>(request);
  ViewRequest wanted;
  wanted.methodCode = request.methodCode;
  HMeasView* view = TrackballView(request.methodCode);
  if (!view) {
    view = ChooseView(wanted, true);
    // Chosen afresh under a pointer: the cursor goes into the chosen view
    // (the joint view's: into the half being worked on). A trackball ruler
    // starts in its image's middle by itself.
    if (m_reselect && request.methodCode != 0 && view) CenterCursorInView(CursorTarget(view), &wanted);
  }
  m_reselect = false;
  if (!view) return 1;
  if (m_jointActive && m_joint && view != m_joint) m_joint->MoveToBack();
  view->MoveToFront();
  // The trackball drives the new ruler, as it drives the layer's own.
  if (view->StartRuler(request, true) && view->GetCurrentRuler()) view->GetCurrentRuler()->AcquireTrackball();
  return 1;
}

// The finished calipers under the study state's kind measured in: in the
// common state the groups the result window shows, in a chart state the
// results the charts show.
bool HMeasLayer::SaveGraphics(HElement* dataSet) {
  std::vector<const HRuler*> rulers;
  for (const HRuler* r : GetFinishedRulers()) rulers.push_back(r);
  // The runtime tells which measurement each ruler belongs to while its
  // controllers are there: a still reopened and saved again keeps its
  // measurements whole.
  std::vector<HFrmControllerRecord> described;
  SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_DESCRIBE_MEASUREMENTS, 0, reinterpret_cast<intptr_t>(&described));
  std::vector<HMeasGraphicsFile::SavedController> measurements =
      HMeasGraphicsFile::CollectControllers(rulers, described);
  const auto mode = static_cast<int32_t>(SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_STUDY_STATE_TYPE, 0, 0));
  std::vector<HMeasResultGroup> groups;
  std::vector<HMeasGraphResultGroup> assigned;
  if (mode != 0) {
    SendMail(GRAPH_RESULT_WINDOW_ID, MEAS_MAIL_RESULT_GROUPS, kTakeAssignedResults, reinterpret_cast<intptr_t>(&assigned));
    // The charts' state keeps the measurements its charts show: for each
    // chart's result the newest measurement of its number (the charts'
    // states measure under one number, so the older ones of it are what
    // the chart no longer shows); what else stands on the image is not the
    // still's.
    std::vector<HMeasGraphicsFile::SavedController> shown;
    for (auto c = measurements.rbegin(); c != measurements.rend(); ++c) {
      const bool named = std::any_of(assigned.begin(), assigned.end(), [&c](const HMeasGraphResultGroup& a) {
        return a.graphType != 0 && a.measurementId == c->number;
      });
      const bool newer = std::any_of(shown.begin(), shown.end(),
                                     [&c](const HMeasGraphicsFile::SavedController& s) { return s.number == c->number; });
      if (named && !newer) shown.insert(shown.begin(), *c);
    }
    measurements = std::move(shown);
  } else {
    SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_RESULT_GROUPS, kTakeResultGroups, reinterpret_cast<intptr_t>(&groups));
    // What a waiting ruler's cursor stands for is no measurement to keep.
    std::erase_if(groups, [](HMeasResultGroup& g) {
      return std::erase_if(g.items, [](const HMeasResultItem& item) { return item.preview != 0; }) > 0 &&
             g.items.empty();
    });
  }
  return HMeasGraphicsFile::Write(measurements, groups, dataSet, mode, assigned);
}

// A still reviewed: its calipers stand finished where they were measured,
// and the result window shows the values it was saved with.
bool HMeasLayer::RestoreGraphics(HElement* dataSet) {
  HMeasGraphicsFile::Contents stored;
  if (!HMeasGraphicsFile::Read(dataSet, this, m_keeper.get(), stored)) {
    // Nothing of the still's measurements came back: the layer's own reset.
    SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_RESTARTED, 0, 0);
    return false;
  }
  // The runtime starts over in the study state the still was measured in
  // (its reset empties the result window) before the still's values come.
  if (!stored.rulers.empty() || !stored.groups.empty() || !stored.assigned.empty())
    SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_RESTART_FROM_LAYER, 0, stored.mode);
  ClearRulers();
  for (auto& r : stored.rulers) m_finished.push_back(std::move(r));
  // Each measurement whose operation the still names comes back to the
  // runtime, which makes its controllers and takes these rulers over.
  for (const HMeasGraphicsFile::RestoredController& c : stored.controllers) {
    if (c.operation <= 0) continue;
    HFrmControllerRecord record;
    record.operationId = c.operation;
    record.number = c.number;
    for (HRuler* r : c.rulers) {
      HMeasRulerRecord ruler;
      ruler.key = c.key;
      ruler.methodCode = r->GetMethod();
      ruler.areaId = -1;
      ruler.restored = r;
      record.rulers.push_back(ruler);
    }
    SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_FRAME_MEASUREMENTS, 0, reinterpret_cast<intptr_t>(&record));
  }
  // The window is the result view's, made with it.
  if (!stored.groups.empty() && EnsureResultView())
    SendMail(MEAS_RESULT_WINDOW_ID, MEAS_MAIL_RESULT_GROUPS, kShowResultGroups,
             reinterpret_cast<intptr_t>(&stored.groups));
  for (const HMeasGraphResultGroup& result : stored.assigned)
    PublishMail(MEAS_MAIL_GRAPH_RESULT, 0, reinterpret_cast<intptr_t>(&result));
  return true;
}

void HMeasLayer::OnChildNotify(HChildMessage& record) {
  if (record.mailId == MEAS_LAYER_NOTIFY_AREA_AT) {
    record.result = 0;
    const auto* p = reinterpret_cast<const int16_t*>(record.data);
    if (!p) return;
    for (HMeasView* v : m_views) {
      if (!v) continue;
      const HRect& r = v->GetViewRect();
      if (p[0] >= r.left && p[0] < r.right && p[1] >= r.top && p[1] < r.bottom) {
        record.result = v->GetAreaId();
        return;
      }
    }
    return;
  }
  if (record.mailId == MEAS_VIEW_NOTIFY_MOVE_RULER) {
    record.result = MoveRulerToView(reinterpret_cast<HRuler*>(record.data)) ? 1 : 0;
    return;
  }
  if (record.mailId == MEAS_VIEW_NOTIFY_ANY_STARTED) {
    record.result = 0;
    if (m_joint) {
      record.result = m_joint->HasStartedRuler() ? 1 : 0;
      return;
    }
    for (HMeasView* v : m_views)
      if (v && v->HasStartedRuler()) {
        record.result = 1;
        return;
      }
    return;
  }
  HLayer::OnChildNotify(record);
}

// ------------------------------------------------------------ the views

void HMeasLayer::ForEachView(const std::function<void(HMeasView&)>& f) const {
  for (HMeasView* v : m_views)
    if (v) f(*v);
  if (m_joint) f(*m_joint);
}

bool HMeasLayer::HasFinishedRuler(int32_t key) const {
  for (const HRuler* r : MeasRulerList())
    if (r->GetKey() == key && r->IsFinished()) return true;
  for (const auto& r : m_finished)
    if (r && r->GetKey() == key) return true;
  return false;
}

void HMeasLayer::StopCurrentRulers() {
  if (m_jointActive && m_joint) m_joint->StopRuler();
  for (HMeasView* v : m_views)
    if (v) v->StopRuler();
}

void HMeasLayer::DiscardCurrentRulers() {
  if (m_joint) {
    m_joint->DiscardCurrentRuler();
    return;
  }
  for (HMeasView* v : m_views)
    if (v) v->DiscardCurrentRuler();
}

bool HMeasLayer::ViewHasCurrentRuler() const {
  if (m_joint) return m_joint->HasCurrentRuler();
  for (HMeasView* v : m_views)
    if (v && v->HasCurrentRuler()) return true;
  return false;
}

bool HMeasLayer::ResumeCurrentRuler() {
  if (!ViewHasCurrentRuler()) return false;
  if (m_jointActive && m_joint && m_joint->HasCurrentRuler()) m_joint->ResumeRuler();
  for (HMeasView* v : m_views)
    if (v && v->HasCurrentRuler()) return v->ResumeRuler();
  return false;
}

HRuler* HMeasLayer::ActiveRuler() const {
  if (m_jointActive && m_joint && m_joint->HasCurrentRuler()) return m_joint->GetCurrentRuler();
  for (HMeasView* v : m_views)
    if (v && v->HasCurrentRuler()) return v->GetCurrentRuler();
  // Without views the layer's own ruler takes the input.
  return HasAnyView() ? nullptr : m_caliper.get();
}

bool HMeasLayer::HasAnyView() const {
  for (HMeasView* v : m_views)
    if (v) return true;
  return false;
}

void HMeasLayer::EnterMeasureWithMenu(bool withMenu) {
  (void)withMenu;
  m_measuring = true;
  m_state = 1;
  RefreshViews(false);
  EnsureResultView();
  ForEachView([](HMeasView& v) { v.EnterMeasure(); });
}

void HMeasLayer::ExitMeasure() {
  m_measuring = false;
  m_state = 0;
  ForEachView([](HMeasView& v) { v.SetMouseTransparent(true); });
}

void HMeasLayer::ShowResultsOnly() {
  m_state = 2;
  ForEachView([](HMeasView& v) { v.LeaveMeasure(); });
}

// The image's Clear key while measuring takes back the newest measurement.
bool HMeasLayer::OnRightButtonKey() { return m_measuring && UndoLastResult(); }

int32_t HMeasLayer::SlotOfArea(int32_t areaId) const {
  int32_t slot = -1;
  for (int32_t i = 0; i < kViewSlots; ++i)
    if (m_views[i] && m_views[i]->GetAreaId() == areaId) slot = i;
  return slot;
}

void HMeasLayer::DeleteView(int32_t slot) {
  HMeasView* v = m_views[slot];
  if (!v) return;
  m_views[slot] = nullptr;
  if (m_touchOwner == v) m_touchOwner = nullptr;
  delete v;
}

void HMeasLayer::DeleteJointView() {
  if (m_joint) {
    if (m_touchOwner == m_joint) m_touchOwner = nullptr;
    delete m_joint;
    m_joint = nullptr;
  }
  m_jointActive = false;
}

bool HMeasLayer::RefreshViews(bool forced) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  HMeasAreaList list;
  if (!image || !image->GetImageAreas(list, nullptr, nullptr)) return false;
  SyncViews(list, forced);
  UpdateJointView(list);
  UpdateLiveFlags(list);
  return true;
}

namespace {
bool Degenerate(const HRect& r) { return r.right - r.left == 0 || r.bottom - r.top == 0; }
}  // namespace

bool HMeasLayer::SyncViews(const HMeasAreaList& list, bool forced) {
  bool created = false;
  for (int32_t i = 0; i < list.count && i < HMeasAreaList::kMaxAreas; ++i) {
    const HMeasAreaDesc& entry = list.entries[i];
    const int32_t slot = SlotOfArea(entry.areaId);
    if (slot >= 0) {
      HMeasView& view = *m_views[slot];
      const HRect area(entry.x, entry.y, entry.x + entry.width, entry.y + entry.height);
      const HRect& rect = view.GetViewRect();
      const bool sameRect = (rect.left == area.left && rect.top == area.top && rect.right == area.right &&
                             rect.bottom == area.bottom) ||
                            (Degenerate(rect) && Degenerate(area));
      if (MeasViewFitsArea(view.GetMeasKind(), entry) && sameRect) {
        ApplyAreaSettings(view, entry);
        continue;
      }
      DeleteView(slot);
      DeleteJointView();
    } else if (entry.type == HMeasAreaDesc::kVolume) {
      continue;
    }
    if (m_state != 1 && !forced) continue;
    HMeasView* view = CreateView(entry);
    if (!view) continue;
    // Layouts have at most four areas: a fifth view is not kept.
    bool kept = false;
    for (HMeasView*& s : m_views)
      if (!s) {
        s = view;
        kept = true;
        break;
      }
    if (!kept) {
      delete view;
      continue;
    }
    ApplyAreaSettings(*view, entry);
    created = true;
  }
  return created;
}

HMeasView* HMeasLayer::CreateView(const HMeasAreaDesc& entry) {
  const auto x = static_cast<int16_t>(entry.x), y = static_cast<int16_t>(entry.y);
  const auto w = static_cast<int16_t>(entry.width), h = static_cast<int16_t>(entry.height);
  HMeasView* view = nullptr;
  switch (MeasViewKindOfArea(entry)) {
    case MEAS_VIEW_GREY_B:
      view = new HBMeasView(m_viewGroup, 0, x, y, w, h, entry.areaId);
      break;
    case MEAS_VIEW_COLOUR_B:
      view = new HBMeasView(m_viewGroup, 0, x, y, w, h, entry.areaId);
      view->SetKind(MEAS_VIEW_COLOUR_B);
      break;
    case MEAS_VIEW_M:
      view = new HMMeasView(m_viewGroup, 0, x, y, w, h, entry.areaId);
      break;
    case MEAS_VIEW_SPECTRUM:
      view = new HDMeasView(m_viewGroup, 0, x, y, w, h, entry.areaId);
      break;
    case MEAS_VIEW_EXTERNAL:
      view = new HExtImgMeasView(m_viewGroup, 0, x, y, w, h, entry.areaId);
      break;
    case MEAS_VIEW_VOLUME:
      view = new HVolumeMeasView(m_viewGroup, 0, x, y, w, h, entry.areaId);
      break;
    default:
      return nullptr;
  }
  ApplyAreaSettings(*view, entry);
  view->SetImageSource(ImageSourceOf(view->GetMeasKind()));
  if (m_state == 1) view->SetMouseTransparent(false);
  // Its calipers draw with it.
  view->Show();
  return view;
}

bool HMeasLayer::IsJointLayout(const HMeasAreaList& list) const {
  if (list.jointAllowed == 0 || !HasAnyView() || list.layoutKind != 2 || list.count != 2) return false;
  const HMeasAreaDesc& a = list.entries[0];
  const HMeasAreaDesc& b = list.entries[1];
  const HMeasAreaDesc::BTail& p = a.b;
  const HMeasAreaDesc::BTail& q = b.b;
  return p.scanShape == q.scanShape && !p.IsColour() && p.colourMode == q.colourMode && p.flagA == q.flagA &&
         p.flagB == q.flagB && MeasScaleEqual(p.pixelScale, q.pixelScale) &&
         (p.zoomed & 0xFF) == (q.zoomed & 0xFF) && p.rotation == q.rotation &&
         (p.rotation == 0 || p.rotation == 180) && p.wordE == q.wordE && p.wordD == q.wordD &&
         a.height == b.height && a.y == b.y;
}

void HMeasLayer::UpdateJointView(const HMeasAreaList& list) {
  if (!IsJointLayout(list)) {
    DeleteJointView();
    return;
  }
  if (m_jointActive && m_joint) {
    // Re-fit: the reference half's values again.
    HMeasView* pair[2] = {};
    int32_t n = 0;
    for (HMeasView* v : m_views)
      if (v && v->GetMeasKind() == MEAS_VIEW_GREY_B && n < 2) pair[n++] = v;
    if (n == 2) {
      HMeasView* reference = pair[0]->IsFrozen() ? pair[0] : pair[1]->IsFrozen() ? pair[1] : pair[0];
      m_joint->CopySettings(*reference);
    }
    return;
  }
  m_jointActive = true;
  CreateJointView();
}

void HMeasLayer::CreateJointView() {
  HMeasView* pair[2] = {};
  int32_t n = 0;
  for (HMeasView* v : m_views)
    if (v && v->GetMeasKind() == MEAS_VIEW_GREY_B && n < 2) pair[n++] = v;
  if (n < 2) {
    m_jointActive = false;
    return;
  }
  HMeasView* left = pair[1]->GetViewRect().left < pair[0]->GetViewRect().left ? pair[1] : pair[0];
  HMeasView* other = left == pair[0] ? pair[1] : pair[0];
  const HRect& l = left->GetViewRect();
  const HRect& o = other->GetViewRect();
  if (m_joint) {
    if (m_touchOwner == m_joint) m_touchOwner = nullptr;
    delete m_joint;
  }
  m_joint = new HBMeasView(m_viewGroup, -1, static_cast<int16_t>(l.left), static_cast<int16_t>(l.top),
                           static_cast<int16_t>(o.right - l.left), static_cast<int16_t>(l.bottom - l.top), -1);
  HMeasView* reference = pair[0]->IsFrozen() ? pair[0] : pair[1]->IsFrozen() ? pair[1] : pair[0];
  m_joint->CopySettings(*reference);
  m_joint->SetJoint(true);
  m_joint->SetImageSource(ImageSourceOf(MEAS_VIEW_GREY_B));
  if (m_state == 1) m_joint->SetMouseTransparent(false);
  m_joint->MoveToFront();
  m_joint->Show();
  if (pair[0]->IsAllLive() && pair[1]->IsAllLive()) m_joint->SetAllLive(true);
}

void HMeasLayer::UpdateLiveFlags(const HMeasAreaList& list) {
  bool anyFrozen = false;
  for (int32_t i = 0; i < list.count && i < HMeasAreaList::kMaxAreas; ++i) anyFrozen |= list.entries[i].frozen;
  ForEachView([anyFrozen](HMeasView& v) { v.SetAllLive(!anyFrozen); });
}

void HMeasLayer::SwitchColourKind(HMeasView& view, const HMeasAreaDesc& entry) {
  const bool colour = entry.b.IsColour();
  if (!colour && view.DropUnfitRulers()) SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_END_CONTROLLER, 1, 0);
  view.SetKind(colour ? MEAS_VIEW_COLOUR_B : MEAS_VIEW_GREY_B);
  ApplyAreaSettings(view, entry);
}

void HMeasLayer::OnAreasReplaced(const HMeasAreaList& list) {
  DeleteJointView();
  for (int32_t slot = 0; slot < kViewSlots; ++slot) {
    if (!m_views[slot]) continue;
    bool kept = false;
    for (int32_t i = 0; i < list.count && i < HMeasAreaList::kMaxAreas; ++i)
      kept |= list.entries[i].areaId == m_views[slot]->GetAreaId() && list.entries[i].keep != 0;
    if (!kept) DeleteView(slot);
  }
  ResetResultLayout();
  SyncViews(list, false);
  UpdateJointView(list);
  UpdateLiveFlags(list);
}

void HMeasLayer::OnLayoutChanged(const HMeasAreaList& list, int32_t changedArea) {
  const HMeasAreaDesc* changed = nullptr;
  for (int32_t i = 0; i < list.count && i < HMeasAreaList::kMaxAreas; ++i) {
    const HMeasAreaDesc& entry = list.entries[i];
    const int32_t slot = SlotOfArea(entry.areaId);
    if (slot >= 0) m_views[slot]->SetFrozen(entry.frozen);
    if (entry.areaId == changedArea) changed = &entry;
  }
  HMeasView* view = nullptr;
  if (changed) {
    const int32_t slot = SlotOfArea(changed->areaId);
    view = slot >= 0 ? m_views[slot] : nullptr;
    if (view) {
      if (MeasViewFitsArea(view->GetMeasKind(), *changed)) {
        ApplyAreaSettings(*view, *changed);
        view->ClearRulers(false);
      } else if ((view->GetMeasKind() == MEAS_VIEW_GREY_B || view->GetMeasKind() == MEAS_VIEW_COLOUR_B) &&
                 changed->type == HMeasAreaDesc::kB) {
        SwitchColourKind(*view, *changed);
      }
    }
  }
  UpdateJointView(list);
  if (IsJointLayout(list) && m_joint) m_joint->ClearRulers(true);
  if (changed && changed->frozen) ForEachView([](HMeasView& v) { v.SetAllLive(false); });
  if (view && (view->GetMeasKind() == MEAS_VIEW_GREY_B || view->GetMeasKind() == MEAS_VIEW_COLOUR_B) &&
      changed->type == HMeasAreaDesc::kB)
    SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_REFRESH_MENU, 0, changed->b.IsColour() ? 2 : 0);
}

void HMeasLayer::OnImagesUnfrozen(const int32_t* ids, int32_t count) {
  for (int32_t i = 0; ids && i < count; ++i) {
    const int32_t slot = SlotOfArea(ids[i]);
    if (slot >= 0) m_views[slot]->SetFrozen(false);
  }
  ForEachView([](HMeasView& v) { v.SetAllLive(true); });
}

void HMeasLayer::OnCurrentImageChanged(const HMeasAreaList& list) {
  for (int32_t i = 0; i < list.count && i < HMeasAreaList::kMaxAreas; ++i) {
    const int32_t slot = SlotOfArea(list.entries[i].areaId);
    if (slot >= 0) m_views[slot]->SetCurrent(list.entries[i].current);
  }
}

void HMeasLayer::OnVolumeChanged(const HMeasAreaList& list) {
  for (HMeasView* v : m_views) {
    auto* volume = dynamic_cast<HVolumeMeasView*>(v);
    if (!v || v->GetMeasKind() != MEAS_VIEW_VOLUME || !volume) continue;
    const HMeasAreaDesc* found = nullptr;
    for (int32_t i = 0; i < list.count && i < HMeasAreaList::kMaxAreas; ++i)
      if (list.entries[i].areaId == v->GetAreaId() && list.entries[i].type == HMeasAreaDesc::kVolume)
        found = &list.entries[i];
    if (found) {
      volume->SetVolumeFlag(found->v.volumeFlag != 0);
      continue;
    }
    for (int32_t slot = 0; slot < kViewSlots; ++slot) DeleteView(slot);
    SyncViews(list, false);
    if (list.jointAllowed != 0 && IsJointLayout(list))
      UpdateJointView(list);
    else
      DeleteJointView();
    UpdateLiveFlags(list);
    return;
  }
}

void HMeasLayer::ResetResultLayout() {
  if (m_resultView && g_resultLayoutReset) g_resultLayoutReset(m_resultView);
}

HRect HMeasLayer::GetViewsBounds() const {
  HRect bounds;
  bool first = true;
  for (HMeasView* v : m_views) {
    if (!v) continue;
    const HRect& r = v->GetViewRect();
    if (first) {
      bounds = r;
      first = false;
      continue;
    }
    bounds.left = std::min(bounds.left, r.left);
    bounds.top = std::min(bounds.top, r.top);
    bounds.right = std::max(bounds.right, r.right);
    bounds.bottom = std::max(bounds.bottom, r.bottom);
  }
  return bounds;
}

namespace {
bool Contains(const HRect& r, int16_t x, int16_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
}  // namespace

HMeasView* HMeasLayer::ViewAt(int16_t x, int16_t y) const {
  if (m_jointActive && m_joint) return Contains(m_joint->GetViewRect(), x, y) ? m_joint : nullptr;
  for (HMeasView* v : m_views)
    if (v && Contains(v->GetViewRect(), x, y)) return v;
  return nullptr;
}

HMeasView* HMeasLayer::ChooseView(const ViewRequest& request, bool anyMethod) {
  if (request.pointGiven) {
    HMeasView* at = ViewAt(request.x, request.y);
    if (at && at->IsPointerInside()) return at;
  }
  if (request.joint && m_jointActive && m_joint) return m_joint;
  for (HMeasView* v : m_views)
    if (v) v->DiscardCurrentRuler();
  HMeasView *first = nullptr, *volume = nullptr, *current = nullptr;
  for (HMeasView* v : m_views) {
    if (!v) continue;
    const bool accepts = v->AcceptsMethod(request.methodCode);
    if (v->IsPointerInside() && (anyMethod || accepts) && !m_reselect) {
      first = v;
      break;
    }
    if (!accepts) continue;
    auto* vol = dynamic_cast<HVolumeMeasView*>(v);
    if (v->GetMeasKind() == MEAS_VIEW_VOLUME && vol && vol->GetVolumeFlag()) volume = v;
    if (!first || v->IsPointerInside()) first = v;
    if (v->IsCurrent()) current = v;
  }
  if (!m_reselect) return first;
  return volume ? volume : current ? current : first;
}

// With no pointer over a view the trackball draws: the strips take the
// methods they accept before the 2-D images do (a spectrum's, then an M
// line's), as on a display of one image.
HMeasView* HMeasLayer::TrackballView(int32_t methodCode) const {
  for (HMeasView* v : m_views)
    if (v && v->IsPointerInside()) return nullptr;
  if (m_jointActive && m_joint && MeasMethodAllowsJointImage(methodCode) && m_joint->AcceptsMethod(methodCode))
    return m_joint;
  for (const int32_t kind : {MEAS_VIEW_SPECTRUM, MEAS_VIEW_M, MEAS_VIEW_COLOUR_B, MEAS_VIEW_GREY_B, MEAS_VIEW_EXTERNAL,
                             MEAS_VIEW_VOLUME})
    for (HMeasView* v : m_views)
      if (v && v->GetMeasKind() == kind && v->AcceptsMethod(methodCode)) return v;
  return nullptr;
}

HMeasView* HMeasLayer::CursorTarget(HMeasView* view) const {
  if (!view || view != m_joint) return view;
  for (HMeasView* v : m_views)
    if (v && v->IsCurrent()) return v;
  return view;
}

void HMeasLayer::CenterCursorInView(HMeasView* view, const ViewRequest* request) {
  if (!view) return;
  m_mouse->ResumeClaim(0);
  m_mouse->ShowCursor(true, 0);
  if (request && request->pointGiven) {
    m_mouse->SetCursorPosition(request->x, request->y, 0);
    SendTickMail();
    return;
  }
  if (view->IsPointerInside() && !m_reselect) return;
  const HRect& r = view->GetViewRect();
  m_mouse->SetCursorPosition(static_cast<int16_t>(r.left + (r.right - r.left) / 2),
                             static_cast<int16_t>(r.top + (r.bottom - r.top) / 2), 0);
  // A move of no distance tells the view now under the cursor.
  SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, 0);
  view->SetPointerInside(true);
}

bool HMeasLayer::FocusViewForRequest(int32_t methodCode) {
  ViewRequest request;
  request.methodCode = methodCode;
  request.joint = MeasMethodAllowsJointImage(methodCode);
  HMeasView* found = ChooseView(request, false);
  if (!found) return false;
  if (m_jointActive && m_joint && found != m_joint) m_joint->MoveToBack();
  found->MoveToFront();
  const int32_t kind = found->GetMeasKind();
  if (ViewHasCurrentRuler()) return true;
  HMeasView* target = nullptr;
  if (m_joint && request.joint) {
    if (m_joint->GetMeasKind() != kind) return true;
    target = m_joint;
  } else {
    HMeasView *volume = nullptr, *current = nullptr, *first = nullptr;
    for (HMeasView* v : m_views) {
      if (!v || v->GetMeasKind() != kind) continue;
      auto* vol = dynamic_cast<HVolumeMeasView*>(v);
      if (!volume && kind == MEAS_VIEW_VOLUME && vol && vol->GetVolumeFlag()) volume = v;
      if (v->IsCurrent()) current = v;
      if (!first) first = v;
    }
    target = volume ? volume : current ? current : first;
  }
  if (!target) return true;
  m_mouse->ResumeClaim(0);
  m_mouse->ShowCursor(true, 0);
  const HRect& r = CursorTarget(target)->GetViewRect();
  m_mouse->SetCursorPosition(static_cast<int16_t>(r.left + (r.right - r.left) / 2),
                             static_cast<int16_t>(r.top + (r.bottom - r.top) / 2), 0);
  if (!target->HasCurrentRuler()) target->SetCursorShape(HMeasView::kCursorMeasure);
  SendTickMail();
  return true;
}

HRuler* HMeasLayer::RestoreRuler(const HMeasRulerRecord* record) {
  if (!record) return nullptr;
  if (record->restored) {
    for (const auto& r : m_finished)
      if (r.get() == record->restored) {
        r->TakeController(record->key, record->owner);
        return r.get();
      }
    return nullptr;
  }
  HMeasView* target = nullptr;
  if (m_joint && record->areaId == -1) {
    target = m_joint;
  } else {
    for (HMeasView* v : m_views)
      if (v && v->GetAreaId() == record->areaId) {
        target = v;
        break;
      }
  }
  return target ? target->RecreateRuler(*record) : nullptr;
}

bool HMeasLayer::DescribeRuler(HMeasRulerRecord* record) {
  if (!record) return false;
  bool found = false;
  if (m_joint && m_joint->DescribeRuler(*record)) {
    record->areaId = -1;
    found = true;
  }
  for (HMeasView* v : m_views)
    if (v && v->DescribeRuler(*record)) found = true;
  // A reviewed still's rulers stand in the layer itself, not in a view.
  for (const auto& r : m_finished)
    if (r && r->GetKey() == record->key) {
      DescribeRulerInto(*r, *record);
      found = true;
    }
  return found;
}

bool HMeasLayer::MoveRulerToView(HRuler* ruler) {
  if (!m_joint || !ruler || !ruler->IsFinished()) return false;
  for (HMeasView* v : m_views) {
    if (!v || v == ruler->GetParent() || !ruler->LiesIn(v->GetViewRect())) continue;
    ruler->MoveToView(v, v->Geometry());
    v->MoveToFront();
    return true;
  }
  return false;
}

bool HMeasLayer::OnAdvanceKey(HMessage& record) {
  if (m_state != 1 || IsHandled(record)) return false;
  if (m_joint && m_joint->HasCurrentRuler()) m_joint->GetCurrentRuler()->OnChangeKey(record);
  HMeasView* view = nullptr;
  for (HMeasView* v : m_views)
    if (v && v->HasCurrentRuler()) {
      view = v;
      break;
    }
  if (!view) view = m_views[0];
  if (view && view->HasCurrentRuler()) view->GetCurrentRuler()->OnChangeKey(record);
  return IsHandled(record);
}

bool HMeasLayer::CanViewMeasure(int32_t methodCode) const {
  const MeasMethodRow* row = FindMeasMethod(methodCode);
  if (!row) return false;
  return (ViewKindMask() & row->modeMask) != 0;
}

uint32_t HMeasLayer::ViewKindMask() const {
  uint32_t mask = 0;
  for (HMeasView* v : m_views)
    if (v && v->GetMeasKind() >= 0 && v->GetMeasKind() < 31) mask |= 1u << v->GetMeasKind();
  return mask;
}

// ------------------------------------------------------ image-to-layer mails

HImg2MeasLayerMsgProcessor::HImg2MeasLayerMsgProcessor(HObject* parent, int32_t id, HMeasLayer* subject)
    : HObject(parent, id), m_subject(subject) {
  m_engine.SetLayer(subject);
  SubscribeMail(APP_IMG_ABOUT_TO_CHANGE, ANY_SENDER);
  SubscribeMail(kClearMail, ANY_SENDER);
  SubscribeMail(MEAS_MAIL_KIND, ANY_SENDER);
  SubscribeMail(UPDATE_MODE_KEY_MAIL, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(PATIENT_MAIL_EXAM_CLOSING, ANY_SENDER);
  for (int32_t mail : {APP_IMG_SET_CHANGED, APP_IMG_ONE_CHANGED, APP_IMG_FROZEN_IMAGES, APP_IMG_MODE_CHANGED,
                       APP_IMG_VOLUME_SET, PW_MAIL_PARAMETERS_CHANGED, MEAS_MAIL_REGION_SETTLED,
                       APP_IMG_AUTO_CALC_CHANGED, APP_IMG_TRACE_CHANGED, APP_IMG_CINE_MOVED})
    SubscribeMail(mail, ANY_SENDER);
}

HImg2MeasLayerMsgProcessor::~HImg2MeasLayerMsgProcessor() { UnsubscribeAllMails(); }

void HImg2MeasLayerMsgProcessor::SyncAutoSwitch() {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  const bool on = image && image->IsAutoCalcOn();
  if (on != m_engine.IsAutoOn()) m_engine.SetAutoOn(on);
}

void HImg2MeasLayerMsgProcessor::FollowRunningSpectrum(HMeasImgInterface& image) {
  HMeasAreaList list;
  if (!image.GetShownAreas(list)) list = HMeasAreaList();
  const bool spectrum = std::any_of(list.entries, list.entries + std::clamp(list.count, 0, HMeasAreaList::kMaxAreas),
                                    [](const HMeasAreaDesc& a) { return a.type == HMeasAreaDesc::kSpectrum; });
  if (!spectrum && !m_engine.HasRegion()) return;
  SyncAutoSwitch();
  m_engine.SetRegionFromList(list);
}

void HImg2MeasLayerMsgProcessor::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      // The running spectrum's cycle is calculated every half second.
      if (!m_engine.IsLive()) return;
      SyncAutoSwitch();
      m_engine.OnTick(static_cast<int32_t>(record.data));
      return;
    case kClearMail:
      if (m_subject && m_subject->SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_RIGHT_BUTTON, record.param, record.data) != 0)
        MarkHandled(record);
      return;
    case MEAS_MAIL_KIND: {
      // The newest subscriber hears a mail first: a ruler being drawn takes
      // the Clear and the Update key before the image's own uses of them.
      for (const int32_t key : {kClearMail, static_cast<int32_t>(UPDATE_MODE_KEY_MAIL)}) {
        UnsubscribeMail(key, ANY_SENDER);
        SubscribeMail(key, ANY_SENDER);
      }
      // Measuring starts on a still screen: the freeze's own notices came
      // before the imaging stopped, so the spectrum is taken now.
      HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
      HMeasAreaList list;
      if (m_subject && image && image->GetImageAreas(list, nullptr, nullptr)) {
        SyncAutoSwitch();
        m_engine.SetRegionFromList(list);
      }
      return;
    }
    case UPDATE_MODE_KEY_MAIL:
      if (m_subject && m_subject->OnAdvanceKey(record)) MarkHandled(record);
      return;
    case APP_IMG_ABOUT_TO_CHANGE:
      // What was drawn belongs to images that are going.
      if (m_subject) m_subject->ClearAllRulers();
      return;
    case PATIENT_MAIL_EXAM_CLOSING:
      // The exam's measurements left with it: its calipers and the values
      // in the result window are no longer the next animal's.
      if (!m_subject) return;
      m_subject->ClearAllRulers();
      m_subject->SendMail(MEAS_LAYER_ID, MEAS_MAIL_LAYER_RESTARTED, 0, 0);
      return;
    case APP_IMG_CINE_MOVED:
      // The frozen picture reviewed another frame: what was drawn lay on
      // the one shown before.
      if (m_subject) m_subject->SendMail(MEAS_LAYER_ID, MEAS_MAIL_CLEAR_AREA, 0, record.data);
      return;
    case APP_IMG_FROZEN_IMAGES:
      if (m_subject) m_subject->OnImagesUnfrozen(reinterpret_cast<const int32_t*>(record.data), record.param);
      SyncAutoSwitch();
      m_engine.OnFrozen(reinterpret_cast<const int32_t*>(record.data), record.param);
      return;
    case PW_MAIL_PARAMETERS_CHANGED:
      if (m_subject) m_engine.OnParametersChanged();
      return;
    case APP_IMG_AUTO_CALC_CHANGED:
      if (m_subject) m_engine.SetAutoOn(record.data != 0);
      return;
    case APP_IMG_TRACE_CHANGED: {
      // The spectrum is traced again by what it now follows.
      HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
      HMeasAreaList list;
      if (!m_subject || !image || !image->GetShownAreas(list)) return;
      for (int32_t i = 0; i < std::min(list.count, HMeasAreaList::kMaxAreas); ++i)
        if (list.entries[i].type == HMeasAreaDesc::kSpectrum) m_engine.UpdateRegion(list.entries[i], true);
      return;
    }
    case MEAS_MAIL_IMAGE_RELOADED:
      m_engine.OnImageReloaded(record.data);
      return;
    case MEAS_MAIL_REGION_SETTLED:
      // The draw timer's word that the changed region came to rest.
      if (m_subject && record.param == MEAS_REGION_SETTLED_BY_TIMER && record.data)
        m_engine.UpdateRegion(*reinterpret_cast<const HMeasAreaDesc*>(record.data), false);
      return;
    case MEAS_MAIL_PARAMETER_SOURCE:
      m_engine.SetParameterSource(static_cast<int32_t>(record.data));
      return;
    case APP_IMG_SET_CHANGED:
    case APP_IMG_ONE_CHANGED:
    case APP_IMG_MODE_CHANGED:
    case APP_IMG_VOLUME_SET: {
      // The image side describes the areas the notice is about; without
      // such a description the views stay as they are.
      HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
      HMeasAreaList list;
      int32_t changed = -1;
      if (!m_subject || !image) return;
      if (!image->GetImageAreas(list, &record, &changed)) {
        FollowRunningSpectrum(*image);
        return;
      }
      if (record.mailId == APP_IMG_SET_CHANGED) m_subject->OnAreasReplaced(list);
      if (record.mailId == APP_IMG_ONE_CHANGED) m_subject->OnLayoutChanged(list, changed);
      if (record.mailId == APP_IMG_MODE_CHANGED) m_subject->OnCurrentImageChanged(list);
      if (record.mailId == APP_IMG_VOLUME_SET) m_subject->OnVolumeChanged(list);
      // The automatic calculation follows the spectrum: a new set names it,
      // a changed area or image updates or freezes it.
      SyncAutoSwitch();
      if (record.mailId == APP_IMG_SET_CHANGED) m_engine.SetRegionFromList(list);
      for (int32_t i = 0; i < std::min(list.count, HMeasAreaList::kMaxAreas); ++i) {
        const HMeasAreaDesc& area = list.entries[i];
        if (area.type != HMeasAreaDesc::kSpectrum) continue;
        if (record.mailId == APP_IMG_ONE_CHANGED && area.areaId == changed) m_engine.UpdateRegion(area, true);
        if (record.mailId == APP_IMG_MODE_CHANGED) m_engine.SetLive(area.live);
      }
      return;
    }
    default:
      HObject::OnMail(record);
  }
}
