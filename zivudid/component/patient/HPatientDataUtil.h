#pragma once
// Plain functions shared by the patient screens, the archive, the exam
// states and the send code: generated IDs, exam and sex texts, obstetric
// dating, age limits, body surface area, lengths, export names and the
// recent-entry lists of the registration page. They report by their result
// and never show a message.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/peripheral/file/HFileUtil.h"

class HDBMeasManage;
class HInfoHandlerStrategy;
class HPatientArchives;
class HTaskObject;
class HPatientRecord;
struct HPatientQueryRecord;

// "%Y%m%d%H%M%S" and a four-digit counter (modulo 10000), cut to size - 1;
// false for no buffer or an empty result.
bool MakeTimeStampId(char* buffer, int32_t size);

// What every registration completes in a checked record before it becomes
// an exam: series number "1", a time-stamp ID for an empty one, new UIDs
// for empty study and series IDs, the exam (and series) time now when it
// has none, and the LMP taken from an EDD input date given as a date.
void CompleteExamRecord(HPatientRecord& record);
// A date as the records pack it (year << 16 | month << 8 | day), and the
// date of a record's millisecond time.
int32_t PackedDate(const HDate& date);
HDate DateOfMs(int64_t ms);

// "OB" ... "PED"; "CART", "KDY", "MSK" and "NRV" for the sub-kinds 11, 6, 23
// and 24; empty for no application.
const char* ExamTypeText(int32_t examType, int32_t subKind);
// The sex codes (0 male, 1 female, 2 and 3 the neutered ones, 4 unknown):
// the key the language table translates, "" for any other code.
constexpr int32_t kSexCodeCount = 5;
const char* SexCodeKey(int32_t code);
const char* SexCodeToText(int32_t code);
// DICOM's Patient's Sex of a sex code: a neutered animal keeps its M or F,
// and Patient's Sex Neutered (0010,2203) tells it apart; unknown is O.
const char* SexToDicomLetter(int32_t code);
// "ALTERED" for the neutered codes, "" for any other: a male or a female
// may or may not be altered, so the record does not know.
const char* SexToDicomNeutered(int32_t code);
// Back from both: "M" 0 and "F" 1, the neutered codes when the second text
// is "ALTERED"; any other letter 4.
int32_t DicomLetterToSex(const char* letter, const char* neutered = nullptr);
const char* ObDateKindText(int32_t kind);
// The untranslated text of an archive error code of the transfer and
// DICOM tasks; "Failed" for an unknown one (8 included).
const char* ArchiveErrorKey(int32_t code);
// The same, translated.
const char* ArchiveErrorText(int32_t code);
// What a DICOM task's row says for the code: the translated text above.
inline const char* GetTaskErrorText(int32_t code) { return ArchiveErrorText(code); }
// The exam type code of its exact name ("ABD" 4 ... "URO" 5); 8 for none.
int32_t ExamTypeFromText(const char* text);

// The age of an animal born on the date, at today's date: whole years from
// 365 days on, else whole months from 30 days on, else days (units 21003,
// 21002, 21000). False, outputs untouched, for a missing output, an invalid
// date or one after today.
bool AgeFromDate(HDate birth, int32_t* value, int32_t* unit);
// The same from a packed date; value -1 and unit 21003 first.
bool ComputeAgeFromBirth(int32_t packed, int32_t* value, int32_t* unit);

// DICOM DA, TM and DT texts. Each writer empties its buffer first and
// writes only into a buffer with room for the whole text.
bool DateToDicomText(HDate date, char* buffer, int32_t size);
bool PackedDateToDicomText(int32_t packed, char* buffer, int32_t size);
// Exactly eight digits forming a valid date; packed is 0 otherwise.
bool DicomTextToPackedDate(const char* text, int32_t& packed);
bool DicomTextToDate(const char* text, HDate& date);
bool TimeToDicomText(HTime time, char* buffer, int32_t size);
// "HH", "HHMM", "HHMMSS" and fractions after the seconds; a missing part
// is 0. False for an empty text or hours, minutes or seconds out of range.
bool DicomTextToTime(const char* text, HTime& time);
// size: in, the buffer's; -1 when the value cannot be written, 15 when the
// buffer is too small for the fourteen digits.
bool DateTimeToDicomText(const HDateTime& dateTime, char* buffer, int32_t& size);
// DICOM AS ("003Y"): the leading number and the unit of the last letter
// (D 21000, W 21001, M 21002, otherwise years). False, nothing set, for a
// text of two characters or fewer.
bool ParseDicomAge(int32_t& value, int32_t& unit, const char* text);
// The non-empty parts c, a, b in this order joined by the separator, cut to
// size - 1 characters; DICOM makes a person name of (first, middle, last).
void JoinPersonName(const char* a, const char* b, const char* c, char* buffer, int32_t size, char separator);

// The five switches of a converted picture's information line.
struct HOverlayInfoSwitches {
  bool name = true;
  bool id = true;
  bool age = true;
  bool ageUnit = true;  // the unit's letter after the number
  bool sex = true;
};
// The information line of a converted picture: the patient's name (last,
// first, middle), ID, age and sex as the switches select, two spaces
// apart. What the record does not hold (no name, age -1, a sex code out of
// range) is left out; the unit goes only with its number.
void BuildOverlayInfoLine(const HPatientRecord& record, std::string& text, const HOverlayInfoSwitches& switches);

