#include "zivudid/application/periapp/media/HPrintServiceMng.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/media/HPeriPresetDlg.h"
#include "zivudid/application/periapp/print/HPrintJobMngDlg.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// The store's get parts the manager asks: one entry (index word, then the
// entry), the whole table, the default entry's index.
constexpr uint16_t kGetEntry = 11, kGetTable = 12, kGetDefault = 13;
// The store's set part that clears every changed mark.
constexpr uint16_t kClearChanged = 8;
constexpr uint32_t kTableSize = PrintServiceTable::kBytes;
constexpr uint32_t kEntriesAt = 4;

int32_t Int(const uint8_t* entry, uint32_t offset) { return static_cast<int32_t>(GetLE32(entry + offset)); }

void CopyText(char* out, size_t size, const char* text, size_t textSize) {
  const size_t n = std::min(size - 1, strnlen(text, textSize));
  std::memcpy(out, text, n);
  out[n] = 0;
}

const uint8_t* Entry(const std::vector<uint8_t>& table, int32_t index) {
  return table.data() + kEntriesAt + kPrintServiceSize * static_cast<uint32_t>(index);
}

bool InUse(const uint8_t* entry) { return entry[PRINT_ENTRY_IN_USE] == 1; }

std::string EntryName(const uint8_t* entry) {
  const auto* name = reinterpret_cast<const char*>(entry + PRINT_ENTRY_NAME);
  return std::string(name, strnlen(name, 128));
}

// The entry for a requester, a page printer's the one the page device
// takes; false when that printer could not be used.
bool FillForPrinting(const uint8_t* entry, PrintServiceInfo& info) {
  ToServiceInfo(entry, info);
  // An analog service names a kind of video printer, no spooler's.
  if (info.type == PRINT_SERVICE_ANALOG) return true;
  std::string printer;
  if (!ResolveServicePrinter(info.printer, printer)) return false;
  CopyText(info.printer, sizeof info.printer, printer.c_str(), printer.size());
  return true;
}

// Every document that ends through the board's device context tells the
// manager, on the application thread, that jobs may wait.
class HLocalPrintDCKT30 : public HLocalPrintDC {
 public:
  using HLocalPrintDC::HLocalPrintDC;
  bool EndDoc() override {
    PostToAppThread(MAIL_PRINT_JOB_NOTICE, PRINT_JOB_NOTICE_PENDING, 1);
    return HLocalPrintDC::EndDoc();
  }
};

class HBoardPrintDCCreator : public HLocalPrintDCCreator {
 public:
  HPrintDC* CreatePrintDC(const char* printerName, const HPaperSettings* paper) override {
    return new HLocalPrintDCKT30(printerName, paper);
  }
};

HBoardPrintDCCreator g_boardCreator;

}  // namespace

void ToServiceInfo(const uint8_t* e, PrintServiceInfo& info) {
  CopyText(info.name, sizeof info.name, reinterpret_cast<const char*>(e + PRINT_ENTRY_NAME), 128);
  info.type = Int(e, PRINT_ENTRY_TYPE);
  CopyText(info.printer, sizeof info.printer, reinterpret_cast<const char*>(e + PRINT_ENTRY_PRINTER), 256);
  info.orientation = Int(e, PRINT_ENTRY_ORIENTATION);
  info.paperCode = Int(e, PRINT_ENTRY_PAPER_CODE);
  info.paperWidth = Int(e, PRINT_ENTRY_WIDTH) / 10;
  info.paperHeight = Int(e, PRINT_ENTRY_HEIGHT) / 10;
  info.rows = Int(e, PRINT_ENTRY_ROWS);
  info.columns = Int(e, PRINT_ENTRY_COLUMNS);
  info.left = Int(e, PRINT_ENTRY_LEFT);
  info.right = Int(e, PRINT_ENTRY_RIGHT);
  info.top = Int(e, PRINT_ENTRY_TOP);
  info.bottom = Int(e, PRINT_ENTRY_BOTTOM);
  info.alignment = Int(e, PRINT_ENTRY_ALIGNMENT);
  info.analogType = Int(e, PRINT_ENTRY_ANALOG_TYPE);
  info.analogPort = Int(e, PRINT_ENTRY_ANALOG_PORT);
}

int32_t ClassifyPrinterName(const char* name) {
  if (!name || !*name) return 0;
  return std::strlen(name) > 2 && name[0] == '\\' && name[1] == '\\' ? 1 : 2;
}

