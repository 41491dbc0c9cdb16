/*
 * Turns an OB table or formula into a list of text lines and writes them to a file. The lines
 * carry no labels apart from the first, so a value is known only by its position and the order
 * must stay fixed. Building the lines is separate from writing them: both exports pass their list
 * to WriteLines, which commits the file only after every line has been written, and otherwise
 * discards it and shows the error.
 */
#include "zivudid/component/measure/presets/obtable/HObTableExport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {
std::string Int(int32_t v) { return std::to_string(v); }

// "%f" of the value widened to double; the C library formats in the C locale
// here because the program never changes LC_NUMERIC.
std::string Real(double v) {
  // Large enough for any double: the longest has a sign, 309 digits, a point and 6 decimals, 317
  // characters in all. 2.5 is written as "2.500000".
  char b[352];
  std::snprintf(b, sizeof b, "%f", v);
  return b;
}

// A text of a record, never read past its field; a line break would split
// the value into two lines, so it becomes a blank.
std::string LineText(const char* text, size_t room) {
  // A null text gives an empty line, so the lines after it keep their positions.
  std::string t(text, text ? strnlen(text, room) : 0);
  std::replace(t.begin(), t.end(), '\r', ' ');
  std::replace(t.begin(), t.end(), '\n', ' ');
  return t;
}

bool WriteLines(const std::vector<std::string>& lines, const char* path, void (*showError)(const char*)) {
  // A missing path or a folder that cannot be created returns false without showing a box.
  if (!path || !CreateParentFolder(path)) return false;
  HSafeFile file;
  bool ok = file.Open(path);
  // Stops at the first failed write. The last line gets its line break too.
  for (size_t i = 0; ok && i < lines.size(); ++i)
    ok = file.WriteAll(lines[i].data(), static_cast<int64_t>(lines[i].size())) && file.WriteAll("\r\n", 2);
  if (ok) ok = file.Commit();
  if (!ok) {
    // The code is read before Discard, so that discarding cannot change the error that is shown.
    int32_t code = file.GetError();
    file.Discard();
    showError(HFileErrInfo::GetErrorText(code));
  }
  return ok;
}
}  // namespace

std::vector<std::string> ObTableExportLines(const HObTable& part, const char* name) {
  const HObTableHeader& h = part.header;
  const bool ga = part.GetKind() == OB_TABLE_GA;
  // Eleven lines come before the rows and each row adds four, so a table with 3 rows gives 11 + 12
  // = 23 lines.
  std::vector<std::string> lines = {"TABLE",         ga ? "1" : "0",
                                    Real(h.minValue), Real(h.maxValue),
                                    Int(h.valueUnit), Int(h.sdType),
                                    Int(h.rowCount),  LineText(name, kObTableNameBytes),
                                    Int(h.itemId),    Int(h.ageUnit),
                                    Int(h.secondUnit)};
  // The rows the part holds, never more than its header claims.
  if (ga) {
    const auto& rows = static_cast<const HGATable&>(part).GetRows();
    // The index is widened to a signed type, so a negative row count writes no rows instead of
    // turning into a huge unsigned limit.
    for (size_t i = 0; i < rows.size() && static_cast<int64_t>(i) < h.rowCount; ++i) {
      lines.push_back(Real(rows[i].value));
      lines.push_back(Int(rows[i].lowDays));
      lines.push_back(Int(rows[i].gaDays));
      lines.push_back(Int(rows[i].highDays));
    }
  } else if (part.GetKind() == OB_TABLE_GROWTH) {
    const auto& rows = static_cast<const HFGTable&>(part).GetRows();
    // The age comes first here, while a GA row starts with its value. A table of neither kind ends
    // after the eleven lines.
    for (size_t i = 0; i < rows.size() && static_cast<int64_t>(i) < h.rowCount; ++i) {
      lines.push_back(Int(rows[i].gaDays));
      lines.push_back(Real(rows[i].low));
      lines.push_back(Real(rows[i].mean));
      lines.push_back(Real(rows[i].high));
    }
  }
  return lines;
}

std::vector<std::string> ObFormulaExportLines(int32_t kindCode, const HCustomObFormulaInfo& f) {
  // Any kind code other than 0 and 1 is written as "2".
  std::vector<std::string> lines = {"FORMULA",         kindCode == 1 ? "1" : kindCode == 0 ? "0" : "2",
                                    Int(f.itemId),     LineText(f.name, sizeof f.name),
                                    Int(f.params[0]),  Int(f.params[1]),
                                    Int(f.params[2])};
  for (const HObFormulaExpression& e : f.expressions) {
    // A block holds two variables at most.
    const int32_t n = std::clamp(e.variableCount, 0, 2);
    // The count tells how many lines follow: with two variables an expression takes 1 + 2 + 2 + 1
    // = 6 lines, all ids before all units, and with none just the count and the text.
    lines.push_back(Int(n));
    for (int32_t i = 0; i < n; ++i) lines.push_back(Int(e.itemIds[i]));
    for (int32_t i = 0; i < n; ++i) lines.push_back(Int(e.units[i]));
    lines.push_back(LineText(e.text, sizeof e.text));
  }
  return lines;
}

bool ExportObTable(const HObTable& part, const char* name, const char* path) {
  return WriteLines(ObTableExportLines(part, name), path, ShowErrorBox);
}

bool ExportObFormula(int32_t kindCode, const HCustomObFormulaInfo& formula, const char* path) {
  // A failed write shows a warning box here, where the table export shows an error box.
  return WriteLines(ObFormulaExportLines(kindCode, formula), path, ShowWarningBox);
}
