#pragma once
// The ECG trace: each 40-byte sample record becomes one column of a green
// curve in the area's ECG band, joined to the sample before it (the jump is
// split at its middle between the old column and the new one, so the curve
// stays connected), with trigger markers drawn over both columns that show
// a marked sample. Rows count from the bottom of the band; the column
// handed out is upside down, ready to be put on the screen top first.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgBuffer.h"

// The package processor's sample records into the ECG line buffer, which
// the trace's drawing (on the time-line thread) reads them from.
class HEcgImgPreprocAlgm : public HTImgPreprocAlgm {
 public:
  void Process(const uint8_t* records, int32_t count) override { ProcessSamples(records, count); }
  // False when there is no line buffer yet (the drawing side makes it).
  bool ProcessSamples(const uint8_t* records, int32_t count);
  // Every ECG strip sweeps from its left edge again.
  void Restart();
  void SetMode(int32_t value) { m_mode = value; }
  int32_t GetMode() const { return m_mode; }
  HTImgBuffer* GetLineBuffer();
  int32_t GetSweepChannel() const { return TRACK_TABLE_ECG; }

 private:
  int32_t m_mode = 0;
};

class HEcgImgPostprocAlgm : public HTImgPostprocAlgm {
 public:
  static constexpr int32_t kRecordBytes = 40;
  static constexpr int32_t kMaxRows = 480;
  static constexpr uint32_t kTraceColour = 0x0026A211;
  static constexpr uint32_t kMarkerColour[2] = {0x00D82F2F, 0x00FFED39};

  static constexpr int32_t kLineRecords = 8192;

  // Makes the ECG line buffer (unless it is there); gone with the object.
  HEcgImgPostprocAlgm();
  ~HEcgImgPostprocAlgm() override;
  int32_t GetKind() override { return TIMELINE_KIND_ECG; }
  int32_t GetTable() override { return TRACK_TABLE_ECG; }
  int32_t GetImgKind() const { return TIMELINE_KIND_ECG; }
  int32_t GetDisplayTarget() const { return 2; }
  // The trace lies over the pictures: it goes to the overlay.
  int32_t GetSurface() override { return GetDisplayTarget(); }
  int32_t GetSweepChannel() const { return TRACK_TABLE_ECG; }

  // Band height of an ECG size: (s x 127) / 32 + 10, held to the column.
  static int32_t BandRows(int32_t size);
  // The row of an amplitude 0..127 at an ECG size.
  static int32_t RowOf(int32_t amplitude, int32_t size);

  // One sample of the area's ECG (its size from the area's ECG record) into
  // the output column; band: the area's ECG band.
  bool DrawSample(const uint8_t* record, const HImgRect& band, int32_t area, bool write);
  // DrawSample's column for the band's whole height, the trace in its
  // bottom rows, into the column the base puts on the screen.
  bool BuildColumn(const uint8_t* record, const HImgRect& band, int32_t area, int32_t write) override;
  // Clears the drawing state and the area's screen store; the sweep starts
  // at the band's left edge.
  void ResetArea(int32_t area) override;
  // A column of the area now shows stored record position of memory: the
  // area's screen store notes it (a still of the trace is saved from it).
  void WriteToStore(HRealCinePartition* memory, int32_t position, int32_t length, int32_t area);
  // The band drawn again from the ECG cine as the sweep left it: the newest
  // band-width records, each at its sweep place (fewer from the band's left
  // edge, the rest of the band clear). False when nothing is stored.
  bool RedrawFromCine(const HImgRect& band, int32_t area) override;
  // Stored records first..last drawn again from the band's left edge, or so
  // that they end at its right edge when fewer than the band is wide. False
  // when nothing is stored or last is -1.
  bool RedrawRange(const HImgRect& band, int32_t first, int32_t last, int32_t area) override;
  // The column DrawSample put out, top row first (rows entries are valid).
  const uint32_t* Output() const { return m_out.data(); }
  int32_t OutputRows() const { return m_outRows; }

 protected:
  // The trace goes through the curve layer once the ECG image registered
  // its curve: a region is lent as a stage holding what the trace shows
  // there, and given back column by column with one flush, the layer held
  // in between. Without the curve the surface is written straight.
  bool LockRegion(uint32_t** pixels, int32_t* pitch, const HImgRect& rect, int32_t x, int32_t count) override;
  void UnlockRegion(const HImgRect& rect) override;

 private:
  void PaintRows(int32_t from, int32_t to, uint32_t colour, bool onlyEmpty);
  void PaintMarker(uint8_t type, int32_t row, int32_t rows);
  // count stored records from first, read under the cine's lock, drawn
  // one column each at the sweep's next places; the columns of the band not
  // drawn are cleared.
  bool DrawStored(int32_t first, int32_t count, const HImgRect& band, int32_t area);

  int32_t m_count = 0;
  std::array<uint8_t, kRecordBytes> m_previous{};
  int32_t m_previousRow = 0;
  std::array<uint32_t, kMaxRows> m_column{};
  std::array<uint32_t, kMaxRows> m_out{};
  int32_t m_outRows = 0;
  std::vector<uint32_t> m_stage;
  HImgRect m_staged;
  bool m_onCurve = false;
};
