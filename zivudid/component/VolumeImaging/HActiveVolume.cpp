/*
 * Keeps the current volume and turns new blocks, changed arguments and cuts into engine calls and
 * screen images. UpdateVolume applies the arguments, configures the engine, loads the volume and
 * has it rendered. Render fills one grey image per port and a coloured one for the view;
 * PushImages hands them to the draws, and Present shows them. The rendered images are kept, so a
 * change of colours alone can skip the engine. Start creates the pod that configures the engine,
 * and Stop releases the draws, the pod and the volume.
 */
#include "zivudid/component/VolumeImaging/HActiveVolume.h"

#include <algorithm>

#include "pal/HLog.h"

// Null arguments select the shared defaults. The adapter and the store are held by reference, so
// injected ones must outlive this object. The cine source stays a pointer and is looked up at each
// load. m_gathered is never null after this, which LoadVolume relies on; a holder passed in shares
// the last gathered frames with its other owners.
HActiveVolume::HActiveVolume(HVolumeRenderEngineAdapter* adapter, IVolumeFrameStore* store, ICineFrameSource* cine,
                             std::shared_ptr<HGatheredVolume> gathered)
    : m_adapter(adapter ? *adapter : HVolumeRenderEngineAdapter::GetInstance()),
      m_store(store ? *store : DefaultVolumeFrameStore()),
      m_cine(cine),
      m_gathered(gathered ? std::move(gathered) : std::make_shared<HGatheredVolume>()) {
  // Port 0 shows grey until the screens give it a colour table.
  m_portColours = m_palette.GetOutputTable();
}

HActiveVolume::~HActiveVolume() {
  if (m_started) Stop();
}

void HActiveVolume::Start() {
  if (m_started) return;
  m_adapter.StartEngine();
  ResetVolume();
  m_pod = std::make_unique<HVolumeRenderEnginePod>();
  // No mode or quality has been applied to this pod yet; the remembered values would otherwise let
  // ConfigurePod skip a fresh engine.
  m_podMode = m_podQuality = -1;
  m_started = true;
}

// m_layout outlives the stop while the draws do not. ApplyLayout therefore also checks for missing
// draws, so that the same layout given after a restart still creates them. Clearing
// m_argumentsTaken makes the next taking a full one again.
void HActiveVolume::Stop() {
  HImageDraw::ClearScreenArea({m_layout.AreaLeft, m_layout.AreaTop, m_layout.AreaRight, m_layout.AreaBottom});
  m_started = false;
  m_adapter.ClearCuts();
  m_adapter.StopEngine();
  for (auto& d : m_draws) d.reset();
  // The view area goes blank.
  if (m_viewDraw) {
    m_viewDraw->Clear();
    m_viewDraw->Present();
    m_viewDraw.reset();
  }
  m_pod.reset();
  CloseRotationFile(true);
  m_volume.reset();
  m_argumentsTaken = false;
}

// The first taking after a start uses TakeAllMarked, since nothing has been applied yet; later
// ones use TakeChanged.
void HActiveVolume::TakeArguments(HVolumeRenderArguments* holder, HVolumeRenderArgumentSet& into) {
  if (!m_argumentsTaken) {
    holder->TakeAllMarked(into);
    m_argumentsTaken = true;
  } else {
    holder->TakeChanged(into);
  }
}

void HActiveVolume::ApplyArguments(HVolumeRenderArguments* holder) {
  // Without a volume this returns before anything is taken, so the arguments stay in the holder
  // for UpdateVolume.
  if (!holder || !m_volume) return;
  std::vector<HArgument*> registry;
  HVolumeRenderArgumentSet arguments(registry);
  TakeArguments(holder, arguments);
  Apply(arguments);
  if (!Usable()) return;
  // Colour arguments alone re-colour what was rendered.
  const HArgument* colourOnly[] = {&arguments.MarkColour, &arguments.MarkEnabled, &arguments.RenderColourTable,
                                   &arguments.SectionColourTable};
  bool any = false;
  for (const HArgument* a : registry) {
    if (!a->IsSet) continue;
    any = true;
    // The comparison is by address: the registry points to the members of arguments, as colourOnly
    // does. One set argument outside the four is enough to render again.
    if (std::find(std::begin(colourOnly), std::end(colourOnly), a) == std::end(colourOnly)) {
      RenderAndPresent();
      return;
    }
  }
  if (any) {
    PushImages();
    Present();
  }
}

