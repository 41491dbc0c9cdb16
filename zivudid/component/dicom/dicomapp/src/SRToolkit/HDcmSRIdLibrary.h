#pragma once
// The identifiers a structured report names exam data by, read from
// "SRPropertyTable.txt" of the DICOM configuration folder: one record a
// line of at most 14 tab-separated columns (0 the identifier, 1 its concept
// name code, 7 to 12 the cardiac modifiers), the first line naming the
// columns. Each report reads it afresh, so that a changed table counts
// from the next report and a report never sees half of an old one.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRStructDefine.h"

class HFile;

namespace SRToolkit {
// A table of the DICOM configuration folder (DICOMCONFIG, else the
// built-in folder), one backslash between them.
std::string ConfigPath(const std::string& name);
// The lines of a configuration table (system path), split at LF; false
// when it cannot be opened. A read error ends the table where it stands;
// a table larger than the reader takes is read no further.
bool ReadTableLines(const std::string& path, std::vector<std::string>& lines);
// The same from a file opened for reading; the file is closed at the end.
void ReadTableLines(HFile& file, std::vector<std::string>& lines);
// At most `count` fields of a line split at tabs; the tab that would open
// a further one ends the line. Fields are normalised.
std::vector<std::string> SplitFields(const std::string& line, size_t count);
}  // namespace SRToolkit

class HDcmSRIdLibrary {
 public:
  enum PROPERTY_NAME : int32_t {
    SR_ID = 0,
    CONCEPT_NAME = 1,
    FLOW_DIRECTION = 7,
    RESPIRATORY_CYCLE_POINT = 8,
    CARDIAC_CYCLE_POINT = 9,
    IMAGE_MODE = 10,
    IMAGE_VIEW = 11,
    MEASUREMENT_METHOD = 12,
    COLUMN_COUNT = 14,
  };
  using Record = std::array<std::string, COLUMN_COUNT>;

  HDcmSRIdLibrary() = default;
  virtual ~HDcmSRIdLibrary() = default;

  void LoadPropertyTable(const std::string& path);
  const Record* FindPropertyRecord(const std::string& id) const;
  bool GetProperty(const std::string& id, int32_t column, std::string& text) const;
  bool GetConceptName(const std::string& id, HDcmSRCode& code) const;
  bool FindIdByConceptName(const HDcmSRCode& code, std::string& id) const;
  void FindAllIdsByConceptName(const HDcmSRCode& code, std::vector<std::string>& ids) const;
  void FindIdsByConceptAndProperties(const HDcmSRCode& code, const std::string& filter,
                                     std::vector<std::string>& ids) const;
  int32_t GetPropertyIndex(const std::string& name) const;
  size_t RecordCount() const { return m_vecRecords.size(); }

 private:
  const Record* FindExact(const std::string& key) const;
  std::map<std::string, int32_t> m_mapPropertyIndex;
  std::vector<Record> m_vecRecords;
  // The first record of each identifier: a report looks every value up.
  std::unordered_map<std::string, size_t> m_firstOfId;
};
