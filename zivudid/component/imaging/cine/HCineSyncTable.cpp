/*
 * Keeps, for each group of cines reviewed together, tables of frame entries ordered by time stamp,
 * and uses them to turn a frame of one kind into the frame of another kind at the same moment. The
 * path is frame number to stamp in the source table, then a binary search for that stamp in the
 * target table. Beside the groups stands one stored review range per kind, which is kept even for
 * kinds in no group. Frame numbers are one-based and array indices zero-based, so conversions add
 * or take off one. Write and Read carry groups and ranges through a data set and must agree on
 * tags and byte layout.
 */
#include "zivudid/component/imaging/cine/HCineSyncTable.h"

#include <algorithm>

#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace HCineFrameLookup {

// Returns a zero-based index and needs stamps in ascending order. With stamps 10, 20, 30 and key
// 25, kAtOrBefore gives 1, kAtOrAfter gives 2 and any other mode -1. A key below the first stamp
// gives -1 in every mode, a key above the last gives the last index in every mode.
int32_t FindStamp(const HCineFrameEntry* table, int32_t count, int32_t key, int32_t mode) {
  if (!table || count <= 0 || key < table[0].stamp) return -1;
  if (key > table[count - 1].stamp) return count - 1;
  // First entry whose stamp is not below the key.
  int32_t lo = 0;
  int32_t hi = count;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (table[mid].stamp < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  // The key is not above the last stamp here, so lo is a real index. Of several equal stamps the
  // first is found.
  if (table[lo].stamp == key) return lo;
  // lo is at least 1 here: the key is not below the first stamp and did not match, so the entry
  // before it exists.
  if (mode == kAtOrBefore) return lo - 1;
  if (mode == kAtOrAfter) return lo;
  return -1;
}

// Returns a one-based frame, or -1. A tag other than 0 limits the search to entries with that
// value: stamps 10, 20, 30 with values 1, 2, 1, key 25 and tag 1 search only 10 and 30, so
// kAtOrBefore gives frame 1 and kAtOrAfter frame 3.
int32_t MapStamp(const HCineFrameEntry* table, int32_t count, int32_t key, int32_t tag, int32_t mode) {
  if (!table || count <= 0) return -1;
  if (tag == 0) {
    const int32_t at = FindStamp(table, count, key, mode);
    return at < 0 ? -1 : at + 1;
  }
  std::vector<HCineFrameEntry> own;
  std::vector<int32_t> place;
  for (int32_t i = 0; i < count; ++i)
    if (table[i].value == tag) {
      own.push_back(table[i]);
      // Remembers where the entry stood in the full table, since the search below answers with an
      // index into the filtered copy.
      place.push_back(i);
    }
  const int32_t at = FindStamp(own.data(), static_cast<int32_t>(own.size()), key, mode);
  return at < 0 ? -1 : place[static_cast<size_t>(at)] + 1;
}

// Gives one-based frames, with 0 for a key before the first stamp, as -1 plus one. With stamps 10,
// 20, 30 the keys 15 and 99 give 1 and 3.
void FindFrameRange(const HCineFrameEntry* table, int32_t count, int32_t firstKey, int32_t lastKey,
                    int32_t& first, int32_t& last) {
  first = FindStamp(table, count, firstKey, kAtOrBefore) + 1;
  last = FindStamp(table, count, lastKey, kAtOrBefore) + 1;
}

}  // namespace HCineFrameLookup

using namespace HCineFrameLookup;

HCineFrameTable::HCineFrameTable(int32_t kind, int32_t count)
    : m_kind(kind), m_entries(static_cast<size_t>(std::max(count, 0))) {}

const HCineFrameEntry* HCineFrameTable::GetEntry(int32_t frame) const {
  return frame >= 1 && frame <= GetCount() ? &m_entries[static_cast<size_t>(frame - 1)] : nullptr;
}

