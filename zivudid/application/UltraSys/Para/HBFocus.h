#pragma once
// The B transmit focal zones: which of the probe's 16 focus positions are
// fired, as a mask (bit i = position i). The first zone and the zone count
// move the group; the group stays inside the displayed depth and keeps its
// place relative to it when the depth changes much.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HBFocus : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = B_FOCUS_PARAMETER_ID, kMailId = B_FOCUS_MAIL_STEP;
  static constexpr int32_t kTargetMailId = B_FOCUS_MAIL_CHANGED;
  static constexpr int32_t kCountMail = 24405, kCountTargetMail = 1950;
  static constexpr int32_t kPositionsMail = 24407, kFirstZoneMail = B_FOCUS_MAIL_FIRST_ZONE;
  // Ops 6 and 7 let the zone count change again or hold it.
  static constexpr int32_t kLockMail = B_FOCUS_MAIL_REGION;
  // On kLockMail: the first zone kept aside (the volume family's entry) and
  // taken back (its exit).
  static constexpr uint8_t kKeepAsideOp = 10, kTakeBackOp = 11;
  // The preset's zone count and first zone.
  static constexpr int32_t kPresetCountMail = 24574, kPresetFirstZoneMail = 24573;
  static constexpr int32_t kPositions = 16, kMaxZones = 4;
  // Without a preset: one zone at the fifth position.
  static constexpr int32_t kUnsetCount = 1, kUnsetFirstZone = 4;

  // The depth window the zones may lie in, over the probe's positions (cm,
  // ascending), with the largest zone count allowed.
  struct Window {
    std::array<float, kPositions> positions{};
    float start = -1.0f, end = -1.0f;
    int32_t maxCount = kMaxZones;
  };
  // Places count zones from first inside the window: first may move so
  // that the group fits, count becomes the number of zones placed (a count
  // of 0 or less places one). Answers the mask.
  static int32_t ComputeZones(const Window& window, int32_t& count, int32_t& first);

  explicit HBFocus(HObject* parent, int32_t id = kObjectId);
  bool IsOwnMail(int32_t mailId) const override;
  void OnMail(HMessage& record) override;
  void SetValue(int32_t first) override;
  void StepUp() override { StepUpBy(1); }
  void StepDown() override { StepDownBy(1); }
  void StepUpBy(int32_t n) override;
  void StepDownBy(int32_t n) override;
  void Clamp(int32_t&) override {}
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  void SendValue() override;
  void BuildValueList(HMessage& record) override;

  int32_t GetCount() const { return m_count; }
  int32_t GetFirstZone() const { return m_first; }
  const Window& GetWindow() const { return m_window; }

 private:
  // Recomputes the zones from the count and first zone, and runs the
  // change sequence when the mask changed.
  void Place(int32_t count, int32_t first);
  void CountUp(int32_t n);
  void CountDown(int32_t n);
  // Scan mode 0 is the one whose zone count the user may change.
  bool CountAdjustable() const;
  void ReloadWindow();

  Window m_window;
  int32_t m_count = 1;
  int32_t m_first = 0;
  float m_relative = 0.0f;
  float m_previousSpan = 0.0f;
  bool m_resetting = false;
  bool m_locked = false;
  bool m_following = false;
  int32_t m_savedFirst = 0;
};
