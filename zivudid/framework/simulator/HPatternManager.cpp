#include "zivudid/framework/simulator/HPatternManager.h"

#include <algorithm>

#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
HBitPtnBase* AsPattern(HGraphObject* o) { return dynamic_cast<HBitPtnBase*>(o); }
}  // namespace

HPatternManager::HPatternManager(HOutputDevice* device, int32_t width, int32_t height, HGraphObject* screen)
    : m_device(device), m_width(width), m_height(height), m_screen(screen) {
  m_entries.reserve(kMaxEntries);
  m_entries.emplace_back();
}

HPatternManager::~HPatternManager() = default;

bool HPatternManager::IsPattern(HGraphObject* o) { return AsPattern(o) != nullptr; }

bool HPatternManager::IsOrdinary(HGraphObject* o) const {
  if (!o->IsShown() || o->IsGroup()) return false;
  if (HBitPtnBase* p = AsPattern(o)) return IndexOfOwner(p->EntryOwner()) < 0;
  return true;
}

void HPatternManager::Order(std::vector<HGraphObject*>& order, std::unordered_map<HGraphObject*, size_t>& place) const {
  order = GraphTreeOrder(m_screen);
  place.clear();
  for (size_t i = 0; i < order.size(); ++i) place[order[i]] = i;
}

int32_t HPatternManager::IndexOfOwner(const HBitPtnBase* pattern) const {
  for (int32_t i = 1; i < EntryCount(); ++i)
    if (m_entries[i].owner == pattern) return i;
  return -1;
}

int32_t HPatternManager::FindEntry(HGraphObject* object) {
  if (EntryCount() == 1) return 0;
  std::vector<HGraphObject*> order;
  std::unordered_map<HGraphObject*, size_t> place;
  Order(order, place);
  auto at = place.find(object);
  if (at == place.end()) return 0;
  int32_t k = 0;
  for (int32_t i = 1; i < EntryCount(); ++i) {
    auto o = place.find(m_entries[i].owner);
    if (o == place.end() || o->second >= at->second) break;
    k = i;
  }
  return k;
}

uint32_t HPatternManager::GetColorAt(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  for (int32_t k = EntryCount() - 1; k >= 0; --k) {
    if (!m_entries[k].buffer) continue;
    uint32_t p = m_entries[k].buffer->GetPixel(x, y);
    if (p != kTransparent) return p;
  }
  return 0;
}

