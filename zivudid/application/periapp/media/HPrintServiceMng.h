#pragma once
// The print service manager (object 375): the one object through which the
// system reaches the print services of the peripheral preset store. A print
// key names a service by number and the manager hands it to the video
// printer; the report screens, the patient screens and the key settings ask
// it for a service's settings; it keeps the jobs-pending flag that every
// finished document raises. Documents print on our own page device: the
// printer a service names (a spooler destination), or, for a service that
// names none, the printer the configuration names under REPORT_PRINTER, or
// the built-in file printer, which keeps the pages as PNG files and a PDF.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPrintServiceIds.h"
#include "zivudid/application/periapp/print/HPrinterJobMonitor.h"

// Print with service k (data 1 to 10).
constexpr int32_t MAIL_PRINT_BY_NUMBER = 20811;
// What the manager asks of the video printer (object 366): param 3 with a
// service name prints on a page printer; otherwise param is the analog
// printer type and data the analog port.
constexpr int32_t MAIL_VIDEO_PRINT = 787;
constexpr uint16_t VIDEO_PRINT_BY_NAME = 3;
constexpr int32_t MAIL_PRINTER_SETTINGS_DIALOG = 20714;
// "Print job manage" (the Other menu's row): the print job manager dialog.
constexpr int32_t MAIL_PRINT_JOB_MANAGE = 20812;
constexpr int32_t PRINT_JOB_MANAGE_FUNC = 0xE06A;
// "Peripheral": the peripheral preset dialog (mail 20714).
constexpr int32_t PERIPHERAL_PRESET_FUNC = 0xE06B;
// The "Print" items of the ten services: function 0xE060 + i prints with
// service i + 1.
constexpr int32_t PRINT_KEY_FIRST_FUNC = 0xE060;
constexpr int32_t kPrintKeyCount = 10;


// Service types of a table entry.
enum HPrintServiceType : int32_t {
  PRINT_SERVICE_REPORT = 0,
  PRINT_SERVICE_DIGITAL = 1,
  PRINT_SERVICE_ANALOG = 2,
  PRINT_SERVICE_EMPTY = 255,
};

// Offsets of the fields of one 448-byte service entry of the table.
enum HPrintEntryField : uint32_t {
  PRINT_ENTRY_TYPE = 0,
  PRINT_ENTRY_DEFAULT = 4,
  PRINT_ENTRY_NAME = 8,
  PRINT_ENTRY_PRINTER = 136,
  PRINT_ENTRY_ROWS = 392,
  PRINT_ENTRY_COLUMNS = 396,
  PRINT_ENTRY_LEFT = 400,
  PRINT_ENTRY_RIGHT = 404,
  PRINT_ENTRY_TOP = 408,
  PRINT_ENTRY_BOTTOM = 412,
  PRINT_ENTRY_ALIGNMENT = 416,
  PRINT_ENTRY_ANALOG_PORT = 420,
  PRINT_ENTRY_ANALOG_TYPE = 424,
  PRINT_ENTRY_ORIENTATION = 428,
  PRINT_ENTRY_PAPER_CODE = 432,
  PRINT_ENTRY_WIDTH = 436,   // 0.1 mm
  PRINT_ENTRY_HEIGHT = 440,  // 0.1 mm
  PRINT_ENTRY_IN_USE = 444,
  PRINT_ENTRY_CHANGED = 445,
};

// The service table as the store keeps it (its get and set part 12): the
// count word, ten entries, reserved bytes. It is part of the preset file, so
// it is read and written field by field.
class PrintServiceTable {
 public:
  static constexpr uint32_t kBytes = 5380;
  static constexpr int32_t kEntries = 10;
  static constexpr uint32_t kEntriesAt = 4;
  explicit PrintServiceTable(std::vector<uint8_t>& bytes) : m_bytes(bytes) { m_bytes.resize(kBytes, 0); }
  uint8_t* Entry(int32_t index) { return m_bytes.data() + kEntriesAt + kPrintServiceSize * static_cast<uint32_t>(index); }
  bool InUse(int32_t index) { return Entry(index)[PRINT_ENTRY_IN_USE] == 1; }
  // Every service in use that prints on `from` prints on `to`; true when any
  // entry changed.
  bool ReplacePrinter(const std::string& from, const std::string& to);

 private:
  std::vector<uint8_t>& m_bytes;
};
static_assert(PrintServiceTable::kBytes == PrintServiceTable::kEntriesAt + 10 * kPrintServiceSize + 896);

// One service as a requester gets it (paper and margins in millimetres).
struct PrintServiceInfo {
  char name[128] = {};
  int32_t type = 0;
  char printer[256] = {};
  int32_t orientation = 0;
  int32_t paperCode = 0;
  int32_t paperWidth = 0;
  int32_t paperHeight = 0;
  int32_t rows = 0;
  int32_t columns = 0;
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  int32_t alignment = 0;
  int32_t analogType = 0;
  int32_t analogPort = 0;
};

// An entry's fields into the record; width and height lose their tenths.
void ToServiceInfo(const uint8_t* entry, PrintServiceInfo& info);
// 1 a network printer ("\\" and more), 2 another name, 0 none.
int32_t ClassifyPrinterName(const char* name);
// The page device's printer for a service's printer text: the text itself,
// or for an empty one the configured report printer (REPORT_PRINTER) or the
// file printer; false for a name the spooler could not take.
bool ResolveServicePrinter(const char* printer, std::string& name);

class HPrintServiceMng : public HObject {
 public:
  static constexpr int32_t kId = PRINT_SERVICE_ID;
  explicit HPrintServiceMng(HObject* parent);
  ~HPrintServiceMng() override;
  const char* GetClassName() const override { return "HPrintServiceMng"; }
  void OnMail(HMessage& mail) override;
  bool AreJobsPending() const { return m_jobsPending != 0; }
  HPrinterJobMonitor& GetJobMonitor() { return m_jobMonitor; }
  // Raises jobs pending when the spooler's queues hold jobs.
  void InitPrintJobIcon();

 private:
  // Opens the print job manager dialog modally, unless one is open.
  void ManageJobs();
  void PrintByNumber(intptr_t number);
  intptr_t Query(uint16_t query, intptr_t data);
  // The queries (mail 20815): user services are entries 1 to 9 of the
  // table; the report service, entry 0, only through GetReportService.
  void MapServiceKeys(const std::vector<uint8_t>& table, std::map<std::string, int32_t>* keys);
  void SyncChangedServices(const std::vector<uint8_t>& table);
  void ListDigitalServices(const std::vector<uint8_t>& table, std::vector<std::string>* names);
  intptr_t FindService(const std::vector<uint8_t>& table, PrintServiceInfo* info);
  intptr_t GetReportService(PrintServiceInfo* info);
  intptr_t GetDefaultService(PrintServiceInfo* info);
  // The whole table (count word first) from the store; false when no store
  // answers.
  bool ReadTable(std::vector<uint8_t>& table);
  // Entry index from the store (all zero past its ten entries).
  std::vector<uint8_t> ReadEntry(int32_t index);

  uint8_t m_jobsPending = 0;
  HPrinterJobMonitor m_jobMonitor;
};
