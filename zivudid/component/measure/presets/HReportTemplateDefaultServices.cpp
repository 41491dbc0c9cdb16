/*
 * Settles the exam mode once, at construction, so a later change of mode does not reach the
 * service.
 */
#include "zivudid/component/measure/presets/HReportTemplateDefaultServices.h"

#include "zivudid/component/measure/presets/HMeasInterfaces.h"

HReportTemplateAutoGenerateService::HReportTemplateAutoGenerateService(int32_t examModeId) : m_examModeId(examModeId) {
  if (m_examModeId != -1) return;
  // Without an interface the exam mode stays -1.
  if (HMeasImgInterface* img = GetMeasImgInterfaceHolder().Get()) m_examModeId = img->GetExamModeId();
}
