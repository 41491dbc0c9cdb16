#pragma once
// What the patient manager asks of the measurement side once a stored
// exam's rows have been copied into a database: bring them in line with
// the definitions of this run (custom item ids, settings rows, calculated
// items). The application installs the implementation; without one the
// manager's own renumbering and settings rows are all that runs.
#include "zivudid/component/measure/HDBMeasManage.h"

class HMeasPatientKavrinInterface {
 public:
  virtual ~HMeasPatientKavrinInterface() = default;
  virtual void LoadHistory(const MeasPatientInfo& patient, HDBMeasManage& database) = 0;
};

// The one slot of the installed history interface, made on first use; it
// does not own what it holds.
class MeasPatientInterfaceHolder {
 public:
  static MeasPatientInterfaceHolder& Instance();
  HMeasPatientKavrinInterface* Get() const { return m_history; }
  void Set(HMeasPatientKavrinInterface* history) { m_history = history; }

 private:
  HMeasPatientKavrinInterface* m_history = nullptr;
};

// Not owned; null removes it.
void SetMeasPatientKavrinInterface(HMeasPatientKavrinInterface* history);
HMeasPatientKavrinInterface* GetMeasPatientKavrinInterface();
// The installed upkeep, else the database's renumbering and settings rows.
void RunMeasHistoryUpkeep(const MeasPatientInfo& patient, HDBMeasManage& database);
