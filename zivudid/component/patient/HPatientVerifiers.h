#pragma once
// The input checks of the patient and DICOM screens' edit boxes, the checks
// that patient records from outside (worklist entries) must pass, and the
// question a send task asks about a destination file that exists.
#include <cstdint>
#include <string>

#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

class HPatientRecord;
struct HPatientBasicRecord;
struct HPatientStudyRecord;
struct HPatientSeriesRecord;

class HIPAddrVerifier : public HEditCtrlVerifier {
 public:
  bool Verify(const char* text) override;
  bool IsCharValid(char c) override { return Accepts(static_cast<unsigned char>(c)); }
  bool Accepts(unsigned char c) const { return (c >= '0' && c <= '9') || c == '.'; }
  HEditCtrlVerifier* Clone() const override { return new HIPAddrVerifier; }
};

class HStudyIdVerifier : public HEditCtrlVerifier {
 public:
  explicit HStudyIdVerifier(bool allowWildcards = false) : m_wildcards(allowWildcards) {}
  bool IsCharValid(char c) override { return Accepts(static_cast<unsigned char>(c)); }
  bool Accepts(unsigned char c) const;
  bool IsTextValid(const char* inserted) override;
  HEditCtrlVerifier* Clone() const override { return new HStudyIdVerifier(m_wildcards); }

 private:
  bool m_wildcards;
};

// The patient ID and name rules of the registration page: control bytes 14
// to 23 and the separators the archive and DICOM use are refused; "*" and
// "?" only where a search allows wildcards; double-byte characters pass.
class HPatientIdVerifier : public HEditCtrlVerifier {
 public:
  explicit HPatientIdVerifier(bool allowWildcards = false) : m_wildcards(allowWildcards) {}
  bool IsCharValid(char c) override { return Accepts(static_cast<unsigned char>(c)); }
  bool Accepts(unsigned char c) const;
  bool IsTextValid(const char* inserted) override;
  HEditCtrlVerifier* Clone() const override { return new HPatientIdVerifier(m_wildcards); }
  // Whether any two neighbouring bytes of the text form a Chinese character.
  virtual bool ContainsChineseCharacter(const char* text) const;

 private:
  bool m_wildcards;
};

class HPatientNameVerifier : public HEditCtrlVerifier {
 public:
  explicit HPatientNameVerifier(bool allowWildcards = false) : m_wildcards(allowWildcards) {}
  bool IsCharValid(char c) override { return Accepts(static_cast<unsigned char>(c)); }
  bool Accepts(unsigned char c) const;
  bool IsTextValid(const char* inserted) override;
  HEditCtrlVerifier* Clone() const override { return new HPatientNameVerifier(m_wildcards); }

 private:
  bool m_wildcards;
};

// The patient name of a query: everything but the archive's path separator;
// double-byte characters pass whole.
class HQueryPatientNameVerifier : public HEditCtrlVerifier {
 public:
  bool IsCharValid(char c) override { return Accepts(static_cast<unsigned char>(c)); }
  static bool Accepts(unsigned char c) { return c != '\\'; }
  bool IsTextValid(const char* inserted) override;
  HEditCtrlVerifier* Clone() const override { return new HQueryPatientNameVerifier; }
};

// A folder path of a drive: letters, digits, ":", "\\" and "_".
class HPathVerifier : public HEditCtrlVerifier {
 public:
  bool IsCharValid(char c) override { return Accepts(static_cast<unsigned char>(c)); }
  static bool Accepts(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '\\' ||
           c == '_';
  }
  bool IsTextValid(const char* inserted) override { return !inserted || AllValid(inserted); }
  HEditCtrlVerifier* Clone() const override { return new HPathVerifier; }
};

// A whole number from the minimum to the maximum, both included, while it is
// typed as when it is finished; the empty text is not a value.
class HStrictIntVerifier : public HIntVerifier {
 public:
  HStrictIntVerifier(int32_t min, int32_t max) : HIntVerifier(min, max), m_min(min), m_max(max) {
    SetAllowEmpty(false);
  }
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HStrictIntVerifier(m_min, m_max); }

 private:
  int32_t m_min, m_max;
};

// The accession number: control bytes 14 to 23 and the archive's path
// separator are refused.
class HAccessionNumberVerifier : public HEditCtrlVerifier {
 public:
  bool IsCharValid(char c) override { return Accepts(static_cast<unsigned char>(c)); }
  static bool Accepts(unsigned char c) { return !(c >= 14 && c <= 23) && c != '\\'; }
  bool IsTextValid(const char* inserted) override { return !inserted || AllValid(inserted); }
  HEditCtrlVerifier* Clone() const override { return new HAccessionNumberVerifier; }
};

// Validation error codes.
enum HValidationError : int32_t {
  VALIDATE_NO_PATIENT_ID = 0,
  VALIDATE_BAD_PATIENT_ID = 1,
  VALIDATE_BAD_NAME = 2,
  VALIDATE_BAD_BIRTH_DATE = 3,
  VALIDATE_BAD_STUDY_ID = 4,
  VALIDATE_BAD_AGE = 5,
  VALIDATE_BAD_HEIGHT = 6,
  VALIDATE_BAD_WEIGHT = 7,
  VALIDATE_FUTURE_LMP = 8,
};

// The interface language as the patient code knows it: 13 allows long last
// names and names export folders by the pinyin of the patient's name.
void SetValidationLanguage(int32_t languageCode);
int32_t GetValidationLanguage();
// The code of the last failed check; a later success does not reset it.
int32_t GetLastValidationError();

bool ValidatePatientRecord(const HPatientRecord& record);
bool ValidateBasicInfo(const HPatientBasicRecord& basic);
bool ValidateStudyInfo(const HPatientStudyRecord& study);
bool ValidateSeriesInfo(const HPatientSeriesRecord& series);
bool ValidatePatientId(const char* text);
bool ValidateFirstName(const char* text);
bool ValidateMiddleName(const char* text);
bool ValidateLastName(const char* text, int32_t languageCode);
bool ValidateBirthDate(int32_t packedDate);
bool ValidateStudyId(const char* text);
bool ValidateAge(int32_t value, int32_t unit);
bool ValidateHeight(float value);
bool ValidateWeight(float value);
bool ValidateNotFuture(int32_t packedDate);

// The question about an existing destination file: filled on the task
// thread, run on the application thread while the task waits. The screens
// make the dialog (Run) and store the answer.
class HFileConflictPrompt : public HTaskMessage {
 public:
  enum Answer : int32_t { LEAVE = 0, OVERWRITE = 1, LEAVE_ALL = 2, OVERWRITE_ALL = 3, CANCEL = 4 };

  void SetPath(const char* path) {
    if (path) m_path = path;
  }
  const std::string& GetPath() const { return m_path; }
  int32_t GetAnswer() const { return m_answer; }
  void Execute() override { Run(); }

 protected:
  virtual void Run() = 0;
  void SetAnswer(int32_t answer) { m_answer = answer; }

 private:
  std::string m_path;
  int32_t m_answer = LEAVE;
};
