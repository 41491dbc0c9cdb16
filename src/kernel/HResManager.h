#pragma once
// Arbitration of the input resources (focus, pointer, touch screen, knobs,
// menu, run mode, ...). A component owns an applicant that sends request
// records to the resource's manager; the manager keeps clones of them as
// claims, ordered by priority, and the first claim not suspended holds.
#include <cstdint>
#include <list>

#include "src/kernel/HObject.h"

class HResourceApplicant;
class HToolButtonSpec;
class HAbstractMenuElemSpec;
class HAbstractMultiButtonSpec;
class HMouseAcceleratorStrategy;
class HMultiEncoderAcceleratorstrategy;
class HMultiEncoderDispatchStrategy;
class HCursorStrategy;

// Mail ids of the resource protocol.
enum HResMail : int32_t {
  RES_MAIL_SUSPEND = 40,
  RES_MAIL_RESUME = 41,
  RES_MAIL_OWNER = 64,
  RES_MAIL_APPLY = 0x4016,
  RES_MAIL_RELEASE = 0x4017,
  RES_MAIL_SHOW_MENU = 0x4018,
  RES_MAIL_QUERY = 0x4019,
  RES_MAIL_CURSOR_POS = 0x4027,
  RES_MAIL_CURSOR_SHOW = 0x4028,
  RES_MAIL_CURSOR_SHAPE = 0x4029,
  RES_MAIL_LOST = 0x4040,
  RES_MAIL_GAINED = 0x4041,
  RES_MAIL_MENU_STATE = 0x406e,
  RES_MAIL_HOLDS_MODE = 0x4094,
};

constexpr uint16_t RES_TAG_ANY = 0xFFFF;
constexpr int32_t RES_DEFAULT_PRIORITY = 2;

class ResUserInfo {
 public:
  ResUserInfo() = default;
  ResUserInfo(HResourceApplicant* who, uint16_t tagValue, int32_t prio = RES_DEFAULT_PRIORITY,
              bool isSuspended = false)
      : applicant(who), tag(tagValue), priority(prio), suspended(isSuspended) {}
  virtual ~ResUserInfo() = default;
  virtual ResUserInfo* Clone() const { return new ResUserInfo(*this); }
  virtual void ReleaseOwned() {}

  HResourceApplicant* applicant = nullptr;
  uint16_t tag = 0;
  int32_t priority = RES_DEFAULT_PRIORITY;
  bool suspended = false;

 protected:
  ResUserInfo(const ResUserInfo&) = default;
  ResUserInfo& operator=(const ResUserInfo&) = delete;
};

// Same applicant, and equal tags or either tag the wildcard.
bool Match(const ResUserInfo& a, const ResUserInfo& b);

class MouseResUserInfo : public ResUserInfo {
 public:
  MouseResUserInfo() = default;
  ~MouseResUserInfo() override { ReleaseOwned(); }
  ResUserInfo* Clone() const override;
  void ReleaseOwned() override;

  bool absolute = false;
  bool screenDispatch = true;
  bool cursorVisible = false;
  bool restorePosition = false;
  HToolButtonSpec* toolButtonSpec = nullptr;  // owned
  HCursorStrategy* cursorShape = nullptr;     // not owned
  HMouseAcceleratorStrategy* accelerator = nullptr;  // owned
  int16_t cursorX = 0;
  int16_t cursorY = 0;
  int32_t moveInterval = 0;  // milliseconds; the low 16 bits count
};

class MultiEncoderResUserInfo : public ResUserInfo {
 public:
  MultiEncoderResUserInfo() = default;
  ~MultiEncoderResUserInfo() override { ReleaseOwned(); }
  ResUserInfo* Clone() const override;
  void ReleaseOwned() override;

  HMultiEncoderAcceleratorstrategy* accelerator = nullptr;  // owned
  HMultiEncoderDispatchStrategy* dispatch = nullptr;        // owned
};

class MenuResUserInfo : public ResUserInfo {
 public:
  MenuResUserInfo() = default;
  ~MenuResUserInfo() override { ReleaseOwned(); }
  ResUserInfo* Clone() const override;
  void ReleaseOwned() override;

  HAbstractMenuElemSpec* menuSpec = nullptr;  // owned
  int32_t position = -10;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  int32_t anchor = 0;
  uint8_t menuFlag = 1;
};

