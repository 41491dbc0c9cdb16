/*
 * Turns shared-printer names and typed addresses into queues of the local print scheduler, and
 * browses the network for such names. Connecting runs from name checks through the address to the
 * queue name, and only then touches the spooler. Browsing recurses through the installed
 * file-server client, one listing per place, and builds names in the same form the connecting side
 * parses. Failures travel back as plain codes, which one function finally turns into message
 * boxes. No state is kept here; the queues live in the spooler and the logins in the client.
 */
#include "zivudid/application/periapp/media/HNetPrinter.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/application/periapp/media/HAccountLoadDlg.h"
#include "zivudid/application/periapp/media/HPrintDriver.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {
// The order of the tests keeps a short string from being read past its terminator. A third
// backslash is refused, so a host name of at least one character follows the leading pair.
bool IsUncName(const char* name) {
  return name && name[0] == '\\' && name[1] == '\\' && name[2] != '\0' && name[2] != '\\';
}
// Needs a non-null name. The callers test IsUncName first, which also guarantees that a backslash
// is found.
size_t LastBackslash(const char* name) { return std::string(name).rfind('\\'); }
}  // namespace

bool IsNetworkPrinterName(const char* name) { return name && name[0] == '\\' && name[1] == '\\'; }

// In \\srv the last backslash is at index 1, so a name with any further separator is not a server.
bool IsServerName(const char* name) { return IsUncName(name) && LastBackslash(name) <= 2; }

bool IsPrinterUncName(const char* name) {
  return IsUncName(name) && LastBackslash(name) > 2 && name[LastBackslash(name) + 1] != '\0';
}

// Leaves out empty for any other form. The name must not point into out, which is cleared before
// the name is read.
void GetServerPart(const char* name, std::string& out) {
  out.clear();
  if (IsServerName(name)) {
    out = name;
  } else if (IsPrinterUncName(name)) {
    const std::string text(name);
    // The search starts at index 2 to skip the leading pair: \\srv\laser gives \\srv.
    out = text.substr(0, text.find('\\', 2));
  }
}

std::string PrinterAddressFor(const char* name) {
  if (!name) return std::string();
  if (IsPrinterUncName(name)) {
    std::string server;
    GetServerPart(name, server);
    const std::string share = std::string(name).substr(server.size() + 1);
    // A deeper path is no printer share, and these characters in the host would be read as an
    // account, a path or a port once inside the address.
    if (share.find('\\') != std::string::npos || server.find_first_of("@/:") != std::string::npos) return std::string();
    return "ipp://" + server.substr(2) + "/printers/" + share;
  }
  static const char* const kSchemes[] = {"ipp://", "ipps://", "http://", "https://", "socket://", "lpd://"};
  for (const char* s : kSchemes) {
    const size_t n = std::strlen(s);
    // The scheme matches in any letter case, but the address is returned exactly as typed.
    if (strncasecmp(name, s, n) != 0) continue;
    const std::string rest(name + n);
    // user[:password]@host: an account in an address would reach the
    // scheduler's files and logs.
    if (rest.substr(0, rest.find('/')).find('@') != std::string::npos) return std::string();
    return name;
  }
  return std::string();
}

// Everything that can be refused is checked before the queue is added, and queueName is written
// only on success.
int32_t ConnectPrinter(const char* printerName, std::string* queueName) {
  const std::string address = PrinterAddressFor(printerName);
  if (address.empty()) return PRINTER_ERR_BAD_UNC;
  const std::string name = HAddPrinterDlg::QueueNameFor(address);
  if (name.empty()) return PRINTER_ERR_INVALID_NAME;
  std::vector<std::string> names;
  GetPrintSpooler().ListPrinters(names);
  // Queues are told apart by name alone: \\a\laser and \\b\laser both ask for the same queue, and
  // the second gets this code.
  if (std::find(names.begin(), names.end(), name) != names.end()) return PRINTER_ERR_ALREADY_EXISTS;
  if (!GetPrintSpooler().AddPrinter(name, address)) return PRINTER_ERR_BAD_NET_PATH;
  if (queueName) *queueName = name;
  return 0;
}

// One success makes the whole call succeed; otherwise the last failure is returned. Codes 53 and 0
// give 0, while 53 and -2 give -2.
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
  // A failed listing and an unknown name give the same code; a null name is looked up as an empty
  // one.
  if (!GetPrintSpooler().ListPrinters(names) || std::find(names.begin(), names.end(), name) == names.end())
    return PRINTER_ERR_INVALID_NAME;
  std::vector<HSpoolJob> jobs;
  if (!GetPrintSpooler().ListJobs(jobs)) return PRINTER_ERR_ACCESS_DENIED;
  // The queue's first job is the oldest: the lowest id.
  const HSpoolJob* first = nullptr;
  // Jobs of every queue are in the list, so the name is compared before the id.
  for (const HSpoolJob& j : jobs)
    if (j.printer == name && (!first || j.id < first->id)) first = &j;
  // If the job cannot be deleted, the printer is left in place.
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
  // A cancel is the user's own choice and needs no box.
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
  // A code without a row above, such as 1802, is shown by its number.
  char text[128];
  std::snprintf(text, sizeof text, Translate("Unknown error,error code is %d"), code);
  ShowErrorBoxUi(text);
}