// A kind may stand only once in a group, so that FindKind has one answer. A refused table is
// deleted, as ownership passed in with the call.
bool HCineSyncGroup::AddTable(std::unique_ptr<HCineFrameTable> table) {
  if (!table || FindKind(table->GetKind()) || GetTableCount() >= kMaxTables) return false;
  m_tables.push_back(std::move(table));
  return true;
}

// The first table that is not a B/colour one gives the reference stretch, so the order of the
// AddTable calls decides which it is. Without such a table, or when it is empty, the reference
// entries stay as they were.
bool HCineSyncGroup::SetReference() {
  for (const auto& t : m_tables) {
    if (HCineKind::IsBc(t->GetKind())) continue;
    if (t->GetCount() > 0) {
      m_refFirst = t->Entries()[0];
      m_refLast = t->Entries()[t->GetCount() - 1];
    }
    // Stops at that first table even when it is empty; later ones are not tried.
    break;
  }
  return true;
}

void HCineSyncGroup::RemoveTable(int32_t i) {
  if (i >= 0 && i < GetTableCount()) m_tables.erase(m_tables.begin() + i);
}

HCineFrameTable* HCineSyncGroup::FindKind(int32_t kind) const {
  for (const auto& t : m_tables)
    if (t->GetKind() == kind) return t.get();
  return nullptr;
}

// Old groups that share a kind with the new one go first, so a replacement frees its own slot
// before the limit is checked. The returned index holds only until groups are next removed, as
// later ones move down.
int32_t HCineSyncTable::AddGroup(std::unique_ptr<HCineSyncGroup> group) {
  if (!group) return -1;
  std::erase_if(m_groups, [&](const std::unique_ptr<HCineSyncGroup>& old) {
    for (int32_t i = 0; i < group->GetTableCount(); ++i)
      if (old->FindKind(group->GetTable(i)->GetKind())) return true;
    return false;
  });
  if (GetGroupCount() >= kMaxGroups) return -1;
  m_groups.push_back(std::move(group));
  return GetGroupCount() - 1;
}

HCineFrameTable* HCineSyncTable::Find(int32_t kind, HCineSyncGroup** group) const {
  for (const auto& g : m_groups)
    if (HCineFrameTable* t = g->FindKind(kind)) {
      if (group) *group = g.get();
      return t;
    }
  if (group) *group = nullptr;
  return nullptr;
}

HCineSyncGroup* HCineSyncTable::FindGroup(int32_t kind) const {
  HCineSyncGroup* g = nullptr;
  Find(kind, &g);
  return g;
}

bool HCineSyncTable::AreLinked(int32_t a, int32_t b) const {
  const HCineSyncGroup* g = FindGroup(a);
  return g && g->FindKind(b);
}

// True says only that the kind is in range, not that a range was ever stored for it.
bool HCineSyncTable::GetStoredRange(int32_t kind, int32_t& first, int32_t& last) const {
  if (kind < 0 || kind >= kRangeCount) {
    first = last = 0;
    return false;
  }
  first = m_ranges[static_cast<size_t>(kind)].first;
  last = m_ranges[static_cast<size_t>(kind)].last;
  return true;
}

void HCineSyncTable::SetStoredRange(int32_t kind, int32_t first, int32_t last) {
  if (kind >= 0 && kind < kRangeCount) m_ranges[static_cast<size_t>(kind)] = {first, last};
}

// Stores the range for this kind even when it is in no group, then carries it over by time to the
// group's other tables. Range 2 to 3 on stamps 10, 20, 30 spans 20 to 30; on a table with stamps
// 5, 12, 18, 31 both ends fall on frame 3.
void HCineSyncTable::StoreRange(int32_t kind, int32_t first, int32_t last) {
  SetStoredRange(kind, first, last);
  const HCineSyncGroup* g = FindGroup(kind);
  if (!g) return;
  for (int32_t i = 0; i < g->GetTableCount(); ++i) {
    const int32_t other = g->GetTable(i)->GetKind();
    if (other == kind) continue;
    int32_t f = 0;
    int32_t l = 0;
    MapFrameRange(kind, other, first, last, f, l);
    SetStoredRange(other, f, l);
  }
}

