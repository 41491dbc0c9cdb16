#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HFeParaValues.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCaptureBox.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRecordStorage.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImageView.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeVoiFinder.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HVolumeVoiEdge.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"

namespace {
using namespace VolumeRenderMail;
// Above the box finders: the volume is what the trackball turns here.
constexpr float kDegreesPerStep = 1.0F;

// The turn of the volume under each view direction (degrees about x, y,
// z). Opposite directions pair up: 0 and 1 look along x, 2 and 3 along z
// (3, the first direction, looks at the volume as it was captured), 4 and
// 5 along y.
constexpr float kDirections[6][3] = {{0, 90, 0}, {0, -90, 0}, {0, 180, 0}, {0, 0, 0}, {90, 0, 0}, {-90, 0, 0}};

// The texture's first settings for every set and mode: word 2 the texture
// value, 5 level M, 6 level A, 7 level B, 8 level C (percent).
HVolumeTextureRecord DefaultTexture() {
  HVolumeTextureRecord r;
  for (auto& g : r.groups) {
    g[0] = 50;
    g[1] = 50;
    g[2] = 10;
    g[5] = 50;
    g[6] = 43;
    g[7] = 100;
    g[8] = 70;
  }
  return r;
}

// The shipped spectra of one colour-map kind: 3 colours the sections, 4
// the 3D view.
class HShippedSectionPalette : public HSectionPalette {
 public:
  explicit HShippedSectionPalette(int32_t kind) : m_kind(kind) {}
  int32_t CountMaps() override { return HColorSpectrumStore::Instance().CountOfKind(m_kind); }
  bool BuildTable(int32_t map, bool on, std::vector<int32_t>& out) override {
    return HColorSpectrumStore::Instance().BuildKindTable(m_kind, map, on, out);
  }

 private:
  int32_t m_kind;
};

int32_t Wrap(int64_t v, int32_t lo, int32_t hi) {
  if (v > hi) return lo;
  if (v < lo) return hi;
  return static_cast<int32_t>(v);
}
}  // namespace

bool VolumeStepValue(uint8_t op, intptr_t data, int32_t value, int32_t lo, int32_t hi, int32_t step, intptr_t& result,
                     int32_t& next) {
  int64_t v = value;
  switch (op) {
    case VolumeParaOp::kStepUp: v += step; break;
    case VolumeParaOp::kStepDown: v -= step; break;
    case VolumeParaOp::kStepUpBy: v += static_cast<int64_t>(static_cast<int32_t>(data)) * step; break;
    case VolumeParaOp::kStepDownBy: v -= static_cast<int64_t>(static_cast<int32_t>(data)) * step; break;
    case VolumeParaOp::kSet: v = std::clamp<int64_t>(static_cast<int32_t>(data), lo, hi); break;
    case VolumeParaOp::kQuery: result = value; return false;
    default: return false;
  }
  next = Wrap(v, lo, hi);
  result = next;
  return true;
}

void HVolumeRenderAdjutingVoi::OnMail(HMessage& record) {
  static constexpr int32_t kBoth[] = {2, 0, 1};
  if (IsOwnMail(record.mailId) && (record.param & 0xFF) == VolumeParaOp::kAllowedList)
    record.result = reinterpret_cast<intptr_t>(kBoth);
  else
    HVolumeBoolParameter::OnMail(record);
}

HSectionPalette& ProgramSectionPalette() {
  static HShippedSectionPalette palette(3);
  return palette;
}

HSectionPalette& ProgramTexturePalette() {
  static HShippedSectionPalette palette(4);
  return palette;
}

I3DPseudoColor::I3DPseudoColor(HObject* parent, IVolumeRenderInterface& facade, HSectionPalette& palette)
    : HObject(parent, HObject::AutoId{}), m_facade(facade), m_palette(palette) {}

void I3DPseudoColor::SetSelection(int32_t map, bool on) {
  m_map = map;
  m_on = on;
  Apply();
}

void I3DPseudoColor::Apply() {
  static constexpr int32_t kEntries = 256;
  std::vector<int32_t> base;
  // Off, or a map the store does not hold, colours with the grey ramp.
  if (!m_on || !m_palette.BuildTable(m_map, true, base) || base.size() < static_cast<size_t>(kEntries)) {
    base.resize(kEntries);
    for (int32_t i = 0; i < kEntries; ++i) base[static_cast<size_t>(i)] = i * 0x010101;
  }
  const auto* group = reinterpret_cast<const int32_t*>(NotifyParent(VolumeRenderMail::kCurrentGroupRequest, 0, 0));
  if (group)
    m_facade.BuildPseudoColorTable(m_table, base, static_cast<float>(group[0]) / 100.0F,
                                   static_cast<float>(group[1]) / 100.0F);
  else
    m_table.assign(kEntries, 0);
  m_output.Raise(HPseudoColorOutput{m_table.data(), static_cast<int32_t>(m_table.size())});
}

void HVolumeTextureRecord::Encode(uint8_t out[kBytes]) const {
  uint8_t* p = out;
  PutLE32(p, static_cast<uint32_t>(mode));
  p += 4;
  for (const auto& g : groups)
    for (int32_t w : g) {
      PutLE32(p, static_cast<uint32_t>(w));
      p += 4;
    }
  PutLE32(p, static_cast<uint32_t>(set));
}

void HVolumeTextureRecord::Decode(const uint8_t in[kBytes]) {
  const uint8_t* p = in;
  mode = static_cast<int32_t>(GetLE32(p));
  p += 4;
  for (auto& g : groups)
    for (int32_t& w : g) {
      w = static_cast<int32_t>(GetLE32(p));
      p += 4;
    }
  set = static_cast<int32_t>(GetLE32(p));
}

bool TextureRecordMail(uint8_t op, intptr_t data, const HVolumeTextureRecord& held, intptr_t& result,
                       HVolumeTextureRecord& loaded) {
  if (op == VolumeParaOp::kQuery) result = reinterpret_cast<intptr_t>(&held);
  if (op != VolumeParaOp::kSet || !data) return false;
  std::memcpy(&loaded, reinterpret_cast<const void*>(data), sizeof loaded);
  return true;
}

namespace {
constexpr IVolume3DTexture::HSetting kTextureSettings[] = {
    {VolumeRenderMail::kTextureMode, -1, 2183, 0, 3, 1},
    {VolumeRenderMail::kTextureSet, -2, 2236, 0, 1, 1},
    {VolumePreviewMail::kSurfaceA, 0, VolumePreviewMail::kSurfaceAChanged, 0, 100, 2},
    {VolumePreviewMail::kSurfaceB, 1, VolumePreviewMail::kSurfaceBChanged, 0, 100, 2},
    {VolumeRenderMail::kTextureValue, 2, 2192, 0, 20, 1},
    {VolumePreviewMail::kPseudoColourOn, 3, 2187, 0, 1, 1},
    {VolumePreviewMail::kPseudoColourMap, 4, 2188, 0, -1, 1},
    {VolumeRenderMail::kLevelM, 5, 2190, 0, 100, 1},
    {VolumeRenderMail::kLevelA, 6, 2191, 0, 100, 1},
    {VolumeRenderMail::kLevelB, 7, 2184, 0, 100, 5},
    {VolumeRenderMail::kLevelC, 8, 2193, 0, 100, 5},
};
}  // namespace

const IVolume3DTexture::HSetting* IVolume3DTexture::Settings(size_t& count) {
  count = std::size(kTextureSettings);
  return kTextureSettings;
}

const IVolume3DTexture::HSetting* IVolume3DTexture::FindSetting(int32_t mail) {
  for (const HSetting& t : kTextureSettings)
    if (t.mail == mail) return &t;
  return nullptr;
}

bool IVolume3DTexture::IsOwnMail(int32_t mail) { return mail == VolumeRenderMail::kTextureRecord || FindSetting(mail); }

bool IVolume3DTexture::IsOwnChange(int32_t publishMail) {
  return publishMail == kRecordChanged ||
         std::any_of(std::begin(kTextureSettings), std::end(kTextureSettings),
                     [publishMail](const HSetting& t) { return t.publishMail == publishMail; });
}

int32_t& IVolume3DTexture::Word(const HSetting& t) {
  return t.word == -1 ? m_record.mode : t.word == -2 ? m_record.set : m_record.Group()[t.word];
}

int32_t IVolume3DTexture::WordOf(const HVolumeTextureRecord& r, const HSetting& t) {
  return t.word == -1 ? r.mode : t.word == -2 ? r.set : r.Group()[t.word];
}

HVolumeTextureRecord IVolume3DTexture::Normalised(const HVolumeTextureRecord& record) {
  HVolumeTextureRecord next = record;
  next.mode &= 3;
  next.set &= 1;
  return next;
}

H3DZoomScaling::H3DZoomScaling(HVolumeRenderImage& image, int32_t id) : I3DZoomScaling(&image, id), m_image(image) {}

void H3DZoomScaling::Apply() { m_image.SceneAlgorithm().SetZoom(static_cast<float>(Value()) / 100.0F); }

HVolumeRenderViewDirection::HVolumeRenderViewDirection(HVolumeRenderImage& image, int32_t id)
    : IVolumeRenderViewDirection(&image, id), m_image(image), m_rotation(new IVolumeRenderViewRotation(this)) {}

void HVolumeRenderViewDirection::Apply() { m_image.SceneAlgorithm().SetViewDirection(Value(), m_rotation->Value()); }

void HVolumeRenderViewDirection::OnChildNotify(HChildMessage& record) {
  if (record.mailId == kVolumeParaPeers.changed && record.senderId == m_rotation->GetObjectId())
    m_image.SceneAlgorithm().SetViewRotation(Value(), m_rotation->Value());
  // The notice goes on to the image, which keeps the value.
  record.result = NotifyParent(record.mailId, record.param, record.data);
}

void HVolumeImageRenderRect::Apply() {
  const HRect& r = Value();
  m_facade.SetViewRect(Channel(), r.left, r.top, r.right - r.left, r.bottom - r.top);
}

HVolumeImageRender::HVolumeImageRender(HVolumeRenderImage& image, int32_t view)
    : HObject(&image, HObject::AutoId{}),
      m_view(view),
      m_valid(new HVolumeImageRenderValid(this, image.Facade(), static_cast<uint8_t>(view))),
      m_rect(new HVolumeImageRenderRect(this, image.Facade(), static_cast<uint8_t>(view))) {}

HVolume3DRender::HVolume3DRender(HVolumeRenderImage& image) : HVolumeImageRender(image, 0) {
  m_initial = new IVolumeInitialRotation(this);
}

HVolumeSceneRenderWidesweep::HVolumeSceneRenderWidesweep(HVolumeRenderImage& image, int32_t id)
    : IVolumeSceneRenderWidesweep(&image, id), m_image(image) {}

void HVolumeSceneRenderWidesweep::Apply() { m_image.SceneAlgorithm().SetSceneRenderSize(Value().width, Value().height); }

HVolume3DTexture::HVolume3DTexture(HVolumeRenderImage& image, int32_t id, HSectionPalette& palette)
    : IVolume3DTexture(&image, id, DefaultTexture()),
      m_image(image),
      m_pseudo(new I3DPseudoColor(this, image.Facade(), palette)) {
  m_pseudo->OutputEvent().Subscribe(this, &HVolume3DTexture::OnPseudoColorOutput);
}

HVolume3DTexture::~HVolume3DTexture() {
  m_pseudo->OutputEvent().Unsubscribe(this, &HVolume3DTexture::OnPseudoColorOutput);
  DeleteChildren();
}

void HVolume3DTexture::OnChildNotify(HChildMessage& record) {
  if (record.mailId == kCurrentGroupRequest) {
    record.result = reinterpret_cast<intptr_t>(m_record.Group());
    return;
  }
  HObject::OnChildNotify(record);
}

