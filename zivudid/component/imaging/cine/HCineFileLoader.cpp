#include "zivudid/component/imaging/cine/HCineFileLoader.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMLineRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// The saved part of a kind, with its rate put into the partition's record.
template <typename Record>
bool Apply(const HCineFilePart<Record>& part, HCinePartition& partition) {
  HCineParaRecord rates = partition.GetParaRec();
  if constexpr (requires { part.record.frameRate; }) {
    if (HCineKind::IsBc(partition.GetKindCode())) rates.frameRate = part.record.frameRate;
  }
  if constexpr (requires { part.record.sweepSpeed; }) {
    if (!HCineKind::IsBc(partition.GetKindCode())) rates.sweepSpeed = part.record.sweepSpeed;
  }
  if (!partition.LoadFrozen(part.position, part.blocks)) {
    // A cleared part leaves its partition without frames.
    partition.ClearFrames();
    return false;
  }
  partition.SetParaRec(rates);
  return true;
}

// Every grey-map block below an image with its eighteen maps as they
// stand. An image's records hold only the map it shows, so a stored image
// taking its map number overwrites the live edits of that number in the
// block; the review's end puts the whole sets back after the records, with
// the maps stored during the review.
class KeptGrayMaps {
 public:
  explicit KeptGrayMaps(HObject& image) { Collect(&image, reinterpret_cast<intptr_t>(&m_sets)); }
  void PutBack() const {
    for (const auto& [block, set] : m_sets) block->PutBackSet(set);
  }

 private:
  using Sets = std::vector<std::pair<HPostProcess*, HPostProcess::Aside>>;
  static void Collect(HObject* object, intptr_t sets) {
    if (auto* block = dynamic_cast<HPostProcess*>(object))
      reinterpret_cast<Sets*>(sets)->emplace_back(block, block->PutAside());
    object->ForEachChild2(Collect, sets);
  }
  Sets m_sets;
};

// An image takes a whole set of records. The record's own scan values
// reach the image's area too, and a record holds no geometry to draw with:
// the area then takes the scan conversion given, or without one the one it
// had.
// The level of the priority colour was drawn at before it could be chosen.
constexpr int32_t kUnchosenColourPriority = 8;

void TakeRecords(HBCImg& image, const HBCImgParaRec& record, const HBCDispParaRec& display, const HDscScanSetup* scan,
                 const HPostParaSnapB* post) {
  HDscScanSetup kept;
  if (!scan && HDscScanSetup::Capture(image.GetImgIndex(), kept)) scan = &kept;
  image.ApplyParaRec(&record);
  if (scan) scan->ApplyTo(image.GetImgIndex());
  image.ApplyDispParaRec(display);
  // A file without post-processing values leaves the image's own.
  if (post) image.TakePostParaSnap(*post);
  image.Refresh();
  image.PublishDepth();
  // The views beside the image show the values it now stands on: a
  // reviewed still its own gain and depth, not the live picture's.
  image.BroadcastUpdate();
}

// The image is known again by the name the file kept for it; leaving a
// live review gives it back the one it had.
void GiveName(HImg& image, const std::string& label, std::vector<std::function<void()>>* restores) {
  if (restores) restores->push_back([at = &image, kept = std::string(image.GetName())] { at->TakeName(kept.c_str()); });
  image.SendMail(image.GetObjectId(), HImgIds::kNameGiven, 0, reinterpret_cast<intptr_t>(label.c_str()));
}

