#pragma once
// The user's own report studies, as the report preset screens see them: the
// item manager that holds them stays with whoever set it (the report page),
// and a template editor adds the studies it made to it.
#include <cstdint>
#include <map>
#include <string>

class HCompatibleItemManager;
class HReportItemManager;
class HReportItemDataDef;

class HReportCustomStudyList {
 public:
  explicit HReportCustomStudyList(HCompatibleItemManager* manager = nullptr) : m_manager(manager) {}
  void SetManager(HCompatibleItemManager* manager) { m_manager = manager; }
  HCompatibleItemManager* GetManager() const { return m_manager; }
  HReportItemDataDef* GetRoot() const;
  // For each id of the map, in key order, that the given manager finds: a
  // deep copy of that item under the root.
  void AddStudies(const HReportItemManager& from, const std::map<int32_t, std::string>& studies);

 private:
  HCompatibleItemManager* m_manager;
};

// A group (a study or a folder) directly under the list's root bears exactly
// this name (same bytes); false without a list or a root.
bool ReportGroupNameExists(const HReportCustomStudyList* data, const std::string& name);