void HVolume3DTexture::OnPseudoColorOutput(const I3DPseudoColor::HPseudoColorOutput& output) {
  if (!output.table || output.count <= 0) return;
  m_image.Facade().SetArgument(&HVolumeRenderArgumentSet::RenderColourTable,
                               std::vector<int32_t>(output.table, output.table + output.count));
  m_image.TellColoursChanged();
}

void HVolume3DTexture::Change(const HSetting& t, uint8_t op, intptr_t data, intptr_t& result) {
  // The engine's flag of each setting: the mode, the set, then the group's
  // words in order.
  static constexpr uint32_t kWordFlags[HVolumeTextureRecord::kWords] = {kWord0, kWord1, kValue, kOn, kMap,
                                                                        kM,     kA,     kB,     kC};
  const uint32_t flag = t.word == -1 ? kMode : t.word == -2 ? kSet : kWordFlags[t.word];
  const int32_t hi = t.hi >= 0 ? t.hi : m_pseudo->CountMaps();
  int32_t& value = Word(t);
  int32_t v = value;
  if (!VolumeStepValue(op, data, value, t.lo, hi, t.step, result, v) || v == value) return;
  value = v;
  m_changed |= flag;
  // A new mode or set hands the whole group over.
  if (flag == kMode || flag == kSet) m_changed = ~0U;
  KeepColourPair(flag);
  Changed();
}

void HVolume3DTexture::ChangeOn(uint8_t op, intptr_t data, intptr_t& result) {
  int32_t* g = m_record.Group();
  const bool was = g[3] != 0;
  bool next = was;
  switch (op) {
    case VolumeParaOp::kSet: next = data != 0; break;
    case VolumeParaOp::kClear: next = false; break;
    case VolumeParaOp::kSetOn: next = true; break;
    // The steps by n (a key's) toggle as the single steps do.
    case VolumeParaOp::kToggle: case VolumeParaOp::kStepUp: case VolumeParaOp::kStepDown:
    case VolumeParaOp::kStepUpBy: case VolumeParaOp::kStepDownBy:
      next = !was;
      break;
    case VolumeParaOp::kQuery: result = was ? 1 : 0; return;
    default: return;
  }
  result = next ? 1 : 0;
  if (next == was) return;
  g[3] = next ? 1 : 0;
  m_changed |= kOn;
  KeepColourPair(kOn);
  Changed();
}

void HVolume3DTexture::KeepColourPair(uint32_t flag) {
  int32_t* g = m_record.Group();
  if (flag == kOn && g[3] != 0 && g[4] == 0) {
    g[4] = 1;
    m_changed |= kMap;
  } else if (flag == kMap && (g[4] != 0) != (g[3] != 0)) {
    g[3] = g[4] != 0 ? 1 : 0;
    m_changed |= kOn;
  }
}

void HVolume3DTexture::Changed() {
  Apply();
  m_changed = 0;
  HVolumeParaNotice notice{2183, 0, reinterpret_cast<intptr_t>(&m_record)};
  NotifyParent(kVolumeParaPeers.changed, 0, reinterpret_cast<intptr_t>(&notice));
}

void HVolume3DTexture::OnMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  if (record.mailId == kTextureRecord) {
    HVolumeTextureRecord loaded;
    if (TextureRecordMail(op, record.data, m_record, record.result, loaded)) Load(loaded);
    return;
  }
  // The on flag takes the switch's ops as well as the steps.
  if (record.mailId == kPseudoOn) {
    ChangeOn(op, record.data, record.result);
    return;
  }
  if (const HSetting* t = FindSetting(record.mailId)) Change(*t, op, record.data, record.result);
}

void HVolume3DTexture::Load(const HVolumeTextureRecord& record) {
  m_record = Normalised(record);
  // A group coloured on with no map takes the first.
  for (auto& g : m_record.groups)
    if (g[3] != 0 && g[4] == 0) g[4] = 1;
  // The owner's record holds what is loaded, as after any change.
  m_changed = ~0U;
  Changed();
}

void HVolume3DTexture::RestoreDefault() {
  // The image preset fills the groups with its rendering property sets;
  // without one the texture starts from its own first settings.
  HVolumeTextureRecord r = DefaultTexture();
  SendMail(kVolumeParaPeers.presetProxy, kTextureRecord, 0, reinterpret_cast<intptr_t>(&r));
  r.set = 0;
  const int32_t maps = m_pseudo->CountMaps();
  for (auto& g : r.groups) {
    for (const HSetting& t : kTextureSettings)
      if (t.word >= 0 && t.word != 3) g[t.word] = std::clamp(g[t.word], t.lo, t.hi >= 0 ? t.hi : std::max(maps, 0));
    g[3] = (g[3] & 0xFF) != 0 ? 1 : 0;
  }
  Load(r);
}

void HVolume3DTexture::Resend() {
  m_changed = ~0U;
  Apply();
  m_changed = 0;
}

void HVolume3DTexture::Apply() {
  const int32_t* g = m_record.Group();
  const float a = static_cast<float>(g[6]) / 100.0F, b = static_cast<float>(g[7]) / 100.0F,
              c = static_cast<float>(g[8]) / 100.0F, m = static_cast<float>(g[5]) / 100.0F;
  const int32_t set = m_record.set, value = g[2];
  IVolumeRenderInterface& vr = m_image.Facade();
  vr.BeginUpdate();
  if (m_changed & (kMode | kSet)) {
    switch (m_record.mode) {
      case 0: vr.SetRayCastWay0(set, value, a, b, c); break;
      case 1: vr.SetRayCastWay1(set, value, a, m); break;
      case 2: vr.SetRayCastWay2(set, value, a); break;
      default: vr.SetRayCastWay3(set, value, a); break;
    }
    m_pseudo->SetSelection(g[4], g[3] != 0);
  } else {
    using S = HVolumeRenderArgumentSet;
    if (m_changed & kValue) vr.SetArgument(&S::EngineOption, value);
    if (m_changed & (kOn | kMap)) m_pseudo->SetSelection(g[4], g[3] != 0);
    else if (m_changed & (kWord0 | kWord1)) m_pseudo->Apply();
    if ((m_changed & kM) && m_record.mode == 1) vr.SetArgument(&S::RenderParam5, m);
    if (m_changed & kA) vr.SetArgument(&S::RenderParam1, a);
    if ((m_changed & kB) && m_record.mode == 0) vr.SetArgument(&S::RenderParam2, b);
    if ((m_changed & kC) && m_record.mode == 0) vr.SetArgument(&S::RenderParam3, c);
    // The engine takes the levels with the way they belong to.
    if (m_changed & (kA | kB | kC | kM)) vr.SetArgument(&S::RayCastWay, static_cast<HVolumeRenderMode::HRayCastWay>(m_record.mode));
  }
  vr.EndUpdate();
}

HVolumeSectionPseudoColor::HVolumeSectionPseudoColor(HVolumeRenderImage& image, HSectionPalette& palette)
    : HObject(&image, kObjectId), m_image(image), m_palette(palette),
      m_grayMaps(new HPostProcess(this, kVolumeSectionPostProcMode)) {
  // Straight maps until a capture hands the sections B's.
  HGrayMapValue straight;
  for (HGrayMapEntry& e : straight.entries) HImgParaRecord::IdentityCurve(e.curve);
  m_grayMaps->PutBackSet(straight);
  m_applied = straight;
}

void HVolumeSectionPseudoColor::OnMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  HVolumeParaNotice notice{};
  if (m_grayMaps->Takes(record.mailId)) {
    m_ownChange = true;
    m_grayMaps->OnMail(record);
    m_ownChange = false;
    ApplyIfShownChanged();
    return;
  }
  if (record.mailId == kSectionMap) {
    // The map's range, which its keys show a position in.
    const int32_t maps = std::max(m_palette.CountMaps(), 0);
    switch (op) {
      case VolumeParaOp::kMaximum: record.result = maps; return;
      case VolumeParaOp::kMinimum: record.result = 0; return;
      case VolumeParaOp::kStep: record.result = 1; return;
      case VolumeParaOp::kRestoreDefault: RestoreDefault(); return;
      default: break;
    }
    int32_t next = m_map;
    if (!VolumeStepValue(op, record.data, m_map, 0, maps, 1, record.result, next) ||
        next == m_map)
      return;
    m_map = next;
    notice = {kSectionMapChanged, 0, m_map};
  } else if (record.mailId == kSectionColourOn) {
    bool next = m_on;
    switch (op) {
      case VolumeParaOp::kSet: next = record.data != 0; break;
      case VolumeParaOp::kClear: next = false; break;
      case VolumeParaOp::kSetOn: next = true; break;
      case VolumeParaOp::kToggle: next = !m_on; break;
      case VolumeParaOp::kQuery: record.result = m_on; return;
      default: return;
    }
    record.result = next;
    if (next == m_on) return;
    m_on = next;
    notice = {kSectionColourOnChanged, 0, m_on};
  } else {
    return;
  }
  Apply();
  NotifyParent(kVolumeParaPeers.changed, 0, reinterpret_cast<intptr_t>(&notice));
}

void HVolumeSectionPseudoColor::OnChildNotify(HChildMessage& record) {
  const bool told = record.mailId == HImgIds::kNoteDispValue;
  if ((!told && record.mailId != HImgIds::kNoteStoreDispValue) || !record.data) return;
  const auto& value = *reinterpret_cast<const HImgParaValue*>(record.data);
  // The whole set, told or set silently, goes into the render record
  // (nothing shows it by itself).
  if (value.paraId == kVolumeSectionPostProcMode.setTarget) {
    const HVolumeParaNotice notice{value.paraId, 0, value.value};
    NotifyParent(kVolumeParaPeers.stored, 0, reinterpret_cast<intptr_t>(&notice));
    // A map stored over another picture may change the one shown here
    // without a mail of the sections' own (which builds the table once it
    // ends).
    if (told && !m_ownChange) ApplyIfShownChanged();
    return;
  }
  if (!told) return;
  const HGrayCurveMails& edits = *kVolumeSectionPostProcMode.edits;
  const int32_t shown[] = {kVolumeSectionPostProcMode.numberTarget, edits.curveTarget, edits.rejectTarget,
                           edits.remapTarget};
  if (std::find(std::begin(shown), std::end(shown), value.paraId) == std::end(shown)) return;
  const HVolumeParaNotice notice{value.paraId, 0, value.value};
  NotifyParent(kVolumeParaPeers.changed, 0, reinterpret_cast<intptr_t>(&notice));
}

void HVolumeSectionPseudoColor::EditCurve() {
  if (FindObjectById(GRAY_CURVE_EDITOR_ID))
    SendMail(GRAY_CURVE_EDITOR_ID, IMG_MAIL_GRAY_MAP, 0, VolumeRenderMail::kRenderTransmitterId);
}

void HVolumeSectionPseudoColor::LoadShownGrayMap(int32_t number, const uint8_t* curve, int32_t gamma,
                                                 int32_t rejection) {
  m_ownChange = true;
  m_grayMaps->TakeShown(number, curve, gamma, rejection);
  m_ownChange = false;
  ApplyIfShownChanged();
}

void HVolumeSectionPseudoColor::ApplyIfShownChanged() {
  if (!SameShownGrayMap(m_applied, m_grayMaps->GetSet())) Apply();
}

void HVolumeSectionPseudoColor::Load(int32_t map, bool on) {
  m_map = std::clamp(map, 0, std::max(m_palette.CountMaps(), 0));
  m_on = on;
  Apply();
  TellSelection();
}

