/*
 * Sends exams to a drive, a network share, a recordable disc, DICOM servers or a printer. Send
 * chooses the route: the first three become a task tree with work for each exam, the last two are
 * handed on directly. An exam task lists its files and reports, settles conflicts with existing
 * files, locks the exam, then copies or converts file by file. Disc sends write to a staging
 * folder first and burn from there. File types must be set before a task is queued, and the
 * parent's Execute must configure the exam tasks before they run.
 */
#include "zivudid/component/patient/HSendToManagerEx.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/imaging/cine/HCineFileDataSet_DibFace.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/HPictureOverlay.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

constexpr size_t kMaxPath = 256;
constexpr const char* kNotAvailable = "not available";

// Guards g_asker, which can be replaced while sends are running. The print job is a plain pointer
// held in an atomic and needs no lock.
std::mutex g_hookLock;
HSendToConflictResolver::Asker g_asker;
std::atomic<HSendToPrintJob> g_printJob{nullptr};

std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The name with its extension replaced by the type's.
std::string WithType(const std::string& name, int32_t type) {
  // Only the last extension is exchanged, so "a.b.BMP" keeps "a.b". The dot is cut off with it,
  // which means the type's extension has to bring its own.
  const size_t dot = name.find_last_of('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + GetFileTypeExtension(type);
}

// A name from the archive may hold anything: only its last component, and
// never one that climbs, goes below the exam folder.
bool IsSafeComponent(const std::string& name) {
  // Slash and colon are refused as well as the backslash, because FileNamePart cuts only at
  // backslashes: "x/y" or "C:x" would still pass through it whole.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// What the DICOM application is told of one exam of a send.
HPatientQueryRecord QueryRecordOf(const HSendToExamItem& item) {
  HPatientQueryRecord exam;
  exam.patientIndex = item.patientIndex;
  exam.studyIndex = item.studyIndex;
  exam.seriesIndex = item.examIndex;
  exam.archiveFolder = item.archiveFolder;
  // The record's general fields carry ids here: fileName the patient's, text3 the study's and
  // text4 the series'.
  exam.fileName = item.patientId;
  exam.text3 = item.studyId;
  exam.text4 = item.seriesId;
  exam.dateTime1 = item.examDateTime;
  exam.picture = item.imageCount > 0;
  exam.clip = item.clipCount > 0;
  exam.files = item.files;
  return exam;
}

// The exam's record as the archive holds it, or as the send item knows it
// when the archive cannot say.
HPatientRecord SendRecordOf(const HSendToExamItem& item) {
  HPatientRecord record;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetArchivesByPath(item.archiveFolder.c_str(), nullptr);
  // When the archive cannot be opened the load is skipped, and the record is filled from the send
  // item. The archive is released right after this, before the record is used.
  const bool loaded = archives && LoadPatientRecord(archives, QueryRecordOf(item), record);
  manager->ReleaseArchives(archives);
  if (!loaded) {
    // The item has only one display text for the name, so all of it goes into the last name.
    record.basic->TAG_PatientID = item.patientId;
    record.basic->TAG_PatientsLastName = item.displayText;
  }
  return record;
}

}  // namespace

// ---------------------------------------------------------------- conflicts

void SetSendToPrintJob(HSendToPrintJob job) { g_printJob.store(job); }

// A preset of 0 or more is the fixed answer and no question is put. Without a preset the prompt is
// asked; with neither, existing files are left as they are.
HSendToConflictResolver::HSendToConflictResolver(HFileConflictPrompt* prompt, int32_t preset)
    : m_prompt(prompt), m_ask(preset < 0 && prompt != nullptr),
      m_answer(preset >= 0 ? preset : HFileConflictPrompt::LEAVE) {}

// The hook is shared by every resolver in the program, not kept per send.
void HSendToConflictResolver::SetAsker(Asker asker) {
  std::lock_guard<std::mutex> g(g_hookLock);
  g_asker = std::move(asker);
}

int32_t HSendToConflictResolver::Ask(const std::string& path) {
  {
    // The lock is held while the asker runs, so an asker must not call SetAsker: the mutex is not
    // recursive and the call would wait for itself.
    std::lock_guard<std::mutex> g(g_hookLock);
    if (g_asker) return g_asker(m_prompt, path);
  }
  m_prompt->SetPath(path.c_str());
  // A question that cannot reach the user stops the send: nothing is
  // overwritten that nobody allowed.
  if (!HTaskMsgManager::Submit(m_prompt, true)) return HFileConflictPrompt::CANCEL;
  return m_prompt->GetAnswer();
}

// Works on the caller's list: an emptied entry may be overwritten, one that keeps its path is left
// alone. With three conflicts answered OVERWRITE, LEAVE and OVERWRITE_ALL, the first and third are
// emptied and the second stays. A later exam of the same send then overwrites without a question.
HSendToConflictResolver::Result HSendToConflictResolver::Resolve(std::vector<std::string>& conflicts) {
  // Held across the questions, so that tasks sharing the resolver ask one after the other and see
  // an answer that was given for all files.
  std::lock_guard<std::mutex> g(m_lock);
  for (size_t i = 0; i < conflicts.size(); ++i) {
    // Once asking is switched off, the last answer applies to everything that follows.
    if (m_ask) m_answer = Ask(conflicts[i]);
    switch (m_answer) {
      case HFileConflictPrompt::OVERWRITE: conflicts[i].clear(); break;
      // This entry and those after it keep their paths, which is what marks them as left.
      case HFileConflictPrompt::LEAVE_ALL: m_ask = false; return kContinue;
      case HFileConflictPrompt::OVERWRITE_ALL:
        m_ask = false;
        for (size_t j = i; j < conflicts.size(); ++j) conflicts[j].clear();
        return kContinue;
      // The cancel stays as the answer, so a later exam with conflicts is stopped as well.
      case HFileConflictPrompt::CANCEL: m_ask = false; return kStop;
      default: break;  // leave this one
    }
  }
  return kContinue;
}

// ---------------------------------------------------------------- texts

const char* SendCopyErrorText(int32_t code) {
  // Fail passes these texts to Translate, so the wording itself is what gets looked up.
  switch (code) {
    case FILE_ERR_NO_DRIVE: return "There is no disk";
    case FILE_ERR_BAD_NAME: return "The directory or file name is invalid";
    case FILE_ERR_NO_SPACE: return "Destination has not enough space";
    case FILE_ERR_NOT_FOUND: return "There is no file";
    case FILE_ERR_WRITE_PROTECT: return "Destination is write-protecte";
    default: return "There is an unspecified problem.";
  }
}

// Maps the converters' codes. Code 12 is also passed in by ConvertToPc when the picture tool does
// not handle the pair of types. An unlisted code gets the general text.
const char* SendConvertErrorText(int32_t code) {
  switch (code) {
    case 3:
    case 7: return "Destination has not enough space";
    case 8: return "There is no disk";
    case 9: return "There is no file";
    case 10: return "Data corrupted";
    case 11: return "Failed to open file";
    case 12: return "Illegal Parameters";
    case 13: return "Destination is write-protecte";
    default: return "There is an unspecified problem.";
  }
}

// ---------------------------------------------------------------- one exam

HSendToDiskImpTaskObject::HSendToDiskImpTaskObject(HTaskObject* parent, const HSendToExamItem& item)
    : HSendToTaskObject(parent, nullptr), m_item(item) {
  // The task list's row of the exam.
  auto* info = new HPatientTaskInfo(this, GetCreationTime());
  info->patientId = item.patientId;
  info->patientName = item.displayText;
  info->destination = DescribeDrive(item.destination);
  // The row counts everything to be sent: 5 images, 2 clips and 1 report give 8.
  info->value = item.imageCount + item.clipCount + static_cast<int32_t>(item.reportFiles.size());
  SetTaskInfo(info);
}

void HSendToDiskImpTaskObject::PrepareOverlay() {
  // The record has to come first, because the overlay options are worked out from it. SetFileTypes
  // calls this while the send is being set up; ConvertToPc refuses SFR and MFR files without it.
  m_record = SendRecordOf(m_item);
  m_overlay = PictureOverlayOptionsFromSettings(m_record);
}

// The parent's Execute calls this before the exam runs. An empty staging folder means that files
// are written straight to their destination. The resolver is only borrowed.
void HSendToDiskImpTaskObject::Configure(HSendToConflictResolver* resolver, int32_t singleType, int32_t multiType,
                                         const std::string& staging) {
  m_resolver = resolver;
  m_singleType = singleType;
  m_multiType = multiType;
  m_staging = staging;
}

// With staging "D:\S", the destination "E:\Exam\1.BMP" becomes "D:\S\Exam\1.BMP". The minimum
// keeps substr from throwing when the destination is shorter than two characters.
std::string HSendToDiskImpTaskObject::Where(const std::string& destination) const {
  // Past the drive: the disc's paths below the staging folder.
  return m_staging.empty() ? destination : m_staging + destination.substr(std::min<size_t>(2, destination.size()));
}

// Returns false so that a step can set the failed state and leave in one statement.
bool HSendToDiskImpTaskObject::Fail(const char* text) {
  SetState(TASK_FAILED, Translate(text), -1.0, nullptr, false);
  return false;
}

// Called between the steps of an exam. It answers true once it has set the cancelled state, and
// the caller must then leave without setting another one.
bool HSendToDiskImpTaskObject::CancelIfAsked() {
  if (GetState() != TASK_CANCELING && !IsTaskAbortAll()) return false;
  SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  return true;
}

// Builds two parallel lists, where entry i of m_sources goes to entry i of m_destinations;
// anything removed from one must leave the other too. They are cleared first because a retry runs
// this again.
bool HSendToDiskImpTaskObject::PrepareLists() {
  m_sources.clear();
  m_destinations.clear();
  // With reports only, the reports go to the root of the destination drive.
  m_examFolder = m_item.destination.substr(0, 2);
  // This also replaces m_examFolder with the exam's own folder, so the reports added below land
  // next to the pictures.
  if (m_singleType != SEND_TYPE_NONE && !PrepareExamFiles()) return false;
  for (const std::string& report : m_item.reportFiles) {
    const std::string name = FileNamePart(report);
    const std::string destination = m_examFolder + "\\" + name;
    if (!IsSafeComponent(name) || destination.size() >= kMaxPath)
      return Fail("The destination report file full name includes more than 256 characters");
    m_sources.push_back(report);
    m_destinations.push_back(destination);
  }
  // The questions come before anything is written.
  std::vector<std::string> conflicts;
  // Remembers for each conflict its position in the two lists, since Resolve knows only the paths.
  std::vector<size_t> at;
  HFsObj fs;
  // Looks at the final destination and not at the staged path.
  for (size_t i = 0; i < m_destinations.size(); ++i)
    if (fs.IsFileExist(m_destinations[i].c_str())) {
      conflicts.push_back(m_destinations[i]);
      at.push_back(i);
    }
  // Without a resolver every existing file is left.
  if (!conflicts.empty() && m_resolver && m_resolver->Resolve(conflicts) == HSendToConflictResolver::kStop) {
    SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    return false;
  }
  // Runs from the back so that the remaining positions stay valid. With conflicts at 1 and 3,
  // removing 1 first would move the other one to 2. Emptied entries are to be overwritten and
  // therefore stay in the lists.
  for (size_t i = conflicts.size(); i-- > 0;) {
    if (conflicts[i].empty()) continue;
    m_sources.erase(m_sources.begin() + static_cast<ptrdiff_t>(at[i]));
    m_destinations.erase(m_destinations.begin() + static_cast<ptrdiff_t>(at[i]));
  }
  // Counted after the files left alone are gone, so the number matches what is really written.
  SetStepsTotal(static_cast<int32_t>(m_sources.size()));
  // A bare drive is never made.
  if (!m_sources.empty() && m_examFolder.size() >= 4 && !FolderExists(Where(m_examFolder).c_str()) &&
      !CreateFolderPath(Where(m_examFolder).c_str()))
    return Fail(SendCopyErrorText(LastFileError.load()));
  return true;
}

bool HSendToDiskImpTaskObject::PrepareExamFiles() {
  m_sources = m_item.files;
  // An item without chosen files stands for the whole exam, whose files are then listed by the
  // archive.
  if (m_sources.empty()) {
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetArchivesByPath(m_item.archiveFolder.c_str(),
                                                                                       nullptr);
    if (archives) {
      HPatientQueryRecord key;
      key.patientIndex = m_item.patientIndex;
      key.studyIndex = m_item.studyIndex;
      key.seriesIndex = m_item.examIndex;
      key.archiveFolder = m_item.archiveFolder;
      archives->GetStudyImageFiles(key, m_sources, nullptr);
      HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    }
    if (m_sources.empty()) return Fail("The Study does not exist");
  }
  char folder[kMaxPath * 2];
  // Goes in as the buffer size. After a failure a negative value is taken as a missing exam,
  // anything else as a path that is too long.
  int32_t length = static_cast<int32_t>(sizeof folder);
  if (!GetExportExamFolder(m_item.archiveFolder.c_str(), m_item.examIndex, m_item.destination.c_str(), folder, length,
                           nullptr)) {
    if (length < 0) return Fail("The Study does not exist");
    return Fail("The destination file full name includes more than 256 characters");
  }
  m_examFolder = folder;
  if (m_examFolder.size() >= kMaxPath) return Fail("The destination file full name includes more than 256 characters");
  // The list is rebuilt, so that a file left out drops from both lists and the entries still
  // match.
  std::vector<std::string> sources;
  for (const std::string& source : m_sources) {
    const int32_t type = GetFileTypeByExtension(source.c_str());
    int32_t target = type;
    // Still pictures take the single type and MFR files the multi type; other files keep their
    // own. A multi type of SEND_TYPE_NONE therefore leaves the MFR files out of the send.
    if (type == SEND_TYPE_BMP || type == SEND_TYPE_SFR || type == SEND_TYPE_JPG)
      target = m_singleType;
    else if (type == SEND_TYPE_MFR)
      target = m_multiType;
    if (target == 27 || target == SEND_TYPE_NONE) continue;
    const std::string name = FileNamePart(source);
    if (!IsSafeComponent(name)) return Fail("The directory or file name is invalid");
    const std::string destination = m_examFolder + "\\" + WithType(name, target);
    if (destination.size() >= kMaxPath)
      return Fail("The destination file full name includes more than 256 characters");
    sources.push_back(source);
    m_destinations.push_back(destination);
  }
  m_sources = std::move(sources);
  return true;
}

// The two extensions decide the way: equal types are copied, different ones converted.
// PrepareExamFiles gave the destination its extension, so the choice was made there.
bool HSendToDiskImpTaskObject::SendOne(const std::string& source, const std::string& destination, std::string& error) {
  const int32_t from = GetFileTypeByExtension(source.c_str());
  const int32_t to = GetFileTypeByExtension(destination.c_str());
  if (from == to) {
    // A copy goes to a temporary name first, so that a failure or a cancel
    // never leaves a partial file under the final name.
    const std::string temporary = destination + ".PART";
    HFileUtil copier;
    HFsObj fs;
    // A cancel stops the copy between blocks: a large clip need not end first.
    HCopyTaskStopper stopper(*this);
    // Clears a temporary file that an interrupted attempt may have left behind.
    fs.DeleteFile(temporary.c_str());
    if (!copier.CopyFile(temporary.c_str(), source.c_str(), &stopper, nullptr)) {
      fs.DeleteFile(temporary.c_str());
      error = SendCopyErrorText(copier.GetError());
      return false;
    }
    // The complete copy takes the final name in one step, which also covers a file the user
    // allowed to be overwritten.
    if (!fs.ReplaceFile(temporary.c_str(), destination.c_str())) {
      fs.DeleteFile(temporary.c_str());
      error = SendCopyErrorText(fs.GetError());
      return false;
    }
    return true;
  }
  return Convert(source, destination, error);
}

bool HSendToDiskImpTaskObject::Convert(const std::string& source, const std::string& destination, std::string& error) {
  return GetFileTypeByExtension(destination.c_str()) == SEND_TYPE_DCM ? ConvertToDicom(source, destination, error)
                                                                       : ConvertToPc(source, destination, error);
}

bool HSendToDiskImpTaskObject::ConvertToDicom(const std::string& source, const std::string& destination,
                                              std::string& error) {
  HPatientQueryRecord exam;
  exam.patientIndex = m_item.patientIndex;
  exam.studyIndex = m_item.studyIndex;
  exam.seriesIndex = m_item.examIndex;
  exam.archiveFolder = m_item.archiveFolder;
  return HPhotoConvertTool::Instance().ConvertToDicom(exam, source, destination, error);
}

bool HSendToDiskImpTaskObject::ConvertToPc(const std::string& source, const std::string& destination,
                                           std::string& error) {
  // Two routes: ordinary pictures go through the picture tool, while SFR and MFR files go through
  // the file handler with the patient record and overlay.
  const int32_t from = GetFileTypeByExtension(source.c_str());
  const int32_t to = GetFileTypeByExtension(destination.c_str());
  if (from != SEND_TYPE_SFR && from != SEND_TYPE_MFR) {
    // A picture of the exam goes out as another picture type.
    HPhotoConvertTool& tool = HPhotoConvertTool::Instance();
    if (tool.Convert(destination, source)) return true;
    // If the tool does not handle this pair at all, its last error would say nothing about it, so
    // code 12 is reported in its place.
    error = SendConvertErrorText(HPhotoConvertTool::Converts(destination, source) ? tool.GetLastError() : 12);
    return false;
  }
  // Clips can become AVI only while a clip writer is installed, so this is checked when the file
  // is converted.
  if (!HPhotoConvertTool::Converts(destination, source) || (to == SEND_TYPE_AVI && !GetSendToClipWriter())) {
    error = kNotAvailable;
    return false;
  }
  // Through the file handler, with the record taken when the send was made;
  // never without it, for the font must not be copied on the worker.
  if (!IsOverlayPrepared()) {
    error = kNotAvailable;
    return false;
  }
  int32_t code = 0;
  if (GetPatientFileHandler().ConvertToPicture(m_record, m_overlay, source.c_str(), destination.c_str(), &code))
    return true;
  error = SendConvertErrorText(code);
  return false;
}

// Runs one exam: lists and questions first, then the lock, then the files. The false result does
// not mean failure; the task's state tells how it went.
bool HSendToDiskImpTaskObject::Execute() {
  // The task may have ended before its turn, and that final state must not be overwritten.
  const int32_t state = GetState();
  if (state == TASK_FAILED || state == TASK_CANCEL) return false;
  if (CancelIfAsked()) return false;
  HTaskObject::Execute();
  // The questions are settled before the exam is locked, so it is not held while the user thinks.
  if (!PrepareLists()) return false;
  if (!LockExam()) return Fail("Exam is not exist or in use");
  // Onto a disc the writing here is half of the exam, the burn the rest.
  const double share = m_staging.empty() ? 1.0 : 0.5;
  // Otherwise a retry would add its files to those staged by the earlier run.
  m_staged.clear();
  for (size_t i = 0; i < m_sources.size(); ++i) {
    std::string error;
    // A cancel also makes the running copy fail. The cancel is looked at first, so that it does
    // not show up as an error.
    if (!SendOne(m_sources[i], Where(m_destinations[i]), error)) return CancelIfAsked() ? false : Fail(error.c_str());
    // Pairs the staged file with its place on the disc, which is what the burn list needs.
    if (!m_staging.empty()) m_staged.push_back({Where(m_destinations[i]), m_destinations[i]});
    if (CancelIfAsked()) return false;
    // Measured after each file, since a converted file's size is known only once it is written.
    if (m_spaceMonitor && m_spaceMonitor->IsNotEnough(Where(m_destinations[i])))
      return Fail("Destination has not enough space");
    // For a staged exam of 4 files the second one gives 0.5 * 2 / 4 = 0.25; without staging it
    // gives 0.5.
    SetState(TASK_ACTIVE, nullptr, share * double(i + 1) / double(m_sources.size()), nullptr, true);
  }
  // The state is still TASK_ACTIVE here; OnChildrenDone turns it into success or leaves it for the
  // burn.
  return false;
}

bool HSendToDiskImpTaskObject::LockExam() {
  // A network exam locks before it connects and comes here again through the disk task's Execute,
  // so a second call must not lock twice.
  if (m_locked) return true;
  // While its files are copied the exam is held: a delete from the review,
  // the strip or the list is refused ("in use") rather than taking a file
  // the copy still reads.
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetArchivesByPath(m_item.archiveFolder.c_str(), nullptr);
  // The archive is released after this while the series stays locked, which is why UnlockExam
  // works from the folder and the exam index.
  m_locked = archives && manager->LockSeries(archives, m_item.examIndex);
  manager->ReleaseArchives(archives);
  return m_locked;
}

void HSendToDiskImpTaskObject::UnlockExam() {
  // Only a lock this task took itself is given back; the exam may be held by someone else when
  // LockExam failed.
  if (m_locked) HPatientArchivesManager::Instance()->UnlockExam(m_item.archiveFolder.c_str(), m_item.examIndex);
  m_locked = false;
}

void HSendToDiskImpTaskObject::OnChildrenDone() {
  // Comes before the early return below, so the exam is free again in every case, also while its
  // staged files wait for the burn.
  UnlockExam();
  const int32_t state = GetState();
  // A staged exam ends with the burn.
  if (state == TASK_ACTIVE && !m_staging.empty()) return;
  // Only a running or cancelling task gets its end state here; one that has already failed or been
  // cancelled keeps its state.
  if (state == TASK_ACTIVE)
    SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
  else if (state == TASK_CANCELING)
    SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
}

// ---------------------------------------------------------------- network

namespace {
// All network exams connect through the same drive, so one at a time may hold it, from before the
// connect until after the disconnect.
std::mutex g_networkDrive;
}

template <class DiskTask>
HSendToNetworkTask<DiskTask>::HSendToNetworkTask(HTaskObject* parent, const HSendToExamItem& item)
    : DiskTask(parent, item), m_drive(g_networkDrive, std::defer_lock) {
  // The task list names the service, never its login.
  if (auto* info = dynamic_cast<HPatientTaskInfo*>(this->GetTaskInfo()))
    info->destination = item.extra[HPatientFileHandlerInterface::NET_NAME];
}

// Connects the share, points the exam at the local path and then runs as an ordinary disk send.
// The exam is locked before the drive, so an exam that is in use fails without waiting for the
// connection.
template <class DiskTask>
bool HSendToNetworkTask<DiskTask>::Execute() {
  const int32_t state = this->GetState();
  if (state == TASK_FAILED || state == TASK_CANCEL) return false;
  if (this->CancelIfAsked()) return false;
  HTaskObject::Execute();
  if (!this->LockExam()) return this->Fail("Exam is not exist or in use");
  // Waits until another network exam has let go of the drive. A mutex must be released by the
  // thread that took it, so OnChildrenDone has to run on the same thread as this.
  m_drive.lock();
  std::string error;
  if (!GetPatientFileHandler().ConnectNetworkStorage(this->m_item.extra, kDrive, error)) {
    // Released at once, so that the next exam can try while this one is reported as failed or
    // cancelled.
    m_drive.unlock();
    return this->CancelIfAsked() ? false : this->Fail(error.c_str());
  }
  m_connected = true;
  // Set before the base runs, because PrepareLists builds its paths from the destination.
  this->m_item.destination = this->m_item.extra[HPatientFileHandlerInterface::NET_LOCAL_PATH];
  return DiskTask::Execute();
}

template <class DiskTask>
void HSendToNetworkTask<DiskTask>::OnChildrenDone() {
  // Disconnects before the mutex is released; otherwise the next exam could connect while this
  // drive is still in place.
  if (m_connected) GetPatientFileHandler().DisconnectNetworkDrive(kDrive);
  m_connected = false;
  // The exam may have ended before it took the drive or after a failed connect, and unlocking a
  // lock that is not owned would throw.
  if (m_drive.owns_lock()) m_drive.unlock();
  DiskTask::OnChildrenDone();
}

// The member bodies are in this source file, so each exam type used over the network has to be
// instantiated here.
template class HSendToNetworkTask<HSendToDiskImpTaskObject>;
template class HSendToNetworkTask<HSendToDiskImpConvertToPc>;
template class HSendToNetworkTask<HSendToDiskImpConvertToDcm>;

// ---------------------------------------------------------------- the send

namespace {
HSendToDiskImpTaskObject* MakeDiskExam(HTaskObject* parent, const HSendToExamItem& item) {
  return new HSendToDiskImpTaskObject(parent, item);
}
HSendToDiskImpTaskObject* MakeNetworkExam(HTaskObject* parent, const HSendToExamItem& item) {
  return new HSendToNetworkImpTaskObject(parent, item);
}
}  // namespace

HSendToDiskTaskObject::HSendToDiskTaskObject(const std::vector<HSendToExamItem>& items, HFileConflictPrompt* prompt,
                                             int32_t preset, HInfoHandlerStrategy* reporter, bool network)
    : HSendToDiskTaskObject(items, prompt, preset, reporter, network ? &MakeNetworkExam : &MakeDiskExam) {}

// Does the setup shared by all sends. A null maker creates no exam tasks, which the disc operation
// uses because it adds its own studies later. Without burnStep no common burn task is added.
HSendToDiskTaskObject::HSendToDiskTaskObject(const std::vector<HSendToExamItem>& items, HFileConflictPrompt* prompt,
                                             int32_t preset, HInfoHandlerStrategy* reporter, ChildMaker maker,
                                             bool burnStep)
    : HSendToTaskObject(nullptr, reporter), m_resolver(prompt, preset) {
  SetType(TRANS_KIND_SEND_TO);
  // The first item speaks for the whole send, both for the archive and for the destination drive.
  if (!items.empty()) m_folder = items.front().archiveFolder;
  const std::string& destination = items.empty() ? std::string() : items.front().destination;
  m_disc = !destination.empty() && HDrvSymbol::Instance().GetDriveKind(destination[0]) == DRIVE_RECORDER;
  const auto count = static_cast<int32_t>(items.size());
  for (const HSendToExamItem& item : items) {
    if (!maker || !item.Counts()) continue;
    HSendToDiskImpTaskObject* child = maker(this, item);
    m_exams.push_back(child);
    // On a disc the exams share half of the progress and the burn takes the rest: with 4 items
    // each exam gets 0.125.
    AddChild(child, count, m_disc && count > 0 ? 0.5 / count : 0.0);
  }
  if (m_disc && burnStep)
    AddChild(new HDiscBurnStepObject(this, reporter, [this](HTaskObject* step) { BurnStaged(step); }), count, 0.5);
}

namespace {
// Every file below the folder, each with its place below the disc folder.
void AddFolderFiles(const std::string& folder, const std::string& disc, HBurnList& list) {
  ForEachFoundEntry((folder + "\\*.*").c_str(), [&](const HFindRecord& r) {
    // The folder's own "." entry would make the walk enter the same folder again without end.
    if (IsDotEntry(r.name)) return;
    const std::string source = folder + "\\" + r.name, target = disc + "\\" + r.name;
    if (r.attribute & FILE_ATTR_DIRECTORY)
      AddFolderFiles(source, target, list);
    else
      list.push_back({source, target});
  });
}
}  // namespace

void HSendToDiskTaskObject::AddViewerFiles(HBurnCDRWModel& model) {
  // DICOM files on a disc take the viewer of the DICOM configuration to
  // the disc's root, so that the disc shows them where it is read.
  const char* config = HEnvironmentConfig::Instance().GetValue("DICOMCONFIG");
  // The viewer only accompanies other files. With an empty list it is left out, so the callers'
  // check for nothing to burn still works after this call.
  if (model.GetFileCount() == 0 || m_singleType != SEND_TYPE_DCM || !config || !*config || m_exams.empty()) return;
  HBurnList viewer;
  // The first two characters of the destination are the drive, so the viewer's files land in the
  // disc's root.
  AddFolderFiles(std::string(config) + "\\showcase", m_exams.front()->GetDestination().substr(0, 2), viewer);
  for (const HBurnNode& file : viewer) model.AddFile(file.source, file.target, false);
}

void HSendToDiskTaskObject::BurnStaged(HTaskObject* step) {
  HSendToBurnCDRWModel model(m_folder);
  for (HSendToDiskImpTaskObject* exam : m_exams) {
    // A completely staged exam is still active at this point; failed or cancelled ones have
    // another state and stay off the disc.
    if (exam->GetState() != TASK_ACTIVE) continue;
    // Binding the exam to the model lets the burn set the exam's final state along with that of
    // the burn step.
    model.AddBurnTask(exam);
    for (const HBurnNode& file : exam->GetStagedFiles()) model.AddFile(file.source, file.target, false);
  }
  model.AddBurnTask(step);
  AddViewerFiles(model);
  // When no exam left anything to burn, the bound tasks must still be brought to an end.
  if (model.GetFileCount() == 0)
    model.SetTasksState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
  else
    model.Burn(GetInfoHandler());
}

void HSendToBurnCDRWModel::DropStaging() {
  // The empty path is ruled out first, so that the delete is reached only with a named staging
  // folder.
  if (!m_staging.empty() && FolderExists(m_staging.c_str())) DeleteFolderTree(m_staging.c_str());
}

template <class Stager>
void HSendToCdrwStager<Stager>::OnChildrenDone() {
  // Staged whole: its files wait for the burn, whose task in its study
  // follows the disc's write.
  if (m_burnModel && this->GetState() == TASK_ACTIVE) {
    for (const HBurnNode& file : this->GetStagedFiles()) m_burnModel->AddFile(file.source, file.target, false);
    // The base leaves a staged exam active, so its end is set here. SetState reports a cancel that
    // arrived in the meantime, and that cancel wins.
    if (this->SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, true) == TASK_CANCELING)
      this->SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  }
  Stager::OnChildrenDone();
}
template class HSendToCdrwStager<HSendToDiskImpConvertToPc>;
template class HSendToCdrwStager<HSendToDiskImpConvertToDcm>;

