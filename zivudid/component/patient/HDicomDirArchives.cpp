// A DICOM medium browsed as a patient archive: the DICOMDIR's records become
// rows of a database of our own in the temporary folder, and the images are
// read where the medium keeps them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmCharset.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "src/kernel/HMd5.h"
#include "zivudid/component/patient/HPatTeleArchivesMng.h"
#include "zivudid/component/patient/HArchiveSql.h"
#include "zivudid/component/patient/HDicomDirArchives.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// A Part 10 file read whole; its data set stays valid while the reader lives.
class DcmFileReader {
 public:
  bool Read(const std::string& path) {
    char* bytes = nullptr;
    m_size = ReadWholeFile(path.c_str(), bytes);
    m_bytes.reset(bytes);
    if (m_size <= 0) return false;
    if (!DcmDict::Instance().IsLoaded()) DcmDict::Instance().Load(true);
    DcmMemBuffer stream(true, m_bytes.get(), static_cast<uint64_t>(m_size));
    m_file.TransferInit();
    const DcmStatus& status = m_file.Read(stream);
    m_file.TransferEnd();
    if (status.IsError() || !m_file.GetDataset()) return false;
    // Every text in the program's bytes, read by the set its record or
    // data set names.
    DcmCharset::ReadItemTexts(*m_file.GetDataset(), "",
                              [](const std::string& utf8) { return GetDBHost().LocalFromUtf8(utf8); });
    return true;
  }
  DcmItem* Dataset() const { return m_file.GetDataset(); }
  int64_t Size() const { return m_size; }

 private:
  std::unique_ptr<char[]> m_bytes;
  int64_t m_size = 0;
  DcmFile m_file;
};

std::string Text(const DcmItem* item, uint16_t group, uint16_t element) {
  std::string text;
  if (!item || !item->FindString(group, element, text)) return {};
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return text.substr(start);
}

// "YYYYMMDD", exactly eight digits and a real date.
bool ParseDate(const std::string& text, HDate& date) {
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const int32_t y = std::atoi(text.substr(0, 4).c_str()), m = std::atoi(text.substr(4, 2).c_str()),
                d = std::atoi(text.substr(6, 2).c_str());
  date = HDate::HDateYMD(y, m, d);
  return date.IsValid() && date.GetYear() == y && date.GetMonth() == m && date.GetDay() == d;
}

// "HHMMSS", missing parts 0.
HTime ParseTime(const std::string& text) {
  const auto part = [&](size_t at) {
    return text.size() >= at + 2 ? std::atoi(text.substr(at, 2).c_str()) : 0;
  };
  const HTime time = HTime::HTimeHMS(part(0), part(2), part(4), 0);
  return time.IsValid() ? time : HTime::HTimeHMS(0, 0, 0, 0);
}

int64_t StoredDateTime(const std::string& date, const std::string& time) {
  HDate day;
  return ParseDate(date, day) ? DateTimeToMs(HDateTime(day, ParseTime(time))) : 0;
}

// A step of a file ID is made of what DICOM allows there: A-Z, 0-9 and "_"
// (so no "..", no drive, no separator of the host).
bool IsFileIdStep(const std::string& step) {
  if (step.empty()) return false;
  for (const char c : step)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The file ID's steps ("\" between them), each a plain name; none for an ID
// that leaves the medium's root or names nothing.
bool FileIdSteps(std::string id, std::vector<std::string>& steps) {
  steps.clear();
  while (!id.empty() && id.front() == '\\') id.erase(0, 1);
  size_t start = 0;
  while (start <= id.size()) {
    const size_t end = id.find('\\', start);
    const std::string step = id.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!IsPlainArchiveName(step) || !IsFileIdStep(step)) return false;
    steps.push_back(step);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return !steps.empty();
}

std::string JoinSteps(const std::vector<std::string>& steps, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) out += (i ? "\\" : "") + steps[i];
  return out;
}

