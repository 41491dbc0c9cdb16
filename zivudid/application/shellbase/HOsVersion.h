#pragma once
// The operating system's name and release as the system information shows them.
#include <string>

// "<system> <release>" of the running kernel; "Unknown" when it cannot be read.
std::string GetOsVersionText();

// The scanner's serial number: the hardware address of its first network
// adapter (by name, the loopback and all-zero addresses left out) as twelve
// upper-case hexadecimal digits, as DICOM's device serial number gives it;
// empty without an adapter. netFolder is the kernel's adapter list.
std::string GetDeviceSerialNumber(const std::string& netFolder = "/sys/class/net");
