/*
 * Runs the active volume's engine on a thread of its own and lets other threads drive it by
 * posting signals. The proxy wraps an engine call in a signal, the thread keeps it in a queue or
 * in a slot of one, and ProcessSignals runs it on the engine with no lock held. A pass takes the
 * start first, then the queue, then the held reset and volume, with the stop last. Callers that
 * need an answer wait on the signal's event, so a signal with an event must be completed even when
 * it is refused, replaced or skipped.
 */
#include "zivudid/component/VolumeImaging/HActiveVolumeThread.h"

#include "pal/HLog.h"

HActiveVolumeThread::HActiveVolumeThread(HActiveVolumeFactory factory)
    : HTask(kStackBytes), m_factory(std::move(factory)) {}

// The thread works on this object's members, so it has to end before they go.
HActiveVolumeThread::~HActiveVolumeThread() {
  Quit();
  Wait(HOperationSystem::PAL_WAIT_FOREVER);
}

// Releases whoever waits on the signal, whether or not its operation ran. A signal posted without
// an event passes through unchanged, and dropping the event makes a second call do nothing.
void HActiveVolumeThread::Complete(HActiveVolumeSignal& signal) {
  if (signal.done) signal.done->Set();
  signal.done.reset();
}

// True means the signal was taken, not that it has run. A refused signal is completed here, so its
// poster can wait on the event without looking at the result.
bool HActiveVolumeThread::PostSignal(HActiveVolumeSignal signal) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_accepting && signal.kind != HActiveVolumeSignalKind::Start) {
      Complete(signal);
      return false;
    }
    switch (signal.kind) {
      case HActiveVolumeSignalKind::UpdateVolume:
        if (m_heldVolume) {
          // The latest block, with every change it replaced.
          signal.block.frameStatusChanged |= m_heldVolume->block.frameStatusChanged;
          // The flags add up: if the waiting block had dataChanged set and the new one has not,
          // the merged block still has it set, and the engine learns that the data moved on.
          signal.block.dataChanged |= m_heldVolume->block.dataChanged;
          Complete(*m_heldVolume);
        }
        m_heldVolume = std::move(signal);
        break;
      case HActiveVolumeSignalKind::Start:
        if (m_startSlot) Complete(*m_startSlot);
        m_startSlot = std::move(signal);
        break;
      case HActiveVolumeSignalKind::Stop:
        if (m_stopSlot) Complete(*m_stopSlot);
        m_stopSlot = std::move(signal);
        // Set under the same lock as the slot, so work posted after the stop is refused rather
        // than left behind it.
        m_accepting = false;
        break;
      case HActiveVolumeSignalKind::ResetVolume: {
        // The held copy only marks the update obsolete; the queued one
        // carries the caller's completion.
        HActiveVolumeSignal held = signal;
        held.done.reset();
        // A reset already held is simply overwritten; it carries no event, so nobody waits on it.
        m_heldReset = std::move(held);
        m_queue.push_back(std::move(signal));
        break;
      }
      default:
        if (signal.kind == HActiveVolumeSignalKind::ApplyArguments && !m_queue.empty() &&
            m_queue.front().kind == HActiveVolumeSignalKind::ApplyArguments)
          m_queue.pop_front();
        m_queue.push_back(std::move(signal));
        break;
    }
  }
  m_signalled.Set();
  return true;
}

bool HActiveVolumeThread::EngineRunning() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_engine && m_engine->IsRunning();
}

// A reset waits in two places and counts twice: one unprocessed ResetVolume gives 2, and 3 with a
// volume update held beside it.
int32_t HActiveVolumeThread::Pending() {
  std::lock_guard<std::mutex> guard(m_lock);
  int32_t n = static_cast<int32_t>(m_queue.size());
  for (const auto* slot : {&m_startSlot, &m_heldVolume, &m_heldReset, &m_stopSlot})
    if (*slot) ++n;
  return n;
}

void HActiveVolumeThread::Quit() {
  // The flag goes up before the event, since the woken thread tests it straight after the wait.
  m_quit = true;
  m_signalled.Set();
}

// The engine is made, used and destroyed on this thread. Without a factory it is an HActiveVolume
// with its default adapter, store and cine.
int32_t HActiveVolumeThread::Run() {
  {
    auto engine = m_factory ? m_factory() : std::make_unique<HActiveVolume>();
    std::lock_guard<std::mutex> guard(m_lock);
    m_engine = std::move(engine);
  }
  while (!m_quit) {
    m_signalled.Wait(HOperationSystem::PAL_WAIT_FOREVER);
    // Quitting skips the pass, so signals still waiting are completed below without being run.
    if (m_quit) break;
    ProcessSignals();
  }
  std::unique_ptr<IActiveVolume> engine;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // With the pointer moved out, EngineRunning answers false from here on, and the engine itself
    // is destroyed after the lock is released.
    engine = std::move(m_engine);
    // Whatever still waits is released: nothing runs it any more.
    m_accepting = false;
    for (auto& s : m_queue) Complete(s);
    m_queue.clear();
    for (auto* slot : {&m_startSlot, &m_heldVolume, &m_heldReset, &m_stopSlot})
      if (*slot) {
        Complete(**slot);
        slot->reset();
      }
  }
  engine.reset();
  return 0;
}