void HVolumeSectionPseudoColor::RestoreDefault() {
  // The sections show B's echoes through B's grey maps: they start at the
  // default B's frequency default gives B.
  m_grayMaps->SetAlternativeDefault(HBPseudoColor::PresetTakesOtherGrayMaps(*this));
  int32_t found = 0;
  const intptr_t map = QueryImagePreset(*this, kSectionMap, kVolumeSectionPostProcMode.presetKind, found);
  m_map = found ? static_cast<int32_t>(std::clamp<intptr_t>(map, 0, std::max(m_palette.CountMaps(), 0))) : 0;
  m_on = m_map != 0;
  m_grayMaps->ResetToDefault();
  Apply();
  TellSelection();
}

void HVolumeSectionPseudoColor::TellSelection() {
  const HVolumeParaNotice notices[2] = {{kSectionMapChanged, 0, m_map}, {kSectionColourOnChanged, 0, m_on}};
  for (const HVolumeParaNotice& n : notices)
    NotifyParent(kVolumeParaPeers.changed, 0, reinterpret_cast<intptr_t>(&n));
}

void HVolumeSectionPseudoColor::Apply() {
  std::vector<int32_t> colours;
  // No map to build from leaves the sections as they are.
  if (!m_palette.BuildTable(m_map, m_on, colours) || colours.size() < 256) return;
  // An echo level is shown at the grey the shown map gives it, in the
  // colour map's colour of that grey.
  const HGrayMapValue& set = m_grayMaps->GetSet();
  m_applied = set;
  uint8_t grey[256];
  if (set.selection >= 1 && set.selection <= HGrayMapValue::kColumns) {
    const HGrayMapEntry& e = set.entries[set.selection - 1];
    HGrayMapCompute::EffectiveMap(e.curve, e.first, e.second, grey);
  } else {
    HImgParaRecord::IdentityCurve(grey);
  }
  std::vector<int32_t> table(256);
  for (size_t i = 0; i < table.size(); ++i) table[i] = colours[grey[i]];
  m_table = table;
  m_image.Facade().SetArgument(&HVolumeRenderArgumentSet::SectionColourTable, table);
  m_image.TellColoursChanged();
}

HVolumeSectionFrame::HVolumeSectionFrame(HObject* parent, H3DCoordinatesSystem& coordinates,
                                         const HVolumeSceneModel& model, const HVolumeRenderImgQueryProxy& proxy)
    : HObject(parent, HObject::AutoId{}) {
  for (int32_t i = 0; i < 3; ++i)
    m_sections[static_cast<size_t>(i)] = new HVolumeSection(this, i, coordinates, model, proxy);
}

HVolumeSection* HVolumeSectionFrame::Section(int32_t index) const {
  return index >= 0 && index < 3 ? m_sections[static_cast<size_t>(index)] : nullptr;
}

void HVolumeSection::MoveBy(const int32_t delta[3]) {
  float unit[3] = {};
  m_proxy.GetViewUnitSize(unit, HVolumeSectionFrame::ViewOf(m_index));
  H3DCoordinateSystem<float> c = m_coordinates.Value();
  float origin[3];
  std::copy(c.v, c.v + 3, origin);
  float offset[3];
  if (!HVolumeSectionFrame::MoveBy(m_index, origin, {unit[0], unit[1], unit[2]}, delta, offset)) return;
  std::copy(offset, offset + 3, c.v);
  m_coordinates.SetValue(c);
}

bool HVolumeSectionFrame::MoveBy(int32_t section, const float (&origin)[3], const std::array<float, 3>& unit,
                                 const int32_t delta[3], float offset[3]) {
  if (section < 0 || section > 2) return false;
  // The deltas are the view's: across, down and through its plane.
  H3DCoordinateSystem<float> at;
  for (int i = 0; i < 3; ++i) at.v[i] = std::isfinite(origin[i]) ? origin[i] : 0.0F;
  std::array<float, 3> p = HVolumeSceneAlgorithm::CoordinateSystemToSection(section, at);
  // A count through the plane moves it as far as a count down the view.
  const float scale[3] = {unit[0], unit[1], unit[1]};
  for (size_t i = 0; i < 3; ++i) p[i] = std::clamp(p[i] + static_cast<float>(delta[i]) * scale[i], -0.5F, 0.5F);
  const std::array<float, 3> moved = HVolumeSceneAlgorithm::SectionToCoordinateSystem(section, p);
  bool changed = false;
  for (size_t i = 0; i < 3; ++i) {
    changed |= moved[i] != origin[i];
    offset[i] = moved[i];
  }
  return changed;
}

HVolumeRenderImage::HVolumeRenderImage(HObject* parent, IVolumeRenderInterface& facade,
                                       HOperationSystem::HMonotonicClock& clock, int32_t id, HSectionPalette& palette,
                                       HSectionPalette& texturePalette)
    : HImg(parent, id), m_facade(facade), m_settle(clock, kSettleMs), m_quickRender(clock, kQuickRenderMs) {
  // Files holding a rendered volume are read once there is an image to
  // show them on.
  HVolumeFileRecords::Install();
  m_sectionColour = new HVolumeSectionPseudoColor(*this, palette);
  m_zoom = new H3DZoomScaling(*this, kZoomId);
  m_direction = new HVolumeRenderViewDirection(*this, kViewDirectionId);
  m_freehandQuality = new HFreehand3DImagingQualityLevel(this, facade);
  m_texture = new HVolume3DTexture(*this, -1, texturePalette);
  // The record holds the texture shown from the start, not only once it is
  // changed: a record loaded back (a kept volume, the 4D cine's) brings the
  // 3D view's levels with it.
  m_rec.texture = m_texture->Record();
  m_sceneSize = new HVolumeSceneRenderWidesweep(*this, kSceneSizeId);
  for (int32_t v = 1; v <= 3; ++v) m_views[static_cast<size_t>(v)] = new HVolumeSectionRender(*this, v);
  m_views[0] = new HVolume3DRender(*this);
  // The layout file's image area until the display hands the image its own.
  const HRect area = GetImageAreaLocalRect();
  m_layoutting = new HVolumeRenderLayoutting(this, facade, area.right, area.bottom);
  // Regions are drawn over the 3D view.
  m_cutHistory = new HVolumeCutHistory(this, facade, [this] {
    const HRect& r = m_rec.rects[0];
    return std::pair<int32_t, int32_t>{r.right - r.left, r.bottom - r.top};
  });
  m_proxy.SetCutHistory(m_cutHistory);
  m_cutToolkit = new HVolumeCutToolkit(this, facade);
  // The ROI and the hand's sweep, which the engine places a freehand
  // volume's frames by.
  m_dataClip = new HVolumeDataClip(this, -1, facade, clock);
  m_roi = &m_dataClip->Roi();
  m_swingType = &m_dataClip->SwingType();
  m_swingAngle = &m_dataClip->SwingAngle();
  m_swingRange = &m_dataClip->SwingRange();
  m_rec.sweepType = m_swingType->Value();
  m_rec.sweepAngle = m_swingAngle->Value();
  m_rec.sweepRange = m_swingRange->Value();
  m_adjustingVoi = new HVolumeRenderAdjutingVoi(this);
  m_showSliceMark = new HVolumeRenderShowSliceMark(this);
  m_sliceMarkStyle = new HVolumeRenderSliceMarkStyle(this);
  using namespace VolumeGeometryMail;
  m_coords[0] = new H3DCoordinatesSystem(this, kCoordAId, 0, m_sceneAlgm);
  m_coords[1] = new H3DCoordinatesSystem(this, kCoordBId, 1, m_sceneAlgm);
  m_coords[2] = new H3DCoordinatesSystem(this, -1, 2, m_sceneAlgm);
  m_voi = new HVoi(this, m_sceneAlgm);
  m_camber = new HVoiCamber(this, m_sceneAlgm);
  m_curver = new HVoiCurver(this);
  m_voiFrame = new HVoiSectionFrame(this, m_sceneAlgm);
  m_sectionFrame = new HVolumeSectionFrame(this, *m_coords[2], m_model, m_proxy);
  m_proxy.SetSceneModel(&m_model);
  m_proxy.SetSceneAlgorithm(&m_sceneAlgm);
  m_proxy.SetVolumeFacade(&m_facade);
  m_settle.StoppedEvent().Subscribe(this, &HVolumeRenderImage::OnSceneSettled);
  m_quickRender.StoppedEvent().Subscribe(this, &HVolumeRenderImage::OnQuickRenderStopped);
  SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  // The display-mode layout makes this image's view with its areas.
  SetVolumeRenderViewMaker(&HVolumeRenderImageView::Make);
}

HVolumeRenderImage::~HVolumeRenderImage() {
  UnsubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  m_settle.StoppedEvent().Unsubscribe(this, &HVolumeRenderImage::OnSceneSettled);
  m_quickRender.StoppedEvent().Unsubscribe(this, &HVolumeRenderImage::OnQuickRenderStopped);
  StopRendering();
  DropSectionAreas();
  DeleteChildren();
}

HVolumeRenderImageView* HVolumeRenderImage::RenderView() const {
  return dynamic_cast<HVolumeRenderImageView*>(FindObjectById(VIEW_ID_VOLUME));
}

HVolumeSectionArea* HVolumeRenderImage::SectionArea(int32_t section) const {
  const HVolumeRenderImageView* view = RenderView();
  return view ? view->SectionArea(section) : nullptr;
}

H3DRenderArea* HVolumeRenderImage::RenderArea3D() const {
  const HVolumeRenderImageView* view = RenderView();
  return view ? view->RenderArea3D() : nullptr;
}

void HVolumeRenderImage::DropSectionAreas() {
  if (HVolumeRenderImageView* view = RenderView()) view->DestroyChildren();
}

void HVolumeRenderImage::UpdateVoiMarks() {
  HVolumeRenderImageView* view = RenderView();
  if (view && m_rendering) view->UpdateVoiMarks(*this);
}

void HVolumeRenderImage::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  m_facade.BeginUpdate();
  const HRect cage = GetVolumeWireCageRect();
  m_facade.SetMainPort(x, y, width, height, {cage.left, cage.top, cage.right, cage.bottom});
  m_layoutting->SetAreaSize(width, height);
  m_facade.EndUpdate();
}

void HVolumeRenderImage::ApplyActive(bool active) {
  if (active)
    m_layoutting->UpdateSingleRenderStatus();
  else
    m_layoutting->ClearSingleRenderStatus();
  if (active) {
    // The display opens on the capture just made: its values are the
    // capture parameters' now.
    HVolumeImgParaRec captured = m_image;
    FillFromSystem(captured);
    ApplyImageParaSet(captured);
    return;
  }
  DropSectionAreas();
  // The last turn still gets its full render.
  if (m_settle.IsRunning()) {
    m_settle.Stop();
    OnSceneSettled();
  }
}

HVoiSection* HVolumeRenderImage::AdjustedVoiSection() const {
  if (!m_rendering || !m_rec.adjustingVoi) return nullptr;
  return m_voiFrame->SectionOfView(m_rec.renderSelect);
}

intptr_t HVolumeRenderImage::RouteMailA(HMessage& record) {
  // While the VOI is adjusted in a section view the trackball drags, sizes
  // or bends it there; its key goes on to the next of the three.
  if (HVoiSection* section = AdjustedVoiSection()) {
    if (record.mailId == INPUT_MAIL_LEFT_BUTTON) return 1;
    if (record.mailId == INPUT_MAIL_LEFT_BUTTON + 1) {
      m_voiFactor = (m_voiFactor + 1) % 3;
      return 1;
    }
    if (record.mailId == INPUT_MAIL_MOVE) {
      using namespace VolumeGeometryMail;
      static constexpr int32_t kFactorMails[3] = {kDrag, kSize, kCurve};
      const int32_t d[3] = {StepX(record.data), StepY(record.data), 0};
      HMessage move(this, section->GetObjectId(), kFactorMails[m_voiFactor], static_cast<uint16_t>(m_rec.renderSelect << 8),
                    reinterpret_cast<intptr_t>(d));
      m_facade.BeginUpdate();
      section->OnMail(move);
      m_facade.EndUpdate();
      return 2;
    }
  }
  if (record.mailId != INPUT_MAIL_MOVE) return HImg::RouteMailA(record);
  const float turn[3] = {static_cast<float>(StepY(record.data)) * kDegreesPerStep,
                         static_cast<float>(StepX(record.data)) * kDegreesPerStep, 0.0F};
  if (m_rendering && (turn[0] != 0.0F || turn[1] != 0.0F)) RotateView(turn);
  return 2;
}

