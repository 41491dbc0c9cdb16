#include "src/kernel/HResManager.h"

#include <cstring>
#include <memory>

#include "src/kernel/HResourceSpecs.h"

namespace {

template <typename T>
T* CloneOrNull(const T* p) {
  return p ? p->Clone() : nullptr;
}

char* CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* out = new char[n];
  std::memcpy(out, text, n);
  return out;
}

void FillMouseRequest(MouseResUserInfo& r, HResourceApplicant* who, bool absolute, bool screenDispatch,
                      uint16_t tag, int32_t priority, bool cursorVisible, const HToolButtonSpec* spec,
                      bool restorePosition, HCursorStrategy* shape, int32_t moveInterval) {
  r.applicant = who;
  r.tag = tag;
  r.priority = priority;
  r.absolute = absolute;
  r.screenDispatch = screenDispatch;
  // A screen-dispatched pointer always shows its cursor and never restores.
  r.cursorVisible = screenDispatch ? true : cursorVisible;
  r.restorePosition = screenDispatch ? false : restorePosition;
  r.toolButtonSpec = CloneOrNull(spec);
  r.cursorShape = shape;
  r.moveInterval = moveInterval;
}

}  // namespace

bool Match(const ResUserInfo& a, const ResUserInfo& b) {
  return a.applicant == b.applicant && (a.tag == b.tag || a.tag == RES_TAG_ANY || b.tag == RES_TAG_ANY);
}

// ------------------------------------------------------------ records

ResUserInfo* MouseResUserInfo::Clone() const {
  auto* c = new MouseResUserInfo(*this);
  c->toolButtonSpec = CloneOrNull(toolButtonSpec);
  c->accelerator = CloneOrNull(accelerator);
  return c;
}

void MouseResUserInfo::ReleaseOwned() {
  delete toolButtonSpec;
  toolButtonSpec = nullptr;
  delete accelerator;
  accelerator = nullptr;
}

ResUserInfo* MultiEncoderResUserInfo::Clone() const {
  auto* c = new MultiEncoderResUserInfo(*this);
  c->accelerator = CloneOrNull(accelerator);
  c->dispatch = CloneOrNull(dispatch);
  return c;
}

void MultiEncoderResUserInfo::ReleaseOwned() {
  delete accelerator;
  accelerator = nullptr;
  delete dispatch;
  dispatch = nullptr;
}

ResUserInfo* MenuResUserInfo::Clone() const {
  auto* c = new MenuResUserInfo(*this);
  c->menuSpec = CloneOrNull(menuSpec);
  return c;
}

void MenuResUserInfo::ReleaseOwned() {
  delete menuSpec;
  menuSpec = nullptr;
}

ResUserInfo* HelpBarResUserInfo::Clone() const {
  auto* c = new HelpBarResUserInfo(*this);
  if (ownsText) c->text = CopyText(text);
  return c;
}

void HelpBarResUserInfo::ReleaseOwned() {
  if (ownsText) delete[] text;
  text = nullptr;
  ownsText = 0;
}

void HelpBarResUserInfo::SetOwnedText(const char* value) {
  ReleaseOwned();
  text = CopyText(value);
  ownsText = 1;
}

MultiButtonResUserInfo::MultiButtonResUserInfo() : ids(new int32_t[kButtons]) {
  for (int32_t i = 0; i < kButtons; ++i) ids[i] = -10;
}

void MultiButtonResUserInfo::SetName(const char* text) {
  delete[] name;
  name = CopyText(text);
}

ResUserInfo* MultiButtonResUserInfo::Clone() const {
  auto* c = new MultiButtonResUserInfo(*this);
  c->ids = new int32_t[kButtons];
  for (int32_t i = 0; i < kButtons; ++i) c->ids[i] = -10;
  int32_t n = idCount < 0 ? 0 : (idCount > kButtons ? kButtons : idCount);
  if (ids) std::memcpy(c->ids, ids, sizeof(int32_t) * static_cast<size_t>(n));
  c->name = CopyText(name);
  c->package = CloneOrNull(package);
  return c;
}

void MultiButtonResUserInfo::ReleaseOwned() {
  delete package;
  package = nullptr;
  delete[] ids;
  ids = nullptr;
  delete[] name;
  name = nullptr;
}

// --------------------------------------------------------- applicants

