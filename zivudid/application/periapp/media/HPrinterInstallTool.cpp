#include "zivudid/application/periapp/media/HPrinterInstallTool.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HHostPath.h"

DeviceInfoData::SearchCallback DeviceInfoData::SearchFuncCallBack = nullptr;
HPrinterInstallTool::ProgressCallback HPrinterInstallTool::s_CallBackFunc = nullptr;

namespace {

// Paths are cut at what the dialogs' buffers hold; a driver description is
// a text of a few hundred kilobytes at most.
constexpr size_t kMaxPath = 259;
constexpr int64_t kMaxDriverBytes = 4 * 1024 * 1024;
constexpr size_t kMaxDrivers = 1024;
constexpr int32_t kMaxDepth = 16;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  return !a.empty() && a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool EndsWith(const std::string& path, const char* extension) {
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, extension) == 0;
}
bool EndsWithPpd(const std::string& path) { return EndsWith(path, ".ppd"); }
bool EndsWithInf(const std::string& path) { return EndsWith(path, ".inf"); }

// The maker and model an IEEE 1284 id names (MFG or MANUFACTURER, MDL or
// MODEL).
void MakerAndModel(const std::string& id, std::string& maker, std::string& model) {
  maker.clear();
  model.clear();
  size_t at = 0;
  while (at < id.size()) {
    size_t end = id.find(';', at);
    if (end == std::string::npos) end = id.size();
    const std::string field = id.substr(at, end - at);
    const size_t colon = field.find(':');
    if (colon != std::string::npos) {
      const std::string key = Trim(field.substr(0, colon)), value = Trim(field.substr(colon + 1));
      if (SameText(key, "MFG") || SameText(key, "MANUFACTURER")) maker = value;
      if (SameText(key, "MDL") || SameText(key, "MODEL")) model = value;
    }
    at = end + 1;
  }
}

// The quoted value of a main keyword of a driver description ("*Key:
// "value""); empty when the file has none.
std::string KeywordValue(const std::string& text, const char* keyword) {
  const std::string key = std::string("\n*") + keyword + ":";
  const size_t at = text.find(key);
  if (at == std::string::npos) return std::string();
  const size_t end = text.find('\n', at + key.size());
  std::string value = Trim(text.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size()));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// A queue name of the device's make and model: what a queue name cannot
// hold becomes '_'.
std::string QueueNameOf(const std::string& makeAndModel) {
  std::string name = Trim(makeAndModel).substr(0, 100);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
  return name.empty() || name[0] == '-' ? "Printer" : name;
}

}  // namespace

void HInstallLogger::Failed(int32_t line, const char* step, uint32_t code) {
  if (!m_stream) return;
  const char* text = code != 0 ? std::strerror(static_cast<int>(code)) : nullptr;
  if (text && *text) std::fprintf(m_stream, "Line %d, %s Failed [error code = %u] : %s\n", line, step, code, text);
  else std::fprintf(m_stream, "Line %d, %s Failed [error code = %u].\n", line, step, code);
  std::fflush(m_stream);
}

void HInstallLogger::Write(const char* text) {
  if (!m_stream) return;
  std::fputs(text, m_stream);
  std::fflush(m_stream);
}

HPrinterInstallTool::HPrinterInstallTool(HPrintSpooler& spooler) : m_spooler(spooler) {
  s_CallBackFunc = nullptr;
  DeviceInfoData::SearchFuncCallBack = nullptr;
}

HPrinterInstallTool::~HPrinterInstallTool() = default;

bool HPrinterInstallTool::RankFor(const std::string& deviceId, const std::string& driverId, uint32_t& rank) {
  std::string deviceMaker, deviceModel, driverMaker, driverModel;
  MakerAndModel(deviceId, deviceMaker, deviceModel);
  MakerAndModel(driverId, driverMaker, driverModel);
  const bool maker = SameText(deviceMaker, driverMaker), model = SameText(deviceModel, driverModel);
  if (maker && model) rank = kRankExact;
  else if (model) rank = kRankModel;
  else if (maker) rank = kRankMaker;
  return maker || model;
}

