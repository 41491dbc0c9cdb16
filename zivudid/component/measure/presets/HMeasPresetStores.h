#pragma once
// The measurement preset stores of the preset tree. Their packages, studies
// and tables come with the measurement presets; until then each keeps key and
// version, and the report-template map keeps each exam mode's template id.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"
#include "zivudid/component/measure/presets/HObFormulaPreSvr.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

enum HMeasPresetMail : int32_t {
  // The reloads tell the gestational-age calculator.
  MEAS_MAIL_RELOAD_CUSTOM = GA_MAIL_REGISTER_TABLE,
  MEAS_MAIL_RELOAD_COMMON = GA_MAIL_LOAD_FORMULAS,
  MEAS_MAIL_SAVE = 26463,
  MEAS_MAIL_GET_REPORT_TEMPLATE = 26494,
  MEAS_MAIL_SET_REPORT_TEMPLATE = 26495,
  // The user measurements' store: its data file's full path into the text
  // the data points at; the file at the path in the data read in place of
  // its own (nonzero: taken).
  MEAS_MAIL_CUSTOM_FILE_PATH = 26471,
  MEAS_MAIL_IMPORT_CUSTOM_FILE = 26472,
};
constexpr int32_t MEAS_MANAGER_ID = kGACalculatorId;
// The mails that put the measurement model back to the built-in catalogue.
inline bool IsMeasResetMail(int32_t mail) { return mail == MEAS_MAIL_DEFS_REREAD || mail == MEAS_MAIL_RELOAD; }

class HMeasGUIDPresetServer;
class HMeasCustomDataPresetServer;
class HMeasExamFreePresetSvr;

// User-defined measurements: site data, kept on restore. Its children are
// the id/UID map and the custom measurements, read in that order.
class HMeasCustomPresetSvr : public HPlainDataServer {
 public:
  HMeasCustomPresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  // Puts the built-in catalogue back, reloads the file and tells the
  // measurement manager.
  void ReloadPreset();
  void OnMail(HMessage& record) override;
  HMeasCustomDataPresetServer* GetCustomData() const { return m_data; }
  // Reads another file of this store in place of its own, which stays its
  // file. Nothing is replaced unless the whole file checks out; a file
  // that fails while it is read leaves the store's own data read again.
  bool ImportCustomFile(const char* path);

 private:
  HMeasGUIDPresetServer* m_uids;
  HMeasCustomDataPresetServer* m_data;
};

// The measurement pool shared by every exam mode.
class HMeasPresetCommonSvr : public HPlainDataServer {
 public:
  HMeasPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId);
  void ReloadPreset();
  void OnMail(HMessage& record) override;
  HMeasExamFreePresetSvr* GetPool() const { return m_pool; }

 private:
  HMeasExamFreePresetSvr* m_pool;
};

class HReportTemplatePresetServer;
class HReportCustomStudyPresetServer;

// The report presets: the report template store is its block's child.
class HMeasReportPresetSvr : public HPlainDataServer {
 public:
  HMeasReportPresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  // Saves (26463) and reloads (26464) its file.
  void OnMail(HMessage& record) override;
  HReportTemplatePresetServer* GetTemplates() const { return m_templates; }
  HReportCustomStudyPresetServer* GetCustomStudies() const { return m_customStudies; }

 private:
  // The templates the common presets still hold in the older layout replace
  // the stored ones, once.
  void HandOverOlderTemplates();
  // The five emergency-medicine templates are always there, as their
  // builders make them, unless the user's own of the same code stands.
  // Answers whether any was added.
  bool AddEmergencyTemplates();
  HReportTemplatePresetServer* m_templates;
  HReportCustomStudyPresetServer* m_customStudies;
};

