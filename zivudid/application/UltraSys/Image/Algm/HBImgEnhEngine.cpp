/*
 * Hands asynchronous frames to the first idle worker, which runs the enhancer of the same index,
 * while the caller leaves with a copy of whatever the shared result holds at that moment. The busy
 * flag is the claim on such a pair: EnhanceAsync raises it, the worker lowers it after its last
 * use of the enhancer and the result, and PreProcess waits for all flags to drop. The synchronous
 * call uses the first enhancer on the caller's own thread and leaves the shared result alone.
 */
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhEngine.h"

#include <cstring>


namespace {

// The time a worker gets to end once asked to stop.
constexpr int32_t kStopWaitTicks = 100;  // 1000 ms

}  // namespace

// One worker: waits for its event, enhances the frame its enhancer holds and
// puts the result into the shared buffer under the engine's mutex.
class HBImgEnhEngine::HBImgEnhWorker : public HOperationSystem::HTask {
 public:
  explicit HBImgEnhWorker(HBImgEnhEngine& engine) : m_engine(engine), m_wake(false, true) {}
  ~HBImgEnhWorker() override {
    // Stopping is done here because Run uses members of this class, which are gone once its
    // destruction has ended.
    Terminate(kStopWaitTicks);
  }

  int32_t Run() override {
    while (!IsStopRequested()) {
      if (m_wake.Wait(HOperationSystem::PAL_WAIT_FOREVER) != 0) continue;
      // A stop request wakes the thread through the same event as a frame, so the flag is read
      // again before any enhancing.
      if (IsStopRequested()) break;
      HBImgEnhAlgm* enhancer = m_enhancer.load();
      if (enhancer && enhancer->EnhanceMain()) {
        HOperationSystem::HLockGuard hold(m_engine.m_mutex);
        if (m_destination) enhancer->GetOutput(m_destination);
      }
      // Lowered last, after the lock is released, and also when enhancing failed, in which case
      // the shared result keeps its earlier content.
      busy = false;
    }
    return 0;
  }
  void OnStopRequested() override { m_wake.Set(); }

  void Start(HBImgEnhAlgm* enhancer, uint8_t* destination) {
    m_enhancer = enhancer;
    m_destination = destination;
    m_wake.Set();
  }
  void SetEnhancer(HBImgEnhAlgm* enhancer) { m_enhancer = enhancer; }

  std::atomic<bool> busy{false};

 private:
  HBImgEnhEngine& m_engine;
  HOperationSystem::HEvent m_wake;
  std::atomic<HBImgEnhAlgm*> m_enhancer{nullptr};
  uint8_t* m_destination = nullptr;
};

HBImgEnhEngine::HBImgEnhEngine() {
  // The enhancers have to exist before the workers, which are given them below; with no workers
  // yet, the wait inside returns at once.
  PreProcess(&m_para, kDefaultRows, kDefaultRowLength);
  for (int32_t i = 0; i < kWorkers; ++i) {
    auto& w = m_workers[static_cast<size_t>(i)];
    w = std::make_unique<HBImgEnhWorker>(*this);
    w->SetEnhancer(m_enhancers[static_cast<size_t>(i)].get());
    w->Resume();
  }
}

HBImgEnhEngine::~HBImgEnhEngine() {
  // The workers end before the enhancers and buffers they use go.
  for (auto& w : m_workers) w.reset();
}

HBImgEnhEngine& HBImgEnhEngine::GetInstance() {
  static HBImgEnhEngine engine;
  return engine;
}

int32_t HBImgEnhEngine::BusyWorkers() const {
  int32_t n = 0;
  for (const auto& w : m_workers)
    if (w && w->busy) ++n;
  return n;
}

void HBImgEnhEngine::WaitIdle() {
  while (BusyWorkers() > 0) HOperationSystem::HEvent(false, false).Wait(1);
}

