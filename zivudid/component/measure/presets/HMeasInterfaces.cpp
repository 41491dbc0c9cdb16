#include "zivudid/component/measure/presets/HMeasInterfaces.h"

#include "zivudid/component/measure/model/HGACalculator.h"

#define HOLDER(Type, Name)            \
  HInterfaceHolder<Type>& Name() {    \
    static HInterfaceHolder<Type> h;  \
    return h;                         \
  }
HOLDER(HMeasImgInterface, GetMeasImgInterfaceHolder)
HOLDER(HShapeDrawerInterface, GetShapeDrawerInterfaceHolder)
HOLDER(HMeasPatientInfoAccessor, GetMeasDataSourceHolder)
HOLDER(HMeasPatientInterface, GetMeasPatientInterfaceHolder)
HOLDER(HMeasPresetInfoAccessor, GetMeasPresetInfoAccessorHolder)
HOLDER(HMeasFactoryImp, GetMeasFactoryHolder)
#undef HOLDER

void AskGACalculatorThroughPatientInterface() {
  SetMeasPatientQuestion([] {
    HMeasPatientInterface* p = GetMeasPatientInterfaceHolder().Get();
    return p ? p->IsExamDateMissing() : true;
  });
}

std::string ExamReportTemplateId(int32_t examModeId) {
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return {};
  std::string id;
  a->GetExamReportTemplateId(examModeId, id);
  if (!id.empty()) return id;
  HReportTemplateList all;
  a->GetReportTemplates(all);
  if (!all.empty()) id = all.front()->id;
  DeleteReportTemplates(all);
  return id;
}