namespace {
// The file-server client's answers as the printer codes give them: a
// refused login is access denied, so that the account is asked for.
int32_t PrinterCodeOf(int32_t shareCode) {
  switch (shareCode) {
    case NET_SHARE_OK: return 0;
    case NET_SHARE_LOGON_FAILURE: return ERROR_ACCESS_DENIED;
    case NET_SHARE_UNREACHABLE: return PRINTER_ERR_NOT_REACHABLE;
    default: return PRINTER_ERR_BAD_NET_PATH;
  }
}

// The host of "\\server"; empty for anything else, or a server name that
// is no plain host name.
std::string ServerHost(const std::string& remoteName) {
  if (!IsServerName(remoteName.c_str())) return std::string();
  const std::string host = remoteName.substr(2);
  return IsPlainNetHost(host) ? host : std::string();
}

// The places right below a container: domains below the whole network,
// servers below a domain, printer shares below a server.
int32_t ListBelow(const HNetResource* container, std::vector<HNetResource>& below) {
  below.clear();
  HNetShareClient* client = GetNetShareClient();
  if (!client) return PRINTER_ERR_NOT_REACHABLE;
  std::vector<std::string> names;
  int32_t code = NET_SHARE_OK;
  int32_t kind = NET_DISPLAY_DOMAIN;
  std::string prefix;
  if (!container) {
    code = client->EnumerateDomains(names);
  } else if (container->displayType == NET_DISPLAY_DOMAIN) {
    code = client->EnumerateServers(container->remoteName, names);
    kind = NET_DISPLAY_SERVER;
    // The listing gives bare server names; the leading pair makes them names that ServerHost can
    // take apart again on the next level down.
    prefix = "\\\\";
  } else if (container->displayType == NET_DISPLAY_SERVER) {
    const std::string host = ServerHost(container->remoteName);
    if (host.empty()) return PRINTER_ERR_BAD_NET_PATH;
    code = client->EnumeratePrinters(host, names);
    kind = NET_DISPLAY_SHARE;
    // \\srv and the share laser become \\srv\laser, the form ConnectPrinter accepts.
    prefix = container->remoteName + "\\";
  } else {
    return PRINTER_ERR_BAD_NET_PATH;
  }
  if (code != NET_SHARE_OK) return PrinterCodeOf(code);
  for (const std::string& n : names) {
    HNetResource r;
    r.scope = RESOURCE_GLOBALNET;
    r.displayType = kind;
    r.remoteName = prefix + n;
    r.provider = container ? container->provider : std::string();
    below.push_back(std::move(r));
  }
  return 0;
}

// The guest's login to the server, as the listing's second chance.
int32_t ConnectAsGuest(const HNetResource& server) {
  HNetShareClient* client = GetNetShareClient();
  const std::string host = ServerHost(server.remoteName);
  if (!client || host.empty()) return PRINTER_ERR_BAD_NET_PATH;
  return PrinterCodeOf(client->Connect(host, "", ""));
}

void CancelConnection(const HNetResource& server) {
  if (HNetShareClient* client = GetNetShareClient()) client->Disconnect(ServerHost(server.remoteName));
}

// The walk's depth: a network is domains, servers and shares.
constexpr int32_t kMaxNetDepth = 3;

// Only the container's own listing can fail the call. Errors further down are dropped, so one
// unreachable server does not hide the printers of the others.
int32_t Walk(const HNetResource* container, int32_t wantedType, std::vector<std::string>& list, int32_t depth) {
  std::vector<HNetResource> below;
  if (const int32_t code = ListBelow(container, below)) return code;
  for (const HNetResource& r : below) {
    const std::string& name = r.remoteName.empty() ? r.comment : r.remoteName;
    if (r.displayType == wantedType) {
      list.push_back(name);
    } else if (depth + 1 < kMaxNetDepth) {
      Walk(&r, wantedType, list, depth + 1);
    }
  }
  return 0;
}
}  // namespace

void GetNetProviderName(std::string& out) { out = GetNetShareClient() ? "SMB Network" : ""; }

int32_t EnumPrintResources(const HNetResource* container, int32_t wantedType, std::vector<std::string>& list) {
  return Walk(container, wantedType, list, 0);
}

// Listed as it stands, else once more after the guest's login; a login that
// lists nothing is forgotten at once.
int32_t ListServerPrinters(const HNetResource& server, std::vector<std::string>& list) {
  // A failure here comes from the server's own listing, before anything is added, so the second
  // attempt cannot produce duplicates.
  if (EnumPrintResources(&server, NET_DISPLAY_SHARE, list) == 0) return 0;
  if (const int32_t code = ConnectAsGuest(server)) return code;
  const int32_t code = EnumPrintResources(&server, NET_DISPLAY_SHARE, list);
  if (code != 0) CancelConnection(server);
  return code;
}

int32_t ListServerPrintersWithAccount(const HNetResource& server, std::vector<std::string>& list) {
  HAccountLoadDlg account;
  // With a stored account the listing's result is final, even an error, and no dialog appears.
  if (account.AutoConnect(server.remoteName.c_str())) return ListServerPrinters(server, list);
  for (int32_t attempt = 0; attempt < 3; ++attempt) {
    if (account.DoModal() != DIALOG_OK) return PRINTER_ERR_CANCELLED;
    // A refused login uses up one of the three tries, as does a login after which the listing
    // fails.
    if (!account.Connect(server.remoteName.c_str())) continue;
    if (ListServerPrinters(server, list) == 0) return 0;
  }
  // Running out of tries reports the same code as giving up, so ShowPrinterError stays silent.
  return PRINTER_ERR_CANCELLED;
}
