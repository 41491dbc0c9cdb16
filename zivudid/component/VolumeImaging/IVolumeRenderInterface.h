#pragma once
// The one object through which the program drives volume imaging: the
// current volume data, the pending render arguments, the port layout, and
// the active volume on its thread. Changes are batched between BeginUpdate
// and EndUpdate into one render; every decision to render is taken under
// the imaging lock and the post happens after it is left.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "zivudid/component/VolumeImaging/HActiveVolumeThread.h"
#include "zivudid/component/VolumeImaging/HCurrentVolumeData.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderArguments.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePod.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderGeometry.h"
#include "zivudid/component/VolumeImaging/HVolumeRoi.h"

class HVolumeImaging {
 public:
  explicit HVolumeImaging(std::unique_ptr<IActiveVolume> volume = nullptr);
  virtual ~HVolumeImaging();
  IActiveVolume* GetActiveVolume() { return m_volume.get(); }
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  // For std::lock_guard.
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  void Flush();

 private:
  std::unique_ptr<IActiveVolume> m_volume;
  std::recursive_mutex m_lock;
};

class IVolumeRenderInterface {
 public:
  // volume: the active volume to drive (tests give their own); by default
  // the proxy of the active-volume thread.
  explicit IVolumeRenderInterface(std::unique_ptr<IActiveVolume> volume = nullptr,
                                  HVolumeRenderArguments* arguments = nullptr);
  virtual ~IVolumeRenderInterface();
  static IVolumeRenderInterface& GetInstance();

  void BeginUpdate();
  void EndUpdate();
  void RenderIfIdle();
  void RequestRender();
  bool IsVolumeActive();
  void StartVolume();
  void StopVolume();
  void ResetVolume();
  void FlushVolume();
  int32_t UpdateDepth();
  // The auto rotation's clip: the active volume records every frame it
  // renders between begin and end, and shows a recorded frame (1-based)
  // while playback is open. Without a volume nothing is recorded (ok false,
  // no frames).
  void BeginRotationRecording(bool* ok);
  void EndRotationRecording(int32_t* frameCount);
  void OpenRotationPlayback();
  void CloseRotationPlayback();
  void ShowRotationFrame(int32_t frame);

  void SetFrameStatus(const HVolumeFrameStatus& status);
  bool SetFrameStatusAndWait(const HVolumeFrameStatus& status);
  HCurrentVolumeData& CurrentData() { return m_data; }
  HVolumeRenderArguments& Arguments() { return *m_arguments; }

  void SetRayCastWay0(int32_t renderType, int32_t texture, float levelA, float levelB, float levelC);
  void SetRayCastWay1(int32_t renderType, int32_t texture, float level1, float levelM);
  void SetRayCastWay2(int32_t renderType, int32_t texture, float level1);
  void SetRayCastWay3(int32_t renderType, int32_t texture, float level1);
  void SetViewValid(int32_t view, bool shown);
  void SetViewRect(int32_t view, int32_t left, int32_t top, int32_t width, int32_t height);
  // The whole volume area on screen (port rectangles are relative to it)
  // and the wire cage's rectangle {left, top, right, bottom}.
  void SetMainPort(int32_t left, int32_t top, int32_t width, int32_t height, const int32_t (&cage)[4]);
  // The colour view, in screen coordinates (not within the main port).
  void SetColourView(int32_t left, int32_t top, int32_t width, int32_t height, bool shown);
  void SetScene(const HVolumeScene& scene);
  template <typename T, typename V>
  void SetArgument(HTypedArgument<T> HVolumeRenderArgumentSet::*member, const V& value) {
    m_arguments->SetArgument(member, value);
    RenderIfIdle();
  }
  const HVolumeRenderPortLayout& PortLayout() const { return m_layout; }
  // The engine pod configuration: handed to the active volume with the
  // next render and loaded into the facade's own pod for the queries.
  void SetEngineConfig(const std::vector<uint8_t>& bytes);
  void GetEngineConfig(std::vector<uint8_t>& out);
  // Builds a configuration from an older cine file's four records; false
  // (out untouched) when nothing could be written.
  bool BuildEngineConfig(std::vector<uint8_t>& out, const HVolumeImagingQuality* quality,
                         const HFreehand3DImagingQuality* freehand, const HVolumeRenderPodParam* render,
                         const HVolumeXYSampleRate* rates);
  const HVolumeRenderEnginePod& Pod() const { return m_pod; }
  // The 3D pseudo colour's final table from its base table, brightness a
  // and contrast b, with the colour-map parameters of the capture mode.
  void BuildPseudoColorTable(std::vector<int32_t>& table, const std::vector<int32_t>& source, float a, float b);