void HSendToDiscSpaceMonitor::ResetFromDisc() {
  uint32_t totalKiB = 0, usableKiB = 0;
  // A disc that cannot be read gives 0, which IsNotEnough treats as full. The widening comes
  // before the multiplication: 4,700,000 KiB are 4,812,800,000 bytes, more than 32 bits hold.
  Reset(HBurnMng::Instance()->GetDiscSpace(totalKiB, usableKiB) ? int64_t(usableKiB) * 1024 : 0);
}

// Adds the size of the file just written to the running total, so it must be called exactly once
// per file. A file that cannot be found counts as not enough space.
bool HSendToDiscSpaceMonitor::IsNotEnough(const std::string& writtenPath) {
  if (m_usable <= 0) return true;
  HFileFind find;
  HFindRecord found;
  if (!find.FindFirst(writtenPath.c_str(), found)) return true;
  find.Close();
  m_used += found.size;
  return m_used + kReserveBytes > m_usable;
}

HSendToCdrwStudy::HSendToCdrwStudy(HTaskObject* operation, const HSendToExamItem& item, int32_t singleType,
                                   HInfoHandlerStrategy* reporter)
    : HSendToTaskObject(operation, reporter) {
  m_spaceMonitor.ResetFromDisc();
  if (singleType == SEND_TYPE_DCM)
    m_staging = new HSendToCdrwImpConvertDcm(this, item);
  else
    m_staging = new HSendToCdrwImpConvertPc(this, item);
  // The exam's row is the study's; its steps are not listed.
  auto* info = new HPatientTaskInfo(this, GetCreationTime());
  // The staging task's row is copied for its texts. The task pointer and level must then be set
  // again, since the copy still refers to the staging task.
  if (auto* staged = dynamic_cast<HPatientTaskInfo*>(m_staging->GetTaskInfo())) *info = *staged;
  info->task = this;
  info->levelBit = GetLevelBit();
  SetTaskInfo(info);
  AddChild(m_staging, 2, 0.5);
  // A staging that fails or is cancelled ends the burn task alike.
  SetIndependentChildren(false);
}