void HActiveVolumeThread::ProcessSignals() {
  std::optional<HActiveVolumeSignal> start;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    start.swap(m_startSlot);
  }
  if (start) {
    // The start runs ahead of the queue because queued operations are skipped while the engine is
    // not running.
    if (start->operation) start->operation(*m_engine);
    {
      std::lock_guard<std::mutex> guard(m_lock);
      // Accepting begins before the starter is released, so its very next post is not refused.
      m_accepting = true;
    }
    Complete(*start);
  }
  // The lock covers only the taking of a signal. Operations run without it, so posting never waits
  // for a render.
  for (;;) {
    HActiveVolumeSignal signal;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_queue.empty()) break;
      signal = std::move(m_queue.front());
      m_queue.pop_front();
      // Neighbouring argument changes shrink to the last one: with A1, A2, A3 and then a cut
      // queued, only A3 is applied, and then the cut. A signal of another kind ends the run, so
      // arguments are not carried past it.
      while (signal.kind == HActiveVolumeSignalKind::ApplyArguments && !m_queue.empty() &&
             m_queue.front().kind == HActiveVolumeSignalKind::ApplyArguments) {
        Complete(signal);
        signal = std::move(m_queue.front());
        m_queue.pop_front();
      }
    }
    // A flush has no operation of its own; it brings the held signals forward to its place in the
    // queue, and its completion tells the caller they are done.
    if (signal.kind == HActiveVolumeSignalKind::Flush) ProcessHeldSignals();
    if (m_engine->IsRunning() && signal.operation) signal.operation(*m_engine);
    Complete(signal);
  }
  // The stop is always taken, so that its caller never waits for an engine
  // that does not run; otherwise the held signals run after the queue.
  std::optional<HActiveVolumeSignal> stop;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    stop.swap(m_stopSlot);
  }
  if (stop) {
    // A volume update still held reaches the engine before it stops; afterwards it would be
    // skipped.
    ProcessHeldSignals();
    if (stop->operation) stop->operation(*m_engine);
    Complete(*stop);
  } else if (m_engine->IsRunning()) {
    ProcessHeldSignals();
  }
  // Readers on other threads take the volume's scale without waiting for
  // the renders queued before them.
  m_voxelMm.store(m_engine->VoxelSizeMm());
  const std::array<int32_t, 3> sides = m_engine->VolumeSides();
  for (size_t k = 0; k < sides.size(); ++k) m_sides[k].store(sides[k]);
}

// Takes both slots in one step, so a reset and the update it makes obsolete are seen together.
void HActiveVolumeThread::ProcessHeldSignals() {
  std::optional<HActiveVolumeSignal> reset, update;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    reset.swap(m_heldReset);
    update.swap(m_heldVolume);
  }
  // The queued copy of this reset has usually run already in the same pass. This second run drops
  // the held update: the update is completed but never reaches the engine.
  if (reset) {
    if (m_engine->IsRunning() && reset->operation) reset->operation(*m_engine);
    if (update) Complete(*update);
    return;
  }
  if (update) {
    // The operation only has to be set; the work is the call below, with the block merged in
    // PostSignal and the argument holder of the latest update.
    if (m_engine->IsRunning() && update->operation) {
      const HVolumeBlock block = update->block;
      HVolumeRenderArguments* arguments = update->arguments;
      m_engine->UpdateVolume(block, arguments);
    }
    Complete(*update);
  }
}

HWin32ActiveVolume::HWin32ActiveVolume(HActiveVolumeFactory factory) : m_factory(std::move(factory)) {
  // Each start makes the engine anew; the volume it last gathered is kept
  // for the next one.
  if (!m_factory) {
    // The factory's lambda owns the gathered volume, so it outlives each engine and lasts as long
    // as a copy of the factory does.
    auto gathered = std::make_shared<HGatheredVolume>();
    m_factory = [gathered] { return std::make_unique<HActiveVolume>(nullptr, nullptr, nullptr, gathered); };
  }
}

HWin32ActiveVolume::~HWin32ActiveVolume() {
  if (IsRunning()) Stop();
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Covers a thread whose engine is not running, which Stop was not called for; the thread's
  // destructor ends it.
  m_thread.reset();
}

