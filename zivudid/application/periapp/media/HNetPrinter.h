#pragma once
// Printers of other computers: names of the form \\server (a print server)
// and \\server\printer (a printer it shares). Here a shared printer is
// reached as a queue of the local scheduler on the server's IPP address
// (ipp://server/printers/printer); a typed ipp, ipps, http, https, socket
// or lpd address is taken as it is. The network is browsed through the
// installed file-server client (its domains, their servers, each server's
// printer shares), logging in with an account when a server asks for one.
// Results are 0, a system error code or one of the negative codes below;
// ShowPrinterError turns them into boxes.
#include <cstdint>
#include <string>
#include <vector>

enum : int32_t {
  PRINTER_ERR_NO_PRINTER = -1,
  PRINTER_ERR_BAD_UNC = -2,
  PRINTER_ERR_CANCELLED = -3,
  PRINTER_ERR_NONE_SELECTED = -4,
  PRINTER_ERR_ACCESS_DENIED = 5,
  PRINTER_ERR_BAD_NET_PATH = 53,
  PRINTER_ERR_NOT_REACHABLE = 1231,
  PRINTER_ERR_UNKNOWN_DRIVER = 1797,
  PRINTER_ERR_INVALID_NAME = 1801,
  PRINTER_ERR_ALREADY_EXISTS = 1802,
};
enum : int32_t { ERROR_ACCESS_DENIED = 5, ERROR_NO_MORE_ITEMS = 259, ERROR_UNKNOWN_PRINTER_DRIVER = 1797 };

// What a place of the network is: the whole network holds domains, a domain
// servers, a server printer shares.
enum : int32_t { NET_DISPLAY_DOMAIN = 1, NET_DISPLAY_SERVER = 2, NET_DISPLAY_SHARE = 3 };
enum : uint32_t {
  RESOURCETYPE_PRINT = 2, RESOURCE_GLOBALNET = 2, RESOURCE_CONTEXT = 5, RESOURCEUSAGE_CONTAINER = 2,
};
struct HNetResource {
  uint32_t scope = RESOURCE_GLOBALNET;
  uint32_t type = RESOURCETYPE_PRINT;
  int32_t displayType = NET_DISPLAY_SERVER;
  uint32_t usage = RESOURCEUSAGE_CONTAINER;
  std::string remoteName;  // a domain's name, "\\server", "\\server\printer"
  std::string comment;
  std::string provider;
};

bool IsNetworkPrinterName(const char* name);
bool IsServerName(const char* name);
bool IsPrinterUncName(const char* name);
void GetServerPart(const char* name, std::string& out);
// The scheduler's address for a shared printer or a typed address; empty
// when the name is neither, or the address carries an account (accounts
// never travel inside addresses).
std::string PrinterAddressFor(const char* name);
// A queue for the printer; its name is the address's last path part.
int32_t ConnectPrinter(const char* printerName, std::string* queueName = nullptr);
int32_t ConnectPrinters(const std::vector<std::string>& names);
// The printer's first job cancelled, then the printer with its driver.
int32_t RemovePrinterAndDriver(const char* printerName);
// Nothing for 0 and for a cancel.
void ShowPrinterError(int32_t code);

// The network's provider: the file-server client's, empty without one.
void GetNetProviderName(std::string& out);
// The names of the wanted kind below the container (the whole network for
// null), walking through the places of other kinds; 0, or the error of the
// container's own listing (what was collected stays).
int32_t EnumPrintResources(const HNetResource* container, int32_t wantedType, std::vector<std::string>& list);
// The server's printer shares ("\\server\printer"), logging in as the
// guest when the server does not list them as it stands.
int32_t ListServerPrinters(const HNetResource& server, std::vector<std::string>& list);
// The same with the account stored for the server, else the account the
// user types (three tries); -3 when the user gives up.
int32_t ListServerPrintersWithAccount(const HNetResource& server, std::vector<std::string>& list);
