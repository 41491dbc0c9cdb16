#include "zivudid/application/maintenance/HOperationLogger.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pal/HPALFactory.h"
#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/maintenance/HLogExport.h"
#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {
constexpr int32_t kSwitchAsk = 24;
// Published before the user data is deleted (the patient application hears
// it as its exit).
constexpr int32_t kDeletingUserData = HPatientApp::kAppExitMail;
constexpr int32_t kKeyCode = 0x8003, kTrackballCode = 0x8007, kTgcCode = 53507;
constexpr int32_t kOnOffKind = 11, kBiopsyLine = 53327;
constexpr int32_t kHeadRoom = 2048;
constexpr uint32_t kUploadStack = 16u << 20;

std::string& AdapterFolder() {
  static std::string folder = "/sys/class/net";
  return folder;
}

const char* KindName(int32_t kind) {
  static const char* const kNames[30] = {nullptr,
                                         nullptr,
                                         "Panel Special Key Pressed",
                                         "Panel Normal Keys Pressed",
                                         "Panel Combine Key Pressed",
                                         "Panel Encoder Adjust     ",
                                         "Panel Mouse Moved        ",
                                         "Panel TGC Adjusted       ",
                                         "Panel key Light Set      ",
                                         "Panel Func Key Pressed   ",
                                         "TouchPad Button pressed  ",
                                         "TouchPad param adjusted  ",
                                         "TouchPad Page Active     ",
                                         nullptr,
                                         "GUI MenuItem             ",
                                         "GUI PushButton           ",
                                         "GUI RadioButton On       ",
                                         "GUI RadioButton Off      ",
                                         "GUI CheckBox Check       ",
                                         "GUI CheckBox Uncheck     ",
                                         "GUI EditText Get Focus   ",
                                         "GUI EditText Lose Focus  ",
                                         "GUI Dialog Showup        ",
                                         "GUI Dialog Goawy         ",
                                         "GUI Page Active          ",
                                         "GUI Page Inactive        ",
                                         "GUI Warning Dialog Showup",
                                         "GUI Warning Dialog Goaway",
                                         "GUI Error Dialog Showup  ",
                                         "GUI Error Dialog Goaway  "};
  return kind >= 0 && kind < 30 ? kNames[kind] : nullptr;
}

