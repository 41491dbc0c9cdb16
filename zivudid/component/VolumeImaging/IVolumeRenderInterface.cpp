/*
 * Stands between the screens and the active volume that does the rendering. Setters store their
 * part in the shared render arguments and then call RenderIfIdle, while new frame data goes
 * through RequestRender. Between BeginUpdate and EndUpdate both hold back, and the outermost
 * EndUpdate sends at most one render for the group. The imaging object doubles as the lock for the
 * update depth, the held mark and the ROI; the render arguments have a lock of their own.
 * Geometry, colour tables and clip values are worked out from the volume data and the pod
 * configuration.
 */
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

#include <algorithm>
#include <iterator>

#include "pal/HLog.h"

// A null volume is replaced by a HWin32ActiveVolume, so the imaging object starts out with a
// volume either way.
HVolumeImaging::HVolumeImaging(std::unique_ptr<IActiveVolume> volume)
    : m_volume(volume ? std::move(volume) : std::make_unique<HWin32ActiveVolume>()) {}

HVolumeImaging::~HVolumeImaging() = default;

void HVolumeImaging::Flush() {
  // Only a HWin32ActiveVolume is flushed; with another kind of volume the call returns at once.
  if (auto* proxy = dynamic_cast<HWin32ActiveVolume*>(m_volume.get())) proxy->Flush();
}

// The arguments are borrowed, not owned: they must outlive this object. Null selects the shared
// instance.
IVolumeRenderInterface::IVolumeRenderInterface(std::unique_ptr<IActiveVolume> volume, HVolumeRenderArguments* arguments)
    : m_arguments(arguments ? arguments : &HVolumeRenderArguments::GetInstance()),
      m_imaging(std::make_unique<HVolumeImaging>(std::move(volume))) {}

IVolumeRenderInterface::~IVolumeRenderInterface() {
  // The volume is stopped while the imaging object that owns it still exists.
  if (m_imaging && Running()) m_imaging->GetActiveVolume()->Stop();
  m_imaging.reset();
}

IVolumeRenderInterface& IVolumeRenderInterface::GetInstance() {
  // The engine objects the active volume uses are made first, so that they
  // outlive the facade (statics end in reverse order) and its stop.
  HVolumeRenderEngineAdapter::GetInstance();
  DefaultVolumeFrameStore();
  static IVolumeRenderInterface instance;
  return instance;
}

bool IVolumeRenderInterface::Running() {
  IActiveVolume* v = Volume();
  return v && v->IsRunning();
}

int32_t IVolumeRenderInterface::UpdateDepth() {
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  return m_depth;
}

void IVolumeRenderInterface::BeginUpdate() {
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  ++m_depth;
}

// Closes one level. For two nested groups with three render requests inside, the first EndUpdate
// takes the depth from 2 to 1 and returns; the second reaches 0 and sends one request. The
// decision is made under the guard, the sending after it.
void IVolumeRenderInterface::EndUpdate() {
  bool request = false, apply = false;
  {
    std::lock_guard<HVolumeImaging> guard(*m_imaging);
    if (m_depth <= 0) {
      // Without its BeginUpdate: nothing to close, and renders are not held.
      HLogLine(HLogLevel::Warning, "volume imaging: EndUpdate without BeginUpdate\n");
      m_depth = 0;
      return;
    }
    if (--m_depth != 0) return;
    // A held request resends the volume data together with the arguments, so it replaces the plain
    // apply. Without one, changed arguments are applied only when there is renderable data and the
    // volume runs.
    if (m_held) {
      m_held = false;
      request = true;
    } else {
      apply = m_arguments->AnyChanged() && m_data.IsRenderable() && Running();
    }
  }
  if (request) RequestRender();
  else if (apply) Volume()->ApplyArguments(m_arguments);
}

// Applies the arguments without resending data. Inside a group nothing is noted here: EndUpdate
// finds the change by asking the arguments themselves.
void IVolumeRenderInterface::RenderIfIdle() {
  {
    std::lock_guard<HVolumeImaging> guard(*m_imaging);
    if (m_depth != 0 || !Running()) return;
  }
  Volume()->ApplyArguments(m_arguments);
}

