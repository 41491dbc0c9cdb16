#include "zivudid/peripheral/log/HLogStrategy.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HSafeFile.h"
#include "zivudid/peripheral/log/HLogItem.h"

namespace {

constexpr int32_t kBlock = 256;
// Names tried after the time-stamped one when a file of that second is there.
constexpr int32_t kMaxNameTries = 100;

uint16_t DosDate(const std::tm& t) {
  return static_cast<uint16_t>(((t.tm_year + 1900 - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

std::string Stamp(const std::tm& t, const char* pattern) {
  char text[32];
  const size_t n = std::strftime(text, sizeof text, pattern, &t);
  return std::string(text, n);
}

// Opens the file writable (created when missing) at its end.
bool OpenAtEnd(HFile& file, const std::string& path) {
  return file.Open(path.c_str(), HFile::MODE_CREATE_WRITE) && file.SeekToEnd() >= 0;
}

// A folder path without its closing separator (a drive's root keeps it).
std::string Bare(const std::string& folder) {
  return folder.size() > 3 && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

void MakeFolder(const std::string& folder) {
  if (folder.empty()) return;
  HFsObj fs;
  if (!fs.IsDirectory(Bare(folder).c_str())) HFileUtil().MakeDirs(Bare(folder).c_str());
}

}  // namespace

std::tm HLogStrategy::LocalNow() const {
  const time_t now = m_now();
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

bool HLogStrategy::ListFolder(const std::string& folder, bool stopAtToday, FolderFiles& out) const {
  out = FolderFiles();
  const uint16_t today = DosDate(LocalNow());
  HFileFind find;
  HFindRecord r;
  // Nothing found in a folder that is there is an empty folder.
  if (!find.FindFirst((folder + "*.*").c_str(), r))
    return find.GetError() == FILE_ERR_NOT_FOUND && !folder.empty() && HFsObj().IsDirectory(Bare(folder).c_str());
  uint16_t oldest = 0;
  do {
    if (!std::strcmp(r.name, ".") || !std::strcmp(r.name, "..")) continue;
    if (r.attribute & (FILE_ATTR_DIRECTORY | FILE_ATTR_VOLUME)) continue;
    if (stopAtToday && r.date == today) {
      out.today = folder + r.name;
      break;
    }
    if (out.count++ == 0 || r.date < oldest) {
      oldest = r.date;
      out.oldest = folder + r.name;
    }
  } while (find.FindNext(r));
  find.Close();
  return true;
}

bool HLogStrategy::FileFailed(int32_t code) {
  ShowErrorBox(HFileErrInfo::GetErrorText(code));
  return false;
}

// --- one file ---

HLogSingleFile::HLogSingleFile(std::string path) : m_path(std::move(path)) {
  const size_t slash = m_path.rfind('\\');
  if (slash != std::string::npos) MakeFolder(m_path.substr(0, slash + 1));
}

bool HLogSingleFile::Write(HLogItem& record) {
  HFile file;
  if (!OpenAtEnd(file, m_path)) return FileFailed(file.GetError());
  if (!record.WriteTo(file)) {
    const int32_t code = file.GetError();
    file.Close();
    return FileFailed(code);
  }
  file.Close();
  return true;
}

bool HLogSingleFile::Read(HLogItem& record) {
  HFile file;
  if (!file.Open(m_path.c_str(), HFile::MODE_READ)) return FileFailed(file.GetError());
  const int64_t size = file.GetSize();
  if (size < 0) return FileFailed(file.GetError());
  if (size == 0) return true;
  if (size > std::numeric_limits<int32_t>::max()) return FileFailed(FILE_ERR_GENERAL);
  // The record's lines, up to and including the last line end.
  const int32_t wanted = record.GetLineCount();
  std::string lines;
  int32_t complete = 0;
  char block[kBlock];
  int32_t n = 0;
  while (complete < wanted && (n = file.Read(block, kBlock)) > 0) {
    int32_t used = 0;
    while (used < n && complete < wanted)
      if (block[used++] == '\n') ++complete;
    lines.append(block, static_cast<size_t>(used));
    // What the last block held past the record's lines is the rest's start.
    if (complete == wanted && used < n && file.Seek(static_cast<int64_t>(lines.size()), 0) < 0)
      return FileFailed(file.GetError());
  }
  if (n < 0) return FileFailed(file.GetError());
  std::string rest;
  if (complete == wanted && record.Parse(lines)) {
    while ((n = file.Read(block, kBlock)) > 0) rest.append(block, static_cast<size_t>(n));
    if (n < 0) return FileFailed(file.GetError());
  }
  // Too few lines, or a record that refused them: the file is emptied.
  // Either way it is replaced whole, never left half rewritten.
  file.Close();
  HSafeFile replaced;
  if (!replaced.Open(m_path.c_str()) || !replaced.WriteAll(rest.data(), static_cast<int64_t>(rest.size())) ||
      !replaced.Commit())
    return FileFailed(replaced.GetError());
  return true;
}

// --- a file per record ---

HLogMultiFile::HLogMultiFile(std::string folder, int32_t cap) : m_folder(std::move(folder)), m_cap(cap) {
  MakeFolder(m_folder);
}

bool HLogMultiFile::Write(HLogItem& record) {
  if (m_cap != 0) {
    FolderFiles files;
    for (;;) {
      if (!ListFolder(m_folder, false, files)) return false;
      if (files.count < m_cap) break;
      // An old file that will not go stays counted; the next write tries again.
      if (!HFsObj().DeleteFile(files.oldest.c_str())) break;
    }
  }
  const std::string stamp = m_folder + Stamp(LocalNow(), "%Y%m%d%H%M%S");
  HFile file;
  bool open = file.Open((stamp + ".txt").c_str(), HFile::MODE_CREATE_NEW | HFile::MODE_WRITE);
  // Two records in one second: the next free name, never a shared file.
  for (int32_t i = 1; !open && file.GetError() == FILE_ERR_EXISTS && i <= kMaxNameTries; ++i)
    open = file.Open((stamp + "_" + std::to_string(i) + ".txt").c_str(), HFile::MODE_CREATE_NEW | HFile::MODE_WRITE);
  if (!open) return FileFailed(file.GetError());
  const bool ok = record.WriteTo(file);
  const int32_t code = file.GetError();
  file.Close();
  return ok ? true : FileFailed(code);
}

// --- a file per day ---

HLogLimitedNumFile::HLogLimitedNumFile(std::string folder) : m_folder(std::move(folder)) { MakeFolder(m_folder); }

bool HLogLimitedNumFile::Write(HLogItem& record) {
  FolderFiles files;
  if (!ListFolder(m_folder, true, files)) return false;
  std::string path = files.today;
  if (path.empty()) {
    if (files.count >= kKeptDays) HFsObj().DeleteFile(files.oldest.c_str());
    path = m_folder + "errorlog" + Stamp(LocalNow(), "%Y%m%d") + ".txt";
  }
  HFile file;
  if (!OpenAtEnd(file, path)) return FileFailed(file.GetError());
  const bool ok = record.WriteTo(file);
  const int32_t code = file.GetError();
  file.Close();
  return ok ? true : FileFailed(code);
}

// --- the owner ---

HLogFile::HLogFile(const std::string& where, int32_t kind) {
  switch (kind) {
    case LOG_SINGLE_FILE: m_strategy = std::make_unique<HLogSingleFile>(where); break;
    case LOG_MULTI_FILE: m_strategy = std::make_unique<HLogMultiFile>(where, kMultiFileCap); break;
    case LOG_DAILY_FILE: m_strategy = std::make_unique<HLogLimitedNumFile>(where); break;
    default: break;
  }
}
