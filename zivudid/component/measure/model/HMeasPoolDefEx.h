#pragma once
// The one store of every item and operation definition, keyed by id, with an
// index of the items by their id text, the links between definitions, the
// set of built-in packages present, the id generator and the operation that
// carries the automatic trace results.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"

constexpr int32_t kMeasAutocalcId = 101;

class HMeasPoolDefEx {
 public:
  static HMeasPoolDefEx* GetInstance();
  virtual ~HMeasPoolDefEx();

  // The pool takes ownership when it stores the definition; a definition
  // whose id another already holds is refused (false) and stays the caller's.
  bool AddItemDef(HBaseMeasItemDefEx* def);
  bool AddOpDef(HBaseMeasOpDef* def);
  void RemoveItemDef(int32_t id);
  void RemoveOpDef(int32_t id);
  void Clear();

  HBaseMeasItemDefEx* FindItemDef(int32_t id) const;
  HBaseMeasItemDefEx* FindItemDefByName(const char* text) const;
  HCalcItemDefEx* FindCalcDef(int32_t id) const;
  HBaseMeasOpDef* FindOpDef(int32_t id) const;
  HBaseMeasOpDef* FindOpDefByName(const char* text) const;
  HBaseMeasOpDef* FindRefOpDef(const HMeasPseudoOpDef& pseudo) const { return FindOpDef(pseudo.GetRefOpId()); }
  void GetPseudoOpIds(int32_t opId, std::vector<int32_t>& out) const;

  void AddLink(int32_t key, int32_t id);
  void SetLinks(int32_t key, const std::vector<int32_t>& ids);
  void GetLinks(int32_t key, std::vector<int32_t>& out) const;
  void CloneLinks(int32_t oldId, int32_t newId);
  void RemoveLinks(int32_t key);
  const std::map<int32_t, std::vector<int32_t>>& GetLinkMap() const { return m_links; }

  HBaseMeasOpDef* RefreshAutocalc(const HMeasOpDef* source);

  bool HasPackage(int32_t packageId);
  bool AllPackagesPresent();
  bool AnyPackageBeyondGeneral();
  bool IsItemInPresentPackage(const HBaseMeasItemDefEx& def);
  bool IsOpInPresentPackage(const HBaseMeasOpDef& def);
  bool IsOpDefAvailable(const HBaseMeasOpDef* def) const;
  void MarkPackagesStale() { m_packagesBuilt = false; }

  const std::map<int32_t, std::unique_ptr<HBaseMeasItemDefEx>>& Items() const { return m_items; }
  const std::map<int32_t, std::unique_ptr<HBaseMeasOpDef>>& Ops() const { return m_ops; }
  HMeasGlobalIdGenerator* Generator() const { return m_generator.get(); }

 private:
  HMeasPoolDefEx();
  void BuildPackageSet();
  static std::unique_ptr<HMeasGlobalIdGenerator> NewGenerator();

  std::map<int32_t, std::vector<int32_t>> m_links;
  std::map<int32_t, std::unique_ptr<HBaseMeasItemDefEx>> m_items;
  std::map<int32_t, std::unique_ptr<HBaseMeasOpDef>> m_ops;
  std::map<std::string, HBaseMeasItemDefEx*> m_itemsByText;
  // Built-in operations by id text, each text's ids in order: a name finds
  // the operation of the lowest id, as a walk in id order would.
  std::map<std::string, std::set<int32_t>> m_opsByText;
  std::set<int32_t> m_packageSet;
  bool m_packagesBuilt = false;
  std::unique_ptr<HMeasGlobalIdGenerator> m_generator;
  std::unique_ptr<HMeasOpDefCustom> m_autocalc;
};

// Whether the model configuration allows the operations of method 62.
void SetMeasModelConfigFlag(bool on);