bool PrintServiceTable::ReplacePrinter(const std::string& from, const std::string& to) {
  bool changed = false;
  for (int32_t i = 0; i < kEntries; ++i) {
    uint8_t* e = Entry(i);
    auto* printer = reinterpret_cast<char*>(e + PRINT_ENTRY_PRINTER);
    if (!InUse(i) || strnlen(printer, 256) == 256 || from != printer) continue;
    std::memset(printer, 0, 256);
    std::memcpy(printer, to.data(), std::min<size_t>(to.size(), 255));
    changed = true;
  }
  return changed;
}

bool ResolveServicePrinter(const char* printer, std::string& name) {
  name = printer ? printer : "";
  if (name.empty()) {
    const char* configured = HEnvironmentConfig::Instance().GetValue("REPORT_PRINTER");
    name = configured && *configured ? configured : kFilePrinterName;
  }
  // A name the spooler could not take never reaches it.
  return name == kFilePrinterName || HCupsSpooler::IsValidPrinterName(name);
}

HPrintServiceMng::HPrintServiceMng(HObject* parent) : HObject(parent, PRINT_SERVICE_ID) {
  PrintDCCreatorTable::Instance().Register(&g_boardCreator);
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  for (int32_t i = 0; i < kPrintKeyCount; ++i)
    if (!catalog.Exists(PRINT_KEY_FIRST_FUNC + i)) {
      HFuncItem item;
      item.Set(PRINT_KEY_FIRST_FUNC + i, 21, 0, kId, MAIL_PRINT_BY_NUMBER, 0, i + 1, 0, "Print", 0, "", 0);
      catalog.AddItem(item);
    }
  const struct {
    int32_t id, mail;
    const char* text;
  } items[] = {{PRINT_JOB_MANAGE_FUNC, MAIL_PRINT_JOB_MANAGE, "Print job manage"},
               {PERIPHERAL_PRESET_FUNC, MAIL_PRINTER_SETTINGS_DIALOG, "Peripheral"}};
  for (const auto& i : items)
    if (!catalog.Exists(i.id)) {
      HFuncItem item;
      item.Set(i.id, 21, 0, kId, i.mail, 0, 0, 0, i.text, 0, "", 0);
      catalog.AddItem(item);
    }
  InitPrintJobIcon();
}

HPrintServiceMng::~HPrintServiceMng() {
  GetFuncItemCatalog().RemoveItem(PERIPHERAL_PRESET_FUNC);
  GetFuncItemCatalog().RemoveItem(PRINT_JOB_MANAGE_FUNC);
  for (int32_t i = 0; i < kPrintKeyCount; ++i) GetFuncItemCatalog().RemoveItem(PRINT_KEY_FIRST_FUNC + i);
  UnsubscribeMail(MAIL_PRINT_JOB_NOTICE, ANY_SENDER);
  PrintDCCreatorTable::Instance().Register(nullptr);
}

void HPrintServiceMng::InitPrintJobIcon() {
  SubscribeMail(MAIL_PRINT_JOB_NOTICE, ANY_SENDER);
  std::vector<HSpoolJob> jobs;
  // A spooler that cannot be asked leaves the flag as it is.
  if (GetPrintSpooler().ListJobs(jobs) && !jobs.empty() && m_jobsPending == 0) m_jobsPending = 1;
}

void HPrintServiceMng::ManageJobs() {
  if (HPrintJobMngDlg::OpenCount() > 0) return;
  HPrintJobMngDlg dialog(this);
  dialog.Attach(&m_jobMonitor);
  dialog.DoModal();
}

bool HPrintServiceMng::ReadTable(std::vector<uint8_t>& table) {
  table.assign(kTableSize, 0);
  SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kGetTable, reinterpret_cast<intptr_t>(table.data()));
  return true;
}

std::vector<uint8_t> HPrintServiceMng::ReadEntry(int32_t index) {
  std::vector<uint8_t> buffer(4 + kPrintServiceSize, 0);
  PutLE32(buffer.data(), static_cast<uint32_t>(index));
  SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kGetEntry, reinterpret_cast<intptr_t>(buffer.data()));
  buffer.erase(buffer.begin(), buffer.begin() + 4);
  return buffer;
}

void HPrintServiceMng::PrintByNumber(intptr_t number) {
  // Ten services, numbered 1 to 10; any other number names none.
  if (number < 1 || number > kPrintServiceCount) return;
  const std::vector<uint8_t> entry = ReadEntry(static_cast<int32_t>(number - 1));
  if (!InUse(entry.data())) return;
  switch (Int(entry.data(), PRINT_ENTRY_TYPE)) {
    case PRINT_SERVICE_DIGITAL: {
      const std::string name = EntryName(entry.data());
      SendMail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT, VIDEO_PRINT_BY_NAME, reinterpret_cast<intptr_t>(name.c_str()));
      return;
    }
    case PRINT_SERVICE_ANALOG:
      SendMail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT,
               static_cast<uint16_t>(Int(entry.data(), PRINT_ENTRY_ANALOG_TYPE)),
               Int(entry.data(), PRINT_ENTRY_ANALOG_PORT));
      return;
    default: return;  // the report print service prints from the report only
  }
}

