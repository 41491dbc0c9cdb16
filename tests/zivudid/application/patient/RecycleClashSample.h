#pragma once
// A clash of the recycle bin's restore as the tests show it: the bin's
// patient "Rex" against the list's "Rexy" without a birth date, and a file.
#include "zivudid/component/patient/HRecycleArchives.h"

inline HRecycleConflictInfo SampleRecycleClash() {
  HRecycleConflictInfo info;
  info.recycle.patientId = "VET-0001";
  info.recycle.lastName = "Rex";
  info.recycle.sex = 1;
  info.recycle.birth = (2020 << 16) | (4 << 8) | 2;
  info.main = info.recycle;
  info.main.lastName = "Rexy";
  info.main.birth = 0;
  info.fileName = "IMG00.SFR";
  return info;
}
