#pragma once
// Graph groups and widgets of the imaging screens that follow a few imaging
// changes: the change set reaches them as a mail and each change they are
// interested in calls their mail handler as the changed object's own mail.
// The image side's observer applies the pending per-image play parameters
// at the end of every batch.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HChangeInterestedGraphGroup : public HChangeInterested<HGraphGroup> {
 public:
  HChangeInterestedGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y)
      : HChangeInterested<HGraphGroup>(parent, id, x, y) {}
  HChangeInterestedGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HChangeInterested<HGraphGroup>(parent, id, x, y, width, height) {}
  const char* GetClassName() const override { return "HChangeInterestedGraphGroup"; }
};

class HChangeInterestedDockGraphGroup : public HChangeInterested<HDockGraphGroup> {
 public:
  HChangeInterestedDockGraphGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HChangeInterested<HDockGraphGroup>(parent, id, x, y, width, height) {}
  const char* GetClassName() const override { return "HChangeInterestedDockGraphGroup"; }
};

class HChangeInterestedColorChangableWidget : public HChangeInterested<HColorChangableWidget> {
 public:
  HChangeInterestedColorChangableWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                        int32_t height)
      : HChangeInterested<HColorChangableWidget>(parent, id, x, y, width, height) {}
  const char* GetClassName() const override { return "HChangeInterestedColorChangableWidget"; }
};

class HChangeObserverForImage : public HChangeObserver {
 public:
  void OnChange(const HChangeSet* changes) override;
};
