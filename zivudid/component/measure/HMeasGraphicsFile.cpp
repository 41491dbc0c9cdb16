#include "zivudid/component/measure/HMeasGraphicsFile.h"

#include <algorithm>
#include <string>

#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace HMeasGraphicsFile {
namespace {

constexpr int32_t kRulersTag = 10;
constexpr int32_t kFirstItemTag = 11;
constexpr int32_t kNoImageArea = -1;
// Callers that cannot size a value reserve this much for it.
constexpr int32_t kReservedValueBytes = 512;

HGroupElement* AddGroup(HElement* parent, int32_t tag) {
  const HIntIDTag id(tag);
  auto* group = new HGroupElement(TAG_KIND_INT, &id);
  if (parent->AddChild(group)) return group;
  delete group;
  return nullptr;
}

bool AddLE32(HElement* group, int32_t tag, int32_t value) {
  uint8_t b[4];
  PutLE32(b, static_cast<uint32_t>(value));
  return AddIntTagValue(b, 4, tag, group);
}

bool AddText(HElement* group, int32_t tag, const std::string& text) {
  return AddIntTagValue(text.c_str(), static_cast<int32_t>(text.size() + 1), tag, group);
}

// A value element of exactly n bytes in memory.
const HSingleElement* Value(HElement* group, int32_t tag, uint32_t n) {
  HElement* e = group ? group->FindChild(HIntIDTag(tag)) : nullptr;
  if (!e || e->IsGroup() || e->IsIndex() || e->GetLength() != n) return nullptr;
  return static_cast<const HSingleElement*>(e);
}

bool ReadLE32(HElement* group, int32_t tag, int32_t& value) {
  const HSingleElement* e = Value(group, tag, 4);
  if (!e) return false;
  value = static_cast<int32_t>(GetLE32(e->GetValue()));
  return true;
}

// A count element between 0 and the most records read back.
bool ReadCount(HElement* group, int32_t tag, int32_t& count) {
  return ReadLE32(group, tag, count) && count >= 0 && count <= kMaxRecords;
}

// A text with its NUL, at most kMaxText bytes; null when absent or not
// ended.
std::unique_ptr<std::string> ReadText(HElement* group, int32_t tag) {
  HElement* e = group->FindChild(HIntIDTag(tag));
  if (!e || e->IsGroup() || e->IsIndex() || e->GetLength() < 1 || e->GetLength() > kMaxText) return nullptr;
  const uint8_t* p = static_cast<const HSingleElement*>(e)->GetValue();
  const size_t n = e->GetLength();
  if (p[n - 1] != 0) return nullptr;
  return std::make_unique<std::string>(reinterpret_cast<const char*>(p));
}

bool WriteRuler(const HRuler& ruler, int32_t index, HElement* rulers) {
  HGroupElement* r = AddGroup(rulers, index);
  if (!r) return false;
  bool ok = AddLE32(r, 0, 0);
  ok = AddLE32(r, 1, ruler.GetMethod()) && ok;
  ok = AddLE32(r, 2, kNoImageArea) && ok;
  const uint8_t none[2] = {0, 0};
  ok = AddIntTagValue(none, 2, 3, r) && ok;
  ok = AddLE32(r, 4, 0) && ok;
  return WriteRulerShapes(ruler, r) && ok;
}

bool WriteController(const SavedController& controller, int32_t index, HElement* controllers) {
  HGroupElement* c = AddGroup(controllers, index);
  if (!c) return false;
  bool ok = AddText(c, 0, "");
  // The controller's values: B its number, C its operation, then A its key.
  ok = AddLE32(c, 1, controller.number) && ok;
  ok = AddLE32(c, 2, controller.operation) && ok;
  ok = AddLE32(c, 3, controller.key) && ok;
  HGroupElement* rulers = AddGroup(c, kRulersTag);
  if (!rulers) return false;
  ok = AddLE32(rulers, 0, static_cast<int32_t>(controller.rulers.size())) && ok;
  for (size_t j = 0; j < controller.rulers.size(); ++j)
    if (controller.rulers[j]) ok = WriteRuler(*controller.rulers[j], static_cast<int32_t>(j + 1), rulers) && ok;
  return ok;
}

bool WriteItem(const HMeasResultItem& item, int32_t tag, HElement* parent) {
  HGroupElement* g = AddGroup(parent, tag);
  if (!g) return false;
  bool ok = true;
  if (item.key) ok = AddText(g, 0, *item.key) && ok;
  ok = AddIntTagValue(&item.shown, 1, 1, g) && ok;
  if (item.label) ok = AddText(g, 2, *item.label) && ok;
  if (item.kind != 0) ok = AddLE32(g, 4, item.kind) && ok;
  if (item.unit != 0) ok = AddLE32(g, 5, item.unit) && ok;
  if (item.value) {
    ok = AddLE32(g, 6, item.value->type) && ok;
    int32_t reported = 0;
    if (!GetMeasValueBlobSize(item.value.get(), &reported)) reported = kReservedValueBytes;
    std::vector<uint8_t> bytes;
    // A value that needs more room than it reported keeps only its type.
    if (EncodeMeasValue(item.value.get(), bytes) && bytes.size() <= static_cast<size_t>(reported)) {
      ok = AddLE32(g, 7, static_cast<int32_t>(bytes.size())) && ok;
      if (!bytes.empty()) ok = AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), 8, g) && ok;
    }
  }
  ok = AddLE32(g, 9, static_cast<int32_t>(item.properties.size())) && ok;
  if (!item.properties.empty()) {
    std::vector<uint8_t> pairs(item.properties.size() * kMeasResultItemPropertyBytes);
    for (size_t k = 0; k < item.properties.size(); ++k) {
      PutLE32(&pairs[k * 8], static_cast<uint32_t>(item.properties[k].id));
      PutLE32(&pairs[k * 8 + 4], static_cast<uint32_t>(item.properties[k].data));
    }
    ok = AddIntTagValue(pairs.data(), static_cast<int32_t>(pairs.size()), 10, g) && ok;
  }
  return ok;
}