// The report template each exam mode uses, by template name: the table
// "ertm" of the exam mode's file, one "rptid" row for the owning exam mode
// (none when it has no mapping). The IMT exam mode starts with the IMT
// template; the emergency-medicine modes always use their own.
class HRptTemplateExamMapSvr : public HMetaDataPresetServer {
 public:
  HRptTemplateExamMapSvr(HObject* parent, int32_t objectId, int32_t serverId);
  // 26410 empties the map; 26494 gives the mapped name when a template bears
  // it (else the caller's text stays); 26495 maps the exam mode in the
  // mail's parameter to the text.
  void OnMail(HMessage& record) override;
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override { return CreateTableSet(); }
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override { FillTable(table); }
  // Files written before the table kept the name as one text record; it is
  // still read, for the owning exam mode, so the user's choice survives.
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  void SetDefaults() override {
    m_map.clear();
    m_tookOldRecord = false;
  }
  std::unique_ptr<MetaTableSet> CreateTableSet();
  void FillTable(MetaTable& table);
  void PrepareRead() {}
  // The owning exam mode's default; true when the map changed (the parent
  // saves then).
  bool EnsureDefault();
  // An emergency-medicine mode gets its fixed template; true when the map
  // changed. Any other mode: false.
  bool ApplyEmDefault(int32_t examModeId);
  void CopyMapping(int32_t targetExamModeId, int32_t sourceExamModeId);
  const std::map<int32_t, std::string>& Map() const { return m_map; }
  const std::string& GetCurrentName() const { return m_currentName; }
  // The last read met the older text record (the parent saves the new form).
  bool TookOldRecord() const { return m_tookOldRecord; }

 private:
  int32_t ExamMode() { return static_cast<int32_t>(NotifyParentData(NOTIFY_PRESET_EXAM_MODE, 0)); }
  void TakeName(const char* text);
  std::string m_currentName;
  std::map<int32_t, std::string> m_map;
  bool m_tookOldRecord = false;
};

// Which PW trace parameters an exam mode computes, kept as the block
// "PW Parameter" of the exam mode's file: one row of 18 integer columns
// (the exam mode, then one 0/1 column per parameter in record order).
// 26607 stores a record and saves the file at once; 26608 copies it out.
class HPWParameterPresetSvr : public HMetaDataPresetServer {
 public:
  enum : int32_t { MAIL_STORE = PW_MAIL_STORE_PRESET, MAIL_FETCH = PW_MAIL_FETCH_PRESET };
  HPWParameterPresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override { WriteRows(table); }
  // The one row of the record.
  void WriteRows(MetaTable& table);
  // Only PS and ED on.
  void SetDefaults() override;
  const HPWAutoTraceParameterData& GetRecord() const { return m_record; }
  void SetRecord(const HPWAutoTraceParameterData& record) { m_record = record; }

 private:
  HPWAutoTraceParameterData m_record;
};

// The exam mode's PW trace record in its exchange file: it starts from the
// record the exam mode keeps and answers no store or fetch mails itself.
class HPWParameterModeExportPresetSvr : public HPWParameterPresetSvr {
 public:
  HPWParameterModeExportPresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override { HMetaDataPresetServer::OnMail(record); }
};

class HMeasPackDefEx;
class HObGAFGTablePreSvr_Compatible;

// The user packages an exam mode offers beside the built-in ones, and which
// is its default: the block "MEAS_STUDY_DATA" of the exam mode's file, one
// P2Exam row (package id, default 0/1, type flag) per user package in the
// definition manager's order. F4Lib rows are read without effect, and the
// table is written empty.
// In an exam mode's exchange file (ids given) the block holds P2Exam alone,
// and the rows read name packages through the renumbering of the pool's
// exchange file read before it, a package missing there keeping its id.
class HMeasStudyPresetSvrEx : public HMetaDataPresetServer {
 public:
  HMeasStudyPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId,
                        const std::map<int32_t, int32_t>* ids = nullptr);
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void LoadTables(const MetaTableSet& list) override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override { WriteRows(table); }
  // A P2Exam row per user package of the exam mode, in the manager's order.
  void WriteRows(MetaTable& table);
  void SetDefaults() override {}

 protected:
  int32_t ExamMode() { return static_cast<int32_t>(NotifyParentData(NOTIFY_PRESET_EXAM_MODE, 0)); }
  // The package a P2Exam row names (through the renumbering in an exchange
  // file), a copy of it when it is of a built-in family another exam mode
  // already offers; null when the row names none. The row's default mark
  // goes into isDefault.
  const HMeasPackDefEx* PackageOfRow(const MetaTable& table, const MetaRow& row, bool& isDefault);

 private:
  int32_t PackageId(int32_t stored) const;
  // Null in an exam mode's own file.
  const std::map<int32_t, int32_t>* m_ids;
};

