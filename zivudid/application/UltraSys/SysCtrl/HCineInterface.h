#pragma once
// The cine facade: what the review side (partitions, players, savers) asks
// of the engine's cine channels. At freeze it takes, for every channel, the
// frozen range: the engine frame numbers of its oldest and newest frame and
// one record {stamp, value} per frame read from the frames' headers. Review
// positions are 1-based within that range. A shown frame is filed with the
// play recorder and, for B/colour, redrawn by the 2-D thread (request 1030).
// Application thread only; the engine channels are read under their locks.
#include <array>
#include <cstdint>
#include <vector>

// Channel families of the facade; a family with one channel uses index 0.
enum class HCineFamily : int32_t { Bc = 0, Ecg, M, Pw, Cw, Am, Volume };
constexpr int32_t kCineFamilies = 7;
constexpr int32_t kCineFamilyChannels = 4;

// One frame of a frame table: 16 bytes, as the sync table stores them.
struct HCineFrameEntry {
  int32_t stamp = 0;
  int32_t runLength = 0;
  int32_t place = 0;  // 0-based place within the run of equal stamps
  int32_t value = 0;
};
static_assert(sizeof(HCineFrameEntry) == 16);

struct HFrozenFrame {
  int32_t stamp = 0;
  int32_t value = 0;
  // An ECG record's R wave: a heart cycle begins with it.
  uint8_t beat = 0;
};

struct HFrozenRange {
  int32_t count = 0;
  int32_t first = 0;  // engine frame number of position 1
  int32_t last = 0;
  std::vector<HFrozenFrame> frames;
};

// A pending play request of one display target.
struct HCinePlayEntry {
  int32_t index = 0;   // channel index
  int32_t frame = 0;   // engine frame number shown (current frame of a window)
  int32_t left = -1;   // time-line window, -1 for pictures
  int32_t right = -1;
  int32_t target = 0;  // display target (image area)
};

// The ECG trace's window under review: which stretch of the frozen ECG
// range is drawn and where the current record's marker stands in it.
// Mode 1 (beside B pictures alone) keeps the window and scrolls it only
// when the current record leaves it; any other mode builds it anew to end
// at the current record.
struct HPhysioTraceWindow {
  int32_t mode = -1;
  uint8_t changed = 0;
  uint8_t wrapped = 0;
  int32_t marker = 0;
  int32_t width = 0;
  int32_t start = 0;
  int32_t end = 0;
  int32_t rangeFirst = 0;
  int32_t rangeLast = 0;

  void SetMode(int32_t m);
  void Reset(int32_t m);
  // The window to draw for position p (1-based) of the range, w records wide.
  void Update(int32_t m, int32_t p, int32_t w, const HFrozenRange& range);

 private:
  void Rebuild(int32_t d, int32_t p, int32_t w, const HFrozenRange& range);
  void AdjustWidth(int32_t w, const HFrozenRange& range);
  void Scroll(int32_t d);
  void PlaceMarker(int32_t d);
};

class HCinePlayRecorder {
 public:
  virtual ~HCinePlayRecorder() = default;
  virtual void RecordPlay(HCineFamily family, const HCinePlayEntry& entry) = 0;
};

class HCineInterface {
 public:
  static HCineInterface& GetInstance();

  // Takes the frozen ranges of the B/colour, M, PW and CW channels from the
  // engine; a standing channel keeps the range it has.
  bool OnFreeze();
  // Scanning again: the frozen ranges go (the engine empties its channels
  // when it starts the new live period), except those of standing channels.
  void OnUnfreeze();
  // Whether the system stands frozen (between OnFreeze and OnUnfreeze).
  bool IsFrozen() const { return m_frozen; }
  // One image freezes while the system scans: the range of its channel is
  // what the engine holds there now. False for a family the freeze does not
  // read, a missing channel (its range left as it is) or an empty (or torn)
  // channel (no range).
  bool FreezeChannel(HCineFamily family, int32_t index);
  // A channel whose image stands frozen while the system scans keeps its
  // range and, in the engine, its frames across a new live period or scan
  // mode, until its image scans again or its cine is cleared.
  void SetStanding(HCineFamily family, int32_t index, bool on);
  bool IsStanding(HCineFamily family, int32_t index) const;
  // A loaded file's frames take the place of what the engine channel held
  // (the engine is frozen), and the frozen range becomes theirs. False, the
  // channel as it was, when it is missing, the frames differ in size, are
  // too small to be frames or their stamps go back, or the channel cannot
  // hold them all.
  bool LoadFrames(HCineFamily family, int32_t index, const std::vector<std::vector<uint8_t>>& frames);
  // Loaded cines (and tests) give a range directly.
  void SetFrozenRange(HCineFamily family, int32_t index, HFrozenRange range);
  const HFrozenRange& GetFrozenRange(HCineFamily family, int32_t index) const;
  int32_t GetFrozenFrameCount(HCineFamily family, int32_t index) const;
  // Frames the engine channel holds right now.
  int32_t GetStoredFrameCount(HCineFamily family, int32_t index) const;
  // count entries from the frozen range; answers count - 1, or 0 (table left
  // alone) with a null table or no records.
  int32_t FillFrameTable(HCineFamily family, int32_t index, HCineFrameEntry* table, int32_t count) const;
  // Walks the frozen ECG records of channel index back from `position`
  // (1-based, itself included) and answers the position of the record that
  // carries the `beats`-th R wave met; 1, the oldest record, when the range
  // holds fewer, and 0 when there is no such position or no beat is asked.
  int32_t FindBeatBack(int32_t index, int32_t position, int32_t beats) const;
  // Shows frame `position` (1-based) of channel index on the display target.
  bool ShowFrame(HCineFamily family, int32_t target, int32_t index, int32_t position);
  // The ECG trace under review: the window takes the record at the position
  // of ECG range index, as wide as the band it is drawn in, and the
  // time-line thread draws the window's records to end at the band's right
  // edge. False outside the range.
  bool ShowTraceFrame(int32_t target, int32_t index, int32_t position, HPhysioTraceWindow& window, int32_t mode);
  // Empties the engine channel and the frozen range; with keepNewest the
  // channel keeps its newest frame (the picture a held image stands on).
  void ClearCine(HCineFamily family, int32_t index, bool keepNewest = false);
  // The engine's B and colour frames re-divided among n B images in area
  // order: every B/colour channel's frames and frozen range go. n < 1
  // changes nothing.
  void DivideBcChannels(int32_t n);
  // Every channel emptied: a changed front end makes old frames lie.
  void ClearAllMemories();
  // Reads the frame at `position` of a frozen B/colour range whole; false
  // outside the range or when the engine no longer holds it.
  bool CopyFrame(int32_t index, int32_t position, std::vector<uint8_t>& frame) const;