struct Named {
  int32_t id;
  const char* name;
};
constexpr Named kSpecialKeys[] = {
    {8, "Backspace"},       {127, "Delete"},          {13, "Enter"},          {10, "Insert#02"},
    {32, "Space"},          {9, "Tab"},               {25, "Male Symbol"},    {26, "Female Symbol"},
    {144, "Up Arrow"},      {145, "Down Arrow"},      {146, "Right Arrow"},   {147, "Left Arrow"},
    {14, "Up Symbol"},      {15, "Down Symbol"},      {16, "Left Symbol"},    {17, "Right Symbol"},
    {18, "Down-left Symbol"}, {19, "Down-right Symbol"}, {20, "Up-left Symbol"}, {21, "Up-right Symbol"},
};
constexpr Named kMultiKeys[] = {
    {49273, "1st MultiKey Up"},   {49274, "1st MultiKey Down"},  {49275, "2nd MultiKey Up"},
    {49276, "2nd MultiKey Down"}, {49277, "3rd MultiKey Up"},    {49278, "3rd MultiKey Down"},
    {49279, "4th MultiKey Left"}, {49280, "4th MultiKey Right"}, {49281, "4th MultiKey Up"},
    {49282, "4th MultiKey Down"}, {49283, "5th MultiKey Up"},    {49284, "5th MultiKey Down"},
    {49285, "6th MultiKey Up"},   {49286, "6th MultiKey Down"},  {45072, "Multi key  Spin"},
    {36866, "Duzi key  Spin"},
};
constexpr Named kFunctionKeys[] = {
    {45060, "Comment"},      {45064, "Arrow"},       {53305, "Exam"},           {45065, "Body Mark"},
    {45066, "Review"},       {44983, "Report"},      {45061, "Clear"},          {53276, "Zoom"},
    {45119, "Print"},        {49163, "Save"},        {44984, "Measure"},        {45070, "Change"},
    {53280, "B"},            {53252, "Dual"},        {53281, "Power"},          {53275, "Color"},
    {53274, "CW"},           {53279, "PW"},          {53251, "Update"},         {53270, "M"},
    {53256, "Freeze"},       {53255, "Duzi"},        {32777, "Menu"},           {36879, "Help"},
    {53419, "Biopsy"},       {36881, "Setup"},       {45062, "Patient List"},   {53254, "Cine"},
    {45141, "Depth Inc"},    {45142, "Depth Dec"},   {45120, "Esc"},            {57453, "Volume Up"},
    {57454, "Volume Down"},  {53253, "Quad"},        {45085, "Biopsy Display"}, {45058, "End Exam"},
    {45059, "Patient"},      {44985, "Caliper"},
};
constexpr Named kKeyLights[] = {
    {1, "\"Info\""},       {92, "\"Exam\""},   {11, "\"Review\""},  {66, "\"Patient List\""}, {56, "\"blank1\""},
    {57, "\"blank2\""},    {58, "\"blank3\""}, {7, "\"Report\""},   {0, "\"Patient\""},       {15, "\"Cine\""},
    {17, "\"Exit\""},      {9, "\"Arrow\""},   {10, "\"BodyMark\""}, {3, "\"Clear\""},        {91, "\"Comment\""},
    {22, "\"Print\""},     {18, "\"Set\""},    {94, "\"Measure\""}, {71, "\"Multi\""},        {96, "\"Save\""},
    {23, "\"Freeze\""},    {20, "\"Back\""},   {59, "\"blank4\""},  {61, "\"CW\""},           {95, "\"Power\""},
    {5, "\"Dual\""},       {93, "\"Duzi\""},   {165, "\"volume\""}, {63, "\"ZOOM\""},         {62, "\"COLOR\""},
    {68, "\"PW\""},        {167, "\"5E2\""},   {166, "\"5E1\""},    {169, "\"5E4\""},         {60, "\"M\""},
    {69, "\"B\""},         {170, "\"5E5\""},   {168, "\"5E3\""},    {71, "\"Multi\""},        {72, "\"Depth\""},
    {125, "CAPSLOCK_DOWN"}, {4, "\"Update\""},
};
static_assert(sizeof kKeyLights / sizeof kKeyLights[0] == 42);

template <size_t N>
const Named* FindNamed(const Named (&table)[N], int32_t id) {
  for (const Named& n : table)
    if (n.id == id) return &n;
  return nullptr;
}

struct LightLog {
  int32_t code;
  int32_t value;
};

std::string MetaPath(const std::string& folder) { return folder + "Meta.dat"; }

// year, month, day of "Meta.dat"; all 0 when it is missing or malformed.
void ReadMeta(const std::string& folder, int32_t& year, int32_t& month, int32_t& day) {
  year = month = day = 0;
  HFile file;
  if (!file.Open(MetaPath(folder).c_str(), HFile::MODE_READ)) return;
  char text[128] = {};
  if (file.Read(text, sizeof text - 1) <= 0) return;
  int32_t* fields[] = {&year, &month, &day};
  const char* at = text;
  for (int32_t* field : fields) {
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    if (end == at || *end != ' ') {
      year = month = day = 0;
      return;
    }
    *field = static_cast<int32_t>(value);
    at = std::strchr(end, '\n');
    if (!at) {
      if (field != &day) year = month = day = 0;
      return;
    }
    ++at;
  }
}

