#pragma once
// What an own image or cine file says about the screen it was saved from:
// file info, display state, the saved cine parts with their current frame,
// body marks and parameter records, the images' records, the sync table and
// the heart-rate and merge marks. It is one group (tag 1) of tagged values
// behind the frame data; element headers are big-endian, the numbers inside
// them 32-bit little-endian. Item 1 of that group is the byte sum of every
// value of at most four bytes in front of it, so a flipped number is caught
// on reading. B/colour, M, PW, CW and anatomical-M parts are kept, a
// panorama's record (which holds its picture) and a rendered volume (its
// voxels and records); a file that claims ECG parts is refused until those
// are kept.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HDscScanSetup.h"
#include "zivudid/component/VolumeImaging/HActiveVolume.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"
#include "zivudid/component/imaging/image/HImgParaRecordWV.h"
#include "zivudid/application/UltraSys/SysCtrl/HPostParaSnap.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"

class HElement;
class HGroupElement;
class HFile;
class HCineSyncTable;
class HImg;
struct HOwnFileInfo;

// A rendered volume's records (the render record with its texture, and the
// image record of the capture it came from) belong to the volume screens:
// they install a maker of this holder, which takes the records from the
// render image, gives them back, and writes and reads them as groups of a
// file. The content carries them without knowing them; without a maker a
// file holding a volume is not read.
class HCineVolumeRecords {
 public:
  virtual ~HCineVolumeRecords() = default;
  // False when the image is no rendered volume.
  virtual bool TakeFrom(const HImg& image) = 0;
  virtual bool GiveTo(HImg& image) const = 0;
  virtual bool WriteRender(HElement* parent, int32_t tag) const = 0;
  virtual bool WriteImage(HElement* parent, int32_t tag) const = 0;
  virtual bool ReadRender(HElement* parent, int32_t tag) = 0;
  virtual bool ReadImage(HElement* parent, int32_t tag) = 0;

  // The scene the volume was shown in, as its scene model keeps it: the
  // model's carried flag and its bytes (none: no scene kept, as in files
  // of earlier versions; the volume is then shown as the records say).
  uint8_t sceneFlag = 0;
  std::vector<uint8_t> scene;

  using Maker = std::unique_ptr<HCineVolumeRecords> (*)();
  static void Install(Maker maker);
  // Null while none is installed.
  static std::unique_ptr<HCineVolumeRecords> Make();
};

// The render record as a volume part keeps it (none until taken or read).
struct HCineVolumeRecord {
  std::shared_ptr<HCineVolumeRecords> records;
  void Reset() { records.reset(); }
  bool WriteElement(HElement* group, int32_t tag) const { return records && records->WriteRender(group, tag); }
  bool ReadElement(HElement* group, int32_t tag, HFile* file);
};

// Group 2.
struct HCineFileInfo {
  static constexpr int32_t kVersionBytes = 256;
  static constexpr int32_t kExamModeNameBytes = 32;
  int32_t format = 400;
  int32_t subFormat = 0;
  int32_t fileKind = 0;  // 1 single frame, 2 cine
  int32_t examMode = 0;
  int32_t examModeSecond = 0;
  std::string version;
  uint8_t live = 0;
  std::string examModeName;
};

// Group 3: the display-mode code, then eleven values of the context: the
// B pictures of the PW and CW layouts and the anatomical M picture's area,
// the four per-image formats, the two contrast flags, then the compare
// switch and the compared side.
struct HCineDisplayState {
  static constexpr size_t kPwAreaAt = 1, kCwAreaAt = 2, kAmAreaAt = 3, kFormatsAt = 4, kFlagsAt = 8,
                          kCompareOnAt = 10, kCompareSideAt = 11;
  std::array<int32_t, 12> values{};
};

// Group 7.
// The heart-rate mark of the imaging screen, which the store asks for its
// state on a save (0x10000 while the heart shows, plus the rate while its
// text does) and gives it back on a load (parameter the heart, data the
// rate).
constexpr int32_t HEART_RATE_MARK_ID = 3797;
constexpr int32_t HEART_RATE_MAIL_STATE = 25066, HEART_RATE_MAIL_RESTORE = 25067;

struct HCineMarkState {
  uint8_t heartRateShown = 0;
  int32_t heartRate = 0;
  uint8_t mergeOn = 0;
};

// One saved cine: current frame (1-based within the saved frames), frame
// count, the partition's two body-mark blocks (five 32-bit values, then a
// 65-byte text) and the kind's parameter record.
template <typename Record>
struct HCineFilePart {
  int32_t position = 0;
  int32_t frameCount = 0;
  std::array<HCinePartition::BodyMarkBlock, 2> blocks{};
  Record record;
  HCineFilePart() { Clear(); }
  void Clear();
};

// The post-processing values a B/colour or M image keeps with it; the other
// kinds keep none.
template <typename Record>
struct HCinePostSnapOf {
  struct None {};
  using Type = None;
};
template <>
struct HCinePostSnapOf<HBCImgParaRec> {
  using Type = HPostParaSnapB;
};
template <>
struct HCinePostSnapOf<HMImgParaRec> {
  using Type = HPostParaSnapM;
};

