#pragma once
// The screen's pattern manager: the layer table the bit patterns are
// composed through, and the background source of anti-aliased drawing.
// Entries are ordered bottom to top in paint order; entry k holds the
// ordinary objects painted after its owner pattern and before the next
// entry's owner, in a layer buffer (transparent = 0xFFFFFFFF) that exists
// only while that span has something in it.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HRegion.h"

class HGraphObject;
class HBitPtnBase;

class HPatternManager : public HBackgroundSource {
 public:
  static constexpr int32_t kMaxEntries = 100;
  static constexpr uint32_t kTransparent = 0xFFFFFFFFu;

  HPatternManager(HOutputDevice* device, int32_t width, int32_t height, HGraphObject* screen);
  ~HPatternManager() override;

  // The first layer pixel that is not transparent, top down; 0 when none.
  uint32_t GetColorAt(int32_t x, int32_t y) override;
  // False when the table is full (the pattern stays an ordinary object).
  bool Attach(HBitPtnBase* pattern);
  void Detach(HBitPtnBase* pattern);
  void ComposePixel(int32_t x, int32_t y);
  void RepaintLayer(int32_t k, HGraphObject* stop = nullptr);
  void RepaintAllLayers();
  void AddDirty(HGraphObject* object);
  void AddDirtyRegion(HGraphObject* object, const HRegion& region);
  void RepaintRange(HGraphObject* first, HGraphObject* last);
  int32_t PaintRange(int32_t k, HGraphObject* first, HGraphObject* last);
  int32_t FindEntry(HGraphObject* object);
  int32_t IndexOfOwner(const HBitPtnBase* pattern) const;

  int32_t EntryCount() const { return static_cast<int32_t>(m_entries.size()); }
  bool HasLayer(int32_t k) const { return k >= 0 && k < EntryCount() && m_entries[k].buffer != nullptr; }
  const HRegion& DirtyRegion(int32_t k = 0) const { return m_entries[k].dirty; }
  // Shown, not a group, and not a pattern standing in the table.
  bool IsOrdinary(HGraphObject* object) const;
  // A bit pattern, whether it stands in a table or not.
  static bool IsPattern(HGraphObject* object);

 private:
  struct Entry {
    HBitPtnBase* owner = nullptr;
    std::unique_ptr<HBufferDevice> buffer;
    HRegion dirty;
  };
  // Paint order of the screen's tree and each object's place in it.
  void Order(std::vector<HGraphObject*>& order, std::unordered_map<HGraphObject*, size_t>& place) const;
  // Gives a buffer to every entry whose span holds an ordinary object and
  // takes it from the others; answers the entries that got a new one.
  std::vector<int32_t> FitLayers();
  void CreateLayer(int32_t k);
  void PaintInto(int32_t k, HGraphObject* object, const HRegion& clip);

  HOutputDevice* m_device;
  int32_t m_width, m_height;
  HGraphObject* m_screen;
  std::vector<Entry> m_entries;
};
