#pragma once
// Small services the report screens share with the patient screens.
#include <cstdint>

struct HRect;

// The screen area a picture of the screen format is saved from (0: 1100 x
// 600, 1: the whole 1368 x 768 screen, 2: 936 x 544), placed where the
// layout file puts it (0, 0 when it says nothing); answers the left edge.
// Any other format leaves the rectangle as it was and answers its left edge.
int32_t GetImageSaveArea(int32_t format, HRect& area);
constexpr int32_t kWholeScreenFormat = 1;
// The translated name of an exam state (0 ended, 1 paused, 2 cancelled,
// 3 active); the translated empty text for any other.
const char* GetExamStateName(int32_t state);
// The drive's total and available space in kilobytes, as the archive
// answers it; false when it cannot be read.
bool GetDriveSpaceForReport(const char* drive, uint32_t& totalKb, uint32_t& availableKb);
// Leaves an empty text in the buffer (a cell with nothing to say about the
// record); neither the record nor the size is read.
void ClearTextBuffer(const void* record, char* buffer, int32_t size);
