#pragma once
// Report templates as the preset transfers move them: an id and a stored
// name, and the services that write a list of them to a file and read it back.
#include <string>
#include <vector>

class HReportTemplate {
 public:
  HReportTemplate() = default;
  HReportTemplate(std::string templateId, std::string storedName) : id(std::move(templateId)), name(std::move(storedName)) {}
  virtual ~HReportTemplate() = default;
  std::string id;
  std::string name;
};

// A template read from a file (an import): the same fields.
class HImpReportTemplate : public HReportTemplate {
 public:
  using HReportTemplate::HReportTemplate;
};

using HReportTemplateList = std::vector<HReportTemplate*>;
void DeleteReportTemplates(HReportTemplateList& list);

class HPresetService {
 public:
  virtual ~HPresetService() = default;
  virtual bool Run() = 0;
};

class HReportTemplateExportService : public HPresetService {
 public:
  HReportTemplateExportService(const HReportTemplateList& list, std::string path) : m_list(list), m_path(std::move(path)) {}
  bool Run() override;

 private:
  const HReportTemplateList& m_list;
  std::string m_path;
};

// Fills the list with new, caller-owned templates.
class HReportTemplateImportService : public HPresetService {
 public:
  HReportTemplateImportService(HReportTemplateList& list, std::string path) : m_list(list), m_path(std::move(path)) {}
  bool Run() override;

 private:
  HReportTemplateList& m_list;
  std::string m_path;
};

inline bool RunPresetService(HPresetService& service) { return service.Run(); }