void HPatternManager::ComposePixel(int32_t x, int32_t y) {
  if (!m_device || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  for (int32_t k = EntryCount() - 1; k >= 0; --k) {
    const Entry& e = m_entries[k];
    if (e.buffer) {
      uint32_t p = e.buffer->GetPixel(x, y);
      if (p != kTransparent) {
        m_device->SetPixelUnderCursor(x, y, p);
        return;
      }
    }
    if (e.owner) {
      const HRect* r = e.owner->GetMapRect();
      HPatternCoverageMap* map = e.owner->GetCoverageMap();
      if (r && map && r->ContainsPoint(x, y) && map->CountAt(x - r->left, y - r->top) != 0) {
        m_device->SetPixelUnderCursor(x, y, e.owner->GetColor());
        return;
      }
    }
  }
}

void HPatternManager::CreateLayer(int32_t k) {
  m_entries[k].buffer = std::make_unique<HBufferDevice>(kTransparent, m_width, m_height);
}

std::vector<int32_t> HPatternManager::FitLayers() {
  std::vector<int32_t> created;
  std::vector<HGraphObject*> order;
  std::unordered_map<HGraphObject*, size_t> place;
  Order(order, place);
  std::vector<bool> needs(m_entries.size(), false);
  int32_t k = 0;
  for (HGraphObject* o : order) {
    if (k + 1 < EntryCount() && o == m_entries[k + 1].owner) {
      ++k;
      continue;
    }
    if (IsOrdinary(o)) needs[k] = true;
  }
  for (int32_t i = 0; i < EntryCount(); ++i) {
    if (needs[i] && !m_entries[i].buffer) {
      CreateLayer(i);
      created.push_back(i);
    } else if (!needs[i] && m_entries[i].buffer) {
      m_entries[i].buffer.reset();
      m_entries[i].dirty.Clear();
    }
  }
  return created;
}

bool HPatternManager::Attach(HBitPtnBase* pattern) {
  if (!pattern || IndexOfOwner(pattern) > 0) return pattern != nullptr;
  // The table has a fixed size; a pattern that finds no room is drawn as an
  // ordinary object instead.
  if (EntryCount() >= kMaxEntries) return false;
  const int32_t a = FindEntry(pattern) + 1;
  Entry e;
  e.owner = pattern;
  m_entries.insert(m_entries.begin() + a, std::move(e));
  // Only the spans next to the new entry change.
  std::vector<int32_t> created = FitLayers();
  RepaintLayer(a - 1);
  RepaintLayer(a);
  for (int32_t k : created)
    if (k != a && k != a - 1) RepaintLayer(k);
  return true;
}

void HPatternManager::Detach(HBitPtnBase* pattern) {
  const int32_t i = IndexOfOwner(pattern);
  if (i <= 0) return;
  m_entries[i - 1].dirty.UnionWith(m_entries[i].dirty);
  m_entries.erase(m_entries.begin() + i);
  std::vector<int32_t> created = FitLayers();
  RepaintLayer(i - 1);
  for (int32_t k : created)
    if (k != i - 1) RepaintLayer(k);
}

void HPatternManager::PaintInto(int32_t k, HGraphObject* object, const HRegion& clip) {
  if (clip.IsEmpty()) return;
  HPainter painter(m_entries[k].buffer.get(), this, &clip, object->GetX(), object->GetY());
  object->Paint(painter);
}

void HPatternManager::RepaintLayer(int32_t k, HGraphObject* stop) {
  if (k < 0 || k >= EntryCount() || !m_entries[k].buffer) return;
  Entry& e = m_entries[k];
  e.buffer->FillRect(0, 0, m_width - 1, m_height - 1, kTransparent);
  e.dirty.Clear();
  std::vector<HGraphObject*> order;
  std::unordered_map<HGraphObject*, size_t> place;
  Order(order, place);
  size_t from = 0;
  if (e.owner) {
    auto at = place.find(e.owner);
    if (at == place.end()) return;
    from = at->second + 1;
  }
  HBitPtnBase* next = k + 1 < EntryCount() ? m_entries[k + 1].owner : nullptr;
  const HRegion screen(HRect(0, 0, m_width, m_height));
  for (size_t i = from; i < order.size(); ++i) {
    HGraphObject* o = order[i];
    if (o == next) break;
    if (!IsOrdinary(o)) continue;
    if (stop) {
      PaintInto(k, o, HRegion(o->GetRect()).Intersected(screen));
    } else {
      PaintInto(k, o, o->ShapeRegion().Intersected(o->VisibleRegion()));
    }
    o->PatternRegion().Assign(o->VisibleRegion());
    if (o == stop) break;
  }
}

void HPatternManager::RepaintAllLayers() {
  for (int32_t k = EntryCount() - 1; k >= 0; --k) RepaintLayer(k);
}

void HPatternManager::AddDirty(HGraphObject* object) {
  HRegion recorded;
  object->GetPatternRegion(recorded);
  HRegion gone = recorded.Subtracted(object->VisibleRegion());
  if (!gone.IsEmpty()) m_entries[FindEntry(object)].dirty.UnionWith(gone);
}

void HPatternManager::AddDirtyRegion(HGraphObject* object, const HRegion& region) {
  m_entries[FindEntry(object)].dirty.UnionWith(region);
  object->PatternRegion().Assign(object->VisibleRegion());
}

void HPatternManager::RepaintRange(HGraphObject* first, HGraphObject* last) {
  if (!first) return;
  if (EntryCount() == 1 && !m_entries[0].buffer) {
    // No layer exists: only keep the pattern regions in step.
    for (HGraphObject* o : GraphTreeOrder(first)) {
      if (!o->IsShown() || o->IsGroup()) continue;
      o->PatternRegion().Assign(o->VisibleRegion());
      if (o == last) break;
    }
    m_entries[0].dirty.Clear();
    return;
  }
  std::vector<HGraphObject*> order;
  std::unordered_map<HGraphObject*, size_t> place;
  Order(order, place);
  auto at = place.find(first);
  if (at == place.end()) return;
  for (size_t i = at->second; i < order.size(); ++i) {
    HGraphObject* o = order[i];
    if (IsOrdinary(o)) {
      AddDirty(o);
      // A see-through object's old pixels in its layer go before anything
      // in the layer paints again.
      if (o->IsSeeThrough() && !o->DirtyRegion().IsEmpty())
        m_entries[FindEntry(o)].dirty.UnionWith(o->DirtyRegion().Intersected(o->ShapeRegion()));
      o->PatternRegion().Assign(o->VisibleRegion());
    }
    if (o == last) break;
  }
  PaintRange(FindEntry(first), first, last);
}

int32_t HPatternManager::PaintRange(int32_t k, HGraphObject* first, HGraphObject* last) {
  for (int32_t i = k; i < EntryCount(); ++i) {
    Entry& e = m_entries[i];
    if (!e.buffer || e.dirty.IsEmpty()) continue;
    HPainter painter(e.buffer.get(), this, &e.dirty, 0, 0);
    painter.SetBackColor(kTransparent);
    painter.FillRect(0, 0, m_width - 1, m_height - 1);
    e.dirty.Clear();
  }
  std::vector<HGraphObject*> order;
  std::unordered_map<HGraphObject*, size_t> place;
  Order(order, place);
  auto at = place.find(first);
  if (at == place.end()) return k;
  int32_t cur = k;
  for (size_t i = at->second; i < order.size(); ++i) {
    HGraphObject* o = order[i];
    if (cur + 1 < EntryCount() && o == m_entries[cur + 1].owner) {
      ++cur;
    } else if (IsOrdinary(o) && !o->DirtyRegion().IsEmpty()) {
      if (!m_entries[cur].buffer) {
        // A span that was empty gets its buffer with all of its objects.
        CreateLayer(cur);
        RepaintLayer(cur);
      } else {
        PaintInto(cur, o, o->DirtyRegion().Intersected(o->ShapeRegion()));
      }
    }
    if (o == last) break;
  }
  return cur;
}
