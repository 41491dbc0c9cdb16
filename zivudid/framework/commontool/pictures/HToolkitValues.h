#pragma once
// Value helpers shared by the patient, measurement, archive, DICOM and report
// code: body surface area, float lists as text, date-times as milliseconds,
// joined names, unique names and DIB cropping.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"

// Square metres from the weight by species (0 dog .. 4 ovine); -1 for a
// negative weight or a species without a formula.
float CalcBodySurfaceArea(float weight, int32_t weightUnit, int32_t species);
// From height and weight; formula 1 Du Bois (71.84), 0 the 73.58 variant.
float CalcBodySurfaceAreaHW(float height, int32_t heightUnit, float weight, int32_t weightUnit, int32_t formula);

// "count:" then each value with 7 decimals and a ",".
std::string FloatListToText(const std::vector<float>& values);
void TextToFloatList(const char* text, std::vector<float>& values);
// The values after the colon of such a text, appended; the count is not read.
inline void ParseValueList(const std::string& text, std::vector<float>& values) {
  TextToFloatList(text.c_str(), values);
}

int64_t DateTimeToMs(const HDateTime& dt);
void MsToDateTime(int64_t ms, HDateTime& dt);

// The non-empty parts in the order third, first, second, separated.
std::string JoinNames(const char* first, const char* second, const char* third, char separator);
// Appends while the buffer (room for 64 characters and the NUL) holds at most
// 64, then drops trailing dots.
void AppendLimited(char* buffer, const char* text);
// The host's local date and time, to the second (a leap second reads as 59).
HDateTime LocalDateTimeNow();
// prefix + a process-wide counter + the current time "%S%M%H%d%m%Y". Not the
// same name as the file helpers' MakeUniqueName(buffer, size): the stored
// names of both kinds keep their own order and counter.
char* MakeUniqueName(char* buffer, const char* prefix);
char* MakeUniqueName(char* buffer, const char* prefix, const HDateTime& now);

// Columns x0..x1-1 and rows y0..y1-1 clipped to the source, into a block
// taken for the handle; false when nothing could be copied.
bool CropDIB(const HDIB& source, int32_t x0, int32_t y0, int32_t x1, int32_t y1, HDIB& destination,
             HLargeBuffer& buffer);
