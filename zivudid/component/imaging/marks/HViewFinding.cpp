
/*
 * Runs the trackball's move and size adjustments of a box on an image. Activate makes one
 * trackball claim per factor, and a non-empty list of claims is what counts as active. Moves
 * arrive through RouteMailA and drags on the image through OnMail; both go to Deliver, which lets
 * the subclass transform the step and sends it to the current factor's object, receiver or the
 * parent. Changes go out through Announce, and whoever needs the outline asks back with the state
 * query, which is answered from the claim held at that moment.
 */
#include "zivudid/component/imaging/marks/HViewFinding.h"

#include <utility>

#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {

constexpr int32_t kFinderPriority = 2;

// Style 4 moves the box just as style 1 does, so both take the image's flips and rotation.
bool Dragging(int32_t style) { return style == 1 || style == 4; }

}  // namespace

HViewFindingBase::HViewFindingBase(HObject* parent, int32_t id, int32_t target)
    : HObject(parent, id), m_target(target) {
  SubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
}

HViewFindingBase::~HViewFindingBase() {
  UnsubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
  // The claims are gone before the announcement goes out, so a listener that asks back at once
  // reads style 0.
  Deactivate();
}

void HViewFindingBase::Announce() {
  PublishMail(FINDER_CHANGE_STATE, 0, 0);
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), FINDER_CHANGE_STATE, 0, 0));
}

// Emptying the list is what makes IsActive false; announcing that is left to the caller.
void HViewFindingBase::DropClaims() {
  for (auto& applicant : m_applicants) applicant->Release(RES_TAG_ANY);
  m_applicants.clear();
}

void HViewFindingBase::SetFindingFactors(const HFindingFactor* factors, int32_t count) {
  // Claims pair with factors by index, so none may outlive the list it was made for.
  DropClaims();
  m_factors.assign(factors, factors + (count > 0 ? count : 0));
  m_index = 0;
}

// The index serves both as the position in the list and as the claim's tag.
bool HViewFindingBase::Holds(uint16_t index) const {
  return index < m_applicants.size() && m_applicants[index]->Query(index) == 2;
}

void HViewFindingBase::Claim(uint16_t index) {
  // Each factor has its button on the imaging cursor bar, so the Set key
  // (the bar's click) and a tap on the button hand the trackball over.
  const HFindingFactor& factor = m_factors[index];
  const HCursorToolButtonSpec spec(IMAGE_BAR_ID, factor.name.c_str(), nullptr, nullptr, -1);
  std::unique_ptr<HThreeAreaMouseAcceleratorStrategy> accelerator;
  // One negative speed is enough to pass no accelerator: 0.5, -1, 2 claims with a null one.
  if (factor.speed[0] >= 0 && factor.speed[1] >= 0 && factor.speed[2] >= 0) {
    accelerator = std::make_unique<HThreeAreaMouseAcceleratorStrategy>();
    accelerator->SetParameters(factor.speed[0], factor.speed[1], factor.speed[2]);
  }
  // A claim can take the trackball from a sibling, which DelegateCallA hears of; the flag keeps
  // that from changing the current factor.
  m_claiming = true;
  m_applicants[index]->Apply(false, false, index, kFinderPriority, false, &spec, true, nullptr, 0, accelerator.get());
  m_claiming = false;
}

// An index past the factors is ignored. While inactive, only the index is kept, and the next
// Activate starts with that factor.
void HViewFindingBase::ApplyFactor(uint16_t index) {
  if (index >= m_factors.size()) return;
  SendMail(DISP_MODE_CONTEXT_ID, HParaMDBDispFormat::kRebindMail, 0, 0);
  if (index < m_applicants.size()) Claim(index);
  m_index = index;
}

