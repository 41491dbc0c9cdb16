#include "zivudid/component/measure/results/HMeasResultFactory.h"

#include "zivudid/component/measure/results/HAssignedResultPanels.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"

HObject* HMeasResultFactory::CreateResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new HAssignedResultWindow(parent, id, x, y);
}

HObject* HMeasResultFactory::CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) {
  return CreateAssignedGroupPanel(parent, groupId, definitionId);
}

namespace {
// A factory's object of another kind is not ours to keep.
template <typename T>
T* Keep(HObject* made) {
  if (!made) return nullptr;
  if (T* wanted = dynamic_cast<T*>(made)) return wanted;
  delete made;
  return nullptr;
}
}  // namespace

HAssignedResultWindow* MakeAssignedResultWindow(HObject* parent, int32_t id, int32_t x, int32_t y) {
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  if (HAssignedResultWindow* w = Keep<HAssignedResultWindow>(factory ? factory->CreateResultWindow(parent, id, x, y) : nullptr))
    return w;
  return new HAssignedResultWindow(parent, id, x, y);
}

HResultGroupPanel* MakeAssignedGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) {
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  if (HResultGroupPanel* p =
          Keep<HResultGroupPanel>(factory ? factory->CreateResultGroupPanel(parent, groupId, definitionId) : nullptr))
    return p;
  return CreateAssignedGroupPanel(parent, groupId, definitionId);
}