// The disc may have been changed since the send was set up, so its space is read again. This runs
// after Configure, so the study's own resolver takes the place of the one given there.
void HSendToCdrwStudy::PrepareStaging() {
  m_spaceMonitor.ResetFromDisc();
  m_staging->SetConflictResolver(&m_resolver);
  m_staging->SetSpaceMonitor(&m_spaceMonitor);
}

// Returns null for a failed study, and the caller must test for that. The new task is added after
// the staging task and takes the other half of the progress.
HSendToCdrwBurnTaskObject* HSendToCdrwStudy::AddBurnTask(HBurnCDRWModel* model, HInfoHandlerStrategy* reporter) {
  if (GetState() == TASK_FAILED) return nullptr;
  auto* task = new HSendToCdrwBurnTaskObject(this, reporter, nullptr, model);
  AddChild(task, 2, 0.5);
  return task;
}

HSendToCdrwOperation::HSendToCdrwOperation(const std::vector<HSendToExamItem>& items, HFileConflictPrompt* prompt,
                                           int32_t preset, HInfoHandlerStrategy* reporter, int32_t singleType)
    : HSendToDiskTaskObject(items, prompt, preset, reporter, nullptr, false),
      m_burnModel(items.empty() ? std::string() : items.front().archiveFolder) {
  CreateStudies(items, singleType, reporter);
}

