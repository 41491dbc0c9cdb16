#pragma once
// Which cine channels of a frozen layout were acquired together: groups of
// frame tables (the acquisition stamps of each channel's frames), so that
// review steps them in step and a save cuts the same stretch out of each;
// and per kind code the frame range chosen in review. Frames are 1-based;
// -1 (or 0 for ranges) stands for "none". Application thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"

class HElement;
class HFile;

// Searches of a frame table by stamp (entries in acquisition order, so
// stamps never decrease).
namespace HCineFrameLookup {
constexpr int32_t kAtOrBefore = 1;
constexpr int32_t kAtOrAfter = 2;
// 0-based entry, -1 when nothing is found: a key below the first stamp
// finds nothing, one above the last finds the last entry, an equal stamp
// finds an entry of its run; between two stamps mode 1 finds the earlier
// and mode 2 the later entry, other modes nothing.
int32_t FindStamp(const HCineFrameEntry* table, int32_t count, int32_t key, int32_t mode);
// 1-based entry in the whole table, -1 when none; with a tag only the
// entries whose value is the tag take part.
int32_t MapStamp(const HCineFrameEntry* table, int32_t count, int32_t key, int32_t tag, int32_t mode);
// 1-based entries at or before each key; 0 for a key that finds nothing.
void FindFrameRange(const HCineFrameEntry* table, int32_t count, int32_t firstKey, int32_t lastKey,
                    int32_t& first, int32_t& last);
}  // namespace HCineFrameLookup

class HCineFrameTable {
 public:
  // count entries, all zero; none for count <= 0.
  HCineFrameTable(int32_t kind, int32_t count);
  int32_t GetKind() const { return m_kind; }
  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  HCineFrameEntry* Entries() { return m_entries.data(); }
  const HCineFrameEntry* Entries() const { return m_entries.data(); }
  // Entry of 1-based frame, null outside 1..count.
  const HCineFrameEntry* GetEntry(int32_t frame) const;

 private:
  int32_t m_kind;
  std::vector<HCineFrameEntry> m_entries;
};

class HCineSyncGroup {
 public:
  static constexpr int32_t kMaxTables = 5;
  // Nothing for null, a kind already held, or a sixth table.
  bool AddTable(std::unique_ptr<HCineFrameTable> table);
  // The first and last entry of the first table that is not a B/colour
  // channel; unchanged when every table is one.
  bool SetReference();
  void RemoveTable(int32_t i);
  void Clear() { m_tables.clear(); }
  int32_t GetTableCount() const { return static_cast<int32_t>(m_tables.size()); }
  HCineFrameTable* GetTable(int32_t i) const { return m_tables[static_cast<size_t>(i)].get(); }
  HCineFrameTable* FindKind(int32_t kind) const;
  const HCineFrameEntry& GetReferenceFirst() const { return m_refFirst; }
  const HCineFrameEntry& GetReferenceLast() const { return m_refLast; }
  void SetReferenceEntries(const HCineFrameEntry& first, const HCineFrameEntry& last) {
    m_refFirst = first;
    m_refLast = last;
  }

 private:
  std::vector<std::unique_ptr<HCineFrameTable>> m_tables;
  HCineFrameEntry m_refFirst;
  HCineFrameEntry m_refLast;
};

class HCineSyncTable {
 public:
  static constexpr int32_t kMaxGroups = 5;
  // A saved table holds at most this many groups.
  static constexpr int32_t kMaxSavedGroups = 4;
  static constexpr int32_t kRangeCount = 23;
  struct Range {
    int32_t first = 0;
    int32_t last = 0;
  };

  // Deletes every group sharing a kind with the new one, then appends it;
  // its index, or -1 for a sixth group.
  int32_t AddGroup(std::unique_ptr<HCineSyncGroup> group);
  HCineSyncGroup* FindGroup(int32_t kind) const;
  HCineFrameTable* Find(int32_t kind, HCineSyncGroup** group = nullptr) const;
  bool AreLinked(int32_t a, int32_t b) const;
  bool GetStoredRange(int32_t kind, int32_t& first, int32_t& last) const;
  void SetStoredRange(int32_t kind, int32_t first, int32_t last);
  // Sets the kind's range and, for every other kind of its group, the
  // frames at the stamps of the range's ends.
  void StoreRange(int32_t kind, int32_t first, int32_t last);
  void MapFrameRange(int32_t from, int32_t to, int32_t first, int32_t last, int32_t& outFirst,
                     int32_t& outLast) const;
  int32_t MapFrame(int32_t from, int32_t frame, int32_t to, int32_t tag, int32_t mode) const;
  // The group's reference stretch in frames of the kind; -1 without a group.
  void GetRange(int32_t kind, int32_t& first, int32_t& last) const;
  int32_t MapStampInKind(int32_t kind, int32_t stamp, int32_t mode) const;
  const HCineFrameEntry* GetEntry(int32_t kind, int32_t frame) const;
  void RemoveKind(int32_t kind);
  void RemoveGroupOf(int32_t kind);
  void Clear();
  int32_t GetGroupCount() const { return static_cast<int32_t>(m_groups.size()); }
  HCineSyncGroup* GetGroup(int32_t i) const { return m_groups[static_cast<size_t>(i)].get(); }
  static int32_t RangeCount() { return kRangeCount; }

  // The table as items and groups of a data-set group: at most four sync
  // groups are written.
  bool Write(HElement* group) const;
  // Clears, then reads a group written by Write. Refuses kinds that name no
  // channel, entry items that are not whole entries or disagree with their
  // count, and more groups or tables than a saved table holds. file: where
  // values a reader left on file are read from (a long cine's frame
  // tables), null when the group holds every value.
  bool Read(HElement* group, HFile* file = nullptr);

  static bool IsValidKind(int32_t kind) { return (kind >= 0 && kind <= 10) || (kind >= 15 && kind <= 20); }

 private:
  std::vector<std::unique_ptr<HCineSyncGroup>> m_groups;
  std::array<Range, kRangeCount> m_ranges{};
};
