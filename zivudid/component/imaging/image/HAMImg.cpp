#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/image/HAMImg.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HFeParaValues.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {
constexpr int32_t kAmiAMKind = 9, kAmiAnyKind = 10;
// The set tells its image that another set was taken over.
constexpr int32_t kAmiSetChangedNotify = 4024;
constexpr int32_t kAmiValueReport = 65;
constexpr int32_t kAmiFrontEndColour = FE_COLOUR_KIND_SHOWN;
constexpr double kAmiPointTolerance = 0.0001;
constexpr float kAmiLengthTolerance = 0.001f;
}  // namespace

void HAnatomicMMarkModel::SetLine(double x0, double y0, double x1, double y1, double lineLength) {
  state = 0;
  included = 0;
  points = {MarkPoint{x0, y0}, MarkPoint{x1, y1}, MarkPoint{(x0 + x1) / 2, (y0 + y1) / 2}};
  length = static_cast<float>(lineLength);
}

bool HAnatomicMMarkModel::Equals(const HAnatomicMMarkModel& other) const {
  if (state != other.state || included != other.included || PointCount() != other.PointCount()) return false;
  for (int32_t i = 0; i < PointCount(); ++i) {
    const MarkPoint& a = points[static_cast<size_t>(i)];
    const MarkPoint& b = other.points[static_cast<size_t>(i)];
    if (std::fabs(a.x - b.x) >= kAmiPointTolerance || std::fabs(a.y - b.y) >= kAmiPointTolerance) return false;
  }
  return std::fabs(length - other.length) < kAmiLengthTolerance;
}

void AnatomicMMarkInfo::FillLine(AnatomicMLineInfo& entry, const HAnatomicMMarkModel& model) {
  entry.kind = model.GetKind();
  entry.state = model.state;
  entry.included = model.included;
  entry.length = model.length;
  entry.points.assign(model.points.begin(), model.points.begin() + model.PointCount());
}

namespace {
// The elements of the stored form, in their order.
constexpr int32_t kAmiEnabledTag = 1, kAmiStaleTag = 7, kAmiActiveTag = 2, kAmiSoloTag = 3, kAmiFirstLineTag = 4;
constexpr int32_t kAmiKindTag = 1, kAmiStateTag = 2, kAmiIncludedTag = 3, kAmiLengthTag = 4, kAmiCountTag = 5,
                  kAmiPointsTag = 6;

bool AddWord(uint32_t value, int32_t tag, HElement* group) {
  uint8_t b[4];
  PutLE32(b, value);
  return AddIntTagValue(b, 4, tag, group);
}

uint32_t FloatBits(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return bits;
}

// A value of exactly the field's size.
bool ReadExact(void* field, int32_t size, int32_t tag, HElement* group) {
  HElement* e = group->FindChild(HIntIDTag(tag));
  return e && !e->IsGroup() && e->GetLength() == static_cast<uint32_t>(size) && GetIntTagValue(field, size, tag, group);
}

bool ReadWord(uint32_t& value, int32_t tag, HElement* group) {
  uint8_t b[4];
  if (!ReadExact(b, 4, tag, group)) return false;
  value = GetLE32(b);
  return true;
}

bool WriteLine(const AnatomicMLineInfo& line, HElement* group) {
  const auto count = static_cast<int32_t>(line.points.size());
  bool ok = AddWord(static_cast<uint32_t>(line.kind), kAmiKindTag, group) &&
            AddWord(static_cast<uint32_t>(line.state), kAmiStateTag, group) &&
            AddIntTagValue(&line.included, 1, kAmiIncludedTag, group) &&
            AddWord(FloatBits(line.length), kAmiLengthTag, group) &&
            AddWord(static_cast<uint32_t>(count), kAmiCountTag, group);
  if (ok && count > 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 16);
    for (int32_t i = 0; i < count; ++i)
      for (int32_t c = 0; c < 2; ++c) {
        const double v = c == 0 ? line.points[static_cast<size_t>(i)].x : line.points[static_cast<size_t>(i)].y;
        uint64_t bits = 0;
        std::memcpy(&bits, &v, 8);
        for (int32_t k = 0; k < 8; ++k) bytes[static_cast<size_t>(i * 16 + c * 8 + k)] = static_cast<uint8_t>(bits >> (8 * k));
      }
    ok = AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), kAmiPointsTag, group);
  }
  return ok;
}

