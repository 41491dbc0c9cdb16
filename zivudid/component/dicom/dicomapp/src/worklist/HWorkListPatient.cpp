#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListPatient.h"

#include <cstdlib>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

std::string Text(const DcmItem& item, uint16_t group, uint16_t element, size_t longest) {
  std::string text;
  if (!item.FindString(group, element, text)) return {};
  // Values are padded to an even length.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  if (text.size() > longest) text.resize(longest);
  return text;
}

// Exactly eight digits of a real date, packed as year, month and day.
bool ReadDate(const std::string& text, int32_t& packed) {
  if (text.size() != 8) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const int32_t y = std::atoi(text.substr(0, 4).c_str()), m = std::atoi(text.substr(4, 2).c_str()),
                d = std::atoi(text.substr(6, 2).c_str());
  if (!HDate::IsValidYMD(y, m, d)) return false;
  packed = (y << 16) | (m << 8) | d;
  return true;
}

std::string Cut(std::string text, size_t longest) {
  if (text.size() > longest) text.resize(longest);
  return text;
}

const DcmItem* FirstStep(const DcmDataset& answer) {
  auto* steps = dynamic_cast<const DcmSequenceOfItems*>(answer.FindElement(0x0040, 0x0100));
  return steps && steps->Card() > 0 ? steps->GetItem(0) : nullptr;
}

}  // namespace

int32_t SpeciesOfDescription(const std::string& description) {
  std::string text;
  for (char c : description) text += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  if (text.find_first_not_of(' ') == std::string::npos) return -1;
  // The registration's species (0 dog to 4 sheep) by their common, Latin and
  // clinical names; any other animal is "Other".
  static const struct {
    const char* word;
    int32_t species;
  } kWords[] = {{"canis", 0},  {"canine", 0}, {"dog", 0},   {"bos taurus", 3}, {"bovine", 3}, {"cattle", 3},
                {"cow", 3},    {"felis", 1},  {"feline", 1}, {"cat", 1},        {"equus", 2},  {"equine", 2},
                {"horse", 2},  {"ovis", 4},   {"ovine", 4},  {"sheep", 4}};
  // Cattle before cat: the one word holds the other.
  for (const auto& w : kWords)
    if (text.find(w.word) != std::string::npos) return w.species;
  return 5;
}

void SplitWorklistPersonName(const std::string& text, std::string& last, std::string& first, std::string& middle) {
  last.clear();
  first.clear();
  middle.clear();
  std::string group;
  size_t start = 0;
  for (int i = 0; i < 3 && group.empty() && start <= text.size(); ++i) {
    size_t end = text.find('=', start);
    if (end == std::string::npos) end = text.size();
    group = text.substr(start, end - start);
    start = end + 1;
  }
  if (group.size() > 64) group.resize(64);
  std::string* parts[] = {&last, &first, &middle};
  const size_t longest[] = {30, 30, 1};
  size_t at = 0;
  for (int i = 0; i < 3 && at <= group.size(); ++i) {
    size_t end = group.find('^', at);
    if (end == std::string::npos) end = group.size();
    *parts[i] = group.substr(at, std::min(end - at, longest[i]));
    at = end + 1;
  }
}

std::string WorklistDisplayName(const HWorkListRow& row) {
  // The joiner puts its third part first.
  std::string name = JoinNames(row.TAG_PatientsFirstName.c_str(), row.TAG_PatientsMiName.c_str(),
                               row.TAG_PatientsLastName.c_str(), ' ');
  if (name.size() > 44) name.resize(44);
  return name;
}

bool MapKnownElement(const DcmItem& item, const DcmElement& element, HWorkListRow& row, bool topLevel) {
  const uint16_t g = element.GetGTag(), e = element.GetETag();
  const uint32_t tag = (uint32_t(g) << 16) | e;
  int32_t packed = 0;
  if (!topLevel) {
    // The scheduled step's own attributes, read from inside its item.
    switch (tag) {
      case 0x00400002: {
        const std::string start = Text(item, g, e, 8);
        if (ReadDate(start, packed)) row.TAG_ScheduledProcedureStepStartDate = start;
        break;
      }
      case 0x00400006: row.TAG_ScheduledPerformingPhysicianName = Text(item, g, e, 64); break;
      case 0x00400007: row.TAG_ScheduledProcedureStepDescription = Text(item, g, e, 64); break;
      default: break;
    }
    return false;
  }
  switch (tag) {
    case 0x00080050: row.TAG_Accession = Text(item, g, e, 16); return true;
    case 0x00100010:
      SplitWorklistPersonName(Text(item, g, e, 64), row.TAG_PatientsLastName, row.TAG_PatientsFirstName,
                              row.TAG_PatientsMiName);
      return true;
    case 0x00100020: row.TAG_PatientID = Text(item, g, e, 64); return true;
    case 0x00100030:
      if (ReadDate(Text(item, g, e, 8), packed)) row.TAG_Birth = packed;
      return true;
    case 0x00100040:
      // A neutered animal's code follows from the (0010,2203) beside it.
      row.TAG_PatientsSex =
          DicomLetterToSex(Text(item, g, e, 16).c_str(), Text(item, 0x0010, 0x2203, 16).c_str());
      return true;
    case 0x00400006: row.TAG_ScheduledPerformingPhysicianName = Text(item, g, e, 64); return true;
    case 0x00401001: row.TAG_RequestedProcedureID = Text(item, g, e, 16); return false;
    default: return false;
  }
}

