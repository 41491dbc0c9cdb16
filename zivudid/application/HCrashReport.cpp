/*
 * Records a fatal signal as one line in the error log and on standard error, then fills a dated
 * crash folder and ends the process. InstallCrashHandler does the work that needs the heap, the
 * configuration or the time zone beforehand and leaves the results in g_paths. OnFault later reads
 * them and builds its text in stack buffers through Line. An empty path in g_paths means that its
 * output or source is skipped. Folder names share one 14-digit form, by which PruneCrashFolders
 * recognises and orders them at the next install.
 */
#include "zivudid/application/HCrashReport.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "zivudid/application/HErrorLog.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr size_t kPathCapacity = 1024;
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

// Resolved when installed; the fault path only reads them.
struct CrashPaths {
  char errorLog[kPathCapacity] = "";
  char crashRoot[kPathCapacity] = "";  // host folder with a trailing slash, or empty
  char opLogDir[kPathCapacity] = "";   // "<log>/Operation/"
  char dcmLogDir[kPathCapacity] = "";  // "<dicom log>/"
  char periPrefix[kPathCapacity] = "";
  long utcOffset = 0;
};
// Fixed arrays rather than strings, so the handler can read them without touching a heap that the
// fault may have left locked or damaged.
CrashPaths g_paths;
// Set by the first fault and not cleared again; a fault that arrives while the handler works ends
// the process at once instead of recursing.
std::atomic<bool> g_inHandler{false};

// A bounded text builder that only touches its own buffer.
class Line {
 public:
  Line(char* buffer, size_t capacity) : m_buf(buffer), m_cap(capacity) {
    if (m_cap) m_buf[0] = '\0';
  }
  Line& Text(const char* s) {
    while (s && *s) Put(*s++);
    return *this;
  }
  // Digits come out lowest first and are then put in reverse. The width is a minimum filled with
  // zeros: 7 at width 2 gives "07", 2024 at width 2 stays "2024". The do loop makes zero print one
  // digit even at width 0.
  Line& Number(uint64_t v, int width, int base = 10, bool upper = false) {
    char digits[24];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
      digits[n++] = set[v % static_cast<unsigned>(base)];
      v /= static_cast<unsigned>(base);
    } while (v && n < 24);
    for (int i = n; i < width; ++i) Put('0');
    while (n) Put(digits[--n]);
    return *this;
  }
  const char* Str() const { return m_buf; }
  size_t Size() const { return m_len; }

 private:
  void Put(char c) {
    // One byte is held back for the terminator; text beyond the capacity is dropped and the buffer
    // stays terminated. A capacity of zero writes nothing.
    if (m_len + 1 >= m_cap) return;
    m_buf[m_len++] = c;
    m_buf[m_len] = '\0';
  }
  char* m_buf;
  size_t m_cap;
  size_t m_len = 0;
};

void CopyPath(char* to, const std::string& from) {
  // A path that does not fit with its terminator is emptied, not cut, because a cut path would
  // name some other file. 1023 characters still fit, 1024 do not.
  if (from.size() >= kPathCapacity) {
    to[0] = '\0';
    return;
  }
  std::memcpy(to, from.c_str(), from.size() + 1);
}

// The result ends in a slash so that callers can append names directly. An unset or unresolvable
// folder gives an empty string.
std::string HostFolder(const std::string& systemFolder) {
  std::string host;
  if (systemFolder.empty() || !ErrorLogHostPath(systemFolder, host)) return std::string();
  if (!host.empty() && host.back() != '/') host += '/';
  return host;
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  // Moves the count to start on 1 March of year 0, so a leap day falls at the end of a counted
  // year. Day 0 becomes 719468: era 4, year 369 of it, day 306, month index 10, which turns into 1
  // January 1970.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counted year that began the March before, hence the extra
  // one.
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

struct LocalTime {
  int year, month, day, hour, minute, second, weekday;
};

LocalTime SplitLocal(int64_t localSeconds) {
  LocalTime t{};
  int64_t days = localSeconds / 86400;
  int64_t rest = localSeconds % 86400;
  // Division truncates toward zero, so times before 1970 need a borrow: -1 gives day 0 and rest
  // -1, corrected to day -1 and 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  // The remainder may be as low as -6, and adding 11 keeps the sum positive. Day 0 gives 4,
  // Thursday when Sunday is 0; day -1 gives 3.
  t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return t;
}

// Adds the offset stored at install, because localtime_r is not among the calls permitted in a
// signal handler.
int64_t LocalNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) + g_paths.utcOffset;
}

