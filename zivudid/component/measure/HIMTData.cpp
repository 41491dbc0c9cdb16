/*
 * Reads, writes and deletes intima-media thickness values and lays them out as table rows. The
 * operations are found by key text in the measurement pool, and a value is addressed by its item,
 * a repetition code and a qualifier of side, segment and wall. Writing one value rewrites the
 * other items of its operation at the same address, with placeholders where nothing was measured.
 * The report averages over walls and repetitions, while the worksheet keeps them apart; both share
 * the rule for which segments a side has.
 */
#include "zivudid/component/measure/HIMTData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

// Compared as whole keys without regard to case. Their order is also the order of operations in
// the tables.
constexpr const char* kIMTKeys[] = {"MOPID.VAS.Dist.CCA.IMT", "MOPID.VAS.Bulb.IMT", "MOPID.VAS.ICA.IMT",
                                    "MOPID.VAS.ECA.IMT"};
// Searched for as parts of an item's key, with case observed.
constexpr const char* kThicknessMarkers[] = {".IMT.Max", ".IMT.Min", ".IMT.Mean", ".IMT.ROI.Length", ".IMT.Std"};
// Side 2 comes first in both tables.
constexpr int32_t kSides[] = {2, 1};
// Segment 13 is visited by the loops but belongs to neither side, so it yields no row.
constexpr int32_t kSegments = 13, kWalls = 3, kRepetitions = 3;
constexpr int32_t kMillimetres = 3002, kNoUnit = 13000;
// Only the counted state enters the report's averages; a placeholder merely holds an item's place.
constexpr int32_t kPlaceholderState = 1, kCountedState = 2;

const char* KeyOf(int32_t item) {
  // An unknown item or one without key text gives an empty string, not null, so the searches for
  // markers simply fail.
  const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(item);
  return def && def->GetIdText() ? def->GetIdText() : "";
}
bool KeyHas(int32_t item, const char* marker) { return std::strstr(KeyOf(item), marker) != nullptr; }
bool IsThicknessItem(int32_t item) {
  for (const char* m : kThicknessMarkers)
    if (KeyHas(item, m)) return true;
  return false;
}

std::vector<int32_t> ItemsOf(int32_t operationId) {
  std::vector<int32_t> items;
  CollectOpItemIds(operationId, items);
  return items;
}

std::string NameOf(int32_t operationId) {
  const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(operationId);
  return op && op->GetName() ? op->GetName() : "";
}

// The pages lay out millimetres; the items keep the unit they measure in.
float InMillimetres(const HDBFloatData& v) {
  // Converts only between units of the same base. A value without a unit, or with one of another
  // base, is returned as it is.
  return v.unit > 0 && v.unit != kMillimetres && GetUnitBase(v.unit) == GetUnitBase(kMillimetres)
             ? ConvertUnit(v.unit, v.value, kMillimetres)
             : v.value;
}

HMeasQualifier Qualifier(int32_t side, int32_t segment, int32_t wall) {
  HMeasQualifier q;
  q.SetLoc(side);
  q.SetAngle(segment);
  // With wall 0 the qualifier's wall is left unset, which suits a test of the segment alone.
  if (wall > 0) q.SetWall(wall);
  return q;
}

}  // namespace

const std::vector<int32_t>& IMTOperationIds() {
  // Filled on the first call and kept, so the pool has to hold its operations by then. A key the
  // pool lacks is left out, so an index here need not match one in kIMTKeys.
  static const std::vector<int32_t> ids = [] {
    std::vector<int32_t> out;
    for (const char* key : kIMTKeys)
      for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops())
        if (def->GetIdText() && strcasecmp(def->GetIdText(), key) == 0) {
          out.push_back(id);
          break;
        }
    return out;
  }();
  return ids;
}

bool IsIMTOperationKey(const char* key) {
  for (const char* k : kIMTKeys)
    if (key && strcasecmp(key, k) == 0) return true;
  return false;
}

// Side 2 has segments 1 to 5 and 10 to 12, side 1 has 5 to 12. Segment 3 therefore fits only side
// 2, segment 7 only side 1, and 11 both.
bool IsIMTSegmentOfSide(const HMeasQualifier& qualifier) {
  const int32_t segment = qualifier.GetAngle();
  if (qualifier.GetLoc() == 2) return (segment >= 1 && segment <= 5) || (segment >= 10 && segment <= 12);
  if (qualifier.GetLoc() == 1) return segment >= 5 && segment <= 12;
  return false;
}

bool IsIMTOperationItem(int32_t item) {
  for (int32_t op : IMTOperationIds())
    for (int32_t j : ItemsOf(op))
      if (j == item) return true;
  return false;
}

