#pragma once
// Report template records, and the services that move a list of them (key
// and name) to a file and back for the preset transfers.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/presetframework/HServiceBase.h"

#include "zivudid/component/report/presets/HReportItems.h"

// The patient-information header of a report: rows x columns cells, row by
// row; a label cell (2) or a field cell (3) naming its data key.
struct PatientInfoHeaderCell {
  int32_t kind = 0;
  std::string text;
  int32_t width = 0;
};
struct PatientInfoHeaderGrid {
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<PatientInfoHeaderCell> cells;
  const PatientInfoHeaderCell& At(int32_t column, int32_t row) const {
    return cells[static_cast<size_t>(column + row * columns)];
  }
};
// One entry of a header layout: a width of -1 ends a row; other widths of 0
// or less are skipped.
struct HPatientInfoCell {
  int32_t width;
  int32_t kind;
  const char* label;
  const char* key;
};
constexpr int32_t kHeaderLabelCell = 2;
constexpr int32_t kHeaderFieldCell = 3;
// The header layout of a template kind: its patient-information table,
// labels translated in the language now current (valid until the next call).
const std::vector<HPatientInfoCell>& PatientInfoHeaderLayout(int32_t application);
// The grid of a layout; entries after the last row's end are dropped.
void FillHeaderGridFrom(const std::vector<HPatientInfoCell>& entries, PatientInfoHeaderGrid& grid);

// A report template: its key (`id`, the identifier exam modes name it by),
// name, kind, file, layout settings, exam modes and report item tree.
// The IMT report template's name, also the group key of its stored texts.
constexpr const char* kImtTemplateName = "IMTReportTemplate";

class HReportTemplate {
 public:
  HReportTemplate();
  HReportTemplate(std::string templateId, std::string storedName);
  HReportTemplate(const HReportTemplate& other);
  HReportTemplate& operator=(const HReportTemplate& other);
  virtual ~HReportTemplate();

  // Copies every field but the diagnosis; the item tree is copied deep.
  void Assign(const HReportTemplate& other);

  bool IsEmergencyTemplate() const;
  bool IsImtTemplate() const { return id == kImtTemplateName; }

  HReportItemDataDef* GetReportItemRoot() const { return items->GetRoot(); }
  bool HasNoItems() const;
  HReportItemDataDef* AddItem(HReportItemDataDef* parent, HReportItemDataDef* item);
  HReportItemDataDef* InsertItem(HReportItemDataDef* item, int32_t parentId);
  bool InsertItemAt(HReportItemDataDef* item, int32_t parentId, int32_t index);
  HReportItemDataDef* FindItem(int32_t itemId) const { return items->FindItem(itemId); }
  void SetItemManager(HCompatibleItemManager* manager);
  HCompatibleItemManager* GetItemManager() const { return items.get(); }

  bool HasExamMode(int32_t mode) const { return examModes.count(mode) != 0; }
  void AddExamMode(int32_t mode) { examModes.insert(mode); }
  void RemoveExamMode(int32_t mode) { examModes.erase(mode); }

  // The header grid of the template's package; always true.
  bool FillHeaderGrid(PatientInfoHeaderGrid& grid) const;

  void SetFtMask(int32_t mask) { ftMask = mask; }
  const std::string& GetDiagnosis() const { return diagnosis; }
  void SetDiagnosis(const std::string& text) { diagnosis = text; }

  bool ssFlag = true;
  int32_t source = 1;
  bool ftFlag = false;
  bool oaFlag = false;
  bool ntFlag = true;
  bool uwFlag = false;
  bool udFlag = false;
  std::string name;
  // The key: an emergency kind, the IMT key, or the key of an ordinary template.
  std::string id;
  // The template's XML file: one file name inside the template folder.
  std::string userPath;
  int32_t imagesPerRow = 2;
  // The measurement package; 18: that of the current exam mode.
  int32_t application = 18;
  int32_t ftMask = 0;
  std::string diagnosis;

 private:
  std::unique_ptr<HCompatibleItemManager> items;
  std::set<int32_t> examModes;
};

