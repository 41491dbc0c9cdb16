#include "zivudid/framework/commontool/tasks/HFileTool.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "src/kernel/HResManager.h"

std::atomic<int32_t> LastFileError{0};

namespace {
std::atomic<int32_t> g_uniqueNameCounter{0};
}  // namespace

namespace {

constexpr int32_t kSpecialBits = 0x01 | 0x02 | 0x04 | 0x20;

std::string StripOneBackslash(const char* path) {
  std::string s = path ? path : "";
  if (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

// Clears read-only, hidden, system and archive so that the file can be replaced.
bool ClearSpecialBits(const char* path) {
  HFsObj fs;
  int32_t bits = 0;
  if (!fs.GetAttributes(path, bits)) {
    LastFileError = fs.GetError();
    return false;
  }
  fs.SetAttributes(path, bits & ~kSpecialBits);
  return true;
}

struct FileTypeRow {
  int32_t code;
  const char* extension;
  const char* name;
};

constexpr FileTypeRow kFileTypes[] = {
    {0, ".BMP", "BMP"}, {14, ".JPG", "JPG"}, {3, ".RPT", ""},   {21, ".PID", ""},
    {1, ".SFR", "SFR"}, {2, ".MFR", "MFR"},  {23, ".AVI", "AVI"}, {16, ".DCM", "DCM of Still"},
    {17, ".DCM", "DCM of Cine"}, {41, ".RTF", "RTF"}, {4, ".PSD", ""}, {5, ".UPG", ""},
    {6, ".NIS", ""},   {7, ".PIT", ""},      {8, ".FP1", ""},   {9, ".FP2", ""},
    {10, ".OBD", ""},  {11, ".FNT", ""},     {12, ".TST", ""},  {13, ".CIM", ""},
    {15, ".DSP", ""},  {35, ".TXT", ""},     {42, ".TIF", "TIF"},
};
static_assert(sizeof kFileTypes / sizeof kFileTypes[0] == 23);

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace

// ------------------------------------------------------------ callbacks

bool HFileCopyProgress::DisplayExists() const { return FindObjectById(kProgressBarId) != nullptr; }

void HFileCopyProgress::BeginDisplay() {
  OnBegin(100);
  if (DisplayExists()) m_sender.SendMail(kProgressBarId, RES_MAIL_APPLY, 0, 100);
}

void HFileCopyProgress::EndDisplay() {
  OnEnd();
  if (DisplayExists()) m_sender.SendMail(kProgressBarId, RES_MAIL_RELEASE, 0, 0);
}

int32_t HFileCopyProgress::OnProgress(uint64_t, uint64_t done) {
  if (m_expected <= 0) return 0;
  int64_t steps = (static_cast<int64_t>(done) - m_reported) * 100 / m_expected;
  if (steps > 0) {
    m_reported = static_cast<int64_t>(done);
    OnStep(static_cast<int32_t>(steps));
    if (DisplayExists()) m_sender.SendMail(kProgressBarId, PROGRESS_MAIL_STEP, static_cast<uint16_t>(steps), 0);
  }
  return 0;
}

// ------------------------------------------------------------ copy and delete

namespace {

// Asks the user, in the UI's language, before an existing file is replaced;
// protected files go without asking. Its own name: the file layer's inquiry
// of the same kind asks through its installed hook instead.
class ReplaceAskingInquiry : public HFileUtilInquire {
 public:
  int32_t AskReplace(const char*) override {
    return ShowConfirmBox(Translate("File existed,replace it or not?"), Translate("Confirm"), Translate("OK"),
                          Translate("Cancel"))
               ? 0
               : 1;
  }
  int32_t AskProtected(const char*) override { return 0; }
};

bool RunCopy(const char* target, const char* source, HFileCopyProgress* progress, HFileUtilInquire& inquiry,
             bool display) {
  HFileUtil util;
  if (display && progress) progress->BeginDisplay();
  bool ok = util.CopyFile(target, source, progress, &inquiry);
  if (display && progress) progress->EndDisplay();
  if (!ok) LastFileError = util.GetError();
  return ok;
}

bool PrepareCopyTarget(const char* target) {
  HFsObj fs;
  std::string folder = GetFolderPart(target);
  if (FolderExists(folder.c_str())) {
    if (fs.IsFileExist(target)) return ClearSpecialBits(target);
    return true;
  }
  return CreateFolderPath(folder.c_str());
}

}  // namespace

bool CopyFileToFolder(const char* folder, const char* source, HFileCopyProgress* progress) {
  if (!folder || !*folder || !source || !*source) return false;
  if (!CreateFolderPath(folder)) return false;
  std::string name = GetFileName(source);
  if (name.empty()) return false;
  // The target is always folder, one separator, name.
  std::string target = JoinPath(folder, name);
  if (target.size() > static_cast<size_t>(kMaxFilePath)) {
    LastFileError = FILE_ERR_PATH_TOO_LONG;
    return false;
  }
  HFsObj fs;
  if (fs.IsFileExist(target.c_str()) && !ClearSpecialBits(target.c_str())) return false;
  ReplaceAskingInquiry inquiry;
  return RunCopy(target.c_str(), source, progress, inquiry, true);
}

bool CopyFileTo(const char* target, const char* source, HFileCopyProgress* progress) {
  if (!target || !*target || !source || !*source) return false;
  if (!PrepareCopyTarget(target)) return false;
  ReplaceAskingInquiry inquiry;
  return RunCopy(target, source, progress, inquiry, true);
}

bool CopyFileToAnswered(const char* target, const char* source, bool replace, bool goOnWithAttributes,
                        HFileCopyProgress* progress) {
  if (!target || !*target || !source || !*source) return false;
  if (!PrepareCopyTarget(target)) return false;
  HFileUtilInquire inquiry(replace, goOnWithAttributes);
  return RunCopy(target, source, progress, inquiry, false);
}

bool CopyNamedFileToFolder(const char* folder, const char* sourceFolder, const char* name,
                           HFileCopyProgress* progress) {
  if (!sourceFolder || !name) return false;
  std::string source = sourceFolder;
  if (source.empty() || source.back() != '\\') source += '\\';
  source += name;
  if (source.size() >= 256) return false;
  return CopyFileToFolder(folder, source.c_str(), progress);
}

bool DeleteFolderTree(const char* path) {
  std::string p = StripOneBackslash(path);
  HFsObj fs;
  if (p.empty() || !fs.IsDirectory(p.c_str())) return true;
  HFileUtil util;
  HFileUtilInquire inquiry(true, true);
  return util.DeleteFiles({p}, nullptr, &inquiry);
}

bool DeleteFileList(const HStringList* paths) {
  if (!paths) return true;
  HFsObj fs;
  for (int32_t i = 0; i < paths->GetCount(); ++i) {
    const char* p = paths->GetAt(i);
    if (!p || !fs.IsFileExist(p)) continue;
    HFileUtil util;
    HFileUtilInquire inquiry(true, true);
    if (!util.DeleteFiles({p}, nullptr, &inquiry)) {
      LastFileError = util.GetError();
      return false;
    }
  }
  return true;
}

// ------------------------------------------------------------ folders

bool IsDriveOnly(const char* path) {
  if (!path) return false;
  size_t n = std::strlen(path);
  return n <= 2 && n >= 2 && path[1] == ':';
}

bool FolderExists(const char* path) {
  if (!path) return false;
  if (IsDriveOnly(path)) return true;
  std::string p = StripOneBackslash(path);
  HFsObj fs;
  return !p.empty() && fs.IsDirectory(p.c_str());
}

bool CreateFolderPath(const char* path) {
  std::string p = StripOneBackslash(path);
  if (p.size() > 255) p.resize(255);
  if (IsDriveOnly(p.c_str())) return true;
  if (p.empty()) return false;
  if (FolderExists(p.c_str())) return true;
  size_t cut = p.rfind('\\');
  if (cut == std::string::npos || cut == 0) return false;
  std::string parent = p.substr(0, cut), name = p.substr(cut + 1);
  if (!FolderExists(parent.c_str()) && !CreateFolderPath(parent.c_str())) return false;
  if (!name.empty()) {
    HFsObj fs;
    if (!fs.MakeDir(p.c_str())) {
      LastFileError = fs.GetError();
      return false;
    }
  }
  return true;
}

bool CreateParentFolder(const char* path) {
  if (!path || !std::strrchr(path, '\\')) return false;
  return CreateFolderPath(GetFolderPart(path).c_str());
}

double GetFolderSize(const char* folder) {
  HFileUtil util;
  double bytes = 0;
  int32_t count = 0;
  return util.GetTotalSize(folder, bytes, count) ? bytes : -1.0;
}

bool GetSpaceLeftAfterCopy(const char* destination, const std::vector<std::string>& files, int64_t& kilobytes) {
  if (!destination || !*destination || files.empty()) return false;
  HFsObj fs;
  uint32_t avail = 0;
  fs.GetDiskFreeSpace(destination, avail);
  int64_t total = 0;
  for (const std::string& f : files) {
    HFile file;
    if (!file.Open(f.c_str(), HFile::MODE_READ)) {
      ShowErrorBox(HFileErrInfo::GetErrorText(file.GetError()));
      kilobytes = avail;
      return false;
    }
    total += file.GetSize();
  }
  kilobytes = static_cast<int64_t>(avail) - total / 1024;
  return true;
}

bool AddFileAttributes(const char* path, int32_t bits) {
  HFsObj fs;
  int32_t now = 0;
  if (!fs.GetAttributes(path, now) || !fs.SetAttributes(path, now | bits)) {
    LastFileError = fs.GetError();
    return false;
  }
  return true;
}

// ------------------------------------------------------------ listings

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

void ForEachFoundEntry(const char* pattern, const std::function<void(const HFindRecord&)>& visit) {
  HFileFind find;
  HFindRecord r;
  if (!pattern) return;
  if (find.FindFirst(pattern, r) && find.GetError() != FILE_ERR_NOT_FOUND) {
    do {
      visit(r);
    } while (find.FindNext(r));
  }
  // A folder that is missing or empty leaves no search open to close.
  if (find.IsSearching()) find.Close();
}

namespace {

// The names of the subfolders of folder, as the search returns them.
std::vector<std::string> SubfolderNames(const std::string& folder) {
  std::vector<std::string> names;
  ForEachFoundEntry((folder + "\\*.*").c_str(), [&](const HFindRecord& r) {
    if ((r.attribute & FILE_ATTR_DIRECTORY) && !IsDotEntry(r.name)) names.emplace_back(r.name);
  });
  return names;
}

}  // namespace

bool IsFolderEmpty(const char* folder) { return HFileUtil::IsFolderEmpty(folder); }

bool ListFolderFiles(const char* folder, HStringList* list, const char* filter) {
  if (!folder || !list) return false;
  HFileUtil util;
  std::vector<std::string> found;
  if (!util.ListFilesByExtension(folder, found, filter && *filter ? filter : nullptr)) {
    LastFileError = util.GetError();
    return false;
  }
  for (const std::string& f : found) list->Add(f.c_str());
  return true;
}

void ListSubfolderNames(const char* path, HStringList* list) {
  if (!list) return;
  list->Clear();
  if (!path || !FolderExists(path)) return;
  for (const std::string& n : SubfolderNames(StripOneBackslash(path))) list->Add(n.c_str());
}

void ListSubfolderNamesCopy(const char* path, std::vector<char*>& list) {
  for (char* t : list) delete[] t;
  list.clear();
  HStringList names;
  ListSubfolderNames(path, &names);
  for (int32_t i = 0; i < names.GetCount(); ++i) list.push_back(DupString(names.GetAt(i)));
}

void ListSubfolderPaths(const char* folder, std::vector<std::string>& list) {
  list.clear();
  if (!folder || !FolderExists(folder)) return;
  std::string base = StripOneBackslash(folder);
  for (const std::string& n : SubfolderNames(base)) {
    std::string p = base + "\\" + n;
    list.push_back(p.size() < 256 ? p : std::string());
  }
}

// ------------------------------------------------------------ paths

bool JoinPath(const char* folder, const char* name, char* buffer, int32_t size) {
  if (!buffer || !folder || !name) return false;
  std::string f = StripOneBackslash(folder);
  if (static_cast<int64_t>(f.size() + std::strlen(name) + 2) >= size) return false;
  std::string r = JoinPath(std::string(folder), std::string(name));
  std::memcpy(buffer, r.c_str(), r.size() + 1);
  return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string f = StripOneBackslash(folder.c_str());
  return name.empty() ? f : f + "\\" + name;
}

bool SplitPath(const char* path, std::string* folder, std::string* name) {
  std::string p = path ? path : "";
  size_t cut = p.rfind('\\');
  if (folder) *folder = cut == std::string::npos ? std::string() : p.substr(0, cut);
  if (name) *name = cut == std::string::npos ? p : p.substr(cut + 1);
  return true;
}

std::string GetFileName(const char* path) {
  std::string name;
  SplitPath(path, nullptr, &name);
  return name;
}

std::string GetFolderPart(const char* path) {
  std::string p = path ? path : "";
  size_t cut = p.rfind('\\');
  return cut == std::string::npos ? p : p.substr(0, cut);
}

std::string GetFileTitle(const char* path) {
  std::string name = GetFileName(path);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > 127) name.resize(127);
  return name;
}

void SplitExtension(const char* path, std::string* base, std::string* extension) {
  std::string p = path ? path : "";
  size_t dot = p.rfind('.');
  if (base) *base = dot == std::string::npos ? p : p.substr(0, dot);
  if (extension) *extension = dot == std::string::npos ? std::string() : p.substr(dot);
}

bool AppendExtension(const char* path, const char* extension, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return false;
  std::string r = path ? path : "";
  // An empty extension adds nothing, not a bare dot.
  if (extension && *extension) {
    if (*extension != '.') r += '.';
    r += extension;
  }
  size_t n = std::min(r.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, r.data(), n);
  buffer[n] = '\0';
  return n == r.size();
}

char* MakeUniqueName(char* buffer, int32_t size, const HDateTime& now) {
  int32_t n = g_uniqueNameCounter.load();
  while (!g_uniqueNameCounter.compare_exchange_weak(n, (n + 1) % 10000)) {
  }
  char digits[8];
  std::snprintf(digits, sizeof digits, "%.4d", (n + 1) % 10000);
  std::string name = FormatDateTimeStamp(now) + digits;
  if (buffer && size > 0) {
    size_t len = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), len);
    buffer[len] = '\0';
  }
  return buffer;
}

