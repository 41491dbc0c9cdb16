#pragma once
// Observers of the change set, called by the chief controller at the end of
// every outermost batch, also when nothing changed. The controller does not
// own them.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HIdentifiableVariant.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// The change-set mail: parameter 0, data = the change set, valid only while
// the mail is handled.
constexpr int32_t CHANGE_SET_MAIL = 24960;
constexpr int32_t CHANGE_IMAGE_LAYER_ID = 3760;
constexpr int32_t CHANGE_APP_PROXY_ID = IMG_APP_PROXY_ID;

class HChangeObserver {
 public:
  virtual ~HChangeObserver() = default;
  virtual void OnChange(const HChangeSet* changes) = 0;
};

// Sends the change-set mail to an object, from a sender with id 0.
void SendChangeSetMail(int32_t receiverId, const HChangeSet* changes);

// The imaging screen's image layer, which passes the set down to its views.
class HChangeObserverForView : public HChangeObserver {
 public:
  void OnChange(const HChangeSet* changes) override { SendChangeSetMail(CHANGE_IMAGE_LAYER_ID, changes); }
};

// The application-side imaging proxy.
class HChangeObserverForApp : public HChangeObserver {
 public:
  void OnChange(const HChangeSet* changes) override { SendChangeSetMail(CHANGE_APP_PROXY_ID, changes); }
};