int32_t HPrinterInstallTool::InitDeviceClass() {
  m_devices.clear();
  m_DevCnt = 0;
  m_pDevSelected = nullptr;
  std::vector<HSpoolDevice> found;
  if (!m_spooler.ListDevices(found)) {
    m_pLogger->Failed(__LINE__, "InitDeviceClass", 0);
    return 0;
  }
  // The devices that queues already serve need nothing.
  std::vector<std::string> queues, served;
  m_spooler.ListPrinters(queues);
  for (const std::string& q : queues) {
    HPrinterDriverInfo info;
    if (m_spooler.GetPrinterDriver(q, info)) served.push_back(info.deviceUri);
  }
  for (HSpoolDevice& d : found) {
    if (d.deviceClass != "direct" || Trim(d.deviceId).empty()) continue;
    if (std::find(served.begin(), served.end(), d.uri) != served.end()) continue;
    DeviceInfoData data;
    data.device = std::move(d);
    m_devices.push_back(std::move(data));
  }
  m_DevCnt = static_cast<int32_t>(m_devices.size());
  return m_DevCnt;
}

int32_t HPrinterInstallTool::FindDeviceByHardwareId(const char* hardwareId) {
  const std::string wanted = hardwareId ? hardwareId : "";
  std::vector<HSpoolDevice> found;
  m_devices.clear();
  m_DevCnt = 0;
  m_pDevSelected = nullptr;
  if (!m_spooler.ListDevices(found)) return 0;
  for (HSpoolDevice& d : found)
    if (SameText(d.deviceId, wanted)) {
      DeviceInfoData data;
      data.device = std::move(d);
      m_devices.push_back(std::move(data));
      m_DevCnt = 1;
      m_pDevSelected = &m_devices[0];
      return 1;
    }
  return 0;
}

bool HPrinterInstallTool::SelectDevice(int32_t index) {
  if (index < 0 || index >= m_DevCnt) return false;
  m_pDevSelected = &m_devices[static_cast<size_t>(index)];
  return true;
}

bool HPrinterInstallTool::GetDeviceInfo(char* buffer) const {
  if (!m_pDevSelected || !buffer) return false;
  std::string maker, model;
  MakerAndModel(m_pDevSelected->device.deviceId, maker, model);
  const std::string texts[3] = {m_pDevSelected->device.deviceId, maker, m_pDevSelected->device.makeAndModel};
  for (int32_t i = 0; i < 3; ++i) {
    const std::string text = texts[i].empty() ? "UnKnown" : texts[i].substr(0, 255);
    std::copy(text.begin(), text.end(), buffer + 256 * i);
    buffer[256 * i + text.size()] = '\0';
  }
  return true;
}

void HPrinterInstallTool::AddDriverFile(const std::string& path) {
  if (m_pDevSelected->drivers.size() >= kMaxDrivers) return;
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return;
  const int64_t size = file.GetSize();
  if (size <= 0 || size > kMaxDriverBytes) return;
  std::string text(static_cast<size_t>(size), '\0');
  if (file.Read(text.data(), static_cast<int32_t>(size)) != size) return;
  text.insert(text.begin(), '\n');
  if (text.find("\n*PPD-Adobe:") == std::string::npos) return;
  std::string id = KeywordValue(text, "1284DeviceID");
  if (id.empty()) {
    std::string product = KeywordValue(text, "Product");
    if (product.size() >= 2 && product.front() == '(' && product.back() == ')') product = product.substr(1, product.size() - 2);
    id = "MFG:" + KeywordValue(text, "Manufacturer") + ";MDL:" + product + ";";
  }
  DriverInfoData driver;
  if (!RankFor(m_pDevSelected->device.deviceId, id, driver.rank)) return;
  driver.path = path;
  driver.nickName = KeywordValue(text, "NickName");
  m_pDevSelected->drivers.push_back(std::move(driver));
}

void HPrinterInstallTool::SearchFolder(const std::string& folder, int32_t depth) {
  std::vector<std::string> subfolders;
  HFileFind find;
  HFindRecord r;
  for (bool more = find.FindFirst((folder + "\\*.*").c_str(), r); more; more = find.FindNext(r)) {
    const std::string name = r.name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    if (path.size() > kMaxPath) continue;
    if (r.attribute & FILE_ATTR_DIRECTORY) {
      if (!(r.attribute & FILE_ATTR_HIDDEN)) subfolders.push_back(path);
    } else if (EndsWithPpd(name)) {
      AddDriverFile(path);
    } else if (EndsWithInf(name)) {
      AddInfFile(path);
    }
  }
  if (find.IsSearching()) find.Close();
  if (depth >= kMaxDepth) return;
  for (const std::string& sub : subfolders)
    if (DeviceInfoData::SearchFuncCallBack(sub.c_str())) SearchFolder(sub, depth + 1);
}

