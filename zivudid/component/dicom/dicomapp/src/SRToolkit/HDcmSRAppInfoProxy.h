#pragma once
// Everything a structured report can say about one exam, as records found
// by key: the measured values (through the measurement switcher), patient
// and exam items, the items of the exam's application, and references to
// the exam's image files. Items are numbered; "ItemNameMap.txt" gives a
// number its key and value kind, and only mapped numbers make records.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfo.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRMeasMapping.h"
#include "zivudid/component/patient/HPatientRecord.h"

// What is read of an exam for its report, on the thread that owns the
// archive; the report is made from this alone.
struct HDcmSRExamData {
  HPatientRecord record;
  std::vector<HDcmSRMeasInfo> measured;
  struct Image {
    int32_t type = -1;  // the archive's file type
    std::string sopInstanceUid;
  };
  std::vector<Image> images;  // in instance-number order
  std::string comment;
};

// The obstetric dates of a report, by the gestation length of the exam's
// species. The report is made away from the application thread, so it does
// not use the calculator's process-wide length. Dates are packed (year *
// 65536 + month * 256 + day); a date or age it cannot form is kPackedNoDate.
class HObReportCalendar {
 public:
  explicit HObReportCalendar(int32_t gestationDays) : m_days(gestationDays) {}
  int32_t GestationDays() const { return m_days; }
  int32_t Shift(int32_t packed, int32_t days) const;
  // The age in days on the reference date of a pregnancy due on edd; none
  // outside 1 .. the gestation length.
  int32_t AgeOnDueDate(int32_t edd, int32_t reference) const;
  // The local date of a time in milliseconds.
  static int32_t DateOfMs(int64_t ms);

 private:
  int32_t m_days;
};

class HDcmSRAppInfoProxy {
 public:
  explicit HDcmSRAppInfoProxy(const HDcmSRIdLibrary& library);
  virtual ~HDcmSRAppInfoProxy() = default;
  bool CollectExamInfo(const HDcmSRExamData& exam);
  HDcmSRAppInfo* FindAppInfo(const std::string& key) const { return m_setAppInfo.Find(key); }
  const HDcmSRAppInfoSet& Records() const { return m_setAppInfo; }
  // The records, one line each, for a dump.
  std::string DumpText() const;

  bool AddItem(int32_t item, const std::string& value, int32_t unit, const std::string& qualifier);
  bool AddIntItem(int32_t item, int32_t value, int32_t unit, int32_t qualifier = 0);
  bool AddFloatItem(int32_t item, float value, int32_t unit);
  static std::string PackedDateText(int32_t packed);
  // The storage class of an archive file type; empty for a type no report
  // references.
  static const char* ImageClassUid(int32_t type);

 private:
  void AddPatientItems(const HPatientRecord& r, const std::string& comment);
  void AddObstetricItems(const HPatientRecord& r, const std::vector<HDcmSRMeasInfo>& measured);
  void AddCardiacItems(const HPatientRecord& r);
  void AddBloodPressureItems(const HPatientRecord& r);
  void AddImageItems(const std::vector<HDcmSRExamData::Image>& images);
  const HDcmSRIdLibrary& m_library;
  HDcmSRIdMapTable m_maps;
  bool m_bOtherPackage = false;
  HDcmSRAppInfoSet m_setAppInfo;
};
