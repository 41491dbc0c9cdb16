/*
 * Stores rulers as numbered groups under a parent element and rebuilds them from there. Each group
 * holds the method code under tag 0 and the ruler's shapes from tag 10 on; reading uses the code
 * to create the ruler, which then says which shapes to expect.
 */
#include "zivudid/component/measure/calipers/HRulerStore.h"


#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

constexpr int32_t kMethodTag = 0;
constexpr int32_t kFirstShapeTag = 10;
constexpr int32_t kMaxShapes = static_cast<int32_t>(kRulerShapeSlots);

}  // namespace

// Stops at the first shape that fails; shapes beyond the slot count are not written.
bool WriteRulerShapes(const HRuler& ruler, HElement* group) {
  bool ok = group != nullptr;
  const auto shapes = ruler.CreatePersistShapes();
  for (size_t k = 0; ok && k < shapes.size() && k < static_cast<size_t>(kMaxShapes); ++k)
    ok = shapes[k]->WriteTo(group, kFirstShapeTag + static_cast<int32_t>(k)) && ok;
  return ok;
}

// All or nothing: one missing or unreadable shape empties every slot, so no caller gets a partial
// set.
bool ReadRulerShapes(const HRuler& ruler, HElement* group, HRulerShapeSlots& slots) {
  for (auto& slot : slots) slot.reset();
  if (!group) return false;
  auto shapes = ruler.CreatePersistShapes();
  for (size_t k = 0; k < shapes.size() && k < kRulerShapeSlots; ++k) {
    const int32_t tag = kFirstShapeTag + static_cast<int32_t>(k);
    if (!FindIntTagGroup(group, tag) || !shapes[k]->ReadFrom(group, tag)) {
      for (auto& slot : slots) slot.reset();
      return false;
    }
    slots[k] = std::move(shapes[k]);
  }
  return true;
}

// Takes the slots up to the first empty one. The pointers are borrowed, so the slots must live
// through the call.
void RestoreRulerFromShapes(HRuler& ruler, const HRulerShapeSlots& slots) {
  std::vector<const HShapePersistObject*> read;
  for (const auto& slot : slots) {
    if (!slot) break;
    read.push_back(slot.get());
  }
  ruler.RestoreShapes(read);
}

bool RestoreRulerShapes(HRuler& ruler, HElement* group) {
  HRulerShapeSlots slots;
  // Everything is read before the ruler is touched, so a failed read leaves it unchanged.
  if (!ReadRulerShapes(ruler, group, slots)) return false;
  RestoreRulerFromShapes(ruler, slots);
  return true;
}

bool WriteRulers(const std::vector<const HRuler*>& rulers, HElement* parent) {
  if (!parent) return false;
  bool ok = true;
  int32_t index = 0;
  for (const HRuler* ruler : rulers) {
    if (!ruler || index >= kMaxStoredRulers) continue;
    // Counted only for rulers that are stored: skipped nulls leave no gap, at which reading would
    // stop.
    const HIntIDTag id(index++);
    auto* group = new HGroupElement(TAG_KIND_INT, &id);
    if (!parent->AddChild(group)) {
      // The group was refused, so it still belongs to this function.
      delete group;
      return false;
    }
    const auto method = static_cast<uint32_t>(ruler->GetMethod());
    // Low byte first, whatever the machine's own order: 0x1234 is stored as 34 12 00 00.
    const uint8_t bytes[4] = {static_cast<uint8_t>(method), static_cast<uint8_t>(method >> 8),
                              static_cast<uint8_t>(method >> 16), static_cast<uint8_t>(method >> 24)};
    ok = AddIntTagValue(bytes, 4, kMethodTag, group) && ok;
    // The call stands before ok, so the shapes are written even if the method code failed.
    ok = WriteRulerShapes(*ruler, group) && ok;
  }
  return ok;
}

// The first missing group ends the reading, while a group with a bad method code or unreadable
// shapes is only skipped. The result can therefore be shorter than what is stored, and a ruler's
// position need not equal its tag.
std::vector<std::unique_ptr<HRuler>> RestoreRulers(HObject* owner, HRulerView* view, HElement* parent) {
  std::vector<std::unique_ptr<HRuler>> rulers;
  for (int32_t index = 0; parent && index < kMaxStoredRulers; ++index) {
    HGroupElement* group = FindIntTagGroup(parent, index);
    if (!group) break;
    HElement* e = group->FindChild(HIntIDTag(kMethodTag));
    uint8_t bytes[4];
    if (!e || e->IsGroup() || e->GetLength() != 4 || !GetIntTagValue(bytes, 4, kMethodTag, group)) continue;
    HRulerStartInfo request;
    request.methodCode = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                              static_cast<uint32_t>(bytes[2]) << 16 |
                                              static_cast<uint32_t>(bytes[3]) << 24);
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(owner, view, request));
    if (ruler && RestoreRulerShapes(*ruler, group)) rulers.push_back(std::move(ruler));
  }
  return rulers;
}
