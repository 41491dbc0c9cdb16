/*
 * Loads, saves and exchanges the measurement settings kept in preset files: custom definitions,
 * report templates, the packages offered in an exam mode, PW trace switches and result window
 * places. A file's server makes its child stores first and then loads, so that the records read
 * find a store to take them. Later work arrives as mails, which a server answers itself, routes to
 * a child or leaves to its base class. The package stores hold no packages of their own but edit
 * the rows of the shared definition manager, keyed by exam mode. For an exchange file the common
 * server must be read first, because its id map tells the package store which ids the definitions
 * now have.
 */
#include "zivudid/component/measure/presets/HMeasPresetStores.h"

#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"

#include "zivudid/component/measure/presets/HEMDefinitions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPoolPresetServers.h"
#include "zivudid/component/presetframework/HMetaRowCells.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// The reset mails go to the children in order (the map before the data).
void ForwardToChildren(HMessage& record, std::initializer_list<HObject*> children) {
  // Each child gets its own copy, so what one child writes into the mail reaches neither the next
  // child nor the caller. The caller has to set the result itself.
  for (HObject* child : children) {
    HMessage copy = record;
    child->OnMail(copy);
  }
}

// A preset file of the store: the header the program's preset files carry,
// the sum over the whole file right, and the store's own block first.
bool IsWholePresetFileOf(const char* path, int32_t serverId) {
  // The checks run in this order because each reads on from where the last one left the stream.
  // The first record header gives the tag and length the checksum is verified with, the second
  // belongs to the first inner block, whose tag must be the server id. With no hook installed the
  // header check is skipped and the others still decide.
  HFileBuffer stream(path, IOB_READ);
  if (!stream.Open()) return false;
  HPresetFramworkInterface* hook = GetPresetFramworkInterfaceHolder().Get();
  uint32_t tag = 0, length = 0;
  const bool whole = (!hook || hook->CheckHeader(stream)) && ReadPresetRecordHeader(stream, tag, length) &&
                     VerifyPresetChecksum(stream, tag, length) && ReadPresetRecordHeader(stream, tag, length) &&
                     static_cast<int32_t>(tag) == serverId;
  stream.Close();
  return whole;
}
}  // namespace

// Both children must exist before Load, and the data store's constructor must have filled the
// pool, or stored rows would have nothing to build on.
HMeasCustomPresetSvr::HMeasCustomPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasCustomPreset", "Measurement\\", "MeasCustomPreset.PSD", 2) {
  SetListed(true);
  // The stored user definitions come on top of the built-in catalogue, which
  // the custom data store puts into the pool when it is made.
  m_uids = new HMeasGUIDPresetServer(this, 2152, 2055);
  m_data = new HMeasCustomDataPresetServer(this, 2154, 2133);
  Load();
}

void HMeasCustomPresetSvr::OnMail(HMessage& record) {
  if (record.mailId == MEAS_MAIL_SAVE) {
    record.result = Save() ? 1 : 0;
    return;
  }
  if (record.mailId == MEAS_MAIL_CUSTOM_FILE_PATH) {
    auto* text = reinterpret_cast<char*>(record.data);
    // The caller's buffer must have room for kPresetPathBuffer characters. A null buffer gives
    // result 0.
    record.result = text && GetDataFilePath(text, kPresetPathBuffer) ? 1 : 0;
    return;
  }
  if (record.mailId == MEAS_MAIL_IMPORT_CUSTOM_FILE) {
    record.result = ImportCustomFile(reinterpret_cast<const char*>(record.data)) ? 1 : 0;
    return;
  }
  if (!IsMeasResetMail(record.mailId)) return HPlainDataServer::OnMail(record);
  // The children are emptied before the file is read again, otherwise its definitions would be
  // added to those still held. The result speaks for the reading alone.
  ForwardToChildren(record, {m_uids, m_data});
  record.result = Reload() ? 1 : 0;
}

// The file is checked before anything is cleared, so a missing, damaged or foreign file leaves the
// present definitions untouched.
bool HMeasCustomPresetSvr::ImportCustomFile(const char* path) {
  if (!path || !*path || !IsWholePresetFileOf(path, m_serverId)) return false;
  // The user definitions read come on top of the built-in catalogue alone.
  HMessage reset{};
  // The reset goes straight to the children and not through this server's own OnMail, which would
  // also read the store's regular file back in before the import.
  reset.mailId = MEAS_MAIL_RELOAD;
  ForwardToChildren(reset, {m_uids, m_data});
  // By now the old definitions are gone, so a failed read is answered by resetting once more and
  // reading the regular file. ReloadPreset tells the manager in that case; on success the mail
  // below does.
  if (!ReadFromPath(path, false)) {
    ReloadPreset();
    return false;
  }
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_CUSTOM, 0, 0);
  return true;
}

void HMeasCustomPresetSvr::ReloadPreset() {
  HMessage reset{};
  reset.mailId = MEAS_MAIL_RELOAD;
  // Going through OnMail gives the same order as a reset from outside, children first and then the
  // file. The manager is told last, when the definitions are in place again.
  OnMail(reset);
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_CUSTOM, 0, 0);
}