// Who the stores ask the user's questions of; without one, nothing held is
// given up.
class HInfoHandlerStrategy;
void SetMeasPresetQuestions(HInfoHandlerStrategy* handler);

// The exam mode's packages in its exchange file. A user package read that
// has the name of another user package of its own family held here asks the
// user: OK puts the one read in the other's place in every exam mode and
// drops the other; Cancel offers the one held here and drops the one read.
class HMeasStudyExportModePresetSvrEx : public HMeasStudyPresetSvrEx {
 public:
  // No map (an export) reads ids as they are.
  HMeasStudyExportModePresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId, const std::map<int32_t, int32_t>* ids);
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
};

// A package counts as its own family when it holds no study or its first
// study belongs to no built-in package family (property 1 neither 0 nor 1);
// a package of a built-in family is copied before a second exam mode takes it.
bool MeasPackageTypeFlag(const HMeasPackDefEx& package);

// The measurement presets of one exam mode.
class HMeasPresetSvr : public HDataServerBase {
 public:
  HMeasPresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}
  HRptTemplateExamMapSvr* GetTemplateMap() const { return m_map; }
  HPWParameterPresetSvr* GetPWParameters() const { return m_pw; }
  HMeasStudyPresetSvrEx* GetPackages() const { return m_packages; }

 private:
  HMeasStudyPresetSvrEx* m_packages;
  HObGAFGTablePreSvr_Compatible* m_oldObTables;
  HRptTemplateExamMapSvr* m_map;
  HPWParameterPresetSvr* m_pw;
};

// Stores of the system folder that the measurement side owns: the options
// (HMeasOptionPresetSvr.h) and the result window positions.
// Where the result window stood in each image layout: the layout key, the
// window's top-left corner on the screen (-1: not set), width and height.
struct HResultWindowPos {
  int32_t key = 0;
  int32_t x = -1;
  int32_t y = -1;
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const HResultWindowPos&) const = default;
};
constexpr int32_t kResultWindowLayoutKeys = 9;
constexpr int32_t RESULT_WINDOW_POS_SERVER_ID = 2156;

enum HResultWindowPosMail : int32_t {
  // Data: a std::vector<HResultWindowPos>, filled from the store.
  MEAS_MAIL_LOAD_RESULT_POSITIONS = 26401,
  // Data: the same, kept and written to the store's file.
  MEAS_MAIL_SAVE_RESULT_POSITIONS = 26402,
};

// The placements are the rows of the table "RstPosi" in "ResultWndPos.PSD",
// in list order; one whose corner is unset is kept in memory, never on file.
class HResultWindowPositionSvr : public HMetaDataPresetServer {
 public:
  HResultWindowPositionSvr(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  // A load replaces the placements held with the file's.
  bool ReadRecords(HIOBuffer& s) override;
  void SetDefaults() override { m_positions.clear(); }
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override { return CreateDescription(); }
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t) override { LoadRow(table, row); }
  void PrepareTable(MetaTable& table) override { SaveTable(table); }
  const std::vector<HResultWindowPos>& Positions() const { return m_positions; }

  // The five integer columns: mode, left, top, width, height.
  static std::unique_ptr<MetaTableSet> CreateDescription();
  // A row with its corner set joins the list; a column the row lacks keeps
  // its start value (mode 0, corner unset, size 0).
  void LoadRow(const MetaTable& table, const MetaRow& row);
  // A row for each placement whose corner is set.
  void SaveTable(MetaTable& table) const;

 private:
  std::vector<HResultWindowPos> m_positions;
};
// ----------------------------------------------------------- OB tables

// The OB table store's object and mails live with the GA calculator
// (HGACalculator.h), which asks the store too.

// The value form of a user table that the store keeps, writes and hands to
// the GA calculator lives with the model (HObTables.h).
// The wrapping sum the file keeps beside a table; -1 for no table.
int32_t ObTableCheckValue(const HCustomObTable& table);

