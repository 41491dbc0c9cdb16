#pragma once
// The time-line images the time-line thread steps: each takes lines from its
// line source and appends them to its cine memory. (This keeps the images'
// receiving side; sweeping the lines into drawn strips comes with the
// time-line algorithms.)
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"

class HBackFile;
class HImgFactory;
class HTImgAlgm;
class HTImgPostprocAlgm;

class HRealTImg {
 public:
  HRealTImg() = default;
  HRealTImg(const HRealTImg&) = delete;
  HRealTImg& operator=(const HRealTImg&) = delete;
  virtual ~HRealTImg();
  virtual void Start(int32_t speedDiv) = 0;
  virtual int32_t OnRequest(uint32_t message, intptr_t param) { return 0; }
  virtual bool Step() { return false; }
  virtual void Halt() {}
  virtual bool HasData(bool flag) = 0;
  int32_t LinesStored() const { return m_stored; }
  // While a prospective cine is saved, every stored line's frame number is
  // queued into its back file and the save thread woken (null: none).
  void SetBackFile(HBackFile* back) { m_backFile = back; }

 protected:
  // Appends one line to the cine memory of (kind, index) when there is one;
  // the line's frame number there, or -1 when it was not stored.
  int32_t StoreLine(int32_t kind, int32_t index, const uint8_t* line, int32_t size);
  // The strip of (area) is laid out in now. Left behind: what its area
  // before covered, and the last areas of this thread's strips that are no
  // longer shown (a strip that leaves the screen gets no new area of its
  // own, so a layout whose strip is a row shorter kept the old trace's last
  // row). Kept: now, and the B pictures shown. The time-line thread's own.
  HTImgLeftAreas LayOut(int32_t area, const HImgRect& now);
  // Whether the strip of (area) is on the screen now.
  virtual bool IsShown(int32_t area) const { return true; }
  int32_t m_stored = 0;

 private:
  HBackFile* m_backFile = nullptr;
};

// What tells the PW and CW spectra apart on the time-line thread: their
// line ring, cine, area list and post-processing.
struct HZivudidImgKind {
  int32_t timeLineKind;
  int32_t cineKind;
  int32_t (*count)();
  int32_t (*sn)(int32_t n);
  bool (*shown)(int32_t sn);
  HImgRect (*rect)(int32_t sn);
  HTImgPostprocAlgm* (HImgFactory::*createPost)();
};

// PW or CW: lines of 5164 bytes from the kind's ring of the upload buffer;
// a shown area of the kind gets each line as a column at its track's
// position, and the line's sound is played.
class HRealZivudidImg : public HRealTImg {
 public:
  explicit HRealZivudidImg(const HZivudidImgKind& kind);
  ~HRealZivudidImg() override;
  void Start(int32_t speedDiv) override {}
  bool Step() override;
  // Freeze and unfreeze stop the sound; the next lines start it again.
  void Halt() override;
  // Request 1058 with 0 (the sound switched off) stops the sound at once;
  // 1035 lays the strip out anew for its area.
  // 1062 switches the spectral optimisation's measurement on or off.
  // 1030 redraws a frozen window of lines; 1027 takes the display values
  // anew and redraws the frozen window shown, if any.
  int32_t OnRequest(uint32_t message, intptr_t param) override;
  bool HasData(bool) override;
  bool IsShown(int32_t area) const override { return m_kind.shown(area); }

 private:
  void ShowPages(const TImgPageRange& range);
  // Stored line frame (-1: not stored) drawn at the track's position.
  void DrawLine(int32_t frame, const HImgRect& rect, int32_t sn);

  const HZivudidImgKind& m_kind;
  std::vector<uint8_t> m_line;
  std::unique_ptr<HTImgPostprocAlgm> m_post;
  // The frozen window shown (EndPage -1: none, the strip is live).
  TImgPageRange m_range;
};

class HRealPWImg : public HRealZivudidImg {
 public:
  HRealPWImg();
};

class HRealCWImg : public HRealZivudidImg {
 public:
  HRealCWImg();
};