bool ReadLine(AnatomicMLineInfo& line, HElement* group) {
  uint32_t kind = 0, state = 0, lengthBits = 0, count = 0;
  uint8_t included = 0;
  if (!ReadWord(kind, kAmiKindTag, group) || !ReadWord(state, kAmiStateTag, group) ||
      !ReadExact(&included, 1, kAmiIncludedTag, group) || !ReadWord(lengthBits, kAmiLengthTag, group) ||
      !ReadWord(count, kAmiCountTag, group))
    return false;
  // The count is checked against its bound and the points' bytes before
  // anything is made for them.
  if (count > static_cast<uint32_t>(AnatomicMMarkInfo::kMaxPoints)) return false;
  line.points.clear();
  if (count > 0) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 16);
    if (!ReadExact(bytes.data(), static_cast<int32_t>(bytes.size()), kAmiPointsTag, group)) return false;
    line.points.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      for (int32_t c = 0; c < 2; ++c) {
        uint64_t bits = 0;
        for (int32_t k = 0; k < 8; ++k) bits |= static_cast<uint64_t>(bytes[i * 16 + static_cast<uint32_t>(c * 8 + k)]) << (8 * k);
        double v = 0;
        std::memcpy(&v, &bits, 8);
        (c == 0 ? line.points[i].x : line.points[i].y) = v;
      }
  }
  line.kind = static_cast<int32_t>(kind);
  line.state = static_cast<int32_t>(state);
  line.included = included;
  std::memcpy(&line.length, &lengthBits, 4);
  return true;
}
}  // namespace

bool AnatomicMMarkInfo::WriteGroup(HElement* parent, int32_t tag) const {
  if (!parent) return false;
  HIntIDTag t(tag);
  // Made whole before it joins the parent: a failed write leaves nothing.
  auto g = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  bool ok = AddIntTagValue(&enabled, 1, kAmiEnabledTag, g.get()) && AddIntTagValue(&stale, 1, kAmiStaleTag, g.get()) &&
            AddWord(static_cast<uint32_t>(activeIndex), kAmiActiveTag, g.get()) &&
            AddIntTagValue(&solo, 1, kAmiSoloTag, g.get());
  for (int32_t i = 0; ok && i < 3; ++i) {
    HIntIDTag lt(kAmiFirstLineTag + i);
    auto line = std::make_unique<HGroupElement>(TAG_KIND_INT, &lt);
    ok = WriteLine(lines[static_cast<size_t>(i)], line.get()) && g->AddChild(line.get());
    if (ok) line.release();
  }
  if (!ok || !parent->AddChild(g.get())) return false;
  g.release();
  return true;
}

bool AnatomicMMarkInfo::ReadGroup(HElement* parent, int32_t tag) {
  HElement* g = parent ? FindIntTagGroup(parent, tag) : nullptr;
  if (!g) return false;
  AnatomicMMarkInfo read;
  uint32_t active = 0;
  if (!ReadExact(&read.enabled, 1, kAmiEnabledTag, g) || !ReadExact(&read.stale, 1, kAmiStaleTag, g) ||
      !ReadWord(active, kAmiActiveTag, g) || !ReadExact(&read.solo, 1, kAmiSoloTag, g))
    return false;
  read.activeIndex = static_cast<int32_t>(active);
  for (int32_t i = 0; i < 3; ++i) {
    HElement* line = FindIntTagGroup(g, kAmiFirstLineTag + i);
    if (!line || !ReadLine(read.lines[static_cast<size_t>(i)], line)) return false;
  }
  *this = std::move(read);
  return true;
}

