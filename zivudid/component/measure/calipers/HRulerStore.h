#pragma once
// The rulers of an image as its file keeps them: under the parent, one
// group per ruler (tags 0, 1, ...), holding the ruler's method code (tag 0,
// 32-bit little-endian) and its shapes, shape k under tag 10 + k.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

class HElement;

// More rulers than this on one image are not read back.
constexpr int32_t kMaxStoredRulers = 64;

// Room for the shapes of one ruler (tags 10 to 17), filled from the front.
constexpr size_t kRulerShapeSlots = 8;
using HRulerShapeSlots = std::array<std::unique_ptr<HShapePersistObject>, kRulerShapeSlots>;

bool WriteRulerShapes(const HRuler& ruler, HElement* group);
// Reads the shapes the ruler's own kind keeps into the slots, drawing
// nothing yet; false, slots empty, when a stored shape does not read whole.
bool ReadRulerShapes(const HRuler& ruler, HElement* group, HRulerShapeSlots& slots);
// The ruler drawn finished from shapes read for its kind; it keeps copies,
// so the slots may go afterwards.
void RestoreRulerFromShapes(HRuler& ruler, const HRulerShapeSlots& slots);
// Both of the above at once.
bool RestoreRulerShapes(HRuler& ruler, HElement* group);

bool WriteRulers(const std::vector<const HRuler*>& rulers, HElement* parent);
// New finished rulers on the view for the stored ones that read whole;
// groups of methods without a ruler are passed over.
std::vector<std::unique_ptr<HRuler>> RestoreRulers(HObject* owner, HRulerView* view, HElement* parent);