void IVolumeRenderInterface::RequestRender() {
  {
    std::lock_guard<HVolumeImaging> guard(*m_imaging);
    // A request to a stopped volume is dropped, not held, so starting the volume later does not
    // bring it back.
    if (!Running()) return;
    if (m_depth != 0) {
      m_held = true;
      return;
    }
  }
  m_data.SendTo(*Volume(), m_arguments);
}

bool IVolumeRenderInterface::IsVolumeActive() { return Running(); }

void IVolumeRenderInterface::StartVolume() {
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  Volume()->Start();
}

void IVolumeRenderInterface::StopVolume() {
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  // Clearing and stopping share one guard, so SetFrameStatus cannot store a frame between the two.
  m_data.ClearFrameStatus();
  Volume()->Stop();
}

void IVolumeRenderInterface::ResetVolume() {
  if (Running()) Volume()->ResetVolume();
}

void IVolumeRenderInterface::FlushVolume() { m_imaging->Flush(); }

void IVolumeRenderInterface::BeginRotationRecording(bool* ok) {
  // Set first, so that the caller reads false when there is no volume to answer.
  if (ok) *ok = false;
  if (IActiveVolume* v = Volume()) v->BeginRotationRecording(ok);
}

void IVolumeRenderInterface::EndRotationRecording(int32_t* frameCount) {
  if (frameCount) *frameCount = 0;
  if (IActiveVolume* v = Volume()) v->EndRotationRecording(frameCount);
}

void IVolumeRenderInterface::OpenRotationPlayback() {
  if (IActiveVolume* v = Volume()) v->OpenRotationPlayback();
}

void IVolumeRenderInterface::CloseRotationPlayback() {
  if (IActiveVolume* v = Volume()) v->CloseRotationPlayback();
}

void IVolumeRenderInterface::ShowRotationFrame(int32_t frame) {
  if (IActiveVolume* v = Volume()) v->ShowRotationFrame(frame);
}

// In capture mode 1 each status is taken. In modes 0 and 2 a status counts only until the data is
// renderable; later ones are ignored and cause no render. Other modes ignore it altogether.
void IVolumeRenderInterface::SetFrameStatus(const HVolumeFrameStatus& status) {
  {
    std::lock_guard<HVolumeImaging> guard(*m_imaging);
    const int32_t mode = m_data.CopyData().captureMode;
    if (mode == 1) m_data.SetFrameStatus(status);
    else if ((mode == 0 || mode == 2) && !m_data.IsRenderable()) m_data.SetFrameStatus(status);
    else return;
  }
  RequestRender();
}

// Stores the status whatever the capture mode. If the volume is stopped or a group is open,
// nothing is sent, no request is held, and the result is false; otherwise it sends and flushes
// before returning true.
bool IVolumeRenderInterface::SetFrameStatusAndWait(const HVolumeFrameStatus& status) {
  bool now;
  {
    std::lock_guard<HVolumeImaging> guard(*m_imaging);
    now = Running() && m_depth == 0;
    m_data.SetFrameStatus(status);
  }
  if (now) {
    m_data.SendTo(*Volume(), m_arguments);
    FlushVolume();
  }
  return now;
}

// Sets the way, type, texture and levels under one hold of the arguments' lock, so that others
// taking this lock see them change together. Each level is an index from 0 to 6 and a value, and
// the index is not checked. Parameters not listed keep their earlier values.
void IVolumeRenderInterface::SetRayCastWay(int32_t way, int32_t renderType, int32_t texture,
                                           std::initializer_list<std::pair<int, float>> levels) {
  {
    std::lock_guard<HVolumeRenderArguments> guard(*m_arguments);
    HVolumeRenderArgumentSet& s = m_arguments->Set();
    s.EngineOption.Set(texture);
    s.RenderType.Set(static_cast<HVolumeRenderMode::HRenderType>(renderType));
    s.RayCastWay.Set(static_cast<HVolumeRenderMode::HRayCastWay>(way));
    HTypedArgument<float>* params[] = {&s.RenderParam1, &s.RenderParam2, &s.RenderParam3, &s.RenderParam4,
                                       &s.RenderParam5, &s.RenderParam6, &s.RenderParam7};
    for (const auto& [index, value] : levels) params[index]->Set(value);
  }
  RenderIfIdle();
}