void HAnatomicMMarkModelPack::CopyFrom(const HAnatomicMMarkModelPack& other) {
  enabled = other.enabled;
  stale = other.stale;
  activeIndex = other.activeIndex;
  solo = other.solo;
  m_models = other.m_models;
}

bool HAnatomicMMarkModelPack::Equals(const HAnatomicMMarkModelPack& other) const {
  if (enabled != other.enabled || stale != other.stale || activeIndex != other.activeIndex || solo != other.solo)
    return false;
  for (int32_t i = 0; i < kLines; ++i)
    if (!GetModel(i).Equals(other.GetModel(i))) return false;
  return true;
}

void HAnatomicMMarkModelPack::Reset() {
  enabled = stale = solo = 0;
  activeIndex = 0;
  m_models = {};
}

AnatomicMMarkInfo HAnatomicMMarkModelPack::ToInfo() const {
  AnatomicMMarkInfo info;
  info.enabled = enabled;
  info.stale = stale;
  info.activeIndex = activeIndex;
  info.solo = solo;
  for (int32_t i = 0; i < kLines; ++i) AnatomicMMarkInfo::FillLine(info.lines[static_cast<size_t>(i)], GetModel(i));
  return info;
}

void HAnatomicMMarkModelPack::RestoreFrom(const AnatomicMMarkInfo& info) {
  enabled = info.enabled;
  stale = info.stale;
  activeIndex = info.activeIndex >= 0 && info.activeIndex < kLines ? info.activeIndex : 0;
  solo = info.solo;
  for (int32_t i = 0; i < kLines; ++i) {
    const AnatomicMLineInfo& e = info.lines[static_cast<size_t>(i)];
    HAnatomicMMarkModel& m = m_models[static_cast<size_t>(i)];
    m = HAnatomicMMarkModel{};
    if (e.kind != HAnatomicMMarkModel::kStraight && e.kind != HAnatomicMMarkModel::kCurve) continue;
    m.kind = e.kind;
    m.state = e.state;
    m.included = e.included;
    m.length = e.length;
    const size_t n = std::min(e.points.size(), static_cast<size_t>(m.PointCount()));
    std::copy_n(e.points.begin(), n, m.points.begin());
  }
  NotifyParent(kAmiSetChangedNotify, kWholeSet, 0);
}

void HAnatomicMMarkModelPack::NotifyStale() {
  stale = 1;
  NotifyParent(kAmiSetChangedNotify, kStale, 0);
}

int32_t HAnatomicMMarkModelPack::ChangeCode(int32_t kind, int32_t index) {
  switch (kind) {
    case 0: return kWholeSet;
    case 1: return index >= 0 && index < kLines ? kSelected + index : 0;
    case 2: return index >= 0 && index < kLines ? kMoved + index : 0;
    default: return -1;
  }
}

void HAnatomicMMarkModelPack::OnMail(HMessage& record) {
  switch (record.mailId) {
    case AM_MAIL_QUERY_LINES:
      record.result = reinterpret_cast<intptr_t>(this);
      return;
    case AM_MAIL_APPLY_LINES: {
      const auto* source = reinterpret_cast<const HAnatomicMMarkModelPack*>(record.data);
      // A set handed to itself, or none, or one equal to this, changes
      // nothing.
      if (!source || source == this || Equals(*source)) return;
      CopyFrom(*source);
      // The active index always names a line.
      if (activeIndex < 0 || activeIndex >= kLines) activeIndex = 0;
      if (const int32_t code = ChangeCode(record.param >> 8, record.param & 0xFF); code >= 0)
        NotifyParent(kAmiSetChangedNotify, static_cast<uint16_t>(code), 0);
      record.result = 1;
      return;
    }
    default:
      HObject::OnMail(record);
  }
}

