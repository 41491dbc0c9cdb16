#pragma once
// The active volume behind its own thread. HWin32ActiveVolume is the
// IActiveVolume that callers on any thread use: every operation becomes a
// signal queued for the active-volume thread, and the operations that
// answer wait for it. The thread (10 MiB stack) creates the engine object
// when it starts and deletes it when it ends.
//
// On the thread: argument signals in a row collapse to the last; volume
// updates are held in one slot (the latest wins, its change flags the OR of
// all it replaced) and run after the queue or at a Flush; a reset held
// beside an update drops the update; the stop signal runs after the queue.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "pal/HEvent.h"
#include "pal/HTask.h"
#include "zivudid/component/VolumeImaging/HActiveVolume.h"

using HActiveVolumeFactory = std::function<std::unique_ptr<IActiveVolume>()>;

enum class HActiveVolumeSignalKind : int32_t {
  Start,
  Stop,
  ApplyArguments,
  UpdateVolume,
  ResetVolume,
  Flush,
  Other,
};

struct HActiveVolumeSignal {
  HActiveVolumeSignalKind kind = HActiveVolumeSignalKind::Other;
  std::function<void(IActiveVolume&)> operation;
  HVolumeBlock block;
  HVolumeRenderArguments* arguments = nullptr;
  // Set when the signal has run (or was dropped); none for asynchronous
  // signals.
  std::shared_ptr<HOperationSystem::HEvent> done;
};

class HActiveVolumeThread : public HOperationSystem::HTask {
 public:
  static constexpr uint32_t kStackBytes = 10485760;
  explicit HActiveVolumeThread(HActiveVolumeFactory factory);
  ~HActiveVolumeThread() override;

  // False when the signal was refused (its completion, if any, is set).
  bool PostSignal(HActiveVolumeSignal signal);
  bool EngineRunning();
  // Signals waiting: queued and held.
  int32_t Pending();
  // Asks the loop to end after what it is running.
  void Quit();
  // The engine's voxel size as it stood after the signals last run.
  float VoxelSizeMm() const { return m_voxelMm.load(); }
  std::array<int32_t, 3> VolumeSides() const { return {m_sides[0].load(), m_sides[1].load(), m_sides[2].load()}; }
  int32_t Run() override;

 private:
  void ProcessSignals();
  void ProcessHeldSignals();
  static void Complete(HActiveVolumeSignal& signal);

  HActiveVolumeFactory m_factory;
  std::mutex m_lock;
  HOperationSystem::HEvent m_signalled{false, true};
  std::atomic<bool> m_quit{false};
  std::atomic<float> m_voxelMm{0.0F};
  std::atomic<int32_t> m_sides[3]{};
  std::deque<HActiveVolumeSignal> m_queue;
  std::optional<HActiveVolumeSignal> m_startSlot, m_heldVolume, m_heldReset, m_stopSlot;
  bool m_accepting = false;
  std::unique_ptr<IActiveVolume> m_engine;
};

class HWin32ActiveVolume : public IActiveVolume {
 public:
  // factory makes the engine object on the thread (an HActiveVolume on the
  // process-wide adapter unless given).
  explicit HWin32ActiveVolume(HActiveVolumeFactory factory = {});
  ~HWin32ActiveVolume() override;

  void Start() override;
  void Stop() override;
  bool IsRunning() override;
  void ApplyArguments(HVolumeRenderArguments* holder) override;
  void UpdateVolume(const HVolumeBlock& block, HVolumeRenderArguments* holder) override;
  void ResetVolume() override;
  void DiscardCutPreview() override;
  void PreviewCut(const HVolumeCut& cut) override;
  void ApplyCut(const HVolumeCut& cut) override;
  void UndoCut() override;
  void RedoCut() override;
  void UndoAllCuts() override;
  void ClearCuts() override;
  void GetCutHistory(int32_t* count, int32_t* position) override;
  void GetRawData(HVolumeRawData* out) override;
  // While the volume does not run, a copy waits and is handed over after
  // the first update that can render.
  void SetRawData(const HVolumeRawData& data) override;
  bool RawDataWaiting();
  void BeginRotationRecording(bool* ok) override;
  void EndRotationRecording(int32_t* frameCount) override;
  void OpenRotationPlayback() override;
  void CloseRotationPlayback() override;
  void ShowRotationFrame(int32_t frame) override;
  float VoxelSizeMm() override;
  std::array<int32_t, 3> VolumeSides() override;
  // Returns when everything posted before, and any held update, has run.
  void Flush();
  int32_t PendingSignals();

 private:
  void PostAsync(HActiveVolumeSignalKind kind, std::function<void(IActiveVolume&)> operation);
  void PostSync(HActiveVolumeSignalKind kind, std::function<void(IActiveVolume&)> operation);

  HActiveVolumeFactory m_factory;
  std::recursive_mutex m_lock;
  std::unique_ptr<HActiveVolumeThread> m_thread;
  std::optional<HVolumeRawData> m_waitingRaw;
};