uint16_t FatDate(int32_t year, int32_t month, int32_t day) {
  if (year < 1980 || year > 2107) year = 1980;
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

std::string SystemInfoBlock() {
  std::string block;
  HSysAboutPage about;
  HSysAboutDetailPage detail;
  for (const HSysAboutPageBase* page : {static_cast<const HSysAboutPageBase*>(&about),
                                        static_cast<const HSysAboutPageBase*>(&detail)}) {
    for (const _SYS_VER_INFO_DATA& line : page->Lines())
      block += std::string(line.title ? line.title : "") + ":" + line.value + "\r\n";
    block += std::string(53, '=') + "\r\n";
  }
  return block;
}
}  // namespace

HOperationLogger::HOperationLogger(HObject* parent) : HObject(parent, kId) {
  std::memset(m_lightStates, 255, sizeof m_lightStates);
  m_autoUploadEnabled = SendMail(GENERAL_STORE_ID, HOperationLogger::PRESET_MAIL_AUTO_UPLOAD, kSwitchAsk, 0) != 0;
  m_loggingEnabled = m_presetSwitch = SendMail(GENERAL_STORE_ID, HOperationLogger::PRESET_MAIL_OPERATION_LOG, kSwitchAsk, 0) != 0;
  SubscribeMail(kDeletingUserData, ANY_SENDER);
}

HOperationLogger::~HOperationLogger() {
  // A silent upload still running stops at its next transfer step.
  m_cancelUpload.store(true);
  JoinUpload();
  UnsubscribeMail(kDeletingUserData, ANY_SENDER);
}

std::string HOperationLogger::FormatLine(int32_t kind, const char* text) {
  const char* name = KindName(kind);
  if (!name) return {};
  char head[40];
  std::snprintf(head, sizeof head, "%-4d\t%s\t", kind, name);
  return head + std::string(text ? text : "");
}

void HOperationLogger::OpenLog() {
  m_log = std::make_unique<HLogDirBased>("Operation\\", kFolderLimit);
  m_loggingEnabled = true;
  if (m_log->GetFileSize() != 0) return;
  if (!m_systemReady)
    m_log->Write((std::string(kHeadRoom - 2, ' ') + "\r\n").c_str());
  else
    WriteSystemInfoHeader();
}

void HOperationLogger::CloseLog() {
  m_log.reset();
  m_loggingEnabled = false;
}

bool HOperationLogger::WriteSystemInfoHeader() {
  if (m_headerWritten || !m_log) return true;
  const bool reserved = m_log->GetFileSize() >= kHeadRoom;
  std::string block = SystemInfoBlock();
  // Over the room a start reserved, the block keeps to it: a longer one
  // would overwrite the first entries of the day.
  if (reserved && block.size() != static_cast<size_t>(kHeadRoom)) {
    block.resize(kHeadRoom - 2, ' ');
    block += "\r\n";
  }
  if (!m_log->SeekTo(0) || !m_log->Write(block.c_str()) || !m_log->SeekTo(1)) return false;
  m_headerWritten = true;
  return true;
}

bool HOperationLogger::PanelEntry(const HStandardUi& input, int32_t& kind, std::string& text) {
  switch (input.itemId) {
    case kKeyCode:
      if (const Named* key = FindNamed(kSpecialKeys, static_cast<int32_t>(input.value & 0xFF))) {
        kind = 2;
        text = key->name;
        return true;
      }
      kind = 3;
      return m_lastKind != 3;
    case kTrackballCode:
      kind = 6;
      return m_lastKind != 6;
    case kTgcCode:
      if (m_lastKind == 7 || m_suppressNextTgc) {
        m_suppressNextTgc = false;
        return false;
      }
      kind = 7;
      return true;
    default:
      break;
  }
  HFuncItem item;
  GetFuncItemCatalog().Find(item, input.itemId);
  kind = 9;
  if (const Named* multi = FindNamed(kMultiKeys, input.itemId)) {
    if (input.itemId == 45072 || input.itemId == 36866) kind = 5;
    text = multi->name;
  } else if (const Named* key = FindNamed(kFunctionKeys, input.itemId)) {
    text = key->name;
    if (item.kind == kOnOffKind) text += item.flags & FUNC_FLAG_MARK ? "[OFF => ON]" : "[ON => OFF]";
  } else if (input.itemId == kBiopsyLine) {
    text = Translate("Display biopsy line");
  } else {
    text = item.name;
  }
  return !text.empty();
}

