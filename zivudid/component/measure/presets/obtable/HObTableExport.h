#pragma once
// The files a user table or formula is carried to another machine in: CR LF
// text, one value a line, beginning with "TABLE" or "FORMULA". Files are
// written through a temporary, so a failed export leaves the old file whole.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HObTables.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"

// The lines of each file, without their CR LF.
std::vector<std::string> ObTableExportLines(const HObTable& part, const char* name);
std::vector<std::string> ObFormulaExportLines(int32_t kindCode, const HCustomObFormulaInfo& formula);

// False when the file could not be written; the file layer's error text has
// been shown (an error box for a table, a warning box for a formula).
bool ExportObTable(const HObTable& part, const char* name, const char* path);
bool ExportObFormula(int32_t kindCode, const HCustomObFormulaInfo& formula, const char* path);
// The editors' names for the two writers.
inline bool WriteCustomFormulaFile(int32_t kindCode, const HCustomObFormulaInfo& formula, const char* path) {
  return ExportObFormula(kindCode, formula, path);
}
inline bool WriteCustomTableFile(const HObTable& table, const char* name, const char* path) {
  return ExportObTable(table, name, path);
}
