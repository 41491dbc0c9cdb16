#include "zivudid/component/imaging/cine/HCineFileSaver.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// What an image is known by when the file is saved (its name): the file
// keeps it beside the image's records, and the review gives it back, so
// that the image of a reviewed file is the one the file names.
std::string LabelOf(const HImg& image) { return image.GetName(); }

// The B/colour image a single or multi-B code shows first; -1 for codes of
// other families.
int32_t BcOffset(int32_t code) {
  for (int32_t base : {0x1101, 0x1301, 0x1401})
    if (code >= base && code <= base + 3) return code - base;
  if (code == 0x1211 || code == 0x1212) return code - 0x1211;
  return -1;
}

HCinePartition* Bc(const HCineSaveLayout& layout, int32_t i) {
  // The compare's two sides are cines of their own, beside the memory.
  if (layout.displayCode == HCineSaveLayout::kCompareCode && (i == 0 || i == 1))
    if (HCinePartition* side = layout.compareBc[static_cast<size_t>(i)]) return side;
  if (layout.standIn && i == layout.standInArea) return layout.standIn;
  // A picture kept alone has no others beside it.
  if (layout.standInSource >= 0) return nullptr;
  return layout.bc && i >= 0 && i < layout.bc->GetActiveCount() ? layout.bc->GetPartition(i) : nullptr;
}

// The M partitions a frozen cine takes, with the kinds their stored ranges
// go by: from the first on, as long as they are frozen with frames, so that
// part i of the file is always trace i.
constexpr int32_t kMKinds[] = {HCineKind::kM0, HCineKind::kM1};
// The trace partition of area i (a compared area's stands in for it).
HCinePartition* MOf(const HCineSaveLayout& layout, int32_t i) {
  if (layout.standInM && i == layout.standInArea) return layout.standInM;
  return layout.m ? layout.m->GetPartition(i) : nullptr;
}
HCinePartition* AmOf(const HCineSaveLayout& layout, int32_t i) {
  if (layout.standInAm && i == layout.standInArea) return layout.standInAm;
  return layout.am ? layout.am->GetPartition(i) : nullptr;
}
HCinePartition* FrozenM(const HCineSaveLayout& layout, int32_t i) {
  for (int32_t k = 0; k <= i; ++k) {
    const HCinePartition* p = MOf(layout, k);
    if (!p || p->IsLive() || p->GetFrameCount() < 1) return nullptr;
  }
  return MOf(layout, i);
}

// The sync table's stored range of a kind when it lies within the
// partition's frames, else all of them.
std::pair<int32_t, int32_t> StoredRange(const HCineSaveLayout& layout, int32_t kind, const HCinePartition& partition) {
  const int32_t n = partition.GetFrameCount();
  int32_t first = 0, last = 0;
  const bool stored =
      layout.sync && layout.sync->GetStoredRange(kind, first, last) && first >= 1 && first <= last && last <= n;
  return stored ? std::pair{first, last} : std::pair{1, n};
}

// The kind whose stored range area i's frames go by: a picture kept alone
// goes by its source area's.
int32_t BcKindOf(const HCineSaveLayout& layout, int32_t i) {
  const bool alone = layout.standInSource >= 0 && i == layout.standInArea;
  return HCineKind::kBc0 + (alone ? layout.standInSource : i);
}

bool Usable(const HCineSaveLayout& layout, int32_t i) {
  const HCinePartition* p = Bc(layout, i);
  return p && !p->IsLive();
}

// No usable partition follows a live one in index order.
bool InOrder(const HCineSaveLayout& layout) {
  bool sawLive = false;
  for (int32_t i = 0; layout.bc && i < layout.bc->GetActiveCount(); ++i) {
    if (!Usable(layout, i))
      sawLive = true;
    else if (sawLive)
      return false;
  }
  return true;
}

template <typename Record>
void FillPart(HCineFilePart<Record>& part, const HCinePartition& partition, std::pair<int32_t, int32_t> range,
              int32_t count) {
  const auto [first, last] = range;
  part.frameCount = count;
  const int32_t pos = partition.GetPosition();
  part.position = pos < first ? 1 : std::min(pos, last) + 1 - first;
  for (int32_t b = 0; b < 2; ++b) partition.GetBodyMarkBlock(b, part.blocks[static_cast<size_t>(b)].data());
}

// A part the engine recorded: all its frames, shown from the newest; the
// body marks come from its partition where the layout has one.
template <typename Record>
void DescribeRecorded(HCineFilePart<Record>& part, const HCinePartition* partition, int32_t frames) {
  if (partition)
    FillPart(part, *partition, {1, frames}, frames);
  else
    part.frameCount = frames;
  part.position = frames;
}

// The spectrum a PW+B (0x4000) or CW+B (0x5000) code shows, with its
// partition, cine kind and page-count row; none for other codes.
struct Spectrum {
  HCinePartition* partition = nullptr;
  int32_t kind = -1;
  int32_t row = -1;
};
Spectrum SpectrumOf(const HCineSaveLayout& layout, int32_t code) {
  if ((code & 0xF000) == 0x4000) return {layout.pw, HCineKind::kPw, HCinePageCounts::kPw};
  if ((code & 0xF000) == 0x5000) return {layout.cw, HCineKind::kCw, HCinePageCounts::kCw};
  return {};
}
bool Frozen(const HCinePartition* p) { return p && !p->IsLive(); }

// The 4D cine a frozen cine of the render display keeps: frozen, with
// volumes (a still volume's capture and a hand's hold none).
const HCinePartition* FrozenFourD(const HCineSaveLayout& layout) {
  const HCinePartition* p = layout.fourD;
  return layout.displayCode == HCineSaveLayout::kVolumeRenderCode && Frozen(p) && p->GetFrameCount() > 0 ? p : nullptr;
}