// Each end is mapped on its own, and 0 means that no frame was found for it.
void HCineSyncTable::MapFrameRange(int32_t from, int32_t to, int32_t first, int32_t last, int32_t& outFirst,
                                   int32_t& outLast) const {
  outFirst = outLast = 0;
  const HCineFrameTable* a = Find(from);
  const HCineFrameTable* b = Find(to);
  if (!a || !b) return;
  // An end outside the from-table finds nothing.
  const HCineFrameEntry* f = a->GetEntry(first);
  const HCineFrameEntry* l = a->GetEntry(last);
  int32_t mappedFirst = 0;
  int32_t mappedLast = 0;
  // The 0 passed for a missing end is only a filler; the lines below discard what it finds.
  FindFrameRange(b->Entries(), b->GetCount(), f ? f->stamp : 0, l ? l->stamp : 0, mappedFirst, mappedLast);
  outFirst = f ? mappedFirst : 0;
  outLast = l ? mappedLast : 0;
}

// Does not check that both kinds are in one group; AreLinked answers that.
int32_t HCineSyncTable::MapFrame(int32_t from, int32_t frame, int32_t to, int32_t tag, int32_t mode) const {
  const HCineFrameTable* a = Find(from);
  const HCineFrameTable* b = Find(to);
  const HCineFrameEntry* e = a ? a->GetEntry(frame) : nullptr;
  if (!e || !b) return -1;
  return MapStamp(b->Entries(), b->GetCount(), e->stamp, tag, mode);
}

// Gives the frames that span the group's reference stretch, not the stored review range. An end is
// -1 when the kind is unknown or the reference stamp lies before the table's first.
void HCineSyncTable::GetRange(int32_t kind, int32_t& first, int32_t& last) const {
  HCineSyncGroup* g = nullptr;
  const HCineFrameTable* t = Find(kind, &g);
  if (!t) {
    first = last = -1;
    return;
  }
  first = MapStamp(t->Entries(), t->GetCount(), g->GetReferenceFirst().stamp, 0, kAtOrBefore);
  last = MapStamp(t->Entries(), t->GetCount(), g->GetReferenceLast().stamp, 0, kAtOrBefore);
}

int32_t HCineSyncTable::MapStampInKind(int32_t kind, int32_t stamp, int32_t mode) const {
  const HCineFrameTable* t = Find(kind);
  return t ? MapStamp(t->Entries(), t->GetCount(), stamp, 0, mode) : -1;
}

// The pointer goes into the table's own storage and is valid only while that table stays in its
// group.
const HCineFrameEntry* HCineSyncTable::GetEntry(int32_t kind, int32_t frame) const {
  const HCineFrameTable* t = Find(kind);
  return t ? t->GetEntry(frame) : nullptr;
}

void HCineSyncTable::RemoveKind(int32_t kind) {
  for (const auto& g : m_groups)
    for (int32_t i = 0; i < g->GetTableCount(); ++i)
      if (g->GetTable(i)->GetKind() == kind) g->RemoveTable(i--);
  // A group of one table links nothing, so it goes as well. Stored ranges are untouched.
  std::erase_if(m_groups, [](const std::unique_ptr<HCineSyncGroup>& g) { return g->GetTableCount() <= 1; });
}

void HCineSyncTable::RemoveGroupOf(int32_t kind) {
  std::erase_if(m_groups, [&](const std::unique_ptr<HCineSyncGroup>& g) { return g->FindKind(kind) != nullptr; });
}

void HCineSyncTable::Clear() {
  m_groups.clear();
  m_ranges.fill({});
}

// --- data-set form ---

