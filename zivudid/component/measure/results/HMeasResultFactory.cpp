#include "zivudid/component/measure/results/HMeasResultFactory.h"

#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/component/measure/results/HAssignedResultPanels.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"

HObject* HKT30MeasFactory::CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new HAssignedResultWindow(parent, id, x, y);
}

HObject* HKT30MeasFactory::CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) {
  return CreateAssignedGroupPanel(parent, groupId, definitionId);
}

HObject* HKT30MeasFactory::CreateHRInputDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                               int32_t height) {
  return new HHRMenuInputDlg(parent, id, x, y, width, height);
}

HObject* HKT30MeasFactory::CreateRAPInputDialog(HObject* parent, int32_t, int32_t x, int32_t y, int32_t width,
                                                int32_t height, int32_t initial) {
  return new HRAPMenuInputDlg(parent, x, y, width, height, initial);
}

HAssignedResultWindow* MakeAssignedResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) {
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  if (HAssignedResultWindow* w = KeepMade<HAssignedResultWindow>(factory ? factory->CreateResultWindow(parent, id, x, y) : nullptr))
    return w;
  return new HAssignedResultWindow(parent, id, x, y);
}

HResultGroupPanel* MakeAssignedGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) {
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  if (HResultGroupPanel* p =
          KeepMade<HResultGroupPanel>(factory ? factory->CreateResultGroupPanel(parent, groupId, definitionId) : nullptr))
    return p;
  return CreateAssignedGroupPanel(parent, groupId, definitionId);
}