// A deep copy through the table's own writer and reader.
void CopySyncTable(const HCineSyncTable* from, HCineSyncTable& to) {
  to.Clear();
  if (!from) return;
  HIntIDTag six(6);
  HGroupElement group(TAG_KIND_INT, &six);
  if (from->Write(&group)) to.Read(&group);
}

}  // namespace

std::string HCineFileSaverBase::SiblingPath(const std::string& path, const char* name) {
  const size_t slash = path.rfind('\\');
  const std::string folder = slash == std::string::npos || slash < 2 ? std::string() : path.substr(0, slash + 1);
  return folder + name;
}

void HCineFileSaverBase::ResetOutcome() {
  m_partFailed = m_noData = false;
  m_fileError = 0;
}

bool HCineFileSaverBase::WriteFile(const char* kind, const char* frameWord, bool withSync) {
  HIntIDTag one(1);
  HGroupElement group1(TAG_KIND_INT, &one);
  if (!m_content.Write(group1, withSync ? &m_sync : nullptr)) {
    m_partFailed = true;
    return false;
  }
  int32_t error = FILE_ERR_NONE;
  if (HOwnFile::WriteContainer(StagedPath(), kind, frameWord, group1, &error)) return true;
  m_fileError = error == FILE_ERR_NONE ? FILE_ERR_GENERAL : error;
  return false;
}

std::string HCineFileSaverBase::StagedPath() const { return SiblingPath(m_path, HOwnFile::kFrameFileName); }

bool HCineFileSaverBase::FrameFileThere() {
  HFsObj fs;
  if (fs.IsFileExist(StagedPath().c_str())) return true;
  m_fileError = fs.GetError() == FILE_ERR_NONE ? FILE_ERR_NOT_FOUND : fs.GetError();
  return false;
}

void HCineFileSaverBase::Discard() { HFsObj().DeleteFile(StagedPath().c_str()); }

void HCineFileSaverBase::FillBcImage(int32_t i, const HCineSaveLayout& layout) {
  auto& image = m_content.images.bc[static_cast<size_t>(i)];
  if (const HBCImg* bc = layout.bcImages[static_cast<size_t>(i)]) {
    image.record = bc->GetParaRec();
    image.second = bc->GetDispParaRec();
    image.label = LabelOf(*bc);
    // The frames go with the scan conversion that draws them, so that they
    // are drawn as now after a change of depth or probe.
    image.hasScan = HDscScanSetup::Capture(bc->GetImgIndex(), image.scan);
    image.post = bc->GetPostParaSnap();
    image.hasPost = true;
    m_content.parts.bc[static_cast<size_t>(i)].record = bc->GetParaRec();
  }
  m_content.images.bcCount = std::max(m_content.images.bcCount, i + 1);
}

namespace {

// The AM cine's lines (1-based, first and last) taken from the B frames
// first..last of picture i: each line is stamped with the frame it starts
// from. None (0, -1) when no line lies over them.
std::pair<int32_t, int32_t> AmLinesOver(int32_t i, std::pair<int32_t, int32_t> bcRange) {
  const HCineInterface& cines = HCineInterface::GetInstance();
  const HFrozenRange& b = cines.GetFrozenRange(HCineFamily::Bc, i);
  const HFrozenRange& am = cines.GetFrozenRange(HCineFamily::Am, i);
  const auto [first, last] = bcRange;
  if (first < 1 || last < first || last > static_cast<int32_t>(b.frames.size())) return {0, -1};
  const int32_t from = b.frames[static_cast<size_t>(first - 1)].stamp, to = b.frames[static_cast<size_t>(last - 1)].stamp;
  int32_t low = 0, high = -1;
  for (int32_t k = 0; k < static_cast<int32_t>(am.frames.size()); ++k) {
    const int32_t stamp = am.frames[static_cast<size_t>(k)].stamp;
    if (stamp < from || stamp > to) continue;
    if (low == 0) low = k + 1;
    high = k + 1;
  }
  return {low, high};
}

}  // namespace

void HCineFileSaverBase::FillAmPart(int32_t i, const HCineSaveLayout& layout, std::pair<int32_t, int32_t> bcRange) {
  if (i < 0 || i >= static_cast<int32_t>(layout.amImages.size())) return;
  HCinePartition* am = AmOf(layout, i);
  const HAMImg* image = layout.amImages[static_cast<size_t>(i)];
  if (!am || am->IsLive() || !image) return;
  const std::pair<int32_t, int32_t> lines = AmLinesOver(i, bcRange);
  const int32_t count = lines.second - lines.first + 1;
  if (count <= 0) return;
  const auto at = static_cast<size_t>(i);
  FillPart(m_content.parts.am[at], *am, lines, count);
  m_content.parts.am[at].record = image->GetParaRec();
  m_pages[HCinePageCounts::kAm][at] = count;
  m_content.images.am[at].record = image->GetParaRec();
  m_content.images.am[at].second = image->GetDispParaRec();
  m_content.images.am[at].label = LabelOf(*image);
  m_content.parts.amCount = std::max(m_content.parts.amCount, i + 1);
  m_content.images.amCount = std::max(m_content.images.amCount, i + 1);
}

int32_t HCineSaveLayout::ShownAm() const {
  for (int32_t i = 0; i < static_cast<int32_t>(amImages.size()); ++i)
    if (amImages[static_cast<size_t>(i)] && amImages[static_cast<size_t>(i)]->IsActive()) return i;
  return -1;
}

bool HCineFileSaverBase::TakeWideView(const HCineSaveLayout& layout) {
  if (!HCineSaveLayout::IsWideView(layout.displayCode) || !layout.wvImage ||
      layout.wvImage->GetParaRec().StateLength() <= 0)
    return false;
  HCineFileContent::ImageSet& images = m_content.images;
  images.wvPresent = 1;
  images.wv = layout.wvImage->GetParaRec();
  images.wvLabel = LabelOf(*layout.wvImage);
  for (size_t b = 0; b < images.wvBlocks.size(); ++b)
    layout.wvImage->LoadCineBlock(static_cast<int32_t>(b), images.wvBlocks[b].data());
  return true;
}

