#pragma once
// The upkeep of a stored exam's rows: a manager of its own over the same
// database renumbers the custom items, writes missing settings rows and
// rebuilds the calculated items, which a report calculation controller
// computes while it runs. The exam's own manager, and whether its exam
// counts as changed, are left alone.
#include "zivudid/component/measure/HMeasPatientKavrin.h"

class HMeasPatientKavrinInterfaceImp : public HMeasPatientKavrinInterface {
 public:
  void LoadHistory(const MeasPatientInfo& patient, HDBMeasManage& database) override;
};
