#pragma once
// The table-shaped stores of the user-defined measurement model: the id/UID
// map and the custom measurements of "MeasCustomPreset.PSD", and the shared
// measurement pool (user and pseudo operations, studies, packages, links,
// methods, place holders) of "MeasPreset.PSD". They hold no definitions of
// their own: reading puts rows into the definition pool and manager, writing
// walks those two.
#include <cstdint>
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
  std::unique_ptr<MetaTableList> GetTables() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void FillTable(MetaTable& table) override;
  void OnMail(HMessage& record) override;
  void SetDefaults() override {}
};

class HMeasCustomDataPresetServer : public HMetaDataPresetServer {
 public:
  HMeasCustomDataPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  ~HMeasCustomDataPresetServer() override;
  std::unique_ptr<MetaTableList> GetTables() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void FillTable(MetaTable& table) override;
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

class HMeasExamFreePresetSvr : public HMetaDataPresetServer {
 public:
  HMeasExamFreePresetSvr(HObject* parent, int32_t objectId, int32_t serverId);
  std::unique_ptr<MetaTableList> GetTables() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void FillTable(MetaTable& table) override;
  void OnMail(HMessage& record) override;
  void SetDefaults() override {}
  const HMeasRowRefusals& Refusals() const { return m_refusals; }

 private:
  HMeasRowRefusals m_refusals;
};

// A name that no pool item (kind 0) or operation (kind 1) carries: the name,
// else the name followed by "(i)*" for the first free i below 100; empty
// when none is free.
std::string MakeUniqueMeasName(const char* name, int32_t kind);
bool IsMeasItemNameUsed(const char* name);
bool IsMeasOpNameUsed(const char* name);