bool HBImgEnhEngine::CalGrayMap(double gain) {
  if (m_grayMap.size() != ENH_MAP_BYTES) return false;
  CalcEnhGrayMap(gain, m_grayMap.data());
  return true;
}

bool HBImgEnhEngine::CalAddGradMap(double gain) {
  if (m_addGradMap.size() != ENH_MAP_BYTES) return false;
  CalcEnhAddGradMap(gain, m_addGradMap.data());
  return true;
}

bool HBImgEnhEngine::PreProcess(const HBImgEnhPara* para, int32_t rows, int32_t rowLength) {
  if (!para || rows <= 0 || rowLength <= 0) return EnhReport(">>>PreProcess: invalid parameter.\n");
  // The buffers below are refilled and the old enhancers destroyed, so no worker may still be
  // using them.
  WaitIdle();
  if (para != &m_para) m_para = *para;
  m_rows = rows;
  m_rowLength = rowLength;
  try {
    m_result.assign(static_cast<size_t>(rows) * static_cast<size_t>(rowLength), 0);
    m_grayMap.assign(ENH_MAP_BYTES, 0);
    m_addGradMap.assign(ENH_MAP_BYTES, 0);
  } catch (const std::bad_alloc&) {
    EnhReport(">>>AllocateBuffer: Memory allocation failure!\n");
    return EnhReport(">>>PreProcess: allocation buffer error!\n");
  }
  if (!CalGrayMap(m_para.grayMapGain)) return EnhReport(">>>PreProcess: cal gray map failure!\n");
  if (!CalAddGradMap(m_para.addGradGain)) return EnhReport(">>>PreProcess: cal add grad map failure!\n");
  for (size_t i = 0; i < m_enhancers.size(); ++i) {
    auto made = std::make_unique<HBImgEnhAlgm>();
    if (!made->SetPara(&m_para, rows, rowLength)) return EnhReport(">>>PreProcess: set para failure!\n");
    if (!made->AllocateBuffer()) return EnhReport(">>>AllocateBuffer: Memory allocation failure!\n");
    if (!made->SetGrayMap(m_grayMap.data())) return EnhReport(">>>CalGrayMap: set graymap failure.\n");
    if (!made->SetAddGradMap(m_addGradMap.data())) return EnhReport(">>>CalAddGradMap: set add grad map failure.\n");
    m_enhancers[i] = std::move(made);
    if (m_workers[i]) m_workers[i]->SetEnhancer(m_enhancers[i].get());
  }
  return true;
}

bool HBImgEnhEngine::EnhanceAsync(const uint8_t* frame, uint8_t* destination) {
  if (!frame || !destination) return false;
  for (size_t i = 0; i < m_workers.size(); ++i) {
    HBImgEnhWorker* w = m_workers[i].get();
    if (!w || w->busy || !m_enhancers[i]) continue;
    // A refused frame ends the search without starting a worker; the caller still gets the current
    // result and true.
    if (!m_enhancers[i]->SetInput(frame)) break;
    // Raised before Start: a quick worker could otherwise lower the flag first, and the late store
    // would leave it busy for good.
    w->busy = true;
    w->Start(m_enhancers[i].get(), m_result.data());
    break;
  }
  // Reached as well when all workers are busy: that frame is skipped, not queued. The destination
  // needs rows times rowLength bytes, 131072 at the default 256 by 512.
  HOperationSystem::HLockGuard hold(m_mutex);
  std::memcpy(destination, m_result.data(), m_result.size());
  return true;
}

bool HBImgEnhEngine::EnhanceSync(const uint8_t* frame, uint8_t* destination) {
  // The first enhancer may be at work for the asynchronous road.
  while (m_workers[0] && m_workers[0]->busy) HOperationSystem::HEvent(false, false).Wait(1);
  HBImgEnhAlgm* e = m_enhancers[0].get();
  return e && e->SetInput(frame) && e->EnhanceMain() && e->GetOutput(destination);
}