void HSendToCdrwOperation::CreateStudies(const std::vector<HSendToExamItem>& items, int32_t singleType,
                                         HInfoHandlerStrategy* reporter) {
  const auto count = static_cast<int32_t>(items.size());
  for (const HSendToExamItem& item : items) {
    if (!item.Counts()) continue;
    auto* study = new HSendToCdrwStudy(this, item, singleType, reporter);
    m_studies.push_back(study);
    // The staging tasks are also listed as exams, so SetFileTypes and the Configure loop of the
    // base reach them, although each is a child of its study.
    m_exams.push_back(study->GetStaging());
    AddChild(study, count, 0.0);
  }
}

HSendToCdrwOperation::~HSendToCdrwOperation() {
  // The model goes before the tasks bound to it.
  for (HSendToCdrwBurnTaskObject* task : m_burnTasks) task->Unbind();
}

bool HSendToCdrwOperation::Execute() {
  // Drops what an earlier run left in the model, as a retry uses the same one.
  m_burnModel.Reset();
  const bool run = HSendToDiskTaskObject::Execute();
  // Comes after the base's Execute, which creates the staging folder.
  m_burnModel.SetStagingFolder(m_staging);
  // Studies are prepared only when the archive, burner and staging folder are ready.
  if (run) PrepareStudies();
  return run;
}

