#pragma once
// The custom report studies: one user-made tree of report items (studies,
// groups, and the results a report shows) kept as one table "CS" in the
// block of the measurement report presets' file. The preset pages never
// edit the held tree: they ask for a copy (26597) and hand their edited
// copy back (26598), which replaces it.
#include <cstdint>
#include <memory>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"
#include "zivudid/component/report/presets/HReportItems.h"
#include "zivudid/component/report/presets/HReportPresetDataInterface.h"

constexpr int32_t REPORT_CUSTOM_STUDY_STORE_ID = 2146;
constexpr int32_t kReportCustomStudyServerNumber = 2132;

enum HReportCustomStudyMail : int32_t {
  // Data: the sender's item manager, filled with a copy of the held tree.
  RPT_CUSTOM_STUDY_MAIL_GET = 26597,
  // Data: the sender's item manager, whose copy replaces the held tree.
  RPT_CUSTOM_STUDY_MAIL_SET = 26598,
};

class HReportCustomStudyDataCompatibleInterface : public HReportCustomStudyDataInterface {
 public:
  HReportCustomStudyDataCompatibleInterface();
  void OnLoadFinished() override {}
  void SetPresetData(HMessage& mail) override;
  void GetPresetData(HMessage& mail) override;
  std::unique_ptr<MetaTableSet> BuildTableSet() override;
  // The rows of the set's first table are added to the held tree.
  void LoadTableSet(const MetaTableSet& set) override;
  // A fresh manager: the tree is its root alone.
  void Reset() override;
  const HCompatibleItemManager& Items() const { return *m_items; }

 private:
  std::unique_ptr<HCompatibleItemManager> m_items;
};

class HReportCustomStudyPresetServer : public HMetaDataPresetServer {
 public:
  HReportCustomStudyPresetServer(HObject* parent, int32_t objectId = REPORT_CUSTOM_STUDY_STORE_ID,
                                 int32_t serverId = kReportCustomStudyServerNumber);
  void OnMail(HMessage& record) override;
  bool ReadRecords(HIOBuffer& stream) override;
  void SetDefaults() override { m_data.Reset(); }

  // The framework's fixed schema plays no part: the table set is the data's,
  // read whole and written whole.
  std::unique_ptr<MetaTableSet> CollectTableSet() override { return m_data.BuildTableSet(); }
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override { return nullptr; }
  void ApplyRow(const MetaTable&, const MetaRow&, int32_t) override {}
  void PrepareTable(MetaTable&) override {}

  HReportCustomStudyDataCompatibleInterface& GetData() { return m_data; }

 private:
  HReportCustomStudyDataCompatibleInterface m_data;
};
