#pragma once
// What the patient application does at start-up for the patient manager:
// reads the patient-data folders from the configuration, installs the
// screens' side of the manager interface, makes the manager and opens the
// default patient database, which stays open for the run. The patient
// screens build on this.
void StartPatientApplication();
void StopPatientApplication();
