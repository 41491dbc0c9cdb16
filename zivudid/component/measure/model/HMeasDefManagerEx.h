#pragma once
// The holder of the top-level definitions: packages, studies and report
// studies by id, and which packages each exam mode offers. Its combined
// lookups fall back to the definition pool, so any operation id (a study is
// one) or item id (a report study is one) resolves in one call.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

class HMeasDefManagerEx {
 public:
  struct Row {
    int32_t key;
    int32_t packageId;
    bool isDefault;
  };

  static HMeasDefManagerEx& Instance();
  static HMeasDefManagerEx* GetInstance() { return &Instance(); }
  virtual ~HMeasDefManagerEx() { Clear(); }

  // False (the caller keeps the object) when the id is taken.
  bool AddPackDef(HMeasPackDefEx* def);
  bool AddStudyDef(HMeasStudyDefEx* def);
  bool AddRptStudyDef(HMeasRptStudyDefEx* def);
  void RemovePackDef(int32_t id);
  // Also drops the study from every package's mode studies, so that no
  // package keeps a pointer to it.
  void RemoveStudyDef(int32_t id);
  void RemoveRptStudyDef(int32_t id);
  void Clear();

  HMeasPackDefEx* FindPackDef(int32_t id) const;
  HMeasStudyDefEx* FindStudyDef(int32_t id) const;
  HMeasRptStudyDefEx* FindRptStudyDef(int32_t id) const;
  HMeasStudyDefEx* FindStudyDefByName(const char* text) const;
  HMeasRptStudyDefEx* FindRptStudyDefByName(const char* text) const;
  HBaseMeasOpDef* FindDef(int32_t id) const;
  HBaseMeasOpDef* FindDefByName(const char* text) const;
  HBaseMeasItemDefEx* FindItemDef(int32_t id) const;

  void AddRow(int32_t key, const HMeasPackDefEx* package, bool isDefault);
  void RemoveRow(int32_t key, const HMeasPackDefEx* package);
  // The exam mode's rows of user-defined packages.
  void RemoveCustomPackRows(int32_t key);
  // The exam mode's rows of user-defined application (general) packages.
  void RemoveUserApplicationRows(int32_t key);
  void RemoveUserGeneralRows(int32_t key);
  bool HasRowFor(int32_t packageId) const;
  const std::vector<Row>& Rows() const { return m_rows; }

  const std::map<int32_t, std::unique_ptr<HMeasStudyDefEx>>& Studies() const { return m_studies; }
  const std::map<int32_t, std::unique_ptr<HMeasPackDefEx>>& Packages() const { return m_packages; }
  const std::map<int32_t, std::unique_ptr<HMeasRptStudyDefEx>>& RptStudies() const { return m_rptStudies; }

 private:
  HMeasDefManagerEx() = default;
  std::vector<Row> m_rows;
  std::map<int32_t, std::unique_ptr<HMeasStudyDefEx>> m_studies;
  std::map<int32_t, std::unique_ptr<HMeasPackDefEx>> m_packages;
  std::map<int32_t, std::unique_ptr<HMeasRptStudyDefEx>> m_rptStudies;
};

// Walks the packages: the rows of one exam mode, or all packages by id.
// Filter bits: 1 application only, else 2 general only; 4 built-in only,
// else 8 user-defined only.
class HMeasPackIterator {
 public:
  HMeasPackIterator(int32_t key, int32_t filter, bool showAll);
  HMeasPackIterator(int32_t filter, bool showAll);
  bool Next();
  HMeasPackDefEx* GetPackDef() const;
  bool IsDefault() const;

 private:
  bool Matches(const HMeasPackDefEx* p) const;
  size_t m_row = 0;
  std::map<int32_t, std::unique_ptr<HMeasPackDefEx>>::const_iterator m_at;
  bool m_first = true;
  int32_t m_filter;
  bool m_byExamMode;
  int32_t m_key;
  bool m_showAll;
};

// The studies, or report studies, one package holds, by id. Study filter
// bits: 4 alone built-in only, 8 alone user-defined only, else all.
class HMeasStudyIterator {
 public:
  HMeasStudyIterator(int32_t packageId, int32_t filter);
  bool Next();
  HMeasStudyDefEx* GetStudyDef() const;

 private:
  std::map<int32_t, std::unique_ptr<HMeasStudyDefEx>>::const_iterator m_at;
  bool m_first = true;
  int32_t m_filter;
  int32_t m_packageId;
};

class HMeasRptStudyIterator {
 public:
  explicit HMeasRptStudyIterator(int32_t packageId);
  bool Next();
  HMeasRptStudyDefEx* GetRptStudyDef() const;

 private:
  std::map<int32_t, std::unique_ptr<HMeasRptStudyDefEx>>::const_iterator m_at;
  bool m_first = true;
  int32_t m_packageId;
};

bool IsPackageIncomplete(const HMeasPackDefEx& package);
bool AreSubOpsGeneral(HMeasCompositeOpDef& def);

// A measurement package's id. The catalogue numbers the packages; the
// general one, whose items every package shares, is the one the code names.
enum MEAS_PACK_TYPE : int32_t { MEAS_PACK_GENERAL = 1 };

// The built-in packages in their fixed order.
class PackageOrderIterator {
 public:
  explicit PackageOrderIterator(int32_t filter) : m_filter(filter) {}
  bool Next();
  int32_t GetPackageId() const;
  const char* GetPackageName() const;

 private:
  int32_t m_position = -1;
  int32_t m_filter;
};

// Puts the catalogue's items, operations, calculated items and calculations
// into the pool, each tagged with its package.
// Whether a calculation reads a value typed in rather than measured: a
// patient-data variable (items 1024 to 1054), the right atrial pressure, or
// a calculation that does, however deep (a formula met again on the way is
// not walked twice). False for an item without a formula.
bool UsesInputValues(const HBaseMeasItemDefEx* item);
void LoadBuiltinDefinitions();
// Refills the manager with the built-in packages (offered to every exam mode,
// the first the default), studies and report studies.
void BuildStandardMeasDefinitions(const std::vector<int32_t>& examModeIds);
void AssignOwnerPackage(HBaseMeasOpDef& def, int32_t packageId);
