#include "zivudid/component/VolumeImaging/HVolumeSceneModel.h"

void HVolumeSceneModel::EndUpdate() {
  if (m_depth > 0) --m_depth;
  if (m_depth == 0 && m_pending) {
    m_pending = false;
    m_changed.Raise(true);
  }
}

void HVolumeSceneModel::SetScene(const HVolumeScene& scene) {
  m_scene = scene;
  if (m_depth > 0) m_pending = true;
  else m_changed.Raise(true);
}
