/*
 * Keeps the report templates in two lists and answers the preset mails about them. The stored list
 * is what the file is read into and written from; the working list holds copies that serve lookups
 * and edits. A load or the defaults fill the stored list, from which RebuildWorkingTemplates
 * derives the working one. An edit runs the other way, through SetPresetData,
 * CommitWorkingTemplates and Save. Table operations go through a short-lived proxy bound to the
 * stored list. The shipped defaults come from a text table, with item trees derived from the study
 * definitions.
 */
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/report/presets/HReportItemResolver.h"
#include "zivudid/component/report/presets/HReportStudyItems.h"
#include "zivudid/framework/commontool/HTranslate.h"

const char* ReportTemplatesText();

namespace {

// A lone "-" stands for an empty field: "A,-,3" gives "A", "" and "3". Empty text gives no fields,
// and an empty field at the very end of a line is not reported, so "-" is what keeps a last column
// present.
std::vector<std::string> Fields(const std::string& line, char separator) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) out.push_back(field == "-" ? std::string() : field);
  return out;
}

// Studies without an id text cannot match. The study returned still belongs to the definition
// manager.
const HMeasRptStudyDefEx* RptStudyOfKey(const std::string& key) {
  for (const auto& [id, study] : HMeasDefManagerEx::Instance().RptStudies())
    if (study->GetIdText() && key == study->GetIdText()) return study.get();
  return nullptr;
}

// A report study's tree under the template's root, without the results an
// earlier study of the template already lists.
void AddStudyItems(HReportTemplate& t, const HMeasRptStudyDefEx& study) {
  std::vector<HReportItemDataDef*> trees;
  BuildReportStudyItemVariants(study, 0, trees);
  for (HReportItemDataDef* made : trees) {
    auto* tree = static_cast<HReportItemCompatibleDataDef*>(made);
    std::set<int32_t> listed;
    // The index moves on only when a child is kept, since after a removal the next child takes the
    // same position.
    for (int32_t i = 0; i < tree->GetChildCount();) {
      HReportItemDataDef* child = tree->GetChild(i);
      // Groups are kept whatever their id, and only direct children are checked. FindItem catches
      // results the template already lists, the set those repeated within this tree.
      if (!child->IsGroup() && (t.FindItem(child->GetId()) || !listed.insert(child->GetId()).second)) {
        // Detached before it is deleted, so that the tree never holds a freed child.
        tree->DetachChild(child);
        delete child;
      } else {
        ++i;
      }
    }
    t.AddItem(t.GetReportItemRoot(), tree);
  }
}

}  // namespace