HMeasQualifier CurrentIMTQualifier() {
  const HMeasParamMng& settings = *HMeasParamMng::GetInstance();
  const int32_t side = settings.GetSide();
  HMeasQualifier q = Qualifier(side, settings.GetAngle(), settings.GetWall());
  // A segment the side lacks falls back to the side's first: segment 3 on side 1 becomes 5,
  // segment 7 on side 2 becomes 1.
  if (!IsIMTSegmentOfSide(q)) q.SetAngle(side == 1 ? 5 : 1);
  return q;
}

bool SetIMTFloatData(HDBInterface& db, HDBFloatData* value, int32_t item, int32_t code, HMeasQualifier* qualifier,
                     bool edit) {
  if (!value || !KeyHas(item, ".IMT.")) return false;
  int32_t operation = -1;
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops()) {
    const int32_t type = def->GetType();
    // User-defined operations are passed over, so an item they share is found under a built-in
    // one.
    if (!(type & MEAS_KIND_MEASURE) || (type & MEAS_KIND_USER)) continue;
    const std::vector<int32_t> items = ItemsOf(id);
    // Once an operation is found its id stays, so the first one holding the item wins.
    for (int32_t j : items) operation = operation < 0 && j == item ? id : operation;
    if (operation >= 0) break;
  }
  if (operation < 0) return false;
  for (int32_t j : ItemsOf(operation)) {
    int32_t scanMode = -1;
    // The item's scan mode is read first and handed back with the write, so that rewriting does
    // not replace it.
    db.GetScanMode(&scanMode, j, code, qualifier);
    if (j == item) {
      db.SetFloatDataEx(value, j, code, qualifier, edit, scanMode);
    } else if (db.HasResult(j, code, qualifier)) {
      // An existing neighbour is written back with its own value and edited flag, so the caller's
      // edit flag touches only the given item.
      HDBFloatData kept;
      db.GetFloatData(&kept, j, code, qualifier);
      const bool edited = db.IsEdited(j, code, qualifier);
      db.SetFloatDataEx(&kept, j, code, qualifier, edited, scanMode);
    } else {
      HDBFloatData placeholder;
      // The negative value and state 1 keep a placeholder out of the report, and
      // DeleteIMTResultIfEmpty does not take it for a measurement.
      placeholder.state = kPlaceholderState;
      placeholder.unit = KeyHas(j, ".IMT.Quality.Index") ? kNoUnit : kMillimetres;
      placeholder.value = -1.0f;
      db.SetFloatDataEx(&placeholder, j, code, qualifier, true, scanMode);
    }
  }
  // A negative value that carries a state takes a measurement away; if no thickness remains at
  // this address, the whole result goes.
  if (value->state != 0 && value->value < 0) DeleteIMTResultIfEmpty(db, operation, code, qualifier);
  return true;
}

// The database interface's study deletion lives beside the IMT studies'
// item lists, the only studies it knows.
bool HDBInterface::DeleteOpItems(int32_t operation, HMeasQualifier* q) {
  const std::vector<int32_t>& operations = IMTOperationIds();
  // False means the operation is not an IMT one. True says only that its items were gone through,
  // even if none had a value.
  if (std::find(operations.begin(), operations.end(), operation) == operations.end()) return false;
  for (int32_t item : ItemsOf(operation)) DeleteItem(item, q);
  return true;
}

int32_t HDBInterface::DeleteStudyValues(int32_t studyId, HMeasQualifier* q) {
  const std::vector<int32_t>& operations = IMTOperationIds();
  if (std::find(operations.begin(), operations.end(), studyId) == operations.end()) return 0;
  int32_t processed = 0;
  // Adds up what DeleteItem returns per item; an id of another study gives 0.
  for (int32_t item : ItemsOf(studyId)) processed += DeleteItem(item, q);
  return processed;
}

void DeleteIMTResultIfEmpty(HDBInterface& db, int32_t operationId, int32_t code, HMeasQualifier* qualifier) {
  const std::vector<int32_t> items = ItemsOf(operationId);
  for (int32_t j : items) {
    // Only thickness items decide, so another item, such as the quality index, cannot keep a
    // result alive.
    if (!IsThicknessItem(j)) continue;
    HDBFloatData v;
    db.GetFloatData(&v, j, code, qualifier);
    // The small tolerance lets 0 count as a measured value, while the placeholder's -1 does not.
    if (v.state != 0 && v.value > -1e-6f) return;
  }
  // Clears all items of the operation, not just the thickness ones, but only for this code and
  // qualifier.
  for (int32_t j : items) {
    HDBFloatData none;
    none.state = 0;
    db.SetFloatData(&none, j, code, qualifier);
  }
}