// Returns once the engine's Start has run; a second call while the thread exists does nothing. The
// lock is held through the wait, so other callers find either no thread or one that has handled
// its start.
void HWin32ActiveVolume::Start() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_thread) return;
  m_thread = std::make_unique<HActiveVolumeThread>(m_factory);
  m_thread->Resume();
  HActiveVolumeSignal signal;
  signal.kind = HActiveVolumeSignalKind::Start;
  signal.operation = [](IActiveVolume& v) { v.Start(); };
  signal.done = std::make_shared<HOperationSystem::HEvent>(false, true);
  // Kept apart because the signal is moved away, and the thread drops its own reference on
  // completion.
  auto done = signal.done;
  m_thread->PostSignal(std::move(signal));
  done->Wait(HOperationSystem::PAL_WAIT_FOREVER);
}

// Waits with the lock held, so an engine operation must not call back into this proxy: it would
// block on the lock while Stop waits for it.
void HWin32ActiveVolume::Stop() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_thread) return;
  HActiveVolumeSignal signal;
  signal.kind = HActiveVolumeSignalKind::Stop;
  signal.operation = [](IActiveVolume& v) { v.Stop(); };
  signal.done = std::make_shared<HOperationSystem::HEvent>(false, true);
  auto done = signal.done;
  // The stop slot takes it even when other signals are refused.
  {
    HActiveVolumeSignal copy = signal;
    if (!m_thread->PostSignal(std::move(copy))) HLOG_DEBUG("active volume: the stop found the thread stopping");
  }
  done->Wait(HOperationSystem::PAL_WAIT_FOREVER);
  // Quitting comes only after the stop is completed. Run tests the quit flag before it processes
  // anything, so an earlier Quit could release the stop without running it.
  m_thread->Quit();
  if (m_thread->Wait(HOperationSystem::PAL_WAIT_FOREVER) != 0) HLogLine(HLogLevel::Error, "active volume: the thread did not end\n");
  m_thread.reset();
}

bool HWin32ActiveVolume::IsRunning() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_thread && m_thread->EngineRunning();
}

// Without a running engine the operation is dropped silently.
void HWin32ActiveVolume::PostAsync(HActiveVolumeSignalKind kind, std::function<void(IActiveVolume&)> operation) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_thread || !m_thread->EngineRunning()) return;
  HActiveVolumeSignal signal;
  signal.kind = kind;
  signal.operation = std::move(operation);
  m_thread->PostSignal(std::move(signal));
}

// The operation may refer to the caller's locals, because the call returns only when the signal is
// completed. It may also return without running the operation, so callers that need a result must
// note whether it ran.
void HWin32ActiveVolume::PostSync(HActiveVolumeSignalKind kind, std::function<void(IActiveVolume&)> operation) {
  std::shared_ptr<HOperationSystem::HEvent> done;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_thread || (kind != HActiveVolumeSignalKind::Flush && !m_thread->EngineRunning())) return;
    HActiveVolumeSignal signal;
    signal.kind = kind;
    signal.operation = std::move(operation);
    signal.done = done = std::make_shared<HOperationSystem::HEvent>(false, true);
    m_thread->PostSignal(std::move(signal));
  }
  // The wait is outside the lock, so another thread can still post or stop meanwhile; a stop
  // completes this signal too.
  done->Wait(HOperationSystem::PAL_WAIT_FOREVER);
}

// The holder travels as a bare pointer and is used later on the other thread, so it must stay
// alive until then. The same holds for UpdateVolume.
void HWin32ActiveVolume::ApplyArguments(HVolumeRenderArguments* holder) {
  PostAsync(HActiveVolumeSignalKind::ApplyArguments, [holder](IActiveVolume& v) { v.ApplyArguments(holder); });
}

void HWin32ActiveVolume::UpdateVolume(const HVolumeBlock& block, HVolumeRenderArguments* holder) {
  std::optional<HVolumeRawData> raw;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_thread || !m_thread->EngineRunning()) return;
    HActiveVolumeSignal signal;
    signal.kind = HActiveVolumeSignalKind::UpdateVolume;
    signal.block = block;
    signal.arguments = holder;
    // Run from the held slot with the merged block.
    signal.operation = [](IActiveVolume&) {};
    m_thread->PostSignal(std::move(signal));
    // Raw data that waited goes to the engine once, after the volume it
    // belongs with has been taken.
    if (m_waitingRaw && block.description.frameStatus.IsRenderable()) raw.swap(m_waitingRaw);
  }
  if (!raw) return;
  // The update sits in the held slot, which is run after the queue. Without the flush the raw data
  // would reach the engine first.
  Flush();
  PostSync(HActiveVolumeSignalKind::Other, [&raw](IActiveVolume& v) { v.SetRawData(*raw); });
}

void HWin32ActiveVolume::ResetVolume() {
  PostSync(HActiveVolumeSignalKind::ResetVolume, [](IActiveVolume& v) { v.ResetVolume(); });
}

