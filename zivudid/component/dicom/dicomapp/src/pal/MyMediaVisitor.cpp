/*
 * Copies a linked list of files either into directories on a disk or onto a disc through the burn
 * manager, telling the caller's notifier of the progress. The disk path copies file by file in the
 * calling thread. The disc path starts one job, then reads notices from a pipe that the burn
 * callback fills on the manager's thread, until the finished notice comes or a read fails. The
 * pipe and the disc settings are shared by the whole process, so each notice carries a job id.
 * Errors passed to Record are kept in the visitor and in the shared error object.
 */
#include "zivudid/component/dicom/dicomapp/src/pal/MyMediaVisitor.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pal/HPipe.h"

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

namespace {
// Recorded when the notifier stops a disk backup.
constexpr int32_t kCancelled = 59;

// Copies source to target through a temporary name, so that an interrupted
// copy never leaves a half-written file under the target's name.
int32_t CopyFile(const char* source, const char* target) {
  HFile in;
  if (!in.Open(source, HFile::MODE_READ)) return in.GetError();
  std::string temp = std::string(target) + ".TMP";
  HFile out;
  if (!out.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) return out.GetError();
  std::vector<uint8_t> buffer(1 << 20);
  int32_t error = FILE_ERR_NONE;
  while (true) {
    int32_t n = in.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (n < 0) {
      error = in.GetError();
      break;
    }
    if (n == 0) break;
    if (out.Write(buffer.data(), n) != n) {
      error = out.GetError();
      break;
    }
  }
  // Close is checked too, since buffered data may fail to reach the disk only then; a read or
  // write error found earlier keeps its code.
  if (!out.Close() && error == FILE_ERR_NONE) error = out.GetError();
  HFsObj fs;
  if (error != FILE_ERR_NONE) {
    fs.DeleteFile(temp.c_str());
    return error;
  }
  // The old target goes only after the new copy is complete and closed, so a failed read or write
  // leaves it untouched.
  if (fs.IsFileExist(target)) fs.DeleteFile(target);
  if (!fs.Rename(temp.c_str(), target)) {
    error = fs.GetError();
    fs.DeleteFile(temp.c_str());
    return error;
  }
  return FILE_ERR_NONE;
}
}  // namespace

MyMagneticDiskVisitor::MyMagneticDiskVisitor(const char*) {}

void MyMagneticDiskVisitor::Record(int32_t code) {
  m_lastErrorText = PalFileErrorText(code);
  m_lastErrorCode = code;
  MyDcmPALErr::Instance().SetLastError(code);
}

bool MyMagneticDiskVisitor::QueryValues(int64_t* first, int64_t* second) {
  if (first) *first = 0;
  if (second) *second = 0;
  return true;
}

void MyMagneticDiskVisitor::GetLastError(char* text, int32_t textSize, int32_t* code) {
  // A text too long for the buffer is cut to textSize - 1 characters and still ends in a zero.
  if (text && textSize > 0) std::snprintf(text, static_cast<size_t>(textSize), "%s", m_lastErrorText.c_str());
  if (code) *code = m_lastErrorCode;
}

// Makes the directories above the last component, never the file name itself. For D:\PAT\ST\IMG1
// the first backslash is at 2, so the prefixes tried are D:\PAT and D:\PAT\ST. D:\IMG1 needs no
// directory and succeeds; a path without a backslash fails.
bool MyMagneticDiskVisitor::MakeDirectoriesOfPath(const char* path) {
  DCM_ASSERT(0 != path);
  if (!path) return false;
  std::string p(path);
  size_t first = p.find('\\');
  if (first == std::string::npos) return false;
  HFsObj fs;
  for (size_t i = first + 1; i < p.size(); ++i) {
    if (p[i] != '\\') continue;
    // An empty component is refused here; directories already made for shorter prefixes stay.
    if (i + 1 < p.size() && p[i + 1] == '\\') {
      DCM_ASSERT(p[i + 1] != '\\');
      return false;
    }
    std::string prefix = p.substr(0, i);
    if (!fs.IsDirectory(prefix.c_str()) && !fs.MakeDir(prefix.c_str())) return false;
  }
  return true;
}

