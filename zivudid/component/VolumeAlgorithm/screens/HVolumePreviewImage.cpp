/*
 * Keeps the capture and first-render settings of a volume about to be taken, and tells their
 * changes. A setting mail goes through Forward to the child parameter that owns it; the child
 * answers with a notice, which OnChildNotify stores in m_rec and, for a change, publishes while
 * the image is shown. Choosing a package takes the same path, since ApplyPackage sets the children
 * one by one. Front end values take another way: SetParaValue puts them in m_volume, and the
 * captured ones are published from there. QueryBePara answers from both records without asking the
 * children.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumePreviewImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeDataClip.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderPackages.h"
#include "zivudid/component/imaging/image/HFeParaValues.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {
using namespace VolumePreviewMail;

// The texture's settings by mail: the word of the current group (-1 the
// mode, -2 the set), the change id, the bounds and the step.
// The colour maps of the 3D view are the palette's maps of this kind.
constexpr int32_t kColourMapKind = 4;
constexpr int32_t kTextureRecordMail = VolumeRenderMail::kTextureRecord;
constexpr int32_t kTextureRecordChanged = IVolume3DTexture::kRecordChanged;

// Both halves are read as unsigned 16-bit numbers: a stored -1 comes back as 65535.
int32_t Low16(intptr_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFF); }
int32_t High16(intptr_t v) { return static_cast<int32_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }
// The first number goes in the low half: {3, 5} packs to 5 * 65536 + 3 = 327683. This is the order
// Low16 and High16 take apart.
intptr_t Pack16(const int32_t (&pair)[2]) {
  return static_cast<intptr_t>((static_cast<uint32_t>(pair[1]) & 0xFFFF) << 16 | (static_cast<uint32_t>(pair[0]) & 0xFFFF));
}
}  // namespace

// The B line holds one point while the front end sweeps a volume, so the
// samples are counted by what a line uploads; a probe without samples has
// none but the first.
int32_t HVolumeImgParaRec::RowSample(int32_t row) {
  // Rows 0 to 479 are spread over the samples. With 512 samples, row 240 gives 256.5, cut to 256;
  // row 479 gives 512, which the clamp brings back to 511, the last sample.
  const int32_t count = HFeParamFacade::GetBPointsPerLine();
  if (count <= 0) return 0;
  const auto sample = static_cast<int32_t>(static_cast<float>(row) / 479.0f * static_cast<float>(count));
  return std::clamp(sample, 0, count - 1);
}

// The low half is the first row and the upper half the last.
void HVolumeImgParaRec::StoreRows(intptr_t rows) {
  sampleRange[0] = RowSample(Low16(rows));
  sampleRange[1] = RowSample(High16(rows));
}

// ------------------------------------------------------------ the records

bool HVolumeImgParaRec::Store(int32_t id, intptr_t value) {
  // True means the record has a place of its own for the value, and SetParaValue goes on to tell
  // it. False means the value was handed to the B record alone.
  switch (id) {
    // The rows are those the B record already holds; the new sample count is read from
    // HFeParamFacade, not taken from the value.
    case 1966:
      // The front end's samples moved under the same rows.
      sampleRange[0] = RowSample(bc.bPointRange[0]);
      sampleRange[1] = RowSample(bc.bPointRange[1]);
      bc.SetByParaId(id, value);
      return true;
    case 1967:
      StoreRows(value);
      bc.SetByParaId(id, value);
      return true;
    case 2001:
      pair2001[0] = Low16(value);
      pair2001[1] = High16(value);
      bc.SetByParaId(id, value);
      return true;
    case 2155: value2155 = static_cast<int32_t>(value); return true;
    case 2156: value2156 = static_cast<int32_t>(value); return true;
    // The value is an address here. The contents are copied, so the sender's buffer may go
    // afterwards; null keeps the old ones.
    case 2164:
      if (value) std::memcpy(&value2164, reinterpret_cast<const void*>(value), sizeof value2164);
      return true;
    case 2196: dataCaptureMode = static_cast<int32_t>(value); return true;
    case 2197: capturedSplay = static_cast<int32_t>(value); return true;
    // Judged by the capture mode stored at this moment: in a batch, a 2196 placed before the 2198
    // decides whether the quality is taken. The answer is true either way, so the quality that was
    // kept is told again.
    case 2198:
      // A freehand capture has no swept quality.
      if (dataCaptureMode != VolumeRenderMail::kFreehandCapture) capturedQuality = static_cast<int32_t>(value);
      return true;
    default:
      bc.SetByParaId(id, value);
      return false;
  }
}

// The ids come back in the list's order, and an id given twice appears twice. Its value is read
// from the record when told, so both tellings carry the last one.
std::vector<int32_t> HVolumeImgParaRec::StoreAll(const std::vector<HImgParaValue>& list) {
  std::vector<int32_t> stored;
  for (const HImgParaValue& v : list)
    if (Store(v.paraId, v.value)) stored.push_back(v.paraId);
  return stored;
}

// The values that are published when stored. For other ids out is left as it was.
bool HVolumeImgParaRec::CapturedValue(int32_t id, intptr_t& out) const {
  switch (id) {
    case 2196: out = dataCaptureMode; return true;
    case 2197: out = capturedSplay; return true;
    case 2198: out = capturedQuality; return true;
    default: return false;
  }
}

void HVolumeImgParaRec::TakeFrontEndValues(IVolumeImagingCore* core) {
  frontEndVolume = kFrontEndVolume;
  // Without a core, or when it has no geometry, the default geometry is taken, so nothing of an
  // earlier sweep or a half-filled answer stays behind.
  HVolumeScanGeometry swept;
  if (!core || !core->GetScanGeometry(swept)) swept = {};
  scan.motorCentreHundredths = swept.motorCentreHundredths;
  scan.motorRadiusMm = swept.motorRadiusMm;
}

bool HVolumeImgParaRec::Query(int32_t mailId, intptr_t& out) const {
  switch (mailId) {
    case 24846: out = value2155; return true;
    case 24847: out = value2156; return true;
    case VolumeRenderMail::kCaptureModeMail: out = dataCaptureMode; return true;
    case VolumeCaptureMail::kSplayMail: out = capturedSplay; return true;
    case VolumeCaptureMail::kQualityMail: out = capturedQuality; return true;
    // An address inside this record: it lasts as long as the record, and what it points to changes
    // with the next 2164.
    case VolumeRenderMail::kCaptureRateMail: out = reinterpret_cast<intptr_t>(&value2164); return true;
    // Both halves as they were given: the rows of 1967 as B keeps them.
    case 1967: out = Pack16(bc.bPointRange); return true;
    case 2001: out = Pack16(pair2001); return true;
    // The query works on a copy, so out changes only when the B record knows the mail.
    default: {
      // Some B queries fill what out points to.
      intptr_t b = out;
      if (!bc.Query(mailId, b)) return false;
      out = b;
      return true;
    }
  }
}

// Lets a caller with a 32-bit answer turn down the mails whose answer is a pointer, before it
// asks.
bool HVolumeImgParaRec::AnswersAddress(int32_t mailId) {
  return mailId == VolumeRenderMail::kCaptureRateMail || HImgParaRecord::QueriesAddress(HBCImgParaFields::Table(), mailId);
}

// ----------------------------------------------------------- capture mode

HVolumePreviewCaptureMode::HVolumePreviewCaptureMode(HObject* parent)
    : HVolumeIntParameter(parent, 3525, kCaptureMode, kCaptureModeChanged, {0, 0, 2, 1, false}, false) {}

bool HVolumePreviewCaptureMode::VolumeProbe() {
  return NotifyParent(VolumeCaptureMail::kVolumeProbeActive, 0, 0) != 0;
}

void HVolumePreviewCaptureMode::RestoreDefault() {
  const bool probe = VolumeProbe();
  // The first number is the count of allowed modes and the modes follow: {3, 0, 1, 2} offers all
  // three, {1, 2, 0, 0} offers mode 2 alone and the rest is filling.
  static constexpr int32_t kWithProbe[] = {3, 0, 1, 2}, kFreehandOnly[] = {1, 2, 0, 0};
  std::copy(std::begin(probe ? kWithProbe : kFreehandOnly), std::end(probe ? kWithProbe : kFreehandOnly), m_available);
  SetRange({Value(), probe ? 0 : 2, 2, 1, true});
  // Without a volume probe the mode is 2 whatever was used before. With one, the first reset gives
  // 1 and a later reset gives m_lastUsed, say 0 if the user had swept in mode 0.
  const int32_t fallback = probe ? 1 : 2;
  // The first reset takes the default; later ones the last mode used while
  // a volume probe stays connected.
  const int32_t next = m_firstReset || !probe ? fallback : m_lastUsed;
  m_firstReset = false;
  StoreValue(next);
}

void HVolumePreviewCaptureMode::Apply() {
  // The image answers by applying the selected package again without texture and region, as splay
  // angle and quality depend on the mode.
  NotifyParent(kApplyModeFields, 0, Value());
  // Remembered only with a volume probe, so the mode 2 forced without one does not replace the
  // user's choice for when the probe is back.
  if (VolumeProbe()) m_lastUsed = Value();
}

// ---------------------------------------------------------- package select

HVolumeRenderSettingPackageSelect::HVolumeRenderSettingPackageSelect(HObject* parent)
    : HVolumeIntParameter(parent, 3483, kPackage, kPackageChanged, {0, 0, 0, 1, false}, false) {}

void HVolumeRenderSettingPackageSelect::RestoreDefault() {
  const int32_t count = HVolumePresetProxy::CountPackages();
  // The list starts with its count, as in the capture mode: three packages give {3, 0, 1, 2}. It
  // is rebuilt at each reset because the number of packages may have changed.
  m_list.assign(1, count);
  for (int32_t i = 0; i < count; ++i) m_list.push_back(i);
  // Only a value outside the present packages moves, to the first.
  const int32_t v = Value() >= 0 && Value() < count ? Value() : 0;
  // The range is at least 0 to 0 while the value is stored, even with no package. The empty range
  // is set after that.
  SetRange({0, 0, std::max(count - 1, 0), 1, false});
  StoreValue(v);
  // None present: the value stays 0 below a maximum of -1.
  if (count == 0) SetRange({0, 0, -1, 1, false});
}

// Comes back to the image as kApplyPackage, which applies the package whole, texture and region
// included.
void HVolumeRenderSettingPackageSelect::Apply() { NotifyParent(kApplyPackage, 0, Value()); }

std::string HVolumeRenderSettingPackageSelect::ToStr(int32_t value) { return HVolumePresetProxy::PackageName(value); }

// ---------------------------------------------------------------- texture

void HVolumePreviewTexture::Tell(int32_t changeId, intptr_t value, bool publish) {
  // The notice lives on this stack; the image reads it before NotifyParent returns. Both kinds
  // update the image's record, but only the changed kind is published.
  HVolumeParaNotice notice{changeId, 0, value};
  NotifyParent(publish ? kVolumeParaPeers.changed : kVolumeParaPeers.stored, 0, reinterpret_cast<intptr_t>(&notice));
}

void HVolumePreviewTexture::Load(const HVolumeTextureRecord& record) {
  const HVolumeTextureRecord next = Normalised(record);
  // Compared after normalising, so a record that differs only in what Normalised evens out causes
  // no notices.
  if (next == m_record) return;
  const HVolumeTextureRecord before = m_record;
  // The new record must be in place before the first notice, because the image copies Record()
  // whole when it hears of a texture change. The old one is kept to find which settings differ.
  m_record = next;
  Tell(kTextureRecordChanged, reinterpret_cast<intptr_t>(&m_record), false);
  // Each setting of the shown group that differs is told as its own change.
  size_t count = 0;
  const HSetting* settings = Settings(count);
  for (size_t i = 0; i < count; ++i)
    if (WordOf(before, settings[i]) != Word(settings[i])) Tell(settings[i].publishMail, Word(settings[i]), true);
}

// Told as stored, not as changed: the image's record is refreshed and nothing is published.
void HVolumePreviewTexture::Resend() { Tell(kTextureRecordChanged, reinterpret_cast<intptr_t>(&m_record), false); }

void HVolumePreviewTexture::OnMail(HMessage& record) {
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  if (record.mailId == kTextureRecordMail) {
    HVolumeTextureRecord loaded;
    if (TextureRecordMail(op, record.data, m_record, record.result, loaded)) Load(loaded);
    return;
  }
  const HSetting* t = FindSetting(record.mailId);
  if (!t) return;
  int32_t& word = Word(*t);
  int32_t next = word;
  // A negative upper bound in the table stands for the number of colour maps, which is known only
  // at run time. With 12 maps the bound is 12; with none it is 0.
  const int32_t hi = t->hi >= 0 ? t->hi : std::max(HColorSpectrumStore::Instance().CountOfKind(kColourMapKind), 0);
  if (!VolumeStepValue(op, record.data, word, t->lo, hi, t->step, record.result, next) || next == word) return;
  // word refers into m_record, so this changes the record itself. It comes before Tell because the
  // image reads the record back during the notice.
  word = next;
  Tell(t->publishMail, next, true);
}

// ------------------------------------------------------------------ proxy

int32_t HVolumePreviewImgQueryProxy::GetImgId() const { return m_image.GetObjectId(); }

bool HVolumePreviewImgQueryProxy::QueryValue(int32_t mailId, int32_t* out) const {
  // No address fits a 32-bit answer.
  const bool address = mailId == VolumeCaptureBoxMail::kRoiMail || mailId == kTextureRecordMail ||
                       HVolumeImgParaRec::AnswersAddress(mailId);
  intptr_t v = 0;
  const bool known = !address && m_image.QueryBePara(mailId, v);
  // An unknown mail and one that answers an address both give 0 and false, so the caller needs the
  // return value to tell them from a real 0.
  if (out) *out = known ? static_cast<int32_t>(v) : 0;
  return known;
}

// ------------------------------------------------------------------ image

HVolumePreviewImage::HVolumePreviewImage(HObject* parent, int32_t id) : HImg(parent, id) {
  // The children are created with this image as parent, and the pointers here do not own them; the
  // destructor deletes them through DeleteChildren.
  m_package = new HVolumeRenderSettingPackageSelect(this);
  m_captureMode = new HVolumePreviewCaptureMode(this);
  m_splay = new HVolumePreviewSplayAngle(this);
  m_quality = new HVolumePreviewScanQuility(this);
  m_direction = new IVolumeRenderViewDirection(this, 3541);
  m_rotation = new IVolumeRenderViewRotation(this, 3557);
  m_texture = new HVolumePreviewTexture(this);
  m_roi = new HRoiAdjuster(this);
  m_swingType = new IVolumeFreehandSwingType(this);
  m_swingAngle = new IVolumeFreehandSwingAngle(this);
  m_swingRange = new IVolumeFreehandSwingRange(this);
  m_freehandQuality = new IFreehand3DImagingQuality(this, 3551);
  // The proxy refers to the image and its two records rather than copying them, so it shows the
  // present values and must not outlive the image.
  m_proxy = std::make_unique<HVolumePreviewImgQueryProxy>(*this, m_volume, m_rec);
}

// Done in the body, while the records still exist and virtual calls still reach this class, so a
// notice from a departing child finds both.
HVolumePreviewImage::~HVolumePreviewImage() { DeleteChildren(); }

void HVolumePreviewImage::ResetImage() {
  HImg::ResetImage();
  ResetParameters();
}

// m_reset is set by ResetParameters, so a reset through ResetImage before the first activation
// counts too, and the defaults are not taken a second time here.
void HVolumePreviewImage::ApplyActive(bool active) {
  // The package is the display's to choose: back from the rendered volume
  // the preview keeps the values that volume was made with.
  if (active && !m_reset) ResetParameters();
  const int32_t change = active ? kPreviewOn : kPreviewOff;
  RecordChange(change, VolumeParaOp::kChanged, GetObjectId());
}

void HVolumePreviewImage::ResetParameters() {
  m_reset = true;
  HVolumeParaBase* children[] = {m_package,    m_direction,  m_rotation,  m_freehandQuality, m_swingType,
                                 m_swingAngle, m_swingRange, m_splay,     m_quality,         m_captureMode};
  // The defaults come before the package, whose values then replace them. The package select is
  // first, so that ApplyPackage below reads an ordinal that fits the present packages. If no
  // package is found, the children's defaults stand.
  for (HVolumeParaBase* p : children) p->RestoreDefault();
  // The texture's default is the package's.
  ApplyPackage(m_package->Value(), true);
}

// Tells the present values again without changing them. The splay angle, scan quality, capture
// mode and region box are not among them.
void HVolumePreviewImage::RefreshParameters() {
  m_package->Resend();
  m_direction->Resend();
  m_rotation->Resend();
  m_freehandQuality->Resend();
  m_texture->Resend();
  m_swingType->Resend();
  m_swingAngle->Resend();
  m_swingRange->Resend();
}

// Works in shares of the scan, 0 to 1. The width is centred: 0.6 gives 0.2 to 0.8. A side larger
// than 1 takes the whole scan. The box's other fields, if it has any, pass through from the one
// given.
HVolumeRectF HVolumePreviewImage::PackageBox(const HVolumeRectF& box, float w, float h, float c) {
  HVolumeRectF out = box;
  if (w > 1.0F) {
    out.left = 0.0F;
    out.right = 1.0F;
  } else {
    out.left = (1.0F - w) / 2.0F;
    out.right = out.left + w;
  }
  if (h > 1.0F) {
    out.top = 0.0F;
    out.bottom = 1.0F;
    return out;
  }
  // The bottom follows from the limited top, so the box is moved rather than cut. Height 0.5 round
  // centre 0.1 gives 0 to 0.5; round centre 0.9 it would be 0.65 to 1.15 and becomes 0.5 to 1.
  out.top = std::max(c - h / 2.0F, 0.0F);
  out.bottom = out.top + h;
  if (out.bottom > 1.0F) {
    out.bottom = 1.0F;
    out.top = std::max(1.0F - h, 0.0F);
  }
  return out;
}

// Sets the children rather than m_rec, so that each value passes its child's own handling and
// returns as a notice. An ordinal without a package changes nothing.
void HVolumePreviewImage::ApplyPackage(int32_t ordinal, bool withTextureAndRegion) {
  const auto p = HVolumePresetProxy::Package(ordinal);
  if (!p) return;
  const int32_t mode = m_captureMode->Value();
  // In mode 2 the splay angle and scan quality keep their values, as no motor sweeps.
  if (mode == 0 || mode == 1) {
    m_splay->Set(mode == 0 ? p->splay0 : p->splay1);
    m_quality->Set(mode == 0 ? p->freehandQuality : p->quality1);
  }
  if (withTextureAndRegion) {
    // Read, changed and written back, so that whatever else the region holds besides its box is
    // kept. The package gives percentages: a width of 60 becomes 0.6.
    HVolumeRoi roi = m_roi->GetRoiValue();
    roi.box = PackageBox(roi.box, 0.01F * p->roiWidth, 0.01F * p->roiHeight, 0.01F * p->roiCentre);
    m_roi->SetRoiValue(roi);
    // The words are the mode, then the groups, then the set. The copy below relies on groups
    // taking no more than kTextureWords words; a larger one would read on into the set's word.
    int32_t words[2 + HVolumeRenderSettingPackage::kTextureWords];
    if (HVolumePresetProxy::GetTextureSettings(ordinal, words)) {
      HVolumeTextureRecord texture;
      texture.mode = words[0];
      std::memcpy(texture.groups, words + 1, sizeof texture.groups);
      texture.set = words[1 + HVolumeRenderSettingPackage::kTextureWords];
      m_texture->Load(texture);
    }
    // Set after the region: a changed direction comes back through OnChildNotify and bends the
    // curve, which must be that of the new box.
    m_direction->Set(p->viewDirection);
    m_rotation->Set(p->viewRotation);
  }
  // These do not depend on the capture mode and are taken in both kinds of call.
  m_swingType->Set(p->swingType);
  m_swingAngle->Set(p->swingAngle);
  m_swingRange->Set(p->swingRange);
  m_freehandQuality->Set(p->freehandQuality);
}

void HVolumePreviewImage::SelectDefaultPackage(int32_t captureType) {
  // If the capture type's package is already selected, texture, region and view stay as the user
  // left them. Another one is set on the child, whose Apply brings it back to be applied whole.
  const int32_t ordinal = HVolumePresetProxy::GetDefaultPackageOrdinal(captureType);
  if (ordinal == m_package->Value())
    ApplyPackage(ordinal, false);
  else
    m_package->Set(ordinal);
}

// Brings m_rec up to date from a notice. The value is a plain number for most ids but an address
// for the region, where null keeps the old one.
void HVolumePreviewImage::Store(const HVolumeParaNotice& n) {
  const auto v = static_cast<int32_t>(n.value);
  switch (n.publishMail) {
    case kPackageChanged: m_rec.package = v; break;
    case kCaptureModeChanged: m_rec.captureMode = v; break;
    case kSplayChanged: m_rec.splayAngle = v; break;
    case kQualityChanged: m_rec.scanQuality = v; break;
    case 2202: m_rec.viewDirection = v; break;
    case 2223: m_rec.viewRotation = v; break;
    case 2215: m_rec.freehandQuality = v; break;
    case kSwingTypeChanged: m_rec.sweepType = v; break;
    case kSwingAngleChanged: m_rec.sweepAngle = v; break;
    case kSwingRangeChanged: m_rec.sweepRange = v; break;
    case VolumeCaptureBoxMail::kRoiChanged:
      if (n.value) m_rec.roi = *reinterpret_cast<const HVolumeRoi*>(n.value);
      break;
    default:
      // The notice carries one setting or the record's address, so the whole record is taken from
      // the child instead. This keeps mode, set and groups in step.
      if (IVolume3DTexture::IsOwnChange(static_cast<int32_t>(n.publishMail))) m_rec.texture = m_texture->Record();
      break;
  }
}

void HVolumePreviewImage::PublishParaChange(int32_t id, intptr_t value) {
  // While hidden, changes are not sent, but Store has already put them in m_rec and queries find
  // them there.
  if (!IsShown()) return;
  HImgParaValue change{id, 0, value};
  SendMail(kTransmitterId, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(&change));
  HImg::PublishParaValue(&change);
}

void HVolumePreviewImage::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case kVolumeParaPeers.changed:
    case kVolumeParaPeers.stored: {
      if (!record.data) return;
      const auto& notice = *reinterpret_cast<const HVolumeParaNotice*>(record.data);
      // Stored before it is published, so a listener that asks back on hearing the change gets the
      // new value.
      Store(notice);
      if (record.mailId == kVolumeParaPeers.changed)
        PublishParaChange(static_cast<int32_t>(notice.publishMail), notice.value);
      // A new view direction curves another side: the VOI's curve is
      // brought into that direction's range.
      if (notice.publishMail == VolumeControls::kViewDirection.publishMail && m_roi) m_roi->BendCurve(0, 0);
      return;
    }
    case kApplyPackage: ApplyPackage(static_cast<int32_t>(record.data), true); return;
    case kApplyModeFields: ApplyPackage(m_package->Value(), false); return;
    default: HImg::OnChildNotify(record);
  }
}

// True when a child owns the mail, whatever the child did with it. The caller then goes no
// further; on false it may try the base class.
bool HVolumePreviewImage::Forward(HMessage& record) {
  HObject* to = nullptr;
  switch (record.mailId) {
    case kPackage: to = m_package; break;
    case kCaptureMode: to = m_captureMode; break;
    case kSplayAngle: to = m_splay; break;
    case kScanQuality: to = m_quality; break;
    case VolumeControls::kViewDirection.paraMail: to = m_direction; break;
    case VolumeControls::kViewRotation.paraMail: to = m_rotation; break;
    case VolumeControls::kFreehandQuality.paraMail: to = m_freehandQuality; break;
    case kSwingType: to = m_swingType; break;
    case kSwingAngle: to = m_swingAngle; break;
    case kSwingRange: to = m_swingRange; break;
    case VolumeCaptureBoxMail::kRoiMail: case VolumeRenderMail::kCaptureBoxCurveMail: to = m_roi; break;
    default:
      if (HVolumePreviewTexture::IsOwnMail(record.mailId)) to = m_texture;
      break;
  }
  if (!to) return false;
  // A change made here is one batch: what shows the values hears of it
  // when the batch closes.
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  // A query takes this way too and opens a batch like a change. Begin and end must stay paired, so
  // no return may come between them. Without a chief the child is called just the same.
  if (chief) chief->BeginChange();
  to->OnMail(record);
  if (chief) chief->EndChange();
  return true;
}

// The volume record is asked first, so a mail known to both records is answered from it. The
// region and the texture record are answered by address, which points into this image and shows
// later changes.
bool HVolumePreviewImage::QueryBePara(int32_t mailId, intptr_t& out) const {
  if (m_volume.Query(mailId, out)) return true;
  const int32_t* g = m_rec.texture.Group();
  switch (mailId) {
    case VolumeRenderMail::kTextureMode: out = m_rec.texture.mode; return true;
    case VolumeRenderMail::kTextureSet: out = m_rec.texture.set; return true;
    case VolumeRenderMail::kCaptureBoxRoiMail: out = reinterpret_cast<intptr_t>(&m_rec.roi); return true;
    case kTextureRecordMail: out = reinterpret_cast<intptr_t>(&m_rec.texture); return true;
    case kPackage: out = m_rec.package; return true;
    case VolumeControls::kViewDirection.paraMail: out = m_rec.viewDirection; return true;
    case VolumeControls::kViewRotation.paraMail: out = m_rec.viewRotation; return true;
    case VolumeControls::kFreehandQuality.paraMail: out = m_rec.freehandQuality; return true;
    case kSwingType: out = m_rec.sweepType; return true;
    case kSwingAngle: out = m_rec.sweepAngle; return true;
    case kSwingRange: out = m_rec.sweepRange; return true;
    case kCaptureMode: out = m_rec.captureMode; return true;
    case kSplayAngle: out = m_rec.splayAngle; return true;
    case kScanQuality: out = m_rec.scanQuality; return true;
    default: break;
  }
  // Settings with a negative word, the mode and the set, have no place in the group and are
  // answered in the switch above. The others are read from the texture's current group.
  if (const IVolume3DTexture::HSetting* t = IVolume3DTexture::FindSetting(mailId); t && t->word >= 0) {
    out = g[t->word];
    return true;
  }
  return false;
}

void HVolumePreviewImage::OnMail(HMessage& record) {
  if (record.mailId == kQueryProxy) {
    // The low byte chooses; other values get 0. The proxy stays the image's own, so the asker must
    // not delete it.
    const int32_t op = record.param & 0xFF;
    record.result = op == 5 || op == 10 ? reinterpret_cast<intptr_t>(m_proxy.get()) : 0;
    return;
  }
  if (record.mailId == VolumePreviewMail::kTakeOwnCaptureModeMail) {
    SelectDefaultPackage(m_captureMode->Value());
    return;
  }
  if (!Forward(record)) HImg::OnMail(record);
}

// The query is dressed as a mail and takes the same way as OnMail, so its parameter can also carry
// a change. If no child owns the mail, result is left as it was.
void HVolumePreviewImage::QueryPara(HImgParaQuery* query) {
  if (!query) return;
  HMessage record(this, GetObjectId(), query->mailId, query->param, query->data);
  if (Forward(record)) query->result = record.result;
}

// For an unknown id the value stays as the caller set it.
void HVolumePreviewImage::GetParaValue(HImgParaValue* value) {
  if (!value) return;
  intptr_t out = 0;
  if (QueryBePara(value->paraId, out)) value->value = out;
}

void HVolumePreviewImage::SetParaValue(HImgParaValue* value) {
  if (!value) return;
  // The whole record is copied in without telling anyone; null leaves the present one.
  if (value->paraId == HImgIds::kWholeRecord) {
    if (value->value) m_volume = *reinterpret_cast<const HVolumeImgParaRec*>(value->value);
    return;
  }
  if (value->paraId == HImgIds::kBatch) {
    // All stored first, then told, in the list's order.
    if (const auto* list = reinterpret_cast<const std::vector<HImgParaValue>*>(value->value))
      for (int32_t id : m_volume.StoreAll(*list)) TellImagePara(id);
    return;
  }
  // Values the record hands on to its B part alone are not told from here.
  if (m_volume.Store(value->paraId, value->value)) TellImagePara(value->paraId);
}

void HVolumePreviewImage::ReceiveFeParameter(const HFeParaRecord& record) { SetFeParaValues(*this, record); }

void HVolumePreviewImage::TellImagePara(int32_t id) {
  // The captured values are told as the rendered volume tells them.
  intptr_t value = 0;
  // Reads the value back from the record, so what is told is what was kept. Other stored ids, such
  // as 1967, end here without being published.
  if (m_volume.CapturedValue(id, value)) PublishParaChange(id, value);
}