HMeasPresetCommonSvr::HMeasPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasPreset", "Measurement\\", "MeasPreset.PSD") {
  m_pool = new HMeasExamFreePresetSvr(this, 2136, 2054);
  // No pointer to this store is kept, so the reset mails that OnMail forwards go to the pool
  // alone.
  new HKT30ReportTemplatePresetSvr(this);
  Load();
}

void HMeasPresetCommonSvr::OnMail(HMessage& record) {
  if (record.mailId == MEAS_MAIL_SAVE) {
    record.result = Save() ? 1 : 0;
    return;
  }
  // Mails that are neither a save nor a reset go to the base class. For a reset the pool is told
  // first and the file read afterwards.
  if (!IsMeasResetMail(record.mailId)) return HPlainDataServer::OnMail(record);
  ForwardToChildren(record, {m_pool});
  record.result = Reload() ? 1 : 0;
}

void HMeasPresetCommonSvr::ReloadPreset() {
  Reload();
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_COMMON, 0, 0);
}

HMeasReportPresetSvr::HMeasReportPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasReportPreset", "Measurement\\", "MeasReportPreset.PSD") {
  m_templates = new HReportTemplatePresetServer(this);
  m_customStudies = new HReportCustomStudyPresetServer(this);
  // A file written from the defaults holds them already; an older file
  // gets them once, so that a later start reads what it writes.
  AddEmergencyTemplates();
  Load();
  HandOverOlderTemplates();
  // Load and the handover can both replace the stored templates, so the check is made again after
  // them. It returns false when nothing was missing, and the file is then not written.
  if (AddEmergencyTemplates()) Save();
}

bool HMeasReportPresetSvr::AddEmergencyTemplates() {
  HReportTemplatePresetDataCompatibleInterface& templates = m_templates->GetTemplateData();
  HReportTemplateList stored;
  // The templates are copied into a list that this method must free, whether or not something was
  // added. The store is replaced and its working set rebuilt only when the count of added
  // templates is above zero.
  templates.CopyStoredTemplates(&stored);
  const bool added = AddMissingEMTemplates(stored) > 0;
  if (added) {
    templates.ReplaceStoredTemplates(stored);
    templates.RebuildWorkingTemplates();
  }
  DeleteReportTemplates(stored);
  return added;
}

void HMeasReportPresetSvr::HandOverOlderTemplates() {
  HReportTemplateList older;
  // The older store fills a local list through the pointer in the mail, so this relies on the mail
  // being handled before SendMail returns. The list stays empty when nothing answers or nothing is
  // left to hand over.
  SendMail(OLDER_REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_STORED, 0, reinterpret_cast<intptr_t>(&older));
  HReportTemplatePresetDataCompatibleInterface& templates = m_templates->GetTemplateData();
  if (!older.empty()) {
    // The older templates take the place of what Load has just read; the two sets are not merged.
    templates.ReplaceStoredTemplates(older);
    // The older store empties its file, so that nothing is handed over twice.
    SendMail(OLDER_REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_RESET, 0, 0);
    Save();
  }
  DeleteReportTemplates(older);
  // The rebuild is also needed when nothing was handed over, because the working templates must
  // follow what Load read.
  templates.RebuildWorkingTemplates();
}

void HMeasReportPresetSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_SAVE: record.result = Save() ? 1 : 0; break;
    // A file that cannot be read leaves the templates held as they were.
    case MEAS_MAIL_RELOAD:
      // The file's studies come once: the held tree goes first.
      m_customStudies->OnMail(record);
      record.result = Reload() ? 1 : 0;
      // A file read again may lack the emergency templates, so they are added once more. They are
      // not saved here but go into the file with the next save, and the result still tells only
      // whether the reading worked.
      AddEmergencyTemplates();
      break;
    case MEAS_MAIL_DEFS_REREAD:
      m_customStudies->OnMail(record);
      HPlainDataServer::OnMail(record);
      break;
    default: HPlainDataServer::OnMail(record); break;
  }
}

namespace {
constexpr uint8_t kExamMapTable = 0;
constexpr int32_t kImtExamMode = 27;
constexpr MetaColumnDescriptor kExamMapColumns[] = {{0, "rptid", META_TEXT, 0, 0, 0}};
const MetaTableDescriptor kExamMapTables[] = {{kExamMapTable, "ertm", kExamMapColumns, 1}};
// The older form's record: the name, NUL-terminated, at most this many bytes.
constexpr uint32_t kOldTemplateNameTag = 0x804000;
// The limit is inclusive: a record of 256 bytes is taken as a name, one of 257 is passed to the
// base class.
constexpr uint32_t kOldTemplateNameBytes = 256;

// The emergency-medicine modes' own templates; null for any other mode.
const char* EmergencyTemplateOf(int32_t examModeId) { return EmergencyTemplateOfExamMode(examModeId); }
// EnsureDefault, TakeName and FillTable make this check before they ask for the exam mode, and do
// nothing to the map without a hook.
bool HasPresetHook() { return GetPresetFramworkInterfaceHolder().Get() != nullptr; }
}  // namespace

HRptTemplateExamMapSvr::HRptTemplateExamMapSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("RptTemplateExamMap");
  SetVersion(1);
}