// Goes on after short writes and interruptions; any other failure drops the rest silently, as the
// fault path has nowhere to report it.
void WriteAll(int fd, const char* data, size_t len) {
  while (len) {
    const ssize_t w = write(fd, data, len);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    data += w;
    len -= static_cast<size_t>(w);
  }
}

// The caller picks O_APPEND to keep earlier error lines or O_TRUNC to start afresh. O_NOFOLLOW
// refuses a symbolic link as the last path part, and a new file is open to its owner only.
void AppendFile(const char* path, const char* data, size_t len, int flags) {
  if (!path[0]) return;
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | flags, 0600);
  if (fd < 0) return;
  WriteAll(fd, data, len);
  close(fd);
}

void CopyFileInto(const char* source, const char* target) {
  // The source is opened first, so a log that does not exist for the day leaves no empty copy
  // behind.
  const int in = open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const int out = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out >= 0) {
    char block[4096];
    for (;;) {
      const ssize_t r = read(in, block, sizeof block);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      WriteAll(out, block, static_cast<size_t>(r));
    }
    close(out);
  }
  close(in);
}

// Cuts the path at each slash in turn and restores it, so the buffer must be writable. It starts
// after the first character to keep a leading slash from giving an empty path. Errors are ignored,
// since existing folders fail too.
void MakeFolders(char* path) {
  for (char* p = path + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    mkdir(path, 0700);
    *p = '/';
  }
  mkdir(path, 0700);
}

void WriteCrashFolder(const LocalTime& t) {
  if (!g_paths.crashRoot[0]) return;
  char folderBuf[kPathCapacity];
  Line folder(folderBuf, sizeof folderBuf);
  // These fields must match CrashFolderName's format, or pruning would not recognise the folder.
  folder.Text(g_paths.crashRoot)
      .Number(static_cast<uint64_t>(t.year), 4)
      .Number(static_cast<uint64_t>(t.month), 2)
      .Number(static_cast<uint64_t>(t.day), 2)
      .Number(static_cast<uint64_t>(t.hour), 2)
      .Number(static_cast<uint64_t>(t.minute), 2)
      .Number(static_cast<uint64_t>(t.second), 2)
      .Text("/");
  // Must come before the files, as open creates no missing folders.
  MakeFolders(folderBuf);

  char fileBuf[kPathCapacity];
  Line version(fileBuf, sizeof fileBuf);
  version.Text(folder.Str()).Text("version.txt");
  AppendFile(version.Str(), CRASH_VERSION_TEXT, std::strlen(CRASH_VERSION_TEXT), O_TRUNC);

  struct Source {
    const char* base;
    const char* before;
    const char* separator;
    const char* target;
  };
  // Each name is base, before, then the date joined by the separator. For 5 March 2024 they end in
  // "2024-03-05.txt", "DcmLog20240305.txt" and "2024_03_05.txt".
  const Source sources[] = {{g_paths.opLogDir, "", "-", "oplog.txt"},
                            {g_paths.dcmLogDir, "DcmLog", "", "dcmlog.txt"},
                            {g_paths.periPrefix, "", "_", "perilog.txt"}};
  for (const Source& s : sources) {
    if (!s.base[0]) continue;
    char srcBuf[kPathCapacity];
    Line src(srcBuf, sizeof srcBuf);
    src.Text(s.base)
        .Text(s.before)
        .Number(static_cast<uint64_t>(t.year), 4)
        .Text(s.separator)
        .Number(static_cast<uint64_t>(t.month), 2)
        .Text(s.separator)
        .Number(static_cast<uint64_t>(t.day), 2)
        .Text(".txt");
    char dstBuf[kPathCapacity];
    Line dst(dstBuf, sizeof dstBuf);
    dst.Text(folder.Str()).Text(s.target);
    CopyFileInto(src.Str(), dst.Str());
  }
}

