#include "zivudid/component/imaging/cine/HCineFileContent.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEnginePodConfig.h"
#include "zivudid/component/VolumeImaging/HVolumeSceneModel.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

constexpr int32_t kChecksumItem = 1;
constexpr int32_t kInfoGroup = 2, kDisplayGroup = 3, kPartGroup = 4, kImageGroup = 5, kSyncGroup = 6,
                  kMarkGroup = 7;
constexpr int32_t kHeaderGroup = 1;
// Part and image groups by kind, in their two sets.
constexpr int32_t kBcPartAt = 2, kMPartAt = 14, kPwPart = 18, kCwPart = 22, kAmPartAt = 26;
constexpr int32_t kBcImageAt = 2, kMImageAt = 18, kPwImage = 22, kCwImage = 26, kAmImageAt = 14, kWvImage = 30;
constexpr int32_t kVolumePart = 30, kVolumeImage = 31;
// Inside the volume image: the render record (1), the image record (2), the
// engine's volume as its length (6) and bytes (7), the engine's state (8:
// its two words 1 and 2, its configuration 3 when it has one), the scene
// (9: the carried flag 1, the length 2 and the bytes 3 when there are any)
// and the engine's annotation (10: the length 1, the bytes 2 when any).
constexpr int32_t kVolumeRenderGroup = 1, kVolumeImageGroup = 2, kVolumeLengthItem = 6, kVolumeBytesItem = 7,
                  kVolumeEngineGroup = 8, kVolumeSceneGroup = 9, kVolumeAnnotationGroup = 10;
// A scene or an annotation far beyond any the engine keeps.
constexpr int64_t kMostSceneBytes = int64_t{1} << 16;
// The most a stored volume may hold: the engine's largest grid, and a
// configuration far beyond any probe's.
constexpr int64_t kMostVolumeBytes =
    static_cast<int64_t>(HVolumeRenderEngineAdapter::kEngineStateHeaderBytes) +
    int64_t{HVolumeGrid::kMaxSide} * HVolumeGrid::kMaxSide * HVolumeGrid::kMaxSide;
constexpr int64_t kMostConfigBytes = int64_t{1} << 20;
constexpr int32_t kLabelItem = 11, kScanGroup = 3, kPostGroup = 12, kBeGroup = 13, kCmGroup = 14;
// A spectrum's processing set, inside its scan-conversion group.
constexpr int32_t kProcGroup = 1;
constexpr int32_t kBlockValues = 5;

// --- writing ---

bool AddNumber(int32_t value, int32_t tag, HElement* group) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(value));
  return AddIntTagValue(b, 4, tag, group);
}

// A fixed-size NUL-padded text; longer text is cut so that the NUL fits.
bool AddText(const std::string& text, int32_t width, int32_t tag, HElement* group) {
  std::vector<uint8_t> b(static_cast<size_t>(width), 0);
  std::memcpy(b.data(), text.data(), std::min(text.size(), static_cast<size_t>(width - 1)));
  return AddIntTagValue(b.data(), width, tag, group);
}

HElement* AddGroup(HElement* parent, int32_t tag) {
  HIntIDTag t(tag);
  auto* g = new HGroupElement(TAG_KIND_INT, &t);
  if (!parent || !parent->AddChild(g)) {
    delete g;
    return nullptr;
  }
  return g;
}

bool WriteBlock(const HCinePartition::BodyMarkBlock& block, int32_t tag, HElement* parent) {
  HElement* g = AddGroup(parent, tag);
  if (!g) return false;
  bool ok = true;
  for (int32_t k = 0; k < kBlockValues; ++k)
    ok = AddNumber(static_cast<int32_t>(GetLE32(block.data() + 4 * k)), k + 1, g) && ok;
  return AddIntTagValue(block.data() + 4 * kBlockValues, HCineFileContent::kBlockTextBytes, kBlockValues + 1, g) &&
         ok;
}

template <typename Record>
bool WritePart(const HCineFilePart<Record>& part, int32_t tag, HElement* parent) {
  HElement* g = AddGroup(parent, tag);
  if (!g) return false;
  bool ok = AddNumber(part.position, 1, g);
  ok = AddNumber(part.frameCount, 2, g) && ok;
  ok = part.record.WriteElement(g, 3) && ok;
  ok = WriteBlock(part.blocks[0], 4, g) && ok;
  return WriteBlock(part.blocks[1], 5, g) && ok;
}

