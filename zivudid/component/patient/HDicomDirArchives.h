#pragma once
// A DICOM medium browsed as a patient archive: the DICOMDIR's records become
// rows of a database of our own in the converted-database cache (or the
// copy made when the same DICOMDIR was last seen), then browsed read-only.
// The archive's folder is the medium's root ("E:"); the series' folders lie
// below it and the images are read where the medium keeps them.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"

class DcmItem;

class HDicomDirArchives : public HPatientArchives {
 public:
  using HExamFilesInfo = HExamFileRecord;
  // One exam of the medium as its records give it.
  struct HExamFullInfo {
    HPatientRecord record;
    HPatientInfoEx trees;  // the study's and the series' key/value rows
    std::vector<HExamFilesInfo> files;
  };

  // The archive of the medium that holds the path.
  explicit HDicomDirArchives(const std::string& path);
  ~HDicomDirArchives() override;
  // The medium's DICOMDIR through the cache of converted databases.
  bool Open(HInfoHandlerStrategy* reporter);
  bool IsDicomDir() const override { return true; }
  // The cache's database at path, imported from the DICOMDIR when the file
  // is not there yet; browsed read-only from then on.
  bool OpenAt(const std::string& path, int32_t flag, HInfoHandlerStrategy* reporter) override;
  // The DICOMDIR's exams as rows of the open session, in one transaction:
  // all of them, or none when a record, a file it names or a row fails.
  bool ImportDicomDir(const std::string& path, HInfoHandlerStrategy* reporter);
  // The exam a DICOM image file describes by its own attributes (patient,
  // study, series and the file's row), read as a medium's image is; false
  // when the file does not read or is no exam an archive keeps (no patient,
  // study or series identity; a structured report). Free of any database:
  // it runs on any thread.
  static bool ReadImageFile(const std::string& path, HExamFullInfo& exam);

 private:
  // The steps on the current entry.
  void ReadPatientRecord(const DcmItem* record);
  void ReadStudyRecord(const DcmItem* record);
  void ReadSeriesRecord(const DcmItem* record);
  bool ReadImageRecord(const DcmItem* record);
  void ReadPatientFromImage(const DcmItem* data);
  void ReadStudyFromImage(const DcmItem* data);
  void ReadSeriesFromImage(const DcmItem* data);
  static void ReadFileRecord(const DcmItem* data, HExamFilesInfo& file);
  // The one item of a sequence of the data set; none for none or several.
  static const DcmItem* OnlyItem(const DcmItem* data, uint16_t group, uint16_t element);
  // The referenced study of the data set into the study tree.
  void ReadReferencedStudy(const DcmItem* data);
  // Whether the current entry is an exam; its dates completed.
  bool CompleteExamEntry();
  // The current entry onto the list when it is an exam.
  void TakeCurrentEntry();
  // The steps on the database.
  bool SaveExams();
  bool AddExamRecord(HExamFullInfo& entry);
  bool AddExamFiles(int32_t patient, int32_t study, int32_t series, std::vector<HExamFilesInfo>& files);

  std::vector<HExamFullInfo> m_exams;
  HExamFullInfo m_current;
};
