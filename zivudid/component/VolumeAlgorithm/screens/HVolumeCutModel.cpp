/*
 * Carries drawn regions to the render engine as previews and cut steps, and keeps a mark of where
 * the history stands. History mails become calls on the render interface; the step counts are then
 * read back into a copy of the mark, and SetValue stores and publishes it if it differs. The
 * controller hears that publication, asks for the state again and greys its keys. The cut depth
 * takes its own way: toolkit and controller both call ApplyVolumeCutDepth, which reads the
 * parameters by mail and sets the engine's factor.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutTools.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderLayouts.h"

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
using namespace VolumeCutMail;
constexpr uint16_t kCutQueryOp = 9;
// The depth parameter publishes this mail, the toolkit compares notices with it and the controller
// subscribes to it, so all three have to use the one constant.
constexpr int32_t kDepthChanged = 2211;

// Full depth greys the depth's key while it is on.
class HVolumeCutFullDepth : public HVolumeBoolParameter {
 public:
  explicit HVolumeCutFullDepth(HObject* parent)
      : HVolumeBoolParameter(parent, HVolumeCutToolkit::kFullDepthId, HVolumeCutToolkit::kFullDepthMail, 2222, true) {}
  void Apply() override {
    // Without a UI centre there is no key to grey, so the mail is skipped.
    if (FindObjectById(UI_CENTER_ID)) SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, Value() ? 1 : 0, kCutDepthItem);
  }
};

// The cut function's switch, and how deep a cut reaches (percent of the
// volume from the viewer's side).
class HVolumeCutSwitch : public HVolumeBoolParameter {
 public:
  explicit HVolumeCutSwitch(HObject* parent)
      : HVolumeBoolParameter(parent, HVolumeCutToolkit::kSwitchId, HVolumeCutToolkit::kSwitchMail, 2212, false) {}
  const char* GetClassName() const override { return "HVolumeCutSwitch"; }
};
class HVolumeCutDepth : public HVolumeIntParameter {
 public:
  // Starts at 100, runs from 0 to 100 in steps of 5 and stops at the ends, where the tool
  // selection wraps.
  explicit HVolumeCutDepth(HObject* parent)
      : HVolumeIntParameter(parent, HVolumeCutToolkit::kDepthId, HVolumeCutToolkit::kDepthMail, kDepthChanged,
                            {100, 0, 100, 5, false}) {}
  const char* GetClassName() const override { return "HVolumeCutDepth"; }
};

// Op 37 answers the eight tools.
class HVolumeCutToolSelect : public HVolumeIntParameter {
 public:
  explicit HVolumeCutToolSelect(HObject* parent)
      : HVolumeIntParameter(parent, HVolumeCutToolkit::kToolId, HVolumeCutToolkit::kToolMail, 2210, {5, 0, 7, 1, true}) {}

 protected:
  // The first entry is the number of values, 8, and the values follow it. The table is static
  // because its address is handed out.
  const int32_t* AllowedValues() const override {
    static constexpr int32_t kTools[] = {8, 0, 1, 2, 3, 4, 5, 6, 7};
    return kTools;
  }
};
}  // namespace

HVolumeCutToolkit::HVolumeCutToolkit(HObject* parent, IVolumeRenderInterface& facade)
    : HObject(parent, AutoId{}), m_facade(facade) {
  m_switch = new HVolumeCutSwitch(this);
  m_tool = new HVolumeCutToolSelect(this);
  m_depth = new HVolumeCutDepth(this);
  m_fullDepth = new HVolumeCutFullDepth(this);
  // Full depth starts on, so the engine begins with the whole volume in reach.
  m_facade.SetArgument(&HVolumeRenderArgumentSet::CutParameter, 1.0F);
}

// Repeats the starting values given in the parameter constructors; a changed default has to be
// changed in both places.
void HVolumeCutToolkit::Reset() {
  m_switch->Set(false);
  m_tool->Set(5);
  m_depth->Set(100);
  m_fullDepth->Set(true);
}

void HVolumeCutToolkit::OnChildNotify(HChildMessage& record) {
  if (record.mailId == kVolumeParaPeers.changed && record.data) {
    const auto& n = *reinterpret_cast<const HVolumeParaNotice*>(record.data);
    // Either value can alter the factor, so it is worked out again from both and not from the
    // notice. The engine is up to date before the parent hears of the change.
    if (n.publishMail == kDepthChanged || n.publishMail == 2222) ApplyVolumeCutDepth(m_facade);
  }
  // The render image shows the values as its own.
  NotifyParent(record.mailId, record.param, record.data);
}

// A depth of 35 with full depth off gives 35 * 0.01 = 0.35. Full depth on, or either parameter
// object absent, leaves 1.0.
float ApplyVolumeCutDepth(IVolumeRenderInterface& facade) {
  using Kit = HVolumeCutToolkit;
  float factor = 1.0F;
  HObject asker;
  if (FindObjectById(Kit::kFullDepthId) && asker.SendMail(Kit::kFullDepthId, Kit::kFullDepthMail, kCutQueryOp, 0) == 0 &&
      FindObjectById(Kit::kDepthId))
    factor = static_cast<float>(asker.SendMail(Kit::kDepthId, Kit::kDepthMail, kCutQueryOp, 0)) * 0.01F;
  facade.SetArgument(&HVolumeRenderArgumentSet::CutParameter, factor);
  return factor;
}

// Flattens the region to triples of row, first column and last column: row 12 with the run 30 to
// 45 becomes 12, 30, 45. An invalid region still yields the size and the side to keep, but no
// runs.
HVolumeCut HVolumeCutRegion::ToEngineCut(int32_t width, int32_t height) const {
  HVolumeCut cut;
  cut.width = width;
  cut.height = height;
  // Outside tools keep what the region holds.
  cut.keepInside = inside == 0;
  // Past this test there are as many runs as rows, which keeps runs[i] in range below.
  if (!IsValid()) return cut;
  cut.runs.reserve(rows.size() * 3);
  for (size_t i = 0; i < rows.size(); ++i) {
    cut.runs.push_back(rows[i]);
    cut.runs.push_back(runs[i].first);
    cut.runs.push_back(runs[i].second);
  }
  return cut;
}

HVolumeCutHistory::HVolumeCutHistory(HObject* parent, IVolumeRenderInterface& facade, ViewSize viewSize)
    : HVolumeParaBase(parent, kHistoryId, kHistoryMail, kHistoryChanged, 0), m_facade(facade),
      m_viewSize(std::move(viewSize)) {}

// The same set that OnMail's switch handles; a mail added to one belongs in the other too.
bool HVolumeCutHistory::IsHistoryMail(int32_t mail) {
  switch (mail) {
    case kHistoryMail: case kConfirmClear: case kRefresh: case kClearAll: case kDiscardPreview: case kPreview:
    case kCutAtOnce: case kUndo: case kRedo: case kUndoAll: case kAccept:
      return true;
    default:
      return false;
  }
}

void HVolumeCutHistory::SetValue(const HVolumeCutHistoryMark& mark) {
  // The comparison takes in the region's lists, so a new region is published even when the counts
  // agree.
  if (mark == m_mark) return;
  m_mark = mark;
  // Receivers get the address of the stored mark, so what they see there changes with the next
  // operation.
  NotifyChange(reinterpret_cast<intptr_t>(&m_mark), true);
}

// The size is asked at each conversion, so the cut refers to the view as it is now; without a size
// function it is 0 by 0.
HVolumeCut HVolumeCutHistory::Engine(const HVolumeCutRegion& region) const {
  const auto [w, h] = m_viewSize ? m_viewSize() : std::pair<int32_t, int32_t>{0, 0};
  return region.ToEngineCut(w, h);
}

// Overwrites just the two step figures; the mark's region and withdrawn flag stay as the caller
// set them.
void HVolumeCutHistory::Count(HVolumeCutHistoryMark& m) { m_facade.GetCutHistory(&m.count, &m.position); }

void HVolumeCutHistory::Refresh() {
  HVolumeCutHistoryMark m = m_mark;
  Count(m);
  SetValue(m);
}

// The mark is reset even when the engine has nothing to clear, which also drops a withdrawn region
// kept for redo.
void HVolumeCutHistory::ClearAll() {
  if (m_mark.count > 0 || m_mark.IsPreviewPending()) m_facade.ClearCuts();
  SetValue(HVolumeCutHistoryMark{});
}

int32_t HVolumeCutHistory::ConfirmClear() {
  // A withdrawn preview alone raises no question.
  if (m_mark.count == 0 && !m_mark.IsPreviewPending()) return 1;
  if (!ShowConfirmBox(Translate("This operation will clear all cut effect,are you sure to continue?"),
                      Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return 0;
  ClearAll();
  return 1;
}

void HVolumeCutHistory::DiscardPreview() {
  // The operations edit a copy and hand it to SetValue. Editing m_mark in place would leave no
  // difference to find there, and nothing would be published.
  HVolumeCutHistoryMark m = m_mark;
  m_facade.DiscardCutPreview();
  // With its lists empty the region is no longer valid, so Redo cannot bring this preview back as
  // it can after Undo.
  m.region.ClearLists();
  m.withdrawn = 1;
  SetValue(m);
}

// Two regions drawn one after the other leave the first as a cut step and the second pending.
void HVolumeCutHistory::Preview(const HVolumeCutRegion& region) {
  HVolumeCutHistoryMark m = m_mark;
  // The earlier preview becomes a cut step first.
  if (m.IsPreviewPending()) m_facade.ApplyCut(Engine(m.region));
  m_facade.PreviewCut(Engine(region));
  m.region = region;
  m.withdrawn = 0;
  // Read after the engine calls, so that a step just made is in the figures.
  Count(m);
  SetValue(m);
}

void HVolumeCutHistory::CutAtOnce(const HVolumeCutRegion& region) {
  HVolumeCutHistoryMark m = m_mark;
  if (m.IsPreviewPending()) m_facade.ApplyCut(Engine(m.region));
  // An invalid region adds no cut of its own, though a pending preview has already been applied
  // above.
  if (region.IsValid()) m_facade.ApplyCut(Engine(region));
  m.region.ClearLists();
  m.withdrawn = 0;
  Count(m);
  SetValue(m);
}

// Takes back the latest thing first: with three steps and a pending preview, the first undo
// withdraws the preview and the second takes back a step.
void HVolumeCutHistory::Undo() {
  HVolumeCutHistoryMark m = m_mark;
  if (m.IsPreviewPending()) {
    // The region stays for a redo.
    m_facade.DiscardCutPreview();
    m.withdrawn = 1;
  } else if (m.count > 0 && m.position > 0) {
    m_facade.UndoCut();
    Count(m);
  }
  SetValue(m);
}

void HVolumeCutHistory::Redo() {
  HVolumeCutHistoryMark m = m_mark;
  // The reverse of Undo: the preview was drawn after the steps, so it returns only once position
  // has reached count.
  if (m.count > 0 && m.position < m.count) {
    m_facade.RedoCut();
    Count(m);
  } else if (m.withdrawn == 1 && m.region.IsValid()) {
    m_facade.PreviewCut(Engine(m.region));
    m.withdrawn = 0;
  }
  SetValue(m);
}

// A pending preview is dropped for good here, its lists being emptied. Both parts can run in one
// call, as a preview may lie on top of earlier steps.
void HVolumeCutHistory::UndoAll() {
  HVolumeCutHistoryMark m = m_mark;
  if (m.IsPreviewPending()) {
    m_facade.DiscardCutPreview();
    m.withdrawn = 1;
    m.region.ClearLists();
  }
  if (m.count > 0 && m.position > 0) {
    m_facade.UndoAllCuts();
    Count(m);
  }
  SetValue(m);
}

void HVolumeCutHistory::AcceptPreview() {
  HVolumeCutHistoryMark m = m_mark;
  // A repeated accept finds nothing pending and adds no second cut.
  if (!m.IsPreviewPending()) return;
  m_facade.ApplyCut(Engine(m.region));
  m.region.ClearLists();
  m.withdrawn = 0;
  Count(m);
  SetValue(m);
}

void HVolumeCutHistory::OnMail(HMessage& record) {
  // The data is a region for kPreview and kCutAtOnce only; kHistoryMail may carry a mark, which
  // OnValueOp reads by itself.
  const auto* region = reinterpret_cast<const HVolumeCutRegion*>(record.data);
  switch (record.mailId) {
    case kConfirmClear: record.result = ConfirmClear(); return;
    case kRefresh: Refresh(); return;
    case kClearAll: ClearAll(); return;
    case kDiscardPreview: DiscardPreview(); return;
    case kPreview:
      if (region) Preview(*region);
      return;
    case kCutAtOnce:
      // Without data an empty region is passed, which just turns a pending preview into a step.
      CutAtOnce(region ? *region : HVolumeCutRegion{});
      return;
    case kUndo: Undo(); return;
    case kRedo: Redo(); return;
    case kUndoAll: UndoAll(); return;
    case kAccept: AcceptPreview(); return;
    case kHistoryMail: OnValueOp(record); return;
    default: return;
  }
}

void HVolumeCutHistory::OnValueOp(HMessage& record) {
  switch (record.param & 0xFF) {
    case VolumeParaOp::kSet:
      // Changes the mark alone; the engine's cuts are not touched.
      if (record.data) SetValue(*reinterpret_cast<const HVolumeCutHistoryMark*>(record.data));
      return;
    case VolumeParaOp::kQuery: record.result = reinterpret_cast<intptr_t>(&m_mark); return;
    case VolumeParaOp::kRestoreDefault: RestoreDefault(); return;
    default: return;
  }
}

bool ConfirmClearVolumeCuts() {
  HObject asker;
  if (FindObjectById(kViewFindingId)) return asker.SendMail(kViewFindingId, kConfirmClear, 0, 0) != 0;
  // With neither object present there is no one to ask, and the change may go on.
  if (!FindObjectById(VolumeRenderMail::kRenderTransmitterId)) return true;
  return asker.SendMail(VolumeRenderMail::kRenderTransmitterId, kConfirmClear, 0, 0) != 0;
}

HVolumeCutCtrl::HVolumeCutCtrl(HObject* parent, IVolumeRenderInterface& facade, int32_t id)
    : HObject(parent, id), m_facade(facade) {
  ApplyVolumeCutDepth(m_facade);
  // The counts are refreshed before the keys are greyed by them, and before the subscription
  // below, so a publication caused here does not update the items twice.
  SendMail(VolumeRenderMail::kRenderTransmitterId, kRefresh, 0, 0);
  UpdateItems();
  SubscribeMail(kDepthChanged, HVolumeCutToolkit::kDepthId);
  SubscribeMail(kHistoryChanged, VolumeRenderMail::kRenderTransmitterId);
  PlacePad();
  SubscribeMail(VolumeLayoutControls::kArrangeChanged, ANY_SENDER);
}

HVolumeCutCtrl::~HVolumeCutCtrl() {
  // Given up first, so that no change of arrangement can place a new pad once DropPad has run.
  UnsubscribeMail(VolumeLayoutControls::kArrangeChanged, ANY_SENDER);
  DropPad();
  UnsubscribeMail(kDepthChanged, HVolumeCutToolkit::kDepthId);
  UnsubscribeMail(kHistoryChanged, VolumeRenderMail::kRenderTransmitterId);
}

void HVolumeCutCtrl::UpdateItems() {
  // The rendered image's read side; nothing without one.
  const auto* proxy = dynamic_cast<const HVolumeRenderImgQueryProxy*>(reinterpret_cast<const IVolumeRenderQuery*>(
      SendMail(VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0)));
  HVolumeCutHistoryMark state;
  if (!proxy || !proxy->GetCutState(state)) return;
  const HVolumeCutHistoryMark* mark = &state;
  if (!FindObjectById(UI_CENTER_ID)) return;
  const auto grey = [&](int32_t item, bool possible) {
    SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, possible ? 0 : 1, item);
  };
  grey(kAcceptItem, mark->IsPreviewPending());
  grey(kUndoAllItem, mark->CanUndo());
  grey(kUndoItem, mark->CanUndo());
  grey(kRedoItem, mark->CanRedo());
}

void HVolumeCutCtrl::DropPad() {
  // The member is emptied and the slot withdrawn before the delete, because the pad's destructor
  // sends mail and writes null through its slot.
  HVolumeCutTracingPad* gone = m_pad;
  m_pad = nullptr;
  if (!gone) return;
  gone->SetOwnerSlot(nullptr);
  delete gone;
}

void HVolumeCutCtrl::PlacePad() {
  DropPad();
  m_pad = CreateCutPadOverRender(this);
  // The pad is a child of the volume view and can go with it; the slot then empties m_pad, so
  // DropPad does not delete it again.
  if (m_pad) m_pad->SetOwnerSlot(&m_pad);
}

void HVolumeCutCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kHistoryChanged: UpdateItems(); return;
    // Another arrangement puts the 3D view elsewhere: the pad goes with it.
    case VolumeLayoutControls::kArrangeChanged: PlacePad(); return;
    case kDepthChanged: ApplyVolumeCutDepth(m_facade); return;
    case kUndo: case kRedo: case kUndoAll: case kAccept:
      // The keys use the history's own mail ids, so the id is passed on unchanged.
      SendMail(VolumeRenderMail::kRenderTransmitterId, record.mailId, 0, 0);
      return;
    default: HObject::OnMail(record);
  }
}