void HVolumeRenderImage::SetZoom(float factor) {
  HVolumeScene s = m_model.Scene();
  s.zoom = factor * m_fitScale;
  m_model.SetScene(s);
  PushScene(false);
}

void HVolumeRenderImage::SetViewDirection(int32_t direction, int32_t rotation) {
  const float* base = kDirections[direction >= 0 && direction < 6 ? direction : 3];
  m_base[0] = base[0];
  m_base[1] = base[1];
  m_base[2] = base[2] + static_cast<float>(rotation);
  // A new direction is a fresh look from there, the volume seen whole.
  m_turn[0] = m_turn[1] = m_turn[2] = 0.0F;
  UpdateFit();
  PushScene(false);
}

bool HVolumeRenderImage::UpdateFit() {
  if (!m_fitted) return false;
  static constexpr std::array<int32_t, 3> kLargest{HVolumeGrid::kMaxSide, HVolumeGrid::kMaxSide, HVolumeGrid::kMaxSide};
  const bool known = m_fitSides[0] > 0 && m_fitSides[1] > 0 && m_fitSides[2] > 0;
  // The 3D view as laid out; before it has a size, the area of the fit.
  const HRect& r = m_views[0]->Rect().Value();
  int32_t width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) width = m_fitArea[0], height = m_fitArea[1];
  const float scale =
      HVolumeSceneAlgorithm::FittedZoom(known ? m_fitSides : kLargest, m_base, width, height) * m_voxelRatio;
  if (!(scale > 0.0F) || scale == m_fitScale) return false;
  m_fitScale = scale;
  SetZoom(static_cast<float>(m_zoom->Value()) / 100.0F);
  return true;
}

void HVolumeRenderImage::HScene::FitSceneToArea(const HVolumeRenderGeometry& geometry, const std::array<int32_t, 3>& sides,
                                                int32_t width, int32_t height) {
  // The ray-caster's voxels are cubes: their size scales the picture's
  // millimetres, not its shape.
  (void)geometry;
  m_image.m_fitted = true;
  m_image.m_fitAwaitsVolume = true;
  m_image.m_voxelRatio = 1.0F;
  m_image.m_transformAwaitsVolume = false;
  m_image.m_fitSides = sides;
  m_image.m_fitArea[0] = width;
  m_image.m_fitArea[1] = height;
  m_image.UpdateFit();
}

void HVolumeRenderImage::HScene::SetSceneTransform(const HVolumeRenderGeometry& geometry) {
  HVolumeRenderImage& image = m_image;
  const std::array<int32_t, 3> sides = image.m_facade.VolumeSides();
  // A fit that saw the volume the engine holds waits for nothing newer:
  // the next volume is the new geometry's. Without a volume shown there is
  // no scale to keep; the fit sets one.
  if (image.m_fitAwaitsVolume && sides == image.m_fitSides) image.m_fitAwaitsVolume = false;
  image.m_transformVoxel = geometry.voxelMm;
  image.m_transformSides = sides;
  image.m_transformAwaitsVolume = geometry.voxelMm > 0.0F;
}

void HVolumeRenderImage::ApplySceneTransform() {
  m_facade.BeginUpdate();
  m_sceneAlgm.SetSceneTransform(FitGeometry());
  m_facade.EndUpdate();
}

void HVolumeRenderImage::FitScene() {
  const HVolumeRenderGeometry geometry = FitGeometry();
  // Not asked to fit (the ROI set again): the volume keeps the scale it was
  // shown at, so that a narrower box shows a narrower volume.
  m_fitAwaitsVolume = false;
  if (!m_fitOnStart) return;
  FitToQuarter(geometry);
  m_fitOnStart = false;
}

void HVolumeRenderImage::FitToQuarter(const HVolumeRenderGeometry& geometry) {
  const HRect quarter = GetQuadrantRect(0);
  m_sceneAlgm.FitSceneToArea(geometry, m_facade.VolumeSides(), quarter.right - quarter.left,
                             quarter.bottom - quarter.top);
}

void HVolumeRenderImage::SetSceneSize(int32_t width, int32_t height) {
  (void)width;
  (void)height;
  // The ray-caster renders every port at its own size; the scene size only
  // changes what the scene is, so the scene goes again.
  PushScene(false);
}

void HVolumeRenderImage::PushScene(bool quick) {
  HVolumeScene s = m_model.Scene();
  for (int i = 0; i < 3; ++i) s.rotationDeg[i] = m_base[i] + m_turn[i];
  s.quick = quick || m_quickTexture;
  m_model.SetScene(s);
  m_facade.SetScene(s);
  // The 3D view's VOI marks turn with the volume.
  if (m_rec.adjustingVoi && RenderArea3D()) UpdateVoiMarks();
}

void HVolumeRenderImage::MoveSection(int32_t section, const int32_t delta[3]) {
  if (HVolumeSection* s = m_sectionFrame->Section(section)) s->MoveBy(delta);
}

template <typename Edit>
void HVolumeRenderImage::HScene::Change(Edit edit) {
  HVolumeScene s = m_image.m_model.Scene();
  edit(s);
  m_image.m_model.SetScene(s);
  m_image.PushScene(false);
}

void HVolumeRenderImage::HScene::RotateRenderView(int32_t selection, const float degrees[3]) {
  if (selection >= 0 && selection <= 3 && degrees) m_image.RotateView(degrees);
}

void HVolumeRenderImage::HScene::RotateVolume(const float increments[3]) {
  if (!m_image.m_rendering || (increments[0] == 0.0F && increments[1] == 0.0F && increments[2] == 0.0F)) return;
  m_image.RotateView(increments);
}

void HVolumeRenderImage::HScene::SetSectionCoordinateSystem(const H3DCoordinateSystem<float>& value) {
  Change([&](HVolumeScene& s) {
    for (int i = 0; i < 3; ++i) s.sectionOffset[i] = std::isfinite(value.v[i]) ? std::clamp(value.v[i], -0.5F, 0.5F) : 0.0F;
  });
}

void HVolumeRenderImage::HScene::SetVoi(const HVolumeVoi& voi) {
  Change([&](HVolumeScene& s) {
    for (int32_t k = 0; k < 3; ++k) std::copy_n(voi.Axis(k), 2, s.voiShare + 2 * k);
  });
}

void HVolumeRenderImage::HScene::SetVoiCamber(const H3DCoordinate<float>& camber) {
  // Below the upper face (negative height) bends it down.
  Change([&](HVolumeScene& s) { s.camberShare = -camber.z; });
}

void HVolumeRenderImage::HScene::MoveVoiInSection(int32_t section, const H3DCoordinate<float>& by) {
  // The scene's VOI is the image's: the moved box, kept inside the volume
  // with its size, becomes the VOI's value (which sets it here again).
  HVolumeVoi b = VoiToSection(section, m_image.m_voi->Value());
  const float d[3] = {by.x, by.y, by.z};
  for (int32_t k = 0; k < 3; ++k) {
    float* axis = b.Axis(k);
    const float lo = -0.5F - axis[0], hi = 0.5F - axis[1];
    // A box as wide as the volume (or one that is no box) does not move.
    if (!(lo <= hi) || !std::isfinite(d[k])) continue;
    const float move = std::clamp(d[k], lo, hi);
    axis[0] += move;
    axis[1] += move;
  }
  m_image.m_voi->SetValue(SectionToVoi(section, b));
}

std::array<float, 3> HVolumeRenderImage::HScene::GetViewUnitSize(int32_t view) const {
  return HVolumeSceneAlgorithm::ViewPixelScale(m_image.ShownSides(), m_image.m_model.Scene().zoom, view);
}

std::array<int32_t, 3> HVolumeRenderImage::ShownSides() const {
  const std::array<int32_t, 3> sides = m_facade.VolumeSides();
  if (sides[0] > 0 && sides[1] > 0 && sides[2] > 0) return sides;
  return {HVolumeGrid::kMaxSide, HVolumeGrid::kMaxSide, HVolumeGrid::kMaxSide};
}

float HVolumeRenderImage::HScene::GetRenderScale(const HVolumeRenderGeometry& geometry, float factor) const {
  (void)factor;
  // A pixel of every port looks at 1 / zoom voxels.
  const float zoom = m_image.m_model.Scene().zoom;
  const float voxel = geometry.voxelMm;
  return zoom > 0.0F && voxel > 0.0F ? voxel / zoom * 10.0F : 0.0F;
}

void HVolumeRenderImage::RotateCoordinates(uint16_t param, const float* increments) {
  const int32_t high = param >> 8, low = param & 0xFF;
  H3DCoordinatesSystem* to = nullptr;
  if (high == 0) to = m_coords[0];
  else if (high == 1 && low == 0) to = m_coords[1];
  else if ((high == 1 && low == 1) || (high == 2 && low == 0)) to = m_coords[2];
  if (to && increments) to->Rotate(increments);
}

void HVolumeRenderImage::RouteVoiSection(HMessage& record) {
  if (HVoiSection* section = m_voiFrame->SectionOfView((record.param >> 8) & 0xFF)) section->OnMail(record);
}

void HVolumeRenderImage::RotateView(const float degrees[3]) {
  m_facade.BeginUpdate();
  for (int i = 0; i < 3; ++i) {
    float t = m_turn[i] + degrees[i];
    while (t >= 360.0F) t -= 360.0F;
    while (t < 0.0F) t += 360.0F;
    m_turn[i] = t;
  }
  // A scene driven from outside (the auto rotation records each turn as a
  // frame) is rendered in full at once.
  PushScene(!m_externalScene);
  m_facade.EndUpdate();
  if (m_externalScene) return;
  if (m_settle.IsRunning())
    m_settle.Touch();
  else
    m_settle.Start();
}

bool HVolumeRenderImage::SaveScene(uint8_t& carried, std::vector<uint8_t>& bytes) const {
  carried = m_model.Carried() ? 1 : 0;
  return m_model.SaveToBuffer(bytes);
}

bool HVolumeRenderImage::ShowInScene(const std::vector<uint8_t>& bytes) {
  HVolumeSceneModel kept;
  if (!kept.LoadFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size()))) return false;
  // The scene's rotation is the direction's with the user's turn on top.
  float turn[3];
  for (int i = 0; i < 3; ++i) {
    turn[i] = std::fmod(kept.Scene().rotationDeg[i] - m_base[i], 360.0F);
    if (turn[i] < 0.0F) turn[i] += 360.0F;
  }
  m_facade.BeginUpdate();
  std::copy(std::begin(turn), std::end(turn), m_turn);
  PushScene(false);
  m_facade.EndUpdate();
  return true;
}

HVolumeRenderImage::HSceneSnapshot HVolumeRenderImage::TakeSnapshot() const {
  HSceneSnapshot s;
  s.scene = m_model.Scene();
  std::copy(std::begin(m_turn), std::end(m_turn), s.turn.begin());
  s.zoom = static_cast<float>(m_zoom->Value()) / 100.0F;
  s.viewDirection = m_direction->Value();
  s.viewRotation = m_direction->Rotation().Value();
  return s;
}