void HActiveVolume::Apply(const HVolumeRenderArgumentSet& a) {
  // An empty table (one never set, taken with all the others) leaves the
  // colours as they are rather than turning the ports black.
  if (a.RenderColourTable.IsSet && !a.RenderColourTable.Value.empty()) m_portColours = a.RenderColourTable.Value;
  // Starting from the current settings keeps the fields that no argument sets.
  HVolumeImagePalette::Settings settings = m_palette.GetSettings();
  if (a.SectionColourTable.IsSet && !a.SectionColourTable.Value.empty())
    settings.BaseTable = a.SectionColourTable.Value;
  if (a.MarkEnabled.IsSet) settings.MarkEnabled = a.MarkEnabled.Value;
  if (a.MarkColour.IsSet) settings.MarkColour = a.MarkColour.Value;
  if (a.SectionColourTable.IsSet || a.MarkEnabled.IsSet || a.MarkColour.IsSet) m_palette.SetSettings(settings);
  if (a.PortLayout.IsSet) ApplyLayout(a.PortLayout.Value);
  if (a.ViewOption.IsSet) m_viewOption = a.ViewOption.Value;
  bool changed = false;
  const HTypedArgument<float>* params[] = {&a.RenderParam1, &a.RenderParam2, &a.RenderParam3, &a.RenderParam4,
                                           &a.RenderParam5, &a.RenderParam6, &a.RenderParam7};
  for (size_t i = 0; i < 7; ++i)
    if (params[i]->IsSet) {
      m_parameters.Param[i] = params[i]->Value;
      changed = true;
    }
  // An enabled mark fixes the eighth parameter at 100, even if RenderParam8 arrives in the same
  // set with another value.
  if (a.MarkEnabled.IsSet) {
    m_parameters.Param[7] = a.MarkEnabled.Value ? 100.0F : a.RenderParam8.Value;
    changed = true;
  } else if (a.RenderParam8.IsSet) {
    m_parameters.Param[7] = a.RenderParam8.Value;
    changed = true;
  }
  if (a.RayCastWay.IsSet) {
    m_rayCastWay = a.RayCastWay.Value;
    changed = true;
  }
  if (a.RenderType.IsSet) {
    m_parameters.RenderType = a.RenderType.Value;
    changed = true;
  }
  // The texture value: how much the 3D view is smoothed.
  if (a.EngineOption.IsSet) {
    m_parameters.Smooth = a.EngineOption.Value;
    changed = true;
  }
  if (changed) m_adapter.SetRenderParameters(m_rayCastWay, m_parameters);
  if (a.SceneModel.IsSet) m_scene = a.SceneModel.Value;
  if (a.CutParameter.IsSet) m_cutDepth = a.CutParameter.Value;
}

// Applies the pod's settings when the capture mode or its quality differs from what was last
// applied, or when forced. The quality comes from qualityLevel in mode 2 and from setting3
// otherwise. While no configuration is loaded nothing is remembered, so the first call after
// loading still applies.
void HActiveVolume::ConfigurePod(const HVolumeDescription& d, bool force) {
  if (!m_pod || !m_pod->IsLoaded()) return;
  const int32_t quality = d.captureMode == 2 ? d.qualityLevel : d.setting3;
  if (!force && d.captureMode == m_podMode && quality == m_podQuality) return;
  m_pod->ApplyToEngine(m_adapter, d.captureMode, quality);
  m_podMode = d.captureMode;
  m_podQuality = quality;
}