void HRptTemplateExamMapSvr::OnMail(HMessage& record) {
  const int32_t mode = record.param;
  switch (record.mailId) {
    case MEAS_MAIL_DEFS_REREAD: m_map.clear(); return;
    // The caller's string is left as it was when the mode has no entry, no accessor is installed
    // or the named template no longer exists. A caller can therefore put its fallback into the
    // string beforehand.
    case MEAS_MAIL_GET_REPORT_TEMPLATE: {
      auto* out = reinterpret_cast<std::string*>(record.data);
      auto it = m_map.find(mode);
      HMeasPresetInfoAccessor* accessor = GetMeasPresetInfoAccessorHolder().Get();
      if (out && it != m_map.end() && accessor && accessor->HasReportTemplate(it->second)) *out = it->second;
      return;
    }
    // The choice changes the map in memory only; writing it takes a separate save. A null pointer
    // is ignored.
    case MEAS_MAIL_SET_REPORT_TEMPLATE:
      if (const auto* in = reinterpret_cast<const std::string*>(record.data)) {
        m_currentName = *in;
        m_map[mode] = m_currentName;
      }
      return;
    default: HMetaDataPresetServer::OnMail(record);
  }
}

std::unique_ptr<MetaTableSet> HRptTemplateExamMapSvr::CreateTableSet() {
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, kExamMapTables, std::size(kExamMapTables));
  return list;
}

// Returns true only when the map changed, which callers use to decide on saving. A mode without an
// entry gets the fixed template and gives true, a second call gives false, and an entry naming
// some other template is overwritten and gives true again.
bool HRptTemplateExamMapSvr::ApplyEmDefault(int32_t examModeId) {
  const char* fixed = EmergencyTemplateOf(examModeId);
  if (!fixed) return false;
  m_currentName = fixed;
  auto [it, added] = m_map.try_emplace(examModeId, m_currentName);
  if (added) return true;
  if (it->second == m_currentName) return false;
  it->second = m_currentName;
  return true;
}

bool HRptTemplateExamMapSvr::EnsureDefault() {
  if (!HasPresetHook()) return false;
  const int32_t mode = ExamMode();
  // The IMT mode gets its template only while it has no entry, so a name chosen earlier survives.
  // Modes with a fixed emergency template are brought back to it on each call.
  if (mode == kImtExamMode && !m_map.count(mode)) {
    m_currentName = "IMTReportTemplate";
    m_map[mode] = m_currentName;
    return true;
  }
  return ApplyEmDefault(mode);
}

void HRptTemplateExamMapSvr::CopyMapping(int32_t targetExamModeId, int32_t sourceExamModeId) {
  auto it = m_map.find(sourceExamModeId);
  // A source without an entry leaves the target's own entry as it is, rather than clearing it.
  if (it == m_map.end()) return;
  const std::string name = it->second;
  m_map[targetExamModeId] = name;
}

void HRptTemplateExamMapSvr::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t) {
  if (table.GetType() != kExamMapTable) return;
  if (const char* text = MetaCells::TextOf(row, 0)) TakeName(text);
}

bool HRptTemplateExamMapSvr::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kOldTemplateNameTag || length > kOldTemplateNameBytes)
    return HMetaDataPresetServer::ReadRecord(s, tag, length);
  // The string keeps a terminator behind its last byte, so c_str() ends properly even if all the
  // bytes read are non-zero. If there is a NUL earlier, the name ends there.
  std::string text(length, '\0');
  if (!ReadPresetBytes(s, length, text.data())) return false;
  // The flag makes HMeasPresetSvr save after loading, which rewrites the name as a table row. It
  // is set even if TakeName then drops the name.
  m_tookOldRecord = true;
  TakeName(text.c_str());
  return true;
}

void HRptTemplateExamMapSvr::TakeName(const char* text) {
  m_currentName = text;
  if (!HasPresetHook()) return;
  const int32_t mode = ExamMode();
  // The second test is needed because ApplyEmDefault also returns false when the fixed template is
  // already in the map. Without it the name from the file would replace the fixed one.
  if (ApplyEmDefault(mode) || EmergencyTemplateOf(mode)) return;
  HMeasPresetInfoAccessor* accessor = GetMeasPresetInfoAccessorHolder().Get();
  std::vector<int32_t> modes;
  // With no accessor the mode list stays empty and no template can be looked up, so the name is
  // dropped and the map keeps what it had.
  if (accessor) accessor->ListExamModeIds(modes);
  // A mode outside the configured ones keeps only a name some template bears.
  if (std::find(modes.begin(), modes.end(), mode) == modes.end() &&
      !(accessor && accessor->HasReportTemplate(m_currentName))) {
    m_currentName.clear();
    return;
  }
  m_map[mode] = m_currentName;
}

void HRptTemplateExamMapSvr::FillTable(MetaTable& table) {
  if (table.GetType() != kExamMapTable || !HasPresetHook()) return;
  // The map may hold several exam modes, but the table gets at most one row, that of the current
  // mode. With no entry the table stays empty.
  auto it = m_map.find(ExamMode());
  if (it == m_map.end()) return;
  auto row = table.CreateRow();
  MetaCells::PutText(*row, 0, it->second.c_str());
  table.AddRow(std::move(row));
}

