#pragma once
// The system progress bar (object 21) is one bar at a fixed place that
// several components may want at once: it is handed out as a resource. The
// applicant on top sees its own range and position; the others keep theirs,
// stepped on while they wait, and get them back when the bar returns to them.
#include <cstdint>

#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"

class HProgressCtrl;

constexpr int32_t PROGRESS_BAR_ID = 22;
constexpr int32_t PROGRESS_MAIL_HIDE = 60;

class HProgressBarResManager : public HResManager {
 public:
  explicit HProgressBarResManager(HObject* parent);
  ~HProgressBarResManager() override;
  void OnMail(HMessage& record) override;
  intptr_t Apply(const ResUserInfo& request) override;
  void Release(const ResUserInfo& request) override;
  void NotifyLost(const ResUserInfo& previous, const ResUserInfo& current) override;
  void NotifyGained(const ResUserInfo& previous, const ResUserInfo& current) override;

  // Puts the bar, made on first need, at the applicant's range and position.
  void ShowFor(int32_t position, int32_t maximum);

  HProgressCtrl* GetProgressCtrl() const { return m_bar; }
  bool IsVisible() const { return m_visible != 0; }

 private:
  void Step(HObject* sender, int32_t increment);

  HProgressCtrl* m_bar = nullptr;  // a child of the topmost layer while anyone holds the bar
  uint8_t m_visible = 1;
};

// An applicant's requests: apply with a maximum and a start position (1:
// granted), step, release.
intptr_t ApplyProgressBar(HObject* sender, int32_t maximum, int16_t position);
void StepProgressBar(HObject* sender, int16_t increment);
void ReleaseProgressBar(HObject* sender);