bool WriteResultGroup(const HMeasResultGroup& group, int32_t tag, HElement* parent) {
  HGroupElement* g = AddGroup(parent, tag);
  if (!g) return false;
  bool ok = AddLE32(g, 0, group.id);
  ok = AddIntTagValue(&group.valid, 1, 1, g) && ok;
  ok = AddLE32(g, 2, group.word1) && ok;
  ok = AddLE32(g, 3, group.state) && ok;
  ok = AddLE32(g, 4, static_cast<int32_t>(group.operationIds.size())) && ok;
  if (!group.operationIds.empty()) {
    std::vector<uint8_t> ids(group.operationIds.size() * 4);
    for (size_t k = 0; k < group.operationIds.size(); ++k)
      PutLE32(&ids[k * 4], static_cast<uint32_t>(group.operationIds[k]));
    ok = AddIntTagValue(ids.data(), static_cast<int32_t>(ids.size()), 5, g) && ok;
  }
  ok = AddLE32(g, 6, group.count) && ok;
  ok = AddLE32(g, 10, static_cast<int32_t>(group.items.size())) && ok;
  for (size_t k = 0; k < group.items.size(); ++k)
    ok = WriteItem(group.items[k], kFirstItemTag + static_cast<int32_t>(k), g) && ok;
  return ok;
}

// A chart's result kept as a result group of one item: the id, the shown
// flag, the place as value 2 and the chart kind as the item's value 4.
HMeasResultGroup AsResultGroup(const HMeasGraphResultGroup& result) {
  HMeasResultGroup group;
  group.id = result.measurementId;
  group.valid = static_cast<uint8_t>(result.show);
  group.word1 = result.place;
  HMeasResultItem item;
  item.kind = result.graphType;
  item.value = CloneMeasValue(result.value.get());
  group.items.push_back(std::move(item));
  return group;
}

// The item, or false when it holds no value that reads whole.
bool ReadItem(HElement* g, HMeasResultItem& item) {
  int32_t type = 0, size = 0;
  const HSingleElement* shown = Value(g, 1, 1);
  if (!shown || !ReadLE32(g, 6, type) || !ReadLE32(g, 7, size) || size < 0 || size > kMaxValueBytes) return false;
  const HSingleElement* bytes = size > 0 ? Value(g, 8, static_cast<uint32_t>(size)) : nullptr;
  if (size > 0 && !bytes) return false;
  if (!DecodeMeasValue(item.value, bytes ? bytes->GetValue() : nullptr, size, type) || !item.value) return false;
  item.shown = shown->GetValue()[0];
  item.key = ReadText(g, 0);
  item.label = ReadText(g, 2);
  if (!ReadLE32(g, 4, item.kind)) item.kind = 0;
  if (!ReadLE32(g, 5, item.unit)) item.unit = 0;
  int32_t pairs = 0;
  if (ReadCount(g, 9, pairs) && pairs > 0) {
    const HSingleElement* p = Value(g, 10, static_cast<uint32_t>(pairs) * kMeasResultItemPropertyBytes);
    for (int32_t k = 0; p && k < pairs; ++k)
      item.properties.push_back({static_cast<int32_t>(GetLE32(p->GetValue() + k * 8)),
                                 static_cast<int32_t>(GetLE32(p->GetValue() + k * 8 + 4))});
  }
  return true;
}

