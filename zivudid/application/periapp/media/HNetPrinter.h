#pragma once
// Printers of other computers: names of the form \\server (a print server)
// and \\server\printer (a printer it shares). Here a shared printer is
// reached as a queue of the local scheduler on the server's IPP address
// (ipp://server/printers/printer); a typed ipp, ipps, http, https, socket
// or lpd address is taken as it is. Results are 0, a system error code or
// one of the negative codes below; ShowPrinterError turns them into boxes.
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