bool HOperationLogger::KeyLightEntry(int32_t key, int32_t state, std::string& text) {
  if ((key == m_lastLightKey && state == m_lastLightState) || key == 255) return false;
  size_t row = 0;
  while (row < sizeof kKeyLights / sizeof kKeyLights[0] && kKeyLights[row].id != key) ++row;
  if (row == sizeof kKeyLights / sizeof kKeyLights[0]) return false;
  const uint8_t bit = static_cast<uint8_t>(state & 1);
  if (m_lightStates[row] == bit) return false;
  m_lightStates[row] = bit;
  text = std::string(kKeyLights[row].name) + " " + (bit ? "Green" : "Orange");
  m_lastLightKey = key;
  m_lastLightState = state;
  return true;
}

void HOperationLogger::Write(int32_t kind, const std::string& text) {
  const std::string line = FormatLine(kind, text.c_str());
  if (line.empty() || !m_log) return;
  m_log->WriteLine(line.c_str());
  m_lastKind = kind;
}

void HOperationLogger::Entry(int32_t kind, intptr_t data) {
  // The General preset holds the switch: a change made in Setup counts from
  // the next entry on.
  const bool enabled = SendMail(GENERAL_STORE_ID, HOperationLogger::PRESET_MAIL_OPERATION_LOG, kSwitchAsk, 0) != 0;
  if (enabled != m_presetSwitch) {
    m_presetSwitch = enabled;
    if (enabled)
      OpenLog();
    else
      CloseLog();
  }
  if (!m_loggingEnabled) return;
  if (!m_log) OpenLog();
  auto textOf = [&] { return data ? std::string(reinterpret_cast<const char*>(data)) : std::string(); };
  std::string text;
  switch (kind) {
    case 1: {
      if (!data) return;
      int32_t panelKind = 0;
      if (PanelEntry(*reinterpret_cast<const HStandardUi*>(data), panelKind, text)) Write(panelKind, text);
      return;
    }
    case 7:
      if (data == -1) m_suppressNextTgc = true;
      return;
    case 8: {
      const auto* light = reinterpret_cast<const LightLog*>(data);
      if (light && KeyLightEntry(light->code, light->value, text)) Write(8, text);
      return;
    }
    case 11: case 14: case 16: case 17: case 18: case 19:
      if (data) Write(kind, textOf());
      return;
    case 15: case 24: {
      auto* widget = reinterpret_cast<HWidget*>(data);
      const char* label = widget ? widget->GetText() : nullptr;
      if (label && (kind == 15 || *label)) Write(kind, label);
      return;
    }
    case 20: case 21: {
      char id[24];
      std::snprintf(id, sizeof id, "%#-4x", static_cast<unsigned>(data));
      Write(kind, id);
      return;
    }
    case 22: case 23:
      if (m_boxDepth == 0 && data) Write(kind, textOf());
      return;
    case 26: case 27: {
      const auto* box = reinterpret_cast<const MUFBoxInfo*>(data);
      if (!box) return;
      const char* caption = box->GetCaption() ? box->GetCaption() : "";
      if (std::strcmp(caption, Translate("Warning")) == 0) {
        m_boxDepth += kind == 26 ? 1 : -1;
        Write(kind, box->GetText() ? box->GetText() : "");
      } else {
        Write(kind, caption);
      }
      return;
    }
    case 28: case 29:
      m_boxDepth += kind == 28 ? 1 : -1;
      Write(kind, textOf());
      return;
    default:
      return;
  }
}