template <typename Record>
constexpr bool kSpectrumRecord = std::is_same_v<Record, HPwImgParaRec> || std::is_same_v<Record, HCwImgParaRec>;
// A PW spectrum keeps the processing table's first set, a CW one its second.
template <typename Record>
constexpr bool kFirstSetOf = std::is_same_v<Record, HPwImgParaRec>;

template <typename Record, typename Second>
bool WriteBeRecords(const HCineFileImage<Record, Second>& image, HElement* g) {
  if constexpr (std::is_same_v<Record, HMImgParaRec>)
    return WriteBeRecordM(image.be.m, g, kBeGroup) && WriteBeRecordCm(*image.be.cm, g, kCmGroup);
  if constexpr (kSpectrumRecord<Record>) return WriteBeRecordD(image.be, g, kBeGroup);
  return true;
}

template <typename Record, typename Second>
bool WriteImage(const HCineFileImage<Record, Second>& image, int32_t tag, HElement* parent) {
  HElement* g = AddGroup(parent, tag);
  if (!g) return false;
  bool ok = image.record.WriteElement(g, 1);
  ok = image.second.WriteElement(g, 2) && ok;
  // An anatomical-M image is drawn from its B image's frames: it has no
  // scan conversion of its own.
  if constexpr (std::is_same_v<Record, HAMImgParaRec>)
    return AddText(image.label, HCineFileContent::kLabelBytes, kLabelItem, g) && ok;
  HElement* scan = AddGroup(g, kScanGroup);
  ok = scan && ok;
  for (int32_t k = 0; scan && image.hasScan && k < HDscScanSetup::kValues; ++k)
    ok = AddNumber(static_cast<int32_t>(image.scan.values[static_cast<size_t>(k)]), k + 1, scan) && ok;
  if constexpr (kSpectrumRecord<Record>)
    if (scan && image.hasProc) ok = SaveZivudidProcSet(image.proc, kFirstSetOf<Record>, scan, kProcGroup) && ok;
  if (image.hasPost) {
    if constexpr (std::is_same_v<Record, HBCImgParaRec>) ok = image.post.WriteSnapshotB(g, kPostGroup) && ok;
    if constexpr (std::is_same_v<Record, HMImgParaRec>) ok = image.post.WriteSnapshotM(g, kPostGroup) && ok;
  }
  if (image.hasBe) ok = WriteBeRecords(image, g) && ok;
  return AddText(image.label, HCineFileContent::kLabelBytes, kLabelItem, g) && ok;
}

// Bytes as their length under the tag and, when there are any, the bytes
// under the next.
bool AddSizedBytes(const std::vector<uint8_t>& bytes, int32_t tag, HElement* group) {
  const auto n = static_cast<int64_t>(bytes.size());
  if (n > kMostSceneBytes || !AddNumber(static_cast<int32_t>(n), tag, group)) return false;
  return n == 0 || AddIntTagValue(bytes.data(), static_cast<int32_t>(n), tag + 1, group);
}

bool AddNumbers(HElement* g, std::initializer_list<std::pair<int32_t, int32_t>> items) {
  bool ok = true;
  for (auto [tag, value] : items) ok = AddNumber(value, tag, g) && ok;
  return ok;
}

// A panorama: its record (group 2) and body-mark blocks (4, 5), no second
// record and no scan conversion.
bool WriteWideView(const HCineFileContent::ImageSet& images, HElement* parent) {
  HElement* g = AddGroup(parent, kWvImage);
  if (!g) return false;
  bool ok = images.wv.WriteElement(g, 2);
  ok = WriteBlock(images.wvBlocks[0], 4, g) && ok;
  ok = WriteBlock(images.wvBlocks[1], 5, g) && ok;
  return AddText(images.wvLabel, HCineFileContent::kLabelBytes, kLabelItem, g) && ok;
}