void IVolumeRenderInterface::SetRayCastWay0(int32_t renderType, int32_t texture, float a, float b, float c) {
  SetRayCastWay(0, renderType, texture, {{0, a}, {1, b}, {2, c}});
}
void IVolumeRenderInterface::SetRayCastWay1(int32_t renderType, int32_t texture, float level1, float levelM) {
  // Index 4 is RenderParam5: this way puts its second level there and leaves RenderParam2 to 4
  // alone.
  SetRayCastWay(1, renderType, texture, {{0, level1}, {4, levelM}});
}
void IVolumeRenderInterface::SetRayCastWay2(int32_t renderType, int32_t texture, float level1) {
  SetRayCastWay(2, renderType, texture, {{0, level1}});
}
void IVolumeRenderInterface::SetRayCastWay3(int32_t renderType, int32_t texture, float level1) {
  SetRayCastWay(3, renderType, texture, {{0, level1}});
}

// The layout is handed over whole, so m_layout has to keep the parts that the calling setter did
// not change.
void IVolumeRenderInterface::StoreLayout() {
  m_arguments->SetArgument(&HVolumeRenderArgumentSet::PortLayout, m_layout);
  RenderIfIdle();
}

void IVolumeRenderInterface::SetColourView(int32_t left, int32_t top, int32_t width, int32_t height, bool shown) {
  m_layout.ViewLeft = left;
  m_layout.ViewTop = top;
  // Right and bottom are one past the last pixel: left 10 with width 100 gives 110. The ports and
  // the main area follow the same rule.
  m_layout.ViewRight = left + width;
  m_layout.ViewBottom = top + height;
  m_layout.ViewEnabled = m_layout.ViewShowImage = shown ? 1 : 0;
  StoreLayout();
}

void IVolumeRenderInterface::SetViewValid(int32_t view, bool shown) {
  if (view < 0 || view > 3) return;
  m_layout.Ports[view].Enabled = shown ? 1 : 0;
  m_layout.Ports[view].ShowImage = shown ? 1 : 0;
  StoreLayout();
}

void IVolumeRenderInterface::SetViewRect(int32_t view, int32_t left, int32_t top, int32_t width, int32_t height) {
  if (view < 0 || view > 3) return;
  HVolumeRenderPort& p = m_layout.Ports[view];
  p.Left = left;
  p.Top = top;
  p.Right = left + width;
  p.Bottom = top + height;
  StoreLayout();
}

// The area comes as a corner and a size, but the cage as four edges: left, top, right, bottom.
void IVolumeRenderInterface::SetMainPort(int32_t left, int32_t top, int32_t width, int32_t height,
                                         const int32_t (&cage)[4]) {
  m_layout.AreaLeft = left;
  m_layout.AreaTop = top;
  m_layout.AreaRight = left + width;
  m_layout.AreaBottom = top + height;
  m_layout.CageLeft = cage[0];
  m_layout.CageTop = cage[1];
  m_layout.CageRight = cage[2];
  m_layout.CageBottom = cage[3];
  m_layout.AreaEnabled = m_layout.AreaShowImage = 1;
  StoreLayout();
}

void IVolumeRenderInterface::SetScene(const HVolumeScene& scene) {
  {
    std::lock_guard<HVolumeRenderArguments> guard(*m_arguments);
    HTypedArgument<HVolumeSceneModel>& model = m_arguments->Set().SceneModel;
    // Changed in place, because assigning a whole model would copy the state without raising its
    // change event. IsSet must then be set by hand. The event is raised while the arguments' lock
    // is held.
    model.Value.SetScene(scene);
    model.IsSet = true;
  }
  RenderIfIdle();
}

void IVolumeRenderInterface::DiscardCutPreview() {
  if (IActiveVolume* v = Volume()) v->DiscardCutPreview();
}
void IVolumeRenderInterface::PreviewCut(const HVolumeCut& cut) {
  if (IActiveVolume* v = Volume()) v->PreviewCut(cut);
}
void IVolumeRenderInterface::ApplyCut(const HVolumeCut& cut) {
  if (IActiveVolume* v = Volume()) v->ApplyCut(cut);
}
void IVolumeRenderInterface::UndoCut() {
  if (IActiveVolume* v = Volume()) v->UndoCut();
}
void IVolumeRenderInterface::RedoCut() {
  if (IActiveVolume* v = Volume()) v->RedoCut();
}
void IVolumeRenderInterface::UndoAllCuts() {
  if (IActiveVolume* v = Volume()) v->UndoAllCuts();
}
void IVolumeRenderInterface::ClearCuts() {
  if (IActiveVolume* v = Volume()) v->ClearCuts();
}
void IVolumeRenderInterface::GetCutHistory(int32_t* count, int32_t* position) {
  // Without a volume both outputs keep what the caller put in them.
  if (IActiveVolume* v = Volume()) v->GetCutHistory(count, position);
}
float IVolumeRenderInterface::VoxelSizeMm() {
  IActiveVolume* v = Volume();
  return v ? v->VoxelSizeMm() : 0.0F;
}

