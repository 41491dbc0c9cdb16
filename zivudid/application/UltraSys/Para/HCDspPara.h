#pragma once
// The colour processing parameters under their group object 3622: the
// blood-flow state with the colour velocity scale it gives a default. Each
// state (low, medium, high flow) has its own scale level and wall filter
// per colour kind, so that colour starts at a scale that keeps its frame
// rate usable rather than at the slowest pulse rate.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// The colour velocity scale level 0..29, stepped by the scale key while
// colour scans. Its default is the blood-flow state's; the front end narrows
// its limits (mail 24465) to the levels the colour lines allow.
class HCScale : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = COLOUR_SCALE_ID, kMailId = 24400, kTargetMailId = 1945;
  static constexpr int32_t kLimitsMail = COLOUR_SCALE_MAIL_LIMITS;
  static constexpr int32_t kTop = 29;
  explicit HCScale(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  int32_t GetDefaultValue() override;
  void ResetToDefault() override;
  void Recalculate() override { Apply(); }
  void Apply() override;
};

// A colour parameter whose value picks an entry of the preset's row for each
// colour kind (0..3), and which keeps, per kind, what the user left in the
// values the entry gives defaults to while colour shows another kind. The
// colour kind switch tells it before a change (save the live values as that
// kind's) and after it (that kind's row becomes current).
template <class Entry, size_t Count>
class HColourKindRows : public HDataParameter {
 public:
  static constexpr int32_t kKinds = 4;
  HColourKindRows(HObject* parent, int32_t id, int32_t rowsMail, int32_t saveRowMail, int32_t switchRowMail)
      : HDataParameter(parent, id), m_rowsMail(rowsMail), m_saveRowMail(saveRowMail), m_switchRowMail(switchRowMail) {}
  void OnMail(HMessage& record) override;
  // Each kind's row from the preset; a kind starts with the values of the
  // entry its preset value picks.
  void ResetToDefault() override;
  const Entry& RowEntry(int32_t kind, int32_t value) const {
    return m_rows[static_cast<size_t>(kind)][static_cast<size_t>(value - 1)];
  }
  int32_t GetCurrentRow() const { return m_row; }

 protected:
  const Entry& Current() const { return RowEntry(m_row, m_value); }
  // The live values into a kind's kept entry, and a kept entry back into them.
  virtual void SaveLive(Entry& kept) = 0;
  virtual void ShowKept(const Entry& kept) = 0;
  // A query of one value for the kind in the data: the live one for the
  // current kind, else the kept one. False when the mail is not that query.
  bool AnswerKindQuery(HMessage& record, int32_t mailId, HDataParameter* live, int32_t Entry::*field);

 private:
  std::array<std::array<Entry, Count>, kKinds> m_rows{};
  std::array<Entry, kKinds> m_kept{};
  int32_t m_row = 0;
  int32_t m_rowsMail, m_saveRowMail, m_switchRowMail;
};

// The colour wall filter 0..7: its default is the blood-flow state's.
class HCWallFilter : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3627, kMailId = 24384, kTargetMailId = COLOUR_WALL_FILTER_MAIL_SHOWN;
  static constexpr int32_t kTop = 7;
  explicit HCWallFilter(HObject* parent);
  int32_t GetDefaultValue() override;
  void Recalculate() override { Apply(); }
  void Apply() override;
};

struct HCBloodStatusEntry {
  int32_t scale = 0;
  int32_t wallFilter = 0;
};

// The blood-flow state 1..3. Rows per colour kind (0..3) hold the preset's
// scale and wall filter for each state; both are kept per kind.
class HCBloodStatus : public HColourKindRows<HCBloodStatusEntry, 3> {
 public:
  static constexpr int32_t kObjectId = 3686, kMailId = IMG_PRESET_BLOOD_STATUS_MAIL, kTargetMailId = 1998;
  static constexpr int32_t kRowsMail = IMG_PRESET_BLOOD_ROWS_MAIL;
  static constexpr int32_t kSaveRowMail = 24469, kSwitchRowMail = 24466;
  static constexpr int32_t kStates = 3;
  using Entry = HCBloodStatusEntry;
  explicit HCBloodStatus(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void Apply() override;

 private:
  HCScale* Scale();
  HDataParameter* WallFilter();
  void SaveLive(Entry& kept) override;
  void ShowKept(const Entry& kept) override;
};

struct HCIPEntry {
  int32_t smooth = 0;
  int32_t frameCorr = 0;
};

// The colour image-processing set 1..8 ("IP"): each names a smoothing and a
// frame correlation, per colour kind (the preset's rows). The two values
// are parameters of their own that the set gives defaults to; each kind's
// row keeps what was left there.
class HCIP : public HColourKindRows<HCIPEntry, 8> {
 public:
  static constexpr int32_t kObjectId = 3643, kMailId = 24416, kTargetMailId = COLOUR_IP_MAIL_SHOWN;
  static constexpr int32_t kRowsMail = IMG_PRESET_IP_ROWS_MAIL;
  static constexpr int32_t kSmoothMail = 24414, kFrameCorrMail = 24415;
  static constexpr int32_t kSaveRowMail = 24468, kSwitchRowMail = 24426;
  static constexpr int32_t kSets = 8;
  using Entry = HCIPEntry;
  explicit HCIP(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void Update() override;

 private:
  HDataParameter* Child(int32_t id);
  void SaveLive(Entry& kept) override;
  void ShowKept(const Entry& kept) override;
};

// The colour smoothing and frame correlation 0..4, defaults from the
// image-processing set.
// Both are one kind of level, each told to the front end by its own setter.
class HCIPLevel : public HDataParameter {
 public:
  using Setter = void (*)(int32_t level);
  HCIPLevel(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId, Setter setter);
  int32_t GetDefaultValue() override;
  void Recalculate() override { Apply(); }
  void Apply() override { m_setter(m_value); }