// The rendered volume: its records, the engine's volume and the engine's
// state. The volume is the image: a record without it is no volume.
bool WriteVolume(const HCineVolumeImage& volume, HElement* parent) {
  HElement* g = AddGroup(parent, kVolumeImage);
  if (!g) return false;
  bool ok = volume.records && volume.records->WriteRender(g, kVolumeRenderGroup) &&
            volume.records->WriteImage(g, kVolumeImageGroup);
  const auto length = static_cast<int64_t>(volume.raw.bytes.size());
  ok = length > 0 && length <= kMostVolumeBytes && AddNumber(static_cast<int32_t>(length), kVolumeLengthItem, g) &&
       AddIntTagValue(volume.raw.bytes.data(), static_cast<int32_t>(length), kVolumeBytesItem, g) && ok;
  HElement* engine = AddGroup(g, kVolumeEngineGroup);
  ok = engine && AddNumber(static_cast<int32_t>(volume.raw.value1), 1, engine) &&
       AddNumber(static_cast<int32_t>(volume.raw.value2), 2, engine) && ok;
  const auto config = static_cast<int64_t>(volume.engineConfig.size());
  if (engine && config > 0)
    ok = config <= kMostConfigBytes &&
         AddIntTagValue(volume.engineConfig.data(), static_cast<int32_t>(config), 3, engine) && ok;
  HElement* scene = AddGroup(g, kVolumeSceneGroup);
  ok = scene && volume.records && AddIntTagValue(&volume.records->sceneFlag, 1, 1, scene) &&
       AddSizedBytes(volume.records->scene, 2, scene) && ok;
  HElement* annotation = AddGroup(g, kVolumeAnnotationGroup);
  ok = annotation && AddSizedBytes(volume.annotation, 1, annotation) && ok;
  return AddText(volume.label, HCineFileContent::kLabelBytes, kLabelItem, g) && ok;
}

// --- reading ---

// A number is exactly four bytes.
bool GetNumber(HElement* group, int32_t tag, int32_t& value) {
  HElement* e = group ? group->FindChild(HIntIDTag(tag)) : nullptr;
  if (!e || e->IsGroup() || e->IsIndex() || e->GetLength() != 4) return false;
  value = static_cast<int32_t>(GetLE32(static_cast<HSingleElement*>(e)->GetValue()));
  return true;
}

bool GetByte(HElement* group, int32_t tag, uint8_t& value) {
  HElement* e = group ? group->FindChild(HIntIDTag(tag)) : nullptr;
  if (!e || e->IsGroup() || e->IsIndex() || e->GetLength() != 1) return false;
  value = static_cast<HSingleElement*>(e)->GetValue()[0];
  return true;
}

// A text of at most width bytes, to its first NUL.
bool GetText(HElement* group, int32_t tag, int32_t width, HFile& file, std::string& text) {
  std::vector<char> b(static_cast<size_t>(width), 0);
  const int32_t n = group ? ReadIntTagValue(b.data(), width, tag, group, file) : -1;
  if (n < 0) return false;
  text.assign(b.data(), strnlen(b.data(), static_cast<size_t>(n)));
  return true;
}

bool ReadBlock(HElement* parent, int32_t tag, HFile& file, HCinePartition::BodyMarkBlock& block) {
  HElement* g = FindIntTagGroup(parent, tag);
  if (!g) return false;
  for (int32_t k = 0; k < kBlockValues; ++k) {
    int32_t v = 0;
    if (!GetNumber(g, k + 1, v)) return false;
    PutLE32(block.data() + 4 * k, static_cast<uint32_t>(v));
  }
  std::array<uint8_t, HCineFileContent::kBlockTextBytes> text{};
  if (ReadIntTagValue(text.data(), static_cast<int32_t>(text.size()), kBlockValues + 1, g, file) < 0) return false;
  std::memcpy(block.data() + 4 * kBlockValues, text.data(), text.size());
  return true;
}

template <typename Record>
bool ReadPart(HElement* parent, int32_t tag, HFile& file, HCineFilePart<Record>& part) {
  HElement* g = FindIntTagGroup(parent, tag);
  return g && GetNumber(g, 1, part.position) && GetNumber(g, 2, part.frameCount) && part.frameCount >= 0 &&
         part.record.ReadElement(g, 3, &file) && ReadBlock(g, 4, file, part.blocks[0]) &&
         ReadBlock(g, 5, file, part.blocks[1]);
}

