#include "zivudid/application/maintenance/HSelfTest.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HAppMonitor.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/maintenance/HSystemVersionCode.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/application/maintenance/HInMaintenancePanel.h"
#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/application/maintenance/HTxtLogDlg.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/driver/HSmbusDev.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {

const char* const kResultsSeparator = "\n=====================================================\n";

// The board temperatures the test accepts, in degrees Celsius.
struct TemperatureWindow {
  const char* title;
  float low, high;
};
constexpr TemperatureWindow kBoardTemperatures[] = {
    {"Power Board Temperature", 0.0f, 70.0f},
    {"Main Board Temperature", 0.0f, 70.0f},
    {"Board Sensor 3 Temperature", 0.0f, 70.0f},
};
constexpr TemperatureWindow kCpuCore = {"CPU Core Temperature", 0.0f, 95.0f};
constexpr TemperatureWindow kModuleBoard = {"Module Board Temperature", 0.0f, 70.0f};

class Results {
 public:
  void Check(const std::string& title, const std::string& value, bool pass) {
    m_text += title + ": " + value + (pass ? " PASS\n" : " FAIL\n");
    m_pass = m_pass && pass;
  }
  void Temperature(const TemperatureWindow& w, float celsius) {
    char value[32];
    std::snprintf(value, sizeof value, "%.1f C", static_cast<double>(celsius));
    Check(w.title, value, celsius >= w.low && celsius <= w.high);
  }
  std::string Finish() const { return m_text + (m_pass ? "Result: PASS\n" : "Result: FAIL\n"); }

 private:
  std::string m_text;
  bool m_pass = true;
};

// The value after "key" and its colon or equals sign on the first line
// that starts with key; empty when none.
std::string FieldOf(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const size_t at = line.find_first_of(":=", key.size());
    if (at == std::string::npos) continue;
    std::string value = line.substr(at + 1);
    value.erase(0, value.find_first_not_of(" \t\""));
    while (!value.empty() && (value.back() == '"' || value.back() == ' ')) value.pop_back();
    return value;
  }
  return {};
}

std::string OrUnknown(const std::string& value) { return value.empty() ? "?" : value; }

}  // namespace

HSelfTest::HSelfTest(HObject* parent) : HObject(parent, kId) {
  m_testResultPath = ResultFolder() + "TestResult.txt";
  m_programPath = DataFolder() + "SelfTest.exe";
}

HSelfTest::~HSelfTest() = default;

std::string HSelfTest::ResultFolder() {
  const char* base = HEnvironmentConfig::Instance().GetValue("UserBaseDir");
  std::string folder = base && *base ? base : "d:\\T7\\";
  if (folder.back() != '\\') folder += '\\';
  return folder + "selftest\\";
}

std::string HSelfTest::DataFolder() {
  const char* data = HEnvironmentConfig::Instance().GetValue("SELFTESTDATA_PATH");
  std::string folder = data && *data ? data : "C:\\T7\\fpga\\selftest\\";
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

const char* HSelfTest::KindArgument(int32_t kind) {
  switch (kind) {
    case KIND_MANUFACTORY:
      return "/p";
    case KIND_MAINTENANCE:
      return "/m";
    default:
      return "/u";
  }
}

bool HSelfTest::HasTestResult() const {
  HFile result;
  return result.Open(m_testResultPath.c_str(), HFile::MODE_READ) && result.GetSize() > 0;
}

void HSelfTest::OnMail(HMessage& r) {
  if (r.mailId == kRunMail) {
    // A key or a stale menu row reaches the test without the menu's check.
    const int32_t kind = static_cast<int32_t>(r.data);
    if (kind < 0 || kind > KIND_USER || SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kKindRights[kind]) == 0) {
      ShowErrorBoxUi(Translate("Permission denied!"));
      return;
    }
    RunSelfTest(kind);
    return;
  }
  HObject::OnMail(r);
}

void HSelfTest::PrepareReport() {
  HFsObj fs;
  if (fs.IsFileExist(m_testResultPath.c_str())) fs.DeleteFile(m_testResultPath.c_str());
  m_reportPath = ResultFolder() + FormatDateTime(CurrentDateTime(), "%Y%m%d%H%M%S") + ".txt";
  HFileUtil().MakeDirs(ResultFolder().c_str());
}

