#pragma once
// Where a saved file goes and what follows: the exam's series folder, a
// folder on removable media, or the series folder followed by a DICOM
// storage send, a DICOM print or a copy to network storage.
#include <cstdint>
#include <string>

#include "src/kernel/HUiObjectIds.h"

struct HExamFileRequest;
class HInfoHandlerStrategy;

class HPatientFileSaveStrategy {
 public:
  virtual ~HPatientFileSaveStrategy() = default;
  // captureArea: left, top, right, bottom.
  virtual bool Save(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
                    HInfoHandlerStrategy* reporter) = 0;
  // The file went where the strategy sends it.
  bool WasStored() const { return m_registered; }
  void SetExamTypeText(const char* text) { m_examType = text ? text : ""; }
  const std::string& GetExamTypeText() const { return m_examType; }
  const std::string& GetFileName() const { return m_fileName; }

 protected:
  // A name from the clock and a counter, with the extension of the type.
  bool PrepareFileName(HExamFileRequest& request, int32_t type);
  bool WriteFile(const int32_t* captureArea, int32_t type, int32_t flags, const char* path,
                 HInfoHandlerStrategy* reporter);
  // Saves into the exam's series folder as the host strategy does, the
  // image area alone for screen pictures.
  bool SaveLocally(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
                   HInfoHandlerStrategy* reporter);

  bool m_registered = false;
  std::string m_examType;
  std::string m_fileName;
};

class HHostArchiveSaveStrategy : public HPatientFileSaveStrategy {
 public:
  bool Save(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
            HInfoHandlerStrategy* reporter) override;
};

class HUSBSaveStrategy : public HPatientFileSaveStrategy {
 public:
  bool Save(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
            HInfoHandlerStrategy* reporter) override;
};

class HDcmStorageStrategy : public HPatientFileSaveStrategy {
 public:
  bool Save(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
            HInfoHandlerStrategy* reporter) override;

 protected:
  // Server kind, mail to the patient application, status text of a type.
  virtual int32_t ServerKind() const { return 3; }
  virtual int32_t SendMailId() const { return 25875; }
  virtual const char* StatusText(int32_t type) const;
};

class HDcmPrintSaveStrategy : public HDcmStorageStrategy {
 protected:
  int32_t ServerKind() const override { return 11; }
  int32_t SendMailId() const override { return 25876; }
  const char* StatusText(int32_t) const override { return "Sending the single frame image to DICOM print server..."; }
};

class HNetworkStorageSaveStrategy : public HPatientFileSaveStrategy {
 public:
  bool Save(int32_t type, HExamFileRequest& request, int32_t flags, const int32_t* captureArea,
            HInfoHandlerStrategy* reporter) override;
};

// The patient application's object, which takes the queued sends.
constexpr int32_t kPatientAppObjectId = PATIENT_APP_OBJECT_ID;
// Its mail that reads (9) or writes (4) the current exam's patient record.
constexpr int32_t PATIENT_MAIL_CURRENT_RECORD = 23056;
constexpr uint16_t PATIENT_RECORD_READ = 9;
constexpr uint16_t PATIENT_RECORD_WRITE = 4;
// Its exam operations: the parameter names the operation, the data its
// record. Ending the current exam (7) is also the go-ahead screens ask
// before they register another animal (answer 1 = go on).
constexpr int32_t kPatientExamOperationMail = 23055;
constexpr uint16_t kPatientOpEndExam = 7;