HMeasPresetSvr::HMeasPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("MeasPreset");
  SetFolderName("Measurement\\");
  SetFileName("MeasPreset.PSD");
  m_packages = new HMeasStudyPresetSvrEx(this, 0, 2049);
  m_map = new HRptTemplateExamMapSvr(this, 0, 2130);
  m_pw = new HPWParameterPresetSvr(this, 0, 2131);
  m_oldObTables = new HObGAFGTablePreSvr_Compatible(this, 0, 2051);
  // One of these per exam mode: its object id stays a dynamic one.
  new HMeasOptionPresetSvr_Compatible(this, 0, 2128);
  Load();
  // The OB tables of an older file now live in the OB table store; a new
  // default template, or a name read from the older record, is kept at once
  // in the present form.
  const bool newDefault = m_map->EnsureDefault();
  // EnsureDefault is called in a statement of its own because it changes the map. Placed inside
  // this condition, it would be skipped whenever the OB tables had been merged.
  if (m_oldObTables->Merged() || newDefault || m_map->TookOldRecord()) Save();
}

void HMeasPresetSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_SAVE: record.result = Save() ? 1 : 0; break;
    case MEAS_MAIL_RELOAD: record.result = Reload() ? 1 : 0; break;
    // The map simply forgets its entries on this mail; it neither reads nor writes the file.
    case MEAS_MAIL_DEFS_REREAD: m_map->OnMail(record); break;
    case MEAS_MAIL_GET_REPORT_TEMPLATE:
    case MEAS_MAIL_SET_REPORT_TEMPLATE: m_map->OnMail(record); break;
    case HPWParameterPresetSvr::MAIL_STORE:
    case HPWParameterPresetSvr::MAIL_FETCH: m_pw->OnMail(record); break;
    default: HDataServerBase::OnMail(record); break;
  }
}

namespace {
constexpr uint8_t kP2ExamTable = 16, kF4LibTable = 10;
constexpr MetaColumnDescriptor kP2ExamColumns[] = {
    {1, "id", META_INT, 0, 0, 0}, {2, "default", META_INT, 0, 0, 0}, {3, "type", META_INT, 0, 0, 0}};
constexpr MetaColumnDescriptor kF4LibColumns[] = {
    {1, "sid", META_INT, 0, 0, 0}, {2, "id", META_INT, 0, 0, 0}, {3, "Formula", META_INT, 0, 0, 0}};
// P2Exam must stay first: an exchange store describes only the first entry of this array. F4Lib is
// part of the table set, but its rows are ignored on reading and none are written.
const MetaTableDescriptor kStudyTables[] = {{kP2ExamTable, "P2Exam", kP2ExamColumns, 3},
                                            {kF4LibTable, "F4Lib", kF4LibColumns, 3}};

HMeasDefManagerEx& Packages() { return HMeasDefManagerEx::Instance(); }
// An empty map is not the same as no map. It marks a store as an exchange store while leaving each
// id as it is.
const std::map<int32_t, int32_t> kNoRenumbering;

// A package of the user's with the source's name and copies of its studies
// of the first image types, so that edits in one exam mode stay there.
HMeasPackDefEx* CopyOfPackage(const HMeasPackDefEx& source) {
  // The copy needs a fresh id from the pool's generator because the source stays in the manager
  // under its own id.
  auto* copy = new HMeasPackDefExCustom(HMeasPoolDefEx::GetInstance()->Generator()->NextId(kMeasIdPackage), source.GetName());
  // The loop ends at the first type without a study. A source with B but no M study yields a copy
  // with B and colour only, even if it has a study of the third type.
  for (int32_t kind : {MEAS_MODE_B, MEAS_MODE_M, MEAS_MODE_ZIVUDID}) {
    HMeasStudyDefEx* study = FindStudyDefInMap(source, kind);
    if (!study) break;
    auto* clone = dynamic_cast<HMeasStudyDefEx*>(study->Clone());
    if (!clone) break;
    copy->SetModeStudy(kind, clone);
    // Colour shares the clone made for B, so one study object stands under two types. Code walking
    // the mode studies meets it twice and must not treat it as two.
    if (kind == MEAS_MODE_B) copy->SetModeStudy(MEAS_MODE_COLOR, clone);
  }
  // Once added, the package belongs to the manager. If it is refused it is deleted here, and the
  // caller goes on with the original.
  if (Packages().AddPackDef(copy)) return copy;
  delete copy;
  return nullptr;
}
}  // namespace

// The first study present decides for the whole package. A property of 0 or 1 gives false, the
// exam mode's own family, whose packages are copied per mode; a property of 2 gives true. A
// package without any study also gives true.
bool MeasPackageTypeFlag(const HMeasPackDefEx& package) {
  for (const auto& [kind, study] : package.ModeStudies())
    if (study) {
      const int32_t family = study->GetProperty(MEAS_PROP_PACKAGE);
      return family != 0 && family != 1;
    }
  return true;
}