// A user-defined OB formula (HCustomObFormulaInfo, HGACalculator.h): 712
// bytes on file, field by field.
constexpr uint32_t kObFormulaBytes = 712;
void EncodeObFormula(const HCustomObFormulaInfo& f, uint8_t* out);
void DecodeObFormula(const uint8_t* in, HCustomObFormulaInfo& f);

// The machine's custom OB tables and formulas: site data, kept on restore.
class HObGAFGTablePreSvr : public HDataServerBase {
 public:
  HObGAFGTablePreSvr(HObject* parent, int32_t objectId, int32_t serverId, bool load = true);
  void OnMail(HMessage& record) override;
  bool ReadData(HIOBuffer& s) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override {}
  const std::vector<HCustomObTable>& Tables() const { return m_tables; }
  const std::vector<HCustomObFormulaInfo>& Formulas() const { return m_formulas; }
  void AddOrChange(const HCustomObTable& table, bool addWhenAbsent);
  void RemovePart(const HObTablePartRemoval& removal);
  void ReplaceFormulas(const std::vector<HCustomObFormulaInfo>& formulas);
  // Tables of an older file taken in: one with the item and table id of a
  // table held here gives that table the parts it carries, any other is
  // added; the calculator hears of each. True when anything was taken.
  bool MergeTables(const std::vector<HCustomObTable>& tables);

 protected:
  // The block's records into the lists, without telling the calculator.
  bool ReadOwnBlock(HIOBuffer& s);

 private:
  bool ReadTableGroup(HIOBuffer& s);
  bool ReadGroup(HIOBuffer& s, uint32_t group, uint32_t& countOut, uint32_t countTag);
  void TellCalculator(int32_t mail, intptr_t data);

  std::vector<HCustomObTable> m_tables;
  std::vector<HCustomObFormulaInfo> m_formulas;
  int32_t m_tableCount = 0;
  int32_t m_formulaCount = 0;
};

// The OB tables that older exam-mode measurement files kept in themselves
// (block 2051): read when met and merged into the machine's OB table store,
// which saves them; it writes nothing, so the block leaves the exam mode's
// file when that is saved. Formulas of such a block are not taken over.
// The tables go to the store given; without one, to the store of the OB
// table object id found when the block is read.
class HObGAFGTablePreSvr_Compatible : public HObGAFGTablePreSvr {
 public:
  HObGAFGTablePreSvr_Compatible(HObject* parent, int32_t objectId, int32_t serverId,
                                HObGAFGTablePreSvr* target = nullptr)
      : HObGAFGTablePreSvr(parent, objectId, serverId, false), m_target(target) {
    SetFileName("");
    SetListed(false);
  }
  void OnMail(HMessage& record) override { HDataServerBase::OnMail(record); }
  bool ReadData(HIOBuffer& s) override;
  bool WriteData(HIOBuffer&) override { return true; }
  // Whether the last block read gave the store anything.
  bool Merged() const { return m_merged; }

 private:
  HObGAFGTablePreSvr* m_target;
  bool m_merged = false;
};

// Old measurement ids of an imported exam mode to the ids they get here.
using HMeasIdMap = std::map<int32_t, int32_t>;

// The exam-independent part of an exam mode's measurement export.
class HMeasExamFreeExportModeDataSvr;

class HMeasCommonExportModeDataSvr : public HPlainDataServer {
 public:
  HMeasCommonExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId);
  bool IsLoaded() const { return m_loaded; }
  // The renumbering of the definitions read from the file.
  void TakeIdMap(HMeasIdMap& ids);
  HMeasExamFreeExportModeDataSvr* GetExportData() const { return m_free; }

 private:
  HMeasExamFreeExportModeDataSvr* m_free;
  bool m_loaded = false;
};

// The exam mode's own part of its measurement exchange file: its user
// packages and its PW trace record. Made under the exam mode's node, it
// takes that record from the exam mode's presets and hands it back when it
// goes, so that an import installs what it read.
class HMeasExportModeDataSvr : public HPlainDataServer {
 public:
  // Loads its file only when a map is given (an import).
  HMeasExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId, const HMeasIdMap* ids);
  ~HMeasExportModeDataSvr() override;

 private:
  HMeasStudyExportModePresetSvrEx* m_packages;
  HPWParameterModeExportPresetSvr* m_pw;
};
