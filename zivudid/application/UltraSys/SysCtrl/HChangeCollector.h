#pragma once
// The process-wide collector of the changes of the current batch. The chief
// controller starts a collection at the outermost open and takes its snapshot
// at the outermost close; changing objects record into it whenever they
// change. Application thread only.
#include <cstdint>
#include <memory>

#include "zivudid/application/UltraSys/SysCtrl/HIdentifiableVariant.h"

class HChangeCollector {
 public:
  static HChangeCollector* CreateInstance();
  static void DestroyInstance();
  static HChangeCollector* GetInstance();
  // Records into the instance; without one (no imaging tree) nothing is kept.
  static void Record(const HIdentifiableVariant& change);

  // The last change of an object and message in a collection wins.
  void AddChange(const HIdentifiableVariant& change);
  void Begin();
  void End();

  const HChangeSet* GetChangeSet() const { return &m_set; }
  // The snapshot of the last End in change-id order; null and 0 when empty.
  void GetChanges(const HIdentifiableVariant*& changes, int32_t& count) const;
  int32_t GetSnapshotCapacity() const { return m_capacity; }

  // Delivery walks a set of its own: a handler may run a batch, which starts
  // a new collection here. The set goes back once delivered unless a newer
  // collection has begun meanwhile.
  HChangeSet TakeChangeSet();
  void PutBackChangeSet(HChangeSet delivered, uint32_t collection);
  uint32_t GetCollection() const { return m_collection; }

 private:
  HChangeSet m_set;
  std::unique_ptr<HIdentifiableVariant[]> m_snapshot;
  int32_t m_capacity = 0;
  int32_t m_count = 0;
  uint32_t m_collection = 0;
};
