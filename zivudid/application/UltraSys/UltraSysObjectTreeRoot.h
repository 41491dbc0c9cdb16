#pragma once
// The root mail handler of the imaging object tree (object 3561). It makes
// the chief controller, the parameter-adjust switch, the imaging root
// object and the key arbiter below itself, and answers what the imaging tree
// asks of its top:
// the probe and exam dialog, the imaging function queries and the volume
// modes' lists of the function items they lock. The
// application-side imaging proxy (object 4230) stands below it too.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/UltraSys.h"

class HMenuElemPackageSpec;
class UltraImgSysChiefCtrl;
struct HProbeChoiceRequest;

class UltraSysObjectTreeRoot : public HObject {
 public:
  static constexpr int32_t kObjectId = IMAGING_TREE_ROOT_ID;
  UltraSysObjectTreeRoot(HObject* parent, UltraSysEngine engine, HOperationSystem::HMonotonicClock& clock);
  ~UltraSysObjectTreeRoot() override;
  const char* GetClassName() const override { return "UltraSysObjectTreeRoot"; }
  void OnChildNotify(HChildMessage& record) override;
  // The volume's availability mails and the freeze switch passed on to the
  // imaging system.
  void OnMail(HMessage& record) override;

  // The machine's requests: show a stored image's imaging state, go back to
  // live imaging (the exam setup was reloaded), and choose the probe again
  // once the presets were applied.
  bool RestoreImagingState(const HOwnFileLoadRequest& request) { return m_ultraSys->LoadImageState(request); }
  void ResetImaging() { m_ultraSys->ResumeLive(); }
  void ReapplyImaging() { m_ultraSys->ReselectProbe(); }

  UltraSys* GetUltraSys() const { return m_ultraSys; }
  UltraImgSysChiefCtrl* GetChief() const { return m_chief; }

 private:
  bool HasVolumeOption();
  // What the imaging tree asks its top of the rest of the system: the
  // reviewed file left, the file header's numbers and version, the patient
  // application's mails, the store right and the volume's presence. False
  // for another code.
  bool AnswerSystemQuery(HChildMessage& record);
  bool IsVolumeProbeInUse() const;
  // What the volume's presence queries answer: the 3D/4D option reported
  // and a volume probe in use.
  bool IsVolumeImagingAvailable();
  // The 3D/4D key's function item (named for the volume option).
  void AddVolumeFunctionItems();
  // The imaging modes' menu titles for the menu of that index, into the
  // package: the menu's own title left out, CW without the CW board, the
  // volume's titles while their items are greyed, the wide view's title
  // outside the wide view and the freeze title in the volume modes.
  void BuildComponentMenu(HMenuElemPackageSpec* package, int32_t menuIndex);
  // The "Probe & Exam" dialog over the slots' probes, run until the user
  // chooses or leaves: the dialog's result, the choice in the request.
  intptr_t RunProbeChoice(HProbeChoiceRequest& request, bool examMode);

  UltraImgSysChiefCtrl* m_chief = nullptr;
  UltraSys* m_ultraSys = nullptr;
};
