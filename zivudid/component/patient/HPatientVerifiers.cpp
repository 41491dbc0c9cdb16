/*
 * Checks patient data both as text for an edit box and as whole records. The verifier classes
 * judge single bytes in Accepts, and their text checks walk a string with it, stepping over
 * double-byte characters where a field allows them. The Validate functions reuse those verifiers,
 * add limits of length, range and date, and leave the code of a failed check in g_lastError. The
 * record checks chain the field checks with &&, so the first failing field ends the chain and its
 * code is the one left to read.
 */
#include "zivudid/component/patient/HPatientVerifiers.h"

#include <cstring>

#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/widgets/ime/HPinYinTool.h"

namespace {
// 0 is also VALIDATE_NO_PATIENT_ID, so the value means something only after a check has returned
// false.
int32_t g_lastError = 0;
int32_t g_language = 1;

bool Fail(int32_t code) {
  g_lastError = code;
  return false;
}

bool IsLead(unsigned char c) { return c >= 0x80; }

// Every character passes, double-byte characters as a whole.
template <class Check>
bool EachChar(const char* text, Check check) {
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) {
    // The second byte of a double-byte character is skipped because it can equal an ASCII
    // separator, such as 0x5C for the backslash, which the check would refuse. A lead byte at the
    // very end has no partner and goes to the check alone.
    if (IsLead(*p) && p[1]) {
      ++p;
      continue;
    }
    if (!check(*p)) return false;
  }
  return true;
}

bool Wildcard(unsigned char c) { return c == '*' || c == '?'; }
}  // namespace

bool HIPAddrVerifier::Verify(const char* text) {
  for (const char* p = text; p && *p; ++p)
    if (!Accepts(static_cast<unsigned char>(*p))) return false;
  return true;
}

bool HStudyIdVerifier::Accepts(unsigned char c) const {
  if (Wildcard(c)) return m_wildcards;
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// No double-byte skipping here: a byte from 0x80 up is in none of the accepted ranges, so one such
// character refuses the whole text.
bool HStudyIdVerifier::IsTextValid(const char* inserted) {
  for (const char* p = inserted; p && *p; ++p)
    if (!Accepts(static_cast<unsigned char>(*p))) return false;
  return true;
}

bool HPatientIdVerifier::Accepts(unsigned char c) const {
  if (Wildcard(c)) return m_wildcards;
  return !(c >= 14 && c <= 23) && c != '\\';
}

bool HPatientIdVerifier::ContainsChineseCharacter(const char* text) const {
  if (!text) return false;
  // The readings' table is held while the text is looked at.
  HPinYinTool::Load();
  bool found = false;
  // Moves one byte at a time, so bytes A B C give the pairs AB and BC, and a pair may span two
  // characters. A text of one byte yields no pair and gives false.
  for (const char* p = text; !found && p[0] && p[1]; ++p) {
    const char pair[] = {p[0], p[1], 0};
    found = HPinYinTool::IsChineseText(pair);
  }
  // The loop ends by its condition instead of returning, so this call matches the Load above
  // whether or not a character was found.
  HPinYinTool::Unload();
  return found;
}

bool HPatientIdVerifier::IsTextValid(const char* inserted) {
  return EachChar(inserted, [this](unsigned char c) { return Accepts(c); });
}

bool HPatientNameVerifier::Accepts(unsigned char c) const {
  if (IsLead(c)) return true;
  if (Wildcard(c)) return m_wildcards;
  return !(c >= 14 && c <= 23) && c != ',' && c != '=' && c != '\\' && c != '^';
}

bool HPatientNameVerifier::IsTextValid(const char* inserted) {
  return EachChar(inserted, [this](unsigned char c) { return Accepts(c); });
}

bool HQueryPatientNameVerifier::IsTextValid(const char* inserted) {
  return EachChar(inserted, [](unsigned char c) { return Accepts(c); });
}

bool HStrictIntVerifier::IsTextValid(const char* text) {
  if (!text || !HIntVerifier::IsTextValid(text)) return false;
  if (!*text) return true;
  // The leading digits, judged as soon as they pass the maximum, so that a
  // long run cannot wrap round.
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    // With a maximum of 150, "1500" is refused at its fourth digit.
    if (!negative && value > m_max) return false;
    // Only a number with a minus gets this far, as m_max cannot exceed INT32_MAX. Stopping here
    // keeps further digits from overflowing the 64-bit value.
    if (value > int64_t{INT32_MAX} + 1) break;
  }
  return negative || value <= m_max;
}