void HViewFindingBase::Activate(int32_t target) {
  if (!IsActive()) {
    m_target = target;
    for (uint16_t i = 0; i < m_factors.size(); ++i) {
      // The applicant has to be in the list before Claim, which looks it up by index.
      m_applicants.push_back(std::make_unique<HMouseResApplicant>(this, MOUSE_MANAGER_ID));
      Claim(i);
    }
    // The current factor claims once more so that its claim is the last one: with two factors and
    // index 0 the order is 0, 1, 0. Without factors the finder stays inactive and this is skipped.
    if (IsActive()) ApplyFactor(m_index);
    Announce();
    return;
  }
  // With the trackball still held only the target can change; otherwise the current factor is
  // claimed back and the change announced even for the same target.
  if (Holds(m_index)) {
    SetTarget(target);
    return;
  }
  ApplyFactor(m_index);
  m_target = target;
  Announce();
}

void HViewFindingBase::Deactivate() {
  if (!IsActive()) return;
  DropClaims();
  Announce();
}

// Unlike Deactivate alone, this also forgets the chosen factor, so the next activation starts with
// the first.
void HViewFindingBase::Reset() {
  Deactivate();
  m_index = 0;
}

void HViewFindingBase::SelectFactor(uint16_t index) {
  ApplyFactor(index);
  Announce();
}

void HViewFindingBase::SetTarget(int32_t target) {
  if (SameTarget(m_target, target)) return;
  m_target = target;
  Announce();
}

int32_t HViewFindingBase::CurrentStyle() const {
  if (m_factors.empty() || !Holds(m_index)) return 0;
  return m_factors[m_index].style;
}

void HViewFindingBase::NotifyObject(const HObject* other) {
  if (other != this) Announce();
}

// Only records the choice; no claim is made, so the trackball stays where it is.
void HViewFindingBase::NotifyValue(uint16_t value) {
  if (!IsActive()) return;
  m_index = value;
  Announce();
}

void HViewFindingBase::Deliver(intptr_t data, bool selecting) {
  int32_t x = StepX(data), y = StepY(data);
  if ((x == 0 && y == 0) || m_factors.empty()) return;
  if (selecting)
    TransformMoveSelecting(x, y);
  else
    TransformMove(x, y);
  // Read only after the transform, because TransformMoveSelecting may have selected another
  // factor. An index beyond the list falls back to the first factor.
  const HFindingFactor& factor = m_factors[m_index < m_factors.size() ? m_index : 0];
  const intptr_t step = PackStep(x, y);
  if (factor.object >= 1) {
    SendMail(factor.object, factor.mail, 0, step);
    return;
  }
  HObject* handler = factor.receiver ? factor.receiver : GetParent();
  if (!handler) return;
  HMessage record(this, handler->GetObjectId(), factor.mail, 0, step);
  handler->OnMail(record);
}

void HViewFindingBase::OnMail(HMessage& record) {
  switch (record.mailId) {
    case FINDER_MAIL_ACTIVATE:
      Activate(m_target);
      // The colour box is placed as it is shown, not at its first move.
      if (GetObjectId() == COLOR_BOX_FINDER_ID && !m_factors.empty() && m_factors[0].object >= 1)
        SendMail(m_factors[0].object, m_factors[0].mail, 0, 0);
      return;
    case FINDER_MAIL_DEACTIVATE:
      Deactivate();
      return;
    case FINDER_MAIL_SELECT:
      SelectFactor(record.param);
      return;
    case DISP_MODE_CHANGED_MAIL:
      if (IsActive()) Announce();
      return;
    // Unlike a trackball move, a drag is delivered without holding the trackball, since the drag
    // itself may select the factor.
    case HBImageView::kDragMail: {
      HChiefChangeScope batch;
      Deliver(record.data, true);
      return;
    }
    case FINDER_STATE_QUERY:
      record.result = SameTarget(m_target, static_cast<int32_t>(record.data)) ? CurrentStyle() : 0;
      return;
    default:
      HObject::OnMail(record);
  }
}

void HViewFindingBase::DelegateCallA(intptr_t newOwner, intptr_t newTag, intptr_t /*ownTag*/) {
  // One factor's claim lost the trackball to another of ours: the cursor
  // bar picked it (the Set key, a tap on its button), so it is current now.
  // Our own claims while activating are not such a choice.
  if (m_claiming || reinterpret_cast<HObject*>(newOwner) != this || newTag < 0 ||
      static_cast<size_t>(newTag) >= m_factors.size() || newTag == m_index)
    return;
  // The trackball has already passed to the new claim, so recording it is enough: with factor 0
  // current, a tag of 1 makes factor 1 current.
  NotifyValue(static_cast<uint16_t>(newTag));
}

