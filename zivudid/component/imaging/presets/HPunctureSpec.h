#pragma once
// Biopsy brackets (needle holders), their guide channels and the calibration
// values of a channel, and the biopsy guide settings of all probes.
//
// A bracket travels in two byte forms: its own record inside the image
// records (little-endian, field after field) and the probe's factory table
// of three fixed-size brackets. Both readers take outside bytes and stay
// within them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class HElement;
class HFile;

class HPunctureShelfSpec {
 public:
  class HThimble {
   public:
    class HFactor {
     public:
      static constexpr int32_t kBytes = 17;
      HFactor() = default;
      HFactor(float v, float lo, float up, float s, bool adjustable);
      // A limit that is not a number is taken as 0 (the upper one as the
      // lower one when that is positive); the value is kept within the range.
      void SetRange(float lower, float upper);
      // True when v is not a number (the value becomes the lower limit).
      bool SetValue(float v);
      void SetStep(float s);
      void Step(int32_t n) { SetValue(value + static_cast<float>(n) * step); }
      void SetSteps(int32_t n) { SetValue(static_cast<float>(n) * step); }
      // Refused (nothing changes) when v lies outside lo..up.
      bool Assign(float v, float lo, float up, float s, bool adjustable);
      bool operator==(const HFactor& o) const;

      float value = 0, lower = 0, upper = 0, step = 0;
      uint8_t flag = 0;  // the user may adjust it
    };
    enum { kLateral = 0, kDepth = 1, kAngle = 2 };
    static constexpr int32_t kBytes = 3 * HFactor::kBytes;
    // The factor the user moves: the lateral offset when it is adjustable.
    HFactor& GetPositionFactor() { return factors[factors[kLateral].flag ? kLateral : kDepth]; }
    const HFactor& GetPositionFactor() const { return factors[factors[kLateral].flag ? kLateral : kDepth]; }
    bool operator==(const HThimble& o) const = default;
    HFactor factors[3];
  };

  static constexpr int32_t kNameBytes = 32;
  static constexpr int32_t kMaxChannels = 9;
  static constexpr uint16_t kNoProbe = 255;

  bool operator==(const HPunctureShelfSpec& o) const;
  void Clear(uint16_t probeId);
  // Each channel of the target takes the source's values within its own
  // ranges; nothing happens unless both have as many channels.
  static void CopyFactorValues(HPunctureShelfSpec& target, const HPunctureShelfSpec& source);

  // The byte record: probe, bracket index, selected channel, the name with
  // its count, the channels.
  int32_t GetSize() const;
  void Write(std::vector<uint8_t>& out) const;
  // False, the bracket unchanged, for a record that does not hold a name of
  // 1 to 32 bytes, at most nine channels and every byte it claims.
  bool Read(std::span<const uint8_t> bytes);
  bool WriteElement(HElement* group, int32_t tag) const;
  bool ReadElement(HElement* group, int32_t tag, HFile* file = nullptr);

  std::string name;
  int32_t calibrationLink = 0;  // 1: the channels are calibrated together
  std::vector<HThimble> thimbles;
  int32_t selectedChannel = 0;  // == channel count: all channels
  int16_t bracketIndex = 0;     // in the probe's factory table
  uint16_t probe = kNoProbe;
  bool modified = false;
};

class HPuncturePresetSpec {
 public:
  struct HProbeSpec {
    uint16_t probeId = 0;
    int16_t selectedShelf = 0;
    std::vector<HPunctureShelfSpec> shelves;
    HPunctureShelfSpec* FindShelf(const std::string& name);
    // The stored bracket at a position of the probe's table (the stored
    // list runs parallel to it); null past its end.
    const HPunctureShelfSpec* ShelfAt(int32_t index) const {
      return index >= 0 && static_cast<size_t>(index) < shelves.size() ? &shelves[static_cast<size_t>(index)] : nullptr;
    }
  };

  HPuncturePresetSpec() = default;
  // Copies carry the settings only; key, format word and built state stay.
  HPuncturePresetSpec(const HPuncturePresetSpec& o)
      : guideShown(o.guideShown), lineStyle(o.lineStyle), probes(o.probes) {}
  HPuncturePresetSpec& operator=(const HPuncturePresetSpec& o) {
    if (this != &o) {
      guideShown = o.guideShown;
      lineStyle = o.lineStyle;
      probes = o.probes;
    }
    return *this;
  }
  // The brackets themselves are not compared.
  bool operator==(const HPuncturePresetSpec& o) const {
    return guideShown == o.guideShown && lineStyle == o.lineStyle && probes.size() == o.probes.size();
  }
  // The first probe whose id equals the low 16 bits of the given id.
  HProbeSpec* FindProbe(int32_t probeId);
  HPunctureShelfSpec* FindShelf(int32_t probeId, const std::string& name);
  // Keeps the bracket's calibration under the probe, adding the probe or the
  // bracket when they are new.
  void SaveShelf(int32_t probeId, const HPunctureShelfSpec& shelf);
  // Keeps the bracket's calibration at its position in the probe's table,
  // so that two brackets of one name keep their own. The stored list is
  // made as long as the table, positions never saved holding the table's
  // values. False for a position outside the table.
  bool SaveShelfAt(int32_t probeId, int32_t index, const HPunctureShelfSpec& shelf,
                   const std::vector<HPunctureShelfSpec>& table);

  char keyName[20] = "PUNCTURE_PRESET";
  uint16_t formatWord = 1;
  uint8_t guideShown = 0;
  int32_t lineStyle = 1;
  std::vector<HProbeSpec> probes;
  bool built = false;
};

// The probe's brackets built from its probe data; false (the list untouched)
// when its data have no biopsy block.
bool GetProbeShelfSpecs(std::vector<HPunctureShelfSpec>& list, int32_t probeId);

// The probe's factory bracket table: three records of 505 bytes.
constexpr int32_t kProbeBracketRecordBytes = 505;
constexpr int32_t kProbeBracketTableBytes = 3 * kProbeBracketRecordBytes;
// False when a channel value lies outside its range (the list keeps what
// was parsed before it) or the table is short.
bool ParseProbeBracketTable(std::vector<HPunctureShelfSpec>& list, std::span<const uint8_t> table, int32_t probeId);
// The table from the probe data store; false, the list untouched, without one.
bool ReadProbeBracketTable(std::vector<HPunctureShelfSpec>& list, int32_t probeId);

// The bracket of that name in the list, or none.
const HPunctureShelfSpec* FindShelfSpec(const std::vector<HPunctureShelfSpec>& list, const std::string& name);