void MapKnownElements(const DcmItem& item, HWorkListRow& row, bool topLevel) {
  for (uint32_t i = 0; i < item.Card(); ++i)
    if (const DcmElement* e = item.GetElement(i)) MapKnownElement(item, *e, row, topLevel);
}

HWorkListRow WorklistRowOf(const DcmDataset& answer) {
  HWorkListRow row;
  row.TAG_PatientsSex = 4;
  MapKnownElements(answer, row, true);
  if (const DcmItem* step = FirstStep(answer)) MapKnownElements(*step, row, false);
  return row;
}

bool FillPatientFromWorklistRow(const HWorkListRow& row, const WorklistTextOf& text, HPatientRecord& record) {
  if (row.TAG_PatientID.empty() && row.TAG_PatientsLastName.empty() && row.TAG_PatientsFirstName.empty()) return false;
  record.Clear();
  HPatientBasicRecord& basic = record.basic.fields;
  basic.TAG_PatientIndex = 0;
  basic.TAG_PatientID = row.TAG_PatientID;
  basic.TAG_PatientsLastName = row.TAG_PatientsLastName;
  basic.TAG_PatientsFirstName = row.TAG_PatientsFirstName;
  basic.TAG_PatientsMiName = row.TAG_PatientsMiName;
  basic.TAG_PatientsSex = row.TAG_PatientsSex;
  basic.TAG_Birth = row.TAG_Birth;
  basic.TAG_OtherPatientID = Cut(text(0x00101000), 64);
  // An animal's species, breed and the person responsible for it, as scheduled.
  basic.TAG_AnimalSpecies = SpeciesOfDescription(text(0x00102201));
  basic.TAG_AnimalBreed = Cut(text(0x00102292), 64);
  basic.TAG_AnimalHost = Cut(text(0x00102297), 64);
  basic.TAG_PatientEthnicGroup = Cut(text(0x00102160), 16);
  HDate today;
  GetCurrentDate(today);
  int32_t value = 0, unit = 0;
  if (row.TAG_Birth > 0 && AgeFromBirthDate(row.TAG_Birth, today, value, unit)) {
    record.study->TAG_PatientsAgeValue = value;
    record.study->TAG_PatientsAgeUnit = unit;
  }
  record.study->TAG_Accession = row.TAG_Accession;
  record.study->TAG_Discription = row.TAG_ScheduledProcedureStepDescription;
  record.study->TAG_RefPhy = Cut(text(0x00080090), 64);
  // The study the server scheduled is the one the images belong to.
  record.study->TAG_StudyID = Cut(text(0x0020000D), 64);
  // Patient's Size comes in metres; the exam keeps centimetres.
  const std::string size = Cut(text(0x00101020), 16), weight = Cut(text(0x00101030), 16);
  if (!size.empty()) {
    record.study->TAG_Height = static_cast<float>(std::strtod(size.c_str(), nullptr) * 100.0);
    record.study->TAG_HeightUnit = kUnitCm;
  }
  if (!weight.empty()) {
    record.study->TAG_Weight = static_cast<float>(std::strtod(weight.c_str(), nullptr));
    record.study->TAG_WeightUnit = kUnitKg;
  }
  HPatientSeriesRecord& series = record.series.fields;
  series.TAG_PerfPhy = row.TAG_ScheduledPerformingPhysicianName;
  series.TAG_SeriesNumber = "1";
  series.TAG_IsFromWorklist = 1;
  series.TAG_AdmDiagnosisDescription = Cut(text(0x00081080), 64);
  series.TAG_MedicalAlerts = Cut(text(0x00102000), 64);
  series.TAG_ContrastAllergies = Cut(text(0x00102110), 64);
  series.TAG_AdditionalPatientsHistorys = Cut(text(0x001021B0), 1024);
  series.TAG_Comment = Cut(text(0x00104000), 1024);
  series.TAG_RequestingPhysicianName = Cut(text(0x00321032), 64);
  series.TAG_RequestingService = Cut(text(0x00321033), 64);
  series.TAG_AdmissionID = Cut(text(0x00380010), 64);
  series.TAG_CurPatLocation = Cut(text(0x00380300), 64);
  return true;
}

bool FillPatientFromWorklist(const DcmDataset& answer, HPatientRecord& record) {
  return FillPatientFromWorklistRow(
      WorklistRowOf(answer),
      [&](uint32_t tag) {
        return Text(answer, static_cast<uint16_t>(tag >> 16), static_cast<uint16_t>(tag & 0xFFFF), 1024);
      },
      record);
}