void HPrintServiceMng::MapServiceKeys(const std::vector<uint8_t>& table, std::map<std::string, int32_t>* keys) {
  for (int32_t i = 1; keys && i < kPrintServiceCount; ++i)
    if (InUse(Entry(table, i))) (*keys)[EntryName(Entry(table, i))] = PRINT_KEY_FIRST_FUNC + i;
}

void HPrintServiceMng::SyncChangedServices(const std::vector<uint8_t>& table) {
  std::vector<int32_t> changed;
  for (int32_t i = 1; i < kPrintServiceCount; ++i)
    if (Entry(table, i)[PRINT_ENTRY_CHANGED] == 1) changed.push_back(PRINT_KEY_FIRST_FUNC + i);
  // The keys of renamed or removed services lose them.
  if (!changed.empty()) SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_UNBIND, 0, reinterpret_cast<intptr_t>(&changed));
  SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kClearChanged, 0);
}

void HPrintServiceMng::ListDigitalServices(const std::vector<uint8_t>& table, std::vector<std::string>* names) {
  for (int32_t i = 1; names && i < kPrintServiceCount; ++i)
    if (InUse(Entry(table, i)) && Int(Entry(table, i), PRINT_ENTRY_TYPE) == PRINT_SERVICE_DIGITAL)
      names->push_back(EntryName(Entry(table, i)));
}

intptr_t HPrintServiceMng::FindService(const std::vector<uint8_t>& table, PrintServiceInfo* info) {
  if (!info) return 0;
  const std::string wanted(info->name, strnlen(info->name, sizeof info->name));
  for (int32_t i = 1; i < kPrintServiceCount; ++i)
    if (InUse(Entry(table, i)) && EntryName(Entry(table, i)) == wanted) return FillForPrinting(Entry(table, i), *info);
  return 0;
}

intptr_t HPrintServiceMng::GetReportService(PrintServiceInfo* info) {
  const std::vector<uint8_t> entry = ReadEntry(0);
  return info && InUse(entry.data()) && FillForPrinting(entry.data(), *info) ? 1 : 0;
}

intptr_t HPrintServiceMng::GetDefaultService(PrintServiceInfo* info) {
  const intptr_t index = SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kGetDefault, 0);
  if (index < 0 || index >= kPrintServiceCount) return -1;
  PrintServiceInfo found;
  if (!FillForPrinting(ReadEntry(static_cast<int32_t>(index)).data(), found)) return -1;
  if (info) *info = found;
  return 1;
}

intptr_t HPrintServiceMng::Query(uint16_t query, intptr_t data) {
  std::vector<uint8_t> table;
  if (query <= PRINT_QUERY_FIND) ReadTable(table);
  switch (query) {
    case PRINT_QUERY_MAP_KEYS:
      MapServiceKeys(table, reinterpret_cast<std::map<std::string, int32_t>*>(data));
      return 0;
    case PRINT_QUERY_SYNC_CHANGED: SyncChangedServices(table); return 0;
    case PRINT_QUERY_LIST_DIGITAL:
      ListDigitalServices(table, reinterpret_cast<std::vector<std::string>*>(data));
      return 0;
    case PRINT_QUERY_FIND: return FindService(table, reinterpret_cast<PrintServiceInfo*>(data));
    case PRINT_QUERY_REPORT_PRINTER: return GetReportService(reinterpret_cast<PrintServiceInfo*>(data));
    case PRINT_QUERY_DEFAULT_SERVICE: return GetDefaultService(reinterpret_cast<PrintServiceInfo*>(data));
    case PRINT_QUERY_CLASSIFY: return ClassifyPrinterName(reinterpret_cast<const char*>(data));
    default: return 0;
  }
}

void HPrintServiceMng::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case MAIL_PRINT_SERVICE_QUERY: mail.result = Query(mail.param, mail.data); return;
    case MAIL_PRINT_BY_NUMBER: PrintByNumber(mail.data); return;
    case MAIL_PRINT_JOB_MANAGE: ManageJobs(); return;
    case MAIL_PRINTER_SETTINGS_DIALOG: {
      HPeriPresetDlg dialog(this);
      dialog.DoModal();
      return;
    }
    case MAIL_PRINT_JOB_NOTICE:
      // The job notice: data says whether jobs wait; the monitor's own notice
      // (param 0) is the dialog's.
      if (mail.param == PRINT_JOB_NOTICE_PENDING) m_jobsPending = mail.data != 0 ? 1 : 0;
      return;
    default: HObject::OnMail(mail); return;
  }
}