namespace {
constexpr uint16_t kAmiSetOp = 4;
// The image-state record's default: every kind may show.
constexpr std::array<bool, HBeAMColorMode::kModes> kAmiAvailableByDefault{true, true, true, true};
}  // namespace

HBeAMColorMode::HBeAMColorMode(HObject* parent) : HObject(parent, kLocalId) {}

void HBeAMColorMode::OnMail(HMessage& record) {
  const int32_t id = record.mailId;
  if (id == kModeMail) {
    SetMode(static_cast<int32_t>(record.data));
    record.result = m_mode;
    return;
  }
  if (id >= kFirstAvailableMail && id < kFirstAvailableMail + kModes) {
    SetAvailable(id - kFirstAvailableMail + 1, record.data != 0);
    return;
  }
  switch (id) {
    case kVelocityKey:
    case kPowerKey:
    case kBKey:
    case 25143:
    case 25144:
      record.result = SelectModeByKey(id, static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    default:
      HObject::OnMail(record);
  }
}

void HBeAMColorMode::SetFrontEndMode(int32_t feMode) {
  m_feMode = feMode;
  SetMode(feMode);
}

void HBeAMColorMode::SetMode(int32_t mode) {
  const int32_t value = m_feMode == 0 ? 0 : std::clamp(mode, 0, kModes);
  if (value == m_mode) return;
  m_mode = value;
  m_changed[0] = true;
  Update();
}

void HBeAMColorMode::SetAvailable(int32_t mode, bool on) {
  if (mode < 1 || mode > kModes || m_available[static_cast<size_t>(mode - 1)] == on) return;
  m_available[static_cast<size_t>(mode - 1)] = on;
  m_changed[static_cast<size_t>(mode)] = true;
  Update();
}

bool HBeAMColorMode::SelectModeByKey(int32_t mailId, int32_t requested) {
  if (requested == 0) return false;
  int32_t next = m_mode;
  const bool velocityFamily = m_mode == 1 || m_mode == 3, powerFamily = m_mode == 2 || m_mode == 4;
  if (mailId == kVelocityKey) {
    if (m_mode == 0 && (requested == 1 || requested == 3)) next = requested;
    else if (velocityFamily) next = 0;
  } else if (mailId == kPowerKey) {
    if (m_mode == 0 && (requested == 2 || requested == 4)) next = requested;
    else if (powerFamily) next = 0;
  }
  // The B key and the tissue keys leave the strip's kind as it is.
  if (next == m_mode) return false;
  const int32_t before = m_mode;
  SetMode(next);
  return m_mode != before;
}

void HBeAMColorMode::ResetToDefault() {
  m_mode = 0;
  m_available = kAmiAvailableByDefault;
  m_changed.fill(true);
  Apply();
}

void HBeAMColorMode::Reapply() {
  m_changed.fill(true);
  Apply();
}

void HBeAMColorMode::Update() {
  Apply();
  SendValue();
}

// Whether flow may show follows the current kind's switch (none counts as
// allowed); a new kind makes the strip's colour look-ups again.
void HBeAMColorMode::Apply() {
  const bool any = std::find(m_changed.begin(), m_changed.end(), true) != m_changed.end();
  if (any) HDscParamFacade::GetInstance()->SetAMColorAvailable(IsAvailable(m_mode));
  if (m_changed[0]) HDscParamFacade::GetInstance()->ResetAMColorState();
}

void HBeAMColorMode::SendValue() {
  if (m_changed[0]) PublishMail(kModeChange, kAmiValueReport, m_mode);
  for (int32_t k = 1; k <= kModes; ++k)
    if (m_changed[static_cast<size_t>(k)])
      PublishMail(kFirstAvailableChange + k - 1, kAmiValueReport, m_available[static_cast<size_t>(k - 1)] ? 1 : 0);
  m_changed.fill(false);
}

HAMStrips AMStripsOf(const bool (&active)[3], float zoom, int32_t imageHeight) {
  HAMStrips strips;
  for (int32_t i = 0; i < 3; ++i)
    if (active[i]) strips.index[i] = strips.count++;
  if (strips.count == 0) return strips;
  strips.gap = strips.count > 1 ? static_cast<int32_t>(zoom * 10) : 0;
  const int32_t total = std::fabs(zoom - 1) < 0.0001f ? static_cast<int32_t>(zoom * 480) : imageHeight;
  strips.height = (total - (strips.count - 1) * strips.gap) / strips.count;
  return strips;
}

HAMStrips HAnatomicMMarkModelPack::Strips(float zoom, int32_t imageHeight) const {
  bool active[kLines];
  for (int32_t i = 0; i < kLines; ++i) active[i] = InStrip(i);
  return AMStripsOf(active, zoom, imageHeight);
}

double AMLineLength(float kept, double x0, double y0, double x1, double y1) {
  return kept > 0 ? kept : std::hypot(x1 - x0, y1 - y0);
}

HAMImgQueryProxy::HAMImgQueryProxy(const HAMImg* image) : HImgQueryProxy(image), m_amImage(image) {}

bool HAMImgQueryProxy::GetTimeMark() const { return m_amImage && m_amImage->GetDispParaRec().timeMark != 0; }

HAMImg::HAMImg(HObject* parent, int32_t id)
    : HImg(parent, id),
      m_lines(new HAnatomicMMarkModelPack(this, HAnatomicMMarkModelPack::kObjectId)),
      m_colourMode(new HBeAMColorMode(this)),
      m_pseudoColor(new HAMPseudoColor(this)),
      m_timeMark(new HDTimeMark(this, HDTimeMark::kAM)),
      m_proxy(std::make_unique<HAMImgQueryProxy>(this)) {
  // The strip's colour kind follows the front end's.
  SubscribeMail(kAmiFrontEndColour, COLOUR_MODE_PARAMETER_ID);
  m_pseudoColor->ResetToDefault();
  m_timeMark->ResetToDefault();
}

namespace {
// The engine has one strip: the image last shown in it, which alone takes
// it down (another area's image going off the screen leaves it).
const HAMImg* g_stripShown = nullptr;
}  // namespace

HAMImg::~HAMImg() {
  if (g_stripShown == this) g_stripShown = nullptr;
  m_proxy.reset();
}

void HAMImg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMG_MAIL_QUERY_PROXY:
      record.result = record.param == kAmiAMKind || record.param == kAmiAnyKind ? reinterpret_cast<intptr_t>(m_proxy.get()) : 0;
      return;
    // The line controller reaches the set through the image.
    case AM_MAIL_QUERY_LINES:
    case AM_MAIL_APPLY_LINES:
      m_lines->OnMail(record);
      return;
    // The pseudo-colour map the strip is drawn through; the strip has no
    // colour map of a colour mode to give (parameter 1).
    case IMG_MAIL_CURRENT_MAP:
      record.result = record.param == 1 ? 0 : reinterpret_cast<intptr_t>(StripMap());
      return;
    case kAmiFrontEndColour:
      m_colourMode->SetFrontEndMode(static_cast<int32_t>(record.data));
      return;
    case HBeAMColorMode::kModeMail:
    case HBeAMColorMode::kVelocityKey:
    case HBeAMColorMode::kPowerKey:
      m_colourMode->OnMail(record);
      return;
    default:
      if (record.mailId >= HBeAMColorMode::kFirstAvailableMail &&
          record.mailId < HBeAMColorMode::kFirstAvailableMail + HBeAMColorMode::kModes) {
        m_colourMode->OnMail(record);
        return;
      }
      HImg::OnMail(record);
  }
}

