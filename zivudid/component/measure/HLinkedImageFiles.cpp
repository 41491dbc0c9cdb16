#include "zivudid/component/measure/HLinkedImageFiles.h"

#include <algorithm>

#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"

namespace {
constexpr int32_t kLinkDataId = -1, kLinkSlot = 8;

// The file a link names: a bare file name, or (in the rows the report's
// picture panel has always written) the file's full path from its drive
// down, whose last part is the name. A relative path names no file. The
// name only picks one of the series' own files: the path returned is
// always in the series folder.
std::string LinkedName(const std::string& value) {
  const size_t slash = value.find_last_of("\\/");
  if (slash == std::string::npos) return value;
  const bool fromDrive = value.size() > 2 && value[1] == ':' && (value[2] == '\\' || value[2] == '/') &&
                         ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'));
  const std::string name = value.substr(slash + 1);
  return fromDrive ? name : std::string();
}
}  // namespace

int32_t GetLinkedImageFiles(int32_t seriesIndex, std::vector<std::string>& out, const HSeriesImageFiles& series,
                            HDBSession& session, const char* key, const std::string& patientDataRoot) {
  if (seriesIndex <= 0) return 0;
  HDBManage* engine = session.GetEngine();
  if (!engine) return 0;
  const char* path = session.GetDatabasePath();
  const bool patientDatabase = !patientDataRoot.empty() && path && std::string(path).find(patientDataRoot) != std::string::npos;
  const std::string sql = std::string("SELECT Value FROM main.") + (patientDatabase ? "HistMeasTable" : "TempHistTable") +
                          " WHERE TAG_SeriesIndex = ? AND MeasGUId = ? AND DataId = ? AND DataItemId = ? AND "
                          "MeasId != 0 ORDER BY MeasId;";
  HDBStatement* statement = engine->Prepare(sql.c_str(), -1, true);
  if (!statement) return 0;
  std::vector<std::string> names;
  bool ended = false;
  if (statement->BindInt(1, seriesIndex) == 0 && statement->BindText(2, key ? key : "") == 0 &&
      statement->BindInt(3, kLinkDataId) == 0 && statement->BindInt(4, kLinkSlot) == 0) {
    HDBRecordSet* rows = statement->Execute();
    for (bool more = rows && !rows->IsEOF(); more; more = rows->MoveNext() == 100) {
      const char* name = rows->GetText(0, "");
      if (!name || !*name) {
        ended = true;
        break;
      }
      names.emplace_back(name);
    }
  }
  engine->ReleaseStatement(statement);
  if (ended) return static_cast<int32_t>(names.size());
  std::vector<std::string> selected;
  for (const std::string& value : names) {
    const std::string name = LinkedName(value);
    if (!name.empty() && std::find(series.names.begin(), series.names.end(), name) != series.names.end())
      selected.push_back(name);
  }
  for (const std::string& name : selected) out.push_back(JoinPath(series.folder, name));
  return static_cast<int32_t>(selected.size());
}