// M: the M package processor hands over its resampled lines (request 1039);
// they wait in the image's own ring of 500 lines of 544 bytes. A shown M
// area gets each line swept in as a column.
class HRealMImg : public HRealTImg {
 public:
  HRealMImg();
  ~HRealMImg() override;
  void Start(int32_t speedDiv) override;
  int32_t OnRequest(uint32_t message, intptr_t param) override;
  bool Step() override;
  bool HasData(bool) override;
  int32_t LinesReceived() const { return m_received; }
  const TImgPageRange& GetPageRange() const { return m_range; }
  bool IsShown(int32_t sn) const override;

 private:
  // Draws the stored range, or the latest lines while none is set.
  void Redraw(int32_t sn);
  // Another record (the other M/B pair's trace) takes the lines: its strip
  // goes on from its own last line, or starts at the left with none.
  void FollowRecord(int32_t sn);

  std::vector<uint8_t> m_memory;
  TImgPageRange m_range;
  HTImgBuffer m_ring;
  std::vector<uint8_t> m_line;
  int32_t m_received = 0;
  // The record whose strip the sweep draws (-1: none yet).
  int32_t m_drawnSn = -1;
  std::unique_ptr<HTImgAlgm> m_algm;
};

// ECG: the sample records the ECG pre-processing put into the ECG line
// buffer are stored into the ECG cine and swept, one column each, into the
// band of the ECG area the trace is drawn in (the current one, else the
// first shown): the band is as tall as the area's ECG size asks, placed by
// the area's ECG position and kept inside the area.
class HRealEcgImg : public HRealTImg {
 public:
  static constexpr int32_t kRecordBytes = 40;
  // The area (param) is drawn again from the ECG cine: the review's window
  // of records when one was given, else the newest band-width of them.
  static constexpr uint32_t kRedrawRequest = 1027;
  // The review's window of records (param: a TImgPageRange of engine record
  // numbers), drawn to end at the band's right edge.
  static constexpr uint32_t kPageRangeRequest = 1030;
  HRealEcgImg();
  ~HRealEcgImg() override;
  // Every ECG area starts a new trace from its left edge.
  void Start(int32_t speedDiv) override;
  // 1035: the area (param) was laid out anew or its size changed, or its
  // trace hidden: it starts clear.
  int32_t OnRequest(uint32_t message, intptr_t param) override;
  bool Step() override;
  bool HasData(bool) override;
  bool IsShown(int32_t sn) const override { return HBaseImgParam::IsEcgShow(sn); }
  static HImgRect BandOf(int32_t sn);
  // The top row of a band of rows in an area (top, height) at position
  // fromTop (0.0 puts its base line, the row of the highest sample, half a
  // band above the area's top, 1.0 half a band above its foot), held inside
  // the area. The trace's sync mark is placed by the same rule.
  static int32_t BandTop(int32_t areaTop, int32_t areaHeight, int32_t rows, float fromTop);
  // The band's row of the highest sample, below its top.
  static constexpr int32_t kHighestRow = 4;

 private:
  int32_t DrawnArea() const;
  void Restart(int32_t sn);
  std::vector<uint8_t> m_record;
  TImgPageRange m_range;
  // The area the review's window of records was given for: another area's
  // redraw never takes it.
  int32_t m_rangeArea = -1;
  uint32_t m_lastStamp = 0;
  std::unique_ptr<HTImgPostprocAlgm> m_post;
};

// Anatomical M: the lines the 2-D thread's capture queued in the
// algorithm's own ring (2448 bytes each) are stored into the AM cine and
// swept into the strip while it is shown. Frozen, 1030 shows a window of
// stored lines and 1044 (the lines moved) samples every stored line again
// before showing the window again.
class HRealAMImg : public HRealTImg {
 public:
  static constexpr int32_t kLineBytes = 2448;
  HRealAMImg();
  ~HRealAMImg() override;
  void Start(int32_t speedDiv) override;
  int32_t OnRequest(uint32_t message, intptr_t param) override;
  bool Step() override;
  bool HasData(bool) override;
  bool IsShown(int32_t sn) const override;

 private:
  void Redraw(int32_t sn);
  // Every stored line sampled again along the line in force; the record's
  // changed mark is then taken down.
  void Rebuild(HRealCinePartition* memory, int32_t sn);
  std::vector<uint8_t> m_line;
  TImgPageRange m_range;
  std::unique_ptr<HTImgAlgm> m_algm;
  // The area whose trace the strip sweeps.
  int32_t m_channel = 0;
};
