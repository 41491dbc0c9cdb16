#pragma once
// The live biopsy guide (object 3790): which of the current probe's
// brackets is mounted, which of its channels is in use ("All": the channel
// count), the chosen channel's position and angle, and whether the guide is
// shown. Every change is published to the images (the bracket in force as
// 2039, then 2040 bracket, 2041 channel, 2042 position, 2043 angle, 2044
// shown). A calibration saved to the puncture store comes back with the
// bracket whenever the probe's brackets are taken again.
// Application thread only.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HPunctureShelf : public HObject {
 public:
  static constexpr int32_t kObjectId = BIOPSY_BRACKET_ID;
  static constexpr int32_t kOwnMail = 24536, kChannelMail = 24537, kPositionMail = 24538, kAngleMail = 24539,
                           kBracketMail = 24540, kShownMail = 24541, kListMail = 24546;
  static constexpr int32_t kBracketTarget = 2039, kBracketChanged = 2040, kChannelChanged = 2041,
                           kPositionChanged = 2042, kAngleChanged = 2043, kShownChanged = 2044;
  // Operation 4 on the own mail with one of these in the high byte.
  enum class Command : uint8_t { kRestoreStored = 1, kLoadFactory = 2, kSave = 3 };
  explicit HPunctureShelf(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HPunctureShelf"; }
  void OnMail(HMessage& record) override;

  // The probe's brackets afresh, the first one mounted (a bracket of one
  // channel on it, else "All"), published whole.
  void Init();
  // The given bracket in force (its one channel, else "All"); none: the
  // default bracket of no probe.
  void SetBracket(const HPunctureShelfSpec* bracket);
  const HPunctureShelfSpec& GetCurrent() const { return m_current; }
  const std::vector<HPunctureShelfSpec>& GetTable() const { return m_table; }
  int32_t GetBracket() const { return m_bracket; }
  int32_t GetChannel() const { return m_channel; }
  bool IsShown() const { return m_shown; }
  float GetPosition() const { return m_position; }
  float GetAngle() const { return m_angle; }

 private:
  void ClampAll();
  // An index's value list, query or integer operation (then ClampAll);
  // true when it was changed.
  bool IndexMail(HMessage& record, int32_t& v, const std::vector<int32_t>& values);
  // A real value's operation on the chosen channel's factor f.
  void FactorMail(HMessage& record, float& v, float step, int32_t f, bool& changed);
  void LoadStoredEntry();
  void Save();
  void RestoreStored();
  void LoadFactory();
  void AllChanged() { m_bracketChanged = m_channelChanged = m_positionChanged = m_angleChanged = m_shownChanged = true; }
  void LoadBracket();
  // The stored calibration of the bracket at a place of the probe's table,
  // null when none is stored there for that bracket.
  const HPunctureShelfSpec* StoredAt(int32_t index) const;
  void Sync();
  void BuildLists();
  void Publish();

  std::vector<HPunctureShelfSpec> m_table;
  HPunctureShelfSpec m_current;
  int32_t m_bracket = 0;
  int32_t m_channel = 0;
  float m_position = 0, m_angle = 0;
  bool m_shown = false;
  bool m_bracketChanged = false, m_channelChanged = false, m_positionChanged = false, m_angleChanged = false,
       m_shownChanged = false;
  int32_t m_probe = 0;
  // The store's entry of the probe: its calibrated brackets, by name.
  HPuncturePresetSpec::HProbeSpec m_stored;
  // Element 0 the count, then the values, as a value list answers.
  std::vector<int32_t> m_bracketValues{0};
  std::vector<int32_t> m_channelValues{1, 0};
};

// The probe id the current B image shows, 0 without one.
int32_t CurrentBImageProbe();
