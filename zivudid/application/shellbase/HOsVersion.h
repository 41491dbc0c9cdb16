#pragma once
// The operating system's name and release as the system information shows them.
#include <string>

// "<system> <release>" of the running kernel; "Unknown" when it cannot be read.
std::string GetOsVersionText();