// An empty list fails without recording an error. Entries are copied in list order and the first
// failure ends the run, leaving the files already copied in place.
bool MyMagneticDiskVisitor::Backup(DcmMediaFileEntry* files, IMediaVisitorProgressNotify* notify) {
  int32_t count = 0;
  for (DcmMediaFileEntry* e = files; e; e = e->next) ++count;
  if (count == 0) return false;
  for (DcmMediaFileEntry* e = files; e; e = e->next) {
    if (!e->source || !e->target) {
      Record(FILE_ERR_BAD_ARGUMENT);
      return false;
    }
    int32_t error = MakeDirectoriesOfPath(e->target) ? CopyFile(e->source, e->target) : FILE_ERR_BAD_NAME;
    if (error != FILE_ERR_NONE) {
      Record(error);
      return false;
    }
    // Every file counts the same whatever its size: with four files the notifier gets 25.0 four
    // times, a share and not a running total. It is asked after the copy, so a refusal at the last
    // file returns false although all files were copied.
    if (notify && !notify->Notify(100.0 / count)) {
      Record(kCancelled);
      return false;
    }
  }
  return true;
}

namespace {
constexpr int32_t kDiscKeepsNames = 2;

std::atomic<int32_t> g_discFileSystemSetting{0};
// Atomic because the burn manager's thread reads the write wait while another thread may be
// setting it.
std::atomic<int32_t> g_noticeWriteWaitMs{MyCompactDiscVisitor::kNoticeWriteWaitMs};
std::atomic<int32_t> g_noticeReadWaitMs{MyCompactDiscVisitor::kNoticeReadWaitMs};

// Rounds up, so a wait shorter than a tick still lasts one tick. Zero and negative values mean no
// wait, not an endless one.
int32_t ToTicks(int32_t ms) {
  if (ms <= 0) return HOperationSystem::PAL_NO_WAIT;
  return (ms + HOperationSystem::PAL_TICK_MS - 1) / HOperationSystem::PAL_TICK_MS;
}

// Every disc visitor shares this pipe; it lives until the program ends.
HOperationSystem::HPipe* g_noticePipe = nullptr;

// Built at the first call; the language lets only one thread initialise a local static. The plain
// pointer is set on the way for OnBurnNotice, which writes through it and so relies on the
// visitor's constructor having called this first.
HOperationSystem::HPipe& NoticePipe() {
  static HOperationSystem::HPipe* pipe = [] {
    g_noticePipe = new HOperationSystem::HPipe(MyCompactDiscVisitor::kNoticePipeSize, MyCompactDiscVisitor::kNoticeSize);
    return g_noticePipe;
  }();
  return *pipe;
}

// A notice as it travels through the pipe: kind, job id, a value nobody
// reads, progress or result, error code; five 32-bit values.
struct BurnNotice {
  int32_t kind = 0;
  int32_t job = 0;
  int32_t reserved = 0;
  int32_t value = 0;
  int32_t error = 0;
};

// The field order must match DecodeNotice. Copying bytes lets the buffer have any alignment, and
// host byte order serves because both ends are in this process.
void EncodeNotice(const BurnNotice& n, uint8_t* out) {
  const int32_t fields[5] = {n.kind, n.job, n.reserved, n.value, n.error};
  for (int i = 0; i < 5; ++i) std::memcpy(out + i * 4, &fields[i], 4);
}

BurnNotice DecodeNotice(const uint8_t* in) {
  int32_t fields[5];
  for (int i = 0; i < 5; ++i) std::memcpy(&fields[i], in + i * 4, 4);
  return BurnNotice{fields[0], fields[1], fields[2], fields[3], fields[4]};
}
static_assert(MyCompactDiscVisitor::kNoticeSize == 5 * sizeof(int32_t), "a notice is five 32-bit values");

// Runs on the burn manager's thread.
void OnBurnNotice(int32_t kind, const int32_t* values) {
  if (!values) return;
  // The notice's type comes from the callback's first argument; the entry at BURN_VALUE_KIND only
  // fills the reserved slot.
  BurnNotice n{kind, values[BURN_VALUE_JOB], values[BURN_VALUE_KIND], values[BURN_VALUE_PROGRESS],
               values[BURN_VALUE_ERROR]};
  uint8_t message[MyCompactDiscVisitor::kNoticeSize];
  EncodeNotice(n, message);
  g_noticePipe->Write(message, sizeof(message), ToTicks(g_noticeWriteWaitMs));
}
}  // namespace