// An image's scan conversion: none when its group is empty or absent (files
// of earlier versions); otherwise every value, and one an area can draw with.
bool ReadScan(HElement* image, bool& has, HDscScanSetup& scan) {
  HGroupElement* g = FindIntTagGroup(image, kScanGroup);
  has = g && !g->IsEmpty();
  if (!has) return true;
  for (int32_t k = 0; k < HDscScanSetup::kValues; ++k) {
    int32_t v = 0;
    if (!GetNumber(g, k + 1, v)) return false;
    scan.values[static_cast<size_t>(k)] = static_cast<uint32_t>(v);
  }
  return scan.IsValid();
}

// An image's post-processing values: none when their group is absent (files
// of earlier versions); one that is there is read whole, else the file is
// refused.
template <typename Record, typename Second>
bool ReadPost(HElement* image, HFile& file, HCineFileImage<Record, Second>& entry) {
  entry.hasPost = FindIntTagGroup(image, kPostGroup) != nullptr;
  if (!entry.hasPost) return true;
  if constexpr (std::is_same_v<Record, HBCImgParaRec>) return entry.post.ReadSnapshotB(image, kPostGroup, &file);
  if constexpr (std::is_same_v<Record, HMImgParaRec>) return entry.post.ReadSnapshotM(image, kPostGroup, &file);
  return true;
}

// The same for an image's whole back-end records.
template <typename Record, typename Second>
bool ReadBeRecords(HElement* image, HFile& file, HCineFileImage<Record, Second>& entry) {
  entry.hasBe = FindIntTagGroup(image, kBeGroup) != nullptr;
  if (!entry.hasBe) return true;
  if constexpr (std::is_same_v<Record, HMImgParaRec>) {
    entry.be.cm = std::make_shared<HRealCMImgBePara>();
    return ReadBeRecordM(entry.be.m, image, kBeGroup, &file) && ReadBeRecordCm(*entry.be.cm, image, kCmGroup, &file);
  }
  if constexpr (kSpectrumRecord<Record>) return ReadBeRecordD(entry.be, image, kBeGroup, &file);
  return true;
}

// A spectrum's processing set: none when absent (files of earlier
// versions); one that is there is read whole, else the file is refused.
template <typename Record, typename Second>
bool ReadProc(HElement* image, HFile& file, HCineFileImage<Record, Second>& entry) {
  if constexpr (kSpectrumRecord<Record>) {
    HElement* scan = FindIntTagGroup(image, kScanGroup);
    entry.hasProc = scan && FindIntTagGroup(scan, kProcGroup) != nullptr;
    if (entry.hasProc) return LoadZivudidProcSet(entry.proc, kFirstSetOf<Record>, scan, kProcGroup, &file);
  }
  return true;
}

template <typename Record, typename Second>
bool ReadImage(HElement* parent, int32_t tag, HFile& file, HCineFileImage<Record, Second>& image) {
  HElement* g = FindIntTagGroup(parent, tag);
  // Only a B/colour image's scan conversion is kept; the other kinds' are
  // of their own layouts and go unread.
  constexpr bool kScanKept = std::is_same_v<Record, HBCImgParaRec>;
  return g && image.record.ReadElement(g, 1, &file) && image.second.ReadElement(g, 2, &file) &&
         (!kScanKept || ReadScan(g, image.hasScan, image.scan)) && ReadPost(g, file, image) &&
         ReadBeRecords(g, file, image) && ReadProc(g, file, image) &&
         GetText(g, kLabelItem, HCineFileContent::kLabelBytes, file, image.label);
}

bool ReadWideView(HElement* parent, HFile& file, HCineFileContent::ImageSet& images) {
  HElement* g = FindIntTagGroup(parent, kWvImage);
  return g && images.wv.ReadElement(g, 2, &file) && ReadBlock(g, 4, file, images.wvBlocks[0]) &&
         ReadBlock(g, 5, file, images.wvBlocks[1]) &&
         GetText(g, kLabelItem, HCineFileContent::kLabelBytes, file, images.wvLabel);
}

// A value of exactly the length its element says, read into bytes.
bool GetBytes(HElement* group, int32_t tag, int64_t length, HFile& file, std::vector<uint8_t>& bytes) {
  HElement* e = group ? group->FindChild(HIntIDTag(tag)) : nullptr;
  if (!e || e->IsGroup() || static_cast<int64_t>(e->GetLength()) != length) return false;
  bytes.assign(static_cast<size_t>(length), 0);
  return length == 0 ||
         ReadIntTagValue(bytes.data(), static_cast<int32_t>(length), tag, group, file) == static_cast<int32_t>(length);
}