bool HCineFileSaverBase::TakeVolumeImage(const HCineSaveLayout& layout) {
  if (layout.displayCode != HCineSaveLayout::kVolumeRenderCode || !layout.volumeImage) return false;
  std::shared_ptr<HCineVolumeRecords> records = HCineVolumeRecords::Make();
  if (!records || !records->TakeFrom(*layout.volumeImage)) return false;
  HCineVolumeImage& volume = m_content.images.volume;
  IVolumeRenderInterface& facade = IVolumeRenderInterface::GetInstance();
  facade.GetVolumeRawData(volume.raw);
  if (volume.raw.bytes.empty()) return false;
  facade.GetEngineConfig(volume.engineConfig);
  volume.records = records;
  volume.label = LabelOf(*layout.volumeImage);
  m_content.images.volumePresent = 1;
  return true;
}

bool HCineFileSaverBase::TakeVolume(const HCineSaveLayout& layout) {
  if (!TakeVolumeImage(layout)) return false;
  // A still volume: one frame, the one shown.
  HCineFilePart<HCineVolumeRecord>& part = m_content.parts.volume;
  part.Clear();
  part.position = part.frameCount = 1;
  part.record.records = m_content.images.volume.records;
  m_content.parts.volumePresent = 1;
  return true;
}

void HCineFileSaverBase::FillDisplay(const HCineSaveLayout& layout, int32_t code, DisplayKeeps keeps) {
  m_content.display = layout.display;
  std::array<int32_t, 12>& values = m_content.display.values;
  values[0] = code;
  // Items 2 to 4 (the pictures' areas) and 11, 12 (the compare switch and side).
  if (keeps != DisplayKeeps::kFrozenCine) std::fill(values.begin() + 1, values.begin() + 4, 0);
  if (keeps != DisplayKeeps::kStill) std::fill(values.begin() + 10, values.end(), 0);
  m_content.info.examMode = layout.exam.examMode;
  // The key is a pattern number; the file keeps it in 32 bits.
  m_content.info.examModeSecond = static_cast<int32_t>(layout.exam.second);
  m_content.info.examModeName = layout.exam.Name();
  // The heart-rate mark's state (the heart's flag over the rate), so that
  // the image brings it back when it is opened.
  HObject asker;
  const intptr_t heart =
      FindObjectById(HEART_RATE_MARK_ID) ? asker.SendMail(HEART_RATE_MARK_ID, HEART_RATE_MAIL_STATE, 0, 0) : 0;
  m_content.marks.heartRateShown = (heart & 0x10000) != 0 ? 1 : 0;
  m_content.marks.heartRate = static_cast<int32_t>(heart & 0xFFFF);
}

bool HCineFileSaverBase::DescribeM(const HCineSaveLayout& layout, int32_t index, int32_t slot) {
  if (index < 0 || index > 1 || slot < 0 || slot > index) return false;
  const auto at = static_cast<size_t>(slot);
  const int32_t frames = m_pages[HCinePageCounts::kM][at];
  if (frames <= 0) return false;
  DescribeRecorded(m_content.parts.m[at], layout.m ? layout.m->GetPartition(index) : nullptr, frames);
  // Review applies every M image record up to the count: the images below
  // the slot keep what they show.
  for (int32_t below = 0; below < slot; ++below) TakeMImage(below, layout.mImages[static_cast<size_t>(below)]);
  TakeMImage(slot, layout.mImages[static_cast<size_t>(index)]);
  return true;
}

namespace {

// The engine's whole records behind a time-line image, as they stand: the
// M strip's and its colour side, or the spectrum's.
void TakeBeRecords(int32_t sn, HCineFileImage<HMImgParaRec, HMDispParaRec>& saved) {
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  const HRealMImgBePara* m = HBeImgParam::GetMPara(sn);
  const HRealCMImgBePara* cm = HBeImgParam::GetCmPara(sn);
  saved.hasBe = m && cm;
  if (!saved.hasBe) return;
  saved.be.m = *m;
  saved.be.cm = std::make_shared<HRealCMImgBePara>(*cm);
}
template <typename Record>
void TakeBeRecords(HCineFileImage<Record, HDopDispParaRec>& saved) {
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  const HRealDImgBePara* d =
      std::is_same_v<Record, HCwImgParaRec> ? HBeImgParam::GetCwPara(0) : HBeImgParam::GetPwPara(0);
  saved.hasBe = d != nullptr;
  if (d) saved.be = *d;
  // The set the spectrum's gain, compression, trace and sound settings are
  // taken from: a review on another probe goes on with the saved one.
  const HZivudidProcTable& table = *GetZivudidProcTable();
  saved.proc = std::is_same_v<Record, HCwImgParaRec> ? table.second : table.first;
  saved.hasProc = true;
}

}  // namespace

void HCineFileSaverBase::TakeMImage(int32_t slot, const HMImg* image) {
  const auto at = static_cast<size_t>(slot);
  if (image) {
    m_content.parts.m[at].record = image->GetParaRec();
    m_content.images.m[at].record = image->GetParaRec();
    m_content.images.m[at].second = image->GetDispParaRec();
    m_content.images.m[at].label = LabelOf(*image);
    m_content.images.m[at].post = image->GetPostParaSnap();
    m_content.images.m[at].hasPost = true;
    TakeBeRecords(image->EngineRecord(), m_content.images.m[at]);
  }
  m_content.parts.mCount = std::max(m_content.parts.mCount, slot + 1);
  m_content.images.mCount = std::max(m_content.images.mCount, slot + 1);
}