// The number of days of the packed birth date (year << 16 | month << 8 | day);
// false when it is no date.
bool BirthDay(int32_t packed, HDate& date) {
  if (packed < 0) return false;
  const int32_t year = packed >> 16, month = (packed >> 8) & 0xff, day = packed & 0xff;
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > HDate::DaysInMonth(year, month)) return false;
  date = HDate::HDateYMD(year, month, day);
  return true;
}

}  // namespace

bool DicomDirSeriesFolder(const std::string& root, const std::string& series, std::string& folder) {
  std::vector<std::string> steps;
  if (series.empty()) {
    folder = root;
    return true;
  }
  if (!FileIdSteps(series, steps) || series.front() == '\\') return false;
  folder = root + "\\" + series;
  return true;
}

HDicomDirArchives::HDicomDirArchives(const std::string& path)
    : HPatientArchives(path.empty() ? std::string() : path.substr(0, 1) + ":") {}

HDicomDirArchives::~HDicomDirArchives() = default;

bool HDicomDirArchives::Open(HInfoHandlerStrategy* reporter) {
  HPatTeleArchivesMng cache(this);
  return cache.OpenConverted(m_folder + "\\DICOMDIR", 0, false, reporter);
}

bool HDicomDirArchives::OpenAt(const std::string& path, int32_t flag, HInfoHandlerStrategy* reporter) {
  HFsObj fs;
  // A copy made before is only read.
  if (fs.IsFileExist(path.c_str())) return HPatientArchives::OpenAt(path, flag, reporter);
  const std::string before = m_databasePath;
  m_databasePath = path;
  bool ok = HPatientArchives::Open(nullptr) && ImportDicomDir(m_folder + "\\DICOMDIR", reporter);
  // From here on the medium's rows are only read.
  CloseSession();
  ok = ok && OpenReadOnly(reporter);
  if (!ok) {
    CloseSession();
    if (fs.IsFileExist(path.c_str())) fs.DeleteFile(path.c_str());
    m_databasePath = before;
  }
  return ok;
}

bool HDicomDirArchives::ImportDicomDir(const std::string& path, HInfoHandlerStrategy* reporter) {
  m_exams.clear();
  DcmFileReader directory;
  bool ok = directory.Read(path);
  auto* records =
      ok ? dynamic_cast<DcmSequenceOfItems*>(directory.Dataset()->FindElement(0x0004, 0x1220)) : nullptr;
  ok = records != nullptr;
  // A medium of many records takes a while: the user sees why.
  const bool box = ok && reporter && IsApplicationThread();
  if (box) reporter->ShowWait(Translate("DcmDir Parse Waiting"), Translate("Please wait..."));
  for (uint32_t i = 0; ok && i < records->Card(); ++i) {
    const DcmItem* record = records->GetItem(i);
    const std::string type = Text(record, 0x0004, 0x1430);
    HPatientRecord& r = m_current.record;
    if (type == "PATIENT") {
      TakeCurrentEntry();
      m_current = HExamFullInfo{};
      ReadPatientRecord(record);
    } else if (type == "STUDY") {
      TakeCurrentEntry();
      const HPatientBasicRecord basic = r.basic.fields;
      m_current = HExamFullInfo{};
      m_current.record.basic.fields = basic;
      ReadStudyRecord(record);
    } else if (type == "SERIES") {
      TakeCurrentEntry();
      r.series.fields = HPatientSeriesRecord{};
      m_current.trees.series = HPatientSeriesInfoEx();
      r.series->TAG_SeriesDateTime = 0;
      m_current.files.clear();
      ReadSeriesRecord(record);
    } else if (type == "IMAGE" && !r.series->TAG_SeriesID.empty()) {
      ok = ReadImageRecord(record);
    }
  }
  if (ok) {
    TakeCurrentEntry();
    ok = SaveExams();
  }
  m_exams.clear();
  if (box) reporter->CloseWait();
  if (!ok && reporter) reporter->ShowError(Translate("File Parse Failed."));
  return ok;
}

