#pragma once
// M mode's time-line algorithm: each M line (544 bytes: a 32-byte header and
// up to 512 samples) is resampled to the height of the M area, mapped
// through the area's M display map and swept across the strip by the base.
// While the area's colour M record shows colour, the samples are 7-bit
// echo below 128, shown through the grey map at twice their value, and
// flow codes from 128 up, shown through the record's colour bar; a row
// between a flow sample and another takes the nearer one.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"

class HRealCinePartition;

class HMImgAlgm : public HTImgAlgm {
 public:
  static constexpr int32_t kLineBytes = 544;
  static constexpr int32_t kHeaderBytes = 32;
  static constexpr int32_t kSamples = 512;
  static constexpr int32_t kLines = 500;
  static constexpr int32_t kMaxRows = 600;

  // What the M back-end parameters of an area give the line processing.
  struct HDisplay {
    int32_t lineLength = kSamples;
    bool mapOn = true;
    uint32_t map[256] = {};
    // Colour M: the colour bar the codes from 128 up are shown through.
    bool colourOn = false;
    uint32_t colourBar[256] = {};
  };

  HMImgAlgm();
  ~HMImgAlgm() override;

  void Start(int32_t speedDiv) override;
  // One line from the line buffer; false (destination untouched) when none.
  bool TakeLine(uint8_t* destination, int32_t area) override;
  void BuildResampleTables(int32_t rows, int32_t area);
  bool LineToColumn(const uint8_t* line, const HImgRect& rect, int32_t area) override;
  int32_t LinesPerStep() override { return 1; }
  // The canvas is shared by every strip: a redraw starts from a clear one,
  // so no column of another strip shows beside a short range. The area's
  // screen store starts again with it.
  void Restart(int32_t area) override;
  void ResetArea(int32_t area);
  void WriteToStore(HRealCinePartition* memory, int32_t position, int32_t length, int32_t area);
  // Each line drawn into the area goes into its screen store.
  void NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t area) override {
    WriteToStore(memory, page, width, area);
  }
  int32_t GetLinesPerBlock() const;

  // A new line length takes its rows from other samples: the tables are
  // made again at the next line.
  void SetDisplay(const HDisplay& display) {
    m_display = display;
    m_rows = 0;
  }
  const HDisplay& Display() const { return m_display; }
  int32_t RowIndex(int32_t row) const { return m_index[row]; }
  int32_t RowFixed(int32_t row) const { return m_fixed[row]; }

 private:
  // Takes the front end's line length when it has changed since it was
  // last taken.
  void FollowLineLength();
  // Takes the grey map of the area's engine record when it has changed since
  // it was last taken (a map set in between holds until then).
  void FollowRecordMap(int32_t area);
  // Takes the colour M record's switch and colour bar.
  void FollowColourRecord(int32_t area);
  uint32_t m_recordMap[256] = {};
  std::vector<uint8_t> m_storage;
  HDisplay m_display;
  int32_t m_followedLength = 0;
  float m_fraction[kMaxRows] = {};
  int32_t m_fixed[kMaxRows] = {};
  int32_t m_index[kMaxRows] = {};
  int32_t m_rows = 0;
};