bool ReadResultGroups(HElement* parent, std::vector<HMeasResultItemList>& out) {
  int32_t n = 0;
  if (!ReadCount(parent, 0, n)) return false;
  for (int32_t i = 1; i <= n; ++i) {
    HGroupElement* g = FindIntTagGroup(parent, i);
    HMeasResultItemList group;
    int32_t ids = 0, items = 0;
    const HSingleElement* valid = Value(g, 1, 1);
    if (!g || !valid || !ReadLE32(g, 0, group.id) || !ReadLE32(g, 2, group.word1) || !ReadLE32(g, 3, group.state) ||
        !ReadCount(g, 4, ids) || !ReadCount(g, 10, items))
      continue;
    group.valid = valid->GetValue()[0];
    if (!ReadLE32(g, 6, group.count)) group.count = 1;
    if (const HSingleElement* e = ids > 0 ? Value(g, 5, static_cast<uint32_t>(ids) * 4) : nullptr)
      for (int32_t k = 0; k < ids; ++k) group.operationIds.push_back(static_cast<int32_t>(GetLE32(e->GetValue() + k * 4)));
    group.name = std::make_unique<std::string>();
    for (int32_t k = 0; k < items; ++k) {
      HMeasResultItem item;
      if (HGroupElement* ig = FindIntTagGroup(g, kFirstItemTag + k); ig && ReadItem(ig, item))
        group.items.push_back(std::move(item));
    }
    if (!group.items.empty()) out.push_back(std::move(group));
  }
  return true;
}

bool ReadControllers(HElement* parent, HObject* owner, HRulerView* view, std::vector<HFrmControllerData>& out) {
  int32_t n = 0;
  if (!ReadCount(parent, 0, n)) return false;
  for (int32_t i = 1; i <= n; ++i) {
    HGroupElement* c = FindIntTagGroup(parent, i);
    HFrmControllerData data;
    int32_t count = 0;
    // A controller that is there but lacks one of its values is a damaged
    // group, not a measurement left out: nothing of the group is restored.
    if (!c) continue;
    if (!ReadLE32(c, 1, data.b) || !ReadLE32(c, 2, data.c) || !ReadLE32(c, 3, data.a)) return false;
    HGroupElement* rulers = FindIntTagGroup(c, kRulersTag);
    if (!rulers || !ReadCount(rulers, 0, count)) continue;
    // A measurement is restored with all its rulers' values or not at all.
    bool whole = true;
    for (int32_t j = 1; j <= count; ++j) {
      HGroupElement* r = FindIntTagGroup(rulers, j);
      if (!r) continue;
      HFrmControllerEntry entry;
      const HSingleElement* narrow = Value(r, 3, 2);
      whole = ReadLE32(r, 0, entry.values[0]) && ReadLE32(r, 1, entry.values[HFrmControllerEntry::kMethod]) &&
              ReadLE32(r, 2, entry.values[HFrmControllerEntry::kImageArea]) && narrow && ReadLE32(r, 4, entry.values[4]);
      if (!whole) break;
      entry.values[3] = static_cast<int16_t>(GetLE16(narrow->GetValue()));
      HRulerRequest request;
      request.methodCode = entry.values[HFrmControllerEntry::kMethod];
      entry.ruler.reset(CreateCaliperRuler(owner, view, request));
      if (entry.ruler && ReadRulerShapes(*entry.ruler, r, entry.objects)) data.entries.push_back(std::move(entry));
    }
    if (whole && !data.entries.empty()) out.push_back(std::move(data));
  }
  return true;
}

}  // namespace

std::vector<SavedController> CollectControllers(const std::vector<const HRuler*>& rulers,
                                                const std::vector<HFrmControllerRecord>& described) {
  std::vector<SavedController> out;
  for (const HRuler* r : rulers) {
    if (!r) continue;
    const auto measurement = std::find_if(described.begin(), described.end(), [r](const HFrmControllerRecord& m) {
      return std::any_of(m.rulers.begin(), m.rulers.end(),
                         [r](const HMeasRulerRecord& d) { return d.key == r->GetKey(); });
    });
    const int32_t key = measurement != described.end() ? measurement->key : r->GetKey();
    auto same = std::find_if(out.begin(), out.end(), [key](const SavedController& c) { return c.key == key; });
    if (same == out.end()) {
      SavedController c;
      c.key = key;
      const HBasicControllerInterface* owner = r->Controller();
      if (measurement != described.end()) {
        c.number = measurement->number;
        c.operation = measurement->operationId;
      } else if (!owner || !owner->GetSavedIdentity(c.number, c.operation)) {
        c.number = r->GetGroup();
        c.operation = r->GetOperation() > 0 ? r->GetOperation() : -1;
      }
      same = out.insert(out.end(), std::move(c));
    }
    same->rulers.push_back(r);
  }
  return out;
}