namespace {
HAMImg::LinesListener g_linesListener;
}  // namespace

void HAMImg::SetLinesListener(const LinesListener& listener) { g_linesListener = listener; }
const HAMImg::LinesListener& HAMImg::GetLinesListener() { return g_linesListener; }

void HAMImg::OnChildNotify(HChildMessage& record) {
  // The line set tells its change by a code alone; a child's value comes
  // with its record.
  if (record.mailId != kAmiSetChangedNotify || record.data != 0) return HImg::OnChildNotify(record);
  const int32_t code = record.param;
  using Pack = HAnatomicMMarkModelPack;
  if ((code < Pack::kSelected || code > Pack::kWholeSet) && code != Pack::kStale) return;
  // The display record carries the set as it stands, so that a stored
  // image keeps the lines its trace was taken along.
  m_dispRec.lineSet = m_lines->ToInfo();
  // The strips and the current-line marks follow the new set.
  PublishMail(kLinesChange, kAmiValueReport, 0);
  RecordChange(kLinesChange, kAmiValueReport, 0);
  // Only lines moved, placed or switched change what is sampled.
  if (code >= Pack::kMoved && code <= Pack::kWholeSet) RefreshLines();
}

void HAMImg::RefreshLines() {
  if (const LinesListener listener = g_linesListener; listener.changed) listener.changed(listener.user);
}

