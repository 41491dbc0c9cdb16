// Writes the exam-mode file another scanner would give a user: a fresh
// preset tree in its own drive tree, whose user package (a study holding a
// user copy of the distance measurement) is the first exam mode's default,
// exported with that exam mode into the file named. Its user definitions
// take the first ids of their kinds, as a second scanner's first user
// definitions do, so that an importing scanner with user definitions of its
// own has to give them new ids. Prints the ids it used, one "name id" a line.
#include <cstdio>
#include <string>

#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetServerMng.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/component/imaging/views/HImgKeyPresetLibrary.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
void Progress(int32_t, int32_t, intptr_t) {}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <drive tree> <exam-mode file, as the program names it>\n", argv[0]);
    return 2;
  }
  HHostPath::SetRoot(argv[1]);
  SetKeyPresetFunctionLibrary(&ImgKeyPresetFunctionLibrary());
  auto* presets = new HPresetServerMng(nullptr, 870, 0);
  HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
  HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
  HMeasGlobalIdGenerator& ids = *pool.Generator();
  auto* distance = dynamic_cast<HMeasOpDef*>(pool.FindOpDefByName("B.MOPID.GEN.Distance"));
  bool ok = distance != nullptr;
  int32_t pseudoId = 0, studyId = 0, packageId = 0;
  if (ok) {
    auto* pseudo = new HMeasPseudoOpDefCustom(pseudoId = ids.NextId(2), distance);
    for (int32_t i = 0; i < distance->GetEntryCount(); ++i) pseudo->AddEntry(*distance->GetEntry(i), -1);
    pseudo->SetRulerParam(20.0f);
    ok = pool.AddOpDef(pseudo);
    auto* study = new HMeasStudyDefExCustom(studyId = ids.NextId(4), 1, "OtherStudy", -1);
    study->AddSubOp(pseudoId, -1, false);
    ok = manager.AddStudyDef(study) && ok;
    auto* package = new HMeasPackDefExCustom(packageId = ids.NextId(5), "OtherPack");
    package->SetModeStudy(MEAS_MODE_B, study);
    ok = manager.AddPackDef(package) && ok;
    const int32_t exam = presets->GetExamModeManager()->GetNode(0)->GetExamModeId();
    manager.AddRow(exam, package, true);
    for (int32_t store : {2155, 2150}) {
      HDataServerBase* s = AsDataServer(FindObjectById(store));
      ok = s && s->Save() && ok;
    }
    HObject sender(nullptr, HObject::AutoId{});
    PresetProgressCallback progress{&Progress, 0};
    sender.SendMail(EXAM_MODE_MANAGER_ID, MAIL_SET_PROGRESS, 0, reinterpret_cast<intptr_t>(&progress));
    ok = sender.SendMail(EXAM_MODE_MANAGER_ID, MAIL_EXPORT_EXAM_MODE, static_cast<uint16_t>(exam),
                         reinterpret_cast<intptr_t>(argv[2])) == EXPORT_DONE &&
         ok;
    sender.SendMail(EXAM_MODE_MANAGER_ID, MAIL_SET_PROGRESS, 0, 0);
  }
  delete presets;
  if (!ok) {
    std::fprintf(stderr, "make_exam_mode_file: the exam-mode file could not be written\n");
    return 1;
  }
  std::printf("package %d\nstudy %d\npseudo %d\n", packageId, studyId, pseudoId);
  return 0;
}
