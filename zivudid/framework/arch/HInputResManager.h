#pragma once
// The managers of the input resources: keyboard focus (12), pointer (13),
// touch screen (14), knobs (11 and 863) and run mode (27). The arbitration is
// HResManager's; these route the input mails that the UI centre addresses to
// them on to the holder, and the pointer manager drives the screen's cursor.
// Application thread only.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"

class HAbstractScreen;
class HCursor;


// Function item through which an unclaimed knob still acts.
constexpr int32_t KNOB_UNCLAIMED_ITEM = 0x9002;

// Common base of the focus, pointer, touch and knob managers.
class HPanelResManager : public HResManager {
 public:
  HPanelResManager(HObject* parent, int32_t id) : HResManager(parent, id) {}
};

class HFocusResManager : public HPanelResManager {
 public:
  explicit HFocusResManager(HObject* parent, int32_t id = FOCUS_MANAGER_ID) : HPanelResManager(parent, id) {}
  // A key (mail 3) passes the input-method manager first.
  void OnMail(HMessage& record) override;
  void OnResourceMail(HMessage& record) override;

 private:
  // A character typed on the window (mail INPUT_MAIL_TYPED_TEXT): to the
  // holder as text, or refused with a message.
  void DeliverTypedText(HMessage& record);
};

class HTouchScreenResManager : public HPanelResManager {
 public:
  HTouchScreenResManager(HObject* parent, HAbstractScreen* screen, int32_t id = TOUCH_MANAGER_ID)
      : HPanelResManager(parent, id), m_screen(screen) {}
  void OnResourceMail(HMessage& record) override;

 private:
  HAbstractScreen* m_screen;  // not owned
};

class HMultiEncResManager : public HPanelResManager {
 public:
  HMultiEncResManager(HObject* parent, int32_t id);
  ~HMultiEncResManager() override;
  void OnMail(HMessage& record) override;
  void OnResourceMail(HMessage& record) override;

 private:
  HMultiEncoderAcceleratorstrategy* m_defaultAccelerator;  // owned
};

class HModeResManager : public HResManager {
 public:
  explicit HModeResManager(HObject* parent, int32_t id = MODE_MANAGER_ID) : HResManager(parent, id) {}
  // Mail 0x4094 answers the holder's mode value (0 without holder).
  void OnMail(HMessage& record) override;
};

class HMouseResManager : public HPanelResManager {
 public:
  HMouseResManager(HObject* parent, HAbstractScreen* screen, int32_t id = MOUSE_MANAGER_ID);
  ~HMouseResManager() override;

  void OnMail(HMessage& record) override;
  void OnResourceMail(HMessage& record) override;
  intptr_t Apply(const ResUserInfo& request) override;
  void Release(const ResUserInfo& request) override;
  int32_t Query(const ResUserInfo& request) override;
  void NotifyLost(const ResUserInfo& previous, const ResUserInfo& current) override;
  void NotifyGained(const ResUserInfo& previous, const ResUserInfo& current) override;
  void PublishOwner() override;

  bool IsHiddenByIdle() const { return m_hiddenByIdle; }
  bool IsSubscribedToIdle() const { return m_subscribed; }
  int32_t GetIdleTicks() const { return m_idleTicks; }
  HMouseAcceleratorStrategy* GetScreenDispatchAccelerator() const { return m_screenAccelerator; }
  HMouseAcceleratorStrategy* GetHolderAccelerator() const { return m_holderAccelerator; }

 private:
  void RouteToHolder(HMessage& record);
  void HideForIdle();
  void SubscribeIdle();
  void StoreCursorPosition(const ResUserInfo& claim);
  void EndPointerInteractionOfTarget();
  HCursor* Cursor() const;
  MouseResUserInfo* FindClaim(const ResUserInfo& request) const;

  bool m_hiddenByIdle = false;
  bool m_subscribed = false;
  int32_t m_idleTicks = 0;
  int16_t m_moveSumX = 0;
  int16_t m_moveSumY = 0;
  HInterruptDispatcher* m_flushTimer;               // owned
  HAbstractScreen* m_screen;                        // not owned
  HMouseAcceleratorStrategy* m_screenAccelerator = nullptr;  // owned
  HMouseAcceleratorStrategy* m_holderAccelerator = nullptr;  // owned
};