bool HOperationLogger::IsUploadDue() const {
  if (!m_autoUploadEnabled || !m_loggingEnabled) return false;
  const char* root = GetLogRoot();
  int32_t year = 0, month = 0, day = 0;
  ReadMeta(std::string(root ? root : "") + "Operation\\", year, month, day);
  if (year == 0) return true;
  int32_t y = 0, m = 0, d = 0;
  CurrentDateTime().date.GetYMD(y, m, d);
  return ((y - year) * 12 + m - month) * 30 + d - day > 28;
}

bool HOperationLogger::ReadPasswordFile(const std::string& hostPath, std::string& password) {
  password.clear();
  const int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Another's file, or one that others may read or change, holds no secret
  // of ours any more.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    close(fd);
    HLogLine(HLogLevel::Warning, "The log server's password file is not the owner's alone; it is not used.\n");
    return false;
  }
  char buffer[256];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  close(fd);
  if (n <= 0) return false;
  password.assign(buffer, static_cast<size_t>(n));
  OPENSSL_cleanse(buffer, sizeof buffer);
  password.resize(password.find_first_of("\r\n") == std::string::npos ? password.size()
                                                                      : password.find_first_of("\r\n"));
  return !password.empty();
}

void HOperationLogger::SetAdapterFolder(const std::string& folder) { AdapterFolder() = folder; }

bool HOperationLogger::ReadServerSettings(bool interactive, HLogServerSettings& server, std::string& remoteFolder) {
  const HEnvironmentConfig& config = HEnvironmentConfig::Instance();
  const char* address = config.GetValue(kAddressSetting);
  const char* user = config.GetValue(kUserSetting);
  const char* passwordFile = config.GetValue(kPasswordFileSetting);
  const char* authority = config.GetValue(kAuthoritySetting);
  const NetworkAdapterList adapters(AdapterFolder());
  std::string hostPassword, hostAuthority;
  const bool ok = !adapters.GetWiredAdapters().empty() && address && user && *user && server.SetAddress(address) &&
                  passwordFile && HHostPath::ToHost(passwordFile, hostPassword) &&
                  ReadPasswordFile(hostPassword, server.password) &&
                  (!authority || !*authority || HHostPath::ToHost(authority, hostAuthority));
  if (!ok) {
    if (interactive) ShowErrorBoxUi(Translate("Could not connect to server"));
    return false;
  }
  server.user = user;
  server.caFile = hostAuthority;
  remoteFolder = FormatHardwareAddress(adapters.GetWiredAdapters().front(), "-");
  return true;
}

bool HOperationLogger::ConnectLogServer(bool interactive, const HLogServerSettings& server,
                                        const std::string& remoteFolder, HLogFtpSession& session) {
  if (!session.Open(server)) {
    if (interactive) ShowErrorBoxUi(Translate("Could not connect to server"));
    return false;
  }
  if (!session.ChangeDir(remoteFolder, true)) {
    if (interactive) ShowErrorBoxUi(Translate("Server permission denied"));
    session.Close();
    return false;
  }
  return true;
}