namespace {

// A spectrum's part and image of the frames the engine stored; false when
// it stored none.
template <typename Record, class Image>
bool DescribeSpectrum(int32_t frames, const HCinePartition* partition, const Image* image,
                      HCineFilePart<Record>& part, HCineFileImage<Record, HDopDispParaRec>& saved, int32_t& partPresent,
                      int32_t& imagePresent) {
  if (frames <= 0) return false;
  DescribeRecorded(part, partition, frames);
  if (image) {
    part.record = image->GetParaRec();
    saved.record = image->GetParaRec();
    saved.second = image->GetDispParaRec();
    saved.label = LabelOf(*image);
    TakeBeRecords(saved);
  }
  partPresent = imagePresent = 1;
  return true;
}

}  // namespace

bool HCineFileSaverBase::DescribePw(const HCineSaveLayout& layout) {
  return DescribeSpectrum(m_pages[HCinePageCounts::kPw][0], layout.pw, layout.pwImage, m_content.parts.pw,
                          m_content.images.pw, m_content.parts.pwPresent, m_content.images.pwPresent);
}

bool HCineFileSaverBase::DescribeCw(const HCineSaveLayout& layout) {
  return DescribeSpectrum(m_pages[HCinePageCounts::kCw][0], layout.cw, layout.cwImage, m_content.parts.cw,
                          m_content.images.cw, m_content.parts.cwPresent, m_content.images.cwPresent);
}

// --- frozen cine ---

HCineSaveLayout HFreezedCineFileSaver::SavedLayout(const HCineSaveLayout& layout) {
  if (layout.displayCode != HCineSaveLayout::kCompareCode) return layout;
  // The controlled side is the B picture the display state names (the
  // compare's two sides are an even and the next odd picture).
  const size_t side = static_cast<size_t>(layout.display.values[HCineDisplayState::kCompareSideAt] & 1);
  HCinePartition* copy = layout.compareBc[side];
  if (!copy || copy->GetIndex() < 0 || copy->GetIndex() > 3) return layout;
  HCineSaveLayout saved = layout;
  saved.compareBc = {};
  saved.compareAm = saved.compareM = {};
  saved.standInArea = copy->GetIndex();
  saved.standIn = copy;
  // The side's traces stand at its own moment, as its frames do.
  saved.standInAm = layout.compareAm[side];
  saved.standInM = layout.compareM[side];
  saved.displayCode = 0x1101 + copy->GetIndex();
  const int32_t area = copy->GetIndex();
  // The area's picture is saved with the records of the side kept.
  saved.bcImages[static_cast<size_t>(area)] = layout.bcImages[static_cast<size_t>(area & ~1) + side];
  const HCineSaveRanges ranges = CollectRanges(saved);
  bool before = HasCineData(saved);
  for (int32_t i = 0; i < area && before; ++i) {
    const auto [first, last] = ranges[static_cast<size_t>(HCineKind::kBc0 + i)];
    before = first >= 1 && last >= first;
  }
  if (before) return saved;
  // The areas before it would not go before it into the file (never scanned,
  // or live): the side is kept alone as the first picture, with the records
  // of its area's image. Its area's traces are of another area's place and
  // stay out.
  saved.standInArea = 0;
  saved.standInSource = area;
  saved.standInAm = saved.standInM = nullptr;
  saved.m = nullptr;
  saved.am = nullptr;
  saved.bcImages = {saved.bcImages[static_cast<size_t>(area)]};
  saved.amImages = {};
  saved.displayCode = 0x1101;
  return saved;
}

HCineSaveRanges HFreezedCineFileSaver::CollectRanges(const HCineSaveLayout& layout) {
  HCineSaveRanges ranges;
  ranges.fill({-1, -1});
  for (int32_t i = 0; i < 4; ++i)
    if (Usable(layout, i))
      ranges[static_cast<size_t>(HCineKind::kBc0 + i)] = StoredRange(layout, BcKindOf(layout, i), *Bc(layout, i));
  for (int32_t i = 0; i < 2; ++i)
    if (const HCinePartition* m = FrozenM(layout, i))
      ranges[static_cast<size_t>(kMKinds[i])] = StoredRange(layout, kMKinds[i], *m);
  // Behind a panorama the sweep's B frames are kept whole, whatever range
  // a review before it stored.
  if (HCineSaveLayout::IsWideView(layout.displayCode) && Usable(layout, 0))
    ranges[static_cast<size_t>(HCineKind::kBc0)] = {1, Bc(layout, 0)->GetFrameCount()};
  // The spectrum beside the B picture: its stored range, or all of it.
  const Spectrum spectrum = SpectrumOf(layout, layout.displayCode);
  if (Frozen(spectrum.partition) && spectrum.partition->GetFrameCount() > 0)
    ranges[static_cast<size_t>(spectrum.kind)] = StoredRange(layout, spectrum.kind, *spectrum.partition);
  // The render display's frozen 4D cine: its volumes, as review stored
  // their range, or all of them.
  if (const HCinePartition* fourD = FrozenFourD(layout))
    ranges[static_cast<size_t>(HCineKind::kVolume)] = StoredRange(layout, HCineKind::kVolume, *fourD);
  return ranges;
}

