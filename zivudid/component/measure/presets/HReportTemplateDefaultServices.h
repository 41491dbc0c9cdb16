#pragma once
// The report preset page's default-template operation: a check for a
// default template and its generation. Neither has an effect on this
// machine; both succeed, so the operation ends with success and the
// templates as they were.
#include <cstdint>

#include "zivudid/component/presetframework/HServiceBase.h"

// The caller's flag stays as it was.
class HDefaultTemplateIsExsitingService : public HServiceBase {
 public:
  explicit HDefaultTemplateIsExsitingService(bool* exists) : m_exists(exists) {}
  bool Execute() override { return true; }
  bool* GetFlag() const { return m_exists; }

 private:
  bool* m_exists;
};

// Knows only its exam mode: -1 stands for the one the measurement image
// interface has in force.
class HReportTemplateAutoGenerateService : public HServiceBase {
 public:
  explicit HReportTemplateAutoGenerateService(int32_t examModeId);
  bool Execute() override { return true; }
  int32_t GetExamModeId() const { return m_examModeId; }

 private:
  int32_t m_examModeId;
};