class ModeResUserInfo : public ResUserInfo {
 public:
  ModeResUserInfo() = default;
  ResUserInfo* Clone() const override { return new ModeResUserInfo(*this); }
  int32_t modeValue = 0;
};

class HelpBarResUserInfo : public ResUserInfo {
 public:
  HelpBarResUserInfo() = default;
  ~HelpBarResUserInfo() override { ReleaseOwned(); }
  ResUserInfo* Clone() const override;
  void ReleaseOwned() override;
  // Keeps a private copy of the text.
  void SetOwnedText(const char* value);

  uint8_t ownsText = 0;
  char* text = nullptr;
};

class MultiButtonResUserInfo : public ResUserInfo {
 public:
  static constexpr int32_t kButtons = 15;
  MultiButtonResUserInfo();
  ~MultiButtonResUserInfo() override { ReleaseOwned(); }
  ResUserInfo* Clone() const override;
  void ReleaseOwned() override;

  HAbstractMultiButtonSpec* package = nullptr;  // owned
  int32_t* ids = nullptr;                       // owned, kButtons entries
  int32_t idCount = 1;
  int32_t index = 0;
  char* name = nullptr;  // owned
  // Copies a text into name (none stays none), dropping the old one.
  void SetName(const char* text);
};

// A claim on the system progress bar, with the applicant's own range and
// position kept while another applicant holds the bar.
class ProgressResUserInfo : public ResUserInfo {
 public:
  ProgressResUserInfo() = default;
  ResUserInfo* Clone() const override { return new ProgressResUserInfo(*this); }
  int32_t applicantId = 0;
  int32_t kind = 2;
  uint8_t flag = 0;
  int32_t maximum = 0;
  int32_t position = 0;
};

// ------------------------------------------------------------- applicants

class HResourceApplicant {
 public:
  explicit HResourceApplicant(HObject* owner, int32_t managerId = 0) : m_owner(owner), m_managerId(managerId) {}
  // Withdraws every claim the manager still holds for this applicant.
  virtual ~HResourceApplicant();
  HResourceApplicant(const HResourceApplicant&) = delete;
  HResourceApplicant& operator=(const HResourceApplicant&) = delete;

  virtual void OnLost(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag);
  virtual void OnGained(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag);
  virtual intptr_t Apply(uint16_t tag, int32_t priority);

  void Release(uint16_t tag);
  // 0 no claim, 1 waiting or suspended, 2 holder (3: pointer holder in screen-dispatch mode).
  int32_t Query(uint16_t tag);
  bool SuspendClaim(uint16_t tag);
  bool ResumeClaim(uint16_t tag);

  HObject* GetOwner() const { return m_owner; }
  int32_t GetManagerId() const { return m_managerId; }
  // An apply's answer 0 from a manager that is there: a claim of higher
  // priority keeps the resource. Where no manager runs (a screen or a bench
  // without one) nothing arbitrates, so nothing counts as refused.
  bool Refused(intptr_t answer) const { return answer == 0 && FindObjectById(m_managerId) != nullptr; }

 protected:
  intptr_t Request(int32_t mailId, ResUserInfo& record);
  void DeliverToOwner(int32_t mailId, uint16_t ownTag);

  HObject* m_owner;
  int32_t m_managerId;
};

class HPanelResApplicant : public HResourceApplicant {
 public:
  using HResourceApplicant::HResourceApplicant;
  // Hands an input mail to the owner.
  virtual void Forward(HMessage& record);
};

class HFocusResApplicant : public HPanelResApplicant {
 public:
  explicit HFocusResApplicant(HObject* owner) : HPanelResApplicant(owner, 12) {}
};

class HMouseResApplicant : public HPanelResApplicant {
 public:
  HMouseResApplicant(HObject* owner, int32_t managerId = 13) : HPanelResApplicant(owner, managerId) {}
  using HResourceApplicant::Apply;
  // The caller keeps its spec and accelerator; the request carries clones.
  // Without an accelerator the manager's own curve moves the claim.
  intptr_t Apply(bool absolute, bool screenDispatch, uint16_t tag, int32_t priority, bool cursorVisible,
                 const HToolButtonSpec* spec, bool restorePosition, HCursorStrategy* shape, int32_t moveInterval,
                 const HMouseAcceleratorStrategy* accelerator = nullptr);
  void SetCursorPosition(int16_t x, int16_t y, uint16_t tag);
  // Hands a pointer position or movement to the arbiter (mail 0x4027).
  void ApplySimple(int16_t x, int16_t y, uint16_t value) { SetCursorPosition(x, y, value); }
  void ShowCursor(bool visible, uint16_t tag);
  void SetCursorShape(HCursorStrategy* shape, uint16_t tag);
};