// The map is borrowed, so it must outlive this store. Null means the exam mode's own file, where
// stored ids are used unchanged.
HMeasStudyPresetSvrEx::HMeasStudyPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId,
                                             const std::map<int32_t, int32_t>* ids)
    : HMetaDataPresetServer(parent, objectId, serverId), m_ids(ids) {
  SetKeyName("MEAS_STUDY_DATA");
  SetVersion(1);
}

std::unique_ptr<MetaTableSet> HMeasStudyPresetSvrEx::GetCurrentTableSet() {
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, kStudyTables, m_ids ? 1 : std::size(kStudyTables));
  return list;
}

int32_t HMeasStudyPresetSvrEx::PackageId(int32_t stored) const {
  if (!m_ids) return stored;
  // An id the map does not know is kept. With a map of 50 to 73, a stored 50 becomes 73 and a
  // stored 51 stays 51.
  auto it = m_ids->find(stored);
  return it != m_ids->end() ? it->second : stored;
}

void HMeasStudyPresetSvrEx::LoadTables(const MetaTableSet& list) {
  // The exam mode's own-family user packages are the file's to give again.
  const int32_t mode = ExamMode();
  // The packages are gathered first because removing rows changes the list being walked.
  std::vector<const HMeasPackDefEx*> drop;
  for (const HMeasDefManagerEx::Row& r : Packages().Rows())
    if (const HMeasPackDefEx* p = Packages().FindPackDef(r.packageId);
        r.key == mode && p && p->IsCustom() && !MeasPackageTypeFlag(*p))
      drop.push_back(p);
  // If these rows stayed, PackageOfRow would find the packages already offered and make another
  // copy of each on every reload. Only the offer goes; the definition stays in the manager, where
  // the rows read next can find it.
  for (const HMeasPackDefEx* p : drop) Packages().RemoveRow(mode, p);
  HMetaDataPresetServer::LoadTables(list);
}

const HMeasPackDefEx* HMeasStudyPresetSvrEx::PackageOfRow(const MetaTable& table, const MetaRow& row, bool& isDefault) {
  int32_t id = 0, mark = 0;
  // Rows of another table, or without a readable id or default mark, give null and are skipped.
  // The type in column 3 is not read; it is worked out anew from the package.
  if (table.GetType() != kP2ExamTable || !MetaCells::IntOf(row, 1, id) || !MetaCells::IntOf(row, 2, mark)) return nullptr;
  isDefault = mark == 1;
  const HMeasPackDefEx* package = Packages().FindPackDef(PackageId(id));
  if (!package) return nullptr;
  // This lookup can add a package to the manager. If package 7 is already offered in mode 3 and a
  // row for mode 4 names it too, mode 4 gets a copy under a new id, and saving mode 4 then stores
  // that id. If no copy can be made, both modes share package 7.
  if (!MeasPackageTypeFlag(*package) && Packages().HasRowFor(package->GetId()))
    if (HMeasPackDefEx* copy = CopyOfPackage(*package)) package = copy;
  return package;
}

void HMeasStudyPresetSvrEx::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t) {
  bool isDefault = false;
  if (const HMeasPackDefEx* package = PackageOfRow(table, row, isDefault)) Packages().AddRow(ExamMode(), package, isDefault);
}

namespace {
// A user package leaves the manager with the user studies no other package
// holds.
void DropUserPackage(int32_t packageId) {
  const HMeasPackDefEx* package = Packages().FindPackDef(packageId);
  if (!package) return;
  // Ids are collected rather than pointers, because they are still needed once the package is
  // gone. The search keeps a study that stands under two types, such as B and colour, from being
  // listed twice.
  std::vector<int32_t> studies;
  for (const auto& [kind, study] : package->ModeStudies())
    if (dynamic_cast<const HMeasStudyDefExCustom*>(study) && std::find(studies.begin(), studies.end(), study->GetId()) == studies.end())
      studies.push_back(study->GetId());
  // Studies that another package also uses are struck off the list and so stay in the manager.
  std::erase_if(studies, [&](int32_t id) {
    for (const auto& [otherId, other] : Packages().Packages())
      if (otherId != packageId)
        for (const auto& [kind, study] : other->ModeStudies())
          if (study && study->GetId() == id) return true;
    return false;
  });
  // Each removal changes the row list, so the inner loop stops after one and the search starts
  // afresh until no exam mode offers the package.
  while (Packages().HasRowFor(packageId))
    for (const HMeasDefManagerEx::Row& r : Packages().Rows())
      if (r.packageId == packageId) {
        Packages().RemoveRow(r.key, package);
        break;
      }
  // The package goes before its studies, so that no package in the manager still points to a study
  // being removed.
  Packages().RemovePackDef(packageId);
  for (int32_t id : studies) Packages().RemoveStudyDef(id);
}

std::atomic<HInfoHandlerStrategy*> g_questions{nullptr};

bool UserConfirms(const std::string& text) {
  // The pointer is read once, so the null test and the call use the same handler even if another
  // thread changes it in between. Without a handler the answer is no.
  HInfoHandlerStrategy* handler = g_questions.load();
  return handler && handler->Confirm(text.c_str(), Translate("Confirm"), Translate("OK"), Translate("Cancel"));
}

// Every exam mode offering one package offers another in its place, its
// default mark kept.
void RepointRows(const HMeasPackDefEx& from, const HMeasPackDefEx& to) {
  // The matching rows are copied first, since removing and adding rows alters the list they come
  // from.
  std::vector<HMeasDefManagerEx::Row> rows;
  for (const HMeasDefManagerEx::Row& r : Packages().Rows())
    if (r.packageId == from.GetId()) rows.push_back(r);
  for (const HMeasDefManagerEx::Row& r : rows) {
    Packages().RemoveRow(r.key, &from);
    Packages().AddRow(r.key, &to, r.isDefault);
  }
}
}  // namespace