void HAMImg::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // The images of the other areas share the strip: only the one shown
  // places it.
  if (IsActive()) HDscParamFacade::GetInstance()->SetAmRect(x, y, width, height);
}

void HAMImg::ApplyActive(bool active) {
  HDscParamFacade& strips = *HDscParamFacade::GetInstance();
  if (active) {
    g_stripShown = this;
    strips.SetAmRect(GetRectX(), GetRectY(), GetRectWidth(), GetRectHeight());
    strips.ShowAmImage(true);
  } else if (!g_stripShown || g_stripShown == this) {
    g_stripShown = nullptr;
    strips.ShowAmImage(false);
  }
  if (active) {
    ApplyStripMap();
    // The strip shown sweeps at its own image's speed.
    ApplyAMRateIndex(m_paraRec.sweepSpeed);
  }
  HImgCinePartition* cine = GetCineObject();
  if (!cine || !IsLive()) return;
  if (active)
    cine->BeginCapture();
  else
    cine->Hold();
}

void HAMImg::Unfreeze() {
  HImg::Unfreeze();
  if (!IsActive()) ApplyActive(false);
}

void HAMImg::ResetImage() {
  m_lines->Reset();
  m_paraRec.Reset();
  m_colourMode->ResetToDefault();
  m_pseudoColor->ResetToDefault();
  m_timeMark->ResetToDefault();
  if (IsActive()) ApplyStripMap();
  HImg::ResetImage();
  PublishMail(kLinesChange, kAmiValueReport, 0);
  RecordChange(kLinesChange, kAmiValueReport, 0);
}

namespace {
bool DrawsTheStrip(int32_t paraId) {
  return paraId == kAMPostProcMode.switchTarget || paraId == kAMPostProcMode.indexTarget ||
         paraId == kAMPostProcMode.setTarget;
}
constexpr int32_t kAmiQueryOp = 9;
// The curve dialog's mails on the strip's gray map record.
bool IsGrayCurveMail(int32_t mailId) {
  return mailId == AM_MAIL_GRAY_CURVE || mailId == AM_MAIL_GRAY_REJECTION || mailId == AM_MAIL_GRAY_GAMMA;
}
}  // namespace

void HAMImg::SetDispParaValue(HImgParaValue* value) {
  if (!value) return;
  m_dispRec.SetByParaId(value->paraId, value->value);
  if (DrawsTheStrip(value->paraId)) ShowEditedMap();
  // What changed is told only while anatomical M is on.
  if (SendMail(HAMOnOff::kObjectId, HAMOnOff::kMail, kAmiQueryOp, 0) != 1) return;
  SendMail(AM_IMAGE_TRANSMITTER_ID, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(value));
  HImg::PublishParaValue(value);
}

