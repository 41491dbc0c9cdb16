/*
 * Copies report templates, recognises the emergency kinds among them, lays out their
 * patient-information header and moves lists of them to and from a file. A template owns its item
 * tree through a manager made with it, so copying fills the existing manager instead of sharing
 * one. Saving writes straight from the caller's list. Loading gathers the templates in a private
 * list that is handed over only once the load has succeeded. The lists hold plain pointers, and
 * DeleteReportTemplates frees what they point to.
 */
#include "zivudid/component/report/presets/HReportTemplate.h"

#include <cstring>

#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"
#include "zivudid/component/report/presets/HPatientInfoTables.h"
#include "zivudid/component/report/presets/HReportTemplateTables.h"
#include "zivudid/framework/commontool/HTranslate.h"

// The other constructors delegate here, so the item manager exists before Assign copies a tree
// into it.
HReportTemplate::HReportTemplate() : items(std::make_unique<HCompatibleItemManager>()) {}

HReportTemplate::HReportTemplate(std::string templateId, std::string storedName) : HReportTemplate() {
  id = std::move(templateId);
  name = std::move(storedName);
}

HReportTemplate::HReportTemplate(const HReportTemplate& other) : HReportTemplate() { Assign(other); }

HReportTemplate& HReportTemplate::operator=(const HReportTemplate& other) {
  Assign(other);
  return *this;
}

HReportTemplate::~HReportTemplate() = default;

// A field added to the class must be added here too, as the copy constructor and the assignment
// operator both rely on this. A copy-constructed template starts with an empty diagnosis, while an
// assigned one keeps the text it had.
void HReportTemplate::Assign(const HReportTemplate& other) {
  if (&other == this) return;
  ssFlag = other.ssFlag;
  source = other.source;
  ftFlag = other.ftFlag;
  oaFlag = other.oaFlag;
  ntFlag = other.ntFlag;
  uwFlag = other.uwFlag;
  udFlag = other.udFlag;
  imagesPerRow = other.imagesPerRow;
  application = other.application;
  name = other.name;
  userPath = other.userPath;
  id = other.id;
  ftMask = other.ftMask;
  examModes = other.examModes;
  items->CopyFrom(other.items.get());
}

namespace {
const char* const kEmergencyKeys[][2] = {{"EM_FAST", "EM FAST Ultrasound Report"},
                                         {"EM_ABD", "EM ABD Ultrasound Report"},
                                         {"EM_SF", "EM Superficial Ultrasound Report"},
                                         {"EM_VAS", "EM VAS Ultrasound Report"},
                                         {"EM_OB", "EM OB Ultrasound Report"}};
}  // namespace

// 32 is the distance between the cases of an ASCII letter: 'E' is 69 and 'e' is 101, so "em_fast"
// matches "EM_FAST".
bool ReportKindKeysEqual(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    if (d != 0 && d != 32 && d != -32) return false;
  }
  return true;
}

bool HReportTemplate::IsEmergencyTemplate() const {
  for (const auto& key : kEmergencyKeys)
    if (ReportKindKeysEqual(id, key[0])) return true;
  return false;
}

// The emergency title is translated at each call and wins over whatever name the template has
// stored.
std::string GetReportTemplateDisplayName(const HReportTemplate& t) {
  for (const auto& key : kEmergencyKeys)
    if (ReportKindKeysEqual(t.id, key[0])) return Translate(key[1]);
  return t.name;
}

std::string SafeTemplateFileName(const std::string& stored) {
  if (stored.empty() || stored == "." || stored == ".." || stored.size() > 255) return {};
  // The bytes are read as unsigned, so those of non-ASCII characters (0x80 and up) pass; as
  // negative signed values they would fall below 0x20 and be refused.
  for (unsigned char c : stored)
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return {};
  return stored;
}

const std::vector<HPatientInfoCell>& PatientInfoHeaderLayout(int32_t application) {
  int32_t cells = 0;
  return HPatientInfoTables::GetInstance().GetTable(application, cells);
}

// The first pass sizes the grid and the second places the cells. Widths 10, 20, -1, 15, -1 give
// two rows of two columns: the second row starts with 15, and its empty second cell takes the
// width 20 from above.
void FillHeaderGridFrom(const std::vector<HPatientInfoCell>& entries, PatientInfoHeaderGrid& grid) {
  int32_t rows = 0, columns = 0, run = 0;
  for (const HPatientInfoCell& e : entries) {
    if (e.width == -1) {
      ++rows;
      run = 0;
    } else if (++run > columns) {
      columns = run;
    }
  }
  grid.cells.assign(static_cast<size_t>(rows) * static_cast<size_t>(columns), PatientInfoHeaderCell{});
  grid.rows = rows;
  grid.columns = columns;
  int32_t r = 0, c = 0;
  for (const HPatientInfoCell& e : entries) {
    if (r >= rows) break;  // past the last row's end
    if (e.width == -1) {
      ++r;
      c = 0;
      continue;
    }
    // The first pass counted these entries as well, so c stays below columns whenever a cell is
    // placed.
    if (e.width <= 0) continue;
    PatientInfoHeaderCell& cell = grid.cells[static_cast<size_t>(c + r * columns)];
    cell.kind = e.kind;
    // The data key is preferred over the label; with neither, the text is empty.
    cell.text = e.key ? e.key : (e.label ? e.label : "");
    cell.width = e.width;
    // A column keeps one width in the rows that leave it empty.
    for (int32_t other = 0; other < rows; ++other) {
      PatientInfoHeaderCell& same = grid.cells[static_cast<size_t>(c + other * columns)];
      if (same.width <= 0) same.width = e.width;
    }
    ++c;
  }
}