void FillIMTReportTemplate(HDBInterface& db, std::vector<HStudyItem<HIMTReportMeasItem>>& out) {
  for (int32_t side : kSides)
    for (int32_t operation : IMTOperationIds())
      for (int32_t segment = 1; segment <= kSegments; ++segment) {
        if (!IsIMTSegmentOfSide(Qualifier(side, segment, 0))) continue;
        // The wall is -1 because the row combines all walls of the segment.
        HStudyItem<HIMTReportMeasItem> row{operation, NameOf(operation), side, segment, -1, {}};
        for (int32_t j : ItemsOf(operation)) {
          if (!KeyHas(j, ".IMT.Max") && !KeyHas(j, ".IMT.Mean")) continue;
          // Holds up to nine values, three walls by three repetitions. For a maximum item the row
          // thus shows the mean of the maxima, not the greatest.
          std::vector<float> counted;
          int32_t edited = 0;
          for (int32_t wall = 1; wall <= kWalls; ++wall) {
            HMeasQualifier q = Qualifier(side, segment, wall);
            for (int32_t r = 0; r < kRepetitions; ++r) {
              HDBFloatData v;
              db.GetFloatData(&v, j, r, &q);
              // Written as a negated comparison so that NaN is rejected along with negative
              // values.
              if (v.state != kCountedState || !(v.value > -1e-6f)) continue;
              counted.push_back(InMillimetres(v));
              // One edited value among those counted marks the whole average as edited.
              if (!edited && db.IsEdited(j, r, &q)) edited = 1;
            }
          }
          if (counted.empty()) continue;
          float sum = 0;
          for (float x : counted) sum += x;
          const float mean = sum / static_cast<float>(counted.size());
          row.items.push_back({KeyOf(j), {{edited, mean}}});
          // The deviation is worked out here from the counted means; the operation's own deviation
          // item is not read.
          if (KeyHas(j, ".IMT.Mean")) {
            double squares = 0;
            for (float x : counted) squares += (static_cast<double>(x) - mean) * (static_cast<double>(x) - mean);
            // Sample deviation, dividing by n - 1: 0.6 and 0.8 have mean 0.7 and squares 0.02,
            // giving about 0.141. A single value gives 0, which avoids dividing by zero.
            const float sd = counted.size() >= 2 ? static_cast<float>(std::sqrt(squares / (counted.size() - 1))) : 0.0f;
            row.items.push_back({".IMT.Std", {{edited, sd}}});
          }
        }
        if (!row.items.empty()) out.push_back(std::move(row));
      }
}

void FormatIMTResultRows(HDBInterface& db, std::vector<HStudyItem<HIMTWorksheetMeasItem>>& out) {
  for (int32_t side : kSides)
    for (int32_t operation : IMTOperationIds())
      for (int32_t segment = 1; segment <= kSegments; ++segment)
        for (int32_t wall = 1; wall <= kWalls; ++wall) {
          HMeasQualifier q = Qualifier(side, segment, wall);
          if (!IsIMTSegmentOfSide(q)) continue;
          HStudyItem<HIMTWorksheetMeasItem> row{operation, NameOf(operation), side, segment, wall, {}};
          for (int32_t j : ItemsOf(operation)) {
            if (!IsThicknessItem(j)) continue;
            HIMTWorksheetMeasItem item{j, KeyOf(j), side, segment, wall, {}};
            bool any = false;
            for (int32_t r = 0; r < kRepetitions; ++r) {
              HDBFloatData v;
              db.GetFloatData(&v, j, r, &q);
              // A slot is filled for every repetition, so the index in values is the repetition.
              // Negative values skip the conversion, so a placeholder's -1 is not scaled.
              item.values.push_back(v.state != 0 ? (v.value < 0 ? v.value : InMillimetres(v)) : -1.0f);
              // Any state counts, so an item that has only placeholders still gets its entry.
              any = any || v.state != 0;
            }
            if (any) row.items.push_back(std::move(item));
          }
          if (!row.items.empty()) out.push_back(std::move(row));
        }
}

// Appends to out without clearing it. An id that is no measuring operation fails the cast and adds
// nothing, and null entries are skipped.
void CollectOpItemIds(int32_t operationId, std::vector<int32_t>& out) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasPoolDefEx::GetInstance()->FindOpDef(operationId));
  for (int32_t i = 0; op && i < op->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = op->GetEntry(i)) out.push_back(e->itemId);
}
