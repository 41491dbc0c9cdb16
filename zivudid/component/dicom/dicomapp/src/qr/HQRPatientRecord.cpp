// The local patient record of a retrieved instance, from the store's rows.
#include <cstdlib>

#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

using namespace DcmAppStruct;

namespace {

HDate DateOf(const std::string& text) {
  const std::string checked = CheckedDicomDate(text);
  if (checked.empty()) return HDate();
  return HDate::HDateYMD(std::atoi(checked.substr(0, 4).c_str()), std::atoi(checked.substr(4, 2).c_str()),
                         std::atoi(checked.substr(6, 2).c_str()));
}

// Hours, minutes and seconds from the first six characters; missing or
// unreadable parts are 0.
HTime TimeOf(const std::string& text) {
  int32_t parts[3] = {};
  for (size_t i = 0; i < 3; ++i)
    for (size_t k = i * 2; k < i * 2 + 2 && k < text.size(); ++k)
      if (text[k] >= '0' && text[k] <= '9') parts[i] = parts[i] * 10 + (text[k] - '0');
  HTime t = HTime::HTimeHMS(parts[0], parts[1], parts[2], 0);
  return t.IsValid() ? t : HTime(0);
}

// "012Y": the number and the unit by the last character.
void AgeOf(const std::string& text, int32_t& value, int32_t& unit) {
  if (text.empty()) return;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || v < 0 || v > 999) return;
  value = static_cast<int32_t>(v);
  const char last = text.back();
  unit = last == 'D' ? 21000 : last == 'W' ? 21001 : last == 'M' ? 21002 : 21003;
}

float NumberOf(const std::string& text) {
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  return end == text.c_str() ? 0.0f : v;
}

}  // namespace

std::vector<HQRTreeRecord> HQRArchives::TopLevelTree(const HDBTableDef& tree, int32_t key) {
  std::vector<HQRTreeRecord> rows;
  if (!IsOpen()) return rows;
  HQRTreeRecord row;
  HQRPersistTree object(tree, &row);
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_MultiQR_TreeID", key));
  where.AddAnd(MakeIntEqual("TAG_MultiQR_ParentUID", 0));
  for (bool more = m_session->Query(&where, &object); more; more = m_session->Query(nullptr, &object))
    rows.push_back(row);
  return rows;
}

void HQRArchives::FillExamFile(const std::string& sopUid, HExamFileRecord& file) {
  ImgRecord image;
  GetImage(sopUid, image);
  file.TAG_InstanceNumber = std::atoi(image.instanceNumber.c_str());
  file.TAG_SOPInstanceUID = image.sopInstanceUid;
}

void HQRArchives::FillPatientRecord(const std::string& sopUid, HPatientRecord& record) {
  ImgRecord image;
  GetImage(sopUid, image);
  SeriesRecord series;
  GetSeries(image.seriesInstanceUid, series);
  record.series->TAG_SeriesNumber = series.seriesNumber;
  record.series->TAG_SeriesID = series.seriesInstanceUid;
  record.series->TAG_SeriesInstanceUID = series.seriesInstanceUid;
  HDate seriesDate;
  HTime seriesTime(0);
  for (const HQRTreeRecord& node : TopLevelTree(Series_MultiQR, series.key)) {
    if (node.TAG_MultiQR_Tag == QRTag(0x0008, 0x0021)) seriesDate = DateOf(node.TAG_MultiQR_Value);
    if (node.TAG_MultiQR_Tag == QRTag(0x0008, 0x0031)) seriesTime = TimeOf(node.TAG_MultiQR_Value);
  }
  if (!seriesDate.IsNull()) record.series->TAG_SeriesDateTime = DateTimeToMs(HDateTime(seriesDate, seriesTime));

  QueryResult study;
  GetStudy(series.studyInstanceUid, study);
  record.study->TAG_Accession = study.accessionNumber;
  record.study->TAG_StudyID = study.studyInstanceUid;
  record.study->TAG_Discription = study.examDescription;
  record.basic->TAG_PatientsFirstName = study.firstName;
  record.basic->TAG_PatientsMiName = study.middleName;
  record.basic->TAG_PatientsLastName = study.lastName;
  record.basic->TAG_PatientID = study.patientId;
  record.basic->TAG_PatientsSex = study.sex;
  HDate studyDate;
  HTime studyTime(0);
  for (const HQRTreeRecord& node : TopLevelTree(MultiQR, GetStudyIndex(study.studyInstanceUid))) {
    const std::string& v = node.TAG_MultiQR_Value;
    switch (node.TAG_MultiQR_Tag) {
      case QRTag(0x0008, 0x0020): studyDate = DateOf(v); break;
      case QRTag(0x0008, 0x0030): studyTime = TimeOf(v); break;
      case QRTag(0x0008, 0x0090): record.study->TAG_RefPhy = v; break;
      case QRTag(0x0008, 0x1080): record.series->TAG_AdmDiagnosisDescription = v; break;
      case QRTag(0x0010, 0x0030): {
        const HDate birth = DateOf(v);
        if (!birth.IsNull()) record.basic->TAG_Birth = (birth.GetYear() << 16) | (birth.GetMonth() << 8) | birth.GetDay();
        break;
      }
      case QRTag(0x0010, 0x1000): record.basic->TAG_OtherPatientID = v; break;
      case QRTag(0x0010, 0x1010): AgeOf(v, record.study->TAG_PatientsAgeValue, record.study->TAG_PatientsAgeUnit); break;
      case QRTag(0x0010, 0x1020):
        record.study->TAG_Height = NumberOf(v);
        record.study->TAG_HeightUnit = 3001;
        break;
      case QRTag(0x0010, 0x1030):
        record.study->TAG_Weight = NumberOf(v);
        record.study->TAG_WeightUnit = 8000;
        break;
      case QRTag(0x0010, 0x2160): record.basic->TAG_PatientEthnicGroup = v; break;
      case QRTag(0x0010, 0x21B0): record.series->TAG_AdditionalPatientsHistorys = v; break;
      case QRTag(0x0010, 0x4000): record.series->TAG_Comment = v; break;
      default: break;
    }
  }
  if (!studyDate.IsNull()) record.study->TAG_StudyDateTime = DateTimeToMs(HDateTime(studyDate, studyTime));
}