  // The ROI: kept, with its box over the scan area (ClipRect); the current
  // volume data takes the clip rectangle of the capture mode it holds
  // (ComposeClip), from the ranges the imaging core set the scan to.
  void SetRoi(const HVolumeRoi& roi);
  // The clip rectangle {left, right, top, bottom} in scan samples: a
  // mechanical sweep (modes 0, 1) the lines from the first (0 to the count
  // less one) and the samples as set; a hand's sweep (mode 2) the box's
  // share of the scan's lines and samples. No ranges, or another mode: zero.
  static void ComposeClip(int32_t mode, const HVolumeRectF& box, const HVolumeScanRanges* ranges,
                          int32_t (&out)[4]);
  // A hand's sweep (mode 2) has no scan the imaging core sets: its lines
  // (index 0) and samples (1) are those of the B frames it was made of, as
  // its record keeps them (with the frames, 2); a pair not set (last not
  // above first) leaves the clip to the core's ranges.
  static constexpr int32_t kHandLines = 0, kHandSamples = 1, kHandFrames = 2, kHandRanges = 3;
  void SetHandSweepRange(int32_t index, int32_t first, int32_t last);
  bool GetHandSweepRange(int32_t index, int32_t& first, int32_t& last);
  HVolumeRoi Roi();
  HVolumeRectF ClipRect();
  HVolumeEngineBlock& EngineBlock() { return m_engineBlock; }

  void DiscardCutPreview();
  void PreviewCut(const HVolumeCut& cut);
  void ApplyCut(const HVolumeCut& cut);
  void UndoCut();
  void RedoCut();
  void UndoAllCuts();
  void ClearCuts();
  void GetCutHistory(int32_t* count, int32_t* position);
  // Millimetres one voxel of the rendered volume spans (0 before the engine
  // holds one); it does not wait for the engine.
  float VoxelSizeMm();
  // The voxels of that volume along x, y and z (zeros before the engine
  // holds one); it does not wait either.
  std::array<int32_t, 3> VolumeSides();
  // The render geometry of the current volume data and the pod, with the
  // engine's voxel size; returns out.
  HVolumeRenderGeometry& GetRenderGeometry(HVolumeRenderGeometry& out);
  // The imaging core the program installs (none: nothing takes the
  // commands, no scan is known).
  void SetImagingCore(IVolumeImagingCore* core) { m_core.store(core); }
  IVolumeImagingCore* ImagingCore() const { return m_core.load(); }
  void SendRenderGeometryCommand(const HVolumeRenderGeometry& geometry);
  // x times a over b: a scan's scale shared out over its samples (0 over
  // none).
  static float ScaleValue(float x, int32_t a, int32_t b) {
    return b == 0 ? 0.0F : static_cast<float>(a) * x / static_cast<float>(b);
  }
  // The engine's volume for an image file, and back from one (kept until
  // the volume runs when it does not yet).
  void GetVolumeRawData(HVolumeRawData& out);
  void SetVolumeRawData(const HVolumeRawData& data);

 private:
  void SetRayCastWay(int32_t way, int32_t renderType, int32_t texture, std::initializer_list<std::pair<int, float>> levels);
  void StoreLayout();
  IActiveVolume* Volume() { return m_imaging ? m_imaging->GetActiveVolume() : nullptr; }
  bool Running();

  HVolumeRenderArguments* m_arguments;
  HCurrentVolumeData m_data;
  int32_t m_depth = 0;
  bool m_held = false;
  std::unique_ptr<HVolumeImaging> m_imaging;
  HVolumeRenderPortLayout m_layout;
  HVolumeRenderEnginePod m_pod;
  HVolumeRoi m_roi;
  HVolumeRectF m_clip;
  int32_t m_handRanges[kHandRanges][2] = {};
  HVolumeEngineBlock m_engineBlock;
  std::atomic<IVolumeImagingCore*> m_core{nullptr};
};
