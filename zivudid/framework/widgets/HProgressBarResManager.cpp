/*
 * Shares one progress bar among several applicants by handing it out as a resource. Requests
 * arrive as mails, are turned into records with a range and a position, and go through the base
 * class's claim handling. The bar shows the holder's record, while steps from waiting applicants
 * change just their own records. It is created when first needed and deleted when the last owner
 * lets go. The visible flag outlives the bar and decides whether a new one appears.
 */
#include "zivudid/framework/widgets/HProgressBarResManager.h"

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// Applicants are told apart by the object that sent the mail; the record
// keeps its address as its identity and nothing reaches through it.
ProgressResUserInfo RecordOf(const HMessage& record) {
  ProgressResUserInfo r;
  r.applicant = reinterpret_cast<HResourceApplicant*>(record.sender);
  r.tag = 0;
  // Step finds records by this id, and a mail without a sender counts as id 0.
  r.applicantId = record.sender ? record.sender->GetObjectId() : 0;
  r.maximum = static_cast<int32_t>(record.data);
  // The position travels as an unsigned 16-bit param; the cast brings the sign back, so 65531 is
  // read as -5.
  r.position = static_cast<int16_t>(record.param);
  return r;
}

}  // namespace

HProgressBarResManager::HProgressBarResManager(HObject* parent) : HResManager(parent, PROGRESS_BAR_MANAGER_ID) {}

HProgressBarResManager::~HProgressBarResManager() {
  // The bar belongs to the topmost layer, which deletes it with itself.
  m_bar = nullptr;
}

void HProgressBarResManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case RES_MAIL_APPLY:
      record.result = Apply(RecordOf(record));
      return;
    case RES_MAIL_RELEASE: {
      ProgressResUserInfo r = RecordOf(record);
      r.tag = RES_TAG_ANY;
      Release(r);
      return;
    }
    case PROGRESS_MAIL_STEP:
      Step(record.sender, static_cast<int16_t>(record.param));
      return;
    case PROGRESS_MAIL_HIDE:
      // Kept even when there is no bar yet, so that a bar made later by ShowFor stays hidden.
      m_visible = 0;
      if (m_bar) {
        m_bar->Hide();
        m_bar->SetShownFlag(false);
      }
      return;
    case PROGRESS_MAIL_SHOW:
      m_visible = 1;
      // Show() alone: a bar marked shown beforehand is only redrawn, never
      // given its place on the screen.
      if (m_bar) m_bar->Show();
      return;
    default:
      return;
  }
}

void HProgressBarResManager::ShowFor(int32_t position, int32_t maximum) {
  if (!m_bar) {
    HGraphObject* layer = GetTopmostGraphObject();
    // Without a topmost layer nothing is created, and the next call tries again.
    if (!layer) return;
    m_bar = HUltraCtrlFactory4Dlg::Instance()->CreateProgressCtrl(
        layer, PROGRESS_BAR_ID, Layout("SYSTEM_PROGRESS_POSI_X"), Layout("SYSTEM_PROGRESS_POSI_Y"),
        Layout("SYSTEM_PROGRESS_WIDTH"), Layout("SYSTEM_PROGRESS_HEIGHT"));
    if (!m_bar) return;
    m_bar->SetStyle(0);
    m_bar->SetBorder(3, 1);
  }
  m_bar->Hide();
  m_bar->SetShownFlag(false);
  m_bar->Reset(100);
  m_bar->SetRange(maximum);  // a maximum of 0 or less becomes 100
  m_bar->StepBy(position);   // clamped to the range
  // Shown last, after range and position are set, and just when no hide request is in force.
  if (m_visible) m_bar->Show();
}

intptr_t HProgressBarResManager::Apply(const ResUserInfo& request) {
  const intptr_t granted = HResManager::Apply(request);
  // The bar is set from the holder's stored record, not from the request. An application that
  // isn't granted leaves the display alone.
  if (granted == 1)
    if (auto* holder = dynamic_cast<ProgressResUserInfo*>(GetHolder())) ShowFor(holder->position, holder->maximum);
  return granted;
}

void HProgressBarResManager::Release(const ResUserInfo& request) {
  // A release that matches no claim must not reach the deletion below.
  if (!AnyMatch(request)) return;
  HResManager::Release(request);
  // The bar stays while someone else owns it. Clearing the pointer makes the next ShowFor create a
  // new one.
  if (!HasOwner() && m_bar) {
    delete m_bar;
    m_bar = nullptr;
  }
}

// Adds the increment to the sender's record, and to the bar as well if the sender holds it. An
// applicant waiting at 30 that steps by 10 is stored at 40, and NotifyGained later shows 40. For
// several waiting claims with one id, the first found is stepped.
void HProgressBarResManager::Step(HObject* sender, int32_t increment) {
  auto* holder = dynamic_cast<ProgressResUserInfo*>(GetHolder());
  if (!holder) return;
  const int32_t id = sender ? sender->GetObjectId() : 0;
  if (holder->applicantId == id) {
    holder->position += increment;
    if (m_bar) m_bar->StepBy(increment);
    return;
  }
  for (ResUserInfo* c : m_claims) {
    auto* waiting = dynamic_cast<ProgressResUserInfo*>(c);
    if (waiting && waiting != holder && waiting->applicantId == id) {
      waiting->position += increment;
      return;
    }
  }
}

void HProgressBarResManager::NotifyLost(const ResUserInfo&, const ResUserInfo&) {
  if (!m_bar) return;
  // Clears the old holder's progress; NotifyGained fills in the new holder's values.
  m_bar->Reset(100);
  m_bar->RefreshBar();
  m_bar->Hide();
  if (m_visible) m_bar->Show();
}

void HProgressBarResManager::NotifyGained(const ResUserInfo&, const ResUserInfo& current) {
  if (auto* r = dynamic_cast<const ProgressResUserInfo*>(&current)) ShowFor(r->position, r->maximum);
}

intptr_t ApplyProgressBar(HObject* sender, int32_t maximum, int16_t position) {
  return sender->SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, static_cast<uint16_t>(position), maximum);
}

void StepProgressBar(HObject* sender, int16_t increment) {
  sender->SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, static_cast<uint16_t>(increment), 0);
}

void ReleaseProgressBar(HObject* sender) { sender->SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0); }