namespace {
// A local file (system path) to the server under its name.
bool PutFile(HLogFtpSession& session, const std::string& path, const char* name) {
  std::string host;
  return HHostPath::ToHost(path, host) && session.Put(host, HHostPath::ToHostName(name));
}

bool WriteMeta(const std::string& folder, int32_t year, int32_t month, int32_t day) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%d Year\r\n%d Month\r\n%d Day\r\n", year, month, day);
  const std::string staged = MetaPath(folder) + ".new";
  HFile file;
  if (!file.Open(staged.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  const bool written = file.Write(text, n) == n;
  file.Close();
  HFsObj fs;
  if (written && fs.ReplaceFile(staged.c_str(), MetaPath(folder).c_str())) return true;
  fs.DeleteFile(staged.c_str());
  return false;
}

int32_t Steps(uint64_t bytes) { return static_cast<int32_t>(std::min<uint64_t>(bytes / 16, INT32_MAX)); }
}  // namespace

bool HOperationLogger::RunUpload(const HLogUploadJob& job, const std::atomic<bool>* cancel) {
  const bool interactive = !job.silent;
  HLogFtpSession session(cancel);
  if (!ConnectLogServer(interactive, job.server, job.remoteFolder, session)) return false;
  if (!session.ChangeDir("Operation", true)) return false;
  bool ok = false;
  {
    std::unique_ptr<HProgressDlgHolder> progress;
    HFileFind find;
    HFindRecord r;
    bool more = find.FindFirst((job.folder + "*.*").c_str(), r);
    if (more) {
      if (interactive) progress = std::make_unique<HProgressDlgHolder>("", Steps(job.total), Translate("Uploading"));
      ok = true;
    }
    for (; more && ok; more = find.FindNext(r)) {
      if ((r.attribute & FILE_ATTR_DIRECTORY) || r.date < job.threshold) continue;
      ok = PutFile(session, job.folder + r.name, r.name);
      if (progress) UpdateProgressCounter(*progress, static_cast<int32_t>(r.size / 16 + 1));
    }
    if (find.IsSearching()) find.Close();
  }
  if (ok) ok = WriteMeta(job.folder, job.year, job.month, job.day);
  if (interactive) {
    const char* text = Translate(ok ? "Upload successful" : "Upload failed");
    ShowMessageBoxUi(text, text);
  }
  return ok;
}

void HOperationLogger::UploadThreadProc(void* self) {
  HOperationSystem::NameCurrentThread("HOperationLog");
  auto* logger = static_cast<HOperationLogger*>(self);
  RunUpload(*logger->m_job, &logger->m_cancelUpload);
  logger->m_uploadDone.store(true);
  KernelWakeLoop();
}

void HOperationLogger::JoinUpload() {
  if (!m_uploadThread) return;
  KernelWaitForever(m_uploadThread);
  KernelCloseHandle(m_uploadThread);
  m_uploadThread = nullptr;
  m_uploadDone.store(false);
  m_job.reset();
}

void HOperationLogger::UploadOperationLogs(bool interactive) {
  if (!m_autoUploadEnabled && !interactive) return;
  if (!m_loggingEnabled) {
    if (interactive) ShowErrorBoxUi(Translate("Logging is not enabled in preset"));
    return;
  }
  if (m_uploadThread) {
    if (!m_uploadDone.load()) {
      if (interactive) ShowErrorBoxUi(Translate("Uploading"));
      return;
    }
    JoinUpload();
  }
  const char* root = GetLogRoot();
  const std::string folder = std::string(root ? root : "") + "Operation\\";
  int32_t year = 0, month = 0, day = 0;
  ReadMeta(folder, year, month, day);
  auto job = std::make_unique<HLogUploadJob>();
  CurrentDateTime().date.GetYMD(job->year, job->month, job->day);
  const uint16_t threshold = FatDate(year, month, day), today = FatDate(job->year, job->month, job->day);
  if (!(threshold < today || (threshold == today && interactive))) return;
  uint64_t total = 0;
  HFileFind find;
  HFindRecord r;
  for (bool more = find.FindFirst((folder + "*.txt").c_str(), r); more; more = find.FindNext(r))
    if (!(r.attribute & FILE_ATTR_DIRECTORY) && r.date >= threshold) total += r.size;
  if (find.IsSearching()) find.Close();
  if (total == 0) {
    if (interactive) ShowMessageBoxUi(Translate("All log uploaded already"), Translate("Uploaded"));
    return;
  }
  job->silent = !interactive;
  job->folder = folder;
  job->total = total;
  job->threshold = threshold;
  if (!ReadServerSettings(interactive, job->server, job->remoteFolder)) return;
  if (interactive) {
    RunUpload(*job, nullptr);
    return;
  }
  // Lowest priority: the upload gives way to everything the user does.
  m_job = std::move(job);
  m_cancelUpload.store(false);
  m_uploadDone.store(false);
  m_uploadThread = KernelCreateThreadWithPriority(&HOperationLogger::UploadThreadProc, this, kUploadStack, -2);
  if (!m_uploadThread) m_job.reset();
}

bool HOperationLogger::UploadFolder(HLogFtpSession& session, const std::string& root, const std::string& remoteName,
                                    HProgressDlgHolder* progress) {
  if (!session.ChangeDir(remoteName, true)) return false;
  bool ok = true;
  HFileFind find;
  HFindRecord r;
  for (bool more = find.FindFirst((root + "*.*").c_str(), r); more && ok; more = find.FindNext(r)) {
    const std::string name = r.name;
    if (name == "." || name == ".." || name == "Operation") continue;
    if (r.attribute & FILE_ATTR_DIRECTORY) {
      ok = UploadFolder(session, root + name + "\\", HHostPath::ToHostName(name), progress);
    } else {
      ok = PutFile(session, root + name, r.name);
      if (progress) UpdateProgressCounter(*progress, static_cast<int32_t>(r.size / 16 + 1));
    }
  }
  if (find.IsSearching()) find.Close();
  session.ChangeUp();
  return ok;
}

void HOperationLogger::UploadRegularLogs() {
  HLogServerSettings server;
  std::string remoteFolder;
  if (!ReadServerSettings(true, server, remoteFolder)) return;
  HLogFtpSession session;
  if (!ConnectLogServer(true, server, remoteFolder, session)) return;
  const std::string root = GetLogRoot() ? GetLogRoot() : "";
  bool ok = false;
  const size_t last = root.size() >= 2 ? root.rfind('\\', root.size() - 2) : std::string::npos;
  if (!root.empty() && root.back() == '\\' && last != std::string::npos && last + 2 < root.size()) {
    const std::string name = root.substr(last + 1, root.size() - last - 2);
    const uint64_t all = GetFolderSize32(root.c_str()), operation = GetFolderSize32((root + "Operation\\").c_str());
    HProgressDlgHolder progress("", Steps(all > operation ? all - operation : 0), Translate("Uploading"));
    ok = UploadFolder(session, root, HHostPath::ToHostName(name), &progress);
  }
  session.Close();
  const char* text = Translate(ok ? "Upload successful" : "Upload failed");
  ShowMessageBoxUi(text, text);
}

bool HOperationLogger::MayUploadLogs() {
  if (SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kLogRight) != 0) return true;
  ShowErrorBoxUi(Translate("Permission denied!"));
  return false;
}

