#include "zivudid/component/measure/presets/HMeasInterfaces.h"

#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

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

std::string ExamReportTemplateId(int32_t examModeId) {
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return {};
  std::string id;
  a->GetExamReportTemplateId(examModeId, id);
  if (!id.empty()) return id;
  HReportTemplateList all;
  a->GetReportTemplates(all);
  // An exam mode that names none uses its shipped template while the store
  // holds it.
  const std::string shipped = DefaultReportTemplateKey(examModeId);
  for (const HReportTemplate* t : all)
    if (!shipped.empty() && t->id == shipped) id = shipped;
  if (id.empty() && !all.empty()) id = all.front()->id;
  DeleteReportTemplates(all);
  return id;
}
