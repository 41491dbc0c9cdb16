#pragma once
// The gray maps: 256-entry curves that turn echo amplitude into display
// brightness, one set for B-mode images (row 0) and one for Zivudid spectra
// (row 1). The stored curves, their control points and selection tables are
// read at first use; the imaging control picks a curve by key and column,
// edits it, remaps and rejects it, may tint it with the current colour
// spectrum and writes an edited curve back. The result goes to a picture
// through its image, which lays it out in its own display map. Application
// thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"

class HColorSpectrumStore;

class HGrayMapStore {
 public:
  static constexpr int32_t kEntries = 256;
  static constexpr int32_t kRows = 2;
  static constexpr int32_t kKeys = 30;
  static constexpr int32_t kGroups = 6;
  static constexpr int32_t kColumns = 18;
  static constexpr int32_t kPoints = 9;
  static constexpr int32_t kNodeRecordBytes = 20;
  static constexpr int32_t kRemapCurves = HGrayMapCompute::kRemapCurves;
  // Bytes a map takes in a gray-map file: its curve, node-value record,
  // remap index and rejection.
  static constexpr int32_t kMapBytes = kEntries + kNodeRecordBytes + 2;
  static constexpr int32_t kFileHeaderBytes = 9;

  // The store of the program: the folder of the configuration's "GrayMap03"
  // key, loaded at first use; tints come from the program's colour spectra.
  static HGrayMapStore& Instance();

  // Reads the six files of the folder (a prefix ending in a backslash).
  HGrayMapStore(const std::string& folder, HColorSpectrumStore* spectra);
  // The files of the configuration's folder afresh, as a program start
  // reads them (what an earlier run saved comes back).
  void ReadConfiguredFolder();

  // A new row, key or column makes the derived data stale.
  void SetRow(int32_t row) { Select(m_row, row); }
  void SetKey(int32_t key) { Select(m_key, key); }
  void SetColumn(int32_t column) { Select(m_column, column); }
  void SetTint(bool tint) { m_tint = tint; }

  void LoadStoredCurve(uint8_t* destination);
  void GetRemapIndex(uint8_t* destination);
  void GetRejection(uint8_t* destination);
  // The map number of (key, column 1..18) in the row, or 0 when there is none.
  int32_t GetMapNumber(int32_t key, int32_t column, int32_t row) const;
  int32_t GetMapCount(int32_t row) const;
  void GetControlPoints(uint8_t* x, uint8_t* y) const;
  // The nine control levels stored with map n of the row; false (x left
  // alone) when the store keeps none for it.
  bool GetStoredLevels(int32_t row, int32_t mapNumber, uint8_t* x) const;
  // Map n of the row as its file holds it: the 256-byte curve, the remap
  // index and the rejection; false (all left alone) when there is no map n.
  bool GetStoredMap(int32_t row, int32_t mapNumber, uint8_t* curve, uint8_t& remapIndex, uint8_t& rejection) const;

  void SetCurve(int32_t row, int32_t key, int32_t column, uint8_t rejection, uint8_t remapIndex, const uint8_t* curve,
                bool tint);
  void GetResult(uint8_t* destination);
  void GetTable(uint32_t* destination);
  // Writes map n of the row back: curve, remap index and rejection into the
  // gray-map file, the control points' x positions (low byte of each) into
  // the x-node file. False when nothing could be written.
  bool SaveMap(const uint8_t* curve, const int32_t* controlX, uint8_t remapIndex, uint8_t rejection, int32_t mapNumber,
               int32_t row);

  // The reader of a row's three files' bytes (the constructor hands them the
  // files; an empty vector stands for a missing file).
  void SetRowData(int32_t row, const std::vector<uint8_t>& grayMaps, const std::vector<uint8_t>& groupIndex,
                  const std::vector<uint8_t>& xNodes);

  // The natural cubic spline through count points of strictly ascending x,
  // sampled at 0..255. False (destination untouched) for fewer than two
  // points or x that do not ascend.
  static bool BuildSplineCurve(uint8_t* destination, const uint8_t* y, const uint8_t* x, int32_t count);
  // Curve r of the remap table: i -> 255 * (i / 255) ^ (1 + r / 10).
  static const std::array<uint8_t, kEntries>& RemapCurve(int32_t r);

 private:
  struct Row {
    int32_t count = 0;
    std::vector<uint8_t> curves;  // count * 256
    std::vector<uint8_t> nodes;   // count * 20
    std::vector<uint8_t> remap;   // count
    std::vector<uint8_t> rejection;
    std::array<uint8_t, kKeys> groups{};
    std::array<uint8_t, kGroups * kColumns> table{};
    std::array<uint8_t, kKeys * kPoints> xNodes{};
  };

  // The selected map's control points into the state; false when the lookup
  // fails (the previous ones stay).
  bool TakeControlPoints();
  void MarkStale();
  void Select(int32_t& field, int32_t value);
  void Compute();
  void BuildTable(uint32_t* table);
  std::string FilePath(int32_t row, const char* suffix) const;

  std::string m_folder;
  HColorSpectrumStore* m_spectra;
  std::array<Row, kRows> m_rows;

  int32_t m_row = 0;
  int32_t m_key = 0;
  int32_t m_column = 1;
  uint8_t m_remapIndex = 0;
  uint8_t m_rejection = 0;
  std::array<uint8_t, kPoints> m_x{};
  std::array<uint8_t, kPoints> m_y{};
  std::array<uint8_t, kEntries> m_curve{};
  std::array<uint8_t, kEntries> m_result{};
  std::array<uint32_t, kEntries> m_table{};
  bool m_tint = false;
  bool m_pointsValid = false;
  bool m_curveValid = false;
  bool m_resultValid = false;
};