void SetValidationLanguage(int32_t languageCode) { g_language = languageCode; }
int32_t GetValidationLanguage() { return g_language; }
int32_t GetLastValidationError() { return g_lastError; }

bool ValidatePatientId(const char* text) {
  if (!text || !*text) return Fail(VALIDATE_NO_PATIENT_ID);
  // The limit counts bytes, so 64 allows 32 double-byte characters. Wildcards are off, so an ID
  // with "*" or "?" is refused.
  if (std::strlen(text) > 64 || !HPatientIdVerifier(false).IsTextValid(text)) return Fail(VALIDATE_BAD_PATIENT_ID);
  return true;
}

bool ValidateFirstName(const char* text) {
  if (!text || std::strlen(text) > 30 || !HPatientNameVerifier(true).IsTextValid(text)) return Fail(VALIDATE_BAD_NAME);
  return true;
}

bool ValidateMiddleName(const char* text) {
  // At most one byte: an empty middle name passes, while a double-byte character, being two bytes,
  // does not.
  if (!text || std::strlen(text) >= 2) return Fail(VALIDATE_BAD_NAME);
  if (*text && !HPatientNameVerifier(true).Accepts(static_cast<unsigned char>(*text))) return Fail(VALIDATE_BAD_NAME);
  return true;
}

bool ValidateLastName(const char* text, int32_t languageCode) {
  const size_t limit = languageCode == 13 ? 64 : 30;
  if (!text || std::strlen(text) > limit || !HPatientNameVerifier(true).IsTextValid(text)) return Fail(VALIDATE_BAD_NAME);
  return true;
}

bool ValidateBirthDate(int32_t packedDate) {
  // Accepted before any conversion; another value that PackedDateToDay turns into 0 is refused
  // below.
  if (packedDate == -1) return true;
  const HDate today = CurrentDateTime().date;
  const int32_t day = PackedDateToDay(packedDate);
  // Before today, and not before the same day 150 years ago.
  if (!day || day >= today.DayNumber() || day < today.AddYears(-150).DayNumber()) return Fail(VALIDATE_BAD_BIRTH_DATE);
  return true;
}

bool ValidateStudyId(const char* text) {
  if (!text || !*text || std::strlen(text) > 64 || !HStudyIdVerifier(false).IsTextValid(text))
    return Fail(VALIDATE_BAD_STUDY_ID);
  return true;
}

bool ValidateAge(int32_t value, int32_t unit) {
  // Only these two units have a ceiling, and it is inclusive: 1800 and 150 pass, 1801 and 151 do
  // not.
  if ((unit == 21002 && value > 1800) || (unit == 21003 && value > 150)) return Fail(VALIDATE_BAD_AGE);
  return true;
}

bool ValidateHeight(float value) {
  if (value < -1.0f || value > 999.901f) return Fail(VALIDATE_BAD_HEIGHT);
  return true;
}

bool ValidateWeight(float value) {
  if (value < -1.0f || value > 999.901f) return Fail(VALIDATE_BAD_WEIGHT);
  return true;
}

bool ValidateNotFuture(int32_t packedDate) {
  const int32_t day = PackedDateToDay(packedDate);
  // Unlike a birth date, a date that converts to 0 passes here, and so does today.
  if (day && day > CurrentDateTime().date.DayNumber()) return Fail(VALIDATE_FUTURE_LMP);
  return true;
}

bool ValidateBasicInfo(const HPatientBasicRecord& basic) {
  // The limit for the last name follows g_language at the time of the call, so
  // SetValidationLanguage has to run before the records are checked.
  return ValidatePatientId(basic.TAG_PatientID.c_str()) && ValidateFirstName(basic.TAG_PatientsFirstName.c_str()) &&
         ValidateMiddleName(basic.TAG_PatientsMiName.c_str()) &&
         ValidateLastName(basic.TAG_PatientsLastName.c_str(), g_language) && ValidateBirthDate(basic.TAG_Birth);
}

bool ValidateStudyInfo(const HPatientStudyRecord& study) {
  return ValidateStudyId(study.TAG_StudyID.c_str()) && ValidateAge(study.TAG_PatientsAgeValue, study.TAG_PatientsAgeUnit) &&
         ValidateHeight(study.TAG_Height) && ValidateWeight(study.TAG_Weight);
}

bool ValidateSeriesInfo(const HPatientSeriesRecord& series) { return ValidateNotFuture(series.TAG_LMP); }

bool ValidatePatientRecord(const HPatientRecord& record) {
  return ValidateBasicInfo(record.basic.fields) && ValidateStudyInfo(record.study.fields) &&
         ValidateSeriesInfo(record.series.fields);
}
