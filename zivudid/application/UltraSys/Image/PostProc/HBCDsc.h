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
  // The stamp of the colour table the entries were taken from.
  uint32_t m_tableStamp = 0;
  std::vector<DscCoefEntry> m_entries;
  std::array<uint8_t, 256> m_cos{};
  std::array<uint8_t, 256> m_sin{};
  std::vector<uint8_t> m_phase;
};

// A slot's B table as the frames read it: the entries of the displayed
// lines without the entries a later one overwrites (neighbouring lines share
// the pixels on their border, and the later line is the one shown), each in
// 8 bytes instead of 12: where its samples lie among the lines in one word,
// the four weights in another. They are kept in pixel order, as runs of
// neighbouring pixels: the picture is then written a word at a time instead
// of a byte at a time in rows far apart, and the samples a row reads still
// lie close together (a row crosses each line within a few pixels).
class HBCompactTable {
 public:
  // Whether this copy was made of the table published under `stamp` (never
  // 0), from its entries [start, start + count).
  bool Matches(uint32_t stamp, size_t start, size_t count) const {
    return stamp != 0 && stamp == m_stamp && start == m_start && count == m_count;
  }
  void Build(uint32_t stamp, const DscCoefEntry* entries, size_t start, size_t count);
  // The picture from the lines at W: cleared, then every kept entry. With
  // `clear` false the picture must already hold 0 at every pixel no kept
  // entry names (it holds this table's last conversion and nothing else).
  void Convert(uint8_t* out, const uint8_t* W, bool clear = true) const;
  size_t EntryCount() const { return m_samples.size(); }
  // Changes with every Build: a picture converted before it may show other pixels.
  uint32_t Builds() const { return m_builds; }
  // Whether the two write the same pixels (the slots of one steering angle
  // hold the same table, and the frames take the slots in turn).
  bool SamePixels(const HBCompactTable& other) const { return m_runs == other.m_runs; }

 private:
  struct Run {
    uint32_t pixel;  // its first
    uint32_t end;    // one past its last entry
    bool operator==(const Run&) const = default;
  };
  uint32_t m_stamp = 0;
  size_t m_start = 0;
  size_t m_count = 0;
  uint32_t m_builds = 0;
  // Per kept entry: its first sample's place in W (line x pitch + sample),
  // and the weights w00, w01, w10, w11 from the low byte up (apart, so that
  // four entries' weights are one load).
  std::vector<uint32_t> m_samples;
  std::vector<uint32_t> m_weights;
  std::vector<Run> m_runs;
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

  // Write access to a picture: the next conversion into it clears it whole,
  // whatever was written there meanwhile. Readers take the const ones.
  uint8_t* Picture() {
    ForgetConversion(m_picture.data());
    return m_picture.data();
  }
  uint8_t* SecondPicture() {
    ForgetConversion(m_second.data());
    return m_second.data();
  }
  const uint8_t* Picture() const { return m_picture.data(); }
  const uint8_t* SecondPicture() const { return m_second.data(); }
  HColourDsc& Colour() { return m_colour; }

 private:
  void Blend(uint8_t* out1, uint8_t* out2, uint8_t* out3, const HBeImgRecord& R);
  void Overlay(const uint8_t* colour, const HBeImgRecord& R);
  // Which compact table's conversion one of the own pictures holds, and
  // nothing else: its other pixels are still 0, so converting it again
  // through the same table need not clear the whole picture first (a frame's
  // clear was a tenth of the conversion's time).
  struct Converted {
    const uint8_t* picture = nullptr;
    const HBCompactTable* table = nullptr;
    uint32_t builds = 0;
  };
  Converted* ConversionOf(const uint8_t* picture);
  void ForgetConversion(const uint8_t* picture);

  std::vector<uint8_t> m_picture;
  std::vector<uint8_t> m_second;
  std::vector<uint8_t> m_scratch;
  std::array<uint8_t, 766> m_third{};
  std::array<HBCompactTable, DSC_B_SLOTS> m_compact;
  std::array<Converted, 3> m_converted;  // the picture, the second picture, the ring's scratch
  HColourDsc m_colour;
  // Re-sampled velocity, variance and power of a zoomed blend.
  std::vector<uint8_t> m_work1, m_work2, m_work3;
};
