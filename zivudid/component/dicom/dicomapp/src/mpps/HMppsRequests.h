#pragma once
// The data sets of the modality performed procedure step requests that
// report an exam: the N-CREATE "IN PROGRESS" when it starts or reopens,
// the N-SET "COMPLETED" or "DISCONTINUED" when it ends or is cancelled.
#include <cstdint>
#include <string>
#include <vector>

class DcmDataset;
class HPatientRecord;
struct HPatientInfoEx;

enum HMppsMode : int32_t {
  MPPS_MODE_NONE = 0,
  // From the worklist, the step started at the study's time (a new exam).
  MPPS_MODE_WORKLIST_STUDY_TIME = 1,
  // From the worklist, the step started now (a reopened exam).
  MPPS_MODE_WORKLIST_NOW = 2,
  // Not from the worklist: an unscheduled step.
  MPPS_MODE_UNSCHEDULED = 3,
};

// What the requests take from the node and the moment they are made.
struct HMppsContext {
  std::string aeTitle;
  std::string stationName;
  std::string stationLocation;
  int32_t languageCode = 0;
  int64_t nowMs = 0;  // the moment, as the archive counts time
  std::string createdSet;  // the (0008,0005) the step's N-CREATE went under, when known
};

// One saved file of the exam, as the completed step lists it.
struct HMppsImage {
  int32_t fileType = 0;
  std::string sopInstanceUid;
};

// The reason of a cancelled exam, as the discontinued step names it.
void SetDiscontinuationReason(HPatientInfoEx& info, const std::string& code, const std::string& meaning);
int32_t MppsModeOf(const HPatientRecord& record, bool startsNow);
// The performed step's ID, made of the moment.
std::string MppsStepId(int64_t nowMs);
// False when a date of the exam or the moment cannot be written (the
// request is then not sent).
bool BuildMppsCreate(const HPatientRecord& record, const HPatientInfoEx& info, int32_t mode, bool startsNow,
                     const HMppsContext& context, const std::string& stepId, DcmDataset& out);
// status: "COMPLETED" or "DISCONTINUED". images: the exam's files in the
// archive's order; none when the archive could not be read, and the
// performed series then lists no references.
bool BuildMppsSet(const HPatientRecord& record, const HPatientInfoEx& info, int32_t mode, const char* status,
                  const HMppsContext& context, const std::vector<HMppsImage>* images, DcmDataset& out);
