#pragma once
// A user OB formula as the editors and the exchange files keep it, and the
// reading side of the exchange ("OBI") files. A typed formula names its
// variables by their display names; the stored block names them "M0" and
// "M1". Both directions replace whole identifiers in one pass, so a name
// that holds "M0", or holds another variable's name, neither loops nor mixes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HObTables.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HObFormulaHelpers.h"

class HOBPresetDataInterface;

// The author id of a user formula or table not registered yet.
constexpr int32_t kObNewAuthorId = 10374;
// The two items of one kind that an import takes for each other.
constexpr int32_t kObInterchangeItemA = 38000, kObInterchangeItemB = 38032;
// What a name and a stored formula text hold, without the terminator.
constexpr size_t kObFormulaNameChars = 23;
constexpr size_t kObFormulaTextChars = 199;

constexpr const char* kObFileInvalid = "Invalid custom table or formula file!";
constexpr const char* kObTableFileError = "Error custom table file!";
constexpr const char* kObFormulaFileError = "Error custom formula file!";
constexpr const char* kObTableNotMatched = "Failed! Table not Matched!";
constexpr const char* kObFormulaNotMatched = "Failed! Formula not Matched!";
constexpr const char* kObNoAuthorIdLeft = "No custom table or formula id is left!";

// A user author id the GA calculator still has for the item, marked used;
// -1 when none is left (the caller refuses with kObNoAuthorIdLeft).
int32_t AllocObAuthorId(int32_t itemId);

// The name of an item as a formula writes it: the definition's name with
// blanks and the signs . - + * / as '_', "GA" for the GA item; empty for an
// item the pool does not know.
std::string ObVariableDisplayName(int32_t itemId);
// The rule alone, on a definition's name.
std::string ObDisplayName(const char* definitionName);
// Resolves an item id to its display name; the pool's by default.
using HObNameOf = std::function<std::string(int32_t itemId)>;

// The block of a typed formula and the variables the parser found in it
// (at most two; the first ones count). Null when the stored text would not
// fit the block: the caller refuses it, nothing is cut.
std::unique_ptr<HObFormulaExpression> CompileFormula(const char* text, const HFormulaRefs& refs,
                                                     const HObNameOf& nameOf = ObVariableDisplayName);
// The display text of a stored block (as long as the names make it).
std::string DecompileFormula(const HObFormulaExpression& block, const HObNameOf& nameOf = ObVariableDisplayName);

// What an exchange file holds once its layout has been read whole.
struct HObExchangeFile {
  bool isTable = false;
  // The file's kind line: 1 GA, 0 growth.
  int32_t kind = 2;
  HCustomObFormulaInfo formula;
  HObTableHeader header;
  std::string tableName;
  std::vector<HGATableRow> gaRows;
  std::vector<HFGTableRow> fgRows;
};

// The lines of a file's bytes split at each CR LF; text after the last one
// is a further line (an empty rest is none).
std::vector<std::string> SplitObFileLines(const std::string& bytes);
// Reads the layout; null when it was taken, else the message that refuses
// it. A file shorter than its layout, a name, a text or a count the records
// cannot hold and a number that is none are "Invalid custom table or formula
// file!"; a table kind other than 0 and 1 is "Error custom table file!".
const char* ReadObExchangeFile(const std::string& bytes, HObExchangeFile& out);

// The import of a file's bytes for the creation dialog's item and data:
// what matches is handed to the data and null comes back; otherwise the
// message (not translated yet), and the data is as it was.
const char* ImportObExchangeFile(const std::string& bytes, HOBPresetDataInterface& data, int32_t itemId);
// The same from a file through the file layer; false after the message box.
bool ImportObExchangeFileAt(const char* path, HOBPresetDataInterface& data, int32_t itemId);