bool HFreezedCineFileSaver::HasCineData(const HCineSaveLayout& layout) {
  const int32_t code = layout.displayCode;
  if (const int32_t offset = BcOffset(code); offset >= 0) return Usable(layout, offset) && InOrder(layout);
  if (code == 0x1223) return Usable(layout, 2);
  if (code == 0x1224) return Usable(layout, 2) && Usable(layout, 3);
  if (code == 0x6000 || code == 0x9001) return Usable(layout, 0);
  // A spectrum with the B picture of the code's place beside it (0x?00C:
  // B/colour 0), or alone (0x?00D).
  if (const Spectrum s = SpectrumOf(layout, code); s.kind >= 0) {
    const int32_t low = code & 0xFFF;
    if (!Frozen(s.partition) || low < 4 || low > 0xD) return false;
    if (low == 0xD) return true;
    const int32_t b = low == 0xC ? 0 : low >= 8 ? low - 8 : low - 4;
    return Usable(layout, b) && InOrder(layout);
  }
  // M/B: the B picture and the trace beside it, which review needs both.
  const int32_t family = code & 0xF000;
  if (family == 0x2000) return Usable(layout, 0) && FrozenM(layout, 0) && InOrder(layout);
  // Anatomical M: the picture and the trace of the image shown, frozen.
  if (family == 0xA000 && code <= 0xA004) {
    const int32_t i = layout.ShownAm();
    const HCinePartition* am = i >= 0 && layout.am ? layout.am->GetPartition(i) : nullptr;
    return Usable(layout, i) && Frozen(am) && am->GetFrameCount() > 0 && InOrder(layout);
  }
  // Codes whose compare partitions this layout does not hold have nothing
  // to save here (a compare's frozen cine is saved from SavedLayout).
  if (family == 0x3000 || family == 0xA000 || code == 0xB000) return false;
  return true;
}

bool HFreezedCineFileSaver::Prepare(const HCineSaveLayout& layout, const HCineSaveRanges& ranges) {
  ResetOutcome();
  m_content.Reset();
  m_pages = HCinePageCounts::Empty();
  for (int32_t i = 0; i < 4; ++i) {
    const auto [first, last] = ranges[static_cast<size_t>(HCineKind::kBc0 + i)];
    if (first >= 0 && last >= first) m_pages[HCinePageCounts::kBc][static_cast<size_t>(i)] = last - first + 1;
  }
  for (int32_t i = 0; i < 2; ++i) {
    const auto [first, last] = ranges[static_cast<size_t>(kMKinds[i])];
    if (first >= 0 && last >= first) m_pages[HCinePageCounts::kM][static_cast<size_t>(i)] = last - first + 1;
  }
  m_content.info.fileKind = 2;
  m_content.info.live = 0;
  int32_t code = layout.displayCode;
  if (code == 0x1212 && layout.secondBHidden) code = 0x1211;
  FillDisplay(layout, code, DisplayKeeps::kFrozenCine);
  if (!HasCineData(layout)) {
    m_noData = true;
    return false;
  }
  // The parts stop at the first partition that is not usable; the count
  // written is the number of parts there, so the file always reads back.
  int32_t filled = 0;
  for (int32_t i = 0; i < 4 && Usable(layout, i); ++i) {
    const int32_t pages = m_pages[HCinePageCounts::kBc][static_cast<size_t>(i)];
    if (pages <= 0) break;
    FillPart(m_content.parts.bc[static_cast<size_t>(i)], *Bc(layout, i),
             ranges[static_cast<size_t>(HCineKind::kBc0 + i)], pages);
    FillBcImage(i, layout);
    FillAmPart(i, layout, ranges[static_cast<size_t>(HCineKind::kBc0 + i)]);
    filled = i + 1;
  }
  m_content.parts.bcCount = filled;
  // The spectrum's part, from the frames its range names.
  const Spectrum spectrum = SpectrumOf(layout, code);
  const auto range = spectrum.kind >= 0 ? ranges[static_cast<size_t>(spectrum.kind)] : std::pair{-1, -1};
  if (Frozen(spectrum.partition) && range.first >= 1 && range.second >= range.first) {
    const int32_t count = range.second - range.first + 1;
    m_pages[static_cast<size_t>(spectrum.row)][0] = count;
    if (spectrum.kind == HCineKind::kPw && DescribePw(layout))
      FillPart(m_content.parts.pw, *spectrum.partition, range, count);
    if (spectrum.kind == HCineKind::kCw && DescribeCw(layout))
      FillPart(m_content.parts.cw, *spectrum.partition, range, count);
  }
  // A review file needs its B picture; a spectrum alone is not loaded back.
  if (filled == 0) {
    m_noData = true;
    return false;
  }
  // The traces beside the pictures, each with its image's records.
  for (int32_t i = 0; i < 2; ++i) {
    const HCinePartition* m = FrozenM(layout, i);
    const int32_t pages = m_pages[HCinePageCounts::kM][static_cast<size_t>(i)];
    if (!m || pages <= 0) break;
    FillPart(m_content.parts.m[static_cast<size_t>(i)], *m, ranges[static_cast<size_t>(kMKinds[i])], pages);
    TakeMImage(i, layout.mImages[static_cast<size_t>(i)]);
  }
  // The panorama the sweep's frames were stitched into goes with them.
  TakeWideView(layout);
  // So does the volume the render display shows: its records tell how it
  // was captured (a hand's from these frames), and the engine's voxels are
  // what was shown. A 4D cine keeps its volumes beside it, as the volume
  // part: the engine writes their slices and their table, and review steps
  // them again.
  const bool volumeShown = TakeVolumeImage(layout);
  const auto volumes = ranges[static_cast<size_t>(HCineKind::kVolume)];
  if (const HCinePartition* fourD = FrozenFourD(layout);
      fourD && volumeShown && volumes.first >= 1 && volumes.second >= volumes.first) {
    HCineFilePart<HCineVolumeRecord>& part = m_content.parts.volume;
    const int32_t count = volumes.second - volumes.first + 1;
    FillPart(part, *fourD, volumes, count);
    part.record.records = m_content.images.volume.records;
    m_content.parts.volumePresent = 1;
    m_pages[HCinePageCounts::kVolume][0] = count;
  }
  CopySyncTable(layout.sync, m_sync);
  // The first picture's review range is its source area's, and so is its
  // trace's: the records beside it are that area's.
  if (layout.standInSource >= 0) {
    const auto [first, last] = ranges[static_cast<size_t>(HCineKind::kBc0)];
    m_sync.SetStoredRange(HCineKind::kBc0, first, last);
    int32_t traceFirst = 0, traceLast = 0;
    if (!m_sync.GetStoredRange(HCineKind::kEcg0 + layout.standInSource, traceFirst, traceLast)) traceFirst = traceLast = 0;
    m_sync.SetStoredRange(HCineKind::kEcg0, traceFirst, traceLast);
  }
  return true;
}