void HSendToCdrwOperation::PrepareStudies() {
  for (HSendToCdrwStudy* study : m_studies) {
    study->PrepareStaging();
    if (auto* bound = dynamic_cast<HSendToCdrwBinding*>(study->GetStaging())) bound->SetBurnModel(&m_burnModel);
    // A retry runs the study again with the burn task it has.
    if (study->GetChildCount() > 1) continue;
    // The tasks are kept in a list so that the destructor can unbind them from the model.
    if (HSendToCdrwBurnTaskObject* task = study->AddBurnTask(&m_burnModel, GetInfoHandler()))
      m_burnTasks.push_back(task);
  }
}

void HSendToCdrwOperation::OnChildrenDone() {
  // The burn runs here, once the studies have staged their files. After a cancel nothing is
  // written, and the bound tasks are cancelled so that none stays open.
  if (m_disc && GetState() != TASK_CANCEL && !IsTaskAbortAll()) {
    AddViewerFiles(m_burnModel);
    if (m_burnModel.GetFileCount() == 0)
      m_burnModel.SetTasksState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
    else
      m_burnModel.Burn(GetInfoHandler());
    m_burnModel.ClearFiles();
  } else {
    m_burnModel.SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  }
  // The base deletes the staging folder, so it must come after the burn that reads from it.
  HSendToDiskTaskObject::OnChildrenDone();
}

