/*
 * Keeps the table of project options and moves their values between the INI file, the cached store
 * and typed commands, and also holds the start arguments and a few program path helpers.
 * LoadProjectOptions fills the cache once, and the setters write the file and then the cache. A
 * typed command runs through ApplyOptionCommand, which lets ParseOptionCommand find the row and
 * value and then saves the value, mails it to the board monitor, or does both, depending on the
 * row's kind and hook flags. The start arguments are separate state, split once and then read by
 * field number.
 */
#include "zivudid/application/HProjectOptionStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/application/shellbase/HProfileValues.h"
#include "src/kernel/HProjectOption.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/commontool/HPrivateProfile.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// Numbers run from 0 to 38 without 9 and 10, which gives the 37 rows checked below. Names serve
// both as INI keys and as command prefixes, so renaming one also changes where its value is
// stored.
const HProjectOptionRow kRows[] = {
    {"temperature", 0, OPTION_SWITCH, false, false},   {"pvr", 1, OPTION_SWITCH, false, false},
    {"vga", 2, OPTION_SWITCH, false, false},           {"lvds", 3, OPTION_SWITCH, false, false},
    {"manual", 4, OPTION_SWITCH, true, false},         {"freq figure", 5, OPTION_SWITCH, true, false},
    {"only english", 6, OPTION_SWITCH, true, false},   {"pseudo more", 7, OPTION_SWITCH, true, false},
    {"dynamic more", 8, OPTION_SWITCH, true, false},   {"select model", 11, OPTION_TEXT, false, false},
    {"fpga power", 12, OPTION_SWITCH, false, false},   {"battery test", 13, OPTION_SWITCH, false, false},
    {"bio deliver", 14, OPTION_SWITCH, true, false},   {"touch screen", 15, OPTION_SWITCH, true, false},
    {"machine", 16, OPTION_TEXT, false, true},         {"manufacturer", 17, OPTION_TEXT, false, true},
    {"colorzivudid", 18, OPTION_SWITCH, true, false},  {"pw", 19, OPTION_SWITCH, true, false},
    {"framerate 100", 20, OPTION_SWITCH, true, false}, {"com2 baudrate", 21, OPTION_NUMBER, true, false},
    {"com3 baudrate", 22, OPTION_NUMBER, true, false}, {"wlan", 23, OPTION_SWITCH, true, false},
    {"save bfdsc", 24, OPTION_SWITCH, true, false},    {"vpu enc quant", 25, OPTION_NUMBER, true, false},
    {"nofpgadsc", 26, OPTION_SWITCH, true, false},     {"imagesmooth", 27, OPTION_SWITCH, true, false},
    {"imagecomp", 28, OPTION_SWITCH, true, false},     {"enhance", 29, OPTION_SWITCH, true, false},
    {"probeid", 30, OPTION_NUMBER, true, false},       {"aptest", 31, OPTION_SWITCH, true, false},
    {"encmode", 32, OPTION_SWITCH, true, false},       {"vettype", 33, OPTION_NUMBER, true, false},
    {"rfgather", 34, OPTION_SWITCH, false, false},     {"bfgather", 35, OPTION_SWITCH, false, false},
    {"sss", 36, OPTION_NUMBER, true, false},           {"disptime", 37, OPTION_SWITCH, true, false},
    {"tdtest", 38, OPTION_SWITCH, true, false},
};
static_assert(sizeof kRows / sizeof kRows[0] == 37, "the option table has 37 rows");

bool g_loaded = false;

constexpr int32_t kStartFields = 8;
std::string g_startTexts[4];
int32_t g_startNumbers[2] = {};

}  // namespace

