#pragma once
// The active volume: owns the volume on screen while it is shown. It takes
// the volume snapshots and render arguments, feeds them to the render
// engine, renders the 3D port and the three sections, colours them and
// presents them. Every operation of HActiveVolume runs on the active-volume
// thread; other threads reach it through the proxy (HActiveVolumeThread.h).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zivudid/component/VolumeImaging/HCurrentVolumeData.h"
#include "zivudid/component/VolumeImaging/HImageDraw.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderArguments.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePod.h"

// The engine's volume as an image file keeps it: the bytes (at most 4 GiB)
// and two words the engine hands back as they were given.
struct HVolumeRawData {
  std::vector<uint8_t> bytes;
  uint32_t value1 = 0;
  uint32_t value2 = 0;
  bool operator==(const HVolumeRawData&) const = default;
};

class IActiveVolume {
 public:
  virtual ~IActiveVolume() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsRunning() = 0;
  virtual void ApplyArguments(HVolumeRenderArguments* holder) = 0;
  virtual void UpdateVolume(const HVolumeBlock& block, HVolumeRenderArguments* holder) = 0;
  virtual void ResetVolume() = 0;
  virtual void DiscardCutPreview() = 0;
  virtual void PreviewCut(const HVolumeCut& cut) = 0;
  virtual void ApplyCut(const HVolumeCut& cut) = 0;
  virtual void UndoCut() = 0;
  virtual void RedoCut() = 0;
  virtual void UndoAllCuts() = 0;
  virtual void ClearCuts() = 0;
  virtual void GetCutHistory(int32_t* count, int32_t* position) = 0;
  // The volume the engine holds, for saving an image file; and loading one
  // back (the engine takes it and renders it).
  virtual void GetRawData(HVolumeRawData* out) = 0;
  virtual void SetRawData(const HVolumeRawData& data) = 0;
  // The automatic rotation: every render while recording appends a frame
  // to a private temporary file, played back frame by frame (from 1).
  virtual void BeginRotationRecording(bool* ok) = 0;
  virtual void EndRotationRecording(int32_t* frameCount) = 0;
  virtual void OpenRotationPlayback() = 0;
  virtual void CloseRotationPlayback() = 0;
  virtual void ShowRotationFrame(int32_t frame) = 0;
  // How many millimetres one voxel of the volume being rendered spans
  // along the depth; 0 while there is none. Answers at once on any thread.
  virtual float VoxelSizeMm() { return 0.0F; }
  // The voxels of that volume across the lines, in depth and across the
  // sweep; zeros while there is none. Answers at once on any thread.
  virtual std::array<int32_t, 3> VolumeSides() { return {}; }
};

// An engine that runs between Start and Stop and does nothing else: the
// base of engines that take only some of the operations.
class HIdleActiveVolume : public IActiveVolume {
 public:
  void Start() override { m_running = true; }
  void Stop() override { m_running = false; }
  bool IsRunning() override { return m_running; }
  void ApplyArguments(HVolumeRenderArguments*) override {}
  void UpdateVolume(const HVolumeBlock&, HVolumeRenderArguments*) override {}
  void ResetVolume() override {}
  void DiscardCutPreview() override {}
  void PreviewCut(const HVolumeCut&) override {}
  void ApplyCut(const HVolumeCut&) override {}
  void UndoCut() override {}
  void RedoCut() override {}
  void UndoAllCuts() override {}
  void ClearCuts() override {}
  void GetCutHistory(int32_t*, int32_t*) override {}
  void GetRawData(HVolumeRawData*) override {}
  void SetRawData(const HVolumeRawData&) override {}
  void BeginRotationRecording(bool*) override {}
  void EndRotationRecording(int32_t*) override {}
  void OpenRotationPlayback() override {}
  void CloseRotationPlayback() override {}
  void ShowRotationFrame(int32_t) override {}

 private:
  bool m_running = false;
};

// The slices an engine last gathered from the store, which the engines of
// later starts share: a still volume stays shown while its sweep goes on,
// and once the ring has overwritten its slices this is the only copy of the
// volume on screen (the ROI set again starts the engine anew on it).
struct HGatheredVolume {
  HVolumeFrameStatus frames;
  std::shared_ptr<const HVolumeDataBuffer> data;
  bool Holds(const HVolumeFrameStatus& status) const;
};

class HActiveVolume : public IActiveVolume {
 public:
  // The adapter, store and B-mode cine default to the process-wide ones;
  // without a gathered volume to share the engine keeps its own.
  explicit HActiveVolume(HVolumeRenderEngineAdapter* adapter = nullptr, IVolumeFrameStore* store = nullptr,
                         ICineFrameSource* cine = nullptr, std::shared_ptr<HGatheredVolume> gathered = nullptr);
  ~HActiveVolume() override;

