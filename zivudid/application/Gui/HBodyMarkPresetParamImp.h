#pragma once
// The application's side of the body-mark component's preset interface:
// every question becomes a mail to the object that owns the answer, or a
// look at a setting, at the moment it is asked. One object serves the whole
// run; the start-up installs it before the body-mark layer is built.
#include "zivudid/component/patient/annotation/HBodyMarkPresetParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HAppImgSet.h"

// The imaging proxy's exam-mode question (parameter 9: query).
constexpr int32_t IMG_PROXY_MAIL_EXAM_MODE = APP_IMG_QUERY_EXAM_MODE;

class HBodyMarkPresetParamInterfaceImp : public HBodyMarkPresetParamInterface {
 public:
  void Init() override;
  int32_t GetCurrentExamMode() override;
  int32_t GetExamCategory(int32_t examMode) override;
  int32_t GetPresetLibraryOffset() override { return -1; }
  const Placements* GetStoredPlacements() override;
  void LoadPlacements(Placements& list) override;
  void SavePlacements(const Placements& list) override;
  void GetExamModeList(intptr_t list) override;
  void SendExamModeCommand(int16_t index) override;
  int32_t IsPlacementStoreEnabled() override;
  bool IsInImageArea(HBodyMarkPoint point) override;
  virtual ~HBodyMarkPresetParamInterfaceImp() = default;
};

// Makes the run's implementation and puts it among the component's
// configuration values; a second call changes nothing.
HBodyMarkPresetParamInterfaceImp& InstallBodyMarkPresetParam();

// Every mail of the body-mark interfaces goes from a sender that lives for
// the one call.
intptr_t AskForBodyMarks(int32_t receiver, int32_t mail, uint16_t param, intptr_t data);