void HOperationLogger::OnMail(HMessage& r) {
  switch (r.mailId) {
    case UI_MAIL_LOG_INPUT:
      Entry(static_cast<int32_t>(r.param), r.data);
      return;
    case OPLOG_MAIL_UPLOAD:
      // The machine's own upload when one is due asks nobody; a user's
      // request comes from the menu's row or from a key given its function,
      // and the logs name patients and users.
      if (r.param != 0 && !MayUploadLogs()) return;
      UploadOperationLogs(r.param != 0);
      return;
    case MAIL_UPLOAD_REGULAR:
      if (!MayUploadLogs()) return;
      UploadRegularLogs();
      return;
    case OPLOG_MAIL_UPLOAD_DUE:
      r.result = IsUploadDue() ? 1 : 0;
      return;
    case MAIL_AUTO_UPLOAD_SWITCH:
      m_autoUploadEnabled = r.data != 0;
      return;
    case MAIL_LOGGING_SWITCH:
      if ((r.data != 0) == m_loggingEnabled) return;
      if (r.data != 0)
        OpenLog();
      else
        CloseLog();
      return;
    case OPLOG_MAIL_SYSTEM_READY:
      if (m_log) WriteSystemInfoHeader();
      m_systemReady = true;
      return;
    case kDeletingUserData:
      if (m_loggingEnabled) CloseLog();
      return;
    default:
      HObject::OnMail(r);
  }
}
