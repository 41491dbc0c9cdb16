#pragma once
// The measurement side's preset accessor with nothing of the application's
// own: no report templates, no exam modes. Everything else goes by mail to
// whichever stores the test has made.
#include <string>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"

struct BareMeasPresets : HMeasPresetInfoAccessor {
  void GetExamReportTemplateId(int32_t, std::string& id) override { id.clear(); }
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
};
