#pragma once
// The error log: one line per failure that ends or threatens the program,
// appended to "error.txt" in the system log folder. The folder is read from
// "envconfig.ini" directly, so that a failure before or during the
// configuration's own load still reaches the log.
#include <string>

// The program's build revision, carried in every error line.
constexpr int32_t ERROR_LOG_REVISION = 47651;
// The line buffer: longer lines are cut, and still end with a line feed.
constexpr size_t ERROR_LINE_CAPACITY = 1024;
constexpr const char* DEFAULT_SYSTEM_LOG_DIR = "D:\\T7\\USERDATA\\Log\\";

// "program(Rev.47651):[long date time]what while activity\n" in one
// process-wide buffer that each call overwrites; activity is "initializing",
// "exiting" or the failing address in hexadecimal.
const char* FormatErrorLine(const char* what, const char* activity);
// Appends the line to the log; a folder that does not exist writes nothing.
void AppendErrorLog(const char* line);

// Replaces every %NAME% of value by NAME's text in section MACROS of the
// INI file (nothing when absent); blanks around the name are ignored, %%
// (or only blanks between the signs) and a lone % with the rest stay as
// they are. Values are not expanded again.
std::string ExpandIniMacros(const char* iniPath, const char* value);

// One value of section CONFIG of the environment configuration with its
// macros expanded; fallback when the key is absent.
std::string ReadExpandedConfigValue(const char* key, const char* fallback);

// The host file behind a system path, or a relative one (backslashes
// become slashes); false for a path that climbs out with "..".
bool ErrorLogHostPath(const std::string& systemPath, std::string& hostPath);

// The host file of "error.txt" as the configuration names it now.
std::string ErrorLogHostFile();

// The program's log: from now on every line of the leveled log (debug lines
// too) is appended to "program.txt" in the system log folder, marked with
// its level and the time. The previous run's file is kept as
// "program.old.txt" (set aside on a thread of its own; lines logged
// meanwhile wait for it). A folder that does not exist writes nothing.
void InstallProgramLog();
// Waits until the previous run's file is set aside and the lines held
// meanwhile are in the log.
void WaitForProgramLog();