namespace {
// The B values the lines' places on the scan depend on.
constexpr int32_t kAmiScanParaIds[] = {1900, 1914, 1940, 1901, 1989, 1913, 1967};
constexpr int32_t kAmiProbeParaId = 1977;
bool SameScan(const HAMImgParaFields& a, const HAMImgParaFields& b) {
  constexpr float kRangeTolerance = 1e-4f;
  return a.depthLevel == b.depthLevel && a.bDispDensity == b.bDispDensity && a.bSteer == b.bSteer &&
         (a.trapezia != 0) == (b.trapezia != 0) && (a.scanZoom != 0) == (b.scanZoom != 0) &&
         std::fabs(a.bLineRange[0] - b.bLineRange[0]) < kRangeTolerance &&
         std::fabs(a.bLineRange[1] - b.bLineRange[1]) < kRangeTolerance && a.bPointRange[0] == b.bPointRange[0] &&
         a.bPointRange[1] == b.bPointRange[1];
}
}  // namespace

void HAMImg::CheckLines(const HAMImgParaFields& next) {
  if (next.probeId != m_paraRec.probeId || next.probeType != m_paraRec.probeType) m_lines->DeclareUnusable();
  if (!SameScan(next, m_paraRec)) m_lines->NotifyStale();
}

void HAMImg::CheckLinesAgainstValue(const HImgParaValue& value) {
  const bool scan =
      std::find(std::begin(kAmiScanParaIds), std::end(kAmiScanParaIds), value.paraId) != std::end(kAmiScanParaIds);
  if (!scan && value.paraId != kAmiProbeParaId) return;
  // The value as the record would hold it, compared with what it holds.
  HAMImgParaRec next = m_paraRec;
  next.SetByParaId(value.paraId, value.value);
  CheckLines(next);
}

void HAMImg::SetParaValue(HImgParaValue* value) {
  if (!value) return;
  if (value->paraId == HImgIds::kBatch) {
    const auto* batch = reinterpret_cast<const std::vector<HImgParaValue>*>(value->value);
    if (!batch) return;
    for (const HImgParaValue& v : *batch) {
      CheckLinesAgainstValue(v);
      m_paraRec.SetByParaId(v.paraId, v.value);
    }
    for (const HImgParaValue& v : *batch) {
      ApplyValue(v.paraId);
      HImg::PublishParaValue(&v);
      AnnounceScanValue(v);
    }
    return;
  }
  if (value->paraId == HImgIds::kWholeRecord) {
    if (const auto* record = reinterpret_cast<const HAMImgParaRec*>(value->value)) ApplyParaRec(*record);
  } else {
    CheckLinesAgainstValue(*value);
    m_paraRec.SetByParaId(value->paraId, value->value);
    ApplyValue(value->paraId);
  }
  HImg::PublishParaValue(value);
  AnnounceScanValue(*value);
}

// The line controller fits the lines once this image holds the scan they
// moved on: what moves the scan is told through the image's transmitter
// (which tells only for the image it serves).
void HAMImg::AnnounceScanValue(const HImgParaValue& value) {
  const bool scan = value.paraId == kAmiProbeParaId || value.paraId == HImgIds::kWholeRecord ||
                    std::find(std::begin(kAmiScanParaIds), std::end(kAmiScanParaIds), value.paraId) !=
                        std::end(kAmiScanParaIds);
  if (scan) SendMail(AM_IMAGE_TRANSMITTER_ID, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(&value));
}

void HAMImg::ApplyValue(int32_t paraId) {
  // The trace's time base: a new B frame rate, or a new sweep speed (the
  // engine's line period first), sends the lines again with it.
  constexpr int32_t kFrameRate = 1942, kSweepSpeed = 1981;
  if (paraId == kSweepSpeed) ApplyAMRateIndex(m_paraRec.sweepSpeed);
  if (paraId == kSweepSpeed || paraId == kFrameRate) RefreshLines();
}

