#pragma once
// The report template store of the measurement report presets: the stored
// templates (what the file holds) and the working copies the report pages
// and the reports read, answered by mail, and the block that keeps them as
// one pair of template-table blocks and one pair of item-table blocks per
// template.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"
#include "zivudid/component/report/presets/HReportPresetDataInterface.h"
#include "zivudid/component/report/presets/HReportTemplateTables.h"

constexpr int32_t REPORT_TEMPLATE_STORE_ID = 2147;
// The templates of the older layout in the common measurement presets.
constexpr int32_t OLDER_REPORT_TEMPLATE_STORE_ID = 2160;
constexpr int32_t kReportTemplateServerNumber = 2129;
constexpr size_t kMaxReportTemplates = 50;

enum HReportTemplateMail : int32_t {
  RPT_TEMPLATE_MAIL_HAS = 26409,
  RPT_TEMPLATE_MAIL_FIND_EXAM_MODE = 26425,
  RPT_TEMPLATE_MAIL_COPY_STORED = 26428,
  RPT_TEMPLATE_MAIL_RESET = 26429,
  RPT_TEMPLATE_MAIL_SET = 26598,
  RPT_TEMPLATE_MAIL_COPY_WORKING = 26605,
  RPT_TEMPLATE_MAIL_COPY_EXAM_MODE = 26606,
  RPT_TEMPLATE_MAIL_COPY_OF_KEY = 26609,
};

// Where the store learns the current exam mode's template key; the preset
// tree installs it (the exam-mode stores lie above this layer).
class HReportTemplateKeySource {
 public:
  virtual ~HReportTemplateKeySource() = default;
  virtual std::string CurrentExamModeKey() = 0;
};
// The source every store asks that was given none of its own (the patient
// application installs one as it starts); returns the one it replaces.
HReportTemplateKeySource* SetReportTemplateKeySource(HReportTemplateKeySource* source);

class HReportTemplatePresetDataCompatibleInterface : public HReportPresetDataInterface {
 public:
  HReportTemplatePresetDataCompatibleInterface();
  ~HReportTemplatePresetDataCompatibleInterface() override;
  HReportTemplatePresetDataCompatibleInterface(const HReportTemplatePresetDataCompatibleInterface&) = delete;
  HReportTemplatePresetDataCompatibleInterface& operator=(const HReportTemplatePresetDataCompatibleInterface&) = delete;

  // Mails; data and result as the mail record carries them.
  intptr_t HasTemplate(const std::string* key) const;
  void Reset() override;
  HReportTemplate* FindExamModeTemplate() const;
  void CopyStoredTemplates(HReportTemplateList* out) const;
  // False (and the working list as it was) for more than 50 templates.
  bool SetPresetData(const HReportTemplateList* list);
  // The same for the list the mail carries; the result 1 when taken.
  void SetPresetData(HMessage& mail) override;
  void CopyWorkingTemplates(HReportTemplateList* out) const;
  HReportTemplate* CopyExamModeTemplate() const;
  HReportTemplate* CopyTemplateByKey(const std::string& key) const;

  void RebuildWorkingTemplates();
  void CommitWorkingTemplates();
  void ReplaceStoredTemplates(const HReportTemplateList& list);
  void ClearStoredTemplates() { DeleteReportTemplates(m_stored); }

  // The tables of the stored list, through a proxy made for the one call.
  std::unique_ptr<MetaTableSet> BuildTemplateTableSet() override;
  std::unique_ptr<MetaTableSet> BuildItemTableSet(int32_t templateIndex) override;
  // The template table and every item table in one set.
  std::unique_ptr<MetaTableSet> BuildTableSet() override;
  int32_t GetTemplateCount() const override { return static_cast<int32_t>(m_stored.size()); }
  void LoadTable(const MetaTableSet& set, size_t index) override;
  void LoadTableSet(const MetaTableSet& set) override;
  void OnLoadFinished() override;

  const HReportTemplateList& Stored() const { return m_stored; }
  const HReportTemplateList& Working() const { return m_working; }
  void SetKeySource(HReportTemplateKeySource* source) { m_keySource = source; }

 protected:
  virtual std::unique_ptr<HReportTemplatePresetDataPersistenceProxy> CreateProxy() const;

 private:
  HReportTemplate* CopyOf(const HReportTemplate& t) const;
  template <typename Call>
  auto WithProxy(Call call);

  HReportTemplateList m_stored;
  HReportTemplateList m_working;
  // Its own source, else the installed one.
  HReportTemplateKeySource* KeySource() const;
  HReportTemplateKeySource* m_keySource = nullptr;
};

// The older layout's templates, read to be handed over once.
class HKT30ReportTemplatePresetDataCompatibleInterface final : public HReportTemplatePresetDataCompatibleInterface {
 protected:
  std::unique_ptr<HReportTemplatePresetDataPersistenceProxy> CreateProxy() const override;
};

class HReportTemplatePresetServer : public HMetaDataPresetServer {
 public:
  HReportTemplatePresetServer(HObject* parent, int32_t objectId = REPORT_TEMPLATE_STORE_ID,
                              int32_t serverId = kReportTemplateServerNumber);
  ~HReportTemplatePresetServer() override;

  void OnMail(HMessage& record) override;
  bool ReadRecords(HIOBuffer& stream) override;
  bool WriteRecords(HIOBuffer& stream) override;
  void SetDefaults() override;

  // The table-shaped framework's fixed schema plays no part here.
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override { return nullptr; }
  void ApplyRow(const MetaTable&, const MetaRow&, int32_t) override {}
  void PrepareTable(MetaTable&) override {}

  HReportTemplatePresetDataCompatibleInterface& GetTemplateData() { return *m_data; }
  // The key source stays the caller's.
  void SetKeySource(HReportTemplateKeySource* source) { m_data->SetKeySource(source); }

 protected:
  // A store of its own kind of data; without the shipped templates it holds
  // none by default.
  HReportTemplatePresetServer(HObject* parent, int32_t objectId, int32_t serverId,
                              std::unique_ptr<HReportTemplatePresetDataCompatibleInterface> data, bool shipsTemplates);

 private:
  std::unique_ptr<HReportTemplatePresetDataCompatibleInterface> m_data;
  bool m_shipsTemplates;
};

// The older layout's store in the common measurement presets: 26428 hands
// its templates out; 26429 empties it and saves, so that its file hands them
// over once.
class HKT30ReportTemplatePresetSvr final : public HReportTemplatePresetServer {
 public:
  HKT30ReportTemplatePresetSvr(HObject* parent, int32_t objectId = OLDER_REPORT_TEMPLATE_STORE_ID,
                               int32_t serverId = kReportTemplateServerNumber);
  void OnMail(HMessage& record) override;
};

// The templates the system ships (data/report/templates.tsv), new and
// caller-owned.
void AuthoredReportTemplates(HReportTemplateList& out);
// A copy of the template (an empty one for none) that lists every report
// study of the catalogue: what a template that lists no studies reports.
std::unique_ptr<HReportTemplate> WithEveryReportStudy(const HReportTemplate* t);
// The key of the shipped template a factory exam mode uses; empty for none.
std::string DefaultReportTemplateKey(int32_t examModeId);
