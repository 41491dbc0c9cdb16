/*
 * Thin services that range-check their input and hand the work on. An index outside its table
 * never reaches the table, and a null text buffer is left alone.
 */
#include "zivudid/application/report/HReportScreenHelpers.h"

#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HRegion.h"

int32_t GetImageSaveArea(int32_t format, HRect& area) {
  struct Size {
    int32_t width, height;
  };
  static constexpr Size kFormats[] = {{1100, 600}, {1368, 768}, {936, 544}};
  // Format 2 passes 936 and 544 on, while -1 or 3 skips the call, so the caller's rectangle must
  // hold a meaningful left edge beforehand.
  if (format >= 0 && format < static_cast<int32_t>(sizeof kFormats / sizeof kFormats[0]))
    HSysFileHandler::SaveAreaOfSize(kFormats[format].width, kFormats[format].height, area);
  return area.left;
}

const char* GetExamStateName(int32_t state) {
  static const char* const kNames[] = {"End Exam", "Paused", "Canceled", "Active"};
  return Translate(state >= 0 && state < static_cast<int32_t>(sizeof kNames / sizeof kNames[0]) ? kNames[state] : "");
}

bool GetDriveSpaceForReport(const char* drive, uint32_t& totalKb, uint32_t& availableKb) {
  return GetDriveSpace(drive, totalKb, availableKb);
}

void ClearTextBuffer(const void*, char* buffer, int32_t) {
  // Only the terminator is written, so the buffer needs room for one byte.
  if (buffer) buffer[0] = '\0';
}
