#pragma once
// The front-end parameters of M, PW and CW scanning that the M/B, PW+B and
// CW+B displays need first: the M sweep speed, the PW transmit frequency with
// its two slots (plain PW and the tissue mode), the switch of simultaneous
// PW and B, and the PW and CW velocity scales. They sit in the M, PW and CW
// scan groups.
#include <array>
#include <cstdint>
#include <functional>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HMScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3615;
  explicit HMScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HMScanPara"; }
};

class HPWScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3618;
  explicit HPWScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HPWScanPara"; }
};

class HCWScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3619;
  explicit HCWScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HCWScanPara"; }
};

// Sweep speed 1..3; op 79 answers the lines-per-column factor (4, 8, 16).
class HMDESpeed : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3673, kMailId = 24443, kTargetMailId = 1981;
  explicit HMDESpeed(HObject* parent);
  void OnMail(HMessage& record) override;
  void Apply() override;
  static int32_t SpeedFactor(int32_t value);
};

// The PW velocity scale: an index into the front end's thirty scale
// levels. The front end's availability table (24556) says which levels the
// gate and depth allow; the value always stands on one of them.
class HPwScale : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = PW_SCALE_ID;
  static constexpr int32_t kLevels = 30;
  static constexpr int32_t kAvailabilityMail = 24556, kLevelMail = 24557;
  // Where an exam whose preset names no scale starts: about 60 cm/s at the
  // convex probe's PW frequency, room for ordinary arterial flow.
  static constexpr int32_t kFactoryLevel = 24;
  explicit HPwScale(HObject* parent);
  void OnMail(HMessage& record) override;
  void Apply() override;
  int32_t GetDefaultValue() override;
  void StepUp() override;
  void StepDown() override;
  void Clamp(int32_t& v) override;

 private:
  bool Available(int32_t level) const;
  // The nearest available level at or below level; above it when none is.
  int32_t AvailableNear(int32_t level) const;

  std::array<uint8_t, kLevels> m_available{};
};

// The CW velocity scale: a step of the front end's thirty CW pulse rates,
// step 0 the highest. Mail 24465 gives new limits (maximum in the high half
// of the data, minimum in the low half).
class HCwScale : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = CW_SCALE_ID;
  static constexpr int32_t kMailId = CW_SCALE_MAIL, kTargetMailId = 1982, kLimitsMail = COLOUR_SCALE_MAIL_LIMITS;
  static constexpr int32_t kSteps = 30;
  // Where an exam whose preset names no scale starts: 10 kHz, the step
  // nearest the CW spectrum's value rate.
  static constexpr int32_t kFactoryStep = 12;
  explicit HCwScale(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  void Apply() override;
  int32_t GetDefaultValue() override;
};

// The high-PRF switch: a step by any count is one step (it wraps between
// off and on).
class HPwHprfSwitch : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3649, kMailId = 24420, kTargetMailId = 1960;
  explicit HPwHprfSwitch(HObject* parent);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Apply() override;
};

// Simultaneous real-time PW and B.
class HPwBCSync : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = PW_B_SYNC_ID;
  explicit HPwBCSync(HObject* parent);
};

// The PW transmit frequency: an index into the probe's table of four. Slot 0
// (entries 0-1) serves plain PW, slot 1 (entries 2-3) the tissue mode; each
// keeps its own value while the other is in use.
class HPwProbeFrq : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3628;
  struct Table {
    std::array<float, 4> mhz{};
    std::array<uint8_t, 4> valid{};
  };
  // The probe's table; the front end's by default.
  using TableSource = std::function<Table()>;
  static void SetTableSource(TableSource source);

  explicit HPwProbeFrq(HObject* parent);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  int32_t GetSlot() const { return m_slot; }
  int32_t GetSlotMinimum(int32_t slot) const { return m_min[Index(slot)]; }
  int32_t GetSlotMaximum(int32_t slot) const { return m_max[Index(slot)]; }

 private:
  static size_t Index(int32_t slot) { return slot == 1 ? 1 : 0; }
  int32_t SlotOfColourMode();
  void SelectSlot(int32_t slot);

  Table m_table;
  std::array<int32_t, 2> m_saved{}, m_max{}, m_min{};
  int32_t m_slot = 0;
};