int32_t HPrinterInstallTool::SearchDrivers(const char* path) {
  if (m_DevCnt <= 0 || !m_pDevSelected || !DeviceInfoData::SearchFuncCallBack || !path) return 0;
  DeviceInfoData& device = *m_pDevSelected;
  device.drivers.clear();
  device.m_DrvSelected = nullptr;
  device.m_DrvInfoInited = true;
  std::string where = path;
  if (EndsWithPpd(where)) {
    AddDriverFile(where);
  } else if (EndsWithInf(where)) {
    AddInfFile(where);
  } else {
    while (!where.empty() && (where.back() == '\\' || where.back() == '/')) where.pop_back();
    if (where.empty() || where.size() > kMaxPath) return 0;
    SearchFolder(where, 0);
  }
  if (device.drivers.size() >= 2) {
    uint32_t lowest = UINT32_MAX;
    for (const DriverInfoData& d : device.drivers) lowest = std::min(lowest, d.rank);
    device.drivers.erase(std::remove_if(device.drivers.begin(), device.drivers.end(),
                                        [lowest](const DriverInfoData& d) { return d.rank > lowest; }),
                         device.drivers.end());
  }
  device.m_DrvCnt = static_cast<int32_t>(device.drivers.size());
  return device.m_DrvCnt;
}

bool HPrinterInstallTool::SelectDriver(int32_t index) {
  if (!m_pDevSelected || index < 0 || index >= m_pDevSelected->m_DrvCnt) return false;
  const DriverInfoData& driver = m_pDevSelected->drivers[static_cast<size_t>(index)];
  m_pDevSelected->m_DrvSelected = &m_pDevSelected->drivers[static_cast<size_t>(index)];
  if (!driver.inf || m_pDevSelected->m_DrvCnt == 1) return true;
  // Among several, a set-up file written for the old consumer systems is
  // not taken.
  HInfFile inf;
  const HInfFile::Line* signature = inf.Open(driver.path) ? inf.Find("Version", "Signature") : nullptr;
  const bool ok = signature && !signature->fields.empty() && signature->fields[0].size() <= 31 &&
                  signature->fields[0].find("$Windows 95$") == std::string::npos;
  if (!ok) m_pDevSelected->m_DrvSelected = nullptr;
  return ok;
}

std::string HPrinterInstallTool::HardwareIdOf(const std::string& deviceId) {
  std::string maker, model, id = "USBPRINT\\";
  MakerAndModel(deviceId, maker, model);
  for (char c : maker + model)
    if (std::isalnum(static_cast<unsigned char>(c))) id += c;
  return id;
}

void HPrinterInstallTool::AddInfFile(const std::string& path) {
  if (m_pDevSelected->drivers.size() >= kMaxDrivers) return;
  HInfFile inf;
  const std::vector<HInfFile::Line>* makers = inf.Open(path) ? inf.Lines("Manufacturer") : nullptr;
  if (!makers) return;
  const std::string wanted = HardwareIdOf(m_pDevSelected->device.deviceId);
  for (const HInfFile::Line& maker : *makers) {
    if (maker.fields.empty() || maker.fields[0].empty()) continue;
    // The models section decorated for this system, else as it is.
    std::string models = maker.fields[0];
    for (size_t i = 1; i < maker.fields.size(); ++i)
      if (inf.HasLines(maker.fields[0] + "." + maker.fields[i])) models = maker.fields[0] + "." + maker.fields[i];
    const std::vector<HInfFile::Line>* lines = inf.Lines(models);
    if (!lines) continue;
    for (const HInfFile::Line& model : *lines) {
      // Description = install section, hardware id, compatible ids...
      if (model.fields.size() < 2 || model.fields[0].empty()) continue;
      DriverInfoData driver;
      bool suits = false;
      for (size_t i = 1; i < model.fields.size() && !suits; ++i) {
        suits = SameText(model.fields[i], wanted);
        driver.rank = i == 1 ? kRankExact : kRankModel;
      }
      if (!suits || m_pDevSelected->drivers.size() >= kMaxDrivers) continue;
      driver.path = path;
      driver.nickName = model.key;
      driver.inf = true;
      driver.installSection = model.fields[0];
      driver.hardwareId = model.fields[1];
      m_pDevSelected->drivers.push_back(std::move(driver));
    }
  }
}