 private:
  Setter m_setter;
};
class HCSmooth : public HCIPLevel {
 public:
  static constexpr int32_t kObjectId = 3641, kMailId = HCIP::kSmoothMail, kTargetMailId = 1956;
  explicit HCSmooth(HObject* parent);
};
class HCFrameCorr : public HCIPLevel {
 public:
  static constexpr int32_t kObjectId = 3642, kMailId = HCIP::kFrameCorrMail, kTargetMailId = 1957;
  explicit HCFrameCorr(HObject* parent);
};

// The colour gain level 0..49, stepped by the gain knob while colour scans.
// The front end turns it into the thresholds the board keeps flow by; the
// screen shows it as a percentage of the top level.
class HCGain : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3599, kMailId = COLOUR_GAIN_MAIL, kTargetMailId = COLOUR_GAIN_MAIL_SHOWN;
  static constexpr int32_t kTop = 49;
  explicit HCGain(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  // The preset's, else the level the front end starts at.
  int32_t GetDefaultValue() override;
  void Recalculate() override { Apply(); }
  void Apply() override;
  void SendValue() override { PublishValue(Percent()); }
  // Op 82: the levels, and apart from them their percentages.
  void BuildValueList(HMessage& record) override;
  int32_t Percent() const { return PercentOf(m_value); }
  int32_t PercentOf(int32_t level) const;
};

// The power map's dynamic range 10..70 dB in steps of 5: the span of flow
// power the power map's colours are spread over. The front end scans the
// same whatever it is; the B image shows power through its map stretched
// by it (a narrow range saturates weak flow, a wide one keeps the strong
// apart), so the value reaches the picture through its announcement.
class HCPowerDynamic : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3640, kMailId = 24409, kTargetMailId = 1953;
  static constexpr int32_t kLowest = 10, kHighest = 70, kStep = 5;
  // Where no preset names one: the map as the colour-map store holds it.
  static constexpr int32_t kStartValue = 50;
  explicit HCPowerDynamic(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override;
  void Recalculate() override { SendValue(); }
};

// The colour priority 0..10: how bright the tissue under the box may be
// for the flow to be drawn over it (10: over all but the brightest, 0: over
// none). The images take it through its announcement; it applies nothing to
// the front end, and a change of the shown exam mode announces it again.
class HCPriority : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3600, kMailId = 24385, kTargetMailId = 1931;
  static constexpr int32_t kTop = 10;
  // Where no preset names one.
  static constexpr int32_t kStartValue = 8;
  explicit HCPriority(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override { return PresetDefaultOr(kStartValue); }
  void Recalculate() override { SendValue(); }
};

// "B Display": whether the B picture shows under the colour flow (on) or
// the flow stands on black (off), for flow that hides in bright tissue.
// The B images take it through its announcement. On unless the preset
// says otherwise.
class HBColor_Realtime : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = COLOUR_B_DISPLAY_ID, kMailId = 24390, kTargetMailId = COLOUR_B_DISPLAY_CHANGED;
  explicit HBColor_Realtime(HObject* parent, int32_t id = kObjectId);
  bool GetDefaultValue() override;
};

// "B/C Wide": the B picture as wide as the colour box while colour scans
// beside B, for the frame rate. It holds only in the scan modes where B and
// the box share their lines; elsewhere it stays as set but is not in force.
// Its own mail sets it; mail 24433 answers whether it is in force.
class HBCSameWidth : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3606, kMailId = 24389, kTargetMailId = B_SAME_WIDTH_CHANGED;
  static constexpr int32_t kInForceMail = 24433;
  explicit HBCSameWidth(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  void Recalculate() override { Apply(); }
  void Apply() override;
  static bool SharesTheWidth(int32_t scanMode);
  bool InForce() const { return m_inForce != 0; }

 private:
  uint8_t m_eligible = 0, m_inForce = 0;
};

// The colour tissue equalisation entry: it holds no value, answers nothing
// on its own mail and publishes nothing. The colour menus list it; only the
// controller's reset, apply and recalculation reach it, and do nothing.
class HCTeq : public HParameter {
 public:
  static constexpr int32_t kObjectId = 3698, kMailId = 24584, kTargetMailId = 2064;
  explicit HCTeq(HObject* parent, int32_t id = kObjectId) : HParameter(parent, id) {
    SetMailIds(kMailId, kTargetMailId);
  }
};

class HCDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3622;
  static constexpr int32_t kBRealTimeId = HBColor_Realtime::kObjectId, kBRealTimeMail = HBColor_Realtime::kMailId,
                           kBRealTimeShown = HBColor_Realtime::kTargetMailId;
  explicit HCDspPara(HObject* parent, int32_t id = kObjectId);
};
