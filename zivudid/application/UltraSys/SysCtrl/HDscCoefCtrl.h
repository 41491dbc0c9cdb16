#pragma once
// Decides, one image area at a time, when the area's scan-conversion and
// compounding tables must be rebuilt, has them built and published into the
// engine, and derives the area's view transform. Everything runs on the
// application thread (the colour table's build on a helper it waits for),
// except that the 2-D thread takes the table lock around each converted frame (lock order: the engine's parameter lock,
// then the table lock).
#include <array>
#include <cstdint>

#include "pal/HLock.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefTable.h"
#include "zivudid/application/UltraSys/SysCtrl/HSpatCoefTable.h"

// The compared inputs of one area as of its last build: integers must be
// equal, floats may drift by 1e-5 in sum.
struct HDscCacheEntry {
  static constexpr int32_t kInts = 8;
  static constexpr int32_t kFloats = 24;
  std::array<int32_t, kInts> ints{};
  int32_t intCount = 0;
  int32_t comparedInts = 0;
  std::array<float, kFloats> floats{};
  int32_t floatCount = 0;
  bool Matches(const HDscCacheEntry& other) const;
};

class HDscCoefCtrl {
 public:
  static HDscCoefCtrl* GetInstance();
  virtual ~HDscCoefCtrl() = default;

  // Brings the area's tables and view transform up to date when one of its
  // values changed since the last update.
  void UpdateArea(int32_t area);
  // Forgets what the area was built for, so its next update rebuilds all.
  void ResetArea(int32_t area);

  void Lock() { m_tableLock.Lock(); }
  void Unlock() { m_tableLock.Unlock(); }

  // The B tables' builder, and the colour table's (built beside it).
  HDscCoefTable& Table() { return m_table; }
  HDscCoefTable& ColourTable() { return m_colourTable; }
  HSpatCoefTable& SpatialTable() { return m_spatial; }

 private:
  HDscCoefCtrl() = default;
  // False when a stop request cut a build short.
  bool RebuildScanTables(int32_t area);
  void RebuildSpatialTables(int32_t area);
  void CopySpatialTables(int32_t area, int32_t from);
  void ApplyViewTransform(int32_t area);

  HDscCacheEntry ScanInputs(int32_t area) const;
  HDscCacheEntry SpatialInputs(int32_t area) const;
  HDscCacheEntry TransformInputs(int32_t area) const;

  HSpatCoefTable m_spatial;
  HDscCoefTable m_table;
  HDscCoefTable m_colourTable;
  std::array<HDscCacheEntry, 8> m_scanCache{};
  std::array<HDscCacheEntry, 8> m_spatialCache{};
  std::array<HDscCacheEntry, 8> m_transformCache{};
  std::array<HDscCacheEntry, 8> m_rangeCache{};
  HOperationSystem::HLock m_tableLock;
};

// Holds the table lock for one scope.
class HDscTableLock {
 public:
  HDscTableLock() { HDscCoefCtrl::GetInstance()->Lock(); }
  ~HDscTableLock() { HDscCoefCtrl::GetInstance()->Unlock(); }
  HDscTableLock(const HDscTableLock&) = delete;
  HDscTableLock& operator=(const HDscTableLock&) = delete;
};
