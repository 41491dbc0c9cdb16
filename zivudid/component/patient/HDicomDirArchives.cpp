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

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "src/kernel/HMd5.h"
#include "zivudid/component/patient/HPatTeleArchivesMng.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// A Part 10 file read whole; its data set stays valid while the reader lives.
class DicomFileText {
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
    return !status.IsError() && m_file.GetDataset() != nullptr;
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

struct Exam {
  HPatientRecord record;
  std::vector<HExamFileRecord> files;
};

// Walks the records in their order in the sequence: a patient, study or
// series record closes the exam before it; images fill the current series.
class DicomDirImport {
 public:
  explicit DicomDirImport(std::string root) : m_root(std::move(root)) {}

  bool Run(const DcmItem* directory) {
    auto* records = dynamic_cast<DcmSequenceOfItems*>(directory->FindElement(0x0004, 0x1220));
    if (!records) return false;
    for (uint32_t i = 0; i < records->Card(); ++i) {
      const DcmItem* record = records->GetItem(i);
      const std::string type = Text(record, 0x0004, 0x1430);
      if (type == "PATIENT") {
        Close();
        m_current = Exam{};
        ReadPatient(record);
      } else if (type == "STUDY") {
        Close();
        auto basic = m_current.record.basic.fields;
        m_current = Exam{};
        m_current.record.basic.fields = basic;
        ReadStudy(record);
      } else if (type == "SERIES") {
        Close();
        m_current.record.series.fields = HPatientSeriesRecord{};
        m_current.files.clear();
        m_current.record.series->TAG_SeriesDateTime = 0;
        ReadSeries(record);
      } else if (type == "IMAGE" && !m_current.record.series->TAG_SeriesID.empty()) {
        if (!ReadImage(record)) return false;
      }
    }
    Close();
    return true;
  }
  std::vector<Exam>& Exams() { return m_exams; }

 private:
  void Close() {
    HPatientRecord& r = m_current.record;
    if (r.basic->TAG_PatientID.empty() || r.study->TAG_StudyID.empty() || r.series->TAG_SeriesID.empty()) return;
    if (r.series->TAG_SeriesDateTime == 0) r.series->TAG_SeriesDateTime = r.study->TAG_StudyDateTime;
    m_exams.push_back(m_current);
    // The series is taken; its images may not be added twice.
    r.series->TAG_SeriesID.clear();
  }