HSendToDiskTaskObject::~HSendToDiskTaskObject() {
  // Covers a send that never reached OnChildrenDone; that method clears the pointer, so the
  // archive is not released twice.
  if (m_archives) HPatientArchivesManager::Instance()->ReleaseArchives(m_archives);
}

// Must be called before the task is queued. Sends that make pictures or AVI clips take their
// patient record and overlay here, and not later on the worker.
void HSendToDiskTaskObject::SetFileTypes(int32_t singleType, int32_t multiType) {
  m_singleType = singleType;
  m_multiType = multiType;
  const bool pictures = singleType == SEND_TYPE_BMP || singleType == SEND_TYPE_JPG || singleType == SEND_TYPE_TIF ||
                        multiType == SEND_TYPE_AVI;
  for (HSendToDiskImpTaskObject* exam : m_exams)
    if (pictures && !exam->IsOverlayPrepared()) exam->PrepareOverlay();
}

bool HSendToDiskTaskObject::Execute() {
  // Held open for the whole send and released in OnChildrenDone.
  m_archives = HPatientArchivesManager::Instance()->GetArchivesByPath(m_folder.c_str(), nullptr);
  if (!m_archives) {
    HTaskObject::Execute();
    SetState(TASK_FAILED, Translate("Patient database can't open"), -1.0, nullptr, false);
    return false;
  }
  HTaskObject::Execute();
  if (m_disc) {
    HBurnMng* burner = HBurnMng::Instance();
    uint32_t totalKiB = 0, freeKiB = 0;
    // The checks run in order and stop at the first problem. The staging folder is created inside
    // the last one, so none is made while the burner is busy or the disc unreadable.
    const char* why = burner->IsBusy() ? "The disk is burning"
                      : !burner->GetDiscSpace(totalKiB, freeKiB) ? "Operation failed. Please insert a disc and retry."
                      : (m_staging = MakeDiscStagingFolder(GetCreationTime())).empty() ? "Disk file operation failed!"
                                                                                          : nullptr;
    if (why) {
      SetState(TASK_FAILED, Translate(why), -1.0, nullptr, false);
      return false;
    }
  }
  // The exams run only after this returns, so each has its resolver, types and staging folder by
  // then.
  for (HSendToDiskImpTaskObject* exam : m_exams) exam->Configure(&m_resolver, m_singleType, m_multiType, m_staging);
  return true;
}

