#pragma once
// The measurement side's record of one dog's exam on a fixed day (20 March
// 2026, 10:30), so that the ages and due dates it gives are the same on
// every run.
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

inline MeasPatientInfo DogExam() {
  MeasPatientInfo info;
  info.patientIndex = 3;
  info.studyIndex = 4;
  info.species = 0;
  HDateTime when;
  when.date = HDate::HDateYMD(2026, 3, 20);
  when.time = HTime::HTimeHMS(10, 30, 0, 0);
  info.studyDateTime = DateTimeToMs(when);
  return info;
}
