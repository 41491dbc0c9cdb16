#pragma once
// The product's measurement factory: the result window the measurement
// screen shows (class 2149), with a panel per result group (the IMT panel
// for an IMT operation's group), and the dialogs of typed values.
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

class HAssignedResultWindow;
class HResultGroupPanel;

constexpr int32_t kAssignedResultWindowClass = 2149;

class HKT30MeasFactory : public HMeasFactoryImp {
 public:
  HObject* CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) override;
  HObject* CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) override;
  HObject* CreateHRInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
  HObject* CreateRAPInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t initial) override;
};

// What the installed factory builds; without one, or when it builds none of
// these kinds, the result window's own.
HAssignedResultWindow* MakeAssignedResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y);
HResultGroupPanel* MakeAssignedGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId);