void HDicomDirArchives::TakeCurrentEntry() {
  if (!CompleteExamEntry()) return;
  m_exams.push_back(m_current);
  // The series is taken; its images may not be added twice.
  m_current.record.series->TAG_SeriesID.clear();
}

bool HDicomDirArchives::CompleteExamEntry() {
  HPatientRecord& r = m_current.record;
  if (r.basic->TAG_PatientID.empty() || r.study->TAG_StudyID.empty() || r.series->TAG_SeriesID.empty()) return false;
  if (r.series->TAG_SeriesDateTime == 0) r.series->TAG_SeriesDateTime = r.study->TAG_StudyDateTime;
  HDate birth;
  if (r.study->TAG_PatientsAgeValue == -1 && BirthDay(r.basic->TAG_Birth, birth) && r.series->TAG_SeriesDateTime != 0) {
    HDateTime seen;
    MsToDateTime(r.series->TAG_SeriesDateTime, seen);
    const int32_t days = birth.DaysBetween(seen.date);
    if (days >= 365) {
      r.study->TAG_PatientsAgeValue = days / 365;
      r.study->TAG_PatientsAgeUnit = 21003;
    } else if (days >= 30) {
      r.study->TAG_PatientsAgeValue = days / 30;
      r.study->TAG_PatientsAgeUnit = 21002;
    } else if (days >= 0) {
      r.study->TAG_PatientsAgeValue = days;
      r.study->TAG_PatientsAgeUnit = 21000;
    }
  }
  return true;
}

void HDicomDirArchives::ReadPatientRecord(const DcmItem* record) {
  auto& basic = m_current.record.basic.fields;
  const std::string name = Text(record, 0x0010, 0x0010);
  const size_t first = name.find('^');
  basic.TAG_PatientsLastName = name.substr(0, std::min<size_t>(first, 30));
  if (first != std::string::npos) {
    const size_t second = name.find('^', first + 1);
    basic.TAG_PatientsFirstName =
        name.substr(first + 1, std::min<size_t>(second == std::string::npos ? name.size() : second, first + 31) - first - 1);
    if (second != std::string::npos && second + 1 < name.size()) basic.TAG_PatientsMiName = name.substr(second + 1, 1);
  }
  basic.TAG_PatientID = Text(record, 0x0010, 0x0020);
}

void HDicomDirArchives::ReadStudyRecord(const DcmItem* record) {
  auto& study = m_current.record.study.fields;
  study.TAG_StudyDateTime = StoredDateTime(Text(record, 0x0008, 0x0020), Text(record, 0x0008, 0x0030));
  study.TAG_Accession = Text(record, 0x0008, 0x0050);
  study.TAG_StudyID = Text(record, 0x0020, 0x000D);
  study.TAG_Discription = Text(record, 0x0008, 0x1030);
}

void HDicomDirArchives::ReadSeriesRecord(const DcmItem* record) {
  // Structured reports are not exams to review.
  if (Text(record, 0x0008, 0x0060) == "SR") return;
  auto& series = m_current.record.series.fields;
  series.TAG_SeriesID = Text(record, 0x0020, 0x000E);
  series.TAG_SeriesInstanceUID = series.TAG_SeriesID;
  series.TAG_SeriesNumber = Text(record, 0x0020, 0x0011);
  series.TAG_SeriesDateTime = StoredDateTime(Text(record, 0x0008, 0x0021), Text(record, 0x0008, 0x0031));
}

bool HDicomDirArchives::ReadImageRecord(const DcmItem* record) {
  std::vector<std::string> steps;
  if (!FileIdSteps(Text(record, 0x0004, 0x1500), steps)) return false;
  const std::string path = m_folder + "\\" + JoinSteps(steps, steps.size());
  DcmFileReader file;
  if (!file.Read(path)) return false;
  const DcmItem* data = file.Dataset();
  HExamFilesInfo row;
  row.TAG_ExamFiles = steps.back();
  row.TAG_ExamFileLength = file.Size();
  if (m_current.files.empty()) {
    m_current.record.series->TAG_SeriesPath = JoinSteps(steps, steps.size() - 1);
    ReadPatientFromImage(data);
    ReadStudyFromImage(data);
    ReadSeriesFromImage(data);
  }
  ReadFileRecord(data, row);
  m_current.files.push_back(row);
  return true;
}