const HProjectOptionRow* ProjectOptionTable(size_t& count) {
  count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

const HProjectOptionRow* ProjectOptionRow(int32_t number) {
  for (const HProjectOptionRow& r : kRows)
    if (r.number == number) return &r;
  return nullptr;
}

void LoadProjectOptions() {
  // A second call does nothing, so later edits to the file are not seen until ResetProjectOptions
  // clears the flag.
  if (g_loaded) return;
  HProjectOption& store = HProjectOption::GetInstance();
  for (const HProjectOptionRow& r : kRows) {
    char text[64] = {};
    GetPrivateProfileText(PROJECT_OPTION_SECTION, r.name, "", text, sizeof text, PROJECT_OPTION_FILE);
    if (r.kind == OPTION_TEXT)
      store.SetString(r.number, text);
    else
      store.SetNumber(r.number, std::atoi(text));
  }
  g_loaded = true;
}

// Clears the cache only and leaves the file alone, so the next load brings the stored values back.
void ResetProjectOptions() {
  HProjectOption& store = HProjectOption::GetInstance();
  for (const HProjectOptionRow& r : kRows) {
    store.SetNumber(r.number, 0);
    store.SetString(r.number, "");
  }
  g_loaded = false;
}

void SetProjectOptionNumber(int32_t option, int32_t value) {
  HProjectOption& store = HProjectOption::GetInstance();
  // An unchanged value skips the file write. The comparison is with the cache, so load the options
  // first: on a cache still at 0, setting 0 writes nothing, whatever the file holds.
  if (store.GetValue(option) == value) return;
  WriteProfileInt(PROJECT_OPTION_SECTION, ProjectOptionRow(option) ? ProjectOptionRow(option)->name : "", value,
                  PROJECT_OPTION_FILE);
  store.SetNumber(option, value);
}

void SetProjectOptionText(int32_t option, const char* text) {
  const HProjectOptionRow* row = ProjectOptionRow(option);
  // An unknown number or a null text is ignored. Unlike the number setter, this one writes even
  // when the text is unchanged.
  if (!row || !text) return;
  WritePrivateProfileText(PROJECT_OPTION_SECTION, row->name, text, PROJECT_OPTION_FILE);
  HProjectOption::GetInstance().SetString(option, text);
}

// Matches by prefix, with case counting, and the first row in table order wins. No name in the
// table begins another one now; a new name that does must stand after the longer one.
const HProjectOptionRow* FindProjectOption(const char* text) {
  if (!text) return nullptr;
  for (const HProjectOptionRow& r : kRows)
    if (std::strncmp(text, r.name, std::strlen(r.name)) == 0) return &r;
  return nullptr;
}

// Splits a command into its row and value, where value needs room for 64 bytes. The result 0 is
// also a valid value, so row is what tells an unknown command from "off" or a number 0.
int32_t ParseOptionCommand(const char* command, char* value, const HProjectOptionRow** row) {
  const HProjectOptionRow* found = FindProjectOption(command);
  if (row) *row = found;
  if (!found) return 0;
  const size_t nameLength = std::strlen(found->name);
  // Skips the name and one separator, whatever character that is: "com2 baudrate 9600" leaves
  // "9600". The length test keeps a bare name from being read past its terminator.
  const char* rest = std::strlen(command) > nameLength ? command + nameLength + 1 : "";
  switch (found->kind) {
    case OPTION_SWITCH:
      if (std::strncmp(rest, "on", 2) == 0) return 1;
      if (std::strncmp(rest, "off", 3) == 0) return 0;
      // A bare switch name, or any word other than "off", turns the switch on.
      return 1;
    default:
      if (value) {
        std::strncpy(value, rest, 63);
        value[63] = '\0';
      }
      return found->kind == OPTION_NUMBER ? std::atoi(rest) : 0;
  }
}

bool ApplyOptionCommand(const char* command, bool serviceUserLoggedIn) {
  // Factory options decide hardware behaviour: anyone typing a comment must
  // not be able to change them.
  if (!serviceUserLoggedIn) return false;
  char text[64] = {};
  const HProjectOptionRow* row = nullptr;
  int32_t value = ParseOptionCommand(command, text, &row);
  if (!row) return false;
  HObject sender;
  switch (row->kind) {
    case OPTION_SWITCH:
      // "lvds on" parses as 1 and is mailed as 255, while "lvds off" stays 0. This row has no
      // number hook, so the 255 is not saved.
      if (row->number == 3 && value == 1) value = 255;
      if (row->numberHook) SetProjectOptionNumber(row->number, value);
      sender.SendMail(BOARD_MONITOR_ID, BOARD_MAIL_OPTION_CHANGED, static_cast<uint16_t>(row->number), value);
      return true;
    case OPTION_TEXT:
      if (row->textHook)
        SetProjectOptionText(row->number, text);
      else
        sender.SendMail(BOARD_MONITOR_ID, BOARD_MAIL_OPTION_CHANGED, static_cast<uint16_t>(row->number),
                        reinterpret_cast<intptr_t>(text));
      return true;
    default:
      if (row->numberHook) SetProjectOptionNumber(row->number, value);
      // Number options are saved without a mail to the board monitor. The answer true means the
      // command named an option, not that a write succeeded.
      return true;
  }
}

void ParseStartArguments(const char* commandLine) {
  // An empty line leaves the arguments from an earlier call in place.
  if (!commandLine || !*commandLine) return;
  std::string fields[kStartFields];
  int32_t field = 0;
  for (const char* p = commandLine; *p && field < kStartFields; ++p) {
    // Each space starts a new field, so two in a row leave an empty one: "a  b" puts b in field 3.
    // The line "a b c d 5 6" gives four texts and the numbers 5 and 6; fields 7 and 8 are split
    // off but not kept, and the loop stops there.
    if (*p == ' ')
      ++field;
    else
      fields[field] += *p;
  }
  for (int32_t i = 0; i < 4; ++i) g_startTexts[i] = fields[i];
  g_startNumbers[0] = std::atoi(fields[4].c_str());
  g_startNumbers[1] = std::atoi(fields[5].c_str());
}

// Looks at the first field only, so a line that begins with a space counts as having no arguments.
bool HasStartArguments() { return !g_startTexts[0].empty(); }

const char* StartArgumentText(int32_t field) {
  // Fields count from 1 as on the command line. The pointer refers to the stored text and lasts
  // only until the arguments are parsed again or reset.
  return field >= 1 && field <= 4 ? g_startTexts[field - 1].c_str() : "";
}

int32_t StartArgumentNumber(int32_t field) { return field == 5 || field == 6 ? g_startNumbers[field - 5] : 0; }

void ResetStartArguments() {
  for (std::string& t : g_startTexts) t.clear();
  g_startNumbers[0] = g_startNumbers[1] = 0;
}

std::string GetProgramBaseName() {
  std::string name = program_invocation_short_name;
  // Only the last extension is cut: "a.b.c" gives "a.b", and a name without a dot stays whole.
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string MakeProgramPath(const std::string& name) {
  // A drive letter or a leading backslash marks a full path, which is returned as it is.
  if (HHostPath::HasDriveLetter(name) || (!name.empty() && name[0] == '\\')) return name;
  return std::string(PROGRAM_FOLDER) + name;
}

// Deletes the first match in walk order and stops, so further files of that name stay. Names are
// compared without regard to case, and a missing folder or an error during the walk answers false.
bool DeleteFileInTree(const char* folder, const char* fileName) {
  namespace fs = std::filesystem;
  std::string host;
  if (!folder || !fileName || !HHostPath::ToHost(folder, host)) return false;
  const std::string wanted = ToUpperString(HHostPath::ToHostName(fileName));
  std::error_code ec;
  for (fs::recursive_directory_iterator it(host, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    // Links are tested first because is_regular_file follows them, and a link to a file would
    // otherwise count as a match.
    if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    if (ToUpperString(it->path().filename().string()) == wanted) return fs::remove(it->path(), ec);
  }
  return false;
}
