#pragma once
// The worklist store: the answers of the latest worklist query as rows of
// WorkListPatientInfo (what the list shows and searches) and every further
// attribute as a node of the entry's MultiWorklist tree, held in an
// in-memory database, written to "Worklist.UDB" in the patient side's
// temporary folder and read back when the store is made.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HPatientTables.h"

class DcmDataset;
class HDBSession;

class HWorkListArchives {
 public:
  static constexpr const char* kDefaultFolder = "D:\\T7\\temporary\\PatientInfo";
  static constexpr const char* kFileName = "Worklist.UDB";
  static constexpr int32_t kTablesVersion = kWorklistTablesVersion;

  explicit HWorkListArchives(std::string folder = kDefaultFolder);
  ~HWorkListArchives();
  HWorkListArchives(const HWorkListArchives&) = delete;
  HWorkListArchives& operator=(const HWorkListArchives&) = delete;

  bool IsOpen() const;
  // The saved copy into the working database (none saved: true).
  bool Load();
  // The working database into the saved copy, replacing what it held.
  bool Save();
  // All entries replaced by the answers, in their order.
  bool StoreWorklist(const std::vector<std::unique_ptr<DcmDataset>>& answers);
  std::string FilePath() const;

 private:
  bool StoreAnswer(const DcmDataset& answer);
  std::unique_ptr<HDBSession> m_session;
  std::string m_folder;
};