// The length under the tag, then exactly that many bytes under the next
// (no element for none).
bool GetSizedBytes(HElement* group, int32_t tag, HFile& file, std::vector<uint8_t>& bytes) {
  int32_t n = 0;
  if (!GetNumber(group, tag, n) || n < 0 || n > kMostSceneBytes) return false;
  if (n > 0) return GetBytes(group, tag + 1, n, file, bytes);
  bytes.clear();
  return group->FindChild(HIntIDTag(tag + 1)) == nullptr;
}

bool ParsesAsConfig(const std::vector<uint8_t>& bytes) {
  std::map<HVolumeRenderEnginePodConfig::HItemID, HVolumeRenderEnginePodConfig::HConfigItem> directory;
  return HVolumeRenderEnginePodConfig::ParseEnginePodConfig(directory, bytes);
}

// The volume is read only whole: both records, a volume the engine would
// take, its two words, and a configuration the engine can parse when there
// is one.
bool ReadVolume(HElement* parent, HFile& file, HCineVolumeImage& volume) {
  HElement* g = FindIntTagGroup(parent, kVolumeImage);
  if (!g) return false;
  volume.records = HCineVolumeRecords::Make();
  if (!volume.records || !volume.records->ReadRender(g, kVolumeRenderGroup) ||
      !volume.records->ReadImage(g, kVolumeImageGroup))
    return false;
  int32_t length = 0;
  if (!GetNumber(g, kVolumeLengthItem, length) || length <= 0 || length > kMostVolumeBytes ||
      !GetBytes(g, kVolumeBytesItem, length, file, volume.raw.bytes) ||
      !HVolumeRenderEngineAdapter::ReadEngineState(volume.raw.bytes, nullptr))
    return false;
  HElement* engine = FindIntTagGroup(g, kVolumeEngineGroup);
  int32_t words[2] = {};
  if (!GetNumber(engine, 1, words[0]) || !GetNumber(engine, 2, words[1])) return false;
  volume.raw.value1 = static_cast<uint32_t>(words[0]);
  volume.raw.value2 = static_cast<uint32_t>(words[1]);
  if (HElement* config = engine->FindChild(HIntIDTag(3))) {
    const auto n = static_cast<int64_t>(config->GetLength());
    if (config->IsGroup() || n > kMostConfigBytes || !GetBytes(engine, 3, n, file, volume.engineConfig) ||
        !ParsesAsConfig(volume.engineConfig))
      return false;
  }
  // The scene and the annotation: neither in files of earlier versions;
  // otherwise both, read whole, the scene only one the volume can be shown
  // in.
  HElement* scene = FindIntTagGroup(g, kVolumeSceneGroup);
  HElement* annotation = FindIntTagGroup(g, kVolumeAnnotationGroup);
  if ((scene == nullptr) != (annotation == nullptr)) return false;
  if (scene) {
    HVolumeSceneModel model;
    std::vector<uint8_t>& bytes = volume.records->scene;
    if (!GetByte(scene, 1, volume.records->sceneFlag) || volume.records->sceneFlag > 1 ||
        !GetSizedBytes(scene, 2, file, bytes) ||
        (!bytes.empty() && !model.LoadFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size()))) ||
        !GetSizedBytes(annotation, 1, file, volume.annotation))
      return false;
  }
  return GetText(g, kLabelItem, HCineFileContent::kLabelBytes, file, volume.label);
}

// Counts of images of a kind: 0..4; presence flags 0 or 1. Kinds this
// reader does not keep must be absent.
bool CountOk(int32_t n, int32_t most) { return n >= 0 && n <= most; }

uint32_t ByteSum(const uint8_t* p, int32_t n) {
  uint32_t s = 0;
  for (int32_t i = 0; i < n; ++i) s += p[i];
  return s;
}

}  // namespace

template <typename Record>
void HCineFilePart<Record>::Clear() {
  position = frameCount = 0;
  for (auto& b : blocks) {
    b.fill(0);
    PutLE32(b.data(), static_cast<uint32_t>(-1));
  }
  record.Reset();
}

template struct HCineFilePart<HBCImgParaRec>;
template struct HCineFilePart<HMImgParaRec>;
template struct HCineFilePart<HPwImgParaRec>;
template struct HCineFilePart<HCwImgParaRec>;
template struct HCineFilePart<HAMImgParaRec>;
template struct HCineFilePart<HCineVolumeRecord>;