// The whole back-end records a time-line image was saved with go to the
// engine after its records (which write parts of them), so that review
// draws the strip or spectrum as it was; live keeps the engine's own.
void TakeBeRecords(HMImg& image, const HCineFileImage<HMImgParaRec, HMDispParaRec>& saved,
                   std::vector<std::function<void()>>* restores) {
  const int32_t sn = image.EngineRecord();
  if (restores) {
    HCineMBeRecords live;
    bool there = false;
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      const HRealMImgBePara* m = HBeImgParam::GetMPara(sn);
      const HRealCMImgBePara* cm = HBeImgParam::GetCmPara(sn);
      there = m && cm;
      if (there) {
        live.m = *m;
        *live.cm = *cm;
      }
    }
    if (there)
      restores->push_back([sn, live] {
        ApplyBeRecordM(sn, live.m);
        ApplyBeRecordCm(sn, *live.cm);
      });
  }
  if (!saved.hasBe) return;
  ApplyBeRecordM(sn, saved.be.m);
  ApplyBeRecordCm(sn, *saved.be.cm);
}
template <class Image, typename Record>
void TakeBeRecords(Image&, const HCineFileImage<Record, HDopDispParaRec>& saved,
                   std::vector<std::function<void()>>* restores) {
  constexpr bool kCw = std::is_same_v<Record, HCwImgParaRec>;
  if (restores) {
    HRealDImgBePara live{};
    bool there = false;
    {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      const HRealDImgBePara* d = kCw ? HBeImgParam::GetCwPara(0) : HBeImgParam::GetPwPara(0);
      there = d != nullptr;
      if (d) live = *d;
    }
    if (there) restores->push_back([live] { ApplyBeRecordD(0, kCw, live); });
  }
  if (saved.hasBe) ApplyBeRecordD(0, kCw, saved.be);
  // The settings changed while the file is reviewed are taken from the set
  // it was saved with; live goes back to the probe's.
  if (!saved.hasProc) return;
  HZivudidProcSet& set = kCw ? GetZivudidProcTable()->second : GetZivudidProcTable()->first;
  if (restores) restores->push_back([&set, live = set] { set = live; });
  set = saved.proc;
}

// A time-line image takes both records; live keeps the ones it had.
template <class Image, class Record, class Second>
void TakeTimeLine(Image* image, const HCineFileImage<Record, Second>& saved,
                  std::vector<std::function<void()>>* restores) {
  if (!image) return;
  constexpr bool kKeepsPost = std::is_same_v<Image, HMImg>;
  if (restores) {
    restores->push_back([image, record = image->GetParaRec(), second = image->GetDispParaRec(),
                         maps = KeptGrayMaps(*image)] {
      image->ApplyParaRec(record);
      image->ApplyDispParaRec(second);
      maps.PutBack();
    });
    if constexpr (kKeepsPost)
      restores->push_back([image, post = image->GetPostParaSnap()] { image->TakePostParaSnap(post); });
  }
  image->ApplyParaRec(saved.record);
  image->ApplyDispParaRec(saved.second);
  GiveName(*image, saved.label, restores);
  if constexpr (kKeepsPost)
    if (saved.hasPost) image->TakePostParaSnap(saved.post);
  TakeBeRecords(*image, saved, restores);
}

