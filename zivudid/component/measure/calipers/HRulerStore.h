#pragma once
// The rulers of an image as its file keeps them: under the parent, one
// group per ruler (tags 0, 1, ...), holding the ruler's method code (tag 0,
// 32-bit little-endian) and its shapes, shape k under tag 10 + k.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

class HElement;

// More rulers than this on one image are not read back.
constexpr int32_t kMaxStoredRulers = 64;

bool WriteRulerShapes(const HRuler& ruler, HElement* group);
// Reads the shapes the ruler's own kind keeps and draws them as finished;
// false when a stored shape does not read whole.
bool RestoreRulerShapes(HRuler& ruler, HElement* group);

bool WriteRulers(const std::vector<const HRuler*>& rulers, HElement* parent);
// New finished rulers on the view for the stored ones that read whole;
// groups of methods without a ruler are passed over.
std::vector<std::unique_ptr<HRuler>> RestoreRulers(HObject* owner, HRulerView* view, HElement* parent);