void HVolumeRenderImage::ApplySnapshot(const HSceneSnapshot& s) {
  m_facade.BeginUpdate();
  m_zoom->Set(static_cast<int32_t>(s.zoom * 100.0F));
  // A direction is a fresh look from there: the kept turn goes on top.
  m_direction->Set(s.viewDirection);
  m_direction->Rotation().Set(s.viewRotation);
  // The kept zoom over the fit as the view now is.
  HVolumeScene scene = s.scene;
  scene.zoom = s.zoom * m_fitScale;
  m_model.SetScene(scene);
  std::copy(s.turn.begin(), s.turn.end(), m_turn);
  // The look goes over the volume as it is captured now.
  ApplySceneTransform();
  PushScene(false);
  m_facade.EndUpdate();
}

void HVolumeRenderImage::RefitView() {
  m_facade.BeginUpdate();
  FitToQuarter(FitGeometry());
  m_zoom->Set(100);
  // A direction applied again is a fresh look from there: no turn on top.
  SetViewDirection(m_direction->Value(), m_direction->Rotation().Value());
  // The sections' first origin: no preset keeps another here.
  m_coords[2]->SetValue(H3DCoordinateSystem<float>{});
  m_facade.EndUpdate();
}

void HVolumeRenderImage::SnapshotScene() { m_cineScene = std::make_unique<HSceneSnapshot>(TakeSnapshot()); }

void HVolumeRenderImage::RestoreScene(bool drop) {
  if (m_cineScene) {
    ApplySnapshot(*m_cineScene);
    if (drop) m_cineScene.reset();
  } else if (m_savedScene) {
    ApplySnapshot(*m_savedScene);
  }
}

void HVolumeRenderImage::SetCineScene(const HSceneSnapshot* snapshot) {
  if (snapshot)
    m_cineScene = std::make_unique<HSceneSnapshot>(*snapshot);
  else
    m_cineScene.reset();
}

bool HVolumeRenderImage::GetCineScene(HSceneSnapshot& out) const {
  if (!m_cineScene) return false;
  out = *m_cineScene;
  return true;
}

void HVolumeRenderImage::OnSceneSettled() {
  if (m_rendering) PushScene(false);
}

void HVolumeRenderImage::BeginQuickRender() {
  if (!m_facade.IsVolumeActive()) return;
  if (m_quickRender.IsRunning()) {
    m_quickRender.Touch();
    return;
  }
  const HVolumeTextureRecord& t = m_texture->Record();
  m_quickTexture = t.mode == 0 || t.set == 1;
  PushScene(false);
  m_quickRender.Start();
}

void HVolumeRenderImage::OnQuickRenderStopped() {
  const bool was = m_quickTexture;
  m_quickTexture = false;
  if (was && m_rendering) PushScene(false);
}

void HVolumeRenderImage::TellColoursChanged() {
  if (!IsShown()) return;
  HImgParaValue change{VolumeRenderMail::kPseudoColourChanged, 0, 0};
  SendMail(kRenderTransmitterId, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(&change));
}

void HVolumeRenderImage::OnIdle() {
  m_dataClip->OnIdle();
  m_settle.OnIdle();
  m_quickRender.OnIdle();
  // The engine takes a volume on its own thread, often after the fit: the
  // fit follows the first other volume it holds after it.
  if (m_rendering && m_fitAwaitsVolume) {
    const std::array<int32_t, 3> sides = m_facade.VolumeSides();
    if (sides[0] > 0 && sides != m_fitSides) {
      m_fitSides = sides;
      m_fitAwaitsVolume = false;
      m_voxelRatio = 1.0F;
      m_facade.BeginUpdate();
      UpdateFit();
      m_facade.EndUpdate();
    }
  }
  if (m_rendering && m_transformAwaitsVolume && !m_fitAwaitsVolume) {
    const float voxel = m_facade.VoxelSizeMm();
    if (voxel > 0.0F && (voxel != m_transformVoxel || m_facade.VolumeSides() != m_transformSides)) {
      m_transformAwaitsVolume = false;
      m_voxelRatio *= voxel / m_transformVoxel;
      m_facade.BeginUpdate();
      UpdateFit();
      m_facade.EndUpdate();
    }
  }
  // The render view is made with the display's format, after the rendering
  // has started: its areas come once it is there.
  HVolumeRenderImageView* view = RenderView();
  if (!view) return;
  if (m_rendering && !view->AreasPlaced(*this)) view->OnArrangementChanged(*this);
  // The engine takes the volume on its own thread, often after the areas
  // were made: the scale follows once it holds it.
  for (int32_t index = 0; index < 4; ++index)
    if (HVolumeRenderArea* area = view->Area(index)) area->RefreshStaleAxis();
  // The sections' marks too: a zoom or another volume moves them.
  for (int32_t section = 1; section <= 3; ++section)
    if (HVolumeSectionArea* area = SectionArea(section)) area->RefreshStaleMarks();
}

void HVolumeRenderImage::StartRendering() {
  if (m_rendering) return;
  m_rendering = true;
  m_facade.StartVolume();
  m_facade.BeginUpdate();
  // The scene is fitted to the volume as the imaging core is told it was
  // captured.
  FitScene();
  ApplyVolumeCutDepth(m_facade);
  RefreshParameters();
  m_facade.EndUpdate();
  m_savedScene = std::make_unique<HSceneSnapshot>(TakeSnapshot());
}

void HVolumeRenderImage::StopRendering() {
  if (!m_rendering) return;
  m_rendering = false;
  DropSectionAreas();
  m_savedScene.reset();
  m_settle.Stop();
  m_quickRender.Stop();
  m_quickTexture = false;
  m_facade.StopVolume();
}

void HVolumeRenderImage::RefreshParameters() {
  m_facade.BeginUpdate();
  m_zoom->Resend();
  m_direction->Resend();
  m_direction->Rotation().Resend();
  m_layoutting->RenderSelect().Resend();
  for (HVolumeImageRender* v : m_views) {
    v->Valid().Resend();
    v->Rect().Resend();
  }
  m_texture->Resend();
  m_sectionColour->Apply();
  m_sceneSize->Resend();
  m_voi->Resend();
  m_camber->Resend();
  m_coords[2]->Resend();
  ApplyArrangement(m_layoutting->Value());
  m_facade.EndUpdate();
}

HVolumeVoi HVolumeRenderImage::RefitVoi(const HVolumeVoi& voi, const HVolumeRectF& captured, const HVolumeRectF& box) {
  HVolumeVoi out = voi;
  const auto refit = [](float* axis, float c0, float c1, float n0, float n1) {
    const float width = c1 - c0;
    // Not a number fails the test too: the VOI stays.
    if (!(width > 0.0F) || !(n1 > n0)) return;
    // The box as it was keeps the VOI exactly as it is.
    if (!(n0 < c0) && !(n0 > c0) && !(n1 < c1) && !(n1 > c1)) return;
    const float scale = (n1 - n0) / width, shift = (n0 - c0) / width;
    float low = std::clamp(shift + (axis[0] + 0.5F) * scale - 0.5F, -0.5F, 0.5F);
    float high = std::clamp(shift + (axis[1] + 0.5F) * scale - 0.5F, -0.5F, 0.5F);
    if (!(high > low)) return;
    axis[0] = low;
    axis[1] = high;
  };
  refit(out.Axis(0), captured.left, captured.right, box.left, box.right);
  refit(out.Axis(1), captured.top, captured.bottom, box.top, box.bottom);
  return out;
}

void HVolumeRenderImage::LoadRenderRecord(const HVolumeRenderParaRec& record) {
  m_facade.BeginUpdate();
  m_roi->SetValue(record.roi);
  // The sweep's values go to the engine with the volume they made.
  m_swingType->Set(record.sweepType);
  m_swingAngle->Set(record.sweepAngle);
  m_swingRange->Set(record.sweepRange);
  m_rec.sweepType = record.sweepType;
  m_rec.sweepAngle = record.sweepAngle;
  m_rec.sweepRange = record.sweepRange;
  m_freehandQuality->Set(record.freehandQuality);
  HVolumeVoi voi;
  std::memcpy(static_cast<void*>(&voi), record.voi, sizeof voi);
  m_voi->SetValue(voi);
  m_zoom->Set(record.zoom);
  m_direction->Set(record.viewDirection);
  m_direction->Rotation().Set(record.viewRotation);
  m_camber->SetValue({record.camber[0], record.camber[1], record.camber[2]});
  m_curver->SetValue({record.curver[0], record.curver[1], record.curver[2]});
  for (size_t i = 0; i < m_views.size(); ++i) {
    m_views[i]->Valid().Set(record.valid[i]);
    m_views[i]->Rect().SetValue(record.rects[i]);
  }
  m_texture->Load(record.texture);
  for (size_t k = 0; k < m_coords.size(); ++k) {
    H3DCoordinateSystem<float> c;
    std::copy(std::begin(record.coordinates[k]), std::end(record.coordinates[k]), c.v);
    m_coords[k]->SetValue(c);
  }
  m_sectionColour->LoadShownGrayMap(record.colourCount, record.colourTable, record.lastColour[1], record.lastColour[0]);
  m_sectionColour->Load(record.sectionMap, record.sectionColourOn);
  m_adjustingVoi->Set(record.adjustingVoi);
  m_layoutting->LayoutSelect().Set(record.layoutSelect);
  m_layoutting->RenderSelect().Set(record.renderSelect);
  m_sliceMarkStyle->Set(record.sliceMarkStyle);
  m_showSliceMark->Set(record.showSliceMark);
  m_facade.EndUpdate();
}

void HVolumeRenderImage::ApplyImageParaSet(const HVolumeImgParaRec& set) {
  m_image = set;
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.SetVolLineRange(set.pair2001[0], set.pair2001[1]);
  fe.SetVolDotRange(set.sampleRange[0], set.sampleRange[1]);
  fe.SetProbeSplayAngle(set.capturedSplay);
  PushImageGeometry();
  if (set.dataCaptureMode != VolumeRenderMail::kFreehandCapture) return;
  // A hand's volume is clipped within the B frames it was made of.
  for (int32_t i = 0; i < HVolumeImgParaRec::kHandRanges; ++i)
    m_facade.SetHandSweepRange(i, set.handRanges[i][0], set.handRanges[i][1]);
  m_facade.SetRoi(m_roi->Value());
}

void HVolumeRenderImage::FillHandRanges(HVolumeImgParaRec& out) {
  ICineFrameSource& cine = CineFrameSource();
  cine.Lock();
  const int32_t counts[HVolumeImgParaRec::kHandRanges] = {
      cine.FrameLines(), cine.FrameSamples(), std::min(cine.FrameCount(), HVolumeCapture::kMaxFreehandFrames)};
  cine.Unlock();
  for (int32_t i = 0; i < HVolumeImgParaRec::kHandRanges; ++i) {
    out.handRanges[i][0] = 0;
    out.handRanges[i][1] = std::max(counts[i] - 1, 0);
  }
}

void HVolumeRenderImage::WriteHandSweep(HVolumeDescription& d) const {
  d.setting2 = d.captureMode == VolumeRenderMail::kFreehandCapture ? m_swingType->Value() : 1;
  d.sweepAngle = static_cast<float>(m_swingAngle->Value());
  d.sweepRange = static_cast<float>(m_swingRange->Value());
}

bool HVolumeRenderImage::DescribeHandSweep() {
  HVolumeScanGeometry scan;
  const bool placed = HandSweepScan(scan);
  m_facade.CurrentData().Change([&](HVolumeDescription& d) {
    d.captureMode = VolumeRenderMail::kFreehandCapture;
    WriteHandSweep(d);
    if (placed) scan.WriteTo(d);
  });
  return placed;
}

void HVolumeRenderImage::PushImageGeometry() {
  const HVolumeImgParaRec& r = m_image;
  m_facade.CurrentData().Change([&](HVolumeDescription& d) {
    d.setting3 = r.capturedQuality;
    d.captureMode = r.dataCaptureMode;
    WriteHandSweep(d);
    if (r.scan.IsKnown()) r.scan.WriteTo(d);
    d.setting6 = static_cast<float>(r.capturedSplay);
    d.setting7 = r.frontEndVolume;
    d.factor3 = 1.0F;
  });
}