class HTouchScreenResApplicant : public HPanelResApplicant {
 public:
  HTouchScreenResApplicant(HObject* owner, int32_t managerId = 14) : HPanelResApplicant(owner, managerId) {}
  using HResourceApplicant::Apply;
  intptr_t Apply(bool absolute, bool screenDispatch, uint16_t tag, int32_t priority, bool cursorVisible,
                 const HToolButtonSpec* spec, bool restorePosition, HCursorStrategy* shape, int32_t moveInterval);
};

class HMultiEncoderResApplicant : public HPanelResApplicant {
 public:
  HMultiEncoderResApplicant(HObject* owner, int32_t managerId = 11) : HPanelResApplicant(owner, managerId) {}
  using HResourceApplicant::Apply;
  // The strategies belong to the request and are deleted before returning.
  intptr_t Apply(uint16_t tag, int32_t priority, HMultiEncoderAcceleratorstrategy* accelerator,
                 HMultiEncoderDispatchStrategy* dispatch);
};

class HMenuResApplicant : public HResourceApplicant {
 public:
  explicit HMenuResApplicant(HObject* owner) : HResourceApplicant(owner, 16) {}
  void OnLost(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override;
  void OnGained(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override;
  intptr_t ShowMenu(const HAbstractMenuElemSpec* spec, uint16_t tag);
  intptr_t ApplyAt(int32_t anchor, const HAbstractMenuElemSpec* spec, uint16_t tag, int32_t priority);
  intptr_t SendMenuState(int32_t position, uint8_t flag, uint16_t tag);
  void SetMenuFlag(uint8_t value) { m_menuFlag = value; }
  uint8_t GetMenuFlag() const { return m_menuFlag; }

 private:
  uint8_t m_menuFlag = 1;
};

class HModeResApplicant : public HResourceApplicant {
 public:
  explicit HModeResApplicant(HObject* owner) : HResourceApplicant(owner, 27) {}
  using HResourceApplicant::Apply;
  intptr_t Apply(uint16_t tag, int32_t priority, int32_t modeValue);
  bool HoldsMode(int32_t value);
};

// ---------------------------------------------------------------- manager

class HResManager : public HObject {
 public:
  HResManager(HObject* parent, int32_t id) : HObject(parent, id) {}
  ~HResManager() override;

  void OnMail(HMessage& record) override;

  virtual intptr_t Apply(const ResUserInfo& request);
  virtual void Release(const ResUserInfo& request);
  virtual bool SuspendClaim(const ResUserInfo& request);
  virtual bool ResumeClaim(const ResUserInfo& request);
  virtual int32_t Query(const ResUserInfo& request);
  virtual void NotifyLost(const ResUserInfo& previous, const ResUserInfo& current);
  virtual void NotifyGained(const ResUserInfo& previous, const ResUserInfo& current);
  virtual void OnResourceMail(HMessage& record) {}
  virtual void PublishOwner();

  // The holding claim, or null.
  ResUserInfo* GetHolder() const { return m_holder == m_claims.end() ? nullptr : *m_holder; }
  const std::list<ResUserInfo*>& GetClaims() const { return m_claims; }
  bool HasOwner() const { return m_holder != m_claims.end(); }

 protected:
  using Position = std::list<ResUserInfo*>::iterator;
  Position FirstActive();
  Position Insert(const ResUserInfo& record);
  void Remove(const ResUserInfo& record);
  bool AnyMatch(const ResUserInfo& record) const;

  std::list<ResUserInfo*> m_claims;
  Position m_holder = m_claims.end();
};

// ------------------------------------------------------------- run modes

// Mix-in of components that run as an exclusive mode.
class HRunMode {
 public:
  virtual ~HRunMode() = 0;
  virtual bool OnModeEntered() { return true; }
  virtual void OnModeLeft() {}
  virtual void SpareModeHookA() {}
  virtual void SpareModeHookB() {}

  bool Enter(HObject* owner, int32_t modeValue);
  void Leave();
  int32_t Query();
  bool IsCurrentMode(int32_t value);
  HModeResApplicant* GetApplicant() const { return m_applicant; }

 private:
  HModeResApplicant* m_applicant = nullptr;
};