bool HDicomDirArchives::ReadImageFile(const std::string& path, HExamFullInfo& exam) {
  DcmFileReader file;
  if (!file.Read(path)) return false;
  const DcmItem* data = file.Dataset();
  // An image's data set holds its patient's, study's and series' attributes
  // as a medium's records do.
  HDicomDirArchives reader{std::string()};
  reader.ReadPatientRecord(data);
  reader.ReadStudyRecord(data);
  reader.ReadSeriesRecord(data);
  reader.ReadPatientFromImage(data);
  reader.ReadStudyFromImage(data);
  reader.ReadSeriesFromImage(data);
  HExamFilesInfo row;
  row.TAG_ExamFileLength = file.Size();
  ReadFileRecord(data, row);
  reader.m_current.files.push_back(row);
  if (!reader.CompleteExamEntry()) return false;
  exam = reader.m_current;
  return true;
}

void HDicomDirArchives::ReadPatientFromImage(const DcmItem* data) {
  auto& basic = m_current.record.basic.fields;
  HDate birth;
  if (ParseDate(Text(data, 0x0010, 0x0030), birth))
    basic.TAG_Birth = birth.GetYear() * 65536 + birth.GetMonth() * 256 + birth.GetDay();
  const std::string sex = Text(data, 0x0010, 0x0040);
  basic.TAG_PatientsSex = sex.empty() ? 4 : sex[0] == 'F' ? 1 : sex[0] == 'M' ? 0 : 4;
}

void HDicomDirArchives::ReadStudyFromImage(const DcmItem* data) {
  auto& study = m_current.record.study.fields;
  m_current.record.series->TAG_Comment = Text(data, 0x0010, 0x4000);
  const std::string age = Text(data, 0x0010, 0x1010);
  if (age.size() > 2) {
    const char unit = age.back();
    study.TAG_PatientsAgeUnit = unit == 'D' ? 21000 : unit == 'W' ? 21001 : unit == 'M' ? 21002 : 21003;
    study.TAG_PatientsAgeValue = std::atoi(age.c_str());
  }
  if (const std::string size = Text(data, 0x0010, 0x1020); !size.empty())
    study.TAG_Height = std::strtof(size.c_str(), nullptr);
  if (const std::string weight = Text(data, 0x0010, 0x1030); !weight.empty())
    study.TAG_Weight = std::strtof(weight.c_str(), nullptr);
  ReadReferencedStudy(data);
}

const DcmItem* HDicomDirArchives::OnlyItem(const DcmItem* data, uint16_t group, uint16_t element) {
  const auto* sequence = data ? dynamic_cast<const DcmSequenceOfItems*>(data->FindElement(group, element)) : nullptr;
  return sequence && sequence->Card() == 1 ? sequence->GetItem(0) : nullptr;
}

namespace {
// The element's text as a value of the tree node (tag group << 16 | element).
void TreeText(HPersistTree& tree, HPersistTreeNode* node, const DcmItem* item, uint16_t group, uint16_t element) {
  tree.SetString((static_cast<int64_t>(group) << 16) | element, Text(item, group, element).c_str(), node, 0);
}
}  // namespace

void HDicomDirArchives::ReadReferencedStudy(const DcmItem* data) {
  const DcmItem* ref = OnlyItem(data, 0x0008, 0x1110);
  if (!ref) return;
  HPersistTree& study = m_current.trees.study;
  HPersistTreeNode* node = study.FindNode(0x00081110, nullptr);
  if (!node) node = study.AddNode(0x00081110, nullptr);
  TreeText(study, node, ref, 0x0008, 0x1150);
  TreeText(study, node, ref, 0x0008, 0x1155);
}

