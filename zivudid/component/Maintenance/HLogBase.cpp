/*
 * Appends text to log files that are opened once, positioned at their end, and kept open. Both
 * constructors build a path from the log root, make the folder, apply the size limit and only then
 * open the file. The folder log sheds whole files, oldest first, while the single-file log is cut
 * at its front through a temporary copy. Write failures come back as false.
 */
#include "zivudid/component/Maintenance/HLogBase.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kBlock = 4096;

std::string Root() {
  const char* root = GetLogRoot();
  return root ? root : "";
}

int64_t FileSize(const std::string& path) {
  HFile file;
  return file.Open(path.c_str(), HFile::MODE_READ) ? file.GetSize() : -1;
}
}  // namespace

std::string HLogBase::GetDateText() {
  int32_t year = 0, month = 0, day = 0;
  CurrentDateTime().date.GetYMD(year, month, day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string HLogBase::GetLinePrefix() {
  const HDateTime& now = CurrentDateTime();
  int32_t hour = 0, minute = 0, second = 0, ms = 0;
  now.time.GetHMS(hour, minute, second, ms);
  char text[24];
  std::snprintf(text, sizeof text, "\t%02d:%02d:%02d\t", hour, minute, second);
  return GetDateText() + text;
}

bool HLogBase::WriteBytes(const std::string& bytes) {
  // A short write counts as a failure.
  return m_file.Write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
}

bool HLogBase::WriteLine(const char* text) { return text && WriteBytes(GetLinePrefix() + text + "\r\n"); }

bool HLogBase::Write(const char* text) { return text && WriteBytes(text); }

void HLogBase::OpenAtEnd(const std::string& path) {
  // Without a successful seek the first write would land on the start of the old log, so the file
  // is closed instead.
  if (m_file.Open(path.c_str(), HFile::MODE_CREATE_WRITE) && m_file.SeekToEnd() < 0) m_file.Close();
}

HLogDirBased::HLogDirBased(const char* subFolder, int64_t limit) {
  m_folder = Root() + (subFolder ? subFolder : "");
  // Later paths are made by plain concatenation, so the folder must end in a backslash.
  if (m_folder.empty() || m_folder.back() != '\\') m_folder += '\\';
  HFileUtil().MakeDirs(m_folder.c_str());
  // Set before the call below, which reads the limit from the member.
  m_limit = limit;
  if (m_limit != 0) LimitFolderSize(m_folder);
  OpenAtEnd(m_folder + GetDateText() + ".txt");
}

int64_t HLogDirBased::GetFileSize() { return m_file.IsOpen() ? m_file.GetSize() : -1; }

bool HLogDirBased::SeekTo(int32_t where) {
  if (where == 0) return m_file.SeekToBegin() >= 0;
  if (where == 1) return m_file.SeekToEnd() >= 0;
  return false;
}

// Rescans the folder after each deletion. With a limit of 100 and files of 40, 50 and 30 bytes,
// the sum of 120 costs the oldest file; if that is the 40, the next pass finds 80 and ends.
bool HLogDirBased::LimitFolderSize(const std::string& folder) {
  for (;;) {
    struct Entry {
      std::string name;
      // The date fills the high half and the time the low half, so a plain comparison orders by
      // date first.
      uint32_t stamp;
      int64_t size;
    };
    std::vector<Entry> files;
    HFileFind find;
    HFindRecord r;
    for (bool more = find.FindFirst((folder + "*.txt").c_str(), r); more; more = find.FindNext(r))
      if (!(r.attribute & (FILE_ATTR_DIRECTORY | FILE_ATTR_VOLUME)))
        files.push_back({r.name, uint32_t{r.date} << 16 | r.time, FileSize(folder + r.name)});
    if (find.IsSearching()) find.Close();
    int64_t sum = 0;
    const Entry* oldest = nullptr;
    for (const Entry& e : files) {
      // A file that could not be opened has size -1 and counts as nothing.
      sum += e.size > 0 ? e.size : 0;
      if (!oldest || e.stamp < oldest->stamp) oldest = &e;
    }
    if (!oldest || sum <= m_limit) return true;
    // Giving up here keeps the loop from trying the same undeletable file for ever.
    if (!HFsObj().DeleteFile((folder + oldest->name).c_str())) return false;
  }
}

HLogFileBased::HLogFileBased(const char* name, int64_t limit) {
  m_path = Root() + (name ? name : "") + ".txt";
  const size_t slash = m_path.rfind('\\');
  if (slash != std::string::npos) {
    const std::string folder = m_path.substr(0, slash + 1);
    if (!HFsObj().IsDirectory(folder.c_str())) HFileUtil().MakeDirs(folder.c_str());
  }
  m_limit = limit;
  if (m_limit != 0) LimitFileSize(m_path);
  OpenAtEnd(m_path);
}

bool HLogFileBased::LimitFileSize(const std::string& path) {
  HFile source;
  // No limit or no readable file means there is nothing to trim, which is a success.
  if (m_limit <= 0 || !source.Open(path.c_str(), HFile::MODE_READ)) return true;
  const int64_t size = source.GetSize();
  if (size <= m_limit) return true;
  // With a limit of 1000 and a size of 1500, reading starts at 500. If the first line end is at
  // 530, the copy runs from 531 and keeps 969 bytes. The text up to that line end goes even when
  // 500 happens to be a line start.
  if (source.Seek(size - m_limit, 0) < 0) return false;
  std::vector<char> block(kBlock);
  int32_t n = 0;
  const char* lineEnd = nullptr;
  // A line longer than one block is skipped block by block.
  while (!lineEnd) {
    n = source.Read(block.data(), kBlock);
    if (n <= 0) return false;
    lineEnd = static_cast<const char*>(std::memchr(block.data(), '\n', static_cast<size_t>(n)));
  }
  const std::string temporary = path + ".trim";
  HFile kept;
  if (!kept.Open(temporary.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  bool written = true;
  const int32_t from = static_cast<int32_t>(lineEnd + 1 - block.data());
  // When the line end is the block's last byte, nothing of this block is kept.
  if (n > from) written = kept.Write(lineEnd + 1, n - from) == n - from;
  while (written && (n = source.Read(block.data(), kBlock)) > 0) written = kept.Write(block.data(), n) == n;
  // A read error leaves n negative and must not pass for the end of the file. The copy has to be
  // closed successfully before it may replace the log.
  written = written && n >= 0 && kept.Close();
  source.Close();
  // The log's own handle is closed before its path is replaced; the constructor opens it again
  // afterwards.
  m_file.Close();
  if (!written || !HFsObj().ReplaceFile(temporary.c_str(), path.c_str())) {
    HFsObj().DeleteFile(temporary.c_str());
    return false;
  }
  return true;
}
