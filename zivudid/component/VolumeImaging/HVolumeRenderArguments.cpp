/*
 * Hands the pending render settings over whole and clears the change flags under the same lock as
 * the copy, so a setting made in between is not lost.
 */
#include "zivudid/component/VolumeImaging/HVolumeRenderArguments.h"

HVolumeRenderArguments& HVolumeRenderArguments::GetInstance() {
  static HVolumeRenderArguments instance;
  return instance;
}

bool HVolumeRenderArguments::AnyChanged() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (const HArgument* a : m_registry)
    if (a->IsSet) return true;
  return false;
}

void HVolumeRenderArguments::TakeChanged(HVolumeRenderArgumentSet& out) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The copy carries the flags too, so it must come before they are cleared.
  out = m_set;
  for (HArgument* a : m_registry) a->IsSet = false;
}

void HVolumeRenderArguments::TakeAllMarked(HVolumeRenderArgumentSet& out) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  for (HArgument* a : m_registry) a->IsSet = true;
  out = m_set;
  for (HArgument* a : m_registry) a->IsSet = false;
}