HVolumeRenderGeometry HVolumeRenderImage::FitGeometry() {
  m_facade.SetRoi(m_roi->Value());
  return SendRenderGeometry();
}

HVolumeRenderGeometry HVolumeRenderImage::SendRenderGeometry() {
  HVolumeRenderGeometry geometry;
  m_facade.GetRenderGeometry(geometry);
  m_facade.SendRenderGeometryCommand(geometry);
  return geometry;
}

void HVolumeRenderImage::FillFromSystem(HVolumeImgParaRec& out) {
  constexpr uint16_t kQuery = VolumeParaOp::kQuery;
  const struct {
    int32_t object, mail;
    int32_t* to;
  } captured[] = {{VolumeRenderMail::kCaptureModeId, VolumeRenderMail::kCaptureModeMail, &out.dataCaptureMode},
                  {VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, &out.capturedSplay},
                  {VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail, &out.capturedQuality}};
  for (const auto& v : captured)
    if (FindObjectById(v.object)) *v.to = static_cast<int32_t>(SendMail(v.object, v.mail, kQuery, 0));
  if (const auto* b = dynamic_cast<const HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId)))
    out.bc = b->GetParaRec();
  // The lines the front end receives and the rows B shows, as they stand.
  HFeParamFacade::GetBRecvLineRange(out.pair2001[0], out.pair2001[1]);
  // The capture's line range counts sixteenths of a line: it is kept in
  // whole lines, the first in the low half, as the point range is.
  if (FindObjectById(FeNotice::kBDispLineRange)) {
    const auto range = static_cast<uint32_t>(SendMail(FeNotice::kBDispLineRange, FeNotice::kBDispLineRangeMail, kQuery, 0));
    out.value2155 = static_cast<int32_t>((range >> 16) / 16 << 16 | (range & 0xFFFF) / 16);
  }
  if (FindObjectById(FeNotice::kBDispPointRange)) {
    const intptr_t points = SendMail(FeNotice::kBDispPointRange, FeNotice::kBDispPointRangeMail, kQuery, 0);
    out.value2156 = static_cast<int32_t>(points);
    out.StoreRows(points);
  }
  if (out.dataCaptureMode == VolumeRenderMail::kFreehandCapture) FillHandRanges(out);
  HVolumeScanGeometry scan;
  if (IVolumeImagingCore* core = m_facade.ImagingCore(); core && core->GetScanGeometry(scan)) {
    out.scan = scan;
    return;
  }
  if (out.dataCaptureMode == VolumeRenderMail::kFreehandCapture && HandSweepScan(scan)) out.scan = scan;
}

bool HVolumeRenderImage::HandSweepScan(HVolumeScanGeometry& out) {
  // A hand sweeps the B scan itself: its frames lie as B draws them.
  HScanGeometry b;
  return BScanGeometry(b) && ToVolumeScanGeometry(b, out);
}

void HVolumeRenderImage::ResetImage() {
  HImg::ResetImage();
  HVolumeImgParaRec live;
  FillFromSystem(live);
  ApplyImageParaSet(live);
  ResetParameters();
}

void HVolumeRenderImage::StoreCineBlock(int32_t index, const void* block) {
  if (GetCineObject() || m_image.dataCaptureMode != VolumeRenderMail::kFreehandCapture) {
    HImg::StoreCineBlock(index, block);
    return;
  }
  if (block && FindObjectById(VolumeRenderMail::kFirstBCineId))
    SendMail(VolumeRenderMail::kFirstBCineId, BODYMARK_MAIL_STORE_BLOCK, static_cast<uint16_t>(index),
             reinterpret_cast<intptr_t>(block));
}

void HVolumeRenderImage::LoadCineBlock(int32_t index, void* out) const {
  if (GetCineObject() || m_image.dataCaptureMode != VolumeRenderMail::kFreehandCapture ||
      !FindObjectById(VolumeRenderMail::kFirstBCineId)) {
    HImg::LoadCineBlock(index, out);
    return;
  }
  if (out)
    HObject().SendMail(VolumeRenderMail::kFirstBCineId, BODYMARK_MAIL_LOAD_BLOCK,
                       static_cast<uint16_t>(index), reinterpret_cast<intptr_t>(out));
}

void HVolumeRenderImage::SetParaValue(HImgParaValue* value) {
  if (!value) return;
  if (value->paraId == HImgIds::kWholeRecord) {
    if (value->value) ApplyImageParaSet(*reinterpret_cast<const HVolumeImgParaRec*>(value->value));
    return;
  }
  if (value->paraId == HImgIds::kBatch) {
    const auto* list = reinterpret_cast<const std::vector<HImgParaValue>*>(value->value);
    if (!list) return;
    const std::vector<int32_t> stored = m_image.StoreAll(*list);
    m_facade.BeginUpdate();
    for (int32_t id : stored) {
      ApplyImagePara(id);
      TellImageParaChange(id);
    }
    m_facade.EndUpdate();
    return;
  }
  if (!m_image.Store(value->paraId, value->value)) return;
  ApplyImagePara(value->paraId);
  TellImageParaChange(value->paraId);
}

void HVolumeRenderImage::ReceiveFeParameter(const HFeParaRecord& record) { SetFeParaValues(*this, record); }

void HVolumeRenderImage::TellImageParaChange(int32_t id) {
  // What shows the captured values (the parameter area's rows) hears it
  // from the image's transmitter while the image is on show.
  intptr_t value = 0;
  if (!m_image.CapturedValue(id, value) || !IsShown()) return;
  HImgParaValue change{id, 0, value};
  SendMail(kRenderTransmitterId, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(&change));
}

void HVolumeRenderImage::ApplyImagePara(int32_t id) {
  const HVolumeImgParaRec& r = m_image;
  // The spacings are the volume's own again, whatever described the
  // probe's sweep since (a new sweep describes the probe, not this volume).
  const auto spacings = [&r](HVolumeDescription& d, bool samples, bool lines) {
    if (!r.scan.IsKnown()) return;
    if (samples) r.scan.WriteSampleSpacingTo(d);
    if (lines) r.scan.WriteLineSpacingTo(d);
  };
  switch (id) {
    case 1967:
      HFeImgParam::GetInstance().SetVolDotRange(r.sampleRange[0], r.sampleRange[1]);
      m_facade.CurrentData().Change([&](HVolumeDescription& d) { spacings(d, true, false); });
      return;
    case 2196:
      m_image.TakeFrontEndValues(m_facade.ImagingCore());
      m_facade.CurrentData().Change([&r](HVolumeDescription& d) { d.captureMode = r.dataCaptureMode; });
      return;
    case 2155:
    case 2156:
    case 2197:
      HFeImgParam::GetInstance().SetProbeSplayAngle(r.capturedSplay);
      m_facade.CurrentData().Change([&](HVolumeDescription& d) {
        spacings(d, true, true);
        d.setting6 = static_cast<float>(r.capturedSplay);
      });
      break;
    case 2198:
      m_facade.CurrentData().Change([&](HVolumeDescription& d) {
        d.setting3 = r.capturedQuality;
        d.factor3 = 1.0F;
        spacings(d, true, true);
      });
      break;
    case 2001: {
      HBcFePara& fe = HFeImgParam::GetInstance().m_Bc;
      // Slices of other lines take another size: the volume cine is made
      // for the new lines (the volumes it held go). The same lines again,
      // as every record the front end sends repeats them, keep it.
      const bool moved = fe.RoiFirstLine != r.pair2001[0] || fe.RoiLastLine != r.pair2001[1];
      HFeImgParam::GetInstance().SetVolLineRange(r.pair2001[0], r.pair2001[1]);
      if (moved) HSysCtrlFacade::GetInstance().PrepareVolumeCine();
      m_facade.CurrentData().Change([&](HVolumeDescription& d) { spacings(d, false, true); });
      break;
    }
    default: return;
  }
  // The volume is captured otherwise: the engine makes it anew.
  ApplySceneTransform();
  m_sceneSize->Apply();
}

void HVolumeRenderImage::ResetParameters() {
  m_facade.BeginUpdate();
  m_dataClip->RestoreDefaults();
  m_zoom->Set(VolumeControls::kZoom.range.initial);
  m_direction->Set(VolumeControls::kViewDirection.range.initial);
  m_direction->Rotation().Set(VolumeControls::kViewRotation.range.initial);
  m_texture->RestoreDefault();
  m_sectionColour->RestoreDefault();
  m_cutToolkit->Reset();
  m_facade.EndUpdate();
}

void HVolumeRenderImage::Store(const HVolumeParaNotice& n) {
  const auto view = static_cast<size_t>(n.channel & 3);
  switch (n.publishMail) {
    case 2195: m_rec.zoom = static_cast<int32_t>(n.value); break;
    case 2202: m_rec.viewDirection = static_cast<int32_t>(n.value); break;
    case 2223: m_rec.viewRotation = static_cast<int32_t>(n.value); break;
    case 2176: m_rec.initialRotation = static_cast<int32_t>(n.value); break;
    case VolumeControls::kFreehandQuality.publishMail: m_rec.freehandQuality = static_cast<int32_t>(n.value); break;
    case 2151: m_rec.valid[view] = n.value != 0; break;
    case 2152: m_rec.rects[view] = *reinterpret_cast<const HRect*>(n.value); break;
    case 2165:
      m_rec.sceneSize = *reinterpret_cast<const IVolumeSceneModelInterface::HSceneRenderWidesweep*>(n.value);
      break;
    case VolumeLayoutControls::kArrangeChanged: ApplyArrangement(*reinterpret_cast<const HArrange*>(n.value)); break;
    case 2216: m_rec.layoutSelect = static_cast<int32_t>(n.value); break;
    case VolumePreviewMail::kSwingTypeChanged: m_rec.sweepType = static_cast<int32_t>(n.value); break;
    case VolumePreviewMail::kSwingAngleChanged: m_rec.sweepAngle = static_cast<int32_t>(n.value); break;
    case VolumePreviewMail::kSwingRangeChanged: m_rec.sweepRange = static_cast<int32_t>(n.value); break;
    case 2208: m_rec.renderSelect = static_cast<int32_t>(n.value); break;
    case 2183: m_rec.texture = *reinterpret_cast<const HVolumeTextureRecord*>(n.value); break;
    case kSectionMapChanged: m_rec.sectionMap = static_cast<int32_t>(n.value); break;
    case kSectionColourOnChanged: m_rec.sectionColourOn = n.value != 0; break;
    case kVolumeSectionPostProcMode.setTarget:
      m_rec.StoreGrayMaps(*reinterpret_cast<const HGrayMapValue*>(n.value));
      break;
    case 2207:
      m_rec.adjustingVoi = n.value != 0;
      // The VOI's sections are there to be adjusted while adjusting lasts;
      // each adjustment starts by dragging.
      if (!m_voiFrame) break;
      if (m_rec.adjustingVoi) {
        m_voiFrame->AttachVoi(m_voi, m_camber);
      } else {
        m_voiFrame->DetachVoi();
        m_voiFactor = 0;
      }
      break;
    case 2166: m_rec.showSliceMark = n.value != 0; break;
    case 2189: m_rec.roi = *reinterpret_cast<const HVolumeRoi*>(n.value); break;
    case 2217: m_rec.sliceMarkStyle = static_cast<int32_t>(n.value); break;
    case VolumeGeometryMail::kVoiChanged:
      std::memcpy(m_rec.voi, reinterpret_cast<const void*>(n.value), sizeof m_rec.voi);
      break;
    case VolumeGeometryMail::kCamberChanged:
    case VolumeGeometryMail::kCurverChanged: {
      const auto& p = *reinterpret_cast<const H3DCoordinate<float>*>(n.value);
      float* to = n.publishMail == VolumeGeometryMail::kCamberChanged ? m_rec.camber : m_rec.curver;
      to[0] = p.x, to[1] = p.y, to[2] = p.z;
      break;
    }
    case VolumeGeometryMail::kCoordAChanged:
    case VolumeGeometryMail::kCoordBChanged:
    case VolumeGeometryMail::kCoordCChanged:
      std::memcpy(m_rec.coordinates[n.publishMail - VolumeGeometryMail::kCoordAChanged],
                  reinterpret_cast<const void*>(n.value), sizeof m_rec.coordinates[0]);
      break;
    default: break;
  }
}

