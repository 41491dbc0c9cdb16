#pragma once
// A site's own GA table for an item, as the OB table editor stores it (three
// rows in cm: 1, 2 and 3 cm give 30, 40 and 60 days), and an exam's choice
// of a table as the age author of an item for one fetus, as an exam mode
// that selects it sets the exam up.
#include <cstdio>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"

inline HCustomObTable SiteGaTable(int32_t item, int32_t tableId) {
  HCustomObTable table;
  table.itemId = item;
  table.tableId = tableId;
  std::snprintf(table.name, sizeof table.name, "Site HD");
  table.gaHeader.valueUnit = 3001;
  table.gaHeader.minValue = 1.0f;
  table.gaHeader.maxValue = 3.0f;
  table.gaHeader.rowCount = 3;
  table.gaHeader.tableId = tableId;
  table.gaHeader.itemId = item;
  table.gaRows = {{1.0f, 0, 30, 0}, {2.0f, 0, 40, 0}, {3.0f, 0, 60, 0}};
  return table;
}

// The settings row of a dog's exam (category 10) naming the item's author.
inline bool ChooseGaAuthor(HDBMeasManage& db, int32_t item, int32_t fetusNumber, int32_t author) {
  HMeasQualifier fetus;
  fetus.SetFetus(fetusNumber);
  return db.WriteSettingValue(10, item, fetus.GetText(), MEAS_SLOT_GA_AUTHOR, author);
}

// A size of a fetus stored with the age its author gave it, as an exam
// whose age table this catalogue lacks holds it.
inline bool WriteDatedSize(HDBMeasManage& db, HDBInterface& dbi, int32_t item, float value, int32_t unit,
                           int32_t author, int32_t days, HMeasQualifier& q) {
  if (!ChooseGaAuthor(db, item, q.GetFetus(), author)) return false;
  HDBFloatData size;
  size.state = 2;
  size.unit = unit;
  size.value = value;
  if (!dbi.SetFloatData(&size, item, MEAS_RESULT_NEXT, &q)) return false;
  HDBIntData ga;
  ga.state = 2;
  ga.unit = kMeasDaysUnit;
  ga.value = days;
  return dbi.SetIntSlotData(&ga, item, dbi.GetSelectMode(item, &q), MEAS_SLOT_GA, &q);
}
