#pragma once
// The B display and signal parameters the front end takes: the B gain so
// far. The gain's value is an index into the gain table; what it publishes
// and answers to op 79 is the table's entry.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"

class HBDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3620;
  explicit HBDspPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HBDspPara"; }
};

class HBGain : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3569;
  static constexpr int32_t kMail = 24348;
  explicit HBGain(HObject* parent);
  void OnMail(HMessage& record) override;
  void SendValue() override;
  void Apply() override;
  // What an index shows (0 outside the table).
  int32_t GainOf(int32_t index) const;

 private:
  std::array<int32_t, HFeParamFacade::kGainSteps> m_table{};
};
