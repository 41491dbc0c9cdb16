#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"

HVolumeRenderEngineAdapter& HVolumeRenderEngineAdapter::GetInstance() {
  static HVolumeRenderEngineAdapter adapter;
  return adapter;
}

void HVolumeRenderEngineAdapter::StartEngine() {}

void HVolumeRenderEngineAdapter::StopEngine() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.SetGrid(HVolumeGrid{});
}

bool HVolumeRenderEngineAdapter::IsSceneReady(const HVolumeSceneModel&) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_caster.HasVolume();
}

HVolumeScene HVolumeRenderEngineAdapter::ComposeScene(const HVolumeSceneModel& model) {
  HVolumeScene scene = model.Scene();
  if (m_parametersSet) {
    scene.way = m_way;
    if (m_way == HVolumeScene::kSurface) {
      scene.levelA = m_block.Param[0];
      scene.levelB = m_block.Param[1];
      scene.levelC = m_block.Param[2];
    }
  }
  return scene;
}

bool HVolumeRenderEngineAdapter::RenderPort(std::vector<uint8_t>& image, int32_t width, int32_t height,
                                            const HVolumeSceneModel& model, int32_t port) {
  if (width <= 0 || height <= 0) return false;
  image.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::lock_guard<std::mutex> guard(m_lock);
  return m_caster.RenderPort(ComposeScene(model), port, image.data(), width, height);
}

void HVolumeRenderEngineAdapter::SetRenderParameters(int32_t way, const HVolumeRenderParameters& block) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_parametersSet = true;
  m_way = way >= 0 && way <= 3 ? way : 0;
  m_block = block;
}

HVolumeAcquisition AcquisitionOf(const HVolumeDescription& d) {
  HVolumeAcquisition a;
  a.lineKind = d.setting1 == 0 ? HVolumeAcquisition::kLinear : HVolumeAcquisition::kFan;
  a.lineSpacing = d.angle;
  a.sampleMm = d.factor1;
  a.apexRadiusMm = d.factor2;
  a.motorCentreDeg = static_cast<float>(d.setting8) / 100.0F;
  a.motorRadiusMm = d.setting9;
  return a;
}

bool HVolumeRenderEngineAdapter::LoadVolumeData(const HVolumeDescription& description,
                                                const HVolumeDataBuffer& buffer) {
  const HSliceRecords records = buffer.Slices();
  if (static_cast<int64_t>(records.frames) * records.frameBytes > static_cast<int64_t>(buffer.Data.size())) return false;
  int32_t side;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    side = m_gridSide;
  }
  HVolumeGrid grid;
  if (!ResampleSlices(records, AcquisitionOf(description), side, grid)) return false;
  SetGrid(std::move(grid));
  return true;
}

bool HVolumeRenderEngineAdapter::ApplyCut(const HVolumeSceneModel& scene, const HVolumeCut& cut) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_caster.ApplyCut(ComposeScene(scene), cut);
}

void HVolumeRenderEngineAdapter::UndoCut() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.UndoCut();
}

void HVolumeRenderEngineAdapter::RedoCut() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.RedoCut();
}

void HVolumeRenderEngineAdapter::UndoAllCuts() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.UndoAllCuts();
}

void HVolumeRenderEngineAdapter::ClearCuts() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.ClearCuts();
}

void HVolumeRenderEngineAdapter::GetCutHistory(int32_t* count, int32_t* position) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (count) *count = m_caster.CutCount();
  if (position) *position = m_caster.CutPosition();
}

HVolumeGrid HVolumeRenderEngineAdapter::GridCopy() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_caster.Grid();
}

void HVolumeRenderEngineAdapter::SetGrid(HVolumeGrid grid) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.SetGrid(std::move(grid));
}

void HVolumeRenderEngineAdapter::TakePodRecord(int32_t item, const uint8_t* bytes, size_t size) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_podRecords[item].assign(bytes, bytes + size);
  ++m_podRecordsTaken[item];
}

int32_t HVolumeRenderEngineAdapter::PodRecordsTaken(int32_t item) {
  std::lock_guard<std::mutex> guard(m_lock);
  auto it = m_podRecordsTaken.find(item);
  return it == m_podRecordsTaken.end() ? 0 : it->second;
}