void HSendToDiskTaskObject::OnChildrenDone() {
  // Exams whose burn never ran (the send cancelled) end so.
  for (HSendToDiskImpTaskObject* exam : m_exams)
    if (exam->GetState() == TASK_ACTIVE) exam->SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  // Nothing in the staging folder is needed once the children are done. The path is cleared so
  // that a retry starts without it.
  if (!m_staging.empty()) DeleteFolderTree(m_staging.c_str());
  m_staging.clear();
  if (m_archives) HPatientArchivesManager::Instance()->ReleaseArchives(m_archives);
  m_archives = nullptr;
}

// ---------------------------------------------------------------- manager

HSendToManagerEx::HSendToManagerEx(int32_t medium) : m_medium(medium) {}

// Servers and printers are accepted without looking at the counts. For the other media reports
// alone are enough, but only if a report type is set.
bool HSendToManagerEx::HasData(const std::vector<HSendToExamItem>& items) const {
  if (items.empty()) return false;
  if (m_medium == SEND_MEDIUM_DICOM || m_medium == SEND_MEDIUM_PRINTER) return true;
  for (const HSendToExamItem& item : items)
    if (item.imageCount > 0 || item.clipCount >= 1) return true;
  if (m_reportType != SEND_TYPE_NONE)
    for (const HSendToExamItem& item : items)
      if (!item.reportFiles.empty()) return true;
  return false;
}