void HDicomDirArchives::ReadSeriesFromImage(const DcmItem* data) {
  auto& series = m_current.record.series.fields;
  static const char* const kTypes[] = {"OB", "GYN", "CARD", "VAS", "ABD", "URO", "SMP", "PED"};
  const std::string protocol = Text(data, 0x0018, 0x1030);
  series.TAG_ExamType = 8;
  for (int32_t i = 0; i < 8; ++i)
    if (protocol == kTypes[i]) series.TAG_ExamType = i;
  m_current.record.study->TAG_RefPhy = Text(data, 0x0008, 0x0090);
  series.TAG_PerfPhy = Text(data, 0x0008, 0x1050);
  series.TAG_Operator = Text(data, 0x0008, 0x1070);
  HPersistTree& tree = m_current.trees.series;
  if (const DcmItem* request = OnlyItem(data, 0x0040, 0x0275)) {
    TreeText(tree, nullptr, request, 0x0040, 0x1001);
    HPersistTreeNode* step = tree.AddNode(0x00400100, nullptr);
    TreeText(tree, step, request, 0x0040, 0x0009);
    TreeText(tree, step, request, 0x0040, 0x0007);
  }
  if (const DcmItem* code = OnlyItem(data, 0x0040, 0x0008)) {
    HPersistTreeNode* node = tree.AddNode(0x00400008, nullptr);
    for (const uint16_t element : {0x0100, 0x0102, 0x0103, 0x0104}) TreeText(tree, node, code, 0x0008, element);
  }
  if (const DcmItem* performed = OnlyItem(data, 0x0008, 0x1111))
    series.TAG_MPPSSOPInstanceUID = Text(performed, 0x0008, 0x1155);
  ReadReferencedStudy(data);
}

void HDicomDirArchives::ReadFileRecord(const DcmItem* data, HExamFilesInfo& file) {
  file.TAG_ImgSavedDateTime = StoredDateTime(Text(data, 0x0008, 0x0012), Text(data, 0x0008, 0x0013));
  file.TAG_SOPInstanceUID = Text(data, 0x0008, 0x0018);
  file.TAG_InstanceNumber = std::atoi(Text(data, 0x0020, 0x0013).c_str());
  file.TAG_PhotometricInterpretation = Text(data, 0x0028, 0x0004);
  file.TAG_ImgType = std::atoi(Text(data, 0x0028, 0x0008).c_str()) > 1 ? 17 : 16;
}

bool HDicomDirArchives::SaveExams() {
  bool ok = m_session->BeginExclusive();
  for (HExamFullInfo& entry : m_exams) {
    if (!ok) break;
    ok = AddExamRecord(entry);
    HPatientRecord& r = entry.record;
    ok = ok && AddExamFiles(r.basic->TAG_PatientIndex, r.study->TAG_StudyIndex, r.series->TAG_SeriesIndex, entry.files);
  }
  ok = ok && m_session->Commit();
  if (!ok) m_session->Rollback();
  return ok;
}