// The whole back-end records an M or spectrum image keeps with it: an M
// image its strip's record and the strip's colour side, a PW or CW image
// its spectrum's record; the other kinds keep none.
struct HCineMBeRecords {
  HRealMImgBePara m{};
  // 80 KiB: held apart, so that the image sets stay small.
  std::shared_ptr<HRealCMImgBePara> cm = std::make_shared<HRealCMImgBePara>();
};
template <typename Record>
struct HCineBeRecordsOf {
  struct None {};
  using Type = None;
};
template <>
struct HCineBeRecordsOf<HMImgParaRec> {
  using Type = HCineMBeRecords;
};
template <>
struct HCineBeRecordsOf<HPwImgParaRec> {
  using Type = HRealDImgBePara;
};
template <>
struct HCineBeRecordsOf<HCwImgParaRec> {
  using Type = HRealDImgBePara;
};

// One image's records, the scan conversion its picture was drawn with (kept
// for B/colour images; files of earlier versions and images without one
// have none), its post-processing values (B/colour and M; files of earlier
// versions have none), its whole back-end records (M, PW, CW; none in files
// of earlier versions), the processing set a spectrum was drawn with (PW
// the table's first set, CW its second; none in files of earlier versions)
// and label.
template <typename Record, typename Second>
struct HCineFileImage {
  Record record;
  Second second;
  bool hasScan = false;
  HDscScanSetup scan;
  bool hasPost = false;
  typename HCinePostSnapOf<Record>::Type post;
  bool hasBe = false;
  typename HCineBeRecordsOf<Record>::Type be{};
  bool hasProc = false;
  HZivudidProcSet proc{};
  std::string label;  // at most 127 bytes on file
};

// The rendered volume as the image set keeps it: both records, the
// engine's volume (the voxel grid as the engine hands it out and checks it
// on taking it back, and its two words), the engine's configuration the
// volume was rendered with (empty when it had none) and the label.
struct HCineVolumeImage {
  std::shared_ptr<HCineVolumeRecords> records;
  HVolumeRawData raw;
  std::vector<uint8_t> engineConfig;
  // The engine's annotation bytes, kept as they came (the engine makes
  // none: a volume saved here keeps an empty set).
  std::vector<uint8_t> annotation;
  std::string label;
};

class HCineFileContent {
 public:
  static constexpr int32_t kLabelBytes = 128;
  static constexpr int32_t kBlockTextBytes = 65;
  static constexpr int32_t kImages = 4;

  struct PartSet {
    int32_t bcCount = 0;
    int32_t mCount = 0;
    int32_t pwPresent = 0;
    int32_t cwPresent = 0;
    int32_t amCount = 0;
    int32_t volumePresent = 0;
    std::array<HCineFilePart<HBCImgParaRec>, kImages> bc;
    std::array<HCineFilePart<HMImgParaRec>, kImages> m;
    HCineFilePart<HPwImgParaRec> pw;
    HCineFilePart<HCwImgParaRec> cw;
    std::array<HCineFilePart<HAMImgParaRec>, kImages> am;
    HCineFilePart<HCineVolumeRecord> volume;
  };
  struct ImageSet {
    int32_t bcCount = 0;
    int32_t mCount = 0;
    int32_t pwPresent = 0;
    int32_t cwPresent = 0;
    // Anatomical-M records: an image whose record is missing is left out
    // (present false) and does not fail the read.
    int32_t amCount = 0;
    std::array<HCineFileImage<HBCImgParaRec, HBCDispParaRec>, kImages> bc;
    std::array<HCineFileImage<HMImgParaRec, HMDispParaRec>, kImages> m;
    HCineFileImage<HPwImgParaRec, HDopDispParaRec> pw;
    HCineFileImage<HCwImgParaRec, HDopDispParaRec> cw;
    std::array<HCineFileImage<HAMImgParaRec, HAMDispParaRec>, kImages> am;
    std::array<bool, kImages> amRead{};
    // The panorama: its record and two body-mark blocks.
    int32_t wvPresent = 0;
    HWVImgParaRec wv;
    std::array<HCinePartition::BodyMarkBlock, 2> wvBlocks{};
    std::string wvLabel;
    // The rendered volume.
    int32_t volumePresent = 0;
    HCineVolumeImage volume;
  };

  HCineFileInfo info;
  HCineDisplayState display;
  PartSet parts;
  ImageSet images;
  HCineMarkState marks;

  void Reset();

  // Groups 2, 3, 4, 5, the sync table as group 6 (none for a live cine),
  // 7, then the checksum item, into group1. False when any element failed.
  bool Write(HGroupElement& group1, const HCineSyncTable* sync) const;
  // The whole group back, checksum first; file holds values left on file.
  // A missing sync-table group leaves sync cleared.
  bool Read(HGroupElement& group1, HFile& file, HCineSyncTable* sync);
  static bool VerifyChecksum(HGroupElement& group1);
  // The data set that starts at the file's position and ends before `end`
  // (group 1 among the groups there), read as Read does.
  bool ReadDataSet(HFile& file, HCineSyncTable* sync, int64_t end = INT64_MAX);
  // A whole own file: header and offsets checked, then the data set.
  bool Load(const std::string& path, HCineSyncTable* sync, HOwnFileInfo* info = nullptr);
};