namespace {
// The vascular findings mask of all seven vessel groups.
constexpr int32_t kEveryVesselGroup = 254;

// The shipped table's lines, split into their fields.
std::vector<std::vector<std::string>> AuthoredRows() {
  std::vector<std::vector<std::string>> rows;
  std::istringstream text(ReportTemplatesText());
  std::string line;
  while (std::getline(text, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Fields(line, '\t');
    // Shorter rows are dropped, so callers may index fields 0 to 6 without checking; the eighth is
    // optional.
    if (f.size() >= 7) rows.push_back(std::move(f));
  }
  return rows;
}
}  // namespace

// Appends new, caller-owned templates. The columns are key, name, file, package, images per row,
// exam modes, study keys and, optionally, findings.
void AuthoredReportTemplates(HReportTemplateList& out) {
  for (const std::vector<std::string>& f : AuthoredRows()) {
    auto* t = new HImpReportTemplate(f[0], f[1]);
    t->userPath = f[2];
    // atoi gives 0 for text that is no number, so a "-" here or in the next column stores 0
    // instead of keeping the class default.
    t->application = std::atoi(f[3].c_str());
    t->imagesPerRow = std::atoi(f[4].c_str());
    // A column of "-" arrives as empty text and yields no entries, so the template gets no exam
    // modes.
    for (const std::string& mode : Fields(f[5], ',')) t->AddExamMode(std::atoi(mode.c_str()));
    // Keys that match no study are skipped. The order of the keys matters: a result shared by two
    // studies stays with the one named first.
    for (const std::string& key : Fields(f[6], ','))
      if (const HMeasRptStudyDefEx* study = RptStudyOfKey(key)) AddStudyItems(*t, *study);
    const std::string findings = f.size() > 7 ? f[7] : std::string();
    t->oaFlag = findings == "fetal";
    if (findings == "vascular") {
      // 254 sets bits 1 to 7 and leaves bit 0 clear, seven bits for the seven groups.
      t->ftMask = kEveryVesselGroup;
      t->ftFlag = true;
    }
    out.push_back(t);
  }
}

// Works on a copy, so t is left unchanged; with no t it starts from a blank template. Each study
// adds its trees even when the template already lists all their results.
std::unique_ptr<HReportTemplate> WithEveryReportStudy(const HReportTemplate* t) {
  auto copy = t ? std::make_unique<HImpReportTemplate>(*t) : std::make_unique<HImpReportTemplate>();
  for (const auto& [id, study] : HMeasDefManagerEx::Instance().RptStudies()) AddStudyItems(*copy, *study);
  return copy;
}

// The first row naming the mode wins, so the order of the table's rows decides between templates.
// Empty entries are passed over because atoi would read them as mode 0. With no match the key is
// empty.
std::string DefaultReportTemplateKey(int32_t examModeId) {
  for (const std::vector<std::string>& f : AuthoredRows())
    for (const std::string& mode : Fields(f[5], ','))
      if (!mode.empty() && std::atoi(mode.c_str()) == examModeId) return f[0];
  return {};
}

// ---------------------------------------------------------- template data

HReportTemplatePresetDataCompatibleInterface::HReportTemplatePresetDataCompatibleInterface() = default;

// Each list owns its templates and they share none, as templates pass between them by copying;
// both are therefore freed.
HReportTemplatePresetDataCompatibleInterface::~HReportTemplatePresetDataCompatibleInterface() {
  DeleteReportTemplates(m_stored);
  DeleteReportTemplates(m_working);
}

// The IMT name is translated when the copy is made, so it follows the current language while the
// held template keeps its own. The caller owns the copy.
HReportTemplate* HReportTemplatePresetDataCompatibleInterface::CopyOf(const HReportTemplate& t) const {
  auto* copy = new HImpReportTemplate(t);
  if (copy->IsImtTemplate()) copy->name = Translate("IMT Report");
  return copy;
}

// Looks at the working list only. The answer is 1 or 0, in the type of the mail's result field.
intptr_t HReportTemplatePresetDataCompatibleInterface::HasTemplate(const std::string* key) const {
  if (!key) return 0;
  for (const HReportTemplate* t : m_working)
    if (t->id == *key) return 1;
  return 0;
}

void HReportTemplatePresetDataCompatibleInterface::Reset() {
  ClearStoredTemplates();
  DeleteReportTemplates(m_working);
}

namespace {
// One slot for the whole process, returned by reference so that the setter can replace its
// content.
HReportTemplateKeySource*& InstalledKeySource() {
  static HReportTemplateKeySource* source = nullptr;
  return source;
}
}  // namespace

// Hands back the previous source so that a caller can restore it later. The source is not owned
// and must live as long as it is installed.
HReportTemplateKeySource* SetReportTemplateKeySource(HReportTemplateKeySource* source) {
  HReportTemplateKeySource* previous = InstalledKeySource();
  InstalledKeySource() = source;
  return previous;
}

// A source set on this object takes precedence over the installed one.
HReportTemplateKeySource* HReportTemplatePresetDataCompatibleInterface::KeySource() const {
  return m_keySource ? m_keySource : InstalledKeySource();
}

// Gives the held template itself, not a copy. The pointer goes stale as soon as the working list
// is replaced or reset. Null when there is no key source or no template has the key.
HReportTemplate* HReportTemplatePresetDataCompatibleInterface::FindExamModeTemplate() const {
  HReportTemplateKeySource* source = KeySource();
  if (!source) return nullptr;
  const std::string key = source->CurrentExamModeKey();
  for (HReportTemplate* t : m_working)
    if (t->id == key) return t;
  return nullptr;
}

void HReportTemplatePresetDataCompatibleInterface::CopyStoredTemplates(HReportTemplateList* out) const {
  if (!out) return;
  for (const HReportTemplate* t : m_stored) out->push_back(new HImpReportTemplate(*t));
}

// Both refusals come before anything changes, so a missing or oversized list leaves the working
// templates as they were; exactly kMaxReportTemplates is still accepted. The stored list is not
// touched until CommitWorkingTemplates.
bool HReportTemplatePresetDataCompatibleInterface::SetPresetData(const HReportTemplateList* list) {
  if (!list) return false;
  if (list->size() > kMaxReportTemplates) {
    ShowPresetMessage("Template data cann't be saved when exceeding max templates number defined!");
    return false;
  }
  // Copied before the old list goes: the caller may hand back our own entries.
  HReportTemplateList copies;
  for (const HReportTemplate* t : *list) copies.push_back(new HImpReportTemplate(*t));
  DeleteReportTemplates(m_working);
  m_working = std::move(copies);
  return true;
}

void HReportTemplatePresetDataCompatibleInterface::CopyWorkingTemplates(HReportTemplateList* out) const {
  if (!out) return;
  for (const HReportTemplate* t : m_working) out->push_back(CopyOf(*t));
}

// Without a key source it looks up the empty key, so unlike FindExamModeTemplate it does not
// answer null.
HReportTemplate* HReportTemplatePresetDataCompatibleInterface::CopyExamModeTemplate() const {
  HReportTemplateKeySource* source = KeySource();
  return CopyTemplateByKey(source ? source->CurrentExamModeKey() : std::string());
}

// Gives a caller-owned template in either case: a copy of the match, or a blank one carrying the
// key asked for.
HReportTemplate* HReportTemplatePresetDataCompatibleInterface::CopyTemplateByKey(const std::string& key) const {
  for (const HReportTemplate* t : m_working)
    if (t->id == key) return CopyOf(*t);
  auto* fresh = new HImpReportTemplate;
  fresh->id = key;
  return fresh;
}

// Drops working edits that were not committed and makes pointers from FindExamModeTemplate stale.
void HReportTemplatePresetDataCompatibleInterface::RebuildWorkingTemplates() {
  DeleteReportTemplates(m_working);
  // The working copies are what the reports print: their items carry the
  // definitions' current names (a language or a definition may have changed
  // since the file was written).
  for (const HReportTemplate* t : m_stored) {
    auto* copy = new HImpReportTemplate(*t);
    RefreshTemplateItemNames(*copy, false);
    m_working.push_back(copy);
  }
}

void HReportTemplatePresetDataCompatibleInterface::CommitWorkingTemplates() { ReplaceStoredTemplates(m_working); }

// The copies are made before the clearing, so the list passed in may even hold the stored
// templates themselves.
void HReportTemplatePresetDataCompatibleInterface::ReplaceStoredTemplates(const HReportTemplateList& list) {
  HReportTemplateList copies;
  for (const HReportTemplate* t : list) copies.push_back(new HImpReportTemplate(*t));
  ClearStoredTemplates();
  m_stored = std::move(copies);
}

// Every table operation runs on a proxy made for that one call, so that no
// reading cursor carries over from one call to the next.
template <typename Call>
auto HReportTemplatePresetDataCompatibleInterface::WithProxy(Call call) {
  std::unique_ptr<HReportTemplatePresetDataPersistenceProxy> proxy = CreateProxy();
  // Bound to the stored list, so table operations never see working edits that are not yet
  // committed.
  proxy->SetTemplateList(&m_stored);
  return call(*proxy);
}

std::unique_ptr<HReportTemplatePresetDataPersistenceProxy> HReportTemplatePresetDataCompatibleInterface::CreateProxy()
    const {
  return std::make_unique<HReportTemplatePresetDataPersistenceProxy>();
}

// Overriding this one hook switches every table operation to the other proxy, because WithProxy
// gets its proxy here.
std::unique_ptr<HReportTemplatePresetDataPersistenceProxy>
HKT30ReportTemplatePresetDataCompatibleInterface::CreateProxy() const {
  return std::make_unique<HKT30ReportTemplatePresetDataPersistenceProxy>();
}

std::unique_ptr<MetaTableSet> HReportTemplatePresetDataCompatibleInterface::BuildTemplateTableSet() {
  return WithProxy([](HReportTemplatePresetDataPersistenceProxy& p) { return p.BuildTemplateTableSet(); });
}

std::unique_ptr<MetaTableSet> HReportTemplatePresetDataCompatibleInterface::BuildItemTableSet(int32_t index) {
  return WithProxy([index](HReportTemplatePresetDataPersistenceProxy& p) { return p.BuildItemTableSet(index); });
}

std::unique_ptr<MetaTableSet> HReportTemplatePresetDataCompatibleInterface::BuildTableSet() {
  return WithProxy([](HReportTemplatePresetDataPersistenceProxy& p) { return p.BuildTableSet(); });
}

void HReportTemplatePresetDataCompatibleInterface::LoadTable(const MetaTableSet& set, size_t index) {
  WithProxy([&](HReportTemplatePresetDataPersistenceProxy& p) { p.LoadTable(set, index); });
}

void HReportTemplatePresetDataCompatibleInterface::LoadTableSet(const MetaTableSet& set) {
  WithProxy([&](HReportTemplatePresetDataPersistenceProxy& p) { p.LoadTableSet(set); });
}

// Works on the stored templates, so it has to run before RebuildWorkingTemplates for the working
// copies to take over the normalised values.
void HReportTemplatePresetDataCompatibleInterface::OnLoadFinished() {
  WithProxy([](HReportTemplatePresetDataPersistenceProxy& p) { p.NormalizeTemplates(); });
}

// OnMail reads this result to decide whether to commit and save.
void HReportTemplatePresetDataCompatibleInterface::SetPresetData(HMessage& mail) {
  mail.result = SetPresetData(reinterpret_cast<const HReportTemplateList*>(mail.data)) ? 1 : 0;
}

// ------------------------------------------------------------------ store

HReportTemplatePresetServer::HReportTemplatePresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HReportTemplatePresetServer(parent, objectId, serverId,
                                  std::make_unique<HReportTemplatePresetDataCompatibleInterface>(), true) {}

HReportTemplatePresetServer::HReportTemplatePresetServer(
    HObject* parent, int32_t objectId, int32_t serverId,
    std::unique_ptr<HReportTemplatePresetDataCompatibleInterface> data, bool shipsTemplates)
    : HMetaDataPresetServer(parent, objectId, serverId), m_data(std::move(data)), m_shipsTemplates(shipsTemplates) {
  SetKeyName("Report Template PresetData");
  SetVersion(2);
  // Gives the server its contents before any file is read. During construction this calls this
  // class's SetDefaults even for a derived server, so the flag set above, not an override, makes a
  // server start empty.
  SetDefaults();
}

HKT30ReportTemplatePresetSvr::HKT30ReportTemplatePresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HReportTemplatePresetServer(parent, objectId, serverId,
                                  std::make_unique<HKT30ReportTemplatePresetDataCompatibleInterface>(), false) {}

// The base class empties the lists first, so the save after a reset writes the emptied state.
void HKT30ReportTemplatePresetSvr::OnMail(HMessage& record) {
  HReportTemplatePresetServer::OnMail(record);
  if (record.mailId == RPT_TEMPLATE_MAIL_RESET) Save();
}

HReportTemplatePresetServer::~HReportTemplatePresetServer() = default;

void HReportTemplatePresetServer::SetDefaults() {
  if (!m_shipsTemplates) {
    m_data->Reset();
    return;
  }
  HReportTemplateList authored;
  AuthoredReportTemplates(authored);
  m_data->ReplaceStoredTemplates(authored);
  // ReplaceStoredTemplates took copies, so the parsed originals are freed here.
  DeleteReportTemplates(authored);
  m_data->RebuildWorkingTemplates();
}

// Pointers travel in the result field. The find mail returns a template that stays the server's,
// while the copy mails hand over new ones for the sender to free.
void HReportTemplatePresetServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case RPT_TEMPLATE_MAIL_HAS:
      r.result = m_data->HasTemplate(reinterpret_cast<const std::string*>(r.data));
      return;
    case MEAS_MAIL_DEFS_REREAD:
    case RPT_TEMPLATE_MAIL_RESET:
    case MEAS_MAIL_RELOAD:
      // Empties both lists in memory; nothing is read or written here.
      m_data->Reset();
      return;
    case RPT_TEMPLATE_MAIL_FIND_EXAM_MODE:
      r.result = reinterpret_cast<intptr_t>(m_data->FindExamModeTemplate());
      return;
    case RPT_TEMPLATE_MAIL_COPY_STORED:
      m_data->CopyStoredTemplates(reinterpret_cast<HReportTemplateList*>(r.data));
      return;
    case RPT_TEMPLATE_MAIL_SET:
      // The pages' edits reach the file with the next save of the report presets.
      m_data->SetPresetData(r);
      // The commit must come before the save, because WriteRecords writes the stored list. The
      // result then tells whether the save worked; after a failed save the edit still stands in
      // memory.
      if (r.result) {
        m_data->CommitWorkingTemplates();
        r.result = Save() ? 1 : 0;
      }
      return;
    case RPT_TEMPLATE_MAIL_COPY_WORKING:
      m_data->CopyWorkingTemplates(reinterpret_cast<HReportTemplateList*>(r.data));
      return;
    case RPT_TEMPLATE_MAIL_COPY_EXAM_MODE:
      r.result = reinterpret_cast<intptr_t>(m_data->CopyExamModeTemplate());
      return;
    case RPT_TEMPLATE_MAIL_COPY_OF_KEY: {
      const auto* key = reinterpret_cast<const std::string*>(r.data);
      // A missing key is treated as an empty one, so the sender still gets a template.
      r.result = reinterpret_cast<intptr_t>(m_data->CopyTemplateByKey(key ? *key : std::string()));
      return;
    }
    default:
      HMetaDataPresetServer::OnMail(r);
      return;
  }
}

