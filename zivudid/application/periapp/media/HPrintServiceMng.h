#pragma once
// The print service manager (object 375): it tells the report screens which
// printer prints reports. Here that is the page device: the printer the
// configuration names under REPORT_PRINTER (a spooler destination), or the
// built-in file printer, which keeps the pages as PNG files and a PDF.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/print/HPrinterJobMonitor.h"

constexpr int32_t PRINT_SERVICE_ID = 375;
constexpr int32_t MAIL_PRINT_SERVICE_QUERY = 20815;
constexpr int32_t MAIL_PRINTER_SETTINGS_DIALOG = 20714;
// "Print job manage" (the Other menu's row): the print job manager dialog.
constexpr int32_t MAIL_PRINT_JOB_MANAGE = 20812;
constexpr int32_t PRINT_JOB_MANAGE_FUNC = 0xE06A;
// The query's parameter that asks for the report printer.
constexpr uint16_t PRINT_QUERY_REPORT_PRINTER = 4;
// The query's parameter that asks for the default print service, which
// prints saved pictures; here it is the same page device.
constexpr uint16_t PRINT_QUERY_DEFAULT_SERVICE = 5;

// What the query fills for the report printer. The two settings go to the
// printing visitors as a pair, the second first: the second is the paper
// code of the page device, the first the orientation.
struct HReportPrinterRecord {
  char device[128] = {};
  int32_t value = 0;
  char printerName[256] = {};
  int32_t firstSetting = 0;
  int32_t secondSetting = 0;
  // Millimetres.
  int32_t paperWidth = 0;
  int32_t paperHeight = 0;
};

class HPrintServiceMng : public HObject {
 public:
  static constexpr int32_t kId = PRINT_SERVICE_ID;
  explicit HPrintServiceMng(HObject* parent);
  ~HPrintServiceMng() override;
  const char* GetClassName() const override { return "HPrintServiceMng"; }
  void OnMail(HMessage& mail) override;
  // Fills the record for the report printer; false when none can print.
  static bool GetReportPrinter(HReportPrinterRecord& record);
  bool AreJobsPending() const { return m_jobsPending != 0; }
  HPrinterJobMonitor& GetJobMonitor() { return m_jobMonitor; }

 private:
  // Opens the print job manager dialog modally, unless one is open.
  void ManageJobs();

  uint8_t m_jobsPending = 0;
  HPrinterJobMonitor m_jobMonitor;
};