  void ReadPatient(const DcmItem* record) {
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

  void ReadStudy(const DcmItem* record) {
    auto& study = m_current.record.study.fields;
    study.TAG_StudyDateTime = StoredDateTime(Text(record, 0x0008, 0x0020), Text(record, 0x0008, 0x0030));
    study.TAG_Accession = Text(record, 0x0008, 0x0050);
    study.TAG_StudyID = Text(record, 0x0020, 0x000D);
    study.TAG_Discription = Text(record, 0x0008, 0x1030);
  }

  void ReadSeries(const DcmItem* record) {
    // Structured reports are not exams to review.
    if (Text(record, 0x0008, 0x0060) == "SR") return;
    auto& series = m_current.record.series.fields;
    series.TAG_SeriesID = Text(record, 0x0020, 0x000E);
    series.TAG_SeriesInstanceUID = series.TAG_SeriesID;
    series.TAG_SeriesNumber = Text(record, 0x0020, 0x0011);
    series.TAG_SeriesDateTime = StoredDateTime(Text(record, 0x0008, 0x0021), Text(record, 0x0008, 0x0031));
  }

  bool ReadImage(const DcmItem* record) {
    std::vector<std::string> steps;
    if (!FileIdSteps(Text(record, 0x0004, 0x1500), steps)) return false;
    const std::string path = m_root + "\\" + JoinSteps(steps, steps.size());
    DicomFileText file;
    if (!file.Read(path)) return false;
    const DcmItem* data = file.Dataset();
    HExamFileRecord row;
    row.TAG_ExamFiles = steps.back();
    row.TAG_ExamFileLength = file.Size();
    row.TAG_InstanceNumber = std::atoi(Text(data, 0x0020, 0x0013).c_str());
    row.TAG_ImgSavedDateTime = StoredDateTime(Text(data, 0x0008, 0x0012), Text(data, 0x0008, 0x0013));
    row.TAG_SOPInstanceUID = Text(data, 0x0008, 0x0018);
    row.TAG_PhotometricInterpretation = Text(data, 0x0028, 0x0004);
    row.TAG_ImgType = std::atoi(Text(data, 0x0028, 0x0008).c_str()) > 1 ? 17 : 16;
    auto& series = m_current.record.series.fields;
    if (m_current.files.empty()) {
      series.TAG_SeriesPath = JoinSteps(steps, steps.size() - 1);
      ReadFromFirstImage(data);
    }
    m_current.files.push_back(row);
    return true;
  }

  void ReadFromFirstImage(const DcmItem* data) {
    auto& basic = m_current.record.basic.fields;
    auto& study = m_current.record.study.fields;
    auto& series = m_current.record.series.fields;
    HDate birth;
    if (ParseDate(Text(data, 0x0010, 0x0030), birth))
      basic.TAG_Birth = birth.GetYear() * 65536 + birth.GetMonth() * 256 + birth.GetDay();
    const std::string sex = Text(data, 0x0010, 0x0040);
    basic.TAG_PatientsSex = sex.empty() ? 4 : sex[0] == 'F' ? 1 : sex[0] == 'M' ? 0 : 4;
    series.TAG_Comment = Text(data, 0x0010, 0x4000);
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
    static const char* const kTypes[] = {"OB", "GYN", "CARD", "VAS", "ABD", "URO", "SMP", "PED"};
    const std::string protocol = Text(data, 0x0018, 0x1030);
    series.TAG_ExamType = 8;
    for (int32_t i = 0; i < 8; ++i)
      if (protocol == kTypes[i]) series.TAG_ExamType = i;
    study.TAG_RefPhy = Text(data, 0x0008, 0x0090);
    series.TAG_PerfPhy = Text(data, 0x0008, 0x1050);
    series.TAG_Operator = Text(data, 0x0008, 0x1070);
  }

  std::string m_root;
  Exam m_current;
  std::vector<Exam> m_exams;
};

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

bool HPatientArchives::OpenDicomDir(HInfoHandlerStrategy* reporter) {
  m_dicomDir = true;
  HPatTeleArchivesMng cache(this);
  return cache.OpenConverted(m_folder + "\\DICOMDIR", 0, false, reporter);
}

bool HPatientArchives::BuildFromDicomDir(const std::string& cachePath, HInfoHandlerStrategy* reporter) {
  m_databasePath = cachePath;
  HFsObj fs;
  DicomFileText directory;
  bool ok = directory.Read(m_folder + "\\DICOMDIR") && Open(nullptr);
  if (ok) {
    DicomDirImport import(m_folder);
    ok = import.Run(directory.Dataset());
    ok = ok && m_session->BeginExclusive();
    for (Exam& exam : import.Exams()) {
      if (!ok) break;
      HPatientRecord& r = exam.record;
      r.basic->TAG_PatientIndex = FindPatientIndex(r.basic->TAG_PatientID.c_str());
      r.basic.object.SetRowId(r.basic->TAG_PatientIndex > 0 ? r.basic->TAG_PatientIndex : 0);
      ok = m_session->SaveObject(&r.basic.object);
      r.study->TAG_PatientIndex = r.basic->TAG_PatientIndex;
      r.study->TAG_StudyIndex = FindStudyIndex(r.basic->TAG_PatientIndex, r.study->TAG_StudyID.c_str());
      r.study.object.SetRowId(r.study->TAG_StudyIndex > 0 ? r.study->TAG_StudyIndex : 0);
      ok = ok && m_session->SaveObject(&r.study.object);
      // A series listed twice keeps the files of both records.
      r.series->TAG_PatientIndex = r.basic->TAG_PatientIndex;
      r.series->TAG_StudyIndex = r.study->TAG_StudyIndex;
      r.series->TAG_SeriesIndex = FindSeriesIndex(r.study->TAG_StudyIndex, r.series->TAG_SeriesID.c_str());
      if (r.series->TAG_SeriesIndex > 0) continue;
      for (const HExamFileRecord& f : exam.files) {
        ++(IsStillImageFileType(f.TAG_ImgType) ? r.series->TAG_ImageNumber : r.series->TAG_ClipNumber);
        r.series->TAG_MaxImgInstanceNumber = std::max(r.series->TAG_MaxImgInstanceNumber, f.TAG_InstanceNumber);
      }
      r.series.object.SetRowId(0);
      ok = ok && m_session->SaveObject(&r.series.object);
      for (HExamFileRecord& f : exam.files) {
        if (!ok) break;
        f.TAG_PatientIndex = r.basic->TAG_PatientIndex;
        f.TAG_StudyIndex = r.study->TAG_StudyIndex;
        f.TAG_SeriesIndex = r.series->TAG_SeriesIndex;
        HPersistObject object(ExamFileColumns(), kExamFileColumnCount, &f);
        object.SetStatementSlots(&ExamFileKind().insertId, &ExamFileKind().updateId);
        ok = m_session->SaveObject(&object, true);
      }
    }
    ok = ok && m_session->Commit();
    if (!ok && m_session) m_session->Rollback();
  }
  // From here on the medium's rows are only read.
  m_session.reset();
  m_exam.reset();
  ok = ok && OpenReadOnly(reporter);
  if (!ok) {
    m_session.reset();
    if (fs.IsFileExist(cachePath.c_str())) fs.DeleteFile(cachePath.c_str());
    if (reporter) reporter->ShowError(Translate("File Parse Failed."));
  }
  return ok;
}

bool HPatientArchivesManager::HasDicomDir(char drive) {
  HFsObj fs;
  return fs.IsFileExist((std::string(1, drive) + ":\\DICOMDIR").c_str());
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
  if (auto it = m_open.find(key); it != m_open.end()) return HandOutBrowsing(it->second.get());
  auto archives = std::make_unique<HPatientArchives>(root);
  if (!archives->OpenDicomDir(reporter)) return nullptr;
  return HandOutBrowsing((m_open[key] = std::move(archives)).get());
}
