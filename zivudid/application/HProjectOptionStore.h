#pragma once
// The file behind the project options ("ProjectOption.ini" beside the
// program, section "Project Option"): its fixed table of rows, loading it
// into the process-wide cache, the hooks that write changed values back,
// and the option commands service staff type as comment text. Also the
// program's start arguments and helpers bound to the program folder.
#include <cstddef>
#include <cstdint>
#include <string>



constexpr const char* PROJECT_OPTION_FILE = "C:\\Corbanite\\app\\exe\\ProjectOption.ini";
constexpr const char* PROJECT_OPTION_SECTION = "Project Option";
constexpr const char* PROGRAM_FOLDER = "C:\\Corbanite\\app\\exe\\";
// The name turned into a path in the program's folder, in place.
inline void MakeExeRelativePath(std::string& name) { name = PROGRAM_FOLDER + name; }
// Mail to the board monitor (object 381) telling an option's new value.
constexpr int32_t BOARD_MAIL_OPTION_CHANGED = 20839;

enum HProjectOptionKind : int32_t { OPTION_SWITCH = 0, OPTION_TEXT = 1, OPTION_NUMBER = 2 };

struct HProjectOptionRow {
  const char* name;  // the INI key and the command word
  int32_t number;
  int32_t kind;
  bool numberHook;  // SetProjectOptionNumber stores it
  bool textHook;    // SetProjectOptionText stores it
};

// The 37 rows in table order.
const HProjectOptionRow* ProjectOptionTable(size_t& count);
const HProjectOptionRow* ProjectOptionRow(int32_t number);

// Reads every row into the cache once; later calls change nothing.
void LoadProjectOptions();
// Forgets the loaded state and the cache (tests).
void ResetProjectOptions();
// Writes a changed number to the file and the cache; an equal one writes
// nothing.
void SetProjectOptionNumber(int32_t option, int32_t value);
void SetProjectOptionText(int32_t option, const char* text);

// The first row whose name is a prefix of text.
const HProjectOptionRow* FindProjectOption(const char* text);
// The command's value: switches "on" 1, "off" 0, anything else 1; text
// rows copy the value into value (64 bytes); number rows copy it and answer
// its number. Answers 0 with row null when no option matches.
int32_t ParseOptionCommand(const char* command, char* value, const HProjectOptionRow** row);
// Applies an option command typed as comment text. Factory options change
// only for a logged-in service user; false when nothing was applied.
bool ApplyOptionCommand(const char* command, bool serviceUserLoggedIn);

// The command line's fields: split at every single space; 1 to 4 texts,
// 5 and 6 numbers, the rest dropped. An empty line changes nothing.
void ParseStartArguments(const char* commandLine);
bool HasStartArguments();
// Field 1 to 4 (empty when absent).
const char* StartArgumentText(int32_t field);
// Field 5 or 6 (0 when absent).
int32_t StartArgumentNumber(int32_t field);
void ResetStartArguments();

// The executable's name without folder and extension.
std::string GetProgramBaseName();
// A relative name becomes the program folder followed by it.
std::string MakeProgramPath(const std::string& name);
// Deletes the first file of that name (any letter case) in the folder tree
// (system path), depth first; symbolic links are not followed.
bool DeleteFileInTree(const char* folder, const char* fileName);