HResourceApplicant::~HResourceApplicant() {
  if (m_owner && Query(RES_TAG_ANY) != 0) Release(RES_TAG_ANY);
}

intptr_t HResourceApplicant::Request(int32_t mailId, ResUserInfo& record) {
  return m_owner->SendMail(m_managerId, mailId, 0, reinterpret_cast<intptr_t>(&record));
}

void HResourceApplicant::DeliverToOwner(int32_t mailId, uint16_t ownTag) {
  HMessage record(nullptr, 0, mailId, ownTag, m_managerId);
  m_owner->OnMail(record);
}

void HResourceApplicant::OnLost(HResourceApplicant*, uint16_t, uint16_t ownTag) {
  DeliverToOwner(RES_MAIL_LOST, ownTag);
}

void HResourceApplicant::OnGained(HResourceApplicant*, uint16_t, uint16_t ownTag) {
  DeliverToOwner(RES_MAIL_GAINED, ownTag);
}

intptr_t HResourceApplicant::Apply(uint16_t tag, int32_t priority) {
  ResUserInfo r(this, tag, priority);
  return Request(RES_MAIL_APPLY, r);
}

void HResourceApplicant::Release(uint16_t tag) {
  ResUserInfo r(this, tag);
  Request(RES_MAIL_RELEASE, r);
}

int32_t HResourceApplicant::Query(uint16_t tag) {
  ResUserInfo r(this, tag);
  return static_cast<int32_t>(Request(RES_MAIL_QUERY, r));
}

bool HResourceApplicant::SuspendClaim(uint16_t tag) {
  ResUserInfo r(this, tag);
  return Request(RES_MAIL_SUSPEND, r) != 0;
}

bool HResourceApplicant::ResumeClaim(uint16_t tag) {
  ResUserInfo r(this, tag);
  return Request(RES_MAIL_RESUME, r) != 0;
}

void HPanelResApplicant::Forward(HMessage& record) { m_owner->OnBroadcast(record); }

intptr_t HMouseResApplicant::Apply(bool absolute, bool screenDispatch, uint16_t tag, int32_t priority,
                                   bool cursorVisible, const HToolButtonSpec* spec, bool restorePosition,
                                   HCursorStrategy* shape, int32_t moveInterval,
                                   const HMouseAcceleratorStrategy* accelerator) {
  MouseResUserInfo r;
  FillMouseRequest(r, this, absolute, screenDispatch, tag, priority, cursorVisible, spec, restorePosition, shape,
                   moveInterval);
  r.accelerator = CloneOrNull(accelerator);
  return Request(RES_MAIL_APPLY, r);
}

void HMouseResApplicant::SetCursorPosition(int16_t x, int16_t y, uint16_t tag) {
  MouseResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.cursorX = x;
  r.cursorY = y;
  Request(RES_MAIL_CURSOR_POS, r);
}

void HMouseResApplicant::ShowCursor(bool visible, uint16_t tag) {
  MouseResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.cursorVisible = visible;
  Request(RES_MAIL_CURSOR_SHOW, r);
}

void HMouseResApplicant::SetCursorShape(HCursorStrategy* shape, uint16_t tag) {
  MouseResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.cursorShape = shape;
  Request(RES_MAIL_CURSOR_SHAPE, r);
}

intptr_t HTouchScreenResApplicant::Apply(bool absolute, bool screenDispatch, uint16_t tag, int32_t priority,
                                         bool cursorVisible, const HToolButtonSpec* spec, bool restorePosition,
                                         HCursorStrategy* shape, int32_t moveInterval) {
  MouseResUserInfo r;
  FillMouseRequest(r, this, absolute, screenDispatch, tag, priority, cursorVisible, spec, restorePosition, shape,
                   moveInterval);
  return Request(RES_MAIL_APPLY, r);
}

intptr_t HMultiEncoderResApplicant::Apply(uint16_t tag, int32_t priority,
                                          HMultiEncoderAcceleratorstrategy* accelerator,
                                          HMultiEncoderDispatchStrategy* dispatch) {
  MultiEncoderResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.priority = priority;
  r.accelerator = accelerator;  // the record's destructor deletes both
  r.dispatch = dispatch;
  return Request(RES_MAIL_APPLY, r);
}

