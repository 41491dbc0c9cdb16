#pragma once
// The mechanics every time-line strip shares: the sweep of the M-type strips
// (a column at the sweep position, presented in groups), the strip drawing
// of the Zivudid and ECG post-processing (a column at its track's position),
// and the frozen redraws from a cine memory. The per-mode algorithms add
// what a line becomes as a column.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"


// Screen areas time-line strips drew in and no longer do: each is cleared
// except where it meets one of the areas kept (the new strip area and the
// B pictures shown).
struct HTImgLeftAreas {
  std::vector<HImgRect> left;
  std::vector<HImgRect> kept;
};

class HRealCinePartition;
class HRealImgTool;
class HScreenImg;

// The frozen review range of a strip.
struct TImgPageRange {
  int32_t StartPage = 0;
  int32_t EndPage = -1;
  int32_t SoundPage = 0;
  int32_t Reserved[2] = {};
};

// Told of every line appended to a time-line cine; true asks the save
// thread to run.
class HCineLineListener {
 public:
  virtual ~HCineLineListener() = default;
  virtual bool QueueIndex(int32_t lastFrame, bool flag, int32_t value) = 0;
};

// Under the memory's lock: the line as its next frame, then the listener.
// True when the listener asked for the save thread.
bool AppendLineToCine(HRealCinePartition* memory, const uint8_t* line, int32_t bytes, HCineLineListener* listener);

// The line store of a time-line area (null: nothing), under its lock:
// emptied, or told of the cine position and length of its newest line.
void ClearAreaStore(HScreenImg* store);
void NoteInAreaStore(HScreenImg* store, HRealCinePartition* memory, int32_t position, int32_t length);

// Columns (or time-line passes) per step for a speed divisor: 16 / d, 64 / d
// on a probe link of type 4 or 5, 12 / d for divisors 6 and 12; 0 for a
// divisor below 1.
int32_t TimeLineStepCount(int32_t speedDiv, int32_t linkType);

// The image tool that lends canvas, column buffer and surfaces: the
// installed one, or the base's own.
HRealImgTool& TimeLineTool();

class HTImgAlgm {
 public:
  // The redraw line buffer's size; longer lines are not read.
  static constexpr int32_t kLineBufferBytes = 7232;

  HTImgAlgm();
  virtual ~HTImgAlgm();
  HTImgAlgm(const HTImgAlgm&) = delete;
  HTImgAlgm& operator=(const HTImgAlgm&) = delete;

  virtual void Start(int32_t speedDiv) {}
  virtual bool TakeLine(uint8_t* destination, int32_t serial) { return false; }
  virtual void SetHeight(int32_t height, int32_t serial) {}
  // Fills the column buffer for the strip height.
  virtual bool LineToColumn(const uint8_t* line, const HImgRect& rect, int32_t serial) { return false; }
  virtual int32_t LinesPerStep() { return 0; }
  virtual void Restart(int32_t serial) {}
  void SetRecord(const int32_t* words);
  void SetSweepColumn(int32_t x) { m_sweepColumn = x; }
  bool HasEnoughData();
  void PushLines(const uint8_t* data, int32_t n);
  void ResetLineSource();
  virtual void OnNewData() {}
  void DrawColumn(const HImgRect& rect);
  void ShowPages(HRealCinePartition* memory, const HImgRect& rect, const TImgPageRange& range, int32_t lineBytes,
                 int32_t serial);
  void ShowLatest(HRealCinePartition* memory, const HImgRect& rect, int32_t lineBytes, int32_t serial);
  // The frozen window of stored lines when one is set (EndPage not -1),
  // else the newest lines.
  void ShowRangeOrLatest(HRealCinePartition* memory, const HImgRect& rect, const TImgPageRange& range,
                         int32_t lineBytes, int32_t serial);
  void PutColumn(const uint32_t* column, int32_t x, int32_t count);
  void PresentColumns(const HImgRect& rect, int32_t x, int32_t count);
  void ClearStrip();
  // A new area: the strip starts clear, and so does the screen under it,
  // rather than showing what another strip drew there until the sweep
  // passes; the areas strips left (see HTImgLeftAreas) are cleared too
  // (nothing else need draw over all of them).
  void ShowBlank(const HImgRect& rect, const HTImgLeftAreas& left);
  virtual bool LockRegion(uint32_t** pixels, int32_t* pitch, const HImgRect& rect);
  virtual void UnlockRegion(const HImgRect& rect);
  void ShowOne(HRealCinePartition* memory, const HImgRect& rect, int32_t page, int32_t lineBytes, int32_t serial);
  virtual void NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t serial) {}
  virtual int32_t PendingLines() { return 0; }
  // The stored lines made again from what they were taken from (a strip
  // sampled from other pictures, whose sampling changed while frozen).
  virtual void RebuildCineLines(HRealCinePartition* memory) {}

  // Columns drawn between two presents for the current probe link. The
  // divisor is taken in 1..16, so there is always at least one column.
  int32_t ColumnsPerPresent() const;
  int32_t SpeedDiv() const { return m_speedDiv; }
  int32_t SweepColumn() const { return m_sweepColumn; }
  uint32_t* StripImage() const { return m_strip; }
  uint32_t* ColumnBuffer() const { return m_column; }
  int32_t StripStride() const { return m_stride; }

 protected:
  int32_t m_state = 0;
  int32_t m_speedDiv = 8;
  int32_t m_sweepColumn = 0;
  int32_t m_record[5] = {};
  HTImgBuffer m_lineSource;
  uint32_t* m_strip = nullptr;
  uint32_t* m_column = nullptr;
  int32_t m_stride = 0;
  int32_t m_height = 0;

 private:
  std::vector<uint8_t> m_lineBuffer;
};