namespace {
HCineVolumeRecords::Maker g_volumeRecordsMaker = nullptr;
}  // namespace

void HCineVolumeRecords::Install(Maker maker) { g_volumeRecordsMaker = maker; }
std::unique_ptr<HCineVolumeRecords> HCineVolumeRecords::Make() {
  return g_volumeRecordsMaker ? g_volumeRecordsMaker() : nullptr;
}

bool HCineVolumeRecord::ReadElement(HElement* group, int32_t tag, HFile*) {
  records = HCineVolumeRecords::Make();
  return records && records->ReadRender(group, tag);
}

void HCineFileContent::Reset() {
  info = HCineFileInfo{};
  display = HCineDisplayState{};
  parts.bcCount = parts.mCount = parts.pwPresent = parts.cwPresent = parts.amCount = parts.volumePresent = 0;
  parts.volume.Clear();
  for (auto& p : parts.bc) p.Clear();
  for (auto& p : parts.m) p.Clear();
  for (auto& p : parts.am) p.Clear();
  parts.pw.Clear();
  parts.cw.Clear();
  images = ImageSet{};
  marks = HCineMarkState{};
}

bool HCineFileContent::Write(HGroupElement& group1, const HCineSyncTable* sync) const {
  bool ok = true;
  HElement* g = AddGroup(&group1, kInfoGroup);
  ok = g && AddNumbers(g, {{0, info.format}, {1, info.subFormat}, {2, info.fileKind}, {3, info.examMode},
                           {6, info.examModeSecond}}) &&
       AddText(info.version, HCineFileInfo::kVersionBytes, 4, g) && AddIntTagValue(&info.live, 1, 5, g) &&
       AddText(info.examModeName, HCineFileInfo::kExamModeNameBytes, 7, g);

  g = AddGroup(&group1, kDisplayGroup);
  ok = g && ok;
  for (int32_t k = 0; g && k < 12; ++k) ok = AddNumber(display.values[static_cast<size_t>(k)], k + 1, g) && ok;

  g = AddGroup(&group1, kPartGroup);
  ok = g && ok;
  if (g) {
    for (int32_t i = 0; i < std::min(parts.bcCount, kImages); ++i)
      ok = WritePart(parts.bc[static_cast<size_t>(i)], kBcPartAt + i, g) && ok;
    for (int32_t i = 0; i < std::min(parts.mCount, kImages); ++i)
      ok = WritePart(parts.m[static_cast<size_t>(i)], kMPartAt + i, g) && ok;
    // A spectrum part without frames is left out, and so is its flag: a
    // flag without its part would make the file unreadable.
    const bool pw = parts.pwPresent == 1 && parts.pw.frameCount > 0;
    const bool cw = parts.cwPresent == 1 && parts.cw.frameCount > 0;
    if (pw) ok = WritePart(parts.pw, kPwPart, g) && ok;
    if (cw) ok = WritePart(parts.cw, kCwPart, g) && ok;
    for (int32_t i = 0; i < std::min(parts.amCount, kImages); ++i)
      ok = WritePart(parts.am[static_cast<size_t>(i)], kAmPartAt + i, g) && ok;
    if (parts.volumePresent == 1) ok = WritePart(parts.volume, kVolumePart, g) && ok;
    HElement* h = AddGroup(g, kHeaderGroup);
    ok = h && AddNumbers(h, {{1, parts.bcCount}, {2, 0}, {4, parts.mCount}, {5, pw ? 1 : 0}, {6, cw ? 1 : 0},
                             {7, parts.amCount}, {8, parts.volumePresent == 1 ? 1 : 0}}) &&
         ok;
  }

  g = AddGroup(&group1, kImageGroup);
  ok = g && ok;
  if (g) {
    for (int32_t i = 0; i < std::min(images.bcCount, kImages); ++i)
      ok = WriteImage(images.bc[static_cast<size_t>(i)], kBcImageAt + i, g) && ok;
    for (int32_t i = 0; i < std::min(images.mCount, kImages); ++i)
      ok = WriteImage(images.m[static_cast<size_t>(i)], kMImageAt + i, g) && ok;
    if (images.pwPresent == 1) ok = WriteImage(images.pw, kPwImage, g) && ok;
    if (images.cwPresent == 1) ok = WriteImage(images.cw, kCwImage, g) && ok;
    for (int32_t i = 0; i < std::min(images.amCount, kImages); ++i)
      ok = WriteImage(images.am[static_cast<size_t>(i)], kAmImageAt + i, g) && ok;
    if (images.wvPresent == 1) ok = WriteWideView(images, g) && ok;
    if (images.volumePresent == 1) ok = WriteVolume(images.volume, g) && ok;
    HElement* h = AddGroup(g, kHeaderGroup);
    ok = h && AddNumbers(h, {{1, images.bcCount}, {2, 0}, {4, images.mCount}, {5, images.pwPresent},
                             {6, images.cwPresent}, {7, images.wvPresent == 1 ? 1 : 0}, {8, images.amCount},
                             {9, images.volumePresent == 1 ? 1 : 0}}) &&
         ok;
  }

  if (sync) {
    g = AddGroup(&group1, kSyncGroup);
    ok = g && sync->Write(g) && ok;
  }

  g = AddGroup(&group1, kMarkGroup);
  ok = g && AddIntTagValue(&marks.heartRateShown, 1, 1, g) && AddNumber(marks.heartRate, 2, g) &&
       AddIntTagValue(&marks.mergeOn, 1, 3, g) && ok;

  return AddNumber(group1.ComputeChecksum(), kChecksumItem, &group1) && ok;
}

