#pragma once
// What happens when the program meets a fault that nothing handles: the
// error line goes to the error log, a dated crash folder collects the
// program version and copies of the day's logs for the service engineer,
// and the process ends with exit code -1. Everything the handler needs is
// resolved when it is installed, so that the fault path only makes system
// calls that are safe inside a signal handler. No memory image is written
// (it would hold patient data) and nothing is started from here.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* CRASH_VERSION_TEXT = "V2.3.30";
constexpr int32_t CRASH_FOLDERS_KEPT = 10;

// Resolves the log and crash folders from the configuration, prunes old
// crash folders, installs the fault handlers and an alternate signal stack
// for the calling thread. Safe to call again (paths are resolved anew).
void InstallCrashHandler();
// Gives the calling thread its own alternate signal stack, so that a stack
// overflow on it still reaches the handler.
void PrepareThreadForCrashes();

// The failure text of a fault: signal, its si_code, whether the access was a
// write, the faulting data address and the stack pointer at the fault.
// Writes at most capacity bytes including the terminator.
void CrashFaultText(int signal, int code, bool write, uintptr_t address, uintptr_t stackPointer, char* out,
                    size_t capacity);

// Keeps the newest `keep` crash folders (14-digit names) below the host
// folder; other entries are left alone.
void PruneCrashFolders(const std::string& hostRoot, int32_t keep);

// The crash folder's name for a local time: 14 digits.
std::string CrashFolderName(int64_t localSeconds);
