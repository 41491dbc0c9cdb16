#pragma once
// The rows of the query/retrieve result store as plain records (a study, a
// series, an image), the search the dialog hands over, and the sex code the
// store, the filter and the query senders share with its conversions.
#include <cstdint>
#include <string>

namespace DcmAppStruct {

struct QueryResult {
  virtual ~QueryResult() = default;
  int32_t key = 0;
  std::string patientId, lastName, firstName, middleName, scheduledPhysician;
  int32_t sex = 0;
  std::string birthDate, accessionNumber, examDate, examDescription, studyId, examTime, studyInstanceUid;
  int32_t retrieveStatus = 0;
};

struct SeriesRecord {
  virtual ~SeriesRecord() = default;
  int32_t key = 0;
  std::string modality, seriesNumber, relatedInstances, studyInstanceUid, seriesInstanceUid;
};

struct ImgRecord {
  virtual ~ImgRecord() = default;
  int32_t key = 0;
  std::string instanceNumber, sopClassUid, relatedGeneralSopClassUid, seriesInstanceUid, sopInstanceUid,
      studyInstanceUid;
};

struct SearchKeyWords {
  virtual ~SearchKeyWords() = default;
  std::string patientId, patientName, accessionNumber, dateFrom, dateTo, furtherKeyName, furtherKeyValue;
};

}  // namespace DcmAppStruct

// Sex codes: 0 male, 1 female, 2 male neutered, 3 female neutered, 4 not given.
enum HQRSexCode : int32_t { QR_SEX_MALE = 0, QR_SEX_FEMALE = 1, QR_SEX_MALE_NEUTERED = 2, QR_SEX_FEMALE_NEUTERED = 3,
                            QR_SEX_UNKNOWN = 4 };

// The translated display texts, compared without regard to case, give 0 to
// 3; any other text 4.
int32_t SexCodeFromText(const char* text);
