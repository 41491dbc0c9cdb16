#pragma once
// Installs a driver for a printer plugged into the scanner from a folder or
// a driver file the user picked: the spooler's devices that no queue serves
// yet are listed, a folder tree is searched for driver descriptions (PPD
// files) whose IEEE 1284 id suits the chosen device and for set-up files
// (INF) whose model lines name the device's hardware id, the best-ranked
// ones are kept, and a queue is made for the device with the driver chosen.
// A set-up file's driver files are first copied into the driver folder,
// its data file being the queue's description.
// Progress goes to a callback that the installation dialog implements, and
// the folder search asks a callback before each folder. Everything runs on
// the calling thread.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/periapp/media/HSetupInf.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

// One driver description found for a device; lower ranks suit it better.
struct DriverInfoData {
  std::string path;  // system path of the file
  std::string nickName;
  uint32_t rank = 0;
  // A driver a set-up file (INF) describes: its install section and the
  // hardware id its model line gives.
  bool inf = false;
  std::string installSection, hardwareId;
};

// One device that needs a driver, with the drivers found for it.
struct DeviceInfoData {
  using SearchCallback = bool (*)(const char* folder);
  // Asked before a folder of a tree is searched; false skips it and
  // everything below it.
  static SearchCallback SearchFuncCallBack;

  HSpoolDevice device;
  std::vector<DriverInfoData> drivers;
  int32_t m_DrvCnt = 0;
  DriverInfoData* m_DrvSelected = nullptr;
  // A search ran for the device.
  bool m_DrvInfoInited = false;
};

// Where the installation's failing steps are told: nowhere unless a
// stream is given.
class HInstallLogger {
 public:
  explicit HInstallLogger(std::FILE* stream = nullptr) : m_stream(stream) {}
  // "Line <n>, <step> Failed [error code = <code>]." with the code's text
  // when the system has one.
  void Failed(int32_t line, const char* step, uint32_t code);
  void Write(const char* text);

 private:
  std::FILE* m_stream;
};

class HPrinterInstallTool {
 public:
  // Answers of the progress callback, and its events.
  static constexpr int32_t kGoOn = 0xFFFFF0, kAbort = 0xFFFFF1, kSkip = 0xFFFFF2;
  static constexpr int32_t kQueueCounts = 0xFF0003, kCopyError = 0xFF0004, kCopied = 0xFF0005,
                           kDeleteError = 0xFF0006, kDeleted = 0xFF0007, kRenameError = 0xFF0008,
                           kRenamed = 0xFF0009, kDelayed = 0xFF000A, kTargetNewer = 0xFF000B,
                           kTargetExists = 0xFF000C, kNeedMedia = 0xFF000D;
  // The folders a set-up file's driver files and colour profiles go to.
  static constexpr const char* kDriverDirectory = "C:\\Corbanite\\app\\data\\spool\\drivers\\";
  static constexpr const char* kColourDirectory = "C:\\Corbanite\\app\\data\\spool\\color\\";
  // Where a driver file that has gone is looked for on the third request.
  static constexpr const char* kDefaultMediaFolder = "C:\\WINDOWS\\i386\\";
  using ProgressCallback = int32_t (*)(int32_t event, const void* first, const void* second, const void* third);
  // Ranks: the device's maker and model, its model alone, its maker alone.
  static constexpr uint32_t kRankExact = 0x0000, kRankModel = 0x1000, kRankMaker = 0x2000;

  explicit HPrinterInstallTool(HPrintSpooler& spooler);
  ~HPrinterInstallTool();
  HPrinterInstallTool(const HPrinterInstallTool&) = delete;
  HPrinterInstallTool& operator=(const HPrinterInstallTool&) = delete;

  // The devices on local ports that report a 1284 id and that no queue
  // serves; their number (0 when the spooler cannot be asked).
  int32_t InitDeviceClass();
  // 1 when a device with that 1284 id (any case) is there: it alone is
  // listed, selected.
  int32_t FindDeviceByHardwareId(const char* hardwareId);
  bool SelectDevice(int32_t index);
  // The selected device's 1284 id, maker and description, 256 bytes each at
  // 0, 256 and 512 of the 768-byte buffer ("UnKnown" for an empty one).
  bool GetDeviceInfo(char* buffer) const;
  // A system path ending in ".ppd" is one file; anything else a folder
  // searched with its subfolders. The number of best-ranked drivers.
  int32_t SearchDrivers(const char* path);
  bool SelectDriver(int32_t index);
  // 0 failed, 1 installed (the spooler serves the device with the driver).
  int32_t InstallDevice(bool skipAllowCheck);
  // Every device the spooler lists is a printer.
  bool IsPrinterDevice() const { return m_printer; }
  static void SetProgressCallback(ProgressCallback callback) { s_CallBackFunc = callback; }
  static void SetSearchCallback(DeviceInfoData::SearchCallback callback) { DeviceInfoData::SearchFuncCallBack = callback; }
  // The spooler installs one queue at a time and nothing else waits.
  static bool IsInstallPending() { return false; }

  int32_t DeviceCount() const { return m_DevCnt; }
  const DeviceInfoData* SelectedDevice() const { return m_pDevSelected; }
  // The queue the last successful InstallDevice made.
  const std::string& InstalledQueue() const { return m_queue; }
  // The rank of a driver's 1284 id for a device's (none: not for it).
  static bool RankFor(const std::string& deviceId, const std::string& driverId, uint32_t& rank);
  // The hardware id set-up files know a printer by: "USBPRINT\" and its
  // maker and model without what is not a letter or digit.
  static std::string HardwareIdOf(const std::string& deviceId);
  // The stream failing steps are written to (not owned; null: none).
  void SetLogStream(std::FILE* stream) { m_pLogger = std::make_unique<HInstallLogger>(stream); }
  // The driver files of the last set-up file's driver installed.
  const PrnDriverFiles& DriverFiles() const { return m_files; }

 private:
  void AddDriverFile(const std::string& path);
  // The driver file's host path, asked for as missing media while it is
  // not there: twice looked for again, then in the default media folder,
  // then the callback decides; false when given up.
  bool FindMedia(const std::string& path, const std::string& description, std::string& host);
  void AddInfFile(const std::string& path);
  // The set-up file's driver files copied; the data file's system path.
  bool CopyInfDriver(const DriverInfoData& driver, std::string& dataFile);
  // The scheduler's own parts for a driver: it keeps no language monitors,
  // print processors or colour profiles apart from the queue, so those
  // succeed with nothing to add; the driver is the queue's description.
  bool InstallPrnMonitor();
  bool InstallPrnProcessor();
  void InstallColorProfile();
  bool InstallPrnDriver(const std::string& queue, const std::string& deviceUri, const std::string& description);
  int32_t m_mediaRequests = 0;
  void SearchFolder(const std::string& folder, int32_t depth);

  static ProgressCallback s_CallBackFunc;
  HPrintSpooler& m_spooler;
  std::vector<DeviceInfoData> m_devices;
  int32_t m_DevCnt = 0;
  DeviceInfoData* m_pDevSelected = nullptr;
  bool m_printer = false;
  std::string m_queue;
  PrnDriverFiles m_files;
  std::unique_ptr<HInstallLogger> m_pLogger = std::make_unique<HInstallLogger>();
};