namespace {

constexpr int32_t kEntryBytes = 16;

// The field order and offsets are the saved form; GetEntryBytes must mirror them.
void PutEntry(uint8_t* p, const HCineFrameEntry& e) {
  PutLE32(p, static_cast<uint32_t>(e.stamp));
  PutLE32(p + 4, static_cast<uint32_t>(e.runLength));
  PutLE32(p + 8, static_cast<uint32_t>(e.place));
  PutLE32(p + 12, static_cast<uint32_t>(e.value));
}

HCineFrameEntry GetEntryBytes(const uint8_t* p) {
  return {static_cast<int32_t>(GetLE32(p)), static_cast<int32_t>(GetLE32(p + 4)), static_cast<int32_t>(GetLE32(p + 8)),
          static_cast<int32_t>(GetLE32(p + 12))};
}

bool AddInt(int32_t value, int32_t tag, HElement* group) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(value));
  return AddIntTagValue(b, 4, tag, group);
}

bool AddEntry(const HCineFrameEntry& e, int32_t tag, HElement* group) {
  uint8_t b[kEntryBytes];
  PutEntry(b, e);
  return AddIntTagValue(b, kEntryBytes, tag, group);
}

// A plain item held in memory, or null.
const HSingleElement* Item(HElement* group, int32_t tag) {
  HElement* e = group ? group->FindChild(HIntIDTag(tag)) : nullptr;
  return e && !e->IsGroup() && !e->IsIndex() ? static_cast<const HSingleElement*>(e) : nullptr;
}

bool GetInt(HElement* group, int32_t tag, int32_t& value) {
  const HSingleElement* e = Item(group, tag);
  if (!e || e->GetLength() != 4) return false;
  value = static_cast<int32_t>(GetLE32(e->GetValue()));
  return true;
}

bool GetEntryItem(HElement* group, int32_t tag, HCineFrameEntry& entry) {
  const HSingleElement* e = Item(group, tag);
  if (!e || e->GetLength() != kEntryBytes) return false;
  entry = GetEntryBytes(e->GetValue());
  return true;
}

// A group made in memory and handed to its parent, which owns it then.
HGroupElement* AddSubGroup(int32_t tag, HElement* parent) {
  HIntIDTag t(tag);
  auto g = std::make_unique<HGroupElement>(TAG_KIND_INT, &t);
  // Ownership is given up only after the parent accepted the child; a refused group is deleted
  // here.
  if (!parent->AddChild(g.get())) return nullptr;
  return g.release();
}

std::unique_ptr<HCineFrameTable> ReadTable(HElement* group, HFile* file) {
  int32_t kind = 0;
  int32_t count = 0;
  // A long table's entries may have been left on file by the reader.
  std::unique_ptr<HSingleElement> loaded;
  // Item 1 is the kind, 2 the entries and 3 their count. Without a file, entries left on file
  // count as missing.
  HElement* e = group ? group->FindChild(HIntIDTag(2)) : nullptr;
  if (e && e->IsIndex() && file) loaded = static_cast<const HIndexElement*>(e)->LoadValue(*file);
  const HSingleElement* entries = loaded ? loaded.get() : Item(group, 2);
  if (!GetInt(group, 1, kind) || !GetInt(group, 3, count) || !HCineSyncTable::IsValidKind(kind) || count < 0) return nullptr;
  // A missing entry item counts as zero bytes, which passes only with a count of 0: that is how
  // Write saves an empty table.
  const uint32_t bytes = entries ? entries->GetLength() : 0;
  // The entries are read whole: as many as the count says, all of them there.
  if (bytes % kEntryBytes != 0 || bytes / kEntryBytes != static_cast<uint32_t>(count)) return nullptr;
  auto table = std::make_unique<HCineFrameTable>(kind, count);
  for (int32_t i = 0; i < count; ++i) table->Entries()[i] = GetEntryBytes(entries->GetValue() + static_cast<size_t>(i) * kEntryBytes);
  return table;
}

}  // namespace

