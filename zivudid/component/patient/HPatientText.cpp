/*
 * Builds one display line from an exam record in a single pass, appending the selected parts to
 * the caller's string.
 */
#include "zivudid/component/patient/HPatientText.h"

#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HUnits.h"

void ComposePatientText(const HPatientRecord& record, std::string& out, bool showName, bool showId, bool showAge,
                        bool showSex, bool) {
  out.clear();
  if (IsAnonymousPatientId(record.basic->TAG_PatientID.c_str())) return;
  if (showName) {
    for (const std::string* part :
         {&record.basic->TAG_PatientsLastName, &record.basic->TAG_PatientsFirstName, &record.basic->TAG_PatientsMiName}) {
      if (part->empty()) continue;
      // A comma goes between parts that are present, so "A", an empty first name and "C" give
      // "A,C".
      if (!out.empty()) out += ',';
      out += *part;
    }
    if (!out.empty()) out += ' ';
  }
  if (showId) out += record.basic->TAG_PatientID;
  // An age of zero or less counts as not known and is left out together with its unit; a unit
  // without a name leaves the bare number.
  if (showAge && record.study->TAG_PatientsAgeValue > 0) {
    out += ' ';
    out += std::to_string(record.study->TAG_PatientsAgeValue);
    if (const char* unit = GetUnitName(record.study->TAG_PatientsAgeUnit)) out += unit;
  }
  if (showSex) {
    const char* sex = SexCodeToText(record.basic->TAG_PatientsSex);
    if (sex && *sex) {
      out += ' ';
      out += sex;
    }
  }
}
