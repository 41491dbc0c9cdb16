#pragma once
// Scan conversion of one B/colour image area into its 800 x 480 8-bit
// picture: B lines through the area's bilinear table, colour lines through
// the colour table with phase-correct interpolation of velocity, then the
// blend of the blended colour maps and the colour codes laid over the gray
// picture. Runs on the 2-D thread; the tables are read under the
// coefficient control's table lock.
//
// Every line buffer holds up to 256 lines, one line every 512 bytes, from
// the pointer given.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

class HColourDsc {
 public:
  HColourDsc();

  // Velocity (or, with the record's power-display flag, power) lines into
  // the velocity or power picture.
  void ConvertVelocity(uint8_t* out, HBeImgRecord& R, const uint8_t* lines);
  void ConvertPower(uint8_t* out, const HBeImgRecord& R, const uint8_t* lines);
  // The entries the last rebuild kept (tests and the benchmark).
  int32_t EntryCount() const { return static_cast<int32_t>(m_entries.size()); }

  // The lookup tables of the velocity interpolation.
  uint8_t Cos(int32_t i) const { return m_cos[static_cast<std::size_t>(i)]; }
  uint8_t Sin(int32_t i) const { return m_sin[static_cast<std::size_t>(i)]; }
  uint8_t Phase(int32_t i, int32_t j) const { return m_phase[static_cast<std::size_t>(i * 256 + j)]; }

 private:
  // Brings the entry list up to the record's colour window; power lists take
  // at most 256 samples from the window's first.
  void Refresh(const HBeImgRecord& R, bool power);

  HColourWindow m_window;
  HViewRect m_view;
  bool m_powerList = false;
  bool m_built = false;
  std::vector<DscCoefEntry> m_entries;
  std::array<uint8_t, 256> m_cos{};
  std::array<uint8_t, 256> m_sin{};
  std::vector<uint8_t> m_phase;
};

// A slot's B table as the frames read it: the entries of the displayed
// lines in the table's own order (line by line, so that consecutive pixels
// read neighbouring samples), without the entries a later one overwrites
// (neighbouring lines share the pixels on their border, and the later line
// is the one shown), each in 8 bytes instead of 12: the pixel and the
// sample in one word, the four weights in another, the line once for all
// its entries.
class HBCompactTable {
 public:
  // Whether this copy was made of the table published under `stamp` (never
  // 0), from its entries [start, start + count).
  bool Matches(uint32_t stamp, size_t start, size_t count) const {
    return stamp != 0 && stamp == m_stamp && start == m_start && count == m_count;
  }
  void Build(uint32_t stamp, const DscCoefEntry* entries, size_t start, size_t count);
  // The picture from the lines at W: cleared, then every kept entry.
  void Convert(uint8_t* out, const uint8_t* W) const;
  size_t EntryCount() const { return m_places.size(); }

 private:
  static constexpr uint32_t kPixelBits = 19;  // 800 x 480 < 2^19
  struct Line {
    uint32_t line;
    uint32_t end;  // one past its last entry
  };
  uint32_t m_stamp = 0;
  size_t m_start = 0;
  size_t m_count = 0;
  // Per kept entry: pixel | sample << kPixelBits, and the weights w00, w01,
  // w10, w11 from the low byte up (apart, so that four entries' weights are
  // one load).
  std::vector<uint32_t> m_places;
  std::vector<uint32_t> m_weights;
  std::vector<Line> m_lines;
};

class HBCDsc {
 public:
  HBCDsc();

  // B conversion of W into the picture; with colour on, also of the second B
  // copy that follows the displayed lines in W (from the line after the
  // last B line) into the second picture.
  void ConvertFrame(const uint8_t* W, HBeImgRecord* R);
  void ScanConvertB(uint8_t* out, const uint8_t* W, HBeImgRecord* R);
  // The same conversion straight through the table in its own order, as
  // for a table published with no stamp (tests and the benchmark).
  static void ScanConvertTableOrder(uint8_t* out, const uint8_t* W, const DscCoefEntry* entries, size_t count);
  // Colour conversion into the velocity (out1), variance (out2) and power
  // (out3) pictures, the blend of colour maps 3 and 4, and the overlay onto
  // the picture.
  void ConvertColour(uint8_t* out1, uint8_t* out2, uint8_t* out3, HBeImgRecord* R, const uint8_t* velocity,
                     const uint8_t* variance, const uint8_t* power);

  uint8_t* Picture() { return m_picture.data(); }
  uint8_t* SecondPicture() { return m_second.data(); }
  HColourDsc& Colour() { return m_colour; }

 private:
  void Blend(uint8_t* out1, uint8_t* out2, uint8_t* out3, const HBeImgRecord& R);
  void Overlay(const uint8_t* colour, const HBeImgRecord& R);

  std::vector<uint8_t> m_picture;
  std::vector<uint8_t> m_second;
  std::vector<uint8_t> m_scratch;
  std::array<uint8_t, 766> m_third{};
  std::array<HBCompactTable, DSC_B_SLOTS> m_compact;
  HColourDsc m_colour;
  // Re-sampled velocity, variance and power of a zoomed blend.
  std::vector<uint8_t> m_work1, m_work2, m_work3;
};
