#pragma once
// What the patient application does at start-up for the patient manager:
// reads the patient-data folders from the configuration, installs the
// screens' side of the manager interface, makes the manager and opens the
// default patient database, which stays open for the run. The patient
// screens build on this.
#include <cstdint>

class HInfoHandlerStrategy;

void StartPatientApplication();
void StopPatientApplication();
// The writer of own image and cine files behind the save strategies, the
// patient identification those files carry, the objects that show stored
// files, and the reader of own files' cover pictures for thumbnails (part
// of the start).
void InstallOwnFileSaving();
void RemoveOwnFileSaving();
// A still (type 1) or cine (type 2) saved into the current exam's folder
// and registered there; value is the cine's live kind (0 none).
bool SaveIntoCurrentExam(int32_t fileType, int32_t value, HInfoHandlerStrategy* reporter);
