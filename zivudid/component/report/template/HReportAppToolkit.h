#pragma once
// The report toolkit the report template parser reads its templates
// through: one instance, made by the patient application at start-up, in a
// process-wide slot.
class HTemplateNodeList;

class HReportAppToolkitInterface {
 public:
  virtual ~HReportAppToolkitInterface() = default;
  // The template at path, parsed; none when the path is empty or the file
  // cannot be read as a template (after a warning). The caller owns it.
  virtual HTemplateNodeList* ParseReportTemplate(const char* path) = 0;
};

class HReportAppToolkit : public HReportAppToolkitInterface {
 public:
  // Warns "Report Template Missing!" for an empty path and "Report Template
  // Error!" for a file that gives no template.
  HTemplateNodeList* ParseReportTemplate(const char* path) override;
};

// Installs the toolkit (not owned; none: the default one) and returns the
// one it replaces.
HReportAppToolkitInterface* SetReportAppToolkit(HReportAppToolkitInterface* toolkit);
// The installed toolkit, else a process-wide default one.
HReportAppToolkitInterface& GetReportAppToolkit();

// Where the toolkit's warnings go (the message box unless replaced); returns
// the one it replaces.
using HTemplateWarningSink = void (*)(const char* text);
HTemplateWarningSink SetTemplateWarningSink(HTemplateWarningSink sink);