intptr_t HViewFindingBase::RouteMailA(HMessage& record) {
  HChiefChangeScope batch;
  switch (record.mailId) {
    case INPUT_MAIL_MOVE:
      // A move that arrives while the current factor lacks the trackball is dropped, yet still
      // answered with 2.
      if (Holds(m_index)) Deliver(record.data, false);
      return 2;
    default: {
      intptr_t result = 0;
      return m_keys.Handle(*this, record.mailId, result) ? result : HObject::RouteMailA(record);
    }
  }
}

// ---------------------------------------------------------------- B scan boxes

void HImageViewFinding::Drag(int32_t& x, int32_t& y) const {
  const HMarkImgQuery* image = QueryMarkImage(GetTarget());
  // Without an image the step stays as the hand made it.
  if (!image) return;
  HTrackballTransform t;
  t.leftRight = image->IsLeftRightFlipped();
  t.upDown = image->IsUpDownFlipped();
  t.angleDeg = image->GetRotation();
  t.Map(x, y, x, y);
}

void HImageViewFinding::TransformMove(int32_t& x, int32_t& y) {
  if (Dragging(CurrentStyle())) {
    Drag(x, y);
    return;
  }
  // Sizing: on a picture lying turned the hand's across is the box's depth.
  const HMarkImgQuery* image = QueryMarkImage(GetTarget());
  const int32_t turn = image ? image->GetRotation() : 0;
  // At 90 or 270 degrees a step of (5, 0) becomes (0, 5). Flips are left out, as they concern the
  // box's place and not its size.
  if (turn == 90 || turn == 270) std::swap(x, y);
}

void HImageViewFinding::TransformMoveSelecting(int32_t& x, int32_t& y) {
  const int32_t style = CurrentStyle();
  if (style == 0) {
    // Selecting here changes the factor Deliver reads next, so this same step already goes to the
    // first factor.
    SelectFactor(0);
    return;
  }
  if (Dragging(style)) Drag(x, y);
}

bool HImageViewFinding::SameTarget(int32_t a, int32_t b) const {
  const HViewImgQuery* first = QueryViewImage(a, IMG_PROXY_OWN);
  const HViewImgQuery* second = QueryViewImage(b, IMG_PROXY_OWN);
  // Two ids that show the same image count as one target. If either has no image they differ, even
  // when the ids are equal.
  return first && second && first->GetImgId() == second->GetImgId();
}

void ReadFindingSpeeds(HFindingFactor& factor, const char* stem) {
  // A layout that names no speed leaves the pointer manager's curve.
  for (int32_t i = 0; i < 3; ++i) {
    const std::string key = std::string(stem) + std::to_string(i + 1);
    factor.speed[i] = HLayoutInfoFile::Instance().HasValue(key.c_str()) ? ::Layout(key.c_str()) : -1;
  }
}

HImageViewFinding* CreateBoxFinder(HObject* parent, int32_t finderId) {
  const bool colour = finderId == COLOR_BOX_FINDER_ID;
  const int32_t owner = colour ? CD_DISP_RANGE_ID : 3667;
  HFindingFactor factors[2];
  // Position comes first because index 0 is both the starting factor and the one a drag selects.
  factors[0] = {owner, colour ? 24411 : 24439, "SampleFramePosi", 1, nullptr, {}};
  factors[1] = {owner, colour ? 24412 : 24438, "SampleFrameSize", 2, nullptr, {}};
  // The empty braces above set the speeds to 0 rather than the struct's -1, and Claim takes 0 as a
  // real speed, so both factors need their speeds read before use.
  ReadFindingSpeeds(factors[0], "MA_ViewFindingDrag_Param");
  ReadFindingSpeeds(factors[1], "MA_ViewFindingSize_Param");
  auto* finder = new HImageViewFinding(parent, finderId, B_TRANSMITTER_ID);
  // The factors are copied, so the local array may end with this function.
  finder->SetFindingFactors(factors, 2);
  return finder;
}
