#pragma once
// The application's side of the body-mark layer's interfaces: its soft keys,
// the exam modes' standard libraries, and what the screen does when the
// layer starts, ends and reports a mark. One object of each serves the run;
// the start-up installs them before the body-mark layer is built.
#include "zivudid/component/patient/annotation/HBodyMarkInterfaces.h"

// The body-mark key's function item, whose lamp follows the mode.
constexpr int32_t BODYMARK_KEY_FUNCTION = 45065;
constexpr int32_t BODYMARK_FUNC_EXIT = 45120;

class HBodyMarkInterfaceImp : public HBodyMarkInterface {
 public:
  void ShowMultiButtons(HResourceApplicant* applicant, HBodyMarkLayer* layer) override;
  void HideMultiButtons(HResourceApplicant* applicant) override;
  HResourceApplicant* CreateMultiButtonApplicant(HObject* owner) override;
  // The exam-mode library server names the exam mode's category.
  int32_t GetLibraryOfExamMode(int32_t examMode) override;
  int32_t GetLibraryOfCategory(int32_t category) override;
  bool IsLibraryAvailable(int32_t libraryId) override;
  bool IsDefinitionAvailable(const HBodyMarkDef* def) override;
};

class HBodyMarkEventNotifyInterfaceImp : public HBodyMarkEventNotifyInterface {
 public:
  void OnLayerActivated() override;
  void OnLayerDeactivated() override;
  void SetBodyMarkKeyActive(bool active) override;
  void OnMarkEditing(bool) override {}
  void ReportPlacement(int32_t dockKey, const BodyMarkRecord& record, int32_t index) override;
  void OnProbeMarkerChanged(HBodyMarkProbeCtrl* marker) override;
};

// Installs the two with the component's browser keeper.
void InstallBodyMarkAppInterfaces();
