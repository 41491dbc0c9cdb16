#pragma once
// The colour scan parameter block and its front-end colour mode: whether
// colour is on, and which colour kind the B/colour, PW and M images scan.
// The scan mode follows the colour mode through the dependency graph.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HCScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3616;
  // The colour box's line range, recalculated for a new colour kind.
  static constexpr int32_t kColourLineRangeId = 3611, kColourLineRangeMail = 24375;
  explicit HCScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HCScanPara"; }
};

// The colour transmit frequency: the probe's first or second colour entry.
class HCProbeFrq : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3626, kMailId = 24401, kTargetMailId = COLOUR_FREQUENCY_MAIL_SHOWN;
  explicit HCProbeFrq(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// The colour ensemble (packet size) level, 0 to 3: pulses fired per colour
// line, and the clutter matrix that filters them.
class HCPackSize : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3591, kMailId = 24379, kTargetMailId = 1925;
  static constexpr int32_t kLevels = 3;
  explicit HCPackSize(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// Four values read and written whole through mail 24440: {main, B colour
// kind, PW tissue, M colour kind}. A value of -1 in a written record leaves
// that value as it is.
class HFeColorMode : public HParameter {
 public:
  static constexpr int32_t kObjectId = ColorModeMail::kObject;
  static constexpr int32_t kBColourMail = 24487;
  static constexpr int32_t kMColourMail = 24488;
  static constexpr int32_t kMainMail = 24496;

  explicit HFeColorMode(HObject* parent);

  // Only the queries and the record set are taken; nothing steps.
  void OnMail(HMessage& record) override;
  bool IsOwnMail(int32_t mailId) const override;
  void ResetToDefault() override;
  void Apply() override;
  void SendValue() override;

  std::array<int32_t, 4> GetValues() const;

 private:
  struct Value {
    int32_t value = 0;
    bool changed = false;
    int32_t maximum = 0;
    int32_t targetMail = 0;
  };
  // Stores a value kept in its limits; answers whether it changed.
  static bool Store(Value& v, int32_t wanted);
  // main, first (B), second (PW tissue), third (M): the record's order.
  std::array<Value, 4> m_values{};
  // The colour-M kind the front end was last given.
  int32_t m_mApplied = 0;
};
