#pragma once
// The bridge between measured values and report identifiers: the item
// tables "MeasIDMap.txt" (measurement item id -> key, value kind, finding
// site, package) and "ItemNameMap.txt" (patient and exam item number ->
// key, value kind, fixed code), the formula table "Formula.txt" (method id
// and kind -> equation code), and the switcher that makes an exam's
// measured values into report records.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfo.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"

class HDcmSRIdLibrary;

struct HDcmSRIdMap {
  int32_t m_nId = 0;
  std::string m_strKey;
  std::string m_strSuffix;
  int32_t m_nValueKind = 0;
  std::string m_strCode;
  std::string m_strPackage;
};

// Both item tables of one report, read from the configuration folder.
class HDcmSRIdMapTable {
 public:
  HDcmSRIdMapTable();
  const HDcmSRIdMap* FindMeasId(int32_t id) const;
  const HDcmSRIdMap* FindItemName(int32_t number) const;
  // The rows of a table file (tests and the loader).
  static std::vector<HDcmSRIdMap> ReadItemTable(const std::string& path);

 private:
  std::vector<HDcmSRIdMap> m_vpMeasIdMaps, m_vpItemNameMaps;
};

class HDcmSRMeasInfoSwitcher {
 public:
  HDcmSRMeasInfoSwitcher(const HDcmSRIdLibrary& library, const HDcmSRIdMapTable& maps);
  virtual ~HDcmSRMeasInfoSwitcher() = default;
  void LoadFormulaTable(const std::string& path);
  // The records of the measured values, added to the set, then linked to
  // their sources as the set finally holds them.
  void Switch(const std::vector<HDcmSRMeasInfo>& values, HDcmSRAppInfoSet& set);
  static bool GetCUACode(const std::string& formula, std::string& code);
  // The key of a measured value under its table row.
  static std::string ItemKey(const HDcmSRMeasInfo& value, const HDcmSRIdMap& row);

 private:
  std::string FormulaCode(int32_t methodId, const char* kind) const;
  std::unique_ptr<HDcmSRAppInfo> NewRecord(const HDcmSRMeasInfo& value, const HDcmSRIdMap& row) const;
  const HDcmSRIdLibrary* m_pIdLibrary;
  const HDcmSRIdMapTable& m_maps;
  std::map<std::string, std::string> m_mapFormulaCodes;
};