char* MakeUniqueName(char* buffer, int32_t size) { return MakeUniqueName(buffer, size, LocalDateTimeNow()); }

// ------------------------------------------------------------ file types

int32_t GetFileTypeByExtension(const char* path) {
  if (!path) return 28;
  const char* dot = std::strrchr(path, '.');
  const char* ext = dot ? dot + 1 : path;
  for (const FileTypeRow& r : kFileTypes)
    if (EqualNoCase(ext, r.extension + 1)) return r.code;
  return 28;
}

const char* GetFileTypeExtension(int32_t code) {
  for (const FileTypeRow& r : kFileTypes)
    if (r.code == code) return r.extension;
  return "";
}

const char* GetFileTypeName(int32_t code) {
  for (const FileTypeRow& r : kFileTypes)
    if (r.code == code) return r.name;
  return "";
}

bool IsStillImageFileType(int32_t code) { return code == 0 || code == 1 || code == 14 || code == 16 || code == 42; }
bool IsMovieFileType(int32_t code) { return code == 2 || code == 17 || code == 23; }

// ------------------------------------------------------------ whole files

int64_t ReadWholeFile(const char* path, char*& text) {
  text = nullptr;
  HFile f;
  if (!path || !f.Open(path, HFile::MODE_READ)) return 0;
  int64_t size = f.GetSize();
  if (size <= 0 || size >= INT32_MAX) return 0;
  std::unique_ptr<char[]> buf(new char[static_cast<size_t>(size) + 1]);
  if (f.Read(buf.get(), static_cast<int32_t>(size)) != size) return 0;
  buf[static_cast<size_t>(size)] = '\0';
  text = buf.release();
  return size;
}

