#pragma once
// The local printer: a page device of our own behind the printing
// interfaces. It measures and draws text with the program's fonts at the
// device's resolution and rasterises lines and pictures into a page; every
// page is kept as a PNG file and the document as a PDF file in a job folder
// of its own, and the PDF goes to the named printer through the spooler
// unless the printer is the built-in file printer, which keeps the files only.
//
// All local objects share one printer state (the open device, the printer
// name and the last error); one document is open at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/peripheral/Print/localprint/HPrintDC.h"

// The printer that writes the job files and sends nothing.
extern const char kFilePrinterName[];

// A job waiting in a printer's queue. Its status is told in the bits the
// job lists show (1 paused, 2 error, 0x10 printing, 0x20 offline, 0x100
// deleted, 0x1000 completed; 0 a job that waits its turn).
struct HSpoolJob {
  int32_t id = 0;
  std::string document;
  uint32_t status = 0;
  std::string printer;
  int64_t submitted = 0;  // seconds since 1970, UTC
};

// What a job control asks of the spooler.
enum HSpoolJobCommand : int32_t { SPOOL_JOB_RESTART = 4, SPOOL_JOB_DELETE = 5 };

// What the spooler tells of a printer's driver: the make and model, the
// maker (the model's first word) and where the queue sends its jobs.
struct HPrinterDriverInfo {
  std::string model;
  std::string manufacturer;
  std::string deviceUri;
};

// A device the spooler's backends find: its address, its class ("direct"
// for a device on a local port, "network", ...), its IEEE 1284 device id
// and its make and model.
struct HSpoolDevice {
  std::string uri;
  std::string deviceClass;
  std::string deviceId;
  std::string makeAndModel;
};

// A paper a printer takes: its code (the Windows paper numbers for the
// standard sizes: 1 Letter, 5 Legal, 9 A4, 11 A5, 13 B5, 70 A6; 256 on for
// others), its name, its portrait size in 0.1 mm and the printer's
// unprintable edges on it in mm (left, right, top, bottom).
struct HSpoolPaper {
  int32_t code = 0;
  std::string name;
  int32_t width = 0, height = 0;
  double edges[4] = {};
  // The printer's own default paper.
  bool isDefault = false;
};

// Who takes finished documents to real printers.
class HPrintSpooler {
 public:
  virtual ~HPrintSpooler() = default;
  // PRINT_ERR_NONE when the printer can take a job, PRINT_ERR_OFFLINE when it
  // is disabled, PRINT_ERR_FAILED when it is unknown or cannot be asked.
  virtual int32_t CheckPrinter(const std::string& name) = 0;
  // Hands a PDF file (a host path) to the printer; true once it was queued.
  virtual bool Submit(const std::string& name, const std::string& hostPdfPath, const std::string& title) = 0;
  // The printers the spooler knows.
  virtual bool ListPrinters(std::vector<std::string>& names) = 0;
  // The jobs still in the queues of every printer, printer by printer (at
  // most kMaxJobsPerPrinter each); false when the spooler cannot be asked.
  virtual bool ListJobs(std::vector<HSpoolJob>& jobs) {
    jobs.clear();
    return false;
  }
  // Deletes or restarts a job of the printer; false when the printer or the
  // job is not there or the spooler refuses.
  virtual bool ControlJob(const std::string& printer, int32_t jobId, int32_t command) {
    (void)printer, (void)jobId, (void)command;
    return false;
  }
  // The printer's driver; false when the printer cannot be asked.
  virtual bool GetPrinterDriver(const std::string& name, HPrinterDriverInfo& info) {
    (void)name, (void)info;
    return false;
  }
  // The papers the printer offers; false when it cannot be asked.
  virtual bool ListPapers(const std::string& name, std::vector<HSpoolPaper>& papers) {
    (void)name;
    papers.clear();
    return false;
  }
  // The queue administration: a queue added for a device, one removed, one
  // given a new name (same device and settings); false when refused.
  virtual bool AddPrinter(const std::string& name, const std::string& deviceUri) {
    (void)name, (void)deviceUri;
    return false;
  }
  virtual bool DeletePrinter(const std::string& name) {
    (void)name;
    return false;
  }
  // The devices the spooler can reach now; false when it cannot be asked.
  virtual bool ListDevices(std::vector<HSpoolDevice>& devices) {
    devices.clear();
    return false;
  }
  // A queue for a device with its driver description (a PPD file, host
  // path); false when refused.
  virtual bool AddPrinterWithDriver(const std::string& name, const std::string& deviceUri,
                                    const std::string& hostDriverPath) {
    (void)name, (void)deviceUri, (void)hostDriverPath;
    return false;
  }
  virtual bool RenamePrinter(const std::string& from, const std::string& to) {
    (void)from, (void)to;
    return false;
  }
  static constexpr int32_t kMaxJobsPerPrinter = 127;
};

