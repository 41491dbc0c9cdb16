#pragma once
// The qualifier of a measured value (fetus, side, position along a vessel,
// wall, angle) and its text form "Key=Value;...", which travels with every
// value into the database and the report.
#include <cstdint>
#include <string>
#include <vector>

enum HMeasQualifierSlot : int32_t {
  QUALIFIER_FETUS = 0,
  QUALIFIER_LOC = 1,
  QUALIFIER_DIST = 2,
  QUALIFIER_WALL = 3,
  QUALIFIER_ANGLE = 4,
};

class HMeasQualifier {
 public:
  virtual ~HMeasQualifier() = default;

  void SetFetus(int32_t v) { SetSlot(QUALIFIER_FETUS, v); }
  void SetLoc(int32_t v) { SetSlot(QUALIFIER_LOC, v); }
  void SetDist(int32_t v) { SetSlot(QUALIFIER_DIST, v); }
  void SetWall(int32_t v) { SetSlot(QUALIFIER_WALL, v); }
  void SetAngle(int32_t v) { SetSlot(QUALIFIER_ANGLE, v); }
  void SetSlot(int32_t type, int32_t value);
  int32_t GetFetus() const { return Effective(QUALIFIER_FETUS); }
  int32_t GetLoc() const { return Effective(QUALIFIER_LOC); }
  int32_t GetDist() const { return Effective(QUALIFIER_DIST); }
  int32_t GetWall() const { return Effective(QUALIFIER_WALL); }
  int32_t GetAngle() const { return Effective(QUALIFIER_ANGLE); }
  bool HasFetus() const { return Has(QUALIFIER_FETUS); }
  bool HasLoc() const { return Has(QUALIFIER_LOC); }
  bool HasDist() const { return Has(QUALIFIER_DIST); }
  bool HasWall() const { return Has(QUALIFIER_WALL); }
  bool HasAngle() const { return Has(QUALIFIER_ANGLE); }

  const std::string& GetText();
  // A null text counts as empty.
  void SetText(const char* text);
  void SetText(const std::string& text) { SetText(text.c_str()); }

  void GetSetSlotTypes(std::vector<int32_t>& out) const;
  bool MatchSlots(const HMeasQualifier& other, const std::vector<int32_t>& types) const;
  bool HasExactlySlots(const std::vector<int32_t>& types) const;
  void GetSlotsNotIn(const std::vector<int32_t>& types, std::vector<int32_t>& out) const;
  void GetMissingSlots(const std::vector<int32_t>& types, std::vector<int32_t>& out) const;
  void FillQualifierSlots(HMeasQualifier& out, const std::vector<int32_t>& types) const;

  // The display name of one slot's value ("A", "Left", ...); empty when the
  // value has no name.
  static const char* ValueName(int32_t type, int32_t value);

 private:
  int32_t Effective(int32_t type) const { return m_valid ? m_slots[type] : -1; }
  bool Has(int32_t type) const { return m_valid && m_slots[type] != -1; }
  int32_t m_slots[5] = {-1, -1, -1, -1, -1};
  std::string m_text;
  bool m_valid = false;
  bool m_textCurrent = false;
};