bool IsAgeWithinLimit(int32_t value, int32_t unit);
float CalcBsaFromWeight(float weight, int32_t weightUnit);
float CalcBsaFromWeightAndHeight(float weight, int32_t weightUnit, float height, int32_t heightUnit);
// The value in the display unit: feet and inches for 3004 and 3003, else
// the converted value with the unit's decimals and name.
bool FormatLength(float value, int32_t unit, int32_t displayUnit, char* buffer, int32_t size);

// A DICOM send record: its number, when it was made and its SOP instance UID.
struct HSendRecord {
  int32_t number = 0;
  HDateTime dateTime;
  std::string sopInstanceUid;
};
void NextSendRecord(HSendRecord& record);
void ResetSendRecordCounter();

// Obstetric dating (packed dates). kind 0 LMP, 1 IVF, 2 previous exam
// (extra = its age in days), 3 BBT, 4 EDD. Each leaves out unchanged and
// answers false when a date or the age is not valid.
bool CalcGestationalAge(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra);
bool CalcEddFromObDate(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra);
bool CalcLmpFromEdd(int32_t& out, int32_t edd, int32_t reference);
bool CalcLmpFromObDate(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra);
bool CalcAgeFromEdd(int32_t& out, int32_t edd, int32_t reference);
bool CalcConceptionDate(int32_t& out, int32_t obDate, int32_t kind, int32_t reference, int32_t extra);
bool IsObDateValid(int32_t obDate, int32_t kind, int32_t extra, int32_t reference);
bool IsLmpPairValid(int32_t lmp, int32_t reference);

// The exam of the record (patient ID, study and series UIDs) is stored.
bool ExamExists(const HPatientRecord& record, HInfoHandlerStrategy* reporter, bool useDefaultArchives);
// TAG_LMP from the entered OB date, its kind and TAG_InputGA, at the study date.
void UpdateDerivedLmp(HPatientRecord& record);
// A new exam takes the OB date of the patient's latest OB exam while it
// still applies (its LMP not more than 315 days back).
void CarryOverObDate(HPatientArchives* archives, HPatientRecord& record);

// Recent entries of the registration page (diagnosticians, referring
// physicians, operators): at most 21 kept, the oldest dropped first.
void AddRecentEntry(std::vector<std::vector<std::string>>& lists, const char* text, int32_t index);

// destination + "\" + last name + ID, then + "\" + exam type + date-time,
// every part made file-name safe; in language 13 the name and ID are spelt
// by their pinyin. false (and the needed length in length)
// when it does not fit, or when the patient folder would be longer than
// 256 characters.
bool MakeExportExamFolder(const HPatientRecord& record, const char* destination, char* out, int32_t& length);
bool MakeExportFileName(const HPatientRecord& record, int32_t number, int32_t fileType, char* out, int32_t& length);

// The same names for a stored exam, found by its series index in the
// archive; the length is -1 when the exam cannot be read.
bool GetExportExamFolder(const char* archiveFolder, int32_t seriesIndex, const char* destination, char* out,
                         int32_t& length, HInfoHandlerStrategy* reporter);
bool GetExportFilePath(HPatientArchives* archives, int32_t seriesIndex, int32_t number, int32_t fileType,
                       const char* destination, char* out, int32_t& length);

// The exam's reports into the folder (made when missing), one per fetus of
// an OB exam, named by MakeExportFileName with the numbers 1, 2, ...; the
// patient application names the files it writes after them, and appends
// their paths to files. The current exam's reports come from
// its running measurements, another exam's from its stored ones in the
// archives (none: the current archives). False for report types 27 and 28,
// an empty folder or one longer than 254 characters, and at the first
// report that could not be written.
bool ExportReports(const HPatientRecord& record, const char* folder, int32_t reportType,
                   std::vector<std::string>& files, HPatientArchives* archives = nullptr);

// The reports of the archives' exam of that series, as ExportReports
// writes them; false when the archives do not hold the exam.
bool ExportSeriesReports(HPatientArchives* archives, int32_t seriesIndex, const char* folder, int32_t reportType,
                         std::vector<std::string>& files);

// Deletes the listed files of the key's exam with their rows (into the
// recycle bin when it is on), in the given archives, the archives of a
// folder, or the current archives.
bool DeleteExamFiles(HPatientArchives* archives, const HPatientQueryRecord& key,
                     const std::vector<std::string>& paths);
bool DeleteExamFiles(const char* archiveFolder, const HPatientQueryRecord& key,
                     const std::vector<std::string>& paths);
bool DeleteExamFiles(const HPatientQueryRecord& key, const std::vector<std::string>& paths);

// True once the task that copies is cancelled, failed or asked to stop.
// Each copying task asks about itself: tasks copy side by side on their
// workers, so one process-wide "current" task would stop the wrong copy.
bool IsCopyTaskStopping(HTaskObject& task);
// Stops a file copy between its blocks once its task stops; the copy then
// leaves no partial file.
class HCopyTaskStopper : public HFileUtilProgressNotify {
 public:
  explicit HCopyTaskStopper(HTaskObject& task) : m_task(task) {}
  int32_t OnProgress(uint64_t total, uint64_t done) override;

 private:
  HTaskObject& m_task;
};

// The disc-burn call-back of the archive: the files staged below
// "TempCDROMArchives" go to the same places below the disc root. 0 when the
// burn was accepted, 2 when refused, -1 when no list was made.
int32_t BurnArchiveFiles(const char* discRoot, const std::vector<std::string>& files, int32_t job);