// The AM lines of a part: n lines over the B frames [first, last] of the
// engine's channel, spread evenly as the live trace's time base spaced
// them (a line every (last - first) / (n - 1) frames), each with its
// header's time and its source pair; the samples are left to be taken.
std::vector<std::vector<uint8_t>> AmLinesOver(int32_t n, int32_t first, int32_t last,
                                              const std::vector<std::vector<uint8_t>>& bFrames) {
  std::vector<std::vector<uint8_t>> lines;
  if (n <= 0 || last < first || static_cast<int64_t>(bFrames.size()) != int64_t{last} - first + 1) return lines;
  // One period of 1 ms at this rate gives the spacing.
  const float rate = n > 1 ? 1000.0f * static_cast<float>(last - first) / static_cast<float>(n - 1) : 0.0f;
  const auto timeOf = [&](int32_t f) { return GetLE32(bFrames[static_cast<size_t>(f - first)].data()); };
  std::vector<HAMSourceRecord> sources;
  if (n == 1 || first == last) {
    sources.assign(static_cast<size_t>(n), HAMSourceRecord{timeOf(last), last, last, 0.0f});
  } else if (HAMProcessUtil(rate, 1).BuildFramePairs(first, last, 0, n - 1, timeOf, sources) != n) {
    return lines;
  }
  constexpr uint8_t kNoFlow = 128;
  for (const HAMSourceRecord& source : sources) {
    std::vector<uint8_t> line(HAMLine::kBytes, 0);
    PutLE32(line.data(), source.time);
    source.Write(line.data());
    std::fill_n(line.begin() + HAMLine::kVelocityAt, HAMLine::kMaxPoints, kNoFlow);
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace

void HLiveImageRecords::Restore() {
  for (auto it = m_restores.rbegin(); it != m_restores.rend(); ++it) (*it)();
  m_restores.clear();
}

namespace {
// Slices far past any the volume store numbers.
constexpr HVolumeFrameStatus kFileVolumeStatus{0, INT32_MAX / 2, 2, 0};
}  // namespace

bool HCineFileLoader::Read(HGroupElement& group1, HFile& file, const std::string& path) {
  m_channels.clear();
  // A frozen cine's saved sync table is only checked: it counts the
  // positions of the cine it was saved from, not of the frames the file
  // holds, so review builds its table from the loaded frames.
  HCineSyncTable sync;
  if (!m_content.Read(group1, file, &sync) || !HOwnFile::Load(path, m_info)) return false;
  const int32_t kind = m_content.info.fileKind;
  if (kind != HReviewFileState::kSingleFrame && kind != HReviewFileState::kCine) return false;
  if (IsPanorama()) return m_content.images.wvPresent == 1;
  if (IsVolume()) return m_content.images.volumePresent == 1;
  const HCineFileContent::PartSet& parts = m_content.parts;
  if (parts.bcCount < 1) return false;
  std::array<int32_t, HOwnFile::kSavedAreas> bcCounts{};
  for (int32_t i = 0; i < parts.bcCount; ++i) bcCounts[static_cast<size_t>(i)] = parts.bc[static_cast<size_t>(i)].frameCount;
  // A live cine's container counts the frames its recording had when it
  // began; the engine's sections say what was kept.
  const bool live = m_content.info.live != 0;
  const auto take = [&](HCineFamily family, int32_t index, int32_t group, int32_t frameCount) {
    Channel c{family, index, {}, {}};
    if (!HOwnFile::ReadChannelFrames(path, m_info, group, index, bcCounts, c.frames) || c.frames.empty() ||
        (!live && static_cast<int64_t>(c.frames.size()) != frameCount))
      return false;
    m_channels.push_back(std::move(c));
    return true;
  };
  for (int32_t i = 0; i < parts.bcCount; ++i)
    if (!take(HCineFamily::Bc, i, HOwnFile::kSavedBc, parts.bc[static_cast<size_t>(i)].frameCount)) return false;
  for (int32_t i = 0; i < parts.mCount; ++i) {
    const auto& m = parts.m[static_cast<size_t>(i)];
    // A still of the second pair's trace leaves the first pair's part
    // cleared: that pair shows no trace in review.
    if (m.frameCount == 0 && m.position == 0)
      m_channels.push_back(Channel{HCineFamily::M, i, {}, {}});
    else if (!take(HCineFamily::M, i, HOwnFile::kSavedM, m.frameCount))
      return false;
  }
  if (parts.pwPresent == 1 && !take(HCineFamily::Pw, 0, HOwnFile::kSavedPw, parts.pw.frameCount)) return false;
  if (parts.cwPresent == 1 && !take(HCineFamily::Cw, 0, HOwnFile::kSavedCw, parts.cw.frameCount)) return false;
  // The 4D cine: as many volumes as its part counts, each a run of the
  // slices kept.
  if (HoldsFourDCine()) {
    Channel v{HCineFamily::Volume, 0, {}, {}};
    if (!HOwnFile::ReadChannelFrames(path, m_info, HOwnFile::kSavedVolume, 0, bcCounts, v.frames, &v.volumes) ||
        v.frames.empty() || static_cast<int64_t>(v.volumes.size()) != parts.volume.frameCount)
      return false;
    m_channels.push_back(std::move(v));
  }
  // The ECG records the engine kept beside the pictures, when it kept any
  // (a region written frame by frame holds pictures alone, and the
  // container counts no ECG part): the trace is then the file's. Without
  // them the channel is emptied: the live scan's records from before the
  // file was opened are no trace of these pictures.
  // Each area's trace comes back into its own channel.
  for (int32_t area = 0; area < HCineFileContent::kImages; ++area) {
    Channel ecg{HCineFamily::Ecg, area, {}, {}};
    if (!HOwnFile::ReadChannelFrames(path, m_info, HOwnFile::kSavedEcg, area, bcCounts, ecg.frames)) ecg.frames.clear();
    m_channels.push_back(std::move(ecg));
  }
  return true;
}

bool HCineFileLoader::IsPanorama() const {
  return m_content.info.fileKind == HReviewFileState::kSingleFrame && DisplayCode() == kWideViewCode;
}

bool HCineFileLoader::IsVolume() const {
  return m_content.info.fileKind == HReviewFileState::kSingleFrame && DisplayCode() == kVolumeRenderCode;
}

bool HCineFileLoader::HoldsVolume() const {
  return DisplayCode() == kVolumeRenderCode && m_content.images.volumePresent == 1;
}

bool HCineFileLoader::HoldsFourDCine() const {
  return FileKind() == HReviewFileState::kCine && HoldsVolume() && m_content.parts.volumePresent == 1 &&
         m_content.parts.volume.frameCount > 0;
}

bool HCineFileLoader::ShowVolume(HImg* image) const {
  const HCineVolumeImage& volume = m_content.images.volume;
  if (!image || !HoldsVolume() || !volume.records) return false;
  // The records first: the capture's values and the render settings change
  // the volume data, which the engine takes before the voxels.
  if (!volume.records->GiveTo(*image)) return false;
  GiveName(*image, volume.label, nullptr);
  IVolumeRenderInterface& facade = IVolumeRenderInterface::GetInstance();
  if (!volume.engineConfig.empty()) facade.SetEngineConfig(volume.engineConfig);
  // A volume of slices no store holds: the engine renders the file's voxels
  // and never gathers the live sweep's in their place.
  facade.CurrentData().SetFrameStatus(kFileVolumeStatus);
  facade.RequestRender();
  facade.SetVolumeRawData(volume.raw);
  return true;
}

bool HCineFileLoader::HoldsPanorama() const {
  const int32_t code = DisplayCode();
  return m_content.images.wvPresent == 1 && (code == kWideViewCode || code == kWideViewBrowseCode);
}

bool HCineFileLoader::ShowPanorama(HWVImg* image) const {
  if (!image || !HoldsPanorama()) return false;
  for (int32_t b = 0; b < 2; ++b) image->StoreCineBlock(b, m_content.images.wvBlocks[static_cast<size_t>(b)].data());
  image->ApplyParaRec(&m_content.images.wv);
  GiveName(*image, m_content.images.wvLabel, nullptr);
  return true;
}

bool HCineFileLoader::PutFrames() const {
  HCineInterface& cines = HCineInterface::GetInstance();
  for (const Channel& c : m_channels) {
    // Frames of the live period must not pass for a cleared part's.
    if (c.family == HCineFamily::Volume) {
      if (!HSysCtrlFacade::GetInstance().LoadVolumeCine(c.frames, c.volumes)) return false;
    } else if (c.frames.empty()) {
      cines.ClearCine(c.family, c.index);
    } else if (!cines.LoadFrames(c.family, c.index, c.frames)) {
      // The pictures stand without a trace that does not fit, rather than
      // beside the live scan's.
      if (c.family != HCineFamily::Ecg) return false;
      cines.ClearCine(c.family, c.index);
    }
  }
  // The trace of each picture, over the frames just loaded; a picture
  // without one shows no trace of the live scan's.
  const HCineFileContent::PartSet& parts = m_content.parts;
  for (const Channel& c : m_channels) {
    if (c.family != HCineFamily::Bc || c.index >= HCineFileContent::kImages) continue;
    const int32_t n = c.index < parts.amCount ? parts.am[static_cast<size_t>(c.index)].frameCount : 0;
    const HFrozenRange& b = cines.GetFrozenRange(HCineFamily::Bc, c.index);
    const std::vector<std::vector<uint8_t>> lines = AmLinesOver(n, b.first, b.last, c.frames);
    if (lines.empty() || !cines.LoadFrames(HCineFamily::Am, c.index, lines)) cines.ClearCine(HCineFamily::Am, c.index);
  }
  return true;
}

int32_t HCineFileLoader::FrameCount(HCineFamily family, int32_t index) const {
  for (const Channel& c : m_channels)
    if (c.family == family && c.index == index) return static_cast<int32_t>(c.frames.size());
  return 0;
}

bool HCineFileLoader::ApplyPart(HCinePartition& partition) const {
  const HCineFileContent::PartSet& parts = m_content.parts;
  const int32_t code = partition.GetKindCode();
  if (HCineKind::IsBc(code))
    return code - HCineKind::kBc0 < parts.bcCount && Apply(parts.bc[static_cast<size_t>(code - HCineKind::kBc0)], partition);
  if (code == HCineKind::kM0 || code == HCineKind::kM1) {
    const int32_t i = code == HCineKind::kM0 ? 0 : 1;
    return i < parts.mCount && Apply(parts.m[static_cast<size_t>(i)], partition);
  }
  if (code >= HCineKind::kAm0 && code < HCineKind::kAm0 + HCineFileContent::kImages) {
    const int32_t i = code - HCineKind::kAm0;
    return i < parts.amCount && parts.am[static_cast<size_t>(i)].frameCount > 0 &&
           Apply(parts.am[static_cast<size_t>(i)], partition);
  }
  if (code == HCineKind::kPw) return parts.pwPresent == 1 && Apply(parts.pw, partition);
  if (code == HCineKind::kCw) return parts.cwPresent == 1 && Apply(parts.cw, partition);
  if (code == HCineKind::kVolume) {
    if (HoldsFourDCine() && FrameCount(HCineFamily::Volume, 0) > 0 && Apply(parts.volume, partition)) return true;
    partition.ClearState();
    partition.ClearFrames();
    return false;
  }
  if (code >= HCineKind::kEcg0 && code < HCineKind::kEcg0 + HCineFileContent::kImages) {
    // The trace has no part of its own: it stands on its last record, and
    // review moves it to the picture's time. A file without records leaves
    // the trace nothing to review or to follow.
    const int32_t records = FrameCount(HCineFamily::Ecg, code - HCineKind::kEcg0);
    if (records <= 0) {
      partition.ClearState();
      partition.ClearFrames();
      return false;
    }
    std::array<HCinePartition::BodyMarkBlock, 2> blocks{};
    for (int32_t b = 0; b < 2; ++b) partition.GetBodyMarkBlock(b, blocks[static_cast<size_t>(b)].data());
    return partition.LoadFrozen(records, blocks);
  }
  return false;
}

bool HCineFileLoader::ShowOn(HImg& image) const {
  auto* partition = dynamic_cast<HCinePartition*>(image.GetCineObject());
  if (!partition || !ApplyPart(*partition)) return false;
  if (auto* player = dynamic_cast<HCinePlayer*>(image.GetCinePlayer())) {
    player->SetPartition(partition, image.GetCineIndex(), image.IsActive());
    player->ForceRedraw();
    player->SetCurrent(partition->GetPosition());
  }
  return true;
}

void HCineFileLoader::ApplyImageRecords(const ShownImages& shown, HLiveImageRecords* live) const {
  const HCineFileContent::ImageSet& images = m_content.images;
  std::vector<std::function<void()>>* restores = live ? &live->m_restores : nullptr;
  for (int32_t i = 0; i < images.bcCount; ++i) {
    HBCImg* image = shown.b[static_cast<size_t>(i)];
    if (!image) continue;
    if (restores) {
      HDscScanSetup kept;
      const bool hasScan = HDscScanSetup::Capture(image->GetImgIndex(), kept);
      restores->push_back([image, record = image->GetParaRec(), second = image->GetDispParaRec(), hasScan, kept,
                           maps = KeptGrayMaps(*image), post = image->GetPostParaSnap()] {
        TakeRecords(*image, record, second, hasScan ? &kept : nullptr, &post);
        maps.PutBack();
      });
    }
    const auto& saved = images.bc[static_cast<size_t>(i)];
    HBCImgParaRec record = saved.record;
    // Files written before the colour priority could be chosen hold 0 there,
    // and their flow was drawn at the engine's fixed priority: a stored 0 is
    // read as that level, not as "no flow over any tissue".
    if (record.colorMode != 0 && record.cPriority == 0) record.cPriority = kUnchosenColourPriority;
    TakeRecords(*image, record, saved.second, saved.hasScan ? &saved.scan : nullptr,
                saved.hasPost ? &saved.post : nullptr);
    GiveName(*image, saved.label, restores);
  }
  for (int32_t i = 0; i < std::min(images.mCount, 2); ++i)
    TakeTimeLine(shown.m[static_cast<size_t>(i)], images.m[static_cast<size_t>(i)], restores);
  if (images.pwPresent == 1) TakeTimeLine(shown.pw, images.pw, restores);
  if (images.cwPresent == 1) TakeTimeLine(shown.cw, images.cw, restores);
  for (int32_t i = 0; i < images.amCount; ++i) {
    HAMImg* image = shown.am[static_cast<size_t>(i)];
    if (!image || !images.amRead[static_cast<size_t>(i)]) continue;
    if (restores)
      restores->push_back([image, record = image->GetParaRec(), second = image->GetDispParaRec()] {
        image->ApplyParaRec(record);
        image->ApplyDispParaRec(second);
      });
    image->ApplyParaRec(images.am[static_cast<size_t>(i)].record);
    image->ApplyDispParaRec(images.am[static_cast<size_t>(i)].second);
    GiveName(*image, images.am[static_cast<size_t>(i)].label, restores);
  }
}
