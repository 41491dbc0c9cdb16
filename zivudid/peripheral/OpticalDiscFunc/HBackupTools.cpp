/*
 * Reports disc space and burns lists of sources, either by handing them to a recorder as one ISO
 * 9660 image or by copying them file by file onto a UDF volume. A failing call returns false and
 * leaves its reason in m_error. The UDF burn readies the volume first, then tidies the target
 * paths, totals the source sizes, makes the folders and copies, and unmounts last. Progress from
 * both kinds of burn goes to the one sink given at construction, and UUDFToolsProgress turns
 * copied bytes into percent steps for it.
 */
#include "zivudid/peripheral/OpticalDiscFunc/HBackupTools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pal/HLog.h"
#include "zivudid/peripheral/OpticalDiscFunc/HCDRWRecorder.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUDFFile.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

// The letter is kept in upper case, so 'd' becomes 'D'; a character outside a to z is stored as it
// came.
HBackupTools::HBackupTools(char letter, BurnProgressNotice* sink)
    : m_letter(static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter)), m_sink(sink) {}

// ------------------------------------------------------------ ISO 9660

bool HISOTools::QuerySpace(uint32_t* total, uint32_t* free) {
  uint32_t t = 0, f = 0;
  HCDRWRecorder recorder(m_letter);
  const bool ok = recorder.QuerySpace(true, t, f);
  m_error = recorder.GetError();
  // Both results are handed over even when the query failed, so the return value decides whether
  // they count.
  if (total) *total = t;
  if (free) *free = f;
  return ok;
}

bool HISOTools::Burn(std::vector<BurnSource>& sources, int32_t, const char* label) {
  HCDRWRecorder recorder(m_letter);
  const bool ok = recorder.BurnImage(sources, m_sink, label, true);
  m_error = ok ? FILE_ERR_NONE : recorder.GetError();
  return ok;
}

// ----------------------------------------------------------------- UDF

bool HUDFTools::QuerySpace(uint32_t* total, uint32_t* free) {
  const char path[] = {m_letter, ':', 0};
  HUDFFile volume;
  uint32_t f = 0, t = 0;
  // Both queries must succeed before either result is written; on failure the caller's variables
  // stay untouched.
  if (!volume.GetAvailableSpace(path, f) || !volume.GetTotalSpace(path, t)) {
    m_error = volume.GetError();
    return false;
  }
  if (total) *total = t;
  if (free) *free = f;
  return true;
}

