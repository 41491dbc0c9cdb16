#pragma once
// The table-shaped stores of the user-defined measurement model: the id/UID
// map and the custom measurements of "MeasCustomPreset.PSD", and the shared
// measurement pool (user and pseudo operations, studies, packages, links,
// methods, place holders) of "MeasPreset.PSD". They hold no definitions of
// their own: reading puts rows into the definition pool and manager, writing
// walks those two.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

// What a row's blocks hold, entry by entry, as the files store them
// (little-endian, packed).
constexpr int32_t kMeasShortResultBytes = 12;
constexpr int32_t kMeasUidEntryBytes = 72;
constexpr int32_t kMeasCalcShortResultBytes = 8;
constexpr int32_t kMeasUidTextBytes = 65;

// Counts rows refused for bad counts or blocks and keeps the last reason, so
// that a damaged file is reported once per row and the other rows still load.
class HMeasRowRefusals {
 public:
  void Refuse(const char* store, const char* table, int32_t row, const char* why);
  int32_t Count() const { return m_count; }
  const std::string& Last() const { return m_last; }
  void Reset() {
    m_count = 0;
    m_last.clear();
  }

 private:
  int32_t m_count = 0;
  std::string m_last;
};

class HMeasGUIDPresetServer : public HMetaDataPresetServer {
 public:
  HMeasGUIDPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;
  void OnMail(HMessage& record) override;
  void SetDefaults() override {}
};

class HMeasCustomDataPresetServer : public HMetaDataPresetServer {
 public:
  HMeasCustomDataPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  ~HMeasCustomDataPresetServer() override;
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;
  void OnMail(HMessage& record) override;
  void SetDefaults() override {}

  // Clears the pool, the manager and the id/UID map and puts the built-in
  // catalogue back, with the packages offered to the exam modes of the
  // preset accessor.
  void LoadBuiltinDefinitions();
  void ClearLoadedCalcOpIds() { m_loadedCalcOps.clear(); }
  const std::vector<int32_t>& GetLoadedCalcOpIds() const { return m_loadedCalcOps; }
  const HMeasRowRefusals& Refusals() const { return m_refusals; }

 private:
  std::vector<int32_t> m_loadedCalcOps;
  HMeasRowRefusals m_refusals;
};

// The id categories of the id generator that stored definitions reserve.
enum HMeasIdCategory : int32_t { kMeasIdOperation = 2, kMeasIdStudy = 4, kMeasIdPackage = 5 };

class HMeasExamFreePresetSvr : public HMetaDataPresetServer {
 public:
  HMeasExamFreePresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;
  void OnMail(HMessage& record) override;
  void SetDefaults() override {}
  const HMeasRowRefusals& Refusals() const { return m_refusals; }

 protected:
  // The pool's file keeps its ids; an exchange file's definitions are
  // renumbered where they would clash with the live ones.
  virtual bool IsExchange() const { return false; }
  // The id a stored definition of that category is made under.
  virtual int32_t TakeId(int32_t id, int32_t) { return id; }
  // The id a stored reference to a definition names.
  virtual int32_t LookupId(int32_t id) { return id; }
  // A stored study's sub-operation.
  virtual int32_t StudySubOpId(int32_t id) { return id; }

 private:
  HMeasRowRefusals m_refusals;
};

// The measurement setup of one exam mode in an exchange file: the pool's
// tables restricted to what the exam mode's packages reach. Reading
// recreates user definitions under new ids where theirs are taken, and keeps
// the renumbering for the stores read after it.
class HMeasExamFreeExportModeDataSvr : public HMeasExamFreePresetSvr {
 public:
  HMeasExamFreeExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId);
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void PrepareTable(MetaTable& table) override;
  // Every (stored id, new id) pair met while reading, in ascending stored id.
  void CopyIdMap(std::map<int32_t, int32_t>& out) const { out.insert(m_idMap.begin(), m_idMap.end()); }
  int32_t RemapId(int32_t id, int32_t category);
  int32_t LookupId(int32_t id) override;
  int32_t GetExamModeId() const { return m_examMode; }
  const std::set<int32_t>& PackageIds() const { return m_packages; }
  const std::set<int32_t>& StudyIds() const { return m_studies; }
  const std::set<int32_t>& OperationIds() const { return m_ops; }
  const std::set<int32_t>& ItemIds() const { return m_items; }

 protected:
  bool IsExchange() const override { return true; }
  int32_t TakeId(int32_t id, int32_t category) override { return RemapId(id, category); }
  int32_t StudySubOpId(int32_t id) override;

 private:
  void CollectStudy(int32_t id);
  int32_t m_examMode;
  std::set<int32_t> m_packages, m_studies, m_ops, m_items;
  std::map<int32_t, int32_t> m_idMap;
  // The ids the reading gave the file's definitions.
  std::set<int32_t> m_given;
};

// A name that no pool item (kind 0) or operation (kind 1) carries: the name,
// else the name followed by "(i)*" for the first free i below 100; empty
// when none is free.
std::string MakeUniqueMeasName(const char* name, int32_t kind);
bool IsMeasItemNameUsed(const char* name);
bool IsMeasOpNameUsed(const char* name);
