#include "zivudid/application/periapp/media/HNetPrinter.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/application/periapp/media/HPrintDriver.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {
bool IsUncName(const char* name) {
  return name && name[0] == '\\' && name[1] == '\\' && name[2] != '\0' && name[2] != '\\';
}
size_t LastBackslash(const char* name) { return std::string(name).rfind('\\'); }
}  // namespace

bool IsNetworkPrinterName(const char* name) { return name && name[0] == '\\' && name[1] == '\\'; }

bool IsServerName(const char* name) { return IsUncName(name) && LastBackslash(name) <= 2; }

bool IsPrinterUncName(const char* name) {
  return IsUncName(name) && LastBackslash(name) > 2 && name[LastBackslash(name) + 1] != '\0';
}

void GetServerPart(const char* name, std::string& out) {
  out.clear();
  if (IsServerName(name)) {
    out = name;
  } else if (IsPrinterUncName(name)) {
    const std::string text(name);
    out = text.substr(0, text.find('\\', 2));
  }
}

std::string PrinterAddressFor(const char* name) {
  if (!name) return std::string();
  if (IsPrinterUncName(name)) {
    std::string server;
    GetServerPart(name, server);
    const std::string share = std::string(name).substr(server.size() + 1);
    if (share.find('\\') != std::string::npos || server.find_first_of("@/:") != std::string::npos) return std::string();
    return "ipp://" + server.substr(2) + "/printers/" + share;
  }
  static const char* const kSchemes[] = {"ipp://", "ipps://", "http://", "https://", "socket://", "lpd://"};
  for (const char* s : kSchemes) {
    const size_t n = std::strlen(s);
    if (strncasecmp(name, s, n) != 0) continue;
    const std::string rest(name + n);
    // user[:password]@host: an account in an address would reach the
    // scheduler's files and logs.
    if (rest.substr(0, rest.find('/')).find('@') != std::string::npos) return std::string();
    return name;
  }
  return std::string();
}

int32_t ConnectPrinter(const char* printerName, std::string* queueName) {
  const std::string address = PrinterAddressFor(printerName);
  if (address.empty()) return PRINTER_ERR_BAD_UNC;
  const std::string name = HAddPrinterDlg::QueueNameFor(address);
  if (name.empty()) return PRINTER_ERR_INVALID_NAME;
  std::vector<std::string> names;
  GetPrintSpooler().ListPrinters(names);
  if (std::find(names.begin(), names.end(), name) != names.end()) return PRINTER_ERR_ALREADY_EXISTS;
  if (!GetPrintSpooler().AddPrinter(name, address)) return PRINTER_ERR_BAD_NET_PATH;
  if (queueName) *queueName = name;
  return 0;
}

int32_t ConnectPrinters(const std::vector<std::string>& names) {
  if (names.empty()) return PRINTER_ERR_NO_PRINTER;
  int32_t last = 0;
  bool any = false;
  for (const std::string& n : names) {
    const int32_t code = ConnectPrinter(n.c_str());
    any |= code == 0;
    if (code != 0) last = code;
  }
  return any ? 0 : last;
}

int32_t RemovePrinterAndDriver(const char* printerName) {
  const std::string name = printerName ? printerName : "";
  std::vector<std::string> names;
  if (!GetPrintSpooler().ListPrinters(names) || std::find(names.begin(), names.end(), name) == names.end())
    return PRINTER_ERR_INVALID_NAME;
  std::vector<HSpoolJob> jobs;
  if (!GetPrintSpooler().ListJobs(jobs)) return PRINTER_ERR_ACCESS_DENIED;
  // The queue's first job is the oldest: the lowest id.
  const HSpoolJob* first = nullptr;
  for (const HSpoolJob& j : jobs)
    if (j.printer == name && (!first || j.id < first->id)) first = &j;
  if (first && !GetPrintSpooler().ControlJob(name, first->id, SPOOL_JOB_DELETE)) return PRINTER_ERR_ACCESS_DENIED;
  // The scheduler keeps a queue's driver with the queue: both go at once.
  return GetPrintSpooler().DeletePrinter(name) ? 0 : PRINTER_ERR_ACCESS_DENIED;
}

void ShowPrinterError(int32_t code) {
  static const struct {
    int32_t code;
    bool error;
    const char* text;
  } kTexts[] = {{PRINTER_ERR_NO_PRINTER, false, "No printer in the server."},
                {PRINTER_ERR_BAD_UNC, false, "The unc name is invalid."},
                {PRINTER_ERR_NONE_SELECTED, false, "No printer is selected,please check."},
                {PRINTER_ERR_ACCESS_DENIED, true, "Access is denied."},
                {PRINTER_ERR_BAD_NET_PATH, true, "Bad net path."},
                {PRINTER_ERR_NOT_REACHABLE, true, "The remote network is not reachable by the transport."},
                {PRINTER_ERR_UNKNOWN_DRIVER, true, "The printer driver is unknown."},
                {PRINTER_ERR_INVALID_NAME, true, "The printer name is invalid."}};
  if (code == 0 || code == PRINTER_ERR_CANCELLED) return;
  for (const auto& t : kTexts) {
    if (t.code != code) continue;
    if (t.error) {
      ShowErrorBoxUi(Translate(t.text));
    } else {
      ShowWarningBoxUi(Translate(t.text));
    }
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, Translate("Unknown error,error code is %d"), code);
  ShowErrorBoxUi(text);
}