bool HUDFTools::Burn(std::vector<BurnSource>& sources, int32_t, const char* label) {
  // The job writes to the drive the drive table names first, whatever
  // letter the tools were made with.
  char letter = 0;
  if (!HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_RECORDER)) {
    m_error = FILE_ERR_NO_RECORDERS;
    return false;
  }
  // The sink is used without a null check from here on, so this burn needs one.
  m_sink->Step(1);
  HDiscStatusMng& status = HDiscStatusMng::GetInstance();
  int32_t fs = HDrvSymbol::Instance().GetFsType(letter);
  HLOG_DEBUG("fs_type:%d, drv_list:%c\n", static_cast<int>(fs), letter);
  // A disc that carries a UDF volume already keeps it (and what it holds):
  // when the volume is not mounted yet it is mounted, never laid anew.
  if (fs != Fs_UDF && status.GetFSType(letter) == DISC_FS_UDF) {
    status.SetDiscPresent(letter, true);
    // The type read earlier predates the mount, and the choice below depends on the new answer.
    fs = HDrvSymbol::Instance().GetFsType(letter);
  }
  if (fs == Fs_UDF) {
    status.PrepareDisc(letter);
  } else if (!status.MakeUdfFileSystem(letter, label)) {
    m_error = status.GetError();
    return false;
  }
  m_sink->Step(2);
  // This rewrites the caller's list, and has to come before MakeDirPath so that the folders made
  // and the copy targets carry the same shortened names.
  NormaliseDestinations(sources);

  HFileUtil util;
  uint64_t total = 0;
  // The percentages need the sum of all sources up front, and a source that cannot be sized ends
  // the job before anything is copied.
  for (const BurnSource& s : sources) {
    int32_t count = 0;
    uint64_t bytes = 0;
    if (!util.GetPathSize(s.source.c_str(), count, bytes)) {
      m_error = util.GetError();
      HLOG_DEBUG("CalcFileSize 00000000 file_num:%d,cur_file_size:%d\n", static_cast<int>(count),
                 static_cast<int>(static_cast<uint32_t>(bytes)));
      return false;
    }
    total += bytes;
  }
  UUDFToolsProgress progress(total, m_sink);
  HFileUtilInquire inquiry(true, true);
  // A source without a target goes to the root of the drive found above.
  const char root[] = {letter, ':', '\\', 0};
  for (const BurnSource& s : sources) {
    std::string target = root;
    if (!s.target.empty()) {
      const int32_t made = MakeDirPath(s.target.c_str());
      if (made != FILE_ERR_NONE) {
        HLOG_DEBUG("MakeDir dst error 11111111111\n");
        m_error = made;
        return false;
      }
      target = s.target;
    }
    // A trailing backslash means "into this folder"; otherwise the target is the full path of the
    // copy. MakeDirPath turns down longer targets that end in one, so in practice this branch
    // serves the root, such as "D:\".
    if (target.back() == '\\') {
      if (!util.CopyFilesTo(target.c_str(), {s.source}, &progress, &inquiry)) {
        m_error = util.GetError();
        HLOG_DEBUG("CopyFile m_error_code:%d\n", static_cast<int>(m_error));
        return false;
      }
    } else if (!util.CopyFile(target.c_str(), s.source.c_str(), &progress, &inquiry)) {
      m_error = util.GetError();
      HLOG_DEBUG("CopyOneFile m_error_code:%d, dst:%s, src:%s\n", static_cast<int>(m_error), target.c_str(),
                 s.source.c_str());
      return false;
    }
    progress.NextCopy();
  }
  // The volume's structures are written back to the disc before the job
  // counts as done, so that a failing write-back is the job's failure.
  if (!HUDFFile::UnmountVolume(letter)) {
    m_error = HUDFFile::LastVolumeError();
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

// Turns the position within the current copy into whole percent steps over the job. Bytes short of
// a full percent stay unaccounted and count towards a later call: with a total of 1000, position
// 25 sends 2 and accounts for 20, then position 30 finds 10 open and sends 1. Returns 1 when the
// sink declines a step, else 0.
int32_t UUDFToolsProgress::OnProgress(uint64_t, uint64_t position) {
  // Sources that are all empty give a total of 0, which must not reach the division below.
  if (m_total == 0) return 0;
  // A position behind the last one belongs to a copy that started over.
  if (position < m_lastPosition) m_lastPosition = 0;
  m_copied += position - m_lastPosition;
  m_lastPosition = position;
  const uint64_t before = m_reported;
  const uint64_t unaccounted = m_copied > m_accounted ? m_copied - m_accounted : 0;
  // In 128 bits: a disc's bytes times 100 overflow nothing, but the rule
  // stays exact whatever the sizes.
  uint64_t n = static_cast<uint64_t>(static_cast<unsigned __int128>(unaccounted) * 100 / m_total);
  m_reported += n;
  // Only the part up to the ceiling is sent: 3 below it, a step of 5 becomes 3. m_reported keeps
  // the full sum, so later calls find it past the ceiling and send nothing.
  if (m_reported > UDF_COPY_PERCENT_CEILING) n = before < UDF_COPY_PERCENT_CEILING ? UDF_COPY_PERCENT_CEILING - before : 0;
  if (n == 0) return 0;
  if (!m_sink->Step(static_cast<int32_t>(n))) return 1;
  m_accounted += static_cast<uint64_t>(static_cast<unsigned __int128>(n) * m_total / 100);
  return 0;
}

// --------------------------------------------------------------- paths

int32_t MakeDirPath(const char* path) {
  // Makes the folders above the last name of the path, not that name itself: "D:\a\b\c.txt" yields
  // "D:\a" and "D:\a\b".
  if (!path) return FILE_ERR_NO_PATH;
  const size_t length = std::strlen(path);
  if (length > static_cast<size_t>(kMaxFilePath)) return FILE_ERR_PATH_TOO_LONG;
  // Three characters hold no more than a root such as "D:\", which needs no folder.
  if (length <= 3) return FILE_ERR_NONE;
  if (path[length - 1] == '\\') {
    HLOG_DEBUG("path:%s 000000000000\n", path);
    return FILE_ERR_BAD_NAME;
  }
  const std::string whole(path);
  const size_t last = whole.rfind('\\');
  if (last == std::string::npos) {
    HLOG_DEBUG("path:%s 1111111111111111111\n", path);
    return FILE_ERR_BAD_NAME;
  }
  // The closing backslash is kept, so each search for the end of a name in the loop below finds
  // one. For "D:\f.txt" only "D:\" remains and no folder is made.
  const std::string folder = whole.substr(0, last + 1);
  // The first backslash after the drive ("X:\").
  const size_t first = folder.find('\\');
  if (first == std::string::npos) {
    HLOG_DEBUG("path:%s 222222222222222222\n", path);
    return FILE_ERR_BAD_NAME;
  }
  // Every name is checked before the first folder is made, so that a
  // malformed path leaves nothing behind.
  HFsObj fs;
  // Offsets of the backslash behind each name; "D:\a\b\" gives 4 and 6.
  std::vector<size_t> ends;
  for (size_t start = first + 1; start < folder.size();) {
    const size_t end = folder.find('\\', start);
    const std::string name = folder.substr(start, end - start);
    if (name.empty()) {
      HLOG_DEBUG("path:%s 33333333333333333\n", path);
      return FILE_ERR_BAD_NAME;
    }
    if (!fs.CheckName(path, name.c_str())) {
      HLOG_DEBUG("path:%s , file_name :%s 44444444\n", path, name.c_str());
      return FILE_ERR_BAD_NAME;
    }
    ends.push_back(end);
    start = end + 1;
  }
  // Parents come before their children, as the offsets ascend. An existing folder is accepted,
  // while a file of that name ends the walk.
  for (const size_t end : ends) {
    const std::string prefix = folder.substr(0, end);
    HLOG_DEBUG("MakeDir 00000 %s\n", prefix.c_str());
    if (fs.IsDirectory(prefix.c_str())) {
      HLOG_DEBUG("exist same dir :%s\n", prefix.c_str());
    } else if (fs.IsFileExist(prefix.c_str())) {
      HLOG_DEBUG(" file_name :%s 555555555555555\n", prefix.c_str());
      return FILE_ERR_EXISTS;
    } else if (!fs.MakeDir(prefix.c_str())) {
      HLOG_DEBUG("MakeDir file_name :%s 6666666666666\n", prefix.c_str());
      return fs.GetError();
    }
  }
  return FILE_ERR_NONE;
}

void NormaliseDestinations(std::vector<BurnSource>& sources) {
  for (BurnSource& s : sources) {
    const std::string& d = s.target;
    // Targets without a drive, and a bare "D:", are left as they are.
    if (d.size() <= 2 || d[1] != ':') continue;
    std::string rebuilt = d.substr(0, 2);
    size_t start = 2;
    while (start < d.size()) {
      // At most one backslash is skipped per round and one is always written, so "D:a" becomes
      // "D:\a", while a trailing or doubled backslash survives as an empty name.
      if (d[start] == '\\') ++start;
      const size_t end = std::min(d.find('\\', start), d.size());
      rebuilt += '\\';
      // The limit counts bytes of each single name, not of the path, and cuts from the end,
      // extension included.
      rebuilt += d.substr(start, std::min(end - start, DISC_NAME_LIMIT));
      start = end;
    }
    s.target = rebuilt;
  }
}
