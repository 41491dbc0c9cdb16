#pragma once
// What the patient application does at start-up for the patient manager:
// reads the patient-data folders from the configuration, installs the
// screens' side of the manager interface, makes the manager and opens the
// default patient database, which stays open for the run. The patient
// screens build on this.
#include <cstdint>
#include <vector>

class HInfoHandlerStrategy;

void StartPatientApplication();
// A key of the configuration, or the fallback when it is missing or empty.
const char* PatientConfigText(const char* key, const char* fallback);
// The patient database's root folder as the configuration names it.
const char* PatientDataRoot();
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

// Who shows (variant 1) or writes (variant 0) a file of a type: the
// object's id, and either the mail it gets with the path (31057) or the
// address of a writer the file layer calls with the path and the capture
// area. The first row of a type and variant decides.
struct FILE_FUNC_MAP {
  int32_t fileType;
  int32_t command;
  int32_t variant;
  intptr_t handler;
};
// Appends the program's rows (owned by the list until cleared).
void BuildFileFuncMap(std::vector<FILE_FUNC_MAP*>& map);
void ClearFileFuncMap(std::vector<FILE_FUNC_MAP*>& map);
// The first row of the type and variant; false (outputs untouched) when none.
bool FindFileFunction(const std::vector<FILE_FUNC_MAP*>& map, int32_t type, int32_t variant, int32_t& command,
                      intptr_t& handler);

