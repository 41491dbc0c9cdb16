#pragma once
// The savers that finish an own image or cine file once its frames lie in
// "TmpImage.bin" of the target folder: they describe the shown layout in
// the file's data set and write the header, both offsets and the data set
// into the frame file, which stays under its temporary name until whoever
// adds the last groups puts it in the target's place. A save that fails
// leaves no frame file behind and the target as it was. Application
// thread only.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "zivudid/application/UltraSys/Para/HExamModeRecord.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/cine/HCinePageCounts.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"

class HAMCineMemory;
class HAMImg;
class HBCCineMemory;
class HBCImg;
class HCinePartition;
class HMCineMemory;
class HMImg;
class HPwImg;
class HCwImg;
class HWVImg;
class HImg;

// What the shown layout offers a save.
struct HCineSaveLayout {
  int32_t displayCode = 0x1101;
  // What the display modes keep of the screen beside the code, as a file
  // stores it (its first value, the code, is the saver's to set).
  HCineDisplayState display;
  // The exam mode the images are shown under (none unless set).
  HExamModeRecord exam;
  // Whether B image 1 of a dual layout is hidden.
  bool secondBHidden = false;
  HBCCineMemory* bc = nullptr;
  // While cine compare is shown (0xB000): the two sides' B/colour cines,
  // which a still keeps in its first two parts in place of the memory's.
  static constexpr int32_t kCompareCode = 0xB000;
  std::array<HCinePartition*, 2> compareBc{};
  // And each side's copies of the traces the compared area holds beside
  // its frames: anatomical M and M (null where it holds none).
  enum CompareCopy : int32_t { kCompareBc, kCompareAm, kCompareM };
  std::array<HCinePartition*, 2> compareAm{}, compareM{};
  // A frozen cine of the compare: the controlled side's cine and trace
  // copies stand in for the compared area's own partitions (-1 none).
  int32_t standInArea = -1;
  HCinePartition* standIn = nullptr;
  HCinePartition* standInAm = nullptr;
  HCinePartition* standInM = nullptr;
  // When the stand-in is kept alone as the first picture: the area whose
  // frames it shows (-1: it stands in its own area, beside the others).
  int32_t standInSource = -1;
  const HCineSyncTable* sync = nullptr;
  // The B/colour images by index (null where none is known).
  std::array<const HBCImg*, 4> bcImages{};
  // The panorama's image (its record holds the picture).
  const HWVImg* wvImage = nullptr;
  // The wide view's result (0x8001) and the browse of its sweep (0x8002):
  // the codes a save keeps the panorama in.
  static bool IsWideView(int32_t code) { return code == 0x8001 || code == 0x8002; }
  // The rendered volume's image (the engine holds its voxels) and the
  // render display's code, which a save keeps the volume in.
  const HImg* volumeImage = nullptr;
  static constexpr int32_t kVolumeRenderCode = 0x7000;
  // The 4D cine: the volumes a frozen 4D sweep closed, which a frozen cine
  // of the render display keeps whole (null where none).
  HCinePartition* fourD = nullptr;
  // The M cines and the PW and CW cines with their images (null where
  // none).
  HMCineMemory* m = nullptr;
  HCinePartition* pw = nullptr;
  HCinePartition* cw = nullptr;
  std::array<const HMImg*, 2> mImages{};
  const HPwImg* pwImage = nullptr;
  const HCwImg* cwImage = nullptr;
  // The anatomical M cines and their images by index (null where none):
  // the trace of B picture i is AM cine i.
  HAMCineMemory* am = nullptr;
  std::array<const HAMImg*, 4> amImages{};
  // The anatomical M codes' image: the one shown (-1 when none is).
  int32_t ShownAm() const;
};

// Frames of each kind a save takes: (first, last) 1-based, -1 for none.
using HCineSaveRanges = std::array<std::pair<int32_t, int32_t>, HCineKind::kCount>;

class HCineFileSaverBase {
 public:
  virtual ~HCineFileSaverBase() = default;
  // Why the last save failed: a record could not be written; nothing was
  // there to save; else the file layer's code (0 when none).
  bool PartFailed() const { return m_partFailed; }
  bool NoData() const { return m_noData; }
  int32_t FileError() const { return m_fileError; }
  const HCineFileContent& Content() const { return m_content; }
  const HCinePageCounts::Table& PageCounts() const { return m_pages; }
  // "<folder of path>\<name>" (the folder is the path up to its last
  // backslash, which stands at the fourth character or later).
  static std::string SiblingPath(const std::string& path, const char* name);
  // Where a save builds the whole file: the frame file beside the target.
  // Only its owner puts it in the target's place, once it holds every
  // group (HOwnFile::PublishFrameFile).
  std::string StagedPath() const;

