#pragma once
// The layer of the image views (object 3760). On every display-format mail
// it drops its views, has the new format's layouting build them, and adds
// the two zoom navigation views. Every imaging change set reaches it first
// and goes on to the views below it; an empty one stops here.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/simulator/HLayer.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

constexpr int32_t IMAGE_LAYER_ID = CHANGE_IMAGE_LAYER_ID;
// Child question: does the present format show a B image?
constexpr int32_t IMAGE_LAYER_NOTIFY_HAS_B = 4096;

// The one-line text of the mechanical and thermal indices at the top of the
// screen; it keeps its text across layouts.
class HMITIPanelCtrl : public HColorChangableWidget {
 public:
  static constexpr int32_t kObjectId = 3937;
  HMITIPanelCtrl(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
      : HColorChangableWidget(parent, kObjectId, x, y, width, height) {}
  const char* GetClassName() const override { return "HMITIPanelCtrl"; }
};

class HContrastTimerView;
class HHeartRateMark;

class HImageLayer : public HChangeInterested<HLayer> {
 public:
  HImageLayer(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HImageLayer"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  void ChangeFormat(const HDispFormatInfo& info);
  bool HasBImage() const { return m_hasBImage; }
  // Format codes refused so far (no layouting for them).
  int32_t GetRefusedFormats() const { return m_refused; }
  HMITIPanelCtrl* GetMitiPanel() const { return m_mitiPanel; }
  // Made by the first change set (null before).
  HHeartRateMark* GetHeartRateMark() const { return m_heartRateMark; }
  HContrastTimerView* GetContrastTimer() const { return m_contrastTimer; }
  HColorChangableWidget* GetPowerLabel() const { return m_powerLabel; }
  HColorChangableWidget* GetProbeLabel() const { return m_probeLabel; }
  HColorChangableWidget* GetExamLabel() const { return m_examLabel; }
  HPicture* GetFreezeMark() const { return m_freezeMark; }
  // Texts composed for the labels stay within this, their NUL included.
  static constexpr size_t kLabelBytes = 64;
  static constexpr int32_t kFreezeMarkId = 3938;
  // Told to the soft-key bar: the probe's name (data: the name).
  static constexpr int32_t kProbeNameMail = SOFTKEY_MAIL_PROBE_NAME;
  // Asked of the exam mode: its name (parameter: which of its values).
  static constexpr int32_t kExamNameMail = HBeImgExamMode::kNameMail, kExamNameParam = 9;

 private:
  void DeleteViews();
  bool IsOverlay(const HObject* child) const;
  HColorChangableWidget* MakeLabel(const char* x, const char* y, int32_t width, int32_t height, uint32_t back);
  void ShowAcousticPower(const char* text);
  void ShowProbeName(const char* name);
  void RefreshExamMode();
  void ShowFreezeMark(bool shown);
  // An image about to go takes the views of the format showing it along.
  void DropViewsOf(int32_t imageId);

  std::unique_ptr<HDispModeLayouting> m_layouting;
  HMITIPanelCtrl* m_mitiPanel = nullptr;
  HHeartRateMark* m_heartRateMark = nullptr;
  HContrastTimerView* m_contrastTimer = nullptr;
  HColorChangableWidget* m_powerLabel = nullptr;
  HColorChangableWidget* m_probeLabel = nullptr;
  HColorChangableWidget* m_examLabel = nullptr;
  HPicture* m_freezeMark = nullptr;
  // The last probe name as the view told it, which the soft-key bar keeps.
  char m_probeName[kLabelBytes] = {};
  bool m_hasBImage = false;
  int32_t m_refused = 0;
};