std::array<int32_t, 3> IVolumeRenderInterface::VolumeSides() {
  IActiveVolume* v = Volume();
  return v ? v->VolumeSides() : std::array<int32_t, 3>{};
}

HVolumeRenderGeometry& IVolumeRenderInterface::GetRenderGeometry(HVolumeRenderGeometry& out) {
  // One copy is used throughout, so that all inputs belong to the same state of the data.
  const HVolumeDescription d = m_data.CopyData();
  const int32_t mode = d.captureMode;
  HVolumeRenderGeometryInputs in;
  // An unknown mode is passed as kind 0, though the pod is still asked with the mode itself.
  in.kind = mode >= 0 && mode <= 2 ? mode : 0;
  in.linear = d.setting1 == 0 ? 1 : 0;
  in.sweptByRange = mode == 2 && d.setting2 == 0 ? 1 : 0;
  std::copy(std::begin(d.clip), std::end(d.clip), in.clip);
  if (mode == 0 || mode == 1)
    in.sweep = d.setting6;
  else if (mode == 2)
    in.sweep = d.setting2 == 0 ? d.sweepRange : d.sweepAngle;
  in.factor2 = d.factor2;
  in.angle = d.angle;
  in.factor1 = d.factor1;
  in.setting7 = d.setting7;
  in.quality = m_pod.GetQualityParameter(mode, mode == 2 ? d.qualityLevel : d.setting3);
  in.modeFloat = m_pod.GetModeFloatParameter(mode);
  in.modeInt = m_pod.GetModeIntParameter(mode);
  return HVolumeRenderEngineAdapter::GetRenderGeometry(out, in, VoxelSizeMm());
}

void IVolumeRenderInterface::SendRenderGeometryCommand(const HVolumeRenderGeometry& geometry) {
  // The pointer is loaded once, so the test and the call use the same core.
  if (IVolumeImagingCore* core = m_core.load()) core->SendRenderGeometryCommand(geometry);
}

void IVolumeRenderInterface::BuildPseudoColorTable(std::vector<int32_t>& table, const std::vector<int32_t>& source,
                                                   float a, float b) {
  // These values hold wherever GetColorMapParameters leaves an entry unchanged.
  float p[7] = {2.0F, 1.0F, 3.0F, 0.25F, 1.0F, 0.02F, 50.0F};
  m_pod.GetColorMapParameters(m_data.CopyData().captureMode, p);
  HVolumeRenderEngineAdapter::BuildColorTable(table, source, p, a, b);
}

void IVolumeRenderInterface::GetVolumeRawData(HVolumeRawData& out) {
  if (IActiveVolume* v = Volume()) v->GetRawData(&out);
}

void IVolumeRenderInterface::SetVolumeRawData(const HVolumeRawData& data) {
  if (IActiveVolume* v = Volume()) v->SetRawData(data);
}

// The bytes go to two places: the render arguments for the engine, and m_pod, which
// GetRenderGeometry and BuildPseudoColorTable read. GetEngineConfig returns the copy in the
// arguments.
void IVolumeRenderInterface::SetEngineConfig(const std::vector<uint8_t>& bytes) {
  m_arguments->SetArgument(&HVolumeRenderArgumentSet::EngineData, bytes);
  RenderIfIdle();
  m_pod.LoadConfig(bytes);
}

void IVolumeRenderInterface::GetEngineConfig(std::vector<uint8_t>& out) {
  std::lock_guard<HVolumeRenderArguments> guard(*m_arguments);
  out = m_arguments->Set().EngineData.Value;
}