void HMenuResApplicant::OnLost(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) {
  m_owner->SpareHookA(reinterpret_cast<intptr_t>(other), otherTag, ownTag);
}

void HMenuResApplicant::OnGained(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) {
  m_owner->SpareHookB(reinterpret_cast<intptr_t>(other), otherTag, ownTag);
}

intptr_t HMenuResApplicant::ShowMenu(const HAbstractMenuElemSpec* spec, uint16_t tag) {
  MenuResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.menuSpec = CloneOrNull(spec);
  r.menuFlag = m_menuFlag;
  return Request(RES_MAIL_SHOW_MENU, r);
}

intptr_t HMenuResApplicant::ApplyAt(int32_t anchor, const HAbstractMenuElemSpec* spec, uint16_t tag,
                                    int32_t priority) {
  MenuResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.priority = priority;
  r.anchor = anchor;
  r.menuSpec = CloneOrNull(spec);
  r.menuFlag = m_menuFlag;
  return Request(RES_MAIL_APPLY, r);
}

intptr_t HMenuResApplicant::SendMenuState(int32_t position, uint8_t flag, uint16_t tag) {
  MenuResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.position = position;
  r.flagB = flag;
  r.menuFlag = m_menuFlag;
  HObject sender;  // this notice does not come from the owner
  return sender.SendMail(m_managerId, RES_MAIL_MENU_STATE, 0, reinterpret_cast<intptr_t>(&r));
}

intptr_t HModeResApplicant::Apply(uint16_t tag, int32_t priority, int32_t modeValue) {
  ModeResUserInfo r;
  r.applicant = this;
  r.tag = tag;
  r.priority = priority;
  r.modeValue = modeValue;
  return Request(RES_MAIL_APPLY, r);
}

bool HModeResApplicant::HoldsMode(int32_t value) {
  ResUserInfo r(this, RES_TAG_ANY);
  return Request(RES_MAIL_HOLDS_MODE, r) == value;
}

// ------------------------------------------------------------ manager

HResManager::~HResManager() {
  for (ResUserInfo* c : m_claims) delete c;
  m_claims.clear();
}

void HResManager::OnMail(HMessage& record) {
  auto* request = reinterpret_cast<ResUserInfo*>(record.data);
  switch (record.mailId) {
    case RES_MAIL_APPLY:
      record.result = Apply(*request);
      return;
    case RES_MAIL_RELEASE:
      if (AnyMatch(*request)) {
        Release(*request);
        PublishOwner();
      }
      return;
    case RES_MAIL_QUERY:
      record.result = Query(*request);
      return;
    case RES_MAIL_SUSPEND:
      record.result = SuspendClaim(*request) ? 1 : 0;
      return;
    case RES_MAIL_RESUME:
      record.result = ResumeClaim(*request) ? 1 : 0;
      return;
    default:
      OnResourceMail(record);
  }
}

bool HResManager::AnyMatch(const ResUserInfo& record) const {
  for (const ResUserInfo* c : m_claims)
    if (Match(*c, record)) return true;
  return false;
}

HResManager::Position HResManager::FirstActive() {
  for (auto it = m_claims.begin(); it != m_claims.end(); ++it)
    if (!(*it)->suspended) return it;
  return m_claims.end();
}

void HResManager::Remove(const ResUserInfo& record) {
  // The record may be one of the claims: match against a copy.
  std::unique_ptr<ResUserInfo> key(record.Clone());
  for (auto it = m_claims.begin(); it != m_claims.end();) {
    if (Match(**it, *key)) {
      delete *it;
      it = m_claims.erase(it);
    } else {
      ++it;
    }
  }
}

HResManager::Position HResManager::Insert(const ResUserInfo& record) {
  ResUserInfo* claim = record.Clone();
  Remove(record);
  auto it = m_claims.begin();
  while (it != m_claims.end() && (*it)->priority > claim->priority) ++it;
  return m_claims.insert(it, claim);
}