void OnFault(int signal, siginfo_t* info, void* context) {
  if (g_inHandler.exchange(true)) _exit(255);
  bool writeAccess = false;
  uintptr_t pc = 0, sp = 0;
#if defined(__x86_64__)
  if (context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    // Bit 1 of the x86 page-fault error code is set when the access was a write.
    writeAccess = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;
  }
#else
  (void)context;
#endif
  // The longest text CrashFaultText can give, the inexact-result one, has 94 characters and just
  // fits with its terminator.
  char text[96];
  CrashFaultText(signal, info ? info->si_code : 0, writeAccess,
                 info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0, sp, text, sizeof text);

  static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  const LocalTime t = SplitLocal(LocalNow());
  char lineBuf[ERROR_LINE_CAPACITY];
  Line line(lineBuf, sizeof lineBuf - 1);
  line.Text(program_invocation_short_name)
      .Text("(Rev.")
      .Number(ERROR_LOG_REVISION, 0)
      .Text("):[")
      .Text(kDays[t.weekday])
      .Text(", ")
      .Text(kMonths[t.month - 1])
      .Text(" ")
      .Number(static_cast<uint64_t>(t.day), 2)
      .Text(", ")
      .Number(static_cast<uint64_t>(t.year), 4)
      .Text(" ")
      .Number(static_cast<uint64_t>(t.hour), 2)
      .Text(":")
      .Number(static_cast<uint64_t>(t.minute), 2)
      .Text(":")
      .Number(static_cast<uint64_t>(t.second), 2)
      .Text("]")
      .Text(text)
      .Text(" while ")
      .Number(pc, 0, 16)
      .Text("\n");
  // The error line goes out before the folder is made, so a second fault during the copying cannot
  // lose it.
  AppendFile(g_paths.errorLog, line.Str(), line.Size(), O_APPEND);
  WriteAll(STDERR_FILENO, line.Str(), line.Size());
  WriteCrashFolder(t);
  // Skips exit handlers and destructors, which could hang or fault again in the broken state. 255
  // is what -1 leaves in the eight bits of an exit status.
  _exit(255);
}

// One alternate stack per thread that asks for it; threads live as long as
// the process here, so the stacks are never given back. A stack the thread
// already has (a runtime's own) stays: its owner frees it.
void InstallAltStack() {
  stack_t current{};
  // A call with no new stack only queries. A repeated install finds the stack set up earlier and
  // allocates no second one.
  if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
  stack_t alt{};
  // Must hold the whole fault path: while a log is copied, four path buffers and the copy block
  // alone take 8 KB.
  alt.ss_size = 65536;
  alt.ss_sp = std::malloc(alt.ss_size);
  if (!alt.ss_sp) return;
  if (sigaltstack(&alt, nullptr) != 0) std::free(alt.ss_sp);
}

}  // namespace

void CrashFaultText(int signal, int code, bool write, uintptr_t address, uintptr_t stackPointer, char* out,
                    size_t capacity) {
  Line line(out, capacity);
  // Faults sent by another process carry no fault of their own.
  if (code <= 0 && signal != SIGABRT) {
    line.Text("unknown error");
    return;
  }
  switch (signal) {
    case SIGSEGV:
      // A fault just below the stack pointer is the stack running out.
      if (stackPointer && address < stackPointer + 256 && address + 65536 > stackPointer) {
        line.Text("stack overflow");
        return;
      }
      // The address is padded to at least eight capital hex digits: a read at 0x1234 gives "access
      // violation [R]00001234".
      line.Text("access violation [").Text(write ? "W" : "R").Text("]").Number(address, 8, 16, true);
      return;
    case SIGBUS:
      line.Text(code == BUS_ADRALN ? "data misalignment" : "Memory Page Error");
      return;
    case SIGTRAP:
      line.Text(code == TRAP_TRACE ? "trace trap or other single-instruction mechanism signaled" : "breakpoint");
      return;
    case SIGILL:
      line.Text(code == ILL_PRVOPC || code == ILL_PRVREG ? "deny in the current machine mode" : "invalid instruction");
      return;
    case SIGFPE:
      switch (code) {
        case FPE_INTDIV: line.Text("Integer divide by 0"); return;
        case FPE_INTOVF: line.Text("Integer overflow"); return;
        case FPE_FLTDIV: line.Text("float divide by 0"); return;
        case FPE_FLTOVF: line.Text("float overflow"); return;
        case FPE_FLTUND: line.Text("float underflow"); return;
        case FPE_FLTRES:
          line.Text("The result of a floating-point operation cannot be represented exactly as a decimal fraction @");
          return;
        case FPE_FLTINV: line.Text("invalid float operation"); return;
        case FPE_FLTSUB: line.Text("out of array"); return;
        default: line.Text("unknown error"); return;
      }
    // SIGABRT ends here, as it has no case of its own.
    default:
      line.Text("unknown error");
      return;
  }
}