// CUPS through its client library: a disabled (stopped) queue, or one that
// rejects jobs, is offline.
class HCupsSpooler : public HPrintSpooler {
 public:
  // The scheduler asked: a host, "host:port" or a local socket's path;
  // empty asks the host's default scheduler.
  explicit HCupsSpooler(std::string server = std::string()) : m_server(std::move(server)) {}
  void SetServer(const std::string& server) { m_server = server; }
  int32_t CheckPrinter(const std::string& name) override;
  bool Submit(const std::string& name, const std::string& hostPdfPath, const std::string& title) override;
  bool ListPrinters(std::vector<std::string>& names) override;
  bool ListJobs(std::vector<HSpoolJob>& jobs) override;
  // Delete cancels the job; restart asks the scheduler's Restart-Job.
  bool ControlJob(const std::string& printer, int32_t jobId, int32_t command) override;
  bool GetPrinterDriver(const std::string& name, HPrinterDriverInfo& info) override;
  // The media the destination reports, with their margins.
  bool ListPapers(const std::string& name, std::vector<HSpoolPaper>& papers) override;
  // The code of a PWG media name; 0 for a name without one.
  static int32_t PaperCodeOf(const std::string& media);
  // CUPS-Add-Modify-Printer and CUPS-Delete-Printer; CUPS has no rename, so a
  // new name is a new queue on the old one's device, then the old one goes.
  bool AddPrinter(const std::string& name, const std::string& deviceUri) override;
  bool DeletePrinter(const std::string& name) override;
  // CUPS-Get-Devices: what the scheduler's backends report.
  bool ListDevices(std::vector<HSpoolDevice>& devices) override;
  // CUPS-Add-Modify-Printer with the PPD file as the request's document.
  bool AddPrinterWithDriver(const std::string& name, const std::string& deviceUri,
                            const std::string& hostDriverPath) override;
  bool RenamePrinter(const std::string& from, const std::string& to) override;
  // CUPS destination names: printable, no white space, '/', '#' or leading
  // '-', at most 127 bytes. Anything else never reaches the spooler.
  static bool IsValidPrinterName(const std::string& name);

 private:
  std::string m_server;
};

struct HPageDeviceSettings {
  // Dots per inch of the pages, both axes.
  int32_t resolution = 300;
  // System path of the folder that receives one job folder per document.
  std::string outputFolder = "D:\\T7\\USERDATA\\Print";
  // Not owned; null uses the process-wide CUPS spooler.
  HPrintSpooler* spooler = nullptr;
  // The scheduler that spooler asks (configuration key PRINT_SERVER; empty:
  // the host's default).
  std::string printServer;
};
HPageDeviceSettings& GetPageDeviceSettings();
// Reads the output folder from the configuration key PrintOutputDir and the
// spooler's scheduler from PRINT_SERVER.
void ConfigurePageDevice();
// The spooler the page device hands its documents to (the settings' own, or
// CUPS at the configured scheduler). Application thread only: a worker makes
// its own with MakeWorkerSpooler.
HPrintSpooler& GetPrintSpooler();
// For a worker thread: the settings' spooler when one is set (shared, so it
// must take calls from any thread), else a CUPS spooler of the worker's own
// at the configured scheduler, held in owned.
HPrintSpooler& MakeWorkerSpooler(std::unique_ptr<HPrintSpooler>& owned);

// What the last document left behind: system paths of its job folder, its
// page pictures in order and its PDF file.
struct HPrintJobFiles {
  std::string folder;
  std::vector<std::string> pages;
  std::string pdf;
  std::string printer;
};
const HPrintJobFiles& GetLastPrintJob();

class HLocalPrintDC : public HPrintDC {
 public:
  HLocalPrintDC(const char* printerName, const HPaperSettings* paper);
  ~HLocalPrintDC() override;
  bool Open() override;
  bool Close() override;
  bool StartDoc() override;
  bool EndDoc() override;
  bool StartPage() override;
  bool EndPage() override;
  bool TextOut(int32_t x, int32_t y, const char* text, int32_t length) override;
  bool LineTo(int32_t x, int32_t y) override;
  bool MoveTo(int32_t x, int32_t y) override;
  bool DrawImage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t srcX, int32_t srcY,
                 const HDIB* image) override;
  int32_t GetLastError() override;
  bool GetPhysicalOffsetMM(double& x, double& y) override;

 private:
  HPaperSettings m_paper;
  bool m_paperGiven = false;
};

class HLocalPrintContext : public HPrintContext {
 public:
  bool GetTextMetrics(HPrintTextMetrics* metrics) override;
  int32_t GetLogPixelsX() override;
  int32_t GetLogPixelsY() override;
  int32_t GetHorzSize() override;
  int32_t GetVertSize() override;
  int32_t GetHorzRes() override;
  int32_t GetVertRes() override;
  int32_t GetPhysicalWidth() override;
  int32_t GetPhysicalHeight() override;
  int32_t GetPhysicalOffsetX() override;
  int32_t GetPhysicalOffsetY() override;
  bool SetTextColor(uint32_t colour) override;
  bool SetTextAlign(uint32_t flags) override;
  bool CreateFont(const char* face, int32_t pointSize, bool bold, bool italic, bool underline,
                  bool strikeOut) override;
  bool GetTextExtent(const char* text, int32_t length, int32_t& width, int32_t& height) override;
  bool EnumPrinters(std::vector<std::string>& names) override;
  int32_t GetLastError() override;
};

class HLocalPrintDCCreator : public PrintDCCreator {
 public:
  HPrintDC* CreatePrintDC(const char* printerName, const HPaperSettings* paper) override {
    return new HLocalPrintDC(printerName, paper);
  }
  HPrintContext* CreatePrintContext() override { return new HLocalPrintContext; }
};

// The paper of a settings pair in millimetres (portrait or landscape).
void PaperSizeMM(const HPaperSettings& paper, double& widthMM, double& heightMM);