void HWin32ActiveVolume::DiscardCutPreview() {
  PostAsync(HActiveVolumeSignalKind::Other, [](IActiveVolume& v) { v.DiscardCutPreview(); });
}

void HWin32ActiveVolume::PreviewCut(const HVolumeCut& cut) {
  PostAsync(HActiveVolumeSignalKind::Other, [cut](IActiveVolume& v) { v.PreviewCut(cut); });
}

void HWin32ActiveVolume::ApplyCut(const HVolumeCut& cut) {
  PostAsync(HActiveVolumeSignalKind::Other, [cut](IActiveVolume& v) { v.ApplyCut(cut); });
}

void HWin32ActiveVolume::UndoCut() {
  PostAsync(HActiveVolumeSignalKind::Other, [](IActiveVolume& v) { v.UndoCut(); });
}

void HWin32ActiveVolume::RedoCut() {
  PostAsync(HActiveVolumeSignalKind::Other, [](IActiveVolume& v) { v.RedoCut(); });
}

void HWin32ActiveVolume::UndoAllCuts() {
  PostAsync(HActiveVolumeSignalKind::Other, [](IActiveVolume& v) { v.UndoAllCuts(); });
}

void HWin32ActiveVolume::ClearCuts() {
  PostAsync(HActiveVolumeSignalKind::Other, [](IActiveVolume& v) { v.ClearCuts(); });
}

// With no running engine the outputs are left as they were, so the caller should set them
// beforehand.
void HWin32ActiveVolume::GetCutHistory(int32_t* count, int32_t* position) {
  int32_t c = 0, p = 0;
  bool answered = false;
  PostSync(HActiveVolumeSignalKind::Other, [&](IActiveVolume& v) {
    v.GetCutHistory(&c, &p);
    answered = true;
  });
  if (!answered) return;
  if (count) *count = c;
  if (position) *position = p;
}

// Reads the figure stored at the end of the last pass instead of posting a signal; 0 again once
// Stop has dropped the thread.
float HWin32ActiveVolume::VoxelSizeMm() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_thread ? m_thread->VoxelSizeMm() : 0.0F;
}

std::array<int32_t, 3> HWin32ActiveVolume::VolumeSides() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_thread ? m_thread->VolumeSides() : std::array<int32_t, 3>{};
}

int32_t HWin32ActiveVolume::PendingSignals() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_thread ? m_thread->Pending() : 0;
}

void HWin32ActiveVolume::Flush() { PostSync(HActiveVolumeSignalKind::Flush, {}); }

void HWin32ActiveVolume::BeginRotationRecording(bool* ok) {
  bool result = false, answered = false;
  PostSync(HActiveVolumeSignalKind::Other, [&](IActiveVolume& v) {
    v.BeginRotationRecording(&result);
    answered = true;
  });
  // Unlike the engine, which clears the flag first, this leaves it untouched when the operation
  // did not run.
  if (answered && ok) *ok = result;
}

void HWin32ActiveVolume::EndRotationRecording(int32_t* frameCount) {
  int32_t count = 0;
  bool answered = false;
  PostSync(HActiveVolumeSignalKind::Other, [&](IActiveVolume& v) {
    v.EndRotationRecording(&count);
    answered = true;
  });
  if (answered && frameCount) *frameCount = count;
}

// Takes effect only after EndRotationRecording has counted at least one frame.
void HWin32ActiveVolume::OpenRotationPlayback() {
  PostSync(HActiveVolumeSignalKind::Other, [](IActiveVolume& v) { v.OpenRotationPlayback(); });
}

void HWin32ActiveVolume::CloseRotationPlayback() {
  PostSync(HActiveVolumeSignalKind::Other, [](IActiveVolume& v) { v.CloseRotationPlayback(); });
}

void HWin32ActiveVolume::ShowRotationFrame(int32_t frame) {
  PostSync(HActiveVolumeSignalKind::Other, [frame](IActiveVolume& v) { v.ShowRotationFrame(frame); });
}

void HWin32ActiveVolume::GetRawData(HVolumeRawData* out) {
  HVolumeRawData data;
  bool answered = false;
  PostSync(HActiveVolumeSignalKind::Other, [&](IActiveVolume& v) {
    v.GetRawData(&data);
    answered = true;
  });
  if (answered && out) *out = std::move(data);
}

void HWin32ActiveVolume::SetRawData(const HVolumeRawData& data) {
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_thread || !m_thread->EngineRunning()) {
      // Only the latest data waits. It is handed over by the first UpdateVolume that finds the
      // engine running and brings a renderable volume.
      m_waitingRaw = data;
      return;
    }
  }
  PostSync(HActiveVolumeSignalKind::Other, [&data](IActiveVolume& v) { v.SetRawData(data); });
}

bool HWin32ActiveVolume::RawDataWaiting() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_waitingRaw.has_value();
}