bool HFreezedCineFileSaver::SaveTo(const std::string& path) {
  m_path = path;
  m_partFailed = false;
  m_fileError = 0;
  const bool ok = FrameFileThere() && WriteFile(HOwnFile::kMultiFrameKind, HOwnFile::kFrozenCineWord, true);
  if (!ok) Discard();
  HFsObj().DeleteFile(SiblingPath(path, HCinePageCounts::kFileName).c_str());
  return ok;
}

// --- single frame ---

int32_t HFrmFileSaver::NormaliseCode(int32_t code, bool secondBHidden) {
  struct Span {
    int32_t from, to, stored;
  };
  static constexpr Span kSpans[] = {
      {0x1102, 0x1104, 0x1101}, {0x1223, 0x1223, 0x1211}, {0x1224, 0x1224, 0x1212}, {0x1402, 0x1404, 0x1401},
      {0x2001, 0x2001, 0x2002}, {0x2005, 0x2006, 0x2002}, {0x2007, 0x2007, 0x2003}, {0x4005, 0x4007, 0x4004},
      {0x400C, 0x400C, 0x4004}, {0x4009, 0x400B, 0x4008}, {0x5005, 0x5007, 0x5004}, {0x5009, 0x500B, 0x5008},
      {0x6000, 0x6000, 0x6001}, {0xA000, 0xA003, 0xA005}, {0xA004, 0xA004, 0xA006}, {0xB000, 0xB000, 0xB001},
      {0xC002, 0xC003, 0xC009}, {0xC008, 0xC008, 0xC009}, {0xC004, 0xC004, 0xC00A}, {0xC005, 0xC006, 0xC00C},
      {0xC00B, 0xC00B, 0xC00C}, {0xC007, 0xC007, 0xC00D}, {0xC00E, 0xC00E, 0xC00F}, {0xC011, 0xC011, 0xC012},
  };
  if (code == 0x1212 && secondBHidden) return 0x1211;
  for (const Span& s : kSpans)
    if (code >= s.from && code <= s.to) return s.stored;
  return code;
}

bool HFrmFileSaver::Prepare(const HCineSaveLayout& layout, const std::array<int32_t, 4>& images,
                            const TimeLine& timeLine) {
  m_content.Reset();
  m_content.info.fileKind = 1;
  FillDisplay(layout, NormaliseCode(layout.displayCode, layout.secondBHidden), DisplayKeeps::kStill);
  m_sync.Clear();
  // The strips the time-line images show: every line of them.
  if (timeLine.mIndex >= 0) {
    // The trace goes into the part of its own pair, which review gives
    // back to that pair's M image.
    if (!DescribeM(layout, timeLine.mIndex, timeLine.mIndex)) return false;
    m_sync.SetStoredRange(timeLine.mIndex == 0 ? HCineKind::kM0 : HCineKind::kM1, 1,
                          m_content.parts.m[static_cast<size_t>(timeLine.mIndex)].frameCount);
  }
  if (timeLine.pw) {
    if (!DescribePw(layout)) return false;
    m_sync.SetStoredRange(HCineKind::kPw, 1, m_content.parts.pw.frameCount);
  }
  if (timeLine.cw) {
    if (!DescribeCw(layout)) return false;
    m_sync.SetStoredRange(HCineKind::kCw, 1, m_content.parts.cw.frameCount);
  }
  // Two ECG triggers: the picture is a frame of each trigger, both kept.
  const bool bothTriggers = layout.displayCode == 0x6000 || layout.displayCode == 0x6001;
  int32_t count = 0;
  for (int32_t slot = 0; slot < 4; ++slot) {
    const int32_t i = images[static_cast<size_t>(slot)];
    const int32_t pages = m_pages[HCinePageCounts::kBc][static_cast<size_t>(slot)];
    if (i < 0 || pages <= 0 || !Usable(layout, i)) continue;
    auto& part = m_content.parts.bc[static_cast<size_t>(slot)];
    FillPart(part, *Bc(layout, i), {1, Bc(layout, i)->GetFrameCount()}, bothTriggers ? std::min(pages, 2) : 1);
    part.position = 1;
    HCineSaveLayout shown = layout;
    shown.bcImages[static_cast<size_t>(slot)] = layout.bcImages[static_cast<size_t>(i)];
    FillBcImage(slot, shown);
    m_sync.SetStoredRange(HCineKind::kBc0 + slot, 1, 1);
    count = slot + 1;
  }
  m_content.parts.bcCount = count;
  return count > 0 || timeLine.mIndex >= 0 || timeLine.pw || timeLine.cw;
}

HFrmFileSaver::TimeLine HFrmFileSaver::TimeLineOf(int32_t code) {
  TimeLine t;
  const int32_t family = code & 0xF000;
  if (family == 0x2000 || family == 0x3000) t.mIndex = code == 0x3001 ? 1 : HRealtimeCineFileSaver::MapCode(code).mIndex;
  // Dual M/B: the trace of the active pair, when that pair shows one. The
  // code counts 3 x the active pair + 6 x the other pair's kind + the active
  // kind (M/B 0, M 1, B 2) up from 0xC002.
  if (code >= 0xC002 && code <= 0xC013) {
    const int32_t n = code - 0xC002;
    if (n % 3 != 2) t.mIndex = n / 3 % 2;
  }
  t.pw = family == 0x4000;
  t.cw = family == 0x5000;
  return t;
}