 protected:
  void ResetOutcome();
  // Data set, then the container into the folder's frame file (it must
  // exist).
  bool WriteFile(const char* kind, const char* frameWord, bool withSync);
  // Whether the engine left the folder's frame file.
  bool FrameFileThere();
  // Deletes the frame file after a failure; the target is never touched.
  void Discard();
  void FillBcImage(int32_t i, const HCineSaveLayout& layout);
  // The anatomical M part and image beside B/colour part i, when its trace
  // is frozen with lines: the lines over the part's frames, the image's
  // records with the lines they were taken along.
  void FillAmPart(int32_t i, const HCineSaveLayout& layout, std::pair<int32_t, int32_t> bcRange);
  // The panorama's record and review blocks into the image set, in the
  // wide view's codes while its image holds one; false when none went.
  bool TakeWideView(const HCineSaveLayout& layout);
  // The rendered volume into the image set: the engine's voxels and
  // configuration, the render image's records; false when the render
  // display shows none or the engine holds no volume.
  bool TakeVolumeImage(const HCineSaveLayout& layout);
  // The same, and a still's volume part: the one volume shown.
  bool TakeVolume(const HCineSaveLayout& layout);
  // The display state of the layout under the code the file keeps, and
  // the exam mode the file is shown under. Each kind of file keeps only the
  // display values its review uses: a frozen cine the areas of its
  // pictures and no compare switch, a still the compare switch and side
  // and no areas (its code names its pictures), a live cine neither.
  enum class DisplayKeeps { kFrozenCine, kStill, kLiveCine };
  void FillDisplay(const HCineSaveLayout& layout, int32_t code, DisplayKeeps keeps);
  // The M part (of M image index, in part and page-count slot `slot`) or
  // the PW or CW part of the frames the engine stored, as the page counts
  // give them; false when it stored none. The M parts below the slot stay
  // cleared and keep their shown images' records.
  bool DescribeM(const HCineSaveLayout& layout, int32_t index, int32_t slot = 0);
  bool DescribePw(const HCineSaveLayout& layout);
  // Part and image slot of the M part count: the image's records (none
  // without an image).
  void TakeMImage(int32_t slot, const HMImg* image);
  bool DescribeCw(const HCineSaveLayout& layout);

  HCineFileContent m_content;
  HCineSyncTable m_sync;
  HCinePageCounts::Table m_pages = HCinePageCounts::Empty();
  std::string m_path;
  bool m_partFailed = false;
  bool m_noData = false;
  int32_t m_fileError = 0;
};

// A frozen cine: "MFR" with frame word "MFrame".
class HFreezedCineFileSaver : public HCineFileSaverBase {
 public:
  // The stored ranges of the usable partitions (a partition is usable when
  // it is not live); a range that was never stored is the whole cine.
  static HCineSaveRanges CollectRanges(const HCineSaveLayout& layout);
  // The layout a frozen cine keeps: in cine compare, the controlled side's
  // frames as a single B cine of the compared area, whose engine memory
  // holds them, or, when the areas before it hold no frozen frames to go
  // before it, as the single B cine of the first area alone; any other
  // layout as it is.
  static HCineSaveLayout SavedLayout(const HCineSaveLayout& layout);
  // Whether the layout's code has the partitions it needs frozen.
  static bool HasCineData(const HCineSaveLayout& layout);
  // Describes the layout before its frames are written; false (no data)
  // when nothing can be saved.
  bool Prepare(const HCineSaveLayout& layout, const HCineSaveRanges& ranges);
  // Once the frames lie in the folder's frame file.
  bool SaveTo(const std::string& path);
};

// The frame every frozen B/colour image shows: "SFR", "SFrame". The
// engine's save thread stores the frames, and the saver waits for it.
class HFrmFileSaver : public HCineFileSaverBase {
 public:
  bool SaveTo(const std::string& path, const HCineSaveLayout& layout);
  // The display-mode code a single-frame file keeps.
  static int32_t NormaliseCode(int32_t code, bool secondBHidden);
  // The time-line images a display code shows: the M image's index (-1
  // none) and whether the PW or the CW image is there.
  struct TimeLine {
    int32_t mIndex = -1;
    bool pw = false;
    bool cw = false;
  };
  static TimeLine TimeLineOf(int32_t code);
  // The display code of the wide view's result: a save there keeps the
  // panorama's record, and no frames.
  static constexpr int32_t kWideViewCode = 0x8001;

 private:
  // The frame file of a panorama: the frame region left empty, then the
  // record; no data when no panorama stands.
  bool SaveWideView(const HCineSaveLayout& layout);
  // The same for the rendered volume: the frame region left empty, then
  // the volume with its records.
  bool SaveVolume(const HCineSaveLayout& layout);
  // The empty frame region of a file whose picture is in its records.
  bool WriteEmptyFrameRegion();
  // images: the B/colour image index of each slot (-1 none).
  bool Prepare(const HCineSaveLayout& layout, const std::array<int32_t, 4>& images, const TimeLine& timeLine);
};

// A cine recorded while scanning: "MFR" with frame word "Live Cine File",
// no sync table. The recorder leaves the frames in the folder's frame file
// and their counts in its page file; the saver reads the counts, describes
// the parts the scan mode records (B/colour, M, PW, CW) from the layout's
// recorded images, renames the frame file onto the target and writes the
// container.
class HRealtimeCineFileSaver : public HCineFileSaverBase {
 public:
  // The display code a live cine keeps and the B/colour image it records.
  struct Mapping {
    int32_t storedCode = 0;
    int32_t bIndex = 0;
    bool extraB = false;  // the B/colour part is saved whatever the scan mode
    int32_t mIndex = 0;
  };
  static Mapping MapCode(int32_t code);
  // The parts a scan mode records; none for modes that save nothing.
  struct ScanParts {
    bool bc = false;
    bool m = false;
    bool pw = false;
    bool cw = false;
  };
  static ScanParts PartsOf(int32_t scanMode);
  bool SaveTo(const std::string& path, const HCineSaveLayout& layout, int32_t scanMode);

 private:
  bool Prepare(const HCineSaveLayout& layout, int32_t scanMode);
};