// Writes each exam's reports to files and puts their paths into the item. A false result means
// that at least one exam failed; the others still have theirs.
bool HSendToManagerEx::PrepareReports(std::vector<HSendToExamItem>& items) const {
  if (items.empty()) return true;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetArchivesByPath(items.front().archiveFolder.c_str(), nullptr);
  if (!archives) return false;
  // One new folder per exam: a send still copying from an earlier folder
  // never sees its reports replaced.
  static std::atomic<int32_t> counter{0};
  bool all = true;
  for (HSendToExamItem& item : items) {
    std::string folder;
    for (int32_t tries = 0; tries < 100 && folder.empty(); ++tries) {
      char name[64];
      // Gives 1 to 90000 and then starts again: a counter of 0 gives 1, 89999 gives 90000 and
      // 90000 gives 1. It is printed with at least four digits, as in 0001.
      const int32_t n = counter.fetch_add(1) % 90000 + 1;
      std::snprintf(name, sizeof name, "%s%.4d", FormatDateTime(LocalDateTimeNow(), "%S%M%H%d%m%Y").c_str(), n);
      const std::string candidate = std::string(kReportStagingFolder) + "\\" + name;
      // An existing folder is passed over and the next number tried, up to 100 times for each
      // exam.
      if (!FolderExists(candidate.c_str()) && CreateFolderPath(candidate.c_str())) folder = candidate;
    }
    // Emptied first, so that paths that came in with the item are not sent when the export fails.
    item.reportFiles.clear();
    if (folder.empty() || !ExportSeriesReports(archives, item.examIndex, folder.c_str(), m_reportType, item.reportFiles))
      all = false;
  }
  manager->ReleaseArchives(archives);
  return all;
}

// For drives, shares and discs, true means that the task was queued, not that the files have
// arrived. The other media return what their own call reports.
bool HSendToManagerEx::Send(const std::vector<HSendToExamItem>& given, HInfoHandlerStrategy* reporter) {
  HLOG_INFO("HSendToManagerEx::Send m_mediumType:%d", m_medium);
  // A copy, because PrepareReports writes the report paths into the items.
  std::vector<HSendToExamItem> items = given;
  switch (m_medium) {
    case SEND_MEDIUM_DISK:
    case SEND_MEDIUM_USB:
    case SEND_MEDIUM_DISC:
    case SEND_MEDIUM_NETWORK: {
      const bool network = m_medium == SEND_MEDIUM_NETWORK;
      // A report that cannot be written is not sent; what could be written
      // still goes.
      if (m_reportType != SEND_TYPE_NONE && !PrepareReports(items))
        HLOG_INFO("HSendToManagerEx::Send: a report could not be prepared");
      // Comes after the reports are prepared, since an exam without pictures may have only these
      // to send.
      if (!HasData(items)) {
        // Nothing was queued: the caller must not take it for a send.
        if (reporter) reporter->ShowError(Translate("No data for creating the task"));
        return false;
      }
      // DICOM files come from the DICOM application's image preparation.
      if (m_singleType == SEND_TYPE_DCM && !HDicomAppInterface::GetInstance()->IsAvailable()) {
        if (reporter) reporter->ShowError(Translate(kNotAvailable));
        return false;
      }
      // Other single types are refused. SEND_TYPE_NONE means reports only, and a network send does
      // not accept it.
      if (m_singleType != SEND_TYPE_BMP && m_singleType != SEND_TYPE_JPG && m_singleType != SEND_TYPE_TIF &&
          m_singleType != SEND_TYPE_DCM && (m_singleType != SEND_TYPE_NONE || network))
        return false;
      // Reports alone go to a drive's root, which a share does not offer.
      // One format for the whole send: its exams' tasks convert only to it.
      HSendToDiskTaskObject* task = nullptr;
      if (m_medium == SEND_MEDIUM_DISC)
        task = new HSendToCdrwOperation(items, m_prompt, m_preset, reporter, m_singleType);
      else if (m_singleType == SEND_TYPE_DCM)
        task = network ? static_cast<HSendToDiskTaskObject*>(new HSendToNetworkConvertToDcm(items, m_prompt, m_preset, reporter))
                       : new HSendToDiskConvertToDcm(items, m_prompt, m_preset, reporter);
      else
        task = network ? static_cast<HSendToDiskTaskObject*>(new HSendToNetworkConvertToPc(items, m_prompt, m_preset, reporter))
                       : new HSendToDiskConvertToPc(items, m_prompt, m_preset, reporter);
      // Has to come before AddTask, because the task may start as soon as it is queued.
      task->SetFileTypes(m_singleType, m_multiType);
      m_job.destination = items.front().destination;
      task->SetJobData(m_job);
      return GetTaskMng()->AddTask(task, reporter);
    }
    case SEND_MEDIUM_DICOM: {
      HDicomAppInterface* dicom = HDicomAppInterface::GetInstance();
      if (!dicom->IsAvailable()) {
        if (reporter) reporter->ShowError(Translate(kNotAvailable));
        return false;
      }
      if (items.empty()) return false;
      std::vector<HPatientQueryRecord> exams;
      for (const HSendToExamItem& item : items) exams.push_back(QueryRecordOf(item));
      return dicom->SendExamsToServers(exams, m_job.storageServers, m_job.printServers);
    }
    case SEND_MEDIUM_PRINTER: return PrintItems(items, reporter);
    default:
      if (reporter) reporter->ShowError(Translate(kNotAvailable));
      return false;
  }
}

// Prints exam by exam and stops at the first failure; what was printed before stays printed. An
// empty list counts as success.
bool HSendToManagerEx::PrintItems(const std::vector<HSendToExamItem>& items, HInfoHandlerStrategy* reporter) {
  const HSendToPrintJob print = g_printJob.load();
  if (!print) {
    if (reporter) reporter->ShowError(Translate(kNotAvailable));
    return false;
  }
  if (items.empty()) return true;
  // The archive lists the images of the exams sent whole.
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = nullptr;
  bool all = true;
  for (const HSendToExamItem& item : items) {
    std::vector<std::string> files = item.files;
    if (files.empty()) {
      // Opened only when the first exam without chosen files comes up, then kept for the rest. The
      // first item's folder serves for all.
      if (!archives) archives = manager->GetArchivesByPath(items.front().archiveFolder.c_str(), nullptr);
      if (!archives) {
        all = false;
        break;
      }
      archives->GetStudyImageFiles(QueryRecordOf(item), files, nullptr);
    }
    all = print(files, m_job.printer);
    if (!all) break;
  }
  if (archives) manager->ReleaseArchives(archives);
  return all;
}