void SetMeasPresetQuestions(HInfoHandlerStrategy* handler) { g_questions = handler; }

// Without a renumbering the empty map is put in, so the store still behaves as an exchange store
// and describes only the package table.
HMeasStudyExportModePresetSvrEx::HMeasStudyExportModePresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId,
                                                                 const std::map<int32_t, int32_t>* ids)
    : HMeasStudyPresetSvrEx(parent, objectId, serverId, ids ? ids : &kNoRenumbering) {}

void HMeasStudyExportModePresetSvrEx::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t) {
  bool isDefault = false;
  const HMeasPackDefEx* package = PackageOfRow(table, row, isDefault);
  if (!package) return;
  const int32_t mode = ExamMode();
  // Only packages with the type flag set are compared by name with the user's other packages.
  // Own-family packages skip the question and are offered at once.
  std::vector<const HMeasPackDefEx*> same;
  if (MeasPackageTypeFlag(*package))
    for (const auto& [id, other] : Packages().Packages())
      if (id != package->GetId() && other->IsCustom() && MeasPackageTypeFlag(*other) &&
          std::strcmp(other->GetName(), package->GetName()) == 0)
        same.push_back(other.get());
  if (same.empty()) {
    Packages().AddRow(mode, package, isDefault);
    return;
  }
  const std::string text = std::string(package->GetName()) + " " + Translate("package exists already. Are you sure to cover it?");
  if (UserConfirms(text)) {
    for (const HMeasPackDefEx* other : same) {
      // The id is taken and the rows moved before the drop, because dropping removes the package's
      // remaining rows and ends the life of the object.
      const int32_t otherId = other->GetId();
      RepointRows(*other, *package);
      DropUserPackage(otherId);
    }
    Packages().AddRow(mode, package, isDefault);
    return;
  }
  // On a refusal the exam mode offers the package already present, the first found if several
  // share the name. The one from the file is dropped with the user studies that no other package
  // holds.
  Packages().AddRow(mode, same.front(), isDefault);
  DropUserPackage(package->GetId());
}

void HMeasStudyPresetSvrEx::WriteRows(MetaTable& table) {
  if (table.GetType() != kP2ExamTable) return;
  const int32_t mode = ExamMode();
  for (const HMeasDefManagerEx::Row& r : Packages().Rows()) {
    const HMeasPackDefEx* package = Packages().FindPackDef(r.packageId);
    // Only the current exam mode's user packages are written. Built-in packages get no row.
    if (r.key != mode || !package || !package->IsCustom()) continue;
    auto row = table.CreateRow();
    MetaCells::PutInt(*row, 1, package->GetId());
    MetaCells::PutInt(*row, 2, r.isDefault ? 1 : 0);
    MetaCells::PutInt(*row, 3, MeasPackageTypeFlag(*package) ? 1 : 0);
    table.AddRow(std::move(row));
  }
}

namespace {
constexpr uint8_t kPWTraceTable = 1;
// The record's on/off bytes in the order of the table's columns 2 to 18.
constexpr uint8_t HPWAutoTraceParameterData::*kPWTraceFlags[] = {
    &HPWAutoTraceParameterData::PS,    &HPWAutoTraceParameterData::ED,   &HPWAutoTraceParameterData::MD,
    &HPWAutoTraceParameterData::TAMAX, &HPWAutoTraceParameterData::PPG,  &HPWAutoTraceParameterData::MPG,
    &HPWAutoTraceParameterData::VTI,   &HPWAutoTraceParameterData::PI,   &HPWAutoTraceParameterData::RI,
    &HPWAutoTraceParameterData::SD,    &HPWAutoTraceParameterData::DS,   &HPWAutoTraceParameterData::AT,
    &HPWAutoTraceParameterData::DT,    &HPWAutoTraceParameterData::TAMEAN, &HPWAutoTraceParameterData::MMPG,
    &HPWAutoTraceParameterData::HR,    &HPWAutoTraceParameterData::PV};
// Flag i belongs to column i + 2: PS at index 0 is column 2 and PV at index 16 is column 18.
// Reading and writing both count on this, so the two lists must be changed together.
constexpr MetaColumnDescriptor kPWTraceColumns[] = {
    {1, "exam_mode", META_INT, 0, 0, 0}, {2, "PS", META_INT, 0, 0, 0},      {3, "ED", META_INT, 0, 0, 0},
    {4, "MD", META_INT, 0, 0, 0},        {5, "TAMAX", META_INT, 0, 0, 0},   {6, "PPG", META_INT, 0, 0, 0},
    {7, "MPG", META_INT, 0, 0, 0},       {8, "VTI", META_INT, 0, 0, 0},     {9, "PI", META_INT, 0, 0, 0},
    {10, "RI", META_INT, 0, 0, 0},       {11, "SD", META_INT, 0, 0, 0},     {12, "DS", META_INT, 0, 0, 0},
    {13, "AT", META_INT, 0, 0, 0},       {14, "DT", META_INT, 0, 0, 0},     {15, "TAMEAN", META_INT, 0, 0, 0},
    {16, "MMPG", META_INT, 0, 0, 0},     {17, "HR", META_INT, 0, 0, 0},     {18, "PV", META_INT, 0, 0, 0}};
// The extra column is the exam mode, which has no flag. The check compares the counts, 18 and 17 +
// 1, but cannot notice a different order.
static_assert(std::size(kPWTraceColumns) == std::size(kPWTraceFlags) + 1);
const MetaTableDescriptor kPWTraceTables[] = {{kPWTraceTable, "PWTrace", kPWTraceColumns, 18}};
}  // namespace