void HActiveVolume::ApplyLayout(const HVolumeRenderPortLayout& layout) {
  // Ports are placed relative to the area, so moving it moves them all, even unchanged ones. A
  // port with Left 10 in an area with AreaLeft 200 is drawn from 210 on.
  const bool areaMoved = layout.AreaLeft != m_layout.AreaLeft || layout.AreaTop != m_layout.AreaTop ||
                         layout.AreaRight != m_layout.AreaRight || layout.AreaBottom != m_layout.AreaBottom;
  for (size_t i = 0; i < 4; ++i) {
    const HVolumeRenderPort& port = layout.Ports[i];
    if (!areaMoved && port == m_layout.Ports[i] && (m_draws[i] || !port.Enabled)) continue;
    if (m_draws[i]) {
      // The old place is blanked on screen before its draw goes, or the last image would stay
      // there.
      m_draws[i]->Clear();
      m_draws[i]->Present();
      m_draws[i].reset();
    }
    if (port.Enabled && port.Width() > 0 && port.Height() > 0)
      m_draws[i] = std::make_unique<HImageDraw>(HVolumeRect{port.Left + layout.AreaLeft, port.Top + layout.AreaTop,
                                                            port.Right + layout.AreaLeft, port.Bottom + layout.AreaTop});
  }
  const bool viewMoved = layout.ViewLeft != m_layout.ViewLeft || layout.ViewTop != m_layout.ViewTop ||
                         layout.ViewRight != m_layout.ViewRight || layout.ViewBottom != m_layout.ViewBottom ||
                         layout.ViewEnabled != m_layout.ViewEnabled || layout.ViewShowImage != m_layout.ViewShowImage;
  if (viewMoved || (!m_viewDraw && layout.ViewEnabled)) {
    if (m_viewDraw) {
      m_viewDraw->Clear();
      m_viewDraw->Present();
      m_viewDraw.reset();
    }
    // The view lies where it says on screen, not within the area.
    const HVolumeRect view{layout.ViewLeft, layout.ViewTop, layout.ViewRight, layout.ViewBottom};
    if (layout.ViewEnabled && view.Width() > 0 && view.Height() > 0) m_viewDraw = std::make_unique<HImageDraw>(view);
  }
  // Stored last, because the comparisons above need the layout that the existing draws were made
  // for.
  m_layout = layout;
}

void HActiveVolume::UpdateVolume(const HVolumeBlock& block, HVolumeRenderArguments* holder) {
  std::vector<HArgument*> registry;
  HVolumeRenderArgumentSet arguments(registry);
  if (holder) {
    TakeArguments(holder, arguments);
    Apply(arguments);
  }
  // The engine is configured again for new engine data, the first volume,
  // or another capture mode or quality.
  if (m_pod && arguments.EngineData.IsSet && !arguments.EngineData.Value.empty())
    m_pod->LoadConfig(arguments.EngineData.Value);
  ConfigurePod(block.description, arguments.EngineData.IsSet || !m_volume);
  // Both this test and ConfigurePod's force flag look at the previous volume, so m_volume is
  // replaced after them. It is replaced even if loading fails, and nothing is rendered then.
  const bool isNew = !m_volume || arguments.EngineData.IsSet || block.frameStatusChanged || block.dataChanged ||
                     block.description.captureMode != m_volume->description.captureMode;
  const bool loaded = LoadVolume(block.description, isNew);
  m_volume = block;
  if (loaded) RenderAndPresent();
}

