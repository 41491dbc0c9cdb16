#pragma once
// The query/retrieve client's result store: every study, series and image
// answer a remote archive gave, kept in an in-memory database so that the
// dialog lists, filters and drills down without asking again. The tables
// are saved in "DicomCheck.pid" in the temporary patient folder when the
// store ends and read back when it starts, so the answers follow a restart;
// a damaged saved copy is set aside and the store starts empty. Damage
// met while running (never a refused statement) makes the store start over
// from the saved copy.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/HStoreRecovery.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRTables.h"

class DcmDataset;
class HDBSession;
class HPatientRecord;
struct HExamFileRecord;

// The working database's receiver of errors.
class HQRArchivesException : public HStoreDamageNotify {
 public:
  using HStoreDamageNotify::HStoreDamageNotify;
};

class HQRArchives {
 public:
  static constexpr const char* kFileName = "DicomCheck.pid";
  static constexpr const char* kInMemory = ":memory:";

  // In the patient side's temporary folder.
  HQRArchives();
  // The working database in memory unless a path is given (tests look at
  // a working file); after damage it is always in memory.
  explicit HQRArchives(std::string folder, const char* workingPath = kInMemory);
  ~HQRArchives();
  HQRArchives(const HQRArchives&) = delete;
  HQRArchives& operator=(const HQRArchives&) = delete;

  bool IsOpen() const;
  std::string FilePath() const;
  bool SaveToFile();
  bool SavedCopySetAside() const { return m_setAside; }
  // How often damage met while running made the store start over.
  int32_t Recoveries() const { return m_recovery.Recoveries(); }

  bool ClearAll();
  // One answer row each; the row's key is filled in.
  bool SaveStudyRow(DcmAppStruct::QueryResult& row);
  bool SaveSeriesRow(DcmAppStruct::SeriesRecord& row);
  bool SaveImageRow(DcmAppStruct::ImgRecord& row);

  // The answers of a C-FIND, one row each with its attribute tree, in one
  // transaction. A study query's answers replace everything held; series
  // and image answers are added below the parents named (never those the
  // answers name). The list may be absent.
  bool SaveStudyResults(const std::vector<const DcmDataset*>* answers);
  bool SaveSeriesResults(const std::vector<const DcmDataset*>* answers, const std::string& studyUid);
  bool SaveImageResults(const std::vector<const DcmDataset*>* answers, const std::string& seriesUid,
                        const std::string& studyUid);
  // The studies the keys match, by exam date (empty dates first); with
  // retrieved set only those a retrieve filed images of, else only those
  // never retrieved. Studies without a UID are never listed.
  void QueryStudies(const DcmAppStruct::SearchKeyWords& keys, std::vector<DcmAppStruct::QueryResult>& out,
                    int32_t retrieved);

  // The series of a study, or the images of a series, whose own UID is not
  // empty, in stored order (the vector is emptied first).
  void GetSeriesList(const std::string& studyUid, std::vector<DcmAppStruct::SeriesRecord>& out);
  void GetImageList(const std::string& seriesUid, std::vector<DcmAppStruct::ImgRecord>& out);
  // The first row of that UID; a reset record (sex code 4) when none.
  void GetStudy(const std::string& studyUid, DcmAppStruct::QueryResult& out);
  void GetSeries(const std::string& seriesUid, DcmAppStruct::SeriesRecord& out);
  void GetImage(const std::string& sopUid, DcmAppStruct::ImgRecord& out);
  // 0 for an empty UID or no such study.
  int32_t GetStudyIndex(const std::string& studyUid);
  bool DeleteImage(const DcmAppStruct::ImgRecord& image);
  bool DeleteSeries(const DcmAppStruct::SeriesRecord& series);
  // Every series and image below the study go; the study row stays.
  bool DeleteStudyContents(const DcmAppStruct::QueryResult& study);
  // One more image of the study was filed by a retrieve.
  bool IncreaseRetrieveStatus(const std::string& studyUid);

  // What the archive answered for a received instance, as the local exam
  // file and the local patient, study and series rows: the level rows,
  // and the study's and series' attribute trees for the dates, the birth
  // date, age, size and weight and the patient's further texts.
  void FillExamFile(const std::string& sopUid, HExamFileRecord& file);
  void FillPatientRecord(const std::string& sopUid, HPatientRecord& record);

 private:
  // The top-level tree rows of a level row, in stored order.
  std::vector<HQRTreeRecord> TopLevelTree(const HDBTableDef& tree, int32_t key);
  bool DeleteLevel(const HDBTableDef& level, const char* uidColumn, const std::string& uid, const HDBTableDef& tree,
                   int32_t key);
  bool OpenWorkingDatabase(const char* path);
  void Load();
  // The operation on the working database, once more after a start-over
  // when it met damage; false without a database.
  bool WithRecovery(const std::function<bool()>& operation);

  // Before the session, whose receiver notes damage with it.
  HStoreRecovery m_recovery;
  std::unique_ptr<HDBSession> m_session;
  std::string m_folder;
  bool m_setAside = false;
};