  void SetPlayRecorder(HCinePlayRecorder* recorder) { m_recorder = recorder; }
  HCinePlayRecorder* GetPlayRecorder() const { return m_recorder; }
  // Width in columns of a time-line target's window when the engine has no
  // strip for it.
  void SetTimeLineWidth(int32_t width) { m_timeLineWidth = width; }
  // Every range empty, no channel standing, not frozen: what new engine
  // channels start with.
  void ClearChannels();
  // The channels cleared, no recorder (tests).
  void Reset();

  // --- saving, carried out by the engine's save thread, which reports
  // through the save-status mail ---
  // Words of a range table: seven families in `HCineFamily` order, four
  // channels each, {first, last} 1-based positions of the frozen range; a
  // negative end saves nothing of that channel.
  static constexpr int32_t kSaveRangeWords = kCineFamilies * kCineFamilyChannels * 2;
  // Has the save thread write the frozen frames the table names into the
  // frame and page files of the path's folder. False when nothing was asked:
  // a path without a folder or longer than the folder buffer, or no save
  // thread running.
  // bcSource: the B/colour area whose frames B/colour channel 0's range
  // names, and whose ECG records ECG channel 0's range names (0: each
  // channel its own).
  bool RequestCineSave(const char* path, const int32_t* ranges, int32_t bcSource = 0);
  // Bytes of a screen-image selection: seven groups (B/colour, ECG, M, PW,
  // CW, 4-D, anatomical M) of four areas of four display-record ids, -1
  // for none.
  static constexpr int32_t kScreenSelectionBytes = 112;
  // How a still save's frames were stored: whether a save thread answered,
  // and its report (status 0 done, 2 failed with the file layer's code).
  struct HScreenSaveOutcome {
    bool answered = false;
    int32_t status = 2;
    int32_t value = 0;
  };
  // Has the save thread store the frames the selected images show now into
  // the frame and page files of the path's folder, and waits for it.
  HScreenSaveOutcome SaveScreenImages(const char* path, const int8_t* selection);
  // A live cine into `folder` (which ends with a backslash and must live
  // until the save reports): the stretch before now, or from now on, of ms
  // milliseconds or of ECG loops; the B area whose current frame goes with
  // a time-line cine is the current B image. False when nothing was asked
  // (no folder, or no save thread running).
  bool StartLastSaving(int32_t ms, int32_t loops, int32_t ecgChannel, const char* folder);
  bool StartFutureSaving(int32_t ms, int32_t loops, int32_t ecgChannel, const char* folder);
  // Ends the prospective cine and returns once its files are written.
  void StopFutureSaving();
  void CancelFutureSaving();
  void CancelLastSaving();

 private:
  HCineInterface() = default;
  static bool Valid(HCineFamily family, int32_t index);
  HFrozenRange* Range(HCineFamily family, int32_t index);

  std::array<std::array<HFrozenRange, kCineFamilyChannels>, kCineFamilies> m_ranges{};
  std::array<std::array<bool, kCineFamilyChannels>, kCineFamilies> m_standing{};
  bool m_frozen = false;
  // What a posted range save reads on the save thread: kept here until the
  // next request.
  std::array<char, 260> m_saveFolder{};
  std::array<int32_t, kSaveRangeWords> m_saveRanges{};
  std::array<int8_t, kScreenSelectionBytes> m_saveSelection{};
  // The folder of path, with its backslash, into m_saveFolder; false when
  // it has none or does not fit.
  bool TakeSaveFolder(const char* path);
  HCinePlayRecorder* m_recorder = nullptr;
  int32_t m_timeLineWidth = 800;
};