bool HPrinterInstallTool::CopyInfDriver(const DriverInfoData& driver, std::string& dataFile) {
  HInfFile inf;
  if (!inf.Open(driver.path)) {
    m_pLogger->Failed(__LINE__, "Open Inf File", 0);
    return false;
  }
  m_files = PrnDriverFiles();
  m_files.name = driver.nickName;
  m_files.hardwareId = driver.hardwareId;
  m_files.driverDirectory = kDriverDirectory;
  m_files.colourDirectory = kColourDirectory;
  std::string failed;
  if (!GetPrnDrvInfo6(inf, driver.installSection, m_files, failed)) {
    m_pLogger->Failed(__LINE__, failed.c_str(), 0);
    m_pLogger->Failed(__LINE__, "GetPrnDrvInfo6", 0);
    return false;
  }
  std::string install = driver.installSection + ".ntx86";
  if (!inf.HasLines(install)) install = driver.installSection + ".nt";
  if (!inf.HasLines(install)) install = driver.installSection;
  // The files the install section's copy lists name: "@file" alone, or a
  // section of "target[, source]" lines.
  struct Copy {
    std::string target, source;
  };
  std::vector<Copy> copies;
  if (const HInfFile::Line* lists = inf.Find(install, "CopyFiles")) {
    for (const std::string& list : lists->fields) {
      if (!list.empty() && list[0] == '@') {
        copies.push_back({list.substr(1), list.substr(1)});
        continue;
      }
      const std::vector<HInfFile::Line>* files = inf.Lines(list);
      if (!files) continue;
      for (const HInfFile::Line& f : *files)
        if (!f.fields.empty() && !f.fields[0].empty())
          copies.push_back({f.fields[0], f.fields.size() > 1 && !f.fields[1].empty() ? f.fields[1] : f.fields[0]});
    }
  }
  const int32_t count = static_cast<int32_t>(copies.size()), none = 0;
  s_CallBackFunc(kQueueCounts, &count, &none, &none);
  CreateFolderPath(kDriverDirectory);
  CreateFolderPath(kColourDirectory);
  for (const Copy& c : copies) {
    // Names only: a set-up file never reaches outside its folder or ours.
    if (c.target.find_first_of("\\/:") != std::string::npos || c.source.find_first_of("\\/:") != std::string::npos ||
        c.target == ".." || c.source == "..")
      continue;
    const bool profile = EndsWith(c.target, ".icm") || EndsWith(c.target, ".icc");
    const std::string target = std::string(profile ? kColourDirectory : kDriverDirectory) + c.target;
    std::string host;
    const std::string source = inf.Folder() + c.source;
    if (!FindMedia(source, driver.nickName, host)) return false;
    HFsObj fs;
    if (fs.IsFileExist(target.c_str()) &&
        s_CallBackFunc(kTargetExists, nullptr, target.c_str(), nullptr) == kSkip) {
      m_files.AddCopiedFile(target);
      continue;
    }
    if (!CopyFileToAnswered(target.c_str(), source.c_str(), true, true, nullptr)) {
      if (s_CallBackFunc(kCopyError, source.c_str(), target.c_str(), nullptr) == kAbort) return false;
      continue;
    }
    if (s_CallBackFunc(kCopied, source.c_str(), target.c_str(), nullptr) == kAbort) return false;
    m_files.AddCopiedFile(target);
  }
  if (!InstallPrnMonitor()) {
    m_pLogger->Failed(__LINE__, "InstallPrnMonitor", 0);
    return false;
  }
  if (!InstallPrnProcessor()) {
    m_pLogger->Failed(__LINE__, "InstallPrnProcessor", 0);
    return false;
  }
  InstallColorProfile();
  std::printf("Driver:    %s\n", m_files.driverPath.c_str());
  std::printf("Data:      %s\n", m_files.dataFile.c_str());
  std::printf("Config:    %s\n", m_files.configFile.c_str());
  std::printf("Help:      %s\n", m_files.helpFile.c_str());
  // The queue's description is the data file, which must have been copied.
  if (m_files.pending & PrnDriverFiles::kDataFile) {
    m_pLogger->Failed(__LINE__, "InstallPrnDriver", ENOENT);
    return false;
  }
  dataFile = m_files.dataFile;
  return true;
}

