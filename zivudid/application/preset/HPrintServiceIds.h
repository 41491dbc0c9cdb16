#pragma once
// The print service manager's address and its queries, for the screens
// below the print library that list the configured printers.
#include <cstdint>

constexpr int32_t PRINT_SERVICE_ID = 375;
constexpr int32_t MAIL_PRINT_SERVICE_QUERY = 20815;

// The queries of mail 20815 (param); data is the buffer named beside each.
enum HPrintServiceQuery : uint16_t {
  PRINT_QUERY_MAP_KEYS = 0,         // std::map<std::string, int32_t>: name -> function id
  PRINT_QUERY_SYNC_CHANGED = 1,     // none
  PRINT_QUERY_LIST_DIGITAL = 2,     // std::vector<std::string>
  PRINT_QUERY_FIND = 3,             // PrintServiceInfo holding the name
  PRINT_QUERY_REPORT_PRINTER = 4,   // PrintServiceInfo
  PRINT_QUERY_DEFAULT_SERVICE = 5,  // PrintServiceInfo
  PRINT_QUERY_CLASSIFY = 6,         // a printer name (char*)
};
