#pragma once
// The volume scene: what the renderer is to show (rotation, zoom, VOI with
// its camber, the way rays are cast, coordinate system C) as a value that
// the render arguments, the active volume and the screens carry and copy.
// Copies and assignments take the scene's state; the change event belongs
// to each model and never travels with a copy.
#include <cstdint>
#include <vector>

#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/component/VolumeImaging/HMemberEvent.h"

struct HVolumeRenderVectors {
  float v[6][4] = {};
};

class HVolumeSceneModel {
 public:
  HVolumeSceneModel() = default;
  HVolumeSceneModel(const HVolumeSceneModel& other)
      : m_scene(other.m_scene), m_vectors(other.m_vectors), m_carried(other.m_carried), m_initialized(other.m_initialized) {}
  HVolumeSceneModel& operator=(const HVolumeSceneModel& other) {
    if (this != &other) {
      m_scene = other.m_scene;
      m_vectors = other.m_vectors;
      m_carried = other.m_carried;
      m_initialized = other.m_initialized;
    }
    return *this;
  }
  virtual ~HVolumeSceneModel() = default;

  bool IsInitialized() const { return m_initialized; }
  void Initialize() { m_initialized = true; }
  void Release() { m_initialized = false; }
  // Around a group of changes: the change event is raised once, at the end.
  void BeginUpdate() { ++m_depth; }
  void EndUpdate();
  void GetRenderVectors(HVolumeRenderVectors& out) const { out = m_vectors; }
  // The scene as an image file keeps it: "HVSC", version 1, then every
  // value of the scene in its order, little-endian (kSceneBytes in all).
  // A load takes only bytes of exactly that form (finite values, a known
  // way, flags 0 or 1) and leaves the model as it was otherwise.
  static constexpr int32_t kSceneBytes = 123;
  bool SaveToBuffer(std::vector<uint8_t>& out) const;
  bool LoadFromBuffer(const uint8_t* buffer, int32_t size);

  const HVolumeScene& Scene() const { return m_scene; }
  // Changes the scene and tells the subscribers (at once, or at the end of
  // an update group).
  void SetScene(const HVolumeScene& scene);
  bool Carried() const { return m_carried; }
  void SetCarried(bool on) { m_carried = on; }
  HEvent<bool>& ChangeEvent() { return m_changed; }

 private:
  HVolumeScene m_scene;
  HVolumeRenderVectors m_vectors;
  bool m_carried = false;
  bool m_initialized = false;
  int32_t m_depth = 0;
  bool m_pending = false;
  HEvent<bool> m_changed;
};