bool WriteWholeFile(const void* data, int64_t size, const char* path) {
  if (!path || size < 0 || size >= INT32_MAX || (!data && size > 0)) return false;
  CreateParentFolder(path);
  HFile f;
  if (!f.Open(path, HFile::MODE_CREATE_TRUNCATE)) return false;
  return f.Write(data, static_cast<int32_t>(size)) == size && f.Close();
}

int32_t ReadLines(const char* path, HStringList* list) {
  if (!list) return 0;
  char* text = nullptr;
  int64_t n = ReadWholeFile(path, text);
  if (n > 0) {
    std::unique_ptr<char[]> own(text);
    std::string all(text, static_cast<size_t>(n));
    size_t from = 0, at;
    while ((at = all.find("\r\n", from)) != std::string::npos) {
      list->Add(all.substr(from, at - from).c_str());
      from = at + 2;
    }
    list->Add(all.substr(from).c_str());
  }
  return list->GetCount();
}

int64_t ReadFileHead(const char* path, char* buffer, int64_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  HFile f;
  if (!path || !f.Open(path, HFile::MODE_READ)) return 0;
  int32_t want = static_cast<int32_t>(std::min<int64_t>(size - 1, INT32_MAX));
  int32_t got = want > 0 ? f.Read(buffer, want) : 0;
  if (got < 0) got = 0;
  buffer[got] = '\0';
  return got;
}

bool WriteLine(HFile* file, const char* text) {
  if (!file) return false;
  if (!text || !*text) return true;
  std::string line = std::string(text) + "\r\n";
  if (line.size() >= INT32_MAX) return false;
  if (file->Write(line.data(), static_cast<int32_t>(line.size())) == static_cast<int32_t>(line.size())) return true;
  LastFileError = file->GetError();
  return false;
}

bool WriteLines(HFile* file, const HStringList* texts) {
  if (!file) return false;
  if (!texts) return true;
  for (int32_t i = 0; i < texts->GetCount(); ++i)
    if (!WriteLine(file, texts->GetAt(i))) return false;
  return true;
}
