/*
 * Empties saved measurement entries and the state around them, shapes before the containers that
 * hold them.
 */
#include "zivudid/component/measure/HFrmMeasState.h"

void HFrmControllerEntry::Clear() {
  Release();
  last = 0;
}

// Leaves the ruler in place; HFrmMeasState::Release drops it with the controllers.
void HFrmControllerEntry::Release() {
  values.fill(0);
  for (auto& object : objects) object.reset();
}

void HFrmControllerData::ReleaseEntries() {
  for (HFrmControllerEntry& entry : entries) entry.Release();
}

void HFrmMeasState::Release() {
  for (HFrmControllerData& controller : controllers) controller.ReleaseEntries();
  current.Release();
  for (auto& object : objects) object.reset();
  objects.clear();
  for (HMeasResultItemList& list : resultLists) list.Release();
  resultLists.clear();
  controllers.clear();
}
