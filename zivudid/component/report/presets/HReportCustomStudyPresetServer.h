#pragma once
// The store of the user's own report studies: their item tree, kept as one
// table in its block of the report presets' file. The report pages take a
// copy of the tree (26597) and hand their edited copy back (26598); the
// file is written with the report presets' next save.
#include <cstdint>
#include <memory>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"
#include "zivudid/component/report/presets/HReportItems.h"

constexpr int32_t REPORT_CUSTOM_STUDY_STORE_ID = 2146;
constexpr int32_t kReportCustomStudyServerNumber = 2132;
enum HReportCustomStudyMail : int32_t {
  RPT_STUDY_MAIL_GET = 26597,
  RPT_STUDY_MAIL_SET = 26598,
};

class HReportCustomStudyPresetServer : public HMetaDataPresetServer {
 public:
  HReportCustomStudyPresetServer(HObject* parent, int32_t objectId = REPORT_CUSTOM_STUDY_STORE_ID,
                                 int32_t serverId = kReportCustomStudyServerNumber);
  void OnMail(HMessage& record) override;
  bool ReadRecords(HIOBuffer& stream) override;
  bool WriteRecords(HIOBuffer& stream) override;
  void SetDefaults() override { m_studies = std::make_unique<HCompatibleItemManager>(); }

  std::unique_ptr<MetaTableList> GetTables() override { return nullptr; }
  void ApplyRow(const MetaTable&, const MetaRow&, int32_t) override {}
  void FillTable(MetaTable&) override {}

  const HCompatibleItemManager& GetStudies() const { return *m_studies; }

 private:
  std::unique_ptr<HCompatibleItemManager> m_studies = std::make_unique<HCompatibleItemManager>();
};
