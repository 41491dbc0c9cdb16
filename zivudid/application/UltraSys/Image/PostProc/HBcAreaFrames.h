#pragma once
// What the 2-D thread keeps of each B/colour image area between frames: the
// newest record fetched from the acquisition cine, spread into B, velocity
// and power lines of 512 bytes; and the steps of its post-processing that
// need no scan converter: fetching, spreading, frame persistence, the zoom
// rectangle and the record written back into the display cine.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HZoomWindow.h"

class HRealCinePartition;

constexpr int32_t BC_LINE_BYTES = 512;
constexpr int32_t BC_HEADER_BYTES = 32;
constexpr int32_t BC_MAX_LINES = 256;
constexpr int32_t BC_MAX_SUBFRAMES = 8;
// The copy of the last fetched record; a larger record is not taken.
constexpr int32_t BC_RECORD_COPY_BYTES = 655456;
// The B lines, twice over with colour on.
constexpr int32_t BC_WORK_BYTES = 2 * BC_MAX_LINES * BC_LINE_BYTES;
constexpr int32_t BC_PICTURE_BYTES = 800 * 480;

// How the records of an area are laid out and read.
struct HBcFrameGeometry {
  int32_t frontEndLines = 256;   // B lines in a record (L)
  int32_t frontEndColourLines = 256;  // colour lines in a record (C)
  int32_t firstLine = 0, lastLine = 255;
  int32_t firstColourLine = 0, lastColourLine = 255;
  int32_t colourSamples = 256;
  int32_t colourMapMode = 0;  // 2: single-byte colour lines hold power
  bool colourOn = false;
  int32_t scanKind = 0;  // 1 group of frames per record, 2 frames read as a group, 4 three directions
  int32_t groupSize = 1;
  bool anySubFrame = true;
  int32_t wantedSubFrame = 0;
  int32_t roiFirstLine = 0, roiLastLine = 0, roiFirstSample = 0, roiLastSample = 0;

  int32_t Lines() const { return lastLine - firstLine + 1; }
  int32_t ColourLines() const { return lastColourLine - firstColourLine + 1; }
  // Width of a colour line: 512 single bytes, or 256 (velocity, power) pairs.
  int32_t ColourWidth() const { return colourSamples > 256 && colourSamples < 512 ? 512 : 256; }
  int32_t RecordsPerFetch() const { return scanKind == 2 ? groupSize : 1; }
  int32_t SubFramesPerRecord() const { return scanKind == 1 || scanKind == 2 ? groupSize : 1; }
  // The colour box's lines, of those the front end sends: a box reaching
  // past the probe's lines (one laid on another probe's picture) keeps the
  // lines it covers.
  void TakeColourWindow(float first, float last);
  // False when the lines do not fit the buffers.
  bool IsValid() const;
};

struct HBcAreaFrames {
  HBcAreaFrames();
  std::vector<uint8_t> bLines;    // 2 x 256 lines: the second B copy follows
  std::vector<uint8_t> velocity;  // 256 lines
  std::vector<uint8_t> power;     // 256 lines
  std::vector<uint8_t> variance;  // 256 lines (no source fills them yet)
  uint8_t headers[BC_MAX_SUBFRAMES][BC_HEADER_BYTES] = {};
  uint8_t subFrameIndex[BC_MAX_SUBFRAMES] = {};
  std::vector<uint8_t> recordCopy;  // allocated on first use
  int32_t recordSize = 0;
  int32_t lastFrameNumber = 0;
  bool frameReady = false;
  // How the area reads and paces its frames, beside its back-end record.
  int32_t groupSize = 1;
  bool anySubFrame = true;
  int32_t wantedSubFrame = 0;
  int32_t displayIntervalMs = 0;
};

// The frames of area 0..7; null for any other area.
HBcAreaFrames* BcAreaFrames(int32_t area);

// Fetches the records at index (-1: the newest ones) of the acquisition
// cine of image imageId into buffer, then into the area's copy, and spreads
// them. cine: keep the records in the area's frame keeper and read them
// with their second B copy. False, the area left as it was, when a read
// fails, a ROI record carries B or colour marks, the wanted sub-frame is
// not there, or the records do not fit the copy. On success the buffer and
// the area's copy trade places (the buffer then holds an earlier copy).
// A record just shown in an image area: the area keeps it for redrawing,
// and the screen image of the B/colour image it belongs to keeps it for a
// still save (slots: 3 for a three-direction scan, else 1).
void KeepShownRecord(int32_t area, int32_t image, HRealCinePartition* partition, const uint8_t* record, int32_t size,
                     int32_t slots);
bool FetchBcFrame(HBcAreaFrames& frames, const HBcFrameGeometry& g, int32_t cineKind, int32_t cineIndex,
                  int32_t index, int32_t area, bool cine, std::vector<uint8_t>& buffer);

// Spreads a record copy into the line buffers.
void SpreadBcRecord(HBcAreaFrames& frames, const HBcFrameGeometry& g, bool cine);

// Frame persistence over bytes with weight 0..256: blended with the
// previous frame unless this is the first (blend false); the result is kept
// as the previous frame either way.
void PersistB(uint8_t* picture, uint8_t* previous, int32_t bytes, int32_t weight, bool blend);

// The processed frame as the display cine keeps it: the fetched header, the
// B lines of W (twice with colour) and the colour lines, into `record`
// (every byte written: a record kept from the last frame is refilled, not
// cleared first). Empty when nothing was fetched.
void BuildWriteBack(const HBcAreaFrames& frames, const HBcFrameGeometry& g, const uint8_t* W,
                    std::vector<uint8_t>& record);