HPWParameterPresetSvr::HPWParameterPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("PW Parameter");
  SetVersion(1);
  // The defaults are set here because a virtual call made in the base class constructor would not
  // reach this class's override.
  SetDefaults();
}

void HPWParameterPresetSvr::SetDefaults() {
  m_record = HPWAutoTraceParameterData();
  m_record.PS = m_record.ED = 1;
}

void HPWParameterPresetSvr::OnMail(HMessage& r) {
  auto* values = reinterpret_cast<HPWAutoTraceParameterData*>(r.data);
  if (r.mailId == MAIL_STORE || r.mailId == MAIL_FETCH) {
    r.result = 0;
    if (!values) return;
    if (r.mailId == MAIL_FETCH) {
      *values = m_record;
      r.result = 1;
      return;
    }
    // The new values are kept in memory even if saving fails; the result then is 0.
    m_record = *values;
    // The caller learns whether the file took it.
    r.result = Save() ? 1 : 0;
    return;
  }
  HMetaDataPresetServer::OnMail(r);
}

std::unique_ptr<MetaTableSet> HPWParameterPresetSvr::GetCurrentTableSet() {
  auto list = std::make_unique<MetaTableSet>();
  BuildMetaTables(*list, kPWTraceTables, std::size(kPWTraceTables));
  return list;
}

void HPWParameterPresetSvr::ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) {
  if (table.GetType() != kPWTraceTable || index < 0) return;
  int32_t v = 0;
  // A cell that is missing leaves its field at the value held before, so a file with fewer columns
  // keeps the defaults for the rest. Values above zero switch a flag on: 5 is stored as 1, -1 as
  // 0.
  if (MetaCells::IntOf(row, 1, v)) m_record.examMode = v;
  for (size_t i = 0; i < std::size(kPWTraceFlags); ++i)
    if (MetaCells::IntOf(row, static_cast<int32_t>(i) + 2, v)) m_record.*kPWTraceFlags[i] = v > 0 ? 1 : 0;
}

void HPWParameterPresetSvr::WriteRows(MetaTable& table) {
  if (table.GetType() != kPWTraceTable) return;
  auto row = table.CreateRow();
  MetaCells::PutInt(*row, 1, m_record.examMode);
  for (size_t i = 0; i < std::size(kPWTraceFlags); ++i)
    MetaCells::PutInt(*row, static_cast<int32_t>(i) + 2, m_record.*kPWTraceFlags[i] ? 1 : 0);
  table.AddRow(std::move(row));
}

HMeasCommonExportModeDataSvr::HMeasCommonExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId,
                                                           int32_t examModeId)
    : HPlainDataServer(parent, objectId, serverId, "MeasPreset", "Measurement\\", "MeasExportModePreset.PSD") {
  // The id map is filled while the file is read, so TakeIdMap has something to give only after
  // this constructor has loaded it.
  m_free = new HMeasExamFreeExportModeDataSvr(this, 2136, 2054, examModeId);
  m_loaded = LoadDataFile();
}

// The pairs are inserted, not assigned: a stored id already present in the caller's map keeps its
// earlier partner.
void HMeasCommonExportModeDataSvr::TakeIdMap(HMeasIdMap& ids) { m_free->CopyIdMap(ids); }

HMeasExportModeDataSvr::HMeasExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId, const HMeasIdMap* ids)
    : HPlainDataServer(parent, objectId, serverId, "MeasExportModeData", "Measurement\\", "MeasExportModePreset.PSD") {
  // The package store keeps the pointer to the map, so the caller's map must live as long as this
  // server.
  m_packages = new HMeasStudyExportModePresetSvrEx(this, 0, 2049, ids);
  m_pw = new HPWParameterModeExportPresetSvr(this, 0, 2131);
  // Without a map nothing is read, and the stores stand ready to write the live settings. The file
  // is the one the common server reads.
  if (ids) LoadDataFile();
}

