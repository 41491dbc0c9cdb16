#include "zivudid/framework/simulator/HPatternManager.h"

#include "zivudid/framework/simulator/HGraphObject.h"

void HPatternManager::AddDirty(HGraphObject* object) {
  HRegion gone = object->PatternRegion().Subtracted(object->VisibleRegion());
  m_dirty.UnionWith(gone);
}

void HPatternManager::AddDirtyRegion(HGraphObject* object, const HRegion& region) {
  m_dirty.UnionWith(region);
  object->PatternRegion().Assign(object->VisibleRegion());
}

void HPatternManager::RepaintRange(HGraphObject* first, HGraphObject* last) {
  if (!first) return;
  std::vector<HGraphObject*> order = GraphTreeOrder(first);
  for (HGraphObject* o : order) {
    if (!o->IsShown() || o->IsGroup()) continue;
    AddDirty(o);
    o->PatternRegion().Assign(o->VisibleRegion());
    if (o == last) break;
  }
  // Without layer buffers there is nothing to repaint.
  m_dirty.Clear();
}
