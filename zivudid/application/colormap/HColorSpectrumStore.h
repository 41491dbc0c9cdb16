#pragma once
// The colour maps ("spectra") that colour flow, power and variance images are
// coloured with, and the tables that select one by probe, spectrum type and
// map number. Everything is read from the data files at first use; the
// imaging control then picks a spectrum, shifts its baseline, inverts it, and
// takes the palettes: one for the display, one (rotated by the baseline) for
// the back-end image parameters. Application thread only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct HSpectrum {
  std::string name;  // at most 10 characters
  int32_t lines = 1;
  std::vector<uint8_t> red, green, blue;  // lines * 256 each
};

// One entry of a selection table.
struct HSpectrumSelection {
  uint16_t prefix = 0;
  uint8_t mapNumber = 0;
  bool enabled = false;
};

class HColorSpectrumStore {
 public:
  static constexpr int32_t kEntries = 256;
  static constexpr int32_t kKeys = 4;
  static constexpr int32_t kTypes = 8;
  static constexpr int32_t kNameChars = 10;
  static constexpr int32_t kMaxLines = 16;
  // The baseline moves the middle of a line by 16 entries a step; beyond 8
  // steps one half of the line would have no entries left.
  static constexpr int32_t kMaxBaseline = 8;

  // The store of the program: the folder of the configuration's
  // "ColorSpectrum" key, loaded at first use.
  static HColorSpectrumStore& Instance();
  // Reads the maps of the configured folder again when it is not the one
  // the store holds (each program start asks).
  void ReadConfiguredFolder();

  // Loads every spectrum and selection table from the folder (a prefix ending
  // in a backslash). shortMapList: the fixed short list of key 0 replaces the
  // enabled lists read from the files.
  HColorSpectrumStore(const std::string& folder, bool shortMapList);

  void SelectProbe(int32_t probe);
  void SetType(int32_t type);
  void SetMapNumber(int32_t number);
  void SetBaseline(int32_t shift);
  void SetInverted(bool inverted);
  // Selects and loads; true when the spectrum was found (the palette is built).
  bool Configure(int32_t probe, int32_t type, int32_t mapNumber, int32_t baseline, bool inverted);

  // lines * 256 values of the display palette.
  void GetPalette(uint32_t* destination);
  void GetSize(int32_t& lines, int32_t& entries);
  // The current name, 10 characters (zero-padded).
  void GetName(char* destination);
  int32_t GetMapCount() const;
  // The count GetMapCount would give after SelectProbe(probe) and
  // SetType(type), without changing the selection the live image uses.
  int32_t MapCountFor(int32_t probe, int32_t type) const;
  // The spectrum name of map number mapNumber (from 1) of a probe and type;
  // empty when the tables select none.
  std::string ColorMapName(int32_t probe, int32_t type, int32_t mapNumber) const;
  // The lookups the menus list a colour-flow kind's maps by, for the kinds'
  // store types (2 power, 0 velocity, 5 TEI, 1 TVI) and an exam-mode key:
  // the name of map index (from 1), the velocity maps' as ShownFlowMapName
  // shows them, empty where the tables select none; and the number of maps,
  // counted from 1 in steps of 1. Any other type has no maps.
  struct MapCount {
    int32_t count = 0, minimum = 1, step = 1;
  };
  std::string ColorMapTextByKind(int32_t type, int32_t examKey, int32_t index) const;
  MapCount ColorMapCountByKind(int32_t type, int32_t examKey) const;
  // The spectra of one kind as their names give it (SpectrumColorMode), in
  // the order they were read, whatever the selection tables enable.
  int32_t CountOfKind(int32_t kind) const;
  // 256 colours (0x00RRGGBB) from the first line of the kind's map'th
  // spectrum (0 counts as 1); with on clear, the grey ramp. False, and out
  // untouched, when the kind has no such map.
  bool BuildKindTable(int32_t kind, int32_t map, bool on, std::vector<int32_t>& out) const;

  // The readers of the data files' bytes (the constructor hands them each
  // file): records of a spectrum file with lines lines each, and a selection
  // table with perKey entries per key.
  void AddSpectra(const std::vector<uint8_t>& bytes, int32_t lines);
  void SetSelectionTable(int32_t table, const std::vector<uint8_t>& bytes, int32_t perKey);

  int32_t GetColorMode() const { return m_colorMode; }
  const std::vector<uint32_t>& GetBackEndPalette();
  const std::vector<HSpectrum>& Spectra() const { return m_spectra; }
  const std::vector<HSpectrumSelection>& Entries(int32_t table) const { return m_tables[table].entries; }
  const std::vector<int32_t>& EnabledPositions(int32_t table, int32_t key) const {
    return m_tables[table].enabled[key];
  }

 private:
  struct SelectionTable {
    int32_t perKey = 0;
    std::vector<HSpectrumSelection> entries;  // kKeys * perKey
    std::array<std::vector<int32_t>, kKeys> enabled;
  };

  // A new value clears the flag of what was derived from the old one.
  template <typename T>
  static void Change(T& field, T value, bool& derived) {
    if (field == value) return;
    field = value;
    derived = false;
  }
  bool LoadSpectrum();
  // The name the selection tables give a map of a type under a probe's keys.
  std::string SelectedName(const std::array<uint8_t, kTypes>& keys, int32_t type, int32_t mapNumber) const;
  void BuildPalette();
  void EnsureBuilt();

  std::string m_folder;
  std::vector<HSpectrum> m_spectra;
  std::array<SelectionTable, 3> m_tables;

  int32_t m_probe = -1;
  std::array<uint8_t, kTypes> m_probeKeys{};
  int32_t m_type = 6;
  int32_t m_mapNumber = 1;
  int32_t m_colorMode = 0;
  int32_t m_lines = 1;
  int32_t m_baseline = 1;
  bool m_inverted = false;
  std::string m_name;
  std::vector<uint8_t> m_red, m_green, m_blue;
  std::vector<uint32_t> m_displayPalette, m_backEndPalette;
  bool m_spectrumLoaded = false;
  bool m_paletteBuilt = false;
};

// The colour mode a spectrum's name gives, or current when the name does not
// decide it.
int32_t SpectrumColorMode(const std::string& name, int32_t current);
// The name a flow map of a store type is shown by: the velocity maps (type
// 0) are numbered from 0 on the screen ("V1" shows as "V0", "V3" as "V1",
// "V4" as "V2", "V5" as "V3", "V6" as "V4", "V9" as "V5"); others as stored.
std::string ShownFlowMapName(int32_t type, std::string name);
// Resamples n source entries to m entries (single precision, as the display
// tables were always made).
void ResampleEntries(const uint8_t* source, int32_t n, uint8_t* destination, int32_t m);
