#include "zivudid/component/UpdateFrame/HRestartJournal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pal/HLog.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

constexpr const char* kAsideSuffix = ".restart-old";
// The journal line that says every folder to be deleted is put aside.
constexpr const char* kAsideDone = "A";

std::atomic<int32_t> g_stepLimit{-1};

// One step of a replay; false once the test's limit is reached, as if the
// machine went off there.
bool Step(int32_t& steps) {
  const int32_t limit = g_stepLimit.load();
  if (limit >= 0 && steps >= limit) return false;
  ++steps;
  return true;
}

bool IsPlainText(const std::string& path) {
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  return !path.empty();
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

// Only the update folders are deleted or replaced, and only what an update
// file unpacked is moved into them.
bool IsAllowed(const HRestartRequest& r) {
  if (!IsPlainText(r.path) || !IsInsideUpdateRoots(r.path)) {
    if (r.kind == HRestartRequest::DELETE_PATH) return false;
    const std::string work = HUpdateFileChecker::kWorkFolder;
    if (!IsPlainText(r.path) || !StartsWithNoCase(r.path, work) || r.path.find("..") != std::string::npos ||
        r.path.find('/') != std::string::npos)
      return false;
  }
  return r.kind == HRestartRequest::DELETE_PATH || (IsPlainText(r.to) && IsInsideUpdateRoots(r.to));
}

// Whether path lies in folder (or is it), as the system compares names.
bool IsWithin(const std::string& path, const std::string& folder) {
  return StartsWithNoCase(path, folder) && (path.size() == folder.size() || path[folder.size()] == '\\');
}

// The journal's bytes; false when there is one that may not be trusted
// (then text stays empty), true with empty text when there is none.
bool ReadJournal(const std::string& host, std::string& text, bool& present) {
  text.clear();
  struct stat st;
  present = lstat(host.c_str(), &st) == 0;
  if (!present) return true;
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    HLogFormat(HLogLevel::Error, "The restart journal %s is not this user's own file; it is not used.\n", host.c_str());
    return false;
  }
  std::ifstream in(host, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // A last line without its end was cut short: it is not a request.
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(text.substr(at, end - at));
  return lines;
}

bool Parse(const std::string& line, HRestartRequest& r) {
  const size_t tab = line.find('\t');
  if (tab != 1) return false;
  if (line[0] == 'D') {
    r = {HRestartRequest::DELETE_PATH, line.substr(2), {}};
  } else if (line[0] == 'M') {
    const size_t second = line.find('\t', 2);
    if (second == std::string::npos) return false;
    r = {HRestartRequest::MOVE_FOLDER, line.substr(2, second - 2), line.substr(second + 1)};
  } else {
    return false;
  }
  return IsAllowed(r);
}

std::string Line(const HRestartRequest& r) {
  return r.kind == HRestartRequest::DELETE_PATH ? "D\t" + r.path + "\n" : "M\t" + r.path + "\t" + r.to + "\n";
}

bool Exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

bool IsFolder(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FlushParent(const std::string& host) { FlushHostFolder(host.substr(0, host.rfind('/'))); }

}  // namespace

void HRestartJournal::SetStepLimitForTests(int32_t steps) { g_stepLimit.store(steps); }

bool HRestartJournal::Add(HRestartRequest request) {
  if (!IsAllowed(request)) {
    std::string shown = request.path;
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    HLogFormat(HLogLevel::Error, "A restart request for %s is refused.\n", shown.c_str());
    return false;
  }
  m_group.push_back(std::move(request));
  return true;
}

bool HRestartJournal::ScheduleDeletion(const std::string& path) { return Add({HRestartRequest::DELETE_PATH, path, {}}); }

bool HRestartJournal::ScheduleMove(const std::string& from, const std::string& to) {
  return Add({HRestartRequest::MOVE_FOLDER, from, to});
}

bool HRestartJournal::Commit() {
  std::string host, text;
  bool present = false;
  if (!HHostPath::ToHost(m_path, host) || !ReadJournal(host, text, present)) return false;
  // A line cut short by an earlier failure goes.
  text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  for (const HRestartRequest& r : m_group) text += Line(r);
  const bool ok = WriteOwnerOnlyHostFile(host, text) == FILE_ERR_NONE;
  if (ok) m_group.clear();
  else HLogFormat(HLogLevel::Error, "The restart journal %s could not be written.\n", m_path.c_str());
  return ok;
}

std::vector<HRestartRequest> HRestartJournal::Pending() const {
  std::vector<HRestartRequest> out;
  std::string host, text;
  bool present = false;
  if (!HHostPath::ToHost(m_path, host) || !ReadJournal(host, text, present)) return out;
  for (const std::string& line : Lines(text)) {
    HRestartRequest r;
    if (Parse(line, r)) out.push_back(r);
  }
  return out;
}

int32_t HRestartJournal::Replay() {
  std::string journal, text;
  bool present = false;
  if (!HHostPath::ToHost(m_path, journal)) return 0;
  if (!ReadJournal(journal, text, present)) return -1;
  if (!present) return 0;
  std::vector<HRestartRequest> requests;
  bool asideDone = false;
  for (const std::string& line : Lines(text)) {
    HRestartRequest r;
    if (line == kAsideDone) asideDone = true;
    else if (Parse(line, r)) requests.push_back(r);
    else HLogFormat(HLogLevel::Warning, "A restart request is refused: %s\n", line.c_str());
  }
  // What is deleted whole: every deleted path that no other deleted path
  // holds. Files and folders inside it go with it.
  std::vector<std::string> roots;
  for (const HRestartRequest& r : requests) {
    if (r.kind != HRestartRequest::DELETE_PATH) continue;
    bool inside = false;
    for (const HRestartRequest& o : requests)
      if (o.kind == HRestartRequest::DELETE_PATH && &o != &r && IsWithin(r.path, o.path) &&
          (o.path.size() < r.path.size() || &o < &r))
        inside = true;
    // A folder whose replacement is missing stays: it would only be lost.
    for (const HRestartRequest& o : requests) {
      std::string from;
      if (o.kind == HRestartRequest::MOVE_FOLDER && IsWithin(o.to, r.path) && !asideDone &&
          (!HHostPath::ToHost(o.path, from) || !IsFolder(from)))
        inside = true;
    }
    if (!inside) roots.push_back(r.path);
  }
  int32_t steps = 0, done = 0;
  std::vector<std::string> asides;
  for (const std::string& root : roots) {
    std::string host;
    if (!HHostPath::ToHost(root, host)) continue;
    asides.push_back(host + kAsideSuffix);
    if (asideDone) continue;
    if (!Step(steps)) return done;
    if (IsFolder(host)) {
      // An aside left by an earlier replay of this journal is older still.
      if (Exists(asides.back())) std::filesystem::remove_all(asides.back());
      if (std::rename(host.c_str(), asides.back().c_str()) == 0) ++done;
      FlushParent(host);
    } else if (Exists(host) && unlink(host.c_str()) == 0) {
      ++done;
      FlushParent(host);
    }
  }
  if (!asideDone) {
    if (!Step(steps)) return done;
    if (WriteOwnerOnlyHostFile(journal, text + kAsideDone + "\n") != FILE_ERR_NONE) return done;
  }
  for (const HRestartRequest& r : requests) {
    if (r.kind != HRestartRequest::MOVE_FOLDER) continue;
    std::string from, to;
    if (!HHostPath::ToHost(r.path, from) || !HHostPath::ToHost(r.to, to)) continue;
    if (!Step(steps)) return done;
    // Moved by an earlier replay, or never unpacked: nothing to do.
    if (!IsFolder(from)) continue;
    std::error_code made;
    std::filesystem::create_directories(to.substr(0, to.rfind('/')), made);
    if (std::rename(from.c_str(), to.c_str()) == 0) {
      ++done;
      FlushParent(to);
    } else {
      HLogFormat(HLogLevel::Error, "The folder %s could not take the place of %s.\n", r.path.c_str(), r.to.c_str());
    }
  }
  for (const std::string& aside : asides) {
    if (!Step(steps)) return done;
    std::error_code gone;
    std::filesystem::remove_all(aside, gone);
  }
  if (!Step(steps)) return done;
  unlink(journal.c_str());
  FlushParent(journal);
  HLogFormat(HLogLevel::Info, "The restart journal was carried out (%d requests).\n", static_cast<int>(requests.size()));
  return done;
}

void ReplayRestartJournal() {
  HRestartJournal journal;
  journal.Replay();
}