// The result says whether there is something to render, not whether the engine took new data: a
// refused volume still gives true, while frames that cannot be gathered give false. m_loads counts
// the accepted ones.
bool HActiveVolume::LoadVolume(const HVolumeDescription& description, bool isNew) {
  // The same volume again is not gathered again: its grid stands.
  if (!isNew) return description.frameStatus.IsRenderable() && m_adapter.IsSceneReady(m_scene);
  HVolumeDataBuffer buffer;
  if (description.captureMode == 2) {
    // Freehand 3D: the B-mode frames of the hand's sweep.
    if (!buffer.GatherCineFrames(description.frameStatus, m_cine ? *m_cine : CineFrameSource())) return false;
    if (!m_adapter.LoadCineVolume(description, buffer)) return true;
    ++m_loads;
    HLogFormat(HLogLevel::Info, "Freehand volume: %d frames of %d lines and %d samples gathered\n",
               buffer.FrameCount, buffer.LineCount, buffer.SampleCount);
    return true;
  }
  auto gathered = std::make_shared<HVolumeDataBuffer>();
  // If the store no longer delivers the frames, the last gathered data serves, provided it came
  // from the same frames. A new buffer is made for each gathering, so data still held elsewhere is
  // not overwritten.
  if (gathered->GatherVolumeFrames(description.frameStatus, m_store)) {
    *m_gathered = {description.frameStatus, gathered};
  } else if (!m_gathered->data || !m_gathered->Holds(description.frameStatus)) {
    return false;
  }
  // A volume the engine cannot take leaves the one it holds on screen.
  if (m_adapter.LoadVolumeData(description, *m_gathered->data)) ++m_loads;
  return true;
}

// Frames count as the same when flag, index, count and limit all agree.
bool HGatheredVolume::Holds(const HVolumeFrameStatus& status) const {
  return status.flag == frames.flag && status.index == frames.index && status.count == frames.count &&
         status.limit == frames.limit;
}

// The block itself stays; its frame status goes back to the default.
void HActiveVolume::ResetVolume() {
  if (m_volume) m_volume->description.frameStatus = HVolumeFrameStatus{};
}

// Ports with ShowImage off are rendered too; PushImages is what leaves them out. Disabled or empty
// ports are skipped.
bool HActiveVolume::Render() {
  if (!Usable() || !m_adapter.IsSceneReady(m_scene)) return false;
  for (size_t i = 0; i < 4; ++i) {
    const HVolumeRenderPort& port = m_layout.Ports[i];
    if (!port.Enabled || port.Width() <= 0 || port.Height() <= 0) continue;
    PortImage& image = m_images[i];
    image.width = port.Width();
    image.height = port.Height();
    m_adapter.RenderPort(image.bytes, image.width, image.height, m_scene, static_cast<int32_t>(i));
  }
  if (ViewShown()) {
    m_viewWidth = m_layout.ViewRight - m_layout.ViewLeft;
    m_viewHeight = m_layout.ViewBottom - m_layout.ViewTop;
    // View options 0 to 3 name a port and others fall back to port 0, so 5 shows port 0. Port 0
    // has its own colour table, the rest share the palette's.
    const int32_t port = m_viewOption >= 0 && m_viewOption <= 3 ? m_viewOption : 0;
    m_adapter.RenderView(m_viewImage, m_viewWidth, m_viewHeight, m_scene, port,
                         port == 0 ? m_portColours : m_palette.GetOutputTable());
  }
  // The mark index has to reach the palette before PushImages, which colours the grey port images
  // with it.
  const int32_t mark = m_adapter.GetMarkIndex();
  if (mark != m_palette.GetSettings().MarkIndex) {
    HVolumeImagePalette::Settings settings = m_palette.GetSettings();
    settings.MarkIndex = mark;
    m_palette.SetSettings(settings);
  }
  ++m_renders;
  if (m_recording) RecordFrame();
  PushImages();
  return true;
}