void HVolumeRenderImage::ApplyArrangement(const HArrange& arrange) {
  m_facade.BeginUpdate();
  for (size_t i = 0; i < 4; ++i) {
    m_views[i]->Rect().SetValue(arrange.entries[i].rect);
    m_views[i]->Valid().Set(arrange.entries[i].shown);
  }
  // A fitted scene fills the 3D view whatever its size.
  UpdateFit();
  m_facade.EndUpdate();
}

void HVolumeRenderImage::OnChildNotify(HChildMessage& record) {
  if (record.mailId == kVolumeParaPeers.changed || record.mailId == kVolumeParaPeers.stored) {
    if (!record.data) return;
    const auto& notice = *reinterpret_cast<const HVolumeParaNotice*>(record.data);
    Store(notice);
    // The render view and its areas hear their changes from the
    // transmitter themselves.
    // What shows the image's values (its keys among them) hears of a change
    // from its transmitter while it is on show.
    if (record.mailId == kVolumeParaPeers.changed && IsShown()) {
      HImgParaValue change{static_cast<int32_t>(notice.publishMail), 0, notice.value};
      SendMail(kRenderTransmitterId, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(&change));
    }
    return;
  }
  HImg::OnChildNotify(record);
}

bool HVolumeRenderImage::CutsMayGoFor(const HMessage& record) {
  if (!m_facade.IsVolumeActive()) return true;
  const uint8_t op = record.param & 0xFF;
  using namespace VolumeParaOp;
  const bool changing = op <= kSet || op == kClear || op == kSetOn || op == kToggle;
  bool confirm = false;
  if (record.mailId == VolumeRenderMail::kAdjustingVoiMail)
    confirm = changing && !m_adjustingVoi->Value() && op != kClear && (op != kSet || record.data != 0);
  else if (record.mailId == VolumeControls::kFreehandQuality.paraMail)
    confirm = changing;
  return !confirm || m_cutHistory->ConfirmClear() != 0;
}

bool HVolumeRenderImage::Route(HMessage& record) {
  const auto channel = static_cast<size_t>((record.param >> 8) & 0xFF);
  // Refused, the mail is dropped as handled.
  if (!CutsMayGoFor(record)) return true;
  HObject* to = nullptr;
  switch (record.mailId) {
    case VolumeControls::kZoom.paraMail: to = m_zoom; break;
    case VolumeControls::kViewDirection.paraMail: to = m_direction; break;
    case VolumeControls::kViewRotation.paraMail: to = &m_direction->Rotation(); break;
    case VolumeControls::kInitialRotation.paraMail: to = m_views[0]->InitialRotation(); break;
    case VolumeControls::kFreehandQuality.paraMail: to = m_freehandQuality; break;
    case kViewValid: if (channel < 4) to = &m_views[channel]->Valid(); break;
    case kViewRect: if (channel < 4) to = &m_views[channel]->Rect(); break;
    case 24850: to = m_sceneSize; break;
    case VolumeLayoutControls::kLayoutSelect.paraMail: to = &m_layoutting->LayoutSelect(); break;
    case VolumeLayoutControls::kRenderSelect.paraMail: to = &m_layoutting->RenderSelect(); break;
    case kSectionMap: case kSectionColourOn: to = m_sectionColour; break;
    case kBPostProcMode.numberMail: case IMG_MAIL_GRAY_CURVE: case IMG_MAIL_GRAY_REJECTION: case IMG_MAIL_GRAY_GAMMA:
      to = m_sectionColour;
      break;
    case HVolumeCutToolkit::kSwitchMail: to = &m_cutToolkit->Switch(); break;
    case HVolumeCutToolkit::kToolMail: to = &m_cutToolkit->Tool(); break;
    case HVolumeCutToolkit::kDepthMail: to = &m_cutToolkit->Depth(); break;
    case HVolumeCutToolkit::kFullDepthMail: to = &m_cutToolkit->FullDepth(); break;
    case VolumeRenderMail::kAdjustingVoiMail: to = m_adjustingVoi; break;
    case VolumeRenderMail::kShowSliceMarkMail: to = m_showSliceMark; break;
    case VolumeRenderMail::kSliceMarkStyleMail: to = m_sliceMarkStyle; break;
    case VolumeGeometryMail::kCoordA: to = m_coords[0]; break;
    case VolumeGeometryMail::kCoordB: to = m_coords[1]; break;
    case VolumeGeometryMail::kCoordC: to = m_coords[2]; break;
    case VolumeGeometryMail::kVoi: to = m_voi; break;
    case VolumeGeometryMail::kCamber: to = m_camber; break;
    case VolumeRenderMail::kCaptureBoxCurveMail: to = m_curver; break;
    default:
      if (m_texture->IsOwnMail(record.mailId)) to = m_texture;
      break;
  }
  if (!to) return false;
  // A value set from a key reaches what follows it (the parameter area's
  // lines) at the end of one batch, as the chief's own changes do.
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  std::optional<HChangeBatchScope> batch;
  if (op <= VolumeParaOp::kSet || op == VolumeParaOp::kClear || op == VolumeParaOp::kSetOn ||
      op == VolumeParaOp::kToggle)
    batch.emplace();
  m_facade.BeginUpdate();
  const int32_t levelA = m_texture->Record().Group()[6];
  to->OnMail(record);
  if (record.mailId == VolumeRenderMail::kLevelA && m_texture->Record().Group()[6] != levelA) BeginQuickRender();
  m_facade.EndUpdate();
  return true;
}

bool HVolumeRenderImage::Handle(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_LONG_IDLE: OnIdle(); return true;
    case VolumeRenderMail::kCaptureBoxResetCurve:
      // The VOI's upper face as the capture started it; the trackball goes
      // on bending it from there.
      m_facade.BeginUpdate();
      m_camber->SetValue(m_sceneAlgm.GetInitialCamberPoint());
      m_facade.EndUpdate();
      if (AdjustedVoiSection()) m_voiFactor = HVoiViewFind::kBendFactor;
      record.result = SendMail(VolumeCutMail::kViewFindingId, HVolumeScanViewFind::kCurveRowMail, 0, 0);
      return true;
    case VolumeRenderMail::kDescribeHandSweepMail: record.result = DescribeHandSweep() ? 1 : 0; return true;
    case IMG_MAIL_GRAY_MAP: m_sectionColour->EditCurve(); return true;
    case kStartRendering:
      PushImageGeometry();
      StartRendering();
      return true;
    case kStopRendering: StopRendering(); return true;
    case kSnapshotScene: SnapshotScene(); return true;
    case kRestoreScene: RestoreScene(record.data != 0); return true;
    case kFitOnStart: m_fitOnStart = record.data != 0; return true;
    case kRenderLevelMail:
      m_facade.SetArgument(&HVolumeRenderArgumentSet::RenderParam8, static_cast<float>(record.data) / 100.0F);
      return true;
    case kCoordinateReset: {
      const int32_t view = (record.param >> 8) & 0xFF;
      if (view == 0 && record.data < 0) {
        RefitView();
      } else if (view == 2 && (record.param & 0xFF) == 0) {
        m_facade.BeginUpdate();
        m_coords[2]->SetValue(H3DCoordinateSystem<float>{});
        m_facade.EndUpdate();
      }
      return true;
    }
    case IMG_MAIL_CURRENT_MAP: {
      const int32_t view = (record.param >> 8) & 0xFF;
      const std::vector<int32_t>& table = view == 0 ? m_texture->PseudoColor().Table() : m_sectionColour->Table();
      record.result = view <= 3 && table.size() >= 256 ? reinterpret_cast<intptr_t>(table.data()) : 0;
      return true;
    }
    // The capture mode the shown volume was taken in, for the cine save and
    // the 4D review keys (the capture parameters answer the next one's).
    case kCaptureModeMail:
      if ((record.param & 0xFF) != VolumeParaOp::kQuery) return false;
      record.result = m_image.dataCaptureMode;
      return true;
    case kCaptureBoxRoiMail:
      if ((record.param & 0xFF) == VolumeParaOp::kSet && record.data) {
        const auto* boxes = reinterpret_cast<const HVolumeBoxSetAgain*>(record.data);
        m_facade.BeginUpdate();
        m_voi->SetValue(RefitVoi(m_voi->Value(), boxes->captured, boxes->box));
        m_facade.EndUpdate();
      }
      return true;
    case kExternalScene: {
      const bool was = m_externalScene;
      m_externalScene = record.data != 0;
      if (m_externalScene) m_settle.Stop();
      // The recorded frames shown give way to the scene as it stands.
      if (was && !m_externalScene && m_rendering) {
        m_facade.BeginUpdate();
        PushScene(false);
        m_facade.EndUpdate();
      }
      record.result = m_externalScene ? 1 : 0;
      return true;
    }
    case kSectionMove: {
      // Sections 1 to 3 of this frame; the VOI's own sections are not here.
      const int32_t which = (record.param >> 8) & 0xFF;
      if (which >= 1 && which <= 3 && record.data) MoveSection(which - 1, reinterpret_cast<const int32_t*>(record.data));
      return true;
    }
    case VolumeGeometryMail::kRotate:
      m_facade.BeginUpdate();
      RotateCoordinates(record.param, reinterpret_cast<const float*>(record.data));
      m_facade.EndUpdate();
      return true;
    case VolumeGeometryMail::kAttachVoi:
      if (record.data) m_voiFrame->AttachVoi(m_voi, m_camber);
      else m_voiFrame->DetachVoi();
      return true;
    case VolumeGeometryMail::kDrag:
    case VolumeGeometryMail::kSize:
    case VolumeGeometryMail::kCurve:
      m_facade.BeginUpdate();
      RouteVoiSection(record);
      m_facade.EndUpdate();
      return true;
    case kRotateView:
      m_sceneAlgm.RotateRenderView((record.param >> 8) & 0xFF, reinterpret_cast<const float*>(record.data));
      return true;
    // Only the volume's own readers ask for kind 6; an asker of any image's
    // proxy (kind 10) takes the answer for a scan image's and gets none.
    case IMG_MAIL_QUERY_PROXY:
      record.result =
          (record.param & 0xFF) == IVolumeRenderQuery::kProxyKind ? reinterpret_cast<intptr_t>(&m_proxy) : 0;
      return true;
    default:
      if (HVolumeCutHistory::IsHistoryMail(record.mailId)) {
        m_cutHistory->OnMail(record);
        return true;
      }
      return Route(record);
  }
}

void HVolumeRenderImage::OnMail(HMessage& record) {
  if (!Handle(record)) HImg::OnMail(record);
}

void HVolumeRenderImage::QueryPara(HImgParaQuery* query) {
  if (!query) return;
  HMessage record(this, GetObjectId(), query->mailId, query->param, query->data);
  Handle(record);
  query->result = record.result;
}