// Item 1 holds the ranges, 2 the group count, and groups follow from tag 3. In a group, 1 and 2
// are the reference entries, 3 the table count, and tables follow from tag 4. After a failure,
// items already added stay in the data set.
bool HCineSyncTable::Write(HElement* group) const {
  if (!group) return false;
  uint8_t ranges[kRangeCount * 8];
  for (int32_t k = 0; k < kRangeCount; ++k) {
    PutLE32(ranges + k * 8, static_cast<uint32_t>(m_ranges[static_cast<size_t>(k)].first));
    PutLE32(ranges + k * 8 + 4, static_cast<uint32_t>(m_ranges[static_cast<size_t>(k)].last));
  }
  // The clamped number is also the one written, so Read looks for no group that was left out.
  const int32_t groups = std::min(GetGroupCount(), kMaxSavedGroups);
  if (!AddIntTagValue(ranges, sizeof ranges, 1, group) || !AddInt(groups, 2, group)) return false;
  for (int32_t i = 0; i < groups; ++i) {
    const HCineSyncGroup& g = *m_groups[static_cast<size_t>(i)];
    HGroupElement* ge = AddSubGroup(3 + i, group);
    if (!ge || !AddEntry(g.GetReferenceFirst(), 1, ge) || !AddEntry(g.GetReferenceLast(), 2, ge) ||
        !AddInt(g.GetTableCount(), 3, ge))
      return false;
    for (int32_t j = 0; j < g.GetTableCount(); ++j) {
      const HCineFrameTable& t = *g.GetTable(j);
      HGroupElement* te = AddSubGroup(4 + j, ge);
      if (!te || !AddInt(t.GetKind(), 1, te)) return false;
      std::vector<uint8_t> bytes(static_cast<size_t>(t.GetCount()) * kEntryBytes);
      for (int32_t e = 0; e < t.GetCount(); ++e) PutEntry(bytes.data() + static_cast<size_t>(e) * kEntryBytes, t.Entries()[e]);
      // An empty table keeps an empty entry item out: items have a length of one or more.
      if (!bytes.empty() && !AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), 2, te)) return false;
      if (!AddInt(t.GetCount(), 3, te)) return false;
    }
  }
  return true;
}

// All or nothing: whatever was held is dropped first, and a failure in any part leaves groups and
// ranges cleared.
bool HCineSyncTable::Read(HElement* group, HFile* file) {
  Clear();
  const HSingleElement* ranges = Item(group, 1);
  int32_t groups = 0;
  if (!ranges || ranges->GetLength() != kRangeCount * 8 || !GetInt(group, 2, groups) || groups < 0 ||
      groups > kMaxSavedGroups)
    return false;
  for (int32_t k = 0; k < kRangeCount; ++k)
    m_ranges[static_cast<size_t>(k)] = {static_cast<int32_t>(GetLE32(ranges->GetValue() + k * 8)),
                                        static_cast<int32_t>(GetLE32(ranges->GetValue() + k * 8 + 4))};
  bool ok = true;
  for (int32_t i = 0; i < groups; ++i) {
    HElement* ge = FindIntTagGroup(group, 3 + i);
    auto g = std::make_unique<HCineSyncGroup>();
    HCineFrameEntry first;
    HCineFrameEntry last;
    int32_t tables = 0;
    if (!ge || !GetEntryItem(ge, 1, first) || !GetEntryItem(ge, 2, last) || !GetInt(ge, 3, tables) || tables < 0 ||
        tables > HCineSyncGroup::kMaxTables) {
      ok = false;
      continue;
    }
    // The reference comes from the saved entries and is not derived from the tables again.
    g->SetReferenceEntries(first, last);
    for (int32_t j = 0; j < tables; ++j) {
      std::unique_ptr<HCineFrameTable> t = ReadTable(FindIntTagGroup(ge, 4 + j), file);
      // ok stands last so that each table is still read and added after an earlier failure, while
      // a false result is kept.
      ok = t && g->AddTable(std::move(t)) && ok;
    }
    m_groups.push_back(std::move(g));
  }
  if (!ok) Clear();
  return ok;
}