bool HReportTemplate::FillHeaderGrid(PatientInfoHeaderGrid& grid) const {
  FillHeaderGridFrom(PatientInfoHeaderLayout(application), grid);
  return true;
}

bool HReportTemplate::HasNoItems() const {
  const HReportItemDataDef* root = items->GetRoot();
  return !root || root->GetChildCount() == 0;
}

HReportItemDataDef* HReportTemplate::AddItem(HReportItemDataDef* parent, HReportItemDataDef* item) {
  if (!parent || !item) return nullptr;
  return items->AttachChild(parent, item);
}

HReportItemDataDef* HReportTemplate::InsertItem(HReportItemDataDef* item, int32_t parentId) {
  if (!item) return nullptr;
  return items->AddItem(item, parentId);
}

bool HReportTemplate::InsertItemAt(HReportItemDataDef* item, int32_t parentId, int32_t index) {
  return items->InsertItem(item, parentId, index);
}

// Takes ownership of the manager and deletes the old one. Null is ignored so that items is never
// empty, and the manager already held is ignored because reset would delete it while it is still
// in use.
void HReportTemplate::SetItemManager(HCompatibleItemManager* manager) {
  if (manager && manager != items.get()) items.reset(manager);
}

HReportTemplateFileServer::HReportTemplateFileServer() : HMetaDataPresetServer(nullptr, -1, -1) { SetKeyName(""); }

void HReportTemplateFileServer::SetPath(const std::string& path) {
  SetFolderName(path.c_str());
  SetRootFolder(true);
}

HReportTemplateImportServer::HReportTemplateImportServer(HReportTemplateList& target) { m_proxy.SetTemplateList(&target); }

// A block that cannot be read ends the call before the proxy touches the list.
bool HReportTemplateImportServer::ReadRecords(HIOBuffer& s) {
  MetaTableSet loaded;
  if (!ReadTableBlocks(s, loaded)) return false;
  // What the list held before is put in range; the file's templates are
  // appended as written.
  m_proxy.NormalizeTemplates();
  m_proxy.LoadTableSet(loaded);
  return true;
}

HReportTemplateExportServer::HReportTemplateExportServer(const HReportTemplateList& source) {
  // The server writes from the list and never changes it.
  m_proxy.SetTemplateList(const_cast<HReportTemplateList*>(&source));
}


void DeleteReportTemplates(HReportTemplateList& list) {
  for (HReportTemplate* t : list) delete t;
  list.clear();
}

// Services that ran before the failing one are not undone.
bool HCompositeService::Execute() {
  for (const std::unique_ptr<HServiceBase>& service : m_services)
    if (!service->Execute()) return false;
  return true;
}

// The list is held by reference in both services, so it has to outlive them.
HDtaFileOutputService::HDtaFileOutputService(const HReportTemplateList& list, std::string path)
    : m_list(list), m_path(std::move(path)) {}
HDtaFileInputService::HDtaFileInputService(HReportTemplateList& list, std::string path)
    : m_list(list), m_path(std::move(path)) {}
// Both destructors are defined here because the header only declares the server classes, and
// unique_ptr needs the complete type to delete one.
HDtaFileOutputService::~HDtaFileOutputService() = default;
HDtaFileInputService::~HDtaFileInputService() = default;

bool HDtaFileOutputService::Execute() {
  m_server = std::make_unique<HReportTemplateExportServer>(m_list);
  m_server->SetPath(m_path);
  return m_server->SaveToFile();
}

bool HDtaFileInputService::Execute() {
  // Read into a list of its own first, so that a damaged file adds nothing.
  DeleteReportTemplates(m_read);
  m_server = std::make_unique<HReportTemplateImportServer>(m_read);
  m_server->SetPath(m_path);
  if (!m_server->LoadDataFile()) {
    DeleteReportTemplates(m_read);
    return false;
  }
  m_list.insert(m_list.end(), m_read.begin(), m_read.end());
  // The caller's list now owns these templates, so the pointers are dropped without deleting;
  // otherwise the next run would free templates still in use.
  m_read.clear();
  return true;
}

// An entry with the candidate's own key is no clash, so a template may keep its name. With "Liver"
// held under key A, a candidate "Liver" with key B gives true and one with key A gives false.
bool BuildReportNameCompareList(const HReportNameCompareList* names, const HReportNameCompareDataDef& candidate) {
  if (!names) return false;
  // The check walks a copy: the dialog may change its list while it asks.
  const HReportNameCompareList copy = *names;
  for (const HReportNameCompareDataDef& entry : copy)
    if (entry.name == candidate.name && entry.key != candidate.key) return true;
  return false;
}
