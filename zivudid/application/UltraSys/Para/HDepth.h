#pragma once
// The depth level of B scanning: the first road of a parameter change. A
// level reaches the front end and the multi-button bar; its limits and the
// depth of every level come from the current probe. While the main view
// hands it the encoder it holds the multi-encoder, and gives it back 4 s
// after the last turn.
#include <array>
#include <cstdint>
#include <memory>

#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HMsgManager.h"

class HMultiEncoderResApplicant;

namespace DepthMail {
constexpr int32_t kDepthTable = 24354;
}  // namespace DepthMail

class HDepth : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = DEPTH_PARAMETER_ID;
  static constexpr int32_t kMailId = DEPTH_MAIL_LEVEL;
  static constexpr int32_t kTargetMailId = 1900;
  static constexpr int32_t kLevels = HFeParamFacade::kDepthLevels;
  static constexpr uint32_t kEncoderIdleMs = 4000;

  explicit HDepth(HObject* parent, int32_t id = kObjectId);
  ~HDepth() override;

  void OnMail(HMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  // Limits and depths from the probe, the preset's level, and the change
  // sequence even when the level stays.
  void ResetToDefault() override { UpdateRange(); }
  void UpdateRange();
  void Apply() override;
  // Without an exam preset the depth stays where the front end set it up
  // for the probe, not at the shallowest level.
  int32_t GetDefaultValue() override;
  // The levels with their depths kept apart.
  void BuildValueList(HMessage& record) override;
  float GetFirstDepth() const { return m_depths[0]; }
  // The depth of the current level; 0 outside the table.
  float CurrentDepth() const;
  const std::array<float, kLevels>& Depths() const { return m_depths; }
  bool HoldsEncoder() const { return m_claimed != 0; }

 private:
  void TakeOrGiveEncoder();
  void GiveEncoderBack();
  void UpdateLimitState();
  static uint32_t Now();

  std::unique_ptr<HMultiEncoderResApplicant> m_encoder;
  uint32_t m_lastActivity = 0;
  uint8_t m_claimed = 0;
  std::array<float, kLevels> m_depths{};
};