void HVolumeRenderImage::GetParaValue(HImgParaValue* value) {
  if (!value) return;
  // The whole set asked for: a copy of it into the asker's holder (the 4D
  // cine keeps it beside the volume), given back as the whole record.
  if (value->paraId == HImgIds::kWholeRecord) {
    // The copy takes what reaches the cine later as this record takes it.
    struct Kept : HImgKeptRecord {
      explicit Kept(const HVolumeImgParaRec& r) : record(r) {}
      void Take(int32_t id, intptr_t v) override { record.Store(id, v); }
      const void* Get() const override { return &record; }
      float FrameRate() const override { return record.value2164; }
      HVolumeImgParaRec record;
    };
    if (value->value)
      *reinterpret_cast<std::shared_ptr<HImgKeptRecord>*>(value->value) = std::make_shared<Kept>(m_image);
    return;
  }
  // What the records hold answers first (by address where the value is a
  // record of its own), then the views' values by the channel (coordinate
  // systems A and B are known there without an answer: the asker's word
  // stays); the rest is asked of the parameters.
  if (intptr_t v = value->value;
      m_proxy.QueryValue(value->paraId, &v) || m_proxy.QueryChannelValue(value->subCode & 0xFF, value->paraId, &v)) {
    value->value = v;
    return;
  }
  HMessage record(this, GetObjectId(), value->paraId,
                  static_cast<uint16_t>((value->subCode & 0xFF) << 8 | VolumeParaOp::kQuery), value->value);
  if (Handle(record)) value->value = record.result;
}

void HVolumeRenderImgQueryProxy::GetTextureWords(int32_t (&words)[kTextureWords]) const {
  const HVolumeTextureRecord& t = m_rec.texture;
  size_t i = 0;
  words[i++] = t.mode;
  for (const auto& group : t.groups)
    for (int32_t w : group) words[i++] = w;
  words[i] = t.set;
}

bool HVolumeRenderImgQueryProxy::IsRenderValid(int32_t view) const {
  return view >= 0 && view < 4 && m_rec.valid[static_cast<size_t>(view)];
}

bool HVolumeRenderImgQueryProxy::GetRenderRect(int32_t view, int32_t (&out)[4]) const {
  if (view < 0 || view >= 4) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return false;
  }
  const HRect& r = m_rec.rects[static_cast<size_t>(view)];
  out[0] = r.left, out[1] = r.top, out[2] = r.right, out[3] = r.bottom;
  return true;
}

void HVolumeRenderImgQueryProxy::GetViewUnitSize(float (&out)[3], int32_t view) const {
  const std::array<float, 3> u = m_scene ? m_scene->GetViewUnitSize(view) : std::array<float, 3>{};
  std::copy(u.begin(), u.end(), out);
}

float HVolumeRenderImgQueryProxy::GetViewScale(int32_t view) const {
  (void)view;
  if (!m_scene || !m_facade) return 0.0F;
  HVolumeRenderGeometry geometry;
  m_facade->GetRenderGeometry(geometry);
  m_facade->SendRenderGeometryCommand(geometry);
  return m_scene->GetRenderScale(geometry, m_facade->CurrentData().CopyData().factor2) / 10.0F;
}

float HVolumeRenderImgQueryProxy::GetScaleProduct() const {
  return m_facade ? m_facade->CurrentData().CopyData().factor1 : 0.0F;
}

float HVolumeRenderImgQueryProxy::GetBFloat() const { return m_facade ? m_facade->CurrentData().CopyData().angle : 0.0F; }

bool HVolumeRenderImgQueryProxy::SectionView(int32_t view, int32_t& width, int32_t& height,
                                             std::array<float, 3>& unit) const {
  if (view < 1 || view > 3 || !m_scene) return false;
  const HRect& r = m_rec.rects[static_cast<size_t>(view)];
  width = r.right - r.left;
  height = r.bottom - r.top;
  unit = m_scene->GetViewUnitSize(view);
  return width > 0 && height > 0 && unit[0] > 0.0F && unit[1] > 0.0F;
}

bool HVolumeRenderImgQueryProxy::GetSectionCrossPoint(int32_t (&out)[2], int32_t view) const {
  out[0] = out[1] = 0;
  int32_t w = 0, h = 0;
  std::array<float, 3> unit{};
  if (!SectionView(view, w, h, unit)) return false;
  // The other sections pass through the origin of coordinate system C,
  // on the voxels they show.
  H3DCoordinateSystem<float> c;
  std::copy(std::begin(m_rec.coordinates[2]), std::end(m_rec.coordinates[2]), c.v);
  const std::array<float, 2> at = HVolumeSceneAlgorithm::ShownCrossing(view - 1, c, m_scene->GetShownSides());
  // A plane at the volume's face crosses on the picture's first or last
  // pixel (the face itself is the picture's edge, half a pixel further).
  const float across = 0.5F - 0.5F * unit[0], down = 0.5F - 0.5F * unit[1];
  const std::array<int32_t, 2> p = HVolumeSceneAlgorithm::SectionToViewPoint(
      w, h, unit, {std::clamp(at[0], -across, across), std::clamp(at[1], -down, down)});
  out[0] = p[0], out[1] = p[1];
  return true;
}

bool HVolumeRenderImgQueryProxy::GetSectionVoiRect(int32_t (&out)[4], int32_t view) const {
  out[0] = out[1] = out[2] = out[3] = 0;
  int32_t w = 0, h = 0;
  std::array<float, 3> unit{};
  if (!SectionView(view, w, h, unit)) return false;
  HVolumeVoi voi;
  std::memcpy(static_cast<void*>(&voi), m_rec.voi, sizeof voi);
  const HVolumeVoi b = HVolumeSceneAlgorithm::VoiToSection(view - 1, voi);
  const float box[4] = {b.xMin, b.xMax, b.yMin, b.yMax};
  const std::array<int32_t, 4> r = HVolumeSceneAlgorithm::BoxToViewRect(w, h, unit, box);
  std::copy(r.begin(), r.end(), out);
  return true;
}

bool HVolumeRenderImgQueryProxy::GetSectionCurvePoint(int16_t (&out)[2], int32_t view) const {
  out[0] = out[1] = 0;
  int32_t w = 0, h = 0;
  std::array<float, 3> unit{};
  if (!SectionView(view, w, h, unit)) return false;
  HVolumeVoi voi;
  std::memcpy(static_cast<void*>(&voi), m_rec.voi, sizeof voi);
  const H3DCoordinate<float> camber{m_rec.camber[0], m_rec.camber[1], m_rec.camber[2]};
  const std::array<int32_t, 2> p = HVolumeSceneAlgorithm::SectionToViewPoint(
      w, h, unit, HVolumeSceneAlgorithm::CurvePointInSection(view - 1, voi, camber));
  for (size_t i = 0; i < 2; ++i)
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(p[i], INT16_MIN, INT16_MAX));
  return true;
}

std::vector<HPoint> HVolumeRenderImgQueryProxy::GetSectionCurveLine(HPoint control, HPoint a, HPoint b) {
  // The bend is a parabola about the VOI's middle, as the preview's VOI
  // edge draws its curved side.
  return HVolumeVoiUpEdge::CurvePolyline(control, a, b);
}

bool HVolumeRenderImgQueryProxy::QueryChannelValue(int32_t channel, int32_t mailId, intptr_t* out) const {
  if (channel < 0 || channel >= 4) return false;
  const auto view = static_cast<size_t>(channel);
  intptr_t v = 0;
  switch (mailId) {
    case VolumeRenderMail::kViewValid: v = m_rec.valid[view] ? 1 : 0; break;
    case VolumeRenderMail::kViewRect: v = reinterpret_cast<intptr_t>(&m_rec.rects[view]); break;
    case VolumeGeometryMail::kCoordC: v = reinterpret_cast<intptr_t>(m_rec.coordinates[2]); break;
    case VolumeGeometryMail::kCoordA:
    case VolumeGeometryMail::kCoordB: return true;
    default: return false;
  }
  if (out) *out = v;
  return true;
}

namespace {
// The ids the record answers with the address of a value of its own: the
// VOI, the scene render size, the VOI curver and camber points, the ROI,
// the texture settings and the section colour entries. No 32-bit answer
// holds one.
bool AnswersAddress(int32_t mailId) {
  switch (mailId) {
    case VolumeGeometryMail::kVoi: case 24850: case VolumeRenderMail::kCaptureBoxCurveMail: case VolumeGeometryMail::kCamber:
    case VolumeRenderMail::kCaptureBoxRoiMail: case VolumeRenderMail::kTextureRecord: case IMG_MAIL_GRAY_CURVE:
      return true;
    default: return HVolumeImgParaRec::AnswersAddress(mailId);
  }
}
}  // namespace

bool HVolumeRenderImgQueryProxy::QueryValue(int32_t mailId, int32_t* out) const {
  intptr_t v = 0;
  const bool known = !AnswersAddress(mailId) && QueryValue(mailId, &v);
  if (out) *out = known ? static_cast<int32_t>(v) : 0;
  return known;
}

bool HVolumeRenderImgQueryProxy::QueryValue(int32_t mailId, intptr_t* out) const {
  intptr_t v = 0;
  bool known = true;
  // The capture's values (its rate by address).
  if (intptr_t captured = 0; m_image.Query(mailId, captured)) {
    if (out) *out = captured;
    return true;
  }
  const auto address = [](const auto& value) { return reinterpret_cast<intptr_t>(&value); };
  switch (mailId) {
    case VolumeGeometryMail::kVoi: v = address(m_rec.voi); break;
    case 24850: v = address(m_rec.sceneSize); break;
    case VolumeRenderMail::kCaptureBoxCurveMail: v = address(m_rec.curver); break;
    case VolumeGeometryMail::kCamber: v = address(m_rec.camber); break;
    case VolumeRenderMail::kCaptureBoxRoiMail: v = address(m_rec.roi); break;
    case VolumeRenderMail::kTextureRecord: v = address(m_rec.texture); break;
    case IMG_MAIL_GRAY_CURVE: v = address(m_rec.colourTable); break;
    case VolumeControls::kZoom.paraMail: v = m_rec.zoom; break;
    case VolumeControls::kViewDirection.paraMail: v = m_rec.viewDirection; break;
    case VolumeControls::kViewRotation.paraMail: v = m_rec.viewRotation; break;
    case VolumeControls::kInitialRotation.paraMail: v = m_rec.initialRotation; break;
    case VolumeLayoutControls::kLayoutSelect.paraMail: v = m_rec.layoutSelect; break;
    case VolumeLayoutControls::kRenderSelect.paraMail: v = m_rec.renderSelect; break;
    case kTextureMode: v = m_rec.texture.mode; break;
    case kTextureSet: v = m_rec.texture.set; break;
    case kSectionMap: v = m_rec.sectionMap; break;
    case kSectionColourOn: v = m_rec.sectionColourOn ? 1 : 0; break;
    case kColourWord0: v = m_rec.texture.Group()[0]; break;
    case kColourWord1: v = m_rec.texture.Group()[1]; break;
    case kPseudoOn: v = m_rec.texture.Group()[3]; break;
    case kPseudoMap: v = m_rec.texture.Group()[4]; break;
    case VolumeRenderMail::kAdjustingVoiMail: v = m_rec.adjustingVoi ? 1 : 0; break;
    case VolumeRenderMail::kShowSliceMarkMail: v = m_rec.showSliceMark ? 1 : 0; break;
    case VolumeRenderMail::kSliceMarkStyleMail: v = m_rec.sliceMarkStyle; break;
    case VolumePreviewMail::kSwingType: v = m_rec.sweepType; break;
    case VolumePreviewMail::kSwingAngle: v = m_rec.sweepAngle; break;
    case VolumePreviewMail::kSwingRange: v = m_rec.sweepRange; break;
    case 24919: v = m_rec.freehandQuality; break;
    case 24986: v = m_rec.colourCount; break;
    case IMG_MAIL_GRAY_REJECTION: v = m_rec.lastColour[0]; break;
    case IMG_MAIL_GRAY_GAMMA: v = m_rec.lastColour[1]; break;
    default: known = false; break;
  }
  if (known && out) *out = v;
  return known;
}

bool HVolumeRenderImgQueryProxy::GetCutState(HVolumeCutHistoryMark& out) const {
  if (!m_cut) return false;
  out = m_cut->Value();
  return true;
}