bool HCineFileContent::VerifyChecksum(HGroupElement& group1) {
  HElement* e = group1.FindChild(HIntIDTag(kChecksumItem));
  if (!e || e->IsGroup() || e->IsIndex() || e->GetLength() != 4) return false;
  const uint8_t* v = static_cast<HSingleElement*>(e)->GetValue();
  return static_cast<uint32_t>(group1.ComputeChecksum()) == GetLE32(v) + ByteSum(v, 4);
}

bool HCineFileContent::Read(HGroupElement& group1, HFile& file, HCineSyncTable* sync) {
  Reset();
  if (sync) sync->Clear();
  if (!VerifyChecksum(group1)) return false;

  HElement* g = FindIntTagGroup(&group1, kInfoGroup);
  if (!g || !GetNumber(g, 0, info.format) || !GetNumber(g, 1, info.subFormat) || !GetNumber(g, 2, info.fileKind) ||
      !GetNumber(g, 3, info.examMode) || !GetNumber(g, 6, info.examModeSecond) ||
      !GetText(g, 4, HCineFileInfo::kVersionBytes, file, info.version) || !GetByte(g, 5, info.live))
    return false;
  // The exam-mode name came later: files without it still load.
  if (g->FindChild(HIntIDTag(7)) && !GetText(g, 7, HCineFileInfo::kExamModeNameBytes, file, info.examModeName))
    return false;

  g = FindIntTagGroup(&group1, kDisplayGroup);
  for (int32_t k = 0; k < 12; ++k)
    if (!GetNumber(g, k + 1, display.values[static_cast<size_t>(k)])) return false;

  g = FindIntTagGroup(&group1, kPartGroup);
  HElement* h = FindIntTagGroup(g, kHeaderGroup);
  int32_t ecg = 0;
  if (!GetNumber(h, 1, parts.bcCount) || !GetNumber(h, 2, ecg) || !GetNumber(h, 4, parts.mCount) ||
      !GetNumber(h, 5, parts.pwPresent) || !GetNumber(h, 6, parts.cwPresent) || !GetNumber(h, 7, parts.amCount) ||
      !GetNumber(h, 8, parts.volumePresent))
    return false;
  if (!CountOk(parts.bcCount, kImages) || !CountOk(parts.mCount, kImages) || !CountOk(parts.pwPresent, 1) ||
      !CountOk(parts.cwPresent, 1) || !CountOk(parts.amCount, kImages) || ecg != 0 || !CountOk(parts.volumePresent, 1))
    return false;
  for (int32_t i = 0; i < parts.bcCount; ++i)
    if (!ReadPart(g, kBcPartAt + i, file, parts.bc[static_cast<size_t>(i)])) return false;
  for (int32_t i = 0; i < parts.mCount; ++i)
    if (!ReadPart(g, kMPartAt + i, file, parts.m[static_cast<size_t>(i)])) return false;
  if (parts.pwPresent == 1 && !ReadPart(g, kPwPart, file, parts.pw)) return false;
  if (parts.cwPresent == 1 && !ReadPart(g, kCwPart, file, parts.cw)) return false;
  for (int32_t i = 0; i < parts.amCount; ++i)
    if (!ReadPart(g, kAmPartAt + i, file, parts.am[static_cast<size_t>(i)])) return false;
  if (parts.volumePresent == 1 && !ReadPart(g, kVolumePart, file, parts.volume)) return false;

  g = FindIntTagGroup(&group1, kImageGroup);
  h = FindIntTagGroup(g, kHeaderGroup);
  if (!GetNumber(h, 1, images.bcCount) || !GetNumber(h, 2, ecg) || !GetNumber(h, 4, images.mCount) ||
      !GetNumber(h, 5, images.pwPresent) || !GetNumber(h, 6, images.cwPresent) || !GetNumber(h, 7, images.wvPresent) ||
      !GetNumber(h, 8, images.amCount) || !GetNumber(h, 9, images.volumePresent))
    return false;
  if (!CountOk(images.bcCount, kImages) || !CountOk(images.mCount, kImages) || !CountOk(images.pwPresent, 1) ||
      !CountOk(images.cwPresent, 1) || !CountOk(images.amCount, kImages) || !CountOk(images.wvPresent, 1) ||
      ecg != 0 || !CountOk(images.volumePresent, 1))
    return false;
  for (int32_t i = 0; i < images.bcCount; ++i)
    if (!ReadImage(g, kBcImageAt + i, file, images.bc[static_cast<size_t>(i)])) return false;
  for (int32_t i = 0; i < images.mCount; ++i)
    if (!ReadImage(g, kMImageAt + i, file, images.m[static_cast<size_t>(i)])) return false;
  if (images.pwPresent == 1 && !ReadImage(g, kPwImage, file, images.pw)) return false;
  if (images.cwPresent == 1 && !ReadImage(g, kCwImage, file, images.cw)) return false;
  // A missing anatomical-M record is skipped; one that is there must be whole.
  for (int32_t i = 0; i < images.amCount; ++i) {
    const int32_t tag = kAmImageAt + i;
    bool& read = images.amRead[static_cast<size_t>(i)];
    read = FindIntTagGroup(g, tag) != nullptr;
    if (read && !ReadImage(g, tag, file, images.am[static_cast<size_t>(i)])) return false;
  }

  if (images.wvPresent == 1 && !ReadWideView(g, file, images)) return false;
  // A still's volume is its part and its image together; a cine of a
  // hand's sweep keeps its volume's image beside the B frames it was
  // gathered from, without a part.
  const bool handsCine = info.fileKind == 2 && parts.volumePresent == 0;
  if ((images.volumePresent != parts.volumePresent && !handsCine) ||
      (images.volumePresent == 1 && !ReadVolume(g, file, images.volume)))
    return false;

  if (HElement* s = FindIntTagGroup(&group1, kSyncGroup); s && sync && !sync->Read(s, &file)) return false;

  g = FindIntTagGroup(&group1, kMarkGroup);
  return GetByte(g, 1, marks.heartRateShown) && GetNumber(g, 2, marks.heartRate) && GetByte(g, 3, marks.mergeOn);
}

bool HCineFileContent::ReadDataSet(HFile& file, HCineSyncTable* sync, int64_t end) {
  Reset();
  if (sync) sync->Clear();
  HDataSet set(TAG_KIND_INT);
  set.SetReadEnd(end);
  if (!set.Read(file)) return false;
  HGroupElement* group1 = FindIntTagGroup(&set, 1);
  return group1 && Read(*group1, file, sync);
}

bool HCineFileContent::Load(const std::string& path, HCineSyncTable* sync, HOwnFileInfo* info) {
  HOwnFileInfo own;
  if (!HOwnFile::Load(path, own)) return false;
  if (info) *info = own;
  HFile f;
  if (!f.Open(path.c_str(), HFile::MODE_READ)) return false;
  const auto at = static_cast<int64_t>(own.dataStart);
  const bool ok = f.Seek(at, 0) == at && ReadDataSet(f, sync, static_cast<int64_t>(own.appStart));
  f.Close();
  return ok;
}
