#pragma once
// The measurement side's image list from the imaging side's description of
// the images on screen.
#include <cstdint>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDescription.h"

// One imaging record as the measurement side's; false for a record the
// measurement side does not list (volume images, unknown kinds).
bool ConvertImageRecord(const HImgDescRecord& from, HMeasImageInfo& to);
// Every listed record in order, at most the list's four.
void ConvertImageDescription(const HImgDescription& from, HMeasImageList& to);