// A template read from a file or the presets: the same fields.
class HImpReportTemplate : public HReportTemplate {
 public:
  using HReportTemplate::HReportTemplate;
  HImpReportTemplate() = default;
  explicit HImpReportTemplate(const HReportTemplate& other) : HReportTemplate(other) {}
};

// Whether a template (none: false) is of an emergency kind.
inline bool IsEmergencyTemplateOf(const HReportTemplate* t) { return t && t->IsEmergencyTemplate(); }
// The emergency title of an emergency template, else its name.
std::string GetReportTemplateDisplayName(const HReportTemplate& t);
// The key compare of the kind keys: equal lengths, each pair of characters
// equal or 32 apart.
bool ReportKindKeysEqual(const std::string& a, const std::string& b);
// A stored template file name that stays inside the template folder: one
// name component of printable characters; empty for anything else.
std::string SafeTemplateFileName(const std::string& stored);

using HReportTemplateList = std::vector<HReportTemplate*>;
void DeleteReportTemplates(HReportTemplateList& list);


// Sub-services run in the order they were added, up to the first that
// fails; the composite owns them.
class HCompositeService : public HServiceBase {
 public:
  void AddService(std::unique_ptr<HServiceBase> service) { m_services.push_back(std::move(service)); }
  // True when every sub-service succeeded (or there is none).
  bool Execute() override;
  size_t ServiceCount() const { return m_services.size(); }

 private:
  std::vector<std::unique_ptr<HServiceBase>> m_services;
};

class HReportTemplateExportServer;
class HReportTemplateImportServer;

// The template file's two directions, each through a file server made when
// it runs and kept until the service goes: the list written into the file
// at the path, and the file's templates appended to the list (new,
// caller-owned; none when the file cannot be read). Each answers what the
// file layer met.
class HDtaFileOutputService : public HServiceBase {
 public:
  HDtaFileOutputService(const HReportTemplateList& list, std::string path);
  ~HDtaFileOutputService() override;
  bool Execute() override;

 private:
  const HReportTemplateList& m_list;
  std::string m_path;
  std::unique_ptr<HReportTemplateExportServer> m_server;
};

class HDtaFileInputService : public HServiceBase {
 public:
  HDtaFileInputService(HReportTemplateList& list, std::string path);
  ~HDtaFileInputService() override;
  bool Execute() override;

 private:
  HReportTemplateList& m_list;
  std::string m_path;
  HReportTemplateList m_read;
  std::unique_ptr<HReportTemplateImportServer> m_server;
};

// A file path given by two numbers that leads nowhere: it never succeeds,
// so a composite stops at it.
class HFilePathService : public HServiceBase {
 public:
  HFilePathService(int32_t first, int32_t second) : m_first(first), m_second(second) {}
  bool Execute() override { return false; }
  int32_t First() const { return m_first; }
  int32_t Second() const { return m_second; }

 private:
  int32_t m_first, m_second;
};

class HReportTemplateExportService : public HCompositeService {
 public:
  HReportTemplateExportService(const HReportTemplateList& list, std::string path) {
    AddService(std::make_unique<HDtaFileOutputService>(list, std::move(path)));
  }
};

// Fills the list with new, caller-owned templates.
class HReportTemplateImportService : public HCompositeService {
 public:
  HReportTemplateImportService(HReportTemplateList& list, std::string path) {
    AddService(std::make_unique<HDtaFileInputService>(list, std::move(path)));
  }
};

// A template's name as the user sees it, with the key of its template.
struct HReportNameCompareDataDef {
  std::string name;
  std::string key;
};
using HReportNameCompareList = std::vector<HReportNameCompareDataDef>;
// Whether another template (a key other than the candidate's) holds the
// candidate's name; names and keys compare byte for byte.
bool BuildReportNameCompareList(const HReportNameCompareList* names, const HReportNameCompareDataDef& candidate);
inline bool IsReportNameUsed(const HReportNameCompareList* names, const HReportNameCompareDataDef& candidate) {
  return BuildReportNameCompareList(names, candidate);
}
