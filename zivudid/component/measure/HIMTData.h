#pragma once
// Intima-media thickness data of the exam: the four IMT operations, the
// side and vessel segments measured, keeping an IMT result's items aligned
// when one is written, and the data in the two shapes the IMT worksheet and
// report pages lay out. Application thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class HDBInterface;
#include "zivudid/component/measure/model/HMeasQualifier.h"
struct HDBFloatData;

// The IMT operations (the catalogue's carotid, bulb, internal and external
// carotid IMT), in this order; by their keys, any letter case.
const std::vector<int32_t>& IMTOperationIds();
// The item ids of a measured operation in definition order, appended;
// nothing for an id without definition.
void CollectOpItemIds(int32_t operationId, std::vector<int32_t>& out);
bool IsIMTOperationKey(const char* key);
// Whether the qualifier's side (Loc) and segment (Angle) are a pair the
// worksheet uses: side 2 segments 1-5 and 10-12, side 1 segments 5-12.
bool IsIMTSegmentOfSide(const HMeasQualifier& qualifier);

// Whether the item is one of the IMT operations' results.
bool IsIMTOperationItem(int32_t item);
// The side, segment and wall a value measured now is kept under: the
// measurement settings' side and wall, and their segment when the side has
// it (else the side's first: 1 on side 2, 5 on side 1).
HMeasQualifier CurrentIMTQualifier();

// One IMT operation measured at one place (side, segment and wall; wall -1
// in the report's records, which gather the walls) and its items there.
template <class T>
struct HStudyItem {
  int32_t operationId = 0;
  std::string operationName;
  int32_t side = 0, segment = 0, wall = 0;
  std::vector<T> items;
};
// An item of the report: its key and its one statistic (edited, value).
struct HIMTReportMeasItem {
  using HDataItem = std::pair<int32_t, float>;
  std::string key;
  std::vector<HDataItem> values;
};
// An item of the worksheet at its place.
struct HIMTWorksheetMeasItem {
  int32_t itemId = 0;
  std::string key;
  int32_t side = 0, segment = 0, wall = 0;
  std::vector<float> values;  // repetitions 0, 1, 2; -1 without a value
};

// Writes an IMT item's value and stores its operation's other items beside
// it (their own values again, else a placeholder -1 of state 1); false,
// nothing written, for an item of no IMT operation.
bool SetIMTFloatData(HDBInterface& db, HDBFloatData* value, int32_t item, int32_t code, HMeasQualifier* qualifier,
                     bool edit);
// Removes that result from every item of the operation when none of its
// thickness or length items holds a value there.
void DeleteIMTResultIfEmpty(HDBInterface& db, int32_t operationId, int32_t code, HMeasQualifier* qualifier);
// Per side and segment: the mean over walls and repetitions of the Max and
// Mean items, and the Mean's standard deviation.
void FillIMTReportTemplate(HDBInterface& db, std::vector<HStudyItem<HIMTReportMeasItem>>& out);
// Per side, segment and wall: each item's three repetitions.
void FormatIMTResultRows(HDBInterface& db, std::vector<HStudyItem<HIMTWorksheetMeasItem>>& out);
