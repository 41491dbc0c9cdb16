#pragma once
// What a list of measurement items needs together, as one mode code (18, 43
// or 66), and whether an operation is a Zivudid spectrum trace.
#include <cstdint>
#include <map>
#include <vector>

class HBaseMeasOpDef;

using HMeasItemCodeMap = std::map<int32_t, int32_t>;

// Code 255 is never a table code.
bool IsModeTableCode(int32_t code);
void AccumulateModeMask(int32_t code, int32_t& mask, int32_t& counter);
// Mask 1 gives 18, 3 gives 43, 7 gives 66; other masks leave the result.
void MaskToModeCode(int32_t mask, int32_t& result);
// Maps each item through the caller's code map, descends into calculated
// items (and items mapped to 255) through the items their formulas use.
void GetItemsModeCode(const std::vector<int32_t>& itemIds, const HMeasItemCodeMap& codes, int32_t& result);

// A Zivudid trace's method recomputed from the kinds of the results it
// keeps; the method stays when they decide nothing.
inline void DeriveZivudidTraceMethod(const std::vector<int32_t>& tickedItemIds, const HMeasItemCodeMap& kindById,
                                     int32_t& methodCode) {
  GetItemsModeCode(tickedItemIds, kindById, methodCode);
}

inline bool IsZivudidTraceMethod(int32_t code) { return code == 48 || code == 65; }
// A measured operation whose method, or whose referred operation's method,
// is a Zivudid trace.
bool IsZivudidTraceOp(const HBaseMeasOpDef* def);