intptr_t HResManager::Apply(const ResUserInfo& request) {
  if (!HasOwner()) {
    if (request.suspended) return 0;
    m_holder = Insert(request);
    PublishOwner();
    return 1;
  }
  std::unique_ptr<ResUserInfo> previous((*m_holder)->Clone());
  std::unique_ptr<ResUserInfo> req(request.Clone());
  Insert(*req);
  m_holder = FirstActive();
  if (!HasOwner()) return 0;
  if (!Match(**m_holder, *previous)) NotifyLost(*previous, **m_holder);
  PublishOwner();
  if (!HasOwner()) return 0;
  if (!Match(**m_holder, *req)) NotifyGained(*previous, **m_holder);
  return HasOwner() && Match(*req, **m_holder) ? 1 : 0;
}

void HResManager::Release(const ResUserInfo& request) {
  if (m_claims.empty()) return;
  if (!HasOwner()) {
    Remove(request);
    m_holder = m_claims.end();
    PublishOwner();
    return;
  }
  std::unique_ptr<ResUserInfo> previous((*m_holder)->Clone());
  Remove(request);
  m_holder = FirstActive();
  if (HasOwner()) {
    if (!Match(**m_holder, *previous)) {
      NotifyGained(*previous, **m_holder);
      PublishOwner();
    }
  } else {
    PublishOwner();
  }
}

bool HResManager::SuspendClaim(const ResUserInfo& request) {
  if (!HasOwner()) return false;
  std::unique_ptr<ResUserInfo> previous((*m_holder)->Clone());
  // A manager with a single claim refuses every suspension.
  if (m_claims.size() <= 1) return false;
  for (auto it = m_claims.begin(); it != m_claims.end(); ++it) {
    if (!Match(**it, request)) continue;
    (*it)->suspended = true;
    if (it == m_holder) {
      m_holder = FirstActive();
      if (!HasOwner()) {
        // Nobody else can hold: the holder stays, flagged.
        m_holder = it;
        return false;
      }
      NotifyGained(*previous, **m_holder);
    }
    if (HasOwner() && !Match(**m_holder, *previous)) PublishOwner();
    return true;
  }
  return false;
}

bool HResManager::ResumeClaim(const ResUserInfo& request) {
  if (!HasOwner()) return false;
  std::unique_ptr<ResUserInfo> previous((*m_holder)->Clone());
  for (auto it = m_claims.begin(); it != m_claims.end(); ++it) {
    if (!Match(**it, request)) continue;
    (*it)->suspended = false;
    if ((*it)->priority >= previous->priority) {
      std::unique_ptr<ResUserInfo> claim((*it)->Clone());
      m_holder = Insert(*claim);
    } else {
      m_holder = FirstActive();
    }
    if (HasOwner() && !Match(**m_holder, *previous)) {
      NotifyLost(*previous, **m_holder);
      if (HasOwner() && !Match(**m_holder, *previous)) PublishOwner();
    }
    return true;
  }
  return Match(request, **m_holder);
}

int32_t HResManager::Query(const ResUserInfo& request) {
  if (!AnyMatch(request)) return 0;
  return HasOwner() && Match(**m_holder, request) ? 2 : 1;
}

void HResManager::NotifyLost(const ResUserInfo& previous, const ResUserInfo& current) {
  if (previous.applicant) previous.applicant->OnLost(current.applicant, current.tag, previous.tag);
}

void HResManager::NotifyGained(const ResUserInfo& previous, const ResUserInfo& current) {
  if (current.applicant) current.applicant->OnGained(previous.applicant, previous.tag, current.tag);
}

void HResManager::PublishOwner() {
  PublishMail(RES_MAIL_OWNER, 0, HasOwner() ? reinterpret_cast<intptr_t>(*m_holder) : 0);
}

// ----------------------------------------------------------- run modes

HRunMode::~HRunMode() { delete m_applicant; }

bool HRunMode::Enter(HObject* owner, int32_t modeValue) {
  if (!m_applicant) m_applicant = new HModeResApplicant(owner);
  if (m_applicant->Apply(0, RES_DEFAULT_PRIORITY, modeValue) == 1) return OnModeEntered();
  // A refused mode must not wait in the list and take over later.
  m_applicant->Release(RES_TAG_ANY);
  return false;
}

void HRunMode::Leave() {
  if (m_applicant) m_applicant->Release(RES_TAG_ANY);
  OnModeLeft();
}

int32_t HRunMode::Query() { return m_applicant ? m_applicant->Query(RES_TAG_ANY) : 0; }

bool HRunMode::IsCurrentMode(int32_t value) { return m_applicant && m_applicant->HoldsMode(value); }