bool Write(const std::vector<SavedController>& measurements, const std::vector<HMeasResultGroup>& groups,
           HElement* dataSet, int32_t mode, const std::vector<HMeasGraphResultGroup>& assigned) {
  if (!dataSet) return false;
  if (measurements.empty() && groups.empty()) return true;
  HGroupElement* top = AddGroup(dataSet, kGroup);
  if (!top) return false;
  bool ok = AddLE32(top, kVersion, kVersionValue);
  ok = AddLE32(top, kMode, mode) && ok;
  HGroupElement* controllers = AddGroup(top, kControllers);
  if (!controllers) return false;
  ok = AddLE32(controllers, 0, static_cast<int32_t>(measurements.size())) && ok;
  for (size_t i = 0; i < measurements.size(); ++i)
    if (!measurements[i].rulers.empty())
      ok = WriteController(measurements[i], static_cast<int32_t>(i + 1), controllers) && ok;
  HGroupElement* results = AddGroup(top, kResultGroups);
  if (!results) return false;
  ok = AddLE32(results, 0, static_cast<int32_t>(groups.size())) && ok;
  for (size_t i = 0; i < groups.size(); ++i)
    ok = WriteResultGroup(groups[i], static_cast<int32_t>(i + 1), results) && ok;
  if (assigned.empty()) return ok;
  HGroupElement* charts = AddGroup(top, kAssignedResults);
  if (!charts) return false;
  ok = AddLE32(charts, 0, static_cast<int32_t>(assigned.size())) && ok;
  for (size_t i = 0; i < assigned.size(); ++i)
    ok = WriteResultGroup(AsResultGroup(assigned[i]), static_cast<int32_t>(i + 1), charts) && ok;
  return ok;
}

bool ReadState(HElement* dataSet, HObject* owner, HRulerView* view, HFrmMeasState& state) {
  HGroupElement* top = dataSet ? FindIntTagGroup(dataSet, kGroup) : nullptr;
  HFrmMeasState read;
  if (!top || !ReadLE32(top, kVersion, read.version) || !ReadLE32(top, kMode, read.mode)) return false;
  HGroupElement* controllers = FindIntTagGroup(top, kControllers);
  HGroupElement* results = FindIntTagGroup(top, kResultGroups);
  HGroupElement* assigned = FindIntTagGroup(top, kAssignedResults);
  if (controllers && !ReadControllers(controllers, owner, view, read.controllers)) return false;
  if (results && !ReadResultGroups(results, read.resultLists)) return false;
  std::vector<HMeasResultItemList> assignedLists;
  if (assigned && !ReadResultGroups(assigned, assignedLists)) return false;
  for (const HMeasResultItemList& list : assignedLists) {
    auto entry = std::make_unique<HFrmAssignedResult>();
    entry->result.measurementId = list.id;
    entry->result.show = list.valid;
    entry->result.place = static_cast<int16_t>(list.word1);
    entry->result.graphType = list.items.front().kind;
    entry->result.value = CloneMeasValue(list.items.front().value.get());
    read.objects.push_back(std::move(entry));
  }
  state = std::move(read);
  return true;
}

void ApplyState(HFrmMeasState& state, Contents& out) {
  Contents applied;
  applied.mode = state.mode;
  for (HFrmControllerData& controller : state.controllers) {
    RestoredController back;
    back.key = controller.a;
    back.number = controller.b;
    back.operation = controller.c;
    for (HFrmControllerEntry& entry : controller.entries) {
      if (!entry.ruler) continue;
      RestoreRulerFromShapes(*entry.ruler, entry.objects);
      back.rulers.push_back(entry.ruler.get());
      applied.rulers.push_back(std::move(entry.ruler));
    }
    if (!back.rulers.empty()) applied.controllers.push_back(std::move(back));
  }
  if (state.mode == 0)
    for (const HMeasResultItemList& list : state.resultLists) applied.groups.push_back(list);
  if (state.mode == 1 || state.mode == 2)
    for (const auto& object : state.objects)
      if (const auto* entry = dynamic_cast<const HFrmAssignedResult*>(object.get())) applied.assigned.push_back(entry->result);
  out = std::move(applied);
}

bool Read(HElement* dataSet, HObject* owner, HRulerView* view, Contents& out) {
  HFrmMeasState state;
  if (!ReadState(dataSet, owner, view, state)) return false;
  ApplyState(state, out);
  state.Release();
  return true;
}

}  // namespace HMeasGraphicsFile
