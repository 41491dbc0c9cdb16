#pragma once
// The B values beside a B image: probe frequency, depth, gain, dynamic
// range and frame rate. Each follows its imaging parameter through the
// image's changes; the four adjustable ones take the pointer only while the
// image is live (and the depth only while it is not locked).
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/component/imaging/views/HImageViews.h"

class HBCImgQueryProxy;

enum HBParaChange : int32_t {
  BPARA_CHANGE_FRAME_RATE = 1942,
  BPARA_CHANGE_FREQUENCY = HBProbeFrq::kTargetMailId,
  BPARA_CHANGE_DEPTH_LOCK = 1989,
};

class HBParaArea : public HParaArea {
 public:
  // Functions the adjustable rows stand for.
  static constexpr int32_t kFrequencyFunction = IMG_TOUCH_FREQUENCY;
  static constexpr int32_t kDepthFunction = IMG_TOUCH_DEPTH;
  static constexpr int32_t kGainFunction = IMG_FUNC_GAIN;
  static constexpr int32_t kDynamicFunction = IMG_FUNC_DYNAMIC;
  // The scan mode changed: into or out of contrast the gain row shows the
  // other gain.
  static constexpr int32_t kScanModeChange = HScanModePara::kTargetMailId;

  HBParaArea(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, const HBParaAreaSpec& spec,
             HDockGraphGroup* dock);
  ~HBParaArea() override;
  const char* GetClassName() const override { return "HBParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  void SetItemsTouchable(bool touchable);

  HImageParameterItem* GetFrequencyItem() const { return m_frequency; }
  HImageParameterItem* GetDepthItem() const { return m_depth; }
  HImageParameterItem* GetGainItem() const { return m_gain; }
  HImageParameterItem* GetDynamicItem() const { return m_dynamic; }
  HValueItem* GetFrameRateItem() const { return m_frameRate; }
  const HBParaAreaSpec& GetBSpec() const { return m_bSpec; }

  // Frame rates show whole, never below what the image runs at.
  static int32_t ShownFrameRate(float rate) { return static_cast<int32_t>(rate + 0.99f); }

 private:
  void BuildItems();
  void ApplyFreezeState();
  void ShowFrequency();
  void ShowDepth();
  void ShowGain();

  HImageParameterItem* m_frequency = nullptr;
  HImageParameterItem* m_depth = nullptr;
  HImageParameterItem* m_gain = nullptr;
  HImageParameterItem* m_dynamic = nullptr;
  HValueItem* m_frameRate = nullptr;
  HBParaAreaSpec m_bSpec;
  const HBCImgQueryProxy* m_proxy;
  bool m_depthLocked = false;
};