void HAMImg::ApplyParaRec(const HAMImgParaRec& record) {
  CheckLines(record);
  if (!record.IsEqual(m_paraRec)) static_cast<HAMImgParaFields&>(m_paraRec) = record;
  // A record put back (a cine reviewed) sweeps at its own speed.
  if (IsActive()) ApplyAMRateIndex(m_paraRec.sweepSpeed);
}

void HAMImg::ApplyDispParaRec(const HAMDispParaRec& record) {
  m_dispRec = record;
  // The lines come back where the record has them; the views and the
  // sampling list follow (the set tells its change).
  m_lines->RestoreFrom(record.lineSet);
  if (IsActive()) ApplyStripMap();
}

void HAMImg::ReceiveFeParameter(const HFeParaRecord& record) { SetFeParaValues(*this, record); }

void HAMImg::StoreDispParaValue(HImgParaValue* value) {
  if (value) m_dispRec.SetByParaId(value->paraId, value->value);
}

void HAMImg::GetParaValue(HImgParaValue* value) {
  // The strip's tint, grey maps and time marks answer from the record they
  // report to.
  if (!value || !(m_pseudoColor->Takes(value->paraId) || IsGrayCurveMail(value->paraId) ||
                  m_timeMark->IsOwnMail(value->paraId)))
    return;
  intptr_t out = 0;
  if (m_dispRec.Query(value->paraId, out)) value->value = out;
}

void HAMImg::QueryPara(HImgParaQuery* query) {
  if (!query) return;
  query->result = 0;
  if (IsGrayCurveMail(query->mailId)) {
    HMessage mail(this, 0, query->mailId, query->param, query->data);
    HChiefChangeScope batch;
    EditGrayMap(mail);
    query->result = mail.result;
    return;
  }
  HObject* target = m_pseudoColor->Takes(query->mailId) ? static_cast<HObject*>(m_pseudoColor)
                    : m_timeMark->IsOwnMail(query->mailId) ? static_cast<HObject*>(m_timeMark)
                                                           : nullptr;
  if (!target) return;
  HMessage mail(this, 0, query->mailId, query->param, query->data);
  // A key's change reaches the views as one change set of its own.
  HChiefChangeScope batch;
  target->OnMail(mail);
  query->result = mail.result;
}

void HAMImg::EditGrayMap(HMessage& mail) {
  HAMDispParaFields& d = m_dispRec;
  HImgParaValue changed{};
  HPostProcess::EditShownMap(kAMGrayCurveMails, mail, d.grayCurve, d.grayFirst, d.graySecond, changed,
                             m_pseudoColor->GetGrayMaps());
  if (changed.paraId == 0) return;
  // The set keeps the edit, so that the map comes back edited when it is
  // chosen again.
  if (HPostProcess* maps = m_pseudoColor->GetGrayMaps()) maps->TakeEdit(d.grayCurve, d.grayFirst, d.graySecond);
  ShowEditedMap();
  HImg::PublishParaValue(&changed);
}

void HAMImg::ApplyStripMap() { HDscParamFacade::GetInstance()->SetAmColorMap(StripMap()); }

const uint32_t* HAMImg::StripMap() {
  const HAMDispParaFields& d = m_dispRec;
  m_stripMap = m_pseudoColor->DisplayPalette(d.grayCurve, d.grayFirst, d.graySecond, d.pseudoColorOn != 0);
  return m_stripMap.data();
}

void HAMImg::ShowEditedMap() {
  if (!IsActive()) return;
  ApplyStripMap();
  // The strip's bar takes the new map.
  constexpr int32_t kShownMapChange = 2293;
  RecordChange(kShownMapChange, 0, 0);
  // Live, the next columns take the map; a frozen strip takes no more.
  if (!IsLive()) HDscParamFacade::GetInstance()->RedrawAmStrip();
}