void HActiveVolume::PushImages() {
  if (!Usable()) return;
  for (size_t i = 0; i < 4; ++i) {
    const HVolumeRenderPort& port = m_layout.Ports[i];
    const PortImage& image = m_images[i];
    if (!m_draws[i] || !port.Enabled || !port.ShowImage) continue;
    // A layout change can replace a draw while the image still has the old size. SetGrayImage is
    // given no size, so an image that does not fit its draw is left out until the next rendering.
    if (image.bytes.empty() || image.bytes.size() != static_cast<size_t>(image.width) * image.height ||
        image.width != m_draws[i]->Width() || image.height != m_draws[i]->Height())
      continue;
    m_draws[i]->SetGrayImage(image.bytes.data(), i == 0 ? m_portColours : m_palette.GetOutputTable());
  }
  if (m_viewDraw && ViewShown() && m_layout.ViewShowImage && !m_viewImage.empty() &&
      m_viewImage.size() == static_cast<size_t>(m_viewWidth) * static_cast<size_t>(m_viewHeight) &&
      m_viewWidth == m_viewDraw->Width() && m_viewHeight == m_viewDraw->Height())
    m_viewDraw->SetColorImage(m_viewImage.data());
}

void HActiveVolume::Present() {
  for (size_t i = 0; i < 4; ++i)
    if (m_draws[i] && m_layout.Ports[i].Enabled) m_draws[i]->Present();
  if (m_viewDraw && m_layout.ViewEnabled) m_viewDraw->Present();
}

void HActiveVolume::ApplyCut(const HVolumeCut& cut) {
  if (m_adapter.ApplyCut(m_scene, Deepened(cut))) RenderAndPresent();
}

// The depth set through CutParameter replaces the one in the cut, for previews and final cuts
// alike.
HVolumeCut HActiveVolume::Deepened(const HVolumeCut& cut) const {
  HVolumeCut deep = cut;
  deep.depth = m_cutDepth;
  return deep;
}

void HActiveVolume::PreviewCut(const HVolumeCut& cut) {
  if (m_adapter.PreviewCut(m_scene, Deepened(cut))) RenderAndPresent();
}

void HActiveVolume::DiscardCutPreview() {
  m_adapter.DiscardCutPreview();
  RenderAndPresent();
}

// Unlike ApplyCut, this renders whether or not there was a cut to undo; redoing and clearing do
// the same.
void HActiveVolume::UndoCut() {
  m_adapter.UndoCut();
  RenderAndPresent();
}

void HActiveVolume::RedoCut() {
  m_adapter.RedoCut();
  RenderAndPresent();
}

void HActiveVolume::UndoAllCuts() {
  m_adapter.UndoAllCuts();
  RenderAndPresent();
}

void HActiveVolume::ClearCuts() {
  m_adapter.ClearCuts();
  RenderAndPresent();
}

void HActiveVolume::GetCutHistory(int32_t* count, int32_t* position) { m_adapter.GetCutHistory(count, position); }

// The engine is asked between Start and Stop; outside that the size is 0.
float HActiveVolume::VoxelSizeMm() { return m_started ? m_adapter.VoxelSizeMm() : 0.0F; }
std::array<int32_t, 3> HActiveVolume::VolumeSides() {
  return m_started ? m_adapter.VolumeSides() : std::array<int32_t, 3>{};
}

// The two values are kept beside the engine's bytes and passed through unchanged; SetRawData
// stores them.
void HActiveVolume::GetRawData(HVolumeRawData* out) {
  if (!out) return;
  m_adapter.GetEngineState(out->bytes);
  out->value1 = m_rawValues[0];
  out->value2 = m_rawValues[1];
}

// Restores a state taken by GetRawData. m_volume is not touched and stays the block last given to
// UpdateVolume.
void HActiveVolume::SetRawData(const HVolumeRawData& data) {
  // Bytes the engine refuses leave the volume it holds, and its words.
  if (!m_adapter.SetEngineState(data.bytes)) return;
  m_rawValues[0] = data.value1;
  m_rawValues[1] = data.value2;
  RenderAndPresent();
}