bool HPrinterInstallTool::InstallPrnMonitor() {
  if (!m_files.monitorName.empty() && !m_files.monitorDll.empty())
    m_pLogger->Write(("Language monitor " + m_files.monitorName + " left to the scheduler's filters.\n").c_str());
  return true;
}

bool HPrinterInstallTool::InstallPrnProcessor() {
  if (!m_files.processorName.empty() && !m_files.processorDll.empty())
    m_pLogger->Write(("Print processor " + m_files.processorName + " left to the scheduler's filters.\n").c_str());
  return true;
}

void HPrinterInstallTool::InstallColorProfile() {
  // The profiles stay in the colour folder they were copied to.
  for (int32_t i = m_files.colourProfiles.StrCnt() - 1; i >= 0; --i)
    m_pLogger->Write(("Colour profile " + m_files.colourProfiles.At(i) + "\n").c_str());
}

bool HPrinterInstallTool::InstallPrnDriver(const std::string& queue, const std::string& deviceUri,
                                           const std::string& description) {
  return m_spooler.AddPrinterWithDriver(queue, deviceUri, description);
}

int32_t HPrinterInstallTool::InstallDevice(bool) {
  m_printer = false;
  m_queue.clear();
  if (!m_pDevSelected || !m_pDevSelected->m_DrvSelected || !s_CallBackFunc) return 0;
  const DriverInfoData& driver = *m_pDevSelected->m_DrvSelected;
  std::string host, description = driver.path;
  if (driver.inf) {
    if (!CopyInfDriver(driver, description)) return 0;
    if (!HHostPath::ToHost(description, host)) return 0;
  } else {
    const int32_t copies = 1, none = 0;
    s_CallBackFunc(kQueueCounts, &copies, &none, &none);
    // Given up while asked for: the callback has had its say.
    if (!FindMedia(driver.path, driver.nickName, host)) return 0;
  }
  // A queue that serves the device already takes the new driver (a driver
  // update); otherwise a new queue, a name that is taken getting a number.
  std::vector<std::string> queues;
  m_spooler.ListPrinters(queues);
  std::string name;
  for (const std::string& q : queues) {
    HPrinterDriverInfo served;
    if (m_spooler.GetPrinterDriver(q, served) && served.deviceUri == m_pDevSelected->device.uri) name = q;
  }
  const std::string base = QueueNameOf(m_pDevSelected->device.makeAndModel);
  const bool fresh = name.empty();
  if (fresh) name = base;
  for (int32_t n = 2; fresh && std::find(queues.begin(), queues.end(), name) != queues.end(); ++n) {
    if (n > 99) return 0;
    name = base + "_" + std::to_string(n);
  }
  m_printer = true;
  if (!InstallPrnDriver(name, m_pDevSelected->device.uri, host)) {
    m_pLogger->Failed(__LINE__, "InstallPrnDriver", 0);
    s_CallBackFunc(kCopyError, driver.path.c_str(), name.c_str(), nullptr);
    return 0;
  }
  if (!driver.inf && s_CallBackFunc(kCopied, driver.path.c_str(), name.c_str(), nullptr) == kAbort) return 0;
  m_queue = name;
  return 1;
}

namespace {
bool HostFileThere(const std::string& path, std::string& host) {
  HFsObj fs;
  return HHostPath::ToHost(path, host) && fs.IsFileExist(path.c_str());
}
}  // namespace

bool HPrinterInstallTool::FindMedia(const std::string& path, const std::string& description, std::string& host) {
  const size_t cut = path.rfind('\\');
  const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
  std::string where = path;
  m_mediaRequests = 0;
  // The user may put the media back each time asked; a few rounds at most.
  for (int32_t asked = 0; asked < 4;) {
    if (HostFileThere(where, host)) return true;
    ++m_mediaRequests;
    if (m_mediaRequests <= 2) continue;
    if (m_mediaRequests == 3) {
      where = std::string(kDefaultMediaFolder) + file;
      continue;
    }
    m_mediaRequests = 0;
    ++asked;
    where = path;
    const int32_t answer = s_CallBackFunc(kNeedMedia, folder.c_str(), file.c_str(), description.c_str());
    if (answer == kAbort || answer == kSkip) return false;
  }
  return false;
}
