#pragma once
// Versions of the drivers behind the boards' device interfaces. On this host
// a device interface's driver is a kernel module; its version is the text
// sysfs shows under module/<name>/version, "a.b.c.d" with missing parts 0,
// taken as four 16-bit parts, a the highest. Which module serves which
// interface is a fixed table; an interface without a module, a module not
// loaded or a text that is no version give no version.
#include <cstdint>
#include <string>

constexpr const char* kBackboneInterface = "{452C02EA-2CF9-4D90-B26F-2792941E1060}";
constexpr const char* kMultiFunInterface = "{452C0200-2CF9-4D90-B2AA-2792941E1060}";
constexpr const char* kUsbKeyInterface = "{A9AD74A0-9A80-4D65-830C-5D1370653D9C}";
constexpr const char* kMfdInterface = "{898EFCAD-1921-4853-87E1-27F5FA77FB27}";
constexpr const char* kSpdInterface = "{4E264F78-AE04-4880-A1E4-7B80A7480EF4}";

// The module serving the interface (braces and letter case as above, case
// ignored); empty when none.
std::string DriverModuleOf(const std::string& interfaceGuid);
bool ReadDriverVersion(const std::string& interfaceGuid, uint64_t& version);
// Parses "a.b.c.d" (one to four parts of at most 65535 each, nothing else).
bool ParseDriverVersion(const std::string& text, uint64_t& version);
// Where sysfs is (tests give a fake one).
void SetDriverSysfsRoot(const std::string& root);