bool HFrmFileSaver::WriteEmptyFrameRegion() {
  const std::string frames = StagedPath();
  HFsObj fs;
  // What an earlier save left must not pass for this one's frame region.
  fs.DeleteFile(frames.c_str());
  if (!fs.MakeParentFolders(frames.c_str())) {
    m_fileError = FILE_ERR_NOT_FOUND;
    return false;
  }
  HFile f;
  const std::vector<uint8_t> region(static_cast<size_t>(HOwnFile::kFrameRegionAt), 0);
  const auto bytes = static_cast<int32_t>(region.size());
  const bool made = f.Open(frames.c_str(), HFile::MODE_CREATE_WRITE) && f.Write(region.data(), bytes) == bytes;
  if (!made) m_fileError = f.GetError() == FILE_ERR_NONE ? FILE_ERR_GENERAL : f.GetError();
  if (!f.Close() || !made) {
    if (m_fileError == FILE_ERR_NONE) m_fileError = FILE_ERR_GENERAL;
    Discard();
    return false;
  }
  return true;
}

bool HFrmFileSaver::SaveWideView(const HCineSaveLayout& layout) {
  if (!layout.wvImage || layout.wvImage->GetParaRec().StateLength() <= 0) {
    m_noData = true;
    return false;
  }
  if (!WriteEmptyFrameRegion()) return false;
  m_content.Reset();
  m_content.info.fileKind = 1;
  FillDisplay(layout, kWideViewCode, DisplayKeeps::kStill);
  m_sync.Clear();
  TakeWideView(layout);
  const bool ok = WriteFile(HOwnFile::kSingleFrameKind, HOwnFile::kSingleFrameWord, true);
  if (!ok) Discard();
  return ok;
}

bool HFrmFileSaver::SaveVolume(const HCineSaveLayout& layout) {
  m_content.Reset();
  if (!TakeVolume(layout)) {
    m_noData = true;
    return false;
  }
  if (!WriteEmptyFrameRegion()) return false;
  m_content.info.fileKind = 1;
  FillDisplay(layout, HCineSaveLayout::kVolumeRenderCode, DisplayKeeps::kStill);
  m_sync.Clear();
  const bool ok = WriteFile(HOwnFile::kSingleFrameKind, HOwnFile::kSingleFrameWord, true);
  if (!ok) Discard();
  return ok;
}

bool HFrmFileSaver::SaveTo(const std::string& path, const HCineSaveLayout& layout) {
  ResetOutcome();
  m_path = path;
  if (layout.displayCode == kWideViewCode) return SaveWideView(layout);
  if (layout.displayCode == HCineSaveLayout::kVolumeRenderCode) return SaveVolume(layout);
  // Each frozen B/colour image takes the next B/colour slot with its
  // index: the save thread stores the frame its screen image shows.
  std::array<int8_t, HCineInterface::kScreenSelectionBytes> selection;
  selection.fill(-1);
  std::array<int32_t, 4> images;
  images.fill(-1);
  int32_t slots = 0;
  for (int32_t i = 0; i < 4; ++i)
    if (Usable(layout, i)) {
      selection[static_cast<size_t>(slots * 4)] = static_cast<int8_t>(i);
      images[static_cast<size_t>(slots++)] = i;
    }
  // The spectra take area 0 of their rows, an M trace the area of its
  // pair, so that its section and page count carry the pair's index.
  const TimeLine timeLine = TimeLineOf(layout.displayCode);
  constexpr size_t kMRow = 2 * 16, kPwRow = 3 * 16, kCwRow = 4 * 16;
  if (timeLine.mIndex >= 0)
    selection[kMRow + 4 * static_cast<size_t>(timeLine.mIndex)] = static_cast<int8_t>(timeLine.mIndex);
  if (timeLine.pw) selection[kPwRow] = 0;
  if (timeLine.cw) selection[kCwRow] = 0;
  if (slots == 0 && timeLine.mIndex < 0 && !timeLine.pw && !timeLine.cw) {
    m_noData = true;
    return false;
  }
  const std::string frames = SiblingPath(path, HOwnFile::kFrameFileName);
  const std::string pageFile = SiblingPath(path, HCinePageCounts::kFileName);
  HFsObj fs;
  // What an earlier save left must not pass for this one's frames.
  fs.DeleteFile(frames.c_str());
  fs.DeleteFile(pageFile.c_str());
  bool ok = fs.MakeParentFolders(frames.c_str());
  if (!ok) m_fileError = FILE_ERR_NOT_FOUND;
  if (ok) {
    const HCineInterface::HScreenSaveOutcome stored =
        HCineInterface::GetInstance().SaveScreenImages(path.c_str(), selection.data());
    constexpr int32_t kNoPicture = 2;
    ok = stored.answered && stored.status == 0;
    if (!ok && stored.answered && stored.value == kNoPicture)
      m_noData = true;
    else if (!ok)
      m_fileError = stored.answered && stored.value != 0 ? stored.value : FILE_ERR_GENERAL;
  }
  ok = ok && FrameFileThere();
  if (ok && !HCinePageCounts::ReadAndDelete(pageFile, m_pages)) m_noData = true;
  ok = ok && !m_noData;
  if (ok && !Prepare(layout, images, timeLine)) m_noData = true;
  ok = ok && !m_noData && WriteFile(HOwnFile::kSingleFrameKind, HOwnFile::kSingleFrameWord, true);
  if (!ok) Discard();
  fs.DeleteFile(pageFile.c_str());
  return ok;
}

// --- live cine ---

