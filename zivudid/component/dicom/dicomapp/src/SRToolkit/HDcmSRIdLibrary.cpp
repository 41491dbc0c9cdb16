/*
 * Reads tab-separated configuration tables and answers lookups in the property table by
 * identifier, by concept name or by column values. LoadPropertyTable fills the records, the index
 * of identifiers and the map of column names; the lookups read only these, so it has to run first.
 * Lookups by identifier go through FindPropertyRecord, which reduces a full measurement key to the
 * shorter identifier used in the table.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/file/HFile.h"

namespace SRToolkit {

namespace {
// The tables are a few hundred lines; anything far beyond is no table.
constexpr int64_t kMaxTableBytes = 8 * 1024 * 1024;
}  // namespace

std::string ConfigPath(const std::string& name) {
  const char* value = HEnvironmentConfig::Instance().GetValue("DICOMCONFIG");
  std::string folder = value ? value : "C:\\T7\\app\\DCM";
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + name;
}

bool ReadTableLines(const std::string& path, std::vector<std::string>& lines) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return false;
  ReadTableLines(file, lines);
  return true;
}

void ReadTableLines(HFile& file, std::vector<std::string>& lines) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const int32_t n = file.Read(buffer, sizeof buffer);
    if (n <= 0) break;  // the end, or an error: what was read stands
    text.append(buffer, size_t(n));
    if (int64_t(text.size()) >= kMaxTableBytes) break;
  }
  file.Close();
  // Text after the last LF counts as a line too, so "a", LF, "b", LF gives three lines, the last
  // one empty, and an empty file gives one empty line.
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
}

// The result has exactly `count` fields, missing ones being empty, so callers may index without a
// check; `count` must be at least 1. With 2, the line "a", tab, "b", tab, "c" gives "a" and "b".
std::vector<std::string> SplitFields(const std::string& line, size_t count) {
  std::vector<std::string> fields(count);
  size_t field = 0;
  for (char c : line) {
    if (c == '\0') break;
    if (c == '\t') {
      if (++field == count) break;
      continue;
    }
    fields[field] += c;
  }
  for (std::string& f : fields) NormalizeText(f);
  return fields;
}

}  // namespace SRToolkit

using namespace SRToolkit;

void HDcmSRIdLibrary::LoadPropertyTable(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadTableLines(path, lines)) return;
  for (size_t number = 0; number < lines.size(); ++number) {
    std::string line = lines[number];
    NormalizeText(line);
    if (!line.empty() && line[0] == '/') continue;
    std::vector<std::string> fields = SplitFields(line, COLUMN_COUNT);
    // Column names come from the very first line only. If that line starts with '/', it was
    // skipped above and no column can be found by name.
    if (number == 0) {
      for (size_t i = 0; i < fields.size(); ++i) m_mapPropertyIndex.emplace(fields[i], int32_t(i));
      continue;
    }
    Record record;
    for (size_t i = 0; i < fields.size(); ++i) record[i] = std::move(fields[i]);
    // Has to come before the push_back: the current size is the index this record will get. A
    // repeated identifier keeps its first record.
    m_firstOfId.emplace(record[SR_ID], m_vecRecords.size());
    m_vecRecords.push_back(std::move(record));
  }
}

const HDcmSRIdLibrary::Record* HDcmSRIdLibrary::FindExact(const std::string& key) const {
  const auto it = m_firstOfId.find(key);
  return it == m_firstOfId.end() ? nullptr : &m_vecRecords[it->second];
}

// The key is the part before the first dash. An age key such as "GA.X-L" becomes "GA", except
// "GA.LMP"; a key starting "A." or "V." loses up to two dotted parts, so "A.X.Y-L-M" becomes "Y".
// If that is not found, the dash and the character after it are added, here "Y-L". The pointer
// holds until the next load.
const HDcmSRIdLibrary::Record* HDcmSRIdLibrary::FindPropertyRecord(const std::string& id) const {
  const size_t dash = id.find('-');
  std::string key = id.substr(0, dash);
  if (key.size() >= 4 && key.compare(0, 3, "GA.") == 0 && key != "GA.LMP") {
    key = "GA";
  } else if (key.size() >= 3 && (key.compare(0, 2, "A.") == 0 || key.compare(0, 2, "V.") == 0)) {
    for (int i = 0; i < 2; ++i) {
      const size_t dot = key.find('.');
      if (dot != std::string::npos) key = key.substr(dot + 1);
    }
  }
  if (const Record* r = FindExact(key)) return r;
  if (dash == std::string::npos) return nullptr;
  return FindExact(key + id.substr(dash, 2));
}

bool HDcmSRIdLibrary::GetProperty(const std::string& id, int32_t column, std::string& text) const {
  if (column < 0 || column >= COLUMN_COUNT) return false;
  const Record* r = FindPropertyRecord(id);
  if (!r || r->at(column).empty()) return false;
  text = r->at(column);
  return true;
}

bool HDcmSRIdLibrary::GetConceptName(const std::string& id, HDcmSRCode& code) const {
  std::string text;
  return GetProperty(id, CONCEPT_NAME, text) && ParseCode(text, code);
}

bool HDcmSRIdLibrary::FindIdByConceptName(const HDcmSRCode& code, std::string& id) const {
  std::vector<std::string> ids;
  FindAllIdsByConceptName(code, ids);
  if (ids.empty()) return false;
  id = ids.front();
  return true;
}

void HDcmSRIdLibrary::FindAllIdsByConceptName(const HDcmSRCode& code, std::vector<std::string>& ids) const {
  for (const Record& r : m_vecRecords) {
    HDcmSRCode conceptName;
    if (ParseCode(r.at(CONCEPT_NAME), conceptName) && conceptName == code) ids.push_back(r.at(SR_ID));
  }
}

// Compares the concept name as text, while FindAllIdsByConceptName compares parsed codes. All
// pairs of the filter must match; a pair naming an unknown column is ignored, and an empty filter
// accepts each record of the concept.
void HDcmSRIdLibrary::FindIdsByConceptAndProperties(const HDcmSRCode& code, const std::string& filter,
                                                    std::vector<std::string>& ids) const {
  const std::string query = code.Text();
  std::map<std::string, std::string> pairs;
  ParseKeyValueList(filter, pairs);
  for (const Record& r : m_vecRecords) {
    if (r.at(CONCEPT_NAME) != query) continue;
    bool match = true;
    for (const auto& [name, value] : pairs) {
      const int32_t column = GetPropertyIndex(name);
      if (column < 0) continue;
      std::string wanted = value;
      NormalizeText(wanted);
      if (r.at(column) != wanted) {
        match = false;
        break;
      }
    }
    if (match) ids.push_back(r.at(SR_ID));
  }
}

int32_t HDcmSRIdLibrary::GetPropertyIndex(const std::string& name) const {
  const auto it = m_mapPropertyIndex.find(name);
  return it == m_mapPropertyIndex.end() ? -1 : it->second;
}