// The strip drawing of the Zivudid and ECG post-processing: every column
// goes to the position of its track in the track registry.
class HTImgPostprocAlgm {
 public:
  struct HStripContext {
    uint32_t* column = nullptr;
    int32_t speedDiv = 0;
    int32_t stride = 0;
    int32_t height = 0;
    uint32_t* strip = nullptr;
    TImgPageRange range;
  };

  HTImgPostprocAlgm();
  virtual ~HTImgPostprocAlgm() = default;
  HTImgPostprocAlgm(const HTImgPostprocAlgm&) = delete;
  HTImgPostprocAlgm& operator=(const HTImgPostprocAlgm&) = delete;

  // One display line into the column buffer for rect's height.
  virtual bool BuildColumn(const uint8_t* line, const HImgRect& rect, int32_t serial, int32_t flag) { return false; }
  void DrawAndAdvance(const HImgRect& rect, int32_t track);
  bool HasData(int32_t serial);
  // The next display line of the source's cine memory into destination.
  bool ReadDisplayLine(uint8_t* destination, int32_t bytes, int32_t source);
  virtual void Restart(int32_t serial);
  // The area moved or changed size: the strip starts over at its new place.
  virtual void ResetArea(int32_t area) {}
  // Frozen: the area's band drawn again from what its cine stored, as the
  // sweep left it, or a range of stored lines; false when nothing is drawn.
  virtual bool RedrawFromCine(const HImgRect& band, int32_t area) { return false; }
  virtual bool RedrawRange(const HImgRect& band, int32_t first, int32_t last, int32_t area) { return false; }
  // The display values the back-end parameters set were changed: the next
  // columns are drawn with them.
  virtual void ReloadDisplayValues() {}
  // Frozen lines first to last are about to be drawn again, each announced
  // by its line number before it is built.
  virtual void ReplayRange(int32_t first, int32_t last) {}
  virtual void SetReplayPosition(int32_t line) {}
  // A line before the redrawn ones, taken only to settle what the columns
  // carry from line to line; nothing is drawn.
  virtual void WarmUpColumn(const uint8_t* line, const HImgRect& rect, int32_t serial) {}
  // Line page of memory was drawn into the area, width columns wide: the
  // area's screen store keeps it, and a still of the strip is saved from it.
  virtual void NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t area) {}
  void SetPageRange(const TImgPageRange& range) { m_context.range = range; }
  void SetSweepPosition(int32_t value, int32_t track);
  void PutColumn(const uint32_t* column, int32_t x, int32_t count);
  void PresentColumns(const HImgRect& rect, int32_t x, int32_t count);
  void DrawColumnAt(const HImgRect& rect, int32_t x);
  // As the base strips' own: a new area shows clear, and so do the areas
  // strips left.
  void ShowBlank(const HImgRect& rect, const HTImgLeftAreas& left);
  virtual bool LockRegion(uint32_t** pixels, int32_t* pitch, const HImgRect& rect, int32_t x, int32_t count);
  virtual void UnlockRegion(const HImgRect& rect);
  virtual int32_t GetKind() = 0;
  virtual int32_t GetSurface() { return 1; }
  virtual int32_t GetTable() = 0;
  // The sound of a line record, for the strips that have one.
  virtual void FeedAudio(const uint8_t* record) {}
  virtual void StopAudio() {}
  virtual void SetAudioRate(float kiloHertz) {}
  // Reads stored line n into the buffer given; false when it is not there.
  using LineReader = std::function<bool(int32_t n, uint8_t* line)>;
  // A frozen replay has reached line soundLine of the stored lines up to
  // lastLine: the sound of the lines it still owes is played.
  virtual void ReplaySound(int32_t soundLine, int32_t lastLine, const LineReader& read) {}
  // The one-key optimisation's collection of lines, on or off.
  virtual void SetOptimiseSwitch(bool on) {}
  const HStripContext& Context() const { return m_context; }

  // Set for the PW algorithm on every Zivudid redraw request.
  int32_t m_flag = 0;

 protected:
  HStripContext m_context;
};