bool IVolumeRenderInterface::BuildEngineConfig(std::vector<uint8_t>& out, const HVolumeImagingQuality* quality,
                                               const HFreehand3DImagingQuality* freehand,
                                               const HVolumeRenderPodParam* render, const HVolumeXYSampleRate* rates) {
  std::vector<HVolumeRenderEnginePodConfig::HPodItem> items;
  if (!HVolumeRenderEnginePodConfig::BuildPodItemsFromRecords(items, quality, freehand, render, rates)) return false;
  // Built in a local buffer, so a failure at either step leaves the caller's bytes as they were.
  std::vector<uint8_t> bytes;
  if (!HVolumeRenderEnginePodConfig::WriteEnginePodConfig(bytes, items)) return false;
  out = std::move(bytes);
  return true;
}

// Stores the ROI, its rectangle in the scan's physical units and the clip in lines and samples. A
// scan from 0 to 200 with a box from 0.25 to 0.75 gives a rectangle from 50 to 150. The clip is
// worked out only here, so a later change of mode or hand range needs another SetRoi to take
// effect.
void IVolumeRenderInterface::SetRoi(const HVolumeRoi& roi) {
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  m_roi = roi;
  const HVolumeRectF& s = roi.scan;
  const HVolumeRectF& b = roi.box;
  const float w = s.right - s.left, h = s.bottom - s.top;
  m_clip = {s.left + b.left * w, s.top + b.top * h, s.left + b.right * w, s.top + b.bottom * h};
  HVolumeScanRanges ranges;
  IVolumeImagingCore* core = m_core.load();
  bool known = core && core->GetScanRanges(ranges);
  const int32_t mode = m_data.CopyData().captureMode;
  const int32_t(&lines)[2] = m_handRanges[kHandLines];
  const int32_t(&samples)[2] = m_handRanges[kHandSamples];
  // In mode 2 the hand ranges replace the core's, but only when both of them run upwards; a pair
  // left at equal values does not count.
  if (mode == 2 && lines[1] > lines[0] && samples[1] > samples[0]) {
    ranges = {lines[0], lines[1], samples[0], samples[1]};
    known = true;
  }
  int32_t clip[4];
  ComposeClip(mode, b, known ? &ranges : nullptr, clip);
  m_data.SetClip(clip);
}

void IVolumeRenderInterface::SetHandSweepRange(int32_t index, int32_t first, int32_t last) {
  if (index < 0 || index >= kHandRanges) return;
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  m_handRanges[index][0] = first;
  m_handRanges[index][1] = last;
}

bool IVolumeRenderInterface::GetHandSweepRange(int32_t index, int32_t& first, int32_t& last) {
  if (index < 0 || index >= kHandRanges) return false;
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  first = m_handRanges[index][0];
  last = m_handRanges[index][1];
  return true;
}

// Fills first line, last line, first sample and last sample, with both ends included. Unknown
// ranges or another mode give four zeros.
void IVolumeRenderInterface::ComposeClip(int32_t mode, const HVolumeRectF& box, const HVolumeScanRanges* ranges,
                                         int32_t (&out)[4]) {
  std::fill(std::begin(out), std::end(out), 0);
  if (!ranges) return;
  const HVolumeScanRanges& r = *ranges;
  if (mode == 0 || mode == 1) {
    out[0] = 0;
    // Modes 0 and 1 ignore the box: lines are counted from the first one, so 10 to 109 becomes 0
    // to 99, while samples keep their own numbers.
    out[1] = r.lastLine - r.firstLine;
    out[2] = r.firstSample;
    out[3] = r.lastSample;
  } else if (mode == 2) {
    const int32_t w = r.lastLine - r.firstLine + 1, h = r.lastSample - r.firstSample + 1;
    // Each share of the scan is taken in single precision.
    const auto scaled = [](float share, int32_t size) { return RoundVolumeShare(share * static_cast<float>(size)); };
    out[0] = scaled(box.left, w);
    out[1] = scaled(box.right, w) - 1;
    out[2] = scaled(box.top, h);
    out[3] = scaled(box.bottom, h) - 1;
  }
}

HVolumeRoi IVolumeRenderInterface::Roi() {
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  return m_roi;
}

HVolumeRectF IVolumeRenderInterface::ClipRect() {
  std::lock_guard<HVolumeImaging> guard(*m_imaging);
  return m_clip;
}