HRealtimeCineFileSaver::Mapping HRealtimeCineFileSaver::MapCode(int32_t code) {
  struct Span {
    int32_t from, to, stored, bIndex;  // bIndex -1: the code's offset from `from` plus `first`
    int32_t first;
    bool extraB;
  };
  static constexpr Span kSpans[] = {
      {0x1102, 0x1104, 0x1101, -1, 1, false}, {0x1302, 0x1304, 0x1101, -1, 1, false},
      {0x1211, 0x1211, 0x1101, 0, 0, false},  {0x1301, 0x1301, 0x1101, 0, 0, false},
      {0x1212, 0x1212, 0x1101, 1, 0, false},  {0x1401, 0x1404, 0x1401, -1, 0, false},
      {0x2002, 0x2002, 0x2002, 0, 0, true},   {0xC003, 0xC003, 0x2002, 0, 0, true},
      {0xC009, 0xC009, 0x2002, 0, 0, true},   {0xC00F, 0xC00F, 0x2002, 0, 0, true},
      {0x2003, 0x2003, 0x1101, 1, 0, false},  {0x2007, 0x2007, 0x1101, 1, 0, false},
      {0x2005, 0x2005, 0x2001, 1, 0, false},  {0xC005, 0xC005, 0x2001, 1, 0, false},
      {0xC00B, 0xC00B, 0x2001, 1, 0, false},  {0xC011, 0xC011, 0x2001, 1, 0, false},
      {0x2006, 0x2006, 0x2002, 1, 0, true},   {0xC006, 0xC006, 0x2002, 1, 0, true},
      {0xC00C, 0xC00C, 0x2002, 1, 0, true},   {0xC012, 0xC012, 0x2002, 1, 0, true},
      {0xC002, 0xC002, 0x2002, 0, 0, false},  {0xC008, 0xC008, 0x2002, 0, 0, false},
      {0xC00E, 0xC00E, 0x2002, 0, 0, false},  {0x4004, 0x4007, 0x4004, 0, 0, true},
      {0x4008, 0x4008, 0x1101, 0, 0, false},  {0x5008, 0x5008, 0x1101, 0, 0, false},
      {0x4009, 0x400B, 0x1101, -1, 1, false}, {0x5009, 0x500B, 0x1101, -1, 1, false},
      {0x5004, 0x5007, 0x5004, 0, 0, true},   {0xA001, 0xA003, 0xA000, 0, 0, false},
  };
  // The second M image records in these.
  const bool secondM = code == 0x2005 || code == 0x2006 || code == 0xC005 || code == 0xC006 || code == 0xC00B ||
                       code == 0xC00C || code == 0xC011 || code == 0xC012;
  for (const Span& s : kSpans)
    if (code >= s.from && code <= s.to)
      return {s.stored, s.bIndex < 0 ? code - s.from + s.first : s.bIndex, s.extraB, secondM ? 1 : 0};
  return {code, 0, false, 0};
}

HRealtimeCineFileSaver::ScanParts HRealtimeCineFileSaver::PartsOf(int32_t scanMode) {
  auto in = [scanMode](std::initializer_list<int32_t> modes) {
    return std::find(modes.begin(), modes.end(), scanMode) != modes.end();
  };
  return {in({0, 2, 7, 8, 9, 10, 12, 13, 16, 17, 18, 20}), in({1, 3, 9, 11, 12, 13, 19, 20}), in({5, 7, 10, 11, 12}),
          scanMode == 4};
}

bool HRealtimeCineFileSaver::Prepare(const HCineSaveLayout& layout, int32_t scanMode) {
  m_content.Reset();
  const Mapping map = MapCode(layout.displayCode);
  m_content.info.fileKind = 2;
  m_content.info.live = 1;
  FillDisplay(layout, map.storedCode, DisplayKeeps::kLiveCine);
  // Modes that record no picture (6, 14, above 20) save nothing; volume
  // parts are not kept by this layout.
  if (scanMode == 6 || scanMode == 14 || scanMode > 20) return false;
  ScanParts parts = PartsOf(scanMode);
  parts.bc = parts.bc || map.extraB;
  if (!parts.bc && !parts.m && !parts.pw && !parts.cw) return false;
  // The frames are the recording's, not the partition's: a partition still
  // live (as it is while scanning) describes its part as well. The engine
  // records each kind into area 0, so each part is the first of its kind.
  auto pages = [this](int32_t row) { return m_pages[static_cast<size_t>(row)][0]; };
  bool ok = true;
  if (parts.bc) {
    HCinePartition* bc = Bc(layout, map.bIndex);
    ok = bc && pages(HCinePageCounts::kBc) > 0;
    if (ok) {
      DescribeRecorded(m_content.parts.bc[0], bc, pages(HCinePageCounts::kBc));
      HCineSaveLayout recorded = layout;
      recorded.bcImages[0] = layout.bcImages[static_cast<size_t>(map.bIndex)];
      FillBcImage(0, recorded);
      m_content.parts.bcCount = 1;
    }
  }
  if (ok && parts.m) ok = DescribeM(layout, map.mIndex);
  if (ok && parts.pw) ok = DescribePw(layout);
  if (ok && parts.cw) ok = DescribeCw(layout);
  return ok;
}

bool HRealtimeCineFileSaver::SaveTo(const std::string& path, const HCineSaveLayout& layout, int32_t scanMode) {
  ResetOutcome();
  m_path = path;
  m_pages = HCinePageCounts::Empty();
  if (!HCinePageCounts::ReadAndDelete(SiblingPath(path, HCinePageCounts::kFileName), m_pages) ||
      !Prepare(layout, scanMode))
    m_noData = true;
  const bool ok = !m_noData && FrameFileThere() && WriteFile(HOwnFile::kMultiFrameKind, HOwnFile::kLiveCineWord, false);
  if (!ok) Discard();
  return ok;
}