HPWParameterModeExportPresetSvr::HPWParameterModeExportPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPWParameterPresetSvr(parent, objectId, serverId) {
  // The exchange tree stands under the exam mode's node, which routes the
  // fetch to the exam mode's own presets.
  HObject* node = parent ? parent->GetParent() : nullptr;
  HPWAutoTraceParameterData record;
  // The zeroed mail matters: if nobody answers the fetch, the result stays 0 and the defaults
  // remain. A fetched record is in place before the owning server loads, so cells missing from the
  // file keep the exam mode's values.
  HMessage fetch{};
  fetch.mailId = PW_MAIL_FETCH_PRESET;
  fetch.data = reinterpret_cast<intptr_t>(&record);
  if (node) node->OnMail(fetch);
  if (fetch.result > 0) SetRecord(record);
}

HMeasExportModeDataSvr::~HMeasExportModeDataSvr() {
  // The trace settings go back to the exam mode's node when the exchange ends, so values read from
  // the file take effect only now. The node must still be alive, and the record is copied because
  // the mail carries a writable pointer.
  HPWAutoTraceParameterData record = m_pw->GetRecord();
  HMessage store{};
  store.mailId = PW_MAIL_STORE_PRESET;
  store.data = reinterpret_cast<intptr_t>(&record);
  if (HObject* node = GetParent()) node->OnMail(store);
}



// ------------------------------------------------- result window placements

namespace {
constexpr uint8_t kPlacementTable = 1;
constexpr int32_t kPlaceMode = 0, kPlaceLeft = 1, kPlaceTop = 2, kPlaceWidth = 3, kPlaceHeight = 4;
// A negative coordinate means that no place is set; 0 is a valid corner.
bool IsCornerSet(const HResultWindowPos& p) { return p.x >= 0 && p.y >= 0; }
}  // namespace

HResultWindowPositionSvr::HResultWindowPositionSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("MeasRstWndPos");
  SetVersion(1);
  SetFileName("ResultWndPos.PSD");
  Load();
}

std::unique_ptr<MetaTableSet> HResultWindowPositionSvr::CreateDescription() {
  static const MetaColumnDescriptor kColumns[] = {
      {kPlaceMode, "rst_mode", META_INT, 0, 0, 0},   {kPlaceLeft, "rst_left", META_INT, 0, 0, 0},
      {kPlaceTop, "rst_top", META_INT, 0, 0, 0},     {kPlaceWidth, "rst_width", META_INT, 0, 0, 0},
      {kPlaceHeight, "rst_height", META_INT, 0, 0, 0},
  };
  const MetaTableDescriptor table{kPlacementTable, "RstPosi", kColumns, static_cast<uint8_t>(std::size(kColumns))};
  auto set = std::make_unique<MetaTableSet>();
  BuildMetaTables(*set, &table, 1);
  return set;
}

void HResultWindowPositionSvr::LoadRow(const MetaTable& table, const MetaRow& row) {
  if (table.GetType() != kPlacementTable) return;
  // The corner starts at -1 so that a row lacking a coordinate is dropped: a left of 40 without a
  // top leaves y at -1. Width and height fall back to 0, which does not exclude the row.
  HResultWindowPos p{0, -1, -1, 0, 0};
  MetaCells::IntOf(row, kPlaceMode, p.key);
  MetaCells::IntOf(row, kPlaceLeft, p.x);
  MetaCells::IntOf(row, kPlaceTop, p.y);
  MetaCells::IntOf(row, kPlaceWidth, p.width);
  MetaCells::IntOf(row, kPlaceHeight, p.height);
  if (IsCornerSet(p)) m_positions.push_back(p);
}

void HResultWindowPositionSvr::SaveTable(MetaTable& table) const {
  if (table.GetType() != kPlacementTable) return;
  for (const HResultWindowPos& p : m_positions) {
    // The list sent by mail is taken over unchecked, so entries without a corner can be in it.
    // They are held in memory but left out of the file.
    if (!IsCornerSet(p)) continue;
    auto row = table.CreateRow();
    MetaCells::PutInt(*row, kPlaceMode, p.key);
    MetaCells::PutInt(*row, kPlaceLeft, p.x);
    MetaCells::PutInt(*row, kPlaceTop, p.y);
    MetaCells::PutInt(*row, kPlaceWidth, p.width);
    MetaCells::PutInt(*row, kPlaceHeight, p.height);
    table.AddRow(std::move(row));
  }
}

void HResultWindowPositionSvr::OnMail(HMessage& record) {
  auto* list = reinterpret_cast<std::vector<HResultWindowPos>*>(record.data);
  switch (record.mailId) {
    case MEAS_MAIL_LOAD_RESULT_POSITIONS:
      if (list) *list = m_positions;
      record.result = list ? 1 : 0;
      return;
    case MEAS_MAIL_SAVE_RESULT_POSITIONS:
      if (!list) return;
      // The list sent replaces the whole set and is not merged by mode. It stays in memory even
      // when saving fails, and a null list leaves both the places and the result alone.
      m_positions = *list;
      record.result = Save() ? 1 : 0;
      return;
    default: HMetaDataPresetServer::OnMail(record);
  }
}

bool HResultWindowPositionSvr::ReadRecords(HIOBuffer& s) {
  // LoadRow appends, so without this a second reading would leave each placement in the list
  // twice.
  m_positions.clear();
  return HMetaDataPresetServer::ReadRecords(s);
}