  void Start() override;
  void Stop() override;
  bool IsRunning() override { return m_started; }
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
  void SetRawData(const HVolumeRawData& data) override;
  void BeginRotationRecording(bool* ok) override;
  void EndRotationRecording(int32_t* frameCount) override;
  void OpenRotationPlayback() override;
  void CloseRotationPlayback() override;
  void ShowRotationFrame(int32_t frame) override;
  float VoxelSizeMm() override;
  std::array<int32_t, 3> VolumeSides() override;
  // The private folder (made 0700) where the rotation file is created; by
  // default "halcyra-rotation-<uid>" in the temporary folder.
  void SetRotationFolder(const std::string& folder) { m_rotationFolder = folder; }
  const std::string& RotationFile() const { return m_rotationPath; }
  int32_t RecordedFrames() const { return m_recordedFrames; }

  struct PortImage {
    std::vector<uint8_t> bytes;
    int32_t width = 0;
    int32_t height = 0;
  };
  const PortImage& Image(int32_t port) const { return m_images[static_cast<size_t>(port)]; }
  // The colour view's last picture (0x00RRGGBB), ViewWidth x ViewHeight.
  const std::vector<uint32_t>& ViewImage() const { return m_viewImage; }
  int32_t ViewWidth() const { return m_viewWidth; }
  int32_t ViewHeight() const { return m_viewHeight; }
  const HVolumeRenderPortLayout& Layout() const { return m_layout; }
  const HVolumeRenderEnginePod* Pod() const { return m_pod.get(); }
  // Renders and volume loads done (any thread may read them).
  int64_t Renders() const { return m_renders.load(); }
  int64_t Loads() const { return m_loads.load(); }

 private:
  void Apply(const HVolumeRenderArgumentSet& arguments);
  void ConfigurePod(const HVolumeDescription& description, bool force);
  void ApplyLayout(const HVolumeRenderPortLayout& layout);
  bool LoadVolume(const HVolumeDescription& description, bool isNew);
  bool Usable() const { return m_volume && m_volume->description.frameStatus.IsRenderable(); }
  bool Render();
  void PushImages();
  void Present();
  void RenderAndPresent() {
    if (Render()) Present();
  }
  void TakeArguments(HVolumeRenderArguments* holder, HVolumeRenderArgumentSet& into);
  // A cut reaches as deep as the cut depth argument says.
  HVolumeCut Deepened(const HVolumeCut& cut) const;
  float m_cutDepth = 1.0F;

  HVolumeRenderEngineAdapter& m_adapter;
  IVolumeFrameStore& m_store;
  ICineFrameSource* m_cine;
  HVolumeRenderPortLayout m_layout;
  int32_t m_viewOption = 0;
  HVolumeRenderParameters m_parameters;
  int32_t m_rayCastWay = 0;
  bool m_started = false;
  std::optional<HVolumeBlock> m_volume;
  std::shared_ptr<HGatheredVolume> m_gathered;
  HVolumeSceneModel m_scene;
  bool m_argumentsTaken = false;
  std::array<std::unique_ptr<HImageDraw>, 4> m_draws;
  std::array<PortImage, 4> m_images;
  std::unique_ptr<HImageDraw> m_viewDraw;
  std::vector<uint32_t> m_viewImage;
  int32_t m_viewWidth = 0, m_viewHeight = 0;
  bool ViewShown() const {
    return m_layout.ViewEnabled && m_layout.ViewRight > m_layout.ViewLeft && m_layout.ViewBottom > m_layout.ViewTop;
  }
  std::vector<int32_t> m_portColours;
  HVolumeImagePalette m_palette;
  // Exists while started.
  std::unique_ptr<HVolumeRenderEnginePod> m_pod;
  // The capture mode and quality the pod last configured the engine for.
  int32_t m_podMode = -1, m_podQuality = -1;
  void RecordFrame();
  void CloseRotationFile(bool remove);
  std::string m_rotationFolder;
  std::string m_rotationPath;
  int m_rotationFd = -1;
  bool m_recording = false;
  bool m_playingBack = false;
  int32_t m_frameCounter = 0;
  int32_t m_recordedFrames = -1;
  int32_t m_portFrameBytes = 0;
  int32_t m_viewFrameBytes = 0;
  // The bytes of one recorded frame: the enabled ports', then the view's.
  int32_t FrameBytes() const {
    return m_portFrameBytes * (m_imagesPerFrame - (m_viewFrameBytes > 0 ? 1 : 0)) + m_viewFrameBytes;
  }
  int32_t m_imagesPerFrame = 0;
  uint32_t m_rawValues[2] = {0, 0};
  std::atomic<int64_t> m_renders{0};
  std::atomic<int64_t> m_loads{0};
};