bool HDicomDirArchives::AddExamRecord(HExamFullInfo& entry) {
  HPatientRecord& r = entry.record;
  r.basic->TAG_PatientIndex = FindPatientIndex(r.basic->TAG_PatientID.c_str());
  r.basic.object.SetRowId(r.basic->TAG_PatientIndex > 0 ? r.basic->TAG_PatientIndex : 0);
  bool ok = m_session->SaveObject(&r.basic.object);
  r.study->TAG_PatientIndex = r.basic->TAG_PatientIndex;
  r.study->TAG_StudyIndex = FindStudyIndex(r.basic->TAG_PatientIndex, r.study->TAG_StudyID.c_str());
  r.study.object.SetRowId(r.study->TAG_StudyIndex > 0 ? r.study->TAG_StudyIndex : 0);
  ok = ok && m_session->SaveObject(&r.study.object);
  // A study listed again keeps the key/value rows it has.
  if (ok && r.study->TAG_StudyIndex > 0 && !entry.trees.study.Nodes().empty() &&
      ArchiveQueryInt(m_session.get(), "SELECT COUNT(*) FROM PatientStudyInfoEx WHERE TAG_TreeID=" +
                                            std::to_string(r.study->TAG_StudyIndex)) == 0) {
    entry.trees.study.SetTreeId(r.study->TAG_StudyIndex);
    ok = m_session->SaveObjects(&entry.trees.study, true);
  }
  // A series listed twice is one row with the files of both records; its
  // counters grow with the files.
  r.series->TAG_PatientIndex = r.basic->TAG_PatientIndex;
  r.series->TAG_StudyIndex = r.study->TAG_StudyIndex;
  const int32_t found = FindSeriesIndex(r.study->TAG_StudyIndex, r.series->TAG_SeriesID.c_str());
  if (found > 0) {
    r.series->TAG_SeriesIndex = found;
    return ok;
  }
  r.series->TAG_ImageNumber = r.series->TAG_ClipNumber = r.series->TAG_MaxImgInstanceNumber = 0;
  r.series.object.SetRowId(0);
  ok = ok && m_session->SaveObject(&r.series.object);
  if (ok && !entry.trees.series.Nodes().empty()) {
    entry.trees.series.SetTreeId(r.series->TAG_SeriesIndex);
    ok = m_session->SaveObjects(&entry.trees.series, true);
  }
  return ok;
}

bool HDicomDirArchives::AddExamFiles(int32_t patient, int32_t study, int32_t series, std::vector<HExamFilesInfo>& files) {
  if (files.empty()) return true;
  int32_t images = 0, clips = 0, largest = 0;
  for (HExamFilesInfo& f : files) {
    f.TAG_PatientIndex = patient;
    f.TAG_StudyIndex = study;
    f.TAG_SeriesIndex = series;
    HPersistObject object(ExamFileColumns(), kExamFileColumnCount, &f);
    object.SetStatementSlots(&ExamFileKind().insertId, &ExamFileKind().updateId);
    if (!m_session->SaveObject(&object, true)) return false;
    if (IsStillImageFileType(f.TAG_ImgType)) ++images;
    else if (IsMovieFileType(f.TAG_ImgType)) ++clips;
    largest = std::max(largest, f.TAG_InstanceNumber);
  }
  // The largest instance number of both records, not their sum.
  return m_session->Execute(("UPDATE PatientSeriesInfo SET TAG_ImageNumber=TAG_ImageNumber+" + std::to_string(images) +
                             ",TAG_ClipNumber=TAG_ClipNumber+" + std::to_string(clips) +
                             ",TAG_MaxImgInstanceNumber=MAX(TAG_MaxImgInstanceNumber," + std::to_string(largest) +
                             ") WHERE TAG_SeriesIndex=" + std::to_string(series))
                                .c_str());
}

bool HPatientArchivesManager::IsDicomDirDrive(char drive) {
  const std::string root(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive))));
  if (IsArchiveHeldByOther(root + ":")) return false;
  HFsObj fs;
  return fs.IsFileExist((root + ":\\DICOMDIR").c_str());
}

HPatientArchives* HPatientArchivesManager::GetDicomDirArchivesOfDrive(char drive, HInfoHandlerStrategy* reporter) {
  return IsDicomDirDrive(drive) ? GetDicomDirArchives(drive, reporter) : nullptr;
}

HPatientArchives* HPatientArchivesManager::GetDicomDirArchives(char drive, HInfoHandlerStrategy* reporter) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const std::string root = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive)))) + ":";
  char digest[33] = {};
  if (!Md5FileHex((root + "\\DICOMDIR").c_str(), digest, sizeof digest)) return nullptr;
  // The same DICOMDIR is imported once a run, and kept converted for the
  // next time; another medium in the drive is another archive.
  const std::string key = root + "|DICOMDIR|" + digest;
  CloseLeftBrowsing();
  if (PatientArchiveItem* item = FindOwnItem(key)) return HandOutBrowsing(item->archives.get());
  auto archives = std::make_unique<HDicomDirArchives>(root);
  if (!archives->Open(reporter)) return nullptr;
  return HandOutBrowsing(AddItem(key, std::move(archives)));
}
