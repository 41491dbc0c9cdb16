#pragma once
// The qualifier slots an item's values carry, and the defaults that fill a
// slot a value arrives without: today the "Dist" of the two vascular
// peak-systolic items, taken from the measurement options. The database and
// the controllers complete a qualifier with them before they store a value,
// and an exam's conversion matches and lists qualifiers by them.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasQualifier.h"

class HBaseMeasItemDefEx;

struct HMeasDefaultQualifier {
  char itemName[64] = {};
  int32_t slotType = 0;
  int32_t slotValue = 0;
};

std::vector<HMeasDefaultQualifier>& GetDefaultQualifiers();
// Rebuilt from the measurement options 17 (ICA) and 18 (CCA): 1, 2, 3 give
// the distal, middle and proximal position (3, 2, 1), anything else 3.
void RefreshDefaultQualifiers();
// The two peak-systolic items then carry Loc and Dist.
void UpdateVascularPSItems();
const HMeasDefaultQualifier* FindDefaultQualifier(const char* itemName, int32_t slotType);

// The slots an item's values carry, in slot order.
void CollectQualifierSlots(const HBaseMeasItemDefEx& item, std::vector<int32_t>& out);
void CollectQualifierSlots(int32_t itemId, std::vector<int32_t>& out);
// The qualifier text with the slots the item carries and the text lacks
// filled from the defaults where the table has one.
std::string CompleteQualifierText(int32_t itemId, const char* text);
// Whether the qualifier is what the defaults of defaultsItemId make of its
// missing slots (true when it holds every slot of itemId).
bool MatchesWithDefaults(int32_t defaultsItemId, const HMeasQualifier& qualifier, int32_t itemId);
void FillQualifierSlotsForItem(int32_t itemId, const HMeasQualifier& source, HMeasQualifier& target);
// Whether the values of otherItemId may be carried over to itemId: every
// slot the other carries the item carries too.
bool UpdateItemForExam(int32_t itemId, int32_t otherItemId);
// The qualifiers an exam's conversion tries for an item: both sides, each
// with the item's defaults.
void ListConversionQualifiers(int32_t itemId, std::vector<HMeasQualifier>& out);
