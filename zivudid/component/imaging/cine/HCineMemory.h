#pragma once
// The partitions of one image kind: all made at once, handed out by index
// while in use. A layout sets how many are in use (one, two or four images
// of a kind), which puts those back to live. The frames themselves stay in
// the engine's channels. Application thread only.
#include <array>
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/cine/HCinePartition.h"

class HCineMemory {
 public:
  virtual ~HCineMemory() = default;
  // Every partition in use gets state clear; none stays in use.
  virtual void ClearAll();
  // False (and nothing done) when n is the count in use already.
  bool SetPartitionCount(int32_t n);
  virtual bool ResizeCine(int32_t n);
  // Clamped to the slots: more images than slots are never in use.
  virtual void SetActiveCount(int32_t n);
  virtual bool AllLive() const;
  // Freezes every partition in use.
  void FreezeAll();
  HCinePartition* GetPartition(int32_t index) const;
  // Any slot, in use or not (null outside the slots): for a holder that
  // keeps its own view of every slot.
  HCinePartition* GetSlot(int32_t index) const {
    return index >= 0 && index < GetSlotCount() ? Slot(index) : nullptr;
  }
  int32_t GetActiveCount() const { return m_active; }
  virtual int32_t GetSlotCount() const = 0;

 protected:
  virtual HCinePartition* Slot(int32_t i) const = 0;
  int32_t m_active = 0;
};

// Slots of one partition class, object ids firstId + i and index i.
template <class Partition, int32_t Slots>
class HCineMemoryOf : public HCineMemory {
 public:
  explicit HCineMemoryOf(int32_t firstId) {
    for (int32_t i = 0; i < Slots; ++i) m_slots[static_cast<size_t>(i)] = std::make_unique<Partition>(firstId + i, i);
  }
  int32_t GetSlotCount() const override { return Slots; }

 protected:
  HCinePartition* Slot(int32_t i) const override { return m_slots[static_cast<size_t>(i)].get(); }

 private:
  std::array<std::unique_ptr<Partition>, Slots> m_slots;
};

// A new count also re-divides the engine's B and colour frames among the
// images in use; the frames they held go.
class HBCCineMemory : public HCineMemoryOf<HBCCinePartition, 4> {
 public:
  HBCCineMemory() : HCineMemoryOf(3746) {}
  bool ResizeCine(int32_t n) override;
};
class HMCineMemory : public HCineMemoryOf<HMCinePartition, 2> {
 public:
  HMCineMemory() : HCineMemoryOf(3750) {}
};
class HECGCineMemory : public HCineMemoryOf<HECGCinePartition, 4> {
 public:
  HECGCineMemory() : HCineMemoryOf(3752) {}
};
class HAMCineMemory : public HCineMemoryOf<HAMCinePartition, 4> {
 public:
  HAMCineMemory() : HCineMemoryOf(3885) {}
};