// The order written is what ReadRecords relies on: the template table first, then one item table
// per template. With three templates, pair 0 holds the templates and pairs 1 to 3 their items.
bool HReportTemplatePresetServer::WriteRecords(HIOBuffer& s) {
  std::unique_ptr<MetaTableSet> templates = m_data->BuildTemplateTableSet();
  if (!WriteTableBlocks(s, *templates)) return false;
  // Item tables are written for at most kMaxItemTables templates.
  const int32_t count = std::min<int32_t>(m_data->GetTemplateCount(), static_cast<int32_t>(kMaxItemTables));
  for (int32_t k = 0; k < count; ++k) {
    std::unique_ptr<MetaTableSet> items = m_data->BuildItemTableSet(k);
    if (!WriteTableBlocks(s, *items)) return false;
  }
  return HDataServerBase::WriteRecords(s);
}

bool HReportTemplatePresetServer::ReadRecords(HIOBuffer& s) {
  if (!IsReadEnabled()) return HDataServerBase::ReadRecords(s);
  MetaTableSet loaded;
  // The whole block is read before anything is cleared, so a broken one leaves the held templates
  // in place.
  if (!ReadTableBlocks(s, loaded)) return false;
  // The file replaces what was held; a block with no template table is no
  // template block of ours and changes nothing.
  const MetaTable* first = loaded.At(0);
  if (!first || first->GetType() != kTemplateTableType) return true;
  // The old templates must go first, as the item tables find their template by position in the
  // stored list.
  m_data->ClearStoredTemplates();
  // Positions follow the file's pairs: the items of pair k go to template k - 1.
  for (size_t p = 0; p < loaded.Count(); ++p) m_data->LoadTable(loaded, p);
  m_data->OnLoadFinished();
  // The working copies still reflect the earlier templates until they are rebuilt from the new
  // stored list.
  m_data->RebuildWorkingTemplates();
  return true;
}