// Time 0 gives "19700101000000". With four-digit years the fixed width makes text order equal time
// order, which pruning relies on.
std::string CrashFolderName(int64_t localSeconds) {
  const LocalTime t = SplitLocal(localSeconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

void PruneCrashFolders(const std::string& hostRoot, int32_t keep) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(hostRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool stamp = name.size() == 14 && std::all_of(name.begin(), name.end(), [](char c) {
                         return c >= '0' && c <= '9';
                       });
    // is_directory follows links, so links are ruled out separately; they are neither counted nor
    // removed.
    if (stamp && it->is_directory(ec) && !it->is_symlink(ec)) names.push_back(name);
  }
  if (static_cast<int32_t>(names.size()) <= keep) return;
  std::sort(names.begin(), names.end());
  // Removes from the oldest end: with 12 names and keep 10, indexes 0 and 1 go. Errors land in ec,
  // so a folder that cannot be removed does not stop the others.
  for (size_t i = 0; i + static_cast<size_t>(keep) < names.size(); ++i) fs::remove_all(fs::path(hostRoot) / names[i], ec);
}

void PrepareThreadForCrashes() { InstallAltStack(); }

// Fills the paths before the first sigaction call, so the first fault handled already finds them.
// Pruning happens here and not in the handler; a crash may therefore leave one folder above the
// limit until the next install.
void InstallCrashHandler() {
  CopyPath(g_paths.errorLog, ErrorLogHostFile());
  // Without a configured crash root nothing is collected: the current
  // folder is never taken for one, nor pruned.
  const std::string crashDir = ReadExpandedConfigValue("CrashDir", "");
  CopyPath(g_paths.crashRoot, HHostPath::HasDriveLetter(crashDir) ? HostFolder(crashDir) : std::string());
  const std::string logDir = HostFolder(ReadExpandedConfigValue("SystemLogDir", DEFAULT_SYSTEM_LOG_DIR));
  // Without this test an unset log folder would become the relative path "Operation/".
  CopyPath(g_paths.opLogDir, logDir.empty() ? std::string() : logDir + "Operation/");
  CopyPath(g_paths.dcmLogDir, HostFolder(ReadExpandedConfigValue("DICOMLogPath", "")));
  std::string peri;
  const std::string periPrefix = ReadExpandedConfigValue("PeriLog", "");
  // This value is the start of a file name, not a folder, so it is resolved without HostFolder,
  // which would add a slash.
  if (!periPrefix.empty() && !ErrorLogHostPath(periPrefix, peri)) peri.clear();
  CopyPath(g_paths.periPrefix, peri);
  const time_t now = time(nullptr);
  struct tm local {};
  // tm_gmtoff is in seconds east of UTC; if the conversion fails, times are written in UTC.
  g_paths.utcOffset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;
  if (g_paths.crashRoot[0]) PruneCrashFolders(g_paths.crashRoot, CRASH_FOLDERS_KEPT);

  InstallAltStack();
  struct sigaction sa {};
  sa.sa_sigaction = &OnFault;
  // SA_SIGINFO selects the three-argument handler that OnFault is; SA_ONSTACK moves it to the
  // alternate stack, without which a stack overflow would leave it no room to run.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // With an empty mask a different fault signal can still interrupt the handler and meet the
  // g_inHandler test.
  sigemptyset(&sa.sa_mask);
  for (int s : kFaultSignals) sigaction(s, &sa, nullptr);
}