void HSelfTest::RunSelfTest(int32_t kind) {
  // The test program is built in: it is always there.
  if (!ShowConfirmBoxUi(Translate("System will be restart after selftest is over. To be continue?"),
                        Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return;
  m_testResultPath = ResultFolder() + "TestResult.txt";
  PrepareReport();
  if (!WriteSystemInfo()) {
    ShowErrorBoxUi(Translate("Get Sys Info Failed!"));
    return;
  }
  // The host's facts are gathered while the boards are checked.
  m_infoTask = std::make_unique<HSystemInfoTask>();
  m_infoTask->SetPriority(HOperationSystem::PAL_PRIORITY_BELOW_NORMAL);
  m_infoTask->Resume();
  HLogFormat(HLogLevel::Info, "The built-in test program runs as \"%s\" /6100 %s.\n", m_programPath.c_str(),
             KindArgument(kind));
  if (!RunTestProgram(kind, m_testResultPath)) {
    ShowErrorBoxUi(Translate("SelfTest Failed!"));
  } else if (AppendResults()) {
    ShowReport();
  }
  HLogFormat(HLogLevel::Info, "The self test of kind %d ended; the system powers off.\n", kind);
  SendMail(POWER_SWITCH_ID, POWER_MAIL_OFF, 0, 0);
  m_infoTask.reset();
}

void HSelfTest::ShowReport() {
  HTxtLogDlg dialog((ScreenWidth - 684) / 2, (ScreenHeight - 384) / 2, 684, 384, m_reportPath);
  dialog.DoModal();
}

std::string HSelfTest::SystemInfoText(bool detailItemsFirst) {
  HObject asker;
  const auto ask = [&](int32_t mail, intptr_t data) {
    return asker.SendMail(HMaintConfigServer::kId, mail, HMaintConfigServer::kQueryParam, data);
  };
  const auto text = [](intptr_t answer) { return std::string(answer ? reinterpret_cast<const char*>(answer) : ""); };
  std::string out;
  const auto line = [&](const std::string& title, const std::string& value) {
    out += title + ":" + OrUnknown(value) + "\n";
  };
  line("Product", text(ask(HMaintConfigServer::MAIL_PRODUCT_NAME, 0)));
  line("UPG Version", std::string(kSystemSoftwareVersion) + "TestVersion");
  line("System Version", HSystemVersionCode().GetText());
  line("Manufacturer", text(ask(HMaintConfigServer::MAIL_MANUFACTURER, 0)));
  line("Product Logo", ask(HMaintConfigServer::MAIL_PRODUCT_LOGO_ON, 0) != 0 ? "On" : "Off");
  line("MAC Address", SysInfoMacAddressText());
  line("Regulation Type", SysInfoRegulationText());
  // The upgrade version is the line above; each page's items in turn.
  constexpr int32_t kUpgradeVersionId = 0xF000;
  HVersionItemManager& versions = HVersionItemManager::Instance();
  const auto items = [&](bool detail) {
    for (int32_t id : versions.Ids()) {
      if (id == kUpgradeVersionId || (versions.GetShowMode(id) == HVersionItemManager::SHOW_DETAIL) != detail) continue;
      line(versions.GetName(id), versions.GetVersion(id));
    }
  };
  if (detailItemsFirst) items(true);
  items(false);
  return out;
}

bool HSelfTest::WriteInfo(const std::string& path, bool detailItemsFirst) {
  const std::string text = SystemInfoText(detailItemsFirst);
  HSafeFile report;
  return report.Open(path.c_str()) && report.WriteAll(text.data(), static_cast<int64_t>(text.size())) &&
         report.Commit();
}

bool HSelfTest::WriteSystemInfo() { return WriteInfo(m_reportPath, false); }

bool HSelfTest::AppendResults() {
  HFile result;
  if (!result.Open(m_testResultPath.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = result.GetSize();
  // The test program writes a few lines; anything far larger is not its file.
  if (size <= 0 || size > (1 << 20)) return false;
  std::string results(static_cast<size_t>(size), '\0');
  const bool read = result.Read(results.data(), static_cast<int32_t>(size)) == size;
  result.Close();
  if (!read) return false;
  HFile report;
  if (!report.Open(m_reportPath.c_str(), HFile::MODE_READ_WRITE_EXISTING)) return false;
  report.SeekToEnd();
  std::string host;
  if (m_infoTask) {
    m_infoTask->Wait(HOperationSystem::PAL_WAIT_FOREVER);
    host = m_infoTask->GetText();
  }
  const std::string tail = host + kResultsSeparator + results;
  const bool written = report.Write(tail.data(), static_cast<int32_t>(tail.size())) == static_cast<int32_t>(tail.size());
  return report.Close() && written;
}

const char* WmiSystemQuery::LanguageName(const char* locale) {
  const std::string lang = locale ? locale : "";
  return lang.rfind("zh_CN", 0) == 0   ? "Chinese (PRC)"
         : lang.rfind("en_US", 0) == 0 ? "English (United States)"
                                       : "Other";
}

std::string WmiSystemQuery::Read(const char* path) const {
  std::ifstream in(m_root + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string WmiSystemQuery::Text() const {
  const std::string cpu = Read("/proc/cpuinfo");
  const std::string memory = Read("/proc/meminfo");
  const std::string os = Read("/etc/os-release");
  std::string total = FieldOf(memory, "MemTotal");
  // "16314388 kB" in MiB.
  if (!total.empty()) total = std::to_string(std::strtoll(total.c_str(), nullptr, 10) / 1024);
  std::string speed = FieldOf(cpu, "cpu MHz");
  if (const size_t dot = speed.find('.'); dot != std::string::npos) speed.resize(dot);
  const std::string lines[][2] = {
      {"Processor Id", FieldOf(cpu, "cpuid level").empty() ? "" : FieldOf(cpu, "vendor_id") + "-" + FieldOf(cpu, "cpu family")},
      {"Board Serial Number", Read("/sys/class/dmi/id/board_serial")},
      {"BIOS Version", Read("/sys/class/dmi/id/bios_version")},
      {"Operation System", FieldOf(os, "PRETTY_NAME")},
      {"Default Language", LanguageName(std::getenv("LANG"))},
      {"Physical Memory(MB)", total},
      {"Processor", FieldOf(cpu, "model name")},
      {"Processor Speed(MHz)", speed},
  };
  std::string text;
  for (const auto& [title, raw] : lines) {
    std::string value = raw;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    text += title + ":" + OrUnknown(value) + "\n";
  }
  return text;
}

int32_t HSystemInfoTask::Run() {
  m_text = WmiSystemQuery(m_root).Text();
  return 0;
}

namespace {
// The board's program, named in lower case, in its folder as set (no
// separator is added).
std::string BoardTestProgram() {
  const char* data = HEnvironmentConfig::Instance().GetValue("SELFTESTDATA_PATH");
  return std::string(data && *data ? data : "C:\\T7\\fpga\\selftest\\") + "selftest.exe";
}
}  // namespace

std::string HSelfTestKT30::MonitorCommand(int32_t kind) {
  return "\"" + BoardTestProgram() + "\" /1618 " + KindArgument(kind);
}

bool HSelfTestKT30::RunSelfTestViaMonitor(int32_t kind) {
  if (!HFsObj().IsFileExist(BoardTestProgram().c_str())) {
    ShowWarningBoxUi(Translate("SelfTest exe isnot existed!"));
    return false;
  }
  return NotifyApplicationMonitor(MonitorCommand(kind).c_str(), 0);
}

void HSelfTestKT30::PrepareInfoFile() {
  const char* prefix = HEnvironmentConfig::Instance().GetValue("USER_PROFILE_PREFIX");
  std::string folder = prefix && *prefix ? prefix : "d:\\T7\\";
  if (folder.back() != '\\') folder += '\\';
  folder += "selftest\\";
  HFileUtil().MakeDirs(folder.c_str());
  m_infoPath = folder + "sysinfo.txt";
  HFsObj fs;
  if (fs.IsFileExist(m_infoPath.c_str())) fs.DeleteFile(m_infoPath.c_str());
}

bool HSelfTestKT30::WriteInfoFile() { return !m_infoPath.empty() && WriteInfo(m_infoPath, true); }

bool HSelfTest::RunTestProgram(int32_t kind, const std::string& resultPath) {
  Results results;
  HSmbusDev& smbus = HSmbusDev::Instance();
  if (!smbus.IsOpen()) smbus.Open();
  HSmbusVoltages volts;
  HSmbusVoltLimits limits;
  if (smbus.GetVoltValue(&volts) && smbus.GetVoltLimitFloat(&limits)) {
    for (int i = 0; i < 8; ++i) {
      char value[32];
      std::snprintf(value, sizeof value, "%.2f V", static_cast<double>(volts.rail[i]));
      results.Check("Supply Voltage " + std::to_string(i + 1), value,
                    volts.rail[i] >= limits.low[i] && volts.rail[i] <= limits.high[i]);
    }
  } else {
    results.Check("Supply Voltages", "?", false);
  }
  HSmbusTemps temps;
  if (smbus.GetTempValue(&temps)) {
    for (int i = 0; i < 3; ++i) results.Temperature(kBoardTemperatures[i], temps.celsius[i]);
  } else {
    results.Check("Board Temperatures", "?", false);
  }
  HSmbusModuleTemps module;
  if (smbus.GetMonitorTemp(&module)) {
    results.Temperature(kCpuCore, module.cpuCore);
    results.Temperature(kModuleBoard, module.moduleBoard);
  } else {
    results.Check("Module Temperatures", "?", false);
  }
  // The power board answers with its firmware when it is there.
  int32_t firmware = 0;
  const bool board = HKT30MonitorCtr::Exists() && HKT30MonitorCtr::Instance().GetFirmwareVer(firmware);
  results.Check("Power Board Firmware", board ? std::to_string(firmware) : "?", board);
  // The probe's hardware version is its register 18.
  const std::string probe = HardwareVersionText();
  results.Check("Probe Hardware Version", probe, probe != "?" && !probe.empty());
  HLogFormat(HLogLevel::Info, "The built-in test program ran the checks of kind %d.\n", kind);
  const std::string text = results.Finish();
  HSafeFile file;
  return file.Open(resultPath.c_str()) && file.WriteAll(text.data(), static_cast<int64_t>(text.size())) && file.Commit();
}