MyCompactDiscVisitor::MyCompactDiscVisitor(const char*) { NoticePipe(); }

int32_t MyCompactDiscVisitor::GetDiscFileSystemSetting() { return g_discFileSystemSetting; }
void MyCompactDiscVisitor::SetDiscFileSystemSetting(int32_t value) { g_discFileSystemSetting = value; }

void MyCompactDiscVisitor::SetNoticeWaits(int32_t writeMs, int32_t readMs) {
  g_noticeWriteWaitMs = writeMs;
  g_noticeReadWaitMs = readMs;
}

void MyCompactDiscVisitor::Record(int32_t code) {
  m_lastErrorText = PalFileErrorText(code);
  m_lastErrorCode = code;
  MyDcmPALErr::Instance().SetLastError(code);
}

void MyCompactDiscVisitor::GetLastError(char* text, int32_t textSize, int32_t* code) {
  if (text && textSize > 0) std::snprintf(text, static_cast<size_t>(textSize), "%s", m_lastErrorText.c_str());
  if (code) *code = m_lastErrorCode;
}

bool MyCompactDiscVisitor::Backup(DcmMediaFileEntry* files, IMediaVisitorProgressNotify* notify) {
  DCM_ASSERT(0 != files);
  if (!files) return false;
  // The caller's target texts are left as they are (their buffers have no
  // room to grow); the burn list carries the names as the disc gets them.
  const bool keepNames = GetDiscFileSystemSetting() == kDiscKeepsNames;
  HBurnList list;
  for (DcmMediaFileEntry* e = files; e; e = e->next) {
    if (!e->source || !e->target) {
      Record(FILE_ERR_BAD_ARGUMENT);
      return false;
    }
    // With the setting at 2, IMG1 stays as it is; with any other, the initial 0 included, it goes
    // into the list as "IMG1." with a dot at the end.
    list.push_back(HBurnNode{e->source, keepNames ? std::string(e->target) : std::string(e->target) + "."});
  }

  HOperationSystem::HPipe& pipe = NoticePipe();
  pipe.Clear();
  HBurnMng* mng = HBurnMng::Instance();
  // Listening before the job starts: a short job may end before StartDiscBurn
  // returns, and its finished notice must not be lost.
  // Registered already means another disc backup is listening; the manager
  // refuses this job then, and that backup keeps its callback.
  const bool registered = mng->AddBurnCallback(OnBurnNotice);
  int32_t job = 0;
  // The job id becomes known here, while notices may already be arriving; they wait in the pipe
  // until the loop below can compare them with it.
  if (mng->StartDiscBurn(list, &job, 0) != BURN_ACCEPTED) {
    if (registered) mng->RemoveBurnCallback(OnBurnNotice);
    return false;
  }

  bool result = false;
  uint8_t message[kNoticeSize];
  while (true) {
    // The wait starts afresh for each notice, so it bounds the silence between notices and not the
    // length of the burn. Any result but PAL_OK ends the backup as failed.
    if (pipe.Read(message, ToTicks(g_noticeReadWaitMs)) != HOperationSystem::PAL_OK) break;
    BurnNotice n = DecodeNotice(message);
    if (n.job != job) continue;
    if (n.kind == BURN_NOTICE_PROGRESS) {
      // A refusal only asks the manager to cancel. The loop reads on, because the finished notice
      // settles the result: a job that still ends as done returns true.
      if (notify && !notify->Notify(static_cast<double>(n.value))) mng->CancelDiscBurn();
    } else if (n.kind == BURN_NOTICE_FINISHED) {
      if (n.value == BURN_RESULT_DONE) {
        result = true;
      } else if (n.value == BURN_RESULT_FAILED || n.value == BURN_RESULT_CANCELLED) {
        Record(n.error);
      } else {
        DCM_ASSERT(false);
      }
      break;
    }
  }
  if (registered) mng->RemoveBurnCallback(OnBurnNotice);
  return result;
}
